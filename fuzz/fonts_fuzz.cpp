// Reads arbitrary bytes as "fonts.mul" and uses every font that loads: measures, wraps and draws
// all characters into a small target, clipped inside it, so that a glyph whose sizes disagree with
// its pixels is caught by the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/gfx/font_manager.h"
#include "fuzz_fatal.h"

namespace {

std::string AllCharacters() {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    static const std::string text = AllCharacters();
    std::vector<uint8_t> copy(data, data + size);
    try {
        FontManager::LoadFontsFromBytes(copy.data(), copy.size());
        std::vector<uint16_t> px(64 * 48);
        const Surface16 target = Surface16(px.data(), 64, 48, 64).clipped({3, 2, 60, 40});
        const int32_t width = size ? 8 + data[size - 1] % 64 : 20;
        for (int32_t font = 0; font < FontManager::kFontCount; ++font) {
            if (!FontManager::IsFontLoaded(font)) continue;
            FontManager::CalcInfo(font, text.c_str());
            FontManager::CalcInfoWrap(font, text.c_str(), width, font);
            FontManager::FindWrapPoint(font, text.c_str(), width);
            FontManager::DrawString({3, 10}, font, 0, text.c_str() + 31, target);
            FontManager::DrawstringBuf({3, 2}, font, font + 1, text.c_str() + 31, width, target, font % 4, 0, true);
            FontManager::DrawStringBufEllips({3, 30}, font, 5, text.c_str() + 31, target);
            FontManager::CharsThatFitInBox(font, text.c_str() + 200, width, {40, 30});
        }
    } catch (const fuzzing::FatalReport&) {}
    return 0;
}
