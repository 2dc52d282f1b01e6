#include "gumps/object_window_gumps.h"

#include "gumps/gump.h"
#include "gumps/gump_manager.h"

void ObjectWindowGumps::CloseWindow(const GumpHandle& window) {
    if (CGump* g = window.get()) CGumpManager::DeleteGump(g);
}

void ObjectWindowGumps::CloseWindowsOf(CObj* owner, bool missilesOnly) {
    if (!owner) return;
    // One at a time from the top: a closing window may close others, so the walk starts over
    // after each one.
    for (;;) {
        CGump* found = nullptr;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if ((!missilesOnly || g->IsMissileGump()) && g->owner() == owner) {
                found = g;
                break;
            }
        if (!found) return;
        CGumpManager::DeleteGump(found);
    }
}

GumpHandle ObjectWindowGumps::OpenStackWindow(CItemObj* item) {
    CGump* window = CGumpManager::OpenGump(item, kStackWindowKind, nullptr, false);
    return window ? window->handle() : GumpHandle();
}

bool ObjectWindowGumps::BringWindowToFront(CObj* object) {
    // The search starts at the top of the top-level list (a null first gump searches nothing).
    CGump* window = CGumpManager::FindGumpForObject(object, false, false, CGumpManager::TopGump());
    if (!window) return false;
    CGump::BringToFront(window, 0);
    return true;
}
