// The item menu with pictures (0x7C whose first entry has a model): a strip of item art that
// scrolls smoothly by one whole entry per press of its arrows, the name of the entry under the
// mouse, and a double click that chooses. Every way of closing answers the menu once (0x7D:
// choice, model and hue; 0 when nothing was chosen).
//
// The strip's layout (which entries draw and how wide) serves the drawing, the hover and the
// choice alike: entries above model 0x4000 and entries with neither their art nor item art 0 are
// left out of all three. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"

class CInputControlGump;
class CButtonGump;

struct ItemMenuRecord;

class CObjPickerGump : public CGump {
  public:
    static constexpr int32_t kArt = 2320;
    static constexpr Rect kPictureArea{40, 47, 258, 92};  // right and bottom exclusive
    static constexpr int32_t kFont = 1, kHue = 902;
    static constexpr size_t kMaxTitle = 79;
    static constexpr int32_t kNoArtWidth = 44;  // W - 6 = 38 of the scroll steps

    CObjPickerGump(int32_t x, int32_t y, const std::string& title, uint32_t serial, uint16_t menuId,
                   const std::vector<uint16_t>& models, const std::vector<uint16_t>& hues,
                   const std::vector<std::string>& names);
    ~CObjPickerGump() override;

    void Draw(const Rect& dirty) override;  // composes the window at the first
    bool HitTest(int32_t x, int32_t y) override;

    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return scrolling ? 0 : kNoTickWork; }
    void OnClose() override;  // answers the menu

    // One laid-out entry of the strip: its index, its art (item art id) and its left edge.
    struct Slot {
        int32_t index = 0;
        int32_t art = 0;
        int32_t left = 0;
        int32_t width = 0;
    };
    // The entries from the first shown on, until the area's right edge is passed.
    std::vector<Slot> Layout() const;
    // The index of the entry under window x, or -1.
    int32_t EntryAt(int32_t px) const;
    void DrawItems();
    // The width an entry counts with in the strip (0: left out).
    int32_t EntryWidth(int32_t index) const;
    void ScrollPrev();
    void ScrollNext();

    int32_t moved = 0, held = 0;
    uint32_t clickTick = 0;  // the first press of a click
    uint32_t pressTick = 0;  // the latest press
    int32_t clickState = 0;
    int32_t scrolling = 0;
    uint32_t serial = 0;
    uint16_t menuId = 0;
    int32_t count = 0;
    int32_t firstShown = 0;
    int32_t scrollOffset = 0;
    int32_t scrollSpeed = 0;
    int32_t hovered = -1;
    int32_t chosen = 0;
    std::vector<uint16_t> models, hues;
    std::string title;
    std::vector<std::string> names;
    CInputControlGump* nameField = nullptr;
    CButtonGump* prevButton = nullptr;
    CButtonGump* nextButton = nullptr;

  private:
    int32_t pressX_ = 0, pressY_ = 0;
    bool answered_ = false;
    bool composed_ = false;
    void Compose();
};

void BtnObjPickerPrev(CGump* parent);
void BtnObjPickerNext(CGump* parent);
