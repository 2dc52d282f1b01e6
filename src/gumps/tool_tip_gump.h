// Two short-lived gumps: the framed tooltip text beside the cursor (made and deleted within one
// drawing pass) and the white resize outline that follows the mouse while a window's grip is
// dragged, reporting the new size to the window's Resize on release.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class ToolTipGump : public CGump {
  public:
    // Builds the frame and the text and links itself as the top-most top-level gump.
    ToolTipGump(int32_t x, int32_t y, const std::u16string& text);
    ~ToolTipGump() override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    bool IsToolTipGump() override { return true; }
    void OnClose() override;  // the manager forgets it as this pass's tooltip

    // The tooltip arts 3000-3008 have their exact sizes; checked once at start-up, where a
    // wrong size shows kToolTipArtWrongSize captioned kToolTipArtCaption and ends the program.
    // Logs the first art of a wrong size.
    static bool CheckArtSizes();
};
constexpr const char* kToolTipArtWrongSize = "Gump Tooltip art is wrong size!";
constexpr const char* kToolTipArtCaption = "ToolTipGump::ToolTipGump:";
constexpr int32_t kToolTipArtFirst = 3000;

class CResizeGump : public CGump {
  public:
    CResizeGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
                int32_t maxWidth, int32_t maxHeight, CGump* target, int32_t userData);
    ~CResizeGump() override;
    void SaveUnder(const Rect& dirty) override;
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseDrag(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }
    void SetSize(int32_t width, int32_t height);

    int32_t newWidth = 0, newHeight = 0;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    GumpHandle target;
    int32_t userData = 0;
};
