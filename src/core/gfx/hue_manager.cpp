/*
 * Keeps the hue table in memory and serves it to drawing, patching and the highlight settings.
 * startup fills the table, makes its colours drawable, turns highlight colours into hue numbers
 * and then registers the callbacks for the presentation and the patch data. Lookups by number pass
 * through the range check in Hue, while a later patch overwrites a single entry in place. The
 * table is shared state, read and written here without a lock.
 */
#include "core/gfx/hue_manager.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "core/gfx/presentation.h"

namespace HueManager {
namespace {

constexpr size_t kEntrySize = sizeof(HueEntry);
// 3000 / 8 = 375 blocks of 4 + 8 * 88 = 708 bytes, 265500 bytes in all.
constexpr size_t kFileSize =
    static_cast<size_t>(kHueCount / kEntriesPerBlock) * (kBlockHeaderSize + kEntriesPerBlock * kEntrySize);

// Filled once and kept for the program's lifetime; zero until loaded.
std::array<HueEntry, kHueCount> g_table{};

const char* SourceName() {
    const char* name = __FILE__;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// A hued pixel must never be transparent (0) nor carry bit 15. The table fields stay as read.
void Normalise(HueEntry& e) {
    for (uint16_t& c : e.colours)
        if (c == 0 || c > 0x7FFF) c = 1;
}

void ReadEntry(ByteReader& r, HueEntry& e) {
    for (uint16_t& c : e.colours) c = r.u16le();
    e.tableStart = r.u16le();
    e.tableEnd = r.u16le();
    r.bytes(e.name, sizeof e.name);
}

void Load() {
    g_table = {};
    FileManager::Stream f = FileManager::open("hues.mul", "rb");
    if (!f) {
        MVReport::error(
            "File:%s, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no be correct.\n",
            SourceName());
        return;
    }
    std::vector<uint8_t> bytes(kFileSize);
    // Shrinks to the bytes really read, so that the reader's bounds end where a short file ends
    // and not in zero padding.
    bytes.resize(FileManager::read(bytes.data(), 1, bytes.size(), f));
    FileManager::close(f);

    ByteReader r(bytes.data(), bytes.size());
    int32_t n = 0;
    for (; n < kHueCount; ++n) {
        // A header precedes entries 0, 8, 16 and so on.
        if (n % kEntriesPerBlock == 0 && !r.skip(kBlockHeaderSize)) break;
        if (!r.has(kEntrySize)) break;
        ReadEntry(r, g_table[n]);
    }
    if (n < kHueCount) MVReport::warning("HueManager::startup: hues.mul ends after %d of %d hues.\n", n, kHueCount);
}

// Takes a 0-based index; widening before the + 1 keeps INT32_MAX from overflowing, and Hue turns
// it into null.
const uint16_t* ColoursOfEntry(int32_t entryIndex) {
    const HueEntry* e = Hue(static_cast<int64_t>(entryIndex) + 1);
    return e ? e->colours : nullptr;
}

int32_t ClampHue(int64_t h) { return static_cast<int32_t>(h < 1 ? 1 : h > kHueCount ? kHueCount : h); }

}  // namespace

void startup() {
    MVReport::outputText("HueManager::startup: begin.\n");
    Load();
    // Covers entries that were not loaded too: after a missing file their colours are 1, not
    // transparent 0.
    for (HueEntry& e : g_table) Normalise(e);
    // Needs the loaded table, because a highlight colour is matched against its entries.
    ResolveHighlightSlots();
    SetHueColourSource(&ColoursOfEntry);
    SetVersionPatcher(VersionPatchKind::Hue, &PatchEntry);
}

const HueEntry* Hue(int64_t hueNumber) {
    if (hueNumber < 1 || hueNumber > kHueCount) return nullptr;
    return &g_table[static_cast<size_t>(hueNumber - 1)];
}

int32_t FindNearestHue(uint16_t colour) {
    const int r = (colour >> 10) & 31, g = (colour >> 5) & 31, b = colour & 31;
    // Above the largest possible distance, 3 * 31 * 31 = 2883, so the first set entry is always
    // taken.
    int32_t best = 0, bestDistance = 320000;
    for (int32_t i = 1; i <= 1000; ++i) {
        const HueEntry& e = g_table[static_cast<size_t>(i)];
        // An unset entry would otherwise count as black and win for dark colours.
        if (e.tableStart == 0 && e.tableEnd == 0) continue;
        const int dr = ((e.tableEnd >> 10) & 31) - r, dg = ((e.tableEnd >> 5) & 31) - g, db = (e.tableEnd & 31) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void ResolveHighlightSlots() {
    Settings& s = g_settings;
    for (int slot = 0; slot < 7; ++slot) {
        const int32_t c = s.NotorietyColor[slot];
        if (c != 0) {
            // For example -50 gives hue 50, -5000 is clamped to 3000, and a colour nearest to
            // index 52 gives hue 53.
            s.NotorietyHue[slot] =
                c < 0 ? ClampHue(-static_cast<int64_t>(c)) : FindNearestHue(static_cast<uint16_t>(c & 0x7FFF)) + 1;
            // With the colour cleared, a repeated call keeps the hue already found.
            s.NotorietyColor[slot] = 0;
        }
        if (slot > 0) s.NotorietyHue[slot] = ClampHue(s.NotorietyHue[slot]);
    }
}

void PatchEntry(int record, ByteReader& bytes) {
    if (record < 0 || record >= kHueCount) return;
    // Checked before reading, so a short patch leaves the old entry whole.
    if (!bytes.has(kEntrySize)) {
        MVReport::warning("HueManager: patch of hue %d is short; skipped.\n", record + 1);
        return;
    }
    HueEntry& e = g_table[static_cast<size_t>(record)];
    ReadEntry(bytes, e);
    Normalise(e);
}

void ResetForTest() {
    g_table = {};
    SetHueColourSource(nullptr);
    SetVersionPatcher(VersionPatchKind::Hue, nullptr);
}

}  // namespace HueManager
