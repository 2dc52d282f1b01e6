// The objects of the placement preview: a static picture of one entry of the preview list,
// standing in the world only while the scene is drawn. They are not serial-bearing (a purge of
// the cell lists keeps them) and are deleted together after the draw.
#pragma once
#include <cstdint>

#include "world/obj.h"

class CPreviewObj : public CObj {
  public:
    // Appended to the preview-object list and placed at (x, y, z).
    CPreviewObj(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z);
    ~CPreviewObj() override;

    void Release() override { delete this; }  // not pooled
    bool IsDynamic() override { return false; }
    void DrawClip(const Rect& rect) override;  // translucent (the scene's item module, through the painter)

    static bool IsPreview(CObj* object);
    // Deletes every preview object.
    static void DeleteAll();
    static int32_t Count();

    CPreviewObj* prevPreview = nullptr;
    CPreviewObj* nextPreview = nullptr;
};
