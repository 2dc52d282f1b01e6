// The paperdoll window of a mobile: its gump art, the title and the war-mode flag. Equipping and
// unequipping mark it for redraw at its next update.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CMobile;

class CPaperdollGump : public CGump {
  public:
    CPaperdollGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height,
                   const char* title, int32_t warMode);

    bool IsPaperdollGump() override { return true; }
    bool AcceptsDrop() override { return true; }  // wearables and worn containers take the held item
    void Update() override;

    // Marks the window for redraw at its next update.
    static void Invalidate(CPaperdollGump* window);
    // Calls Invalidate for every paperdoll (top-level and children) of the mobile.
    static void InvalidateAllOf(CMobile* mobile);
    // The topmost worn layer whose paperdoll picture (gump art paperdoll number + 50000 at
    // (8, 19)) has a pixel under a doll point, or -1. Layers 11 and 16 never count; layer 21 only
    // when asked for.
    static int32_t GetLayerAt(CPaperdollGump* window, int32_t x, int32_t y, bool includeLayer21);
    // The mobile shown, or null once it is gone.
    CMobile* Mobile() const;

    std::string title;
    int32_t warMode = 0;
    bool needsRedraw = false;
    int32_t redrawCount = 0;  // redraws done (the window's own picture rebuilt)
    // The layer under the last press; while an item is carried over the doll, the layer on which
    // it is previewed. -1 none, 0xFFFF the mailbag.
    int32_t pressedLayer = -1;
    int32_t mailbagPressed = 0;

    static constexpr int32_t kPictureX = 8, kPictureY = 19;
    static constexpr int32_t kPaperdollArtBase = 50000;

    static constexpr int32_t kArt = OpenGumpArt::kPaperdoll;
};
