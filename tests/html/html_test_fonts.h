// Unicode fonts of simple shapes for the HTML tests: every small letter is a solid block on rows
// 7-11, 5 wide in font 0 (headings, BIG), 3 wide in font 1 (plain text) and 1 wide in font 2
// (SMALL), so the font a run used shows in its advance (6, 4, 2). "." is one pixel on row 11
// (advance 2) and "#" a 3 x 3 block.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"

namespace mvtest {

class HtmlTestFonts {
  public:
    HtmlTestFonts() {
        UnicodeResetForTest();
        for (int f = 0; f < 3; ++f) {
            const int width = f == 0 ? 5 : f == 1 ? 3 : 1;
            std::vector<forge::ForgedGlyph> g;
            for (char16_t c = 'a'; c <= 'z'; ++c)
                g.push_back(forge::GlyphFromRows(c, 0, 7, std::vector<std::string>(5, std::string(size_t(width), '#'))));
            g.push_back(forge::GlyphFromRows(u'.', 0, 11, {"#"}));
            g.push_back(forge::GlyphFromRows(u'#', 0, 9, {"###", "###", "###"}));
            const std::vector<uint8_t> bytes = forge::UnifontFile(g);
            size_[f] = bytes.size();
            data_[f] = std::make_unique<uint8_t[]>(bytes.size());
            std::memcpy(data_[f].get(), bytes.data(), bytes.size());
            UnicodeAttachFontForTest(f, data_[f].get(), size_[f]);
        }
    }
    ~HtmlTestFonts() { UnicodeResetForTest(); }
    HtmlTestFonts(const HtmlTestFonts&) = delete;
    HtmlTestFonts& operator=(const HtmlTestFonts&) = delete;

    static constexpr int32_t kAdvance0 = 6, kAdvance1 = 4, kAdvance2 = 2, kSpace = 8;

  private:
    std::unique_ptr<uint8_t[]> data_[3];
    size_t size_[3] = {};
};

}  // namespace mvtest
