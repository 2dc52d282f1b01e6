// A plain 8-bit font put into a font slot for the scope of a test: every character 32..255 is a
// solid block of the given width and height (the space is blank), so that a text's measured size
// is known in advance: width x characters on one line, height per line.
#pragma once
#include <memory>
#include <string>

#include "core/files/byte_reader.h"
#include "core/gfx/font_manager.h"
#include "dialogs/text/bark_gump.h"

namespace mvtest {

class ScopedBlockFont {
  public:
    explicit ScopedBlockFont(int slot = 3, int glyphWidth = 6, int glyphHeight = 15, uint16_t colour = 0x7FFF)
        : slot_(slot) {
        ByteWriter w;
        for (int ch = 32; ch < 256; ++ch) {
            w.u8(uint8_t(glyphWidth)), w.u8(uint8_t(glyphHeight)), w.u8(0);
            for (int i = 0; i < glyphWidth * glyphHeight; ++i) w.u16le(ch == ' ' ? 0 : colour);
        }
        const std::vector<uint8_t> bytes = w.take();
        ByteReader r(bytes.data(), bytes.size());
        auto font = std::make_unique<CFont>();
        font->Read(r);
        FontManager::SetFontForTest(slot, std::move(font));
    }
    ~ScopedBlockFont() { FontManager::SetFontForTest(slot_, nullptr); }
    ScopedBlockFont(const ScopedBlockFont&) = delete;
    ScopedBlockFont& operator=(const ScopedBlockFont&) = delete;

  private:
    int slot_;
};

// The newest line of the system-message stack ("" when none), and the lines standing.
inline std::string NewestScreenText() {
    CBarkGump* b = NewestSystemMessage();
    return b ? b->text : std::string();
}
inline size_t LiveScreenLines() {
    size_t n = 0;
    for (const GumpHandle& h : SystemMessageList()) n += h.get() != nullptr;
    return n;
}

}  // namespace mvtest
