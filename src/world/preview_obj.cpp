/*
 * Threads the preview objects on one doubly linked list whose links sit in the objects themselves.
 * Construction appends to the tail and places the object in the world; destruction undoes both, so
 * DeleteAll need only delete the head until the list is empty.
 */
#include "world/preview_obj.h"

namespace {
CPreviewObj* g_head = nullptr;
CPreviewObj* g_tail = nullptr;
int32_t g_count = 0;
}  // namespace

CPreviewObj::CPreviewObj(uint16_t graphic_, uint16_t hue_, int32_t x, int32_t y, int32_t z_) {
    // Only the low 14 bits are kept: 0x4123 becomes 0x0123.
    graphic = graphic_ & 0x3fff;
    graphicOffset = 0;
    hue = hue_;
    prevPreview = g_tail;
    if (g_tail)
        g_tail->nextPreview = this;
    else
        g_head = this;
    g_tail = this;
    ++g_count;
    PlaceInWorld(x, y, z_);
    DirtyScreenRect();
}

CPreviewObj::~CPreviewObj() {
    if (!notPlaced) RemoveFromWorld();
    if (prevPreview)
        prevPreview->nextPreview = nextPreview;
    else
        g_head = nextPreview;
    if (nextPreview)
        nextPreview->prevPreview = prevPreview;
    else
        g_tail = prevPreview;
    prevPreview = nextPreview = nullptr;
    --g_count;
}

bool CPreviewObj::IsPreview(CObj* object) { return dynamic_cast<CPreviewObj*>(object) != nullptr; }

void CPreviewObj::DeleteAll() {
    while (g_head) delete g_head;
}

int32_t CPreviewObj::Count() { return g_count; }
