// Land tiles as draw items: flat (CLandTile, drawn at corner 0) and stretched over their four
// corner heights (CStretchedLandTile). Both come from pools; the scene draws them.
#pragma once
#include <cstdint>

#include "world/draw_item.h"

class CLandTile : public CDrawItem {
  public:
    CLandTile() = default;
    void Setup(uint16_t landId, int32_t x, int32_t y, int32_t z);
    void Release() override;
    bool IsLand() override { return true; }
    int32_t ComputeDrawKey() override { return z - 1; }
    // Drawn and culled by the scene, through the installed painter (world/scene_painter.h).
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    bool IsCulled() override;

    uint16_t landId = 0;
};

class CStretchedLandTile : public CLandTile {
  public:
    void Setup(uint16_t landId, int32_t x, int32_t y, const int8_t corners[4]);
    void Release() override;
    bool IsStretchedLand() override { return true; }
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    int32_t GetTopZ() override;  // from the four corners (the walk's surface)
    int32_t GetLowZ() override;
    int32_t GetZAtDir(int32_t direction) override;
    int32_t ComputeDrawKey() override { return GetTopZ() - 1; }

    int8_t corners[4] = {};  // (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)
    // Set with the rectangle by the scene: the corner light levels (0..15), the two triangles
    // (corner numbers), the highest corner of each (the ground clip's test), and whether the
    // tile faces away from the view (bottom 11 or more above top: never drawn).
    int32_t cornerLight[4] = {5, 5, 5, 5};
    int32_t triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    int32_t markedCorner[2] = {0, 2};
    int32_t facingAway = 0;
};
