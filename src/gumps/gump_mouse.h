// The mouse as the windows see it: the cursor kind a window asks for, the capture that gets the
// drags and button-ups, where the hot spot is and how large the cursor (a tooltip goes beside
// it), the direction from the game view's centre and the modifier keys held at a click. The
// mouse manager implements it and the program installs it once at start-up; until then NoMouse
// answers: nothing is captured, the mouse stands at (0, 0) with no direction, no key is held and
// a requested kind goes nowhere.
//
// Main thread only.
#pragma once
#include "core/gfx/geometry.h"

class CGump;

// The cursor kinds a window asks for; the mouse manager keeps their pictures (0 to 22, and the
// same again in the peace set).
namespace CursorKind {
constexpr int kArrow = 0;  // automatic: an arrow toward the mouse over the game view, else the pointer
constexpr int kPointer = 17;
constexpr int kTarget = 19;
constexpr int kWait = 20;
}  // namespace CursorKind

// The modifier keys as last heard from the keyboard.
struct KeyModifiers {
    bool ctrl = false, shift = false, alt = false;
};

class GumpMouse {
  public:
    virtual ~GumpMouse() = default;
    virtual void SetCursorKind(int kind) = 0;
    virtual int GetCursorKind() = 0;  // the requested kind
    // The cursor a window of this kind shows when it takes the mouse (the arrows for the game
    // view's kinds, the pointer for the others).
    virtual void ResetCursor(int kind) = 0;
    // The gump that gets drags and button-ups while a button is held on it (a closed gump has
    // released it by itself).
    virtual void SetCapture(CGump* gump) = 0;
    virtual CGump* GetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void ReleaseCaptureOf(CGump* gump) = 0;
    // The hot spot in screen pixels and the current cursor picture's size.
    virtual Point Position() = 0;
    virtual Size CursorSize() = 0;
    // Screen direction 0-7 from the game view's centre to the mouse; -1 outside the view unless
    // anywhere is set.
    virtual int DirectionFromCenter(bool anywhere) = 0;
    virtual KeyModifiers HeldModifiers() = 0;
};

// The mouse before one is installed (and of tests that need none).
class NoMouse : public GumpMouse {
  public:
    void SetCursorKind(int kind) override { (void)kind; }
    int GetCursorKind() override { return CursorKind::kArrow; }
    void ResetCursor(int kind) override { (void)kind; }
    void SetCapture(CGump* gump) override { (void)gump; }
    CGump* GetCapture() override { return nullptr; }
    void ReleaseCapture() override {}
    void ReleaseCaptureOf(CGump* gump) override { (void)gump; }
    Point Position() override { return {}; }
    Size CursorSize() override { return {}; }
    int DirectionFromCenter(bool anywhere) override { return (void)anywhere, -1; }
    KeyModifiers HeldModifiers() override { return {}; }
};

namespace CGumpManager {
void SetMouse(GumpMouse* mouse);  // null: NoMouse
GumpMouse& Mouse();
}  // namespace CGumpManager
