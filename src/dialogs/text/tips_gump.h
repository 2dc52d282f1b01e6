// The tips window: a tip of the day or a notice the server sent (0xA6), in the journal window's
// frame with its scroll bar, arrows and resize grip. A tip has buttons that ask the server for the
// next or the previous tip (0xA7) and a "Don't show again" box bound to "ShowTips", written when
// the tip closes with the box changed. The arrows step one line per repeat. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/gump.h"

class CThumbGump;
class CToggleControlGump;

class CTipsGump : public CGump {
  public:
    static constexpr int32_t kBackgroundArt = 2080, kMiddlePieces = 2;
    static constexpr int32_t kTipTitleArt = 2506, kNoticeTitleArt = 2514;
    static constexpr int32_t kTipMinimisedArt = 2507, kNoticeMinimisedArt = 2515;
    static constexpr int32_t kPrevArt = 2508, kNextArt = 2509, kBoxOff = 2510, kBoxOn = 2511;
    static constexpr int32_t kRuleArt = 2091, kMinimiseArt = 2093, kGripArt = 2094, kGripHoverArt = 2095;
    static constexpr int32_t kUpArt = 2084, kDownArt = 2085, kThumbArt = 31;
    static constexpr int32_t kHeight = 300, kTextFont = 6, kLineStep = 14, kPageLines = 10;
    static constexpr size_t kMaxLines = 100, kLineBytes = 80;  // 79 characters and the zero
    static constexpr const char* kDontShow = "Don't show again";

    CTipsGump(const std::vector<std::string>& lines, bool tip);
    ~CTipsGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Resize(int32_t width, int32_t height, int32_t userData) override;
    void OnClose() override;  // a tip writes "ShowTips"

    void RedrawText();
    void PageAt(int32_t pressY);
    void StepLines(int32_t lines);  // the arrows
    void PlaceThumb();

    int32_t moved = 0, held = 0;
    uint32_t clickTick = 0;
    int32_t clickState = 0;
    CToggleControlGump* dontShow = nullptr;
    int32_t textLeft = 38, textTop = 68, textRight = 0, textBottom = 0;
    GumpHandle thumb;
    std::vector<std::string> lines;
    int32_t firstLine = 0;
    int32_t repeatCounter = 0;
    int32_t tip = 0;

  private:
    void ComputeTextRect();
    void MakeFrames();
    CThumbGump* Thumb() const;
    int32_t pressX_ = 0, pressY_ = 0;
    bool textPending_ = false;  // the frame is composed at the next draw
    bool shownChecked_ = false;  // the box as the tip opened
};

// Ask for the next (1) or previous (0) tip after "LastTip", and close the window.
void BtnTipsNext(CGump* parent);
void BtnTipsPrev(CGump* parent);
