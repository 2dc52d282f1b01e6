// The hue table and hueing of art: the 3000 entries of "hues.mul" (patch data may replace blocks
// of 8), the search for the hue nearest to a colour and the notoriety highlight hues.
#pragma once
#include <cstdint>

class ByteReader;

namespace HueManager {

constexpr int32_t kHueCount = 3000;
constexpr int32_t kHueColours = 32;
constexpr int32_t kEntriesPerBlock = 8;
constexpr int32_t kBlockHeaderSize = 4;

// The same 88 bytes in the file and in memory (little-endian fields).
struct HueEntry {
    uint16_t colours[kHueColours];  // 5-5-5, darkest first; colour i for source brightness i
    uint16_t tableStart;
    uint16_t tableEnd;  // stands for the hue as a whole when a hue is sought by colour
    char name[20];  // NUL-padded
};
static_assert(sizeof(HueEntry) == 88, "a hue entry is 88 bytes in the file");

// Logs, loads "hues.mul", resolves the highlight slots as they stand, installs the table as the
// hue source of the presentation and as the patcher of hue blocks. Once, before the fonts and
// before the patch data is read.
void startup();

// THE way to the table: hue numbers 1..3000 give entry h - 1; 0, larger numbers and numbers with
// the object flag bits (0x4000, 0x8000) are no hue (null).
const HueEntry* Hue(int64_t hueNumber);

// The index (1..1000) of the entry whose tableEnd is nearest to the 5-5-5 colour; the lowest
// index on a tie; 0 when none of them is set.
int32_t FindNearestHue(uint16_t colour);

// The highlight settings become hue numbers once the configuration is read: a slot holding a
// negative value names hue -v, a colour becomes the nearest hue (its number, index + 1); every
// slot 1..6 ends within 1..3000 and with its colour cleared.
void ResolveHighlightSlots();

// The patcher of one hue entry (record 0..2999, 88 bytes); patched colours get the same rule as
// loaded ones.
void PatchEntry(int record, ByteReader& bytes);

void ResetForTest();

}  // namespace HueManager
