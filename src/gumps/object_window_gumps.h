// The window manager's half of what the world asks of the windows that show its objects (the
// ObjectWindowHooks of world/obj.h): closing the windows it holds by handle, closing the windows
// an object owns, the amount window of a lift and raising an object's window. The item and
// character windows build on it (charwin/object_windows.h, what src/app installs); tests of the
// window layer install it alone.
#pragma once
#include <cstdint>

#include "world/obj.h"

class ObjectWindowGumps : public ObjectWindowHooks {
  public:
    // The gump kind OpenGump makes the amount window of.
    static constexpr int32_t kStackWindowKind = 49;

    void CloseWindow(const GumpHandle& window) override;
    void CloseWindowsOf(CObj* owner, bool missilesOnly) override;
    GumpHandle OpenStackWindow(CItemObj* item) override;
    bool BringWindowToFront(CObj* object) override;
};
