#include "forge/hue_files.h"

#include <algorithm>

#include "core/files/byte_reader.h"
#include "forge/forge.h"
#include "forge/speech_files.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// From near black (colour 0) up to the full colour (colour 31).
void Ramp(ForgedHue& h, int r, int g, int b) {
    for (int i = 0; i < 32; ++i) h.colours[i] = Rgb(r * (i + 1) / 32, g * (i + 1) / 32, b * (i + 1) / 32);
    h.tableStart = h.colours[0];
    h.tableEnd = h.colours[31];
}

struct Named {
    const char* name;
    int r, g, b;
};
constexpr Named kNamed[] = {{"grey", 31, 31, 31},  {"red", 31, 0, 0},   {"green", 0, 31, 0},    {"blue", 0, 0, 31},
                            {"yellow", 31, 31, 0}, {"cyan", 0, 31, 31}, {"magenta", 31, 0, 31}, {"orange", 31, 16, 0}};

}  // namespace

uint16_t GridSwatchColour(int32_t entry) {
    // An odd multiplier is a bijection of the 15-bit colours; the range stays far from 0.
    return static_cast<uint16_t>((uint32_t(entry) * 20011u + 4097u) & 0x7FFF);
}

std::vector<ForgedHue> ForgedHues() {
    std::vector<ForgedHue> hues(kForgedHueCount);
    for (int32_t n = 0; n < kForgedHueCount; ++n) {
        ForgedHue& h = hues[static_cast<size_t>(n)];
        if (n == kZeroHueEntry) continue;
        if (n < static_cast<int32_t>(std::size(kNamed))) {
            Ramp(h, kNamed[n].r, kNamed[n].g, kNamed[n].b);
            h.name = kNamed[n].name;
            continue;
        }
        // A colour of its own per entry, brightened so that one channel reaches 31.
        int r = (n * 7 + 3) % 32, g = (n * 13 + 11) % 32, b = (n * 29 + 17) % 32;
        const int m = std::max({r, g, b, 1});
        Ramp(h, r * 31 / m, g * 31 / m, b * 31 / m);
        if (n >= kSpeechHueFirst && n < kSpeechHueFirst + kSpeechHueCount) h.colours[30] = SpeechHueColour30(n);
        if (n >= kGridHueEntryFirst && n <= kGridHueEntryLast) h.colours[16] = GridSwatchColour(n);
    }
    return hues;
}

std::vector<uint8_t> HuesFile(const std::vector<ForgedHue>& hues) {
    ByteWriter w;
    for (size_t n = 0; n < hues.size(); ++n) {
        if (n % 8 == 0) w.u32le(static_cast<uint32_t>(n / 8));  // the header is not read
        for (uint16_t c : hues[n].colours) w.u16le(c);
        w.u16le(hues[n].tableStart);
        w.u16le(hues[n].tableEnd);
        w.fixedString(hues[n].name, 20);
    }
    return w.take();
}

bool WriteHueFile(const std::string& dir, std::string* error) {
    return WriteFile(Join(dir, "hues.mul"), HuesFile(ForgedHues()), error);
}

}  // namespace forge
