// The picture of the speech-entry line at the bottom left of the game view: one line of text in
// the mode's hue and font, 8-bit (an 8-bit font) or UTF-16 (the bark unicode font, colour 30 of
// the hue's entry, outlined), as wide and high as the text measures. The line's owner (the speech
// line) makes it and hands it every change; the picture keeps no text of its own.
//
// Every picture draws into one buffer that the module owns: it grows when a picture needs more,
// never shrinks, and outlives the pictures (freed at exit). The picture's frame is a view of it,
// read when the picture is drawn, so no picture keeps a pointer into it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "gumps/gump.h"

class CInputGump : public CGump {
  public:
    // Registers itself as a top-level gump (AddGump) and draws the text.
    CInputGump(const char* text, uint16_t hue, uint16_t font, bool unicode);
    CInputGump(const char16_t* text, uint16_t hue, uint16_t font);
    ~CInputGump() override;
    bool IsInputGump() override { return true; }
    bool IsDisposable() override { return false; }
    bool UsesGameAreaOffset() override { return true; }
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseIdle() override {}
    void Draw(const Rect& dirty) override;

    // Render the line anew (null text: an empty line), raise the picture to the top and place it
    // at the bottom of the game area. With FrameCounter on, the 8-bit form shows the frames per
    // second in front ("%3d fps %s").
    static void Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font);
    static void RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t font);

    // The picture's pixels (width x height, rows top-down), a view of the module's buffer.
    std::span<const uint16_t> Pixels() const;
    // The module's buffer, in bytes (grow-only).
    static size_t PixelFrameMemorySize();

    bool unicode = false;

  private:
    // Sizes the picture, grows the buffer if it must, clears the pixels; the view to draw into.
    Surface16 Prepare(int32_t w, int32_t h, const char* function);
};
