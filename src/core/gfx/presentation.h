// The frame buffer and its presentation. The whole picture is drawn into one 16-bit 5-5-5 frame
// buffer in our own memory, read as a ring (scrolling moves the ring start, never the pixels),
// and shown through the video layer's streaming texture: in a window (and GDI-style full screen)
// by the four-rectangle unroll, in full screen by two linear runs. 5-6-5 exists only on the way
// to a 5-6-5 texture (Use565, or a renderer that shows 5-6-5 fastest): every drawing buffer holds
// 5-5-5.
//
// Threads: everything here runs on the main thread under the display lock, except the screen
// copy, which the cursor timer may compose into (under the display lock) while the main thread
// presents it later (see ComposeOnScreenCopy).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Frame size (the client size in a window, the display mode in full screen) and the game-area
// offset: the game view's top-left corner in the client area, (0, 0) whenever the frame size is
// fixed anew. Main thread.
extern int32_t g_frameWidth;
extern int32_t g_frameHeight;
extern int32_t g_gameAreaOffsetX;
extern int32_t g_gameAreaOffsetY;
// The buffer index of the pixel shown at the top-left (the scrolling view buffer keeps it).
extern int32_t g_frameRingStart;
// The published pixel pointer of the frame buffer (null when there is none); g_frameWidth x
// g_frameHeight pixels, rows top-down.
extern uint16_t* g_frameBufferPixels;

// Full-screen state (the display side of full screen).
struct DisplayState {
    bool started = false;  // full-screen display taken
    bool fullScreen = false;  // full screen on
    bool flipChain = false;  // page flipping asked for and granted
    bool surfaceIs565 = false;  // the texture holds 5-6-5
};
const DisplayState& GetDisplayState();

// A 16-bit picture in our memory (the stand-in for a DIB section).
struct FrameBitmap {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

// (Re)build the frame buffer for the current frame size; ring start 0.
void CreateFrameBuffer();
// A zeroed width x height bitmap; its pixel pointer goes to *pixels. Null for a size that is not
// positive or too large.
std::unique_ptr<FrameBitmap> CreateFrameDIB(int32_t width, int32_t height, uint16_t** pixels);
void DeleteFrameBitmap();

// Copy a rectangle of a bitmap onto a target of targetWidth x targetHeight pixels (the screen
// copy for the software cursor), clipped on both sides.
void BlitBitmap(uint16_t* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y, int32_t width,
                int32_t height, const FrameBitmap& bitmap, int32_t sourceX, int32_t sourceY);

// Take the full-screen display (the display mode: in the game FullScreenRes when allowed, else
// 640 x 480) and rebuild the frame for it; on refusal full screen stays off.
void StartDirectDraw();
void StopDirectDraw();

// Show the frame buffer (once per drawn tick, after all drawing).
void PresentFrame();

// Copy count frame pixels from source index firstSource to surface index firstTarget, a surface
// index n being row n / frameWidth, column n % frameWidth of a surface of the given pitch.
void CopyRows(uint16_t* surface, const uint16_t* frame, int64_t firstTarget, int64_t firstSource, int32_t pitchPixels,
              int64_t count, int32_t frameWidth);
// The same, converting 5-5-5 to 5-6-5: (p & 0x1f) | ((p & 0x7fe0) << 1).
void CopyRows555To565(uint16_t* surface, const uint16_t* frame, int64_t firstTarget, int64_t firstSource,
                      int32_t pitchPixels, int64_t count, int32_t frameWidth);
inline uint16_t Pixel555To565(uint16_t p) { return static_cast<uint16_t>((p & 0x001f) | ((p & 0x7fe0) << 1)); }

// The buffer index shown at the picture's top-left: ring start minus the game-area offset, taken
// modulo the frame (a true modulo: offsets may exceed a whole frame).
int64_t PictureRingStart(int64_t ringStart, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY);
// The two unrolls of the ring onto a surface, with or without the 5-6-5 conversion: the window
// path's four rectangles and the full-screen path's two runs. They give the same picture.
void UnrollRectangles(uint16_t* surface, int32_t pitchPixels, const uint16_t* frame, int32_t width, int32_t height,
                      int64_t pictureStart, bool to565);
void UnrollRuns(uint16_t* surface, int32_t pitchPixels, const uint16_t* frame, int32_t width, int32_t height,
                int64_t pictureStart, bool to565);

void ClearBackBuffer();
// Zero the game view's rows from the ring start (each row wraps at the buffer's end).
void ClearGameView(int32_t viewWidth, int32_t viewHeight);

// Grey source pixels (equal 5-bit channels) become colour number red of the hue entry (hue number
// h is entry h - 1); 0 leaves the target alone; other pixels are copied.
void HueGreyRow(uint16_t* target, const uint16_t* source, int32_t count, int32_t hueEntry);
// Where HueGreyRow takes the 32 colours of an entry (null: no such entry). The hue manager
// installs its table; without one, grey pixels are copied unchanged.
using HueColoursFn = const uint16_t* (*)(int32_t entryIndex);
void SetHueColourSource(HueColoursFn fn);

// The screen copy: the last presented picture (frame size, 5-5-5, picture order), kept while the
// cursor timer runs (MouseThread), because only the main thread may touch the texture. The timer
// composes into it under the display lock and flags it; the main loop presents it when flagged.
// fn gets the pixels, width and height (none without a copy).
void ComposeOnScreenCopy(const std::function<void(uint16_t* pixels, int32_t width, int32_t height)>& fn);
// Main thread: show the screen copy if the timer changed it since the last presentation.
void PresentScreenCopyIfFlagged();
// The video layer lost its textures: make them again before the next frame.
void OnTexturesLost();
// CGumpManager::RecreateDrawContext when installed, else CreateFrameBuffer.
void RecreateDrawContext();
// The full-screen display modes the client runs in; any other FullScreenRes is refused.
bool IsAllowedDisplayMode(int32_t width, int32_t height);

// The calls presentation makes outside its module. Empty ones do nothing, except
// recreateDrawContext, which without the gump manager's version rebuilds the frame buffer.
struct PresentationCalls {
    std::function<void()> pollCursorPos;  // MouseManager::PollCursorPos
    std::function<void()> endFrame;  // MouseManager::EndFrame
    std::function<void()> invalidateView;  // InvalidateView of the scrolling view buffer
    std::function<void()> recreateDrawContext;  // CGumpManager::RecreateDrawContext
    std::function<bool()> isInGame;  // the in-game flag
};
PresentationCalls& PresentationCallPoints();

// Until the scene draws, a new frame buffer is filled with a test pattern (colour bars, a grid
// and a frame around the edge) so that the window shows that presentation works.
void SetFillTestPattern(bool on);
void FillTestPattern(uint16_t* pixels, int32_t width, int32_t height);

// For tests: forget the frame buffer, the screen copy and the display state.
void ResetPresentationForTest();
