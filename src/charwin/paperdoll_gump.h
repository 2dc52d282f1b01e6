// The paperdoll window of a mobile: its gump art, the title and the war-mode flag. Equipping and
// unequipping mark it for redraw at its next update.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CMobile;

class CPaperdollGump : public CGump {
  public:
    CPaperdollGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height,
                   const char* title, int32_t warMode);

    bool IsPaperdollGump() override { return true; }
    void Update() override;

    // Marks the window for redraw at its next update.
    static void Invalidate(CPaperdollGump* window);
    // Calls Invalidate for every paperdoll (top-level and children) of the mobile.
    static void InvalidateAllOf(CMobile* mobile);

    std::string title;
    int32_t warMode = 0;
    bool needsRedraw = false;
    int32_t redrawCount = 0;  // redraws done (the window's own picture rebuilt)

    static constexpr int32_t kArt = 10;
};
