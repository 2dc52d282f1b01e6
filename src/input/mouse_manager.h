// The mouse manager: turns the main window's button messages and the polled pointer position into
// calls on gumps (capture, hover, drag, idle), and chooses the cursor kind (the direction arrows
// over the game view, the pointer, the target and the wait cursor, each in a war and a peace set).
// The cursor is drawn in software: into the frame buffer while a frame is presented, and onto the
// screen copy from the cursor timer between frames.
//
// One namespace over three sources, all declared here:
//   cursor kinds, position, start and stop   mouse_manager.cpp
//   capture, buttons, hover, picking         mouse_buttons.cpp (it calls into the gump manager and
//                                            the scene, which call back into this header)
//   the software cursor's drawing            software_cursor.cpp (its pieces: software_cursor.h)
//
// Threads. Everything here runs on the main thread except MoveTo, UpdateCursorShape, DrawCursor,
// GetPosition, GetClientMousePosition, IsCursorChanged and GetCursorSize, which the cursor timer
// also calls. What the two threads share:
//   - the cursor position (top-left of the drawn image) and the cursor table: the position lock;
//   - the shown kind: the kind lock (the requested kind and the changed flag are atomics);
//   - the current image's art and size: the image lock;
//   - the save and compose bitmaps, the saved rectangle and flag: the display lock;
//   - what the main thread publishes for the cursor thread once per tick and before each present
//     (war mode, game-area offset, game-view size, the quiet flag, MouseThread): atomics.
// The locks are std::mutex, taken in the order display (recursive), position, kind, image. The
// cursor images are made by LoadCursors before the timer starts and freed by shutdown after it
// stops. Gumps are touched only on the main thread.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"
#include "input/cursor_table.h"

namespace MouseManager {
// The 46 empty entries (also run at static initialisation).
void InitCursorTable();
void startup();
void shutdown();
// The cursor table entry of kind (0 to 45); an empty entry for another number.
CursorEntry GetCursorEntry(int kind);

// ---- the software cursor (software_cursor.cpp) ----
// Reads the cursor arts, their hot spots and sizes, tints the war set, makes the two bitmaps.
void LoadCursors();
// On or off (the program's entry turns it on once the main window exists; the movie off and on).
void EnableCursor(int on);
bool IsCursorEnabled();
// Timer path: erase, save under and compose the cursor on the screen copy. takeDisplayLock: the
// caller does not hold the display lock.
void DrawCursor(int takeDisplayLock);
// Present path, both under the display lock held by presentation: before the picture is shown
// the cursor goes into the frame buffer (its pixels saved), after it the pixels go back.
void PollCursorPos();
void EndFrame();

// ---- buttons, hover and drag (main thread) ----
// The buttons as the main window reports them (client coordinates, signed 16-bit).
void OnLButtonDown(int x, int y);
void OnLButtonUp(int x, int y);
void OnRButtonDown(int x, int y);
void OnRButtonUp(int x, int y);
// The gump a right press goes to: never a text over a head.
CGump* GetGumpAtForRButton(int x, int y);
bool IsLButtonDown();
bool IsRButtonDown();
// Where the last press of either button was.
Point LastPressPosition();
// Once per game tick, before the player's step: popup-help closing, drag, hover and idle.
void Update();

// The gump that gets drags and button-ups while a button is held on it. Kept as a handle: a
// closed gump has released it by itself.
void SetCapture(CGump* gump);
CGump* GetCapture();
void ReleaseCapture();
void ReleaseCaptureOf(CGump* gump);

// ---- cursor kinds ----
// Ask for a kind (0, 17, 19, 20). Outside the world the pointer, while waiting the wait cursor.
void SetCursorKind(int kind);
int GetCursorKind();  // the requested kind
bool IsCursorChanged();
void BeginWait();
void EndWait();
int32_t WaitCount();
// The kind whose image is current (0 to 45), -1 before the first choice.
int ShownKind();
// Choose the shown kind from the requested one, the mouse position and war mode.
void UpdateCursorShape();

// ---- position ----
// The pointer in the main window's client coordinates (the system's; any thread).
void GetClientMousePosition(int& x, int& y);
// The mouse (hot-spot) position as the manager last stored it.
void GetPosition(int& x, int& y);
// The current image's size.
void GetCursorSize(int& width, int& height);
// From the cursor timer: the cursor follows a mouse position; the shape is chosen again.
void MoveTo(int x, int y);
// Screen direction 0-7 from the game-view centre to the mouse; -1 outside the game view unless
// anywhere is set.
int GetDirectionFromCenter(int anywhere);
bool IsNearCenter();
// The map cell of the scene item under a client point, else -1, -1.
void GetTileAt(int x, int y, int& mapX, int& mapY);

// The pure rules behind them: the sector of (dx, dy) from the centre, and the ellipse.
int DirectionSector(int32_t dx, int32_t dy);
bool InsideNearEllipse(int32_t dx, int32_t dy);

// The system double-click time (the platform's value; tests set it).
uint32_t DoubleClickTime();

// Main thread: publish what the cursor thread reads (war mode, game-area offset, game-view size,
// the quiet flag, MouseThread). Update and the present step call it; tests that change one of
// them between ticks call it too.
void PublishViewState();
}  // namespace MouseManager
