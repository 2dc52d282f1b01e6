/*
 * Draws and hit-tests a window that can shrink to its frame 1; drawing lends the base class a
 * temporary frame, size and empty child list, and hit-testing picks its frame by the same
 * minimised flag.
 */
#include "gumps/minimised_frame.h"

#include "gumps/gump.h"

void DrawMinimisableWindow(CGump& g, const Rect& dirty) {
    if (!g.visible) return;
    if (!g.minimised) {
        g.currentFrame = 0;
        g.CGump::Draw(dirty);
        return;
    }
    const int32_t oldFrame = g.currentFrame, oldW = g.width, oldH = g.height;
    CGump* children = g.firstChild;
    CGump* last = g.lastChild;
    g.currentFrame = 1;
    g.width = g.minimisedWidth;
    g.height = g.minimisedHeight;
    // Both ends of the child list are emptied only for this call; without putting them back the
    // window would lose its children.
    g.firstChild = g.lastChild = nullptr;
    g.CGump::Draw(dirty);
    g.firstChild = children;
    g.lastChild = last;
    g.currentFrame = oldFrame;
    g.width = oldW;
    g.height = oldH;
}

bool HitMinimisableWindow(CGump& g, int32_t px, int32_t py) {
    const size_t shown = g.minimised ? 1 : 0;
    const Bitmap16* f = shown < g.frames.size() ? g.frames[shown].get() : nullptr;
    if (f && px >= 0 && py >= 0 && px < f->width && py < f->height && f->row(py)[px] != 0) return true;
    if (g.minimised) return false;
    for (CGump* c = g.firstChild; c; c = c->nextSibling)
        if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
    return false;
}
