/*
 * Gives the gump code its mouse interface by forwarding each call to MouseManager or to the free
 * functions for cursor reset and modifier keys. It keeps no state, so one shared object serves
 * every caller.
 */
#include "input/window_mouse.h"

#include "input/key_modifiers.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"

namespace {

class WindowMouse final : public GumpMouse {
  public:
    void SetCursorKind(int kind) override { MouseManager::SetCursorKind(kind); }
    int GetCursorKind() override { return MouseManager::GetCursorKind(); }
    // The leading :: is required: without it the name would find this member, which would call
    // itself without end. HeldModifiers below needs it for the same reason.
    void ResetCursor(int kind) override { ::ResetCursor(kind); }
    void SetCapture(CGump* gump) override { MouseManager::SetCapture(gump); }
    CGump* GetCapture() override { return MouseManager::GetCapture(); }
    void ReleaseCapture() override { MouseManager::ReleaseCapture(); }
    void ReleaseCaptureOf(CGump* gump) override { MouseManager::ReleaseCaptureOf(gump); }
    Point Position() override {
        Point p;
        MouseManager::GetPosition(p.x, p.y);
        return p;
    }
    Size CursorSize() override {
        Size s;
        MouseManager::GetCursorSize(s.width, s.height);
        return s;
    }
    int DirectionFromCenter(bool anywhere) override { return MouseManager::GetDirectionFromCenter(anywhere ? 1 : 0); }
    KeyModifiers HeldModifiers() override { return ::HeldModifiers(); }
};
WindowMouse g_windowMouse;

}  // namespace

// The object has static storage, so callers may keep the reference and must not delete it.
GumpMouse& WindowMouseImpl() { return g_windowMouse; }
