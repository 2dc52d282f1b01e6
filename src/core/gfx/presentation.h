// The frame buffer and its presentation. The whole picture is drawn into one 16-bit 5-5-5 frame
// buffer in our own memory, read as a ring (scrolling moves the ring start, never the pixels),
// and shown through the video layer's streaming texture, written straight from the ring into the
// locked texture in one pass and converted on the way into the texture's own format (5-6-5 with
// Use565, else the format the renderer takes without a copy of its own). The window's
// four-rectangle unroll and full screen's two linear runs give the same picture; the pass reads
// the packed buffer in runs that split only where the ring wraps. Every drawing buffer holds 5-5-5.
//
// A frame is uploaded only when it changed: whatever draws into the buffer calls
// MarkFrameChanged; a moved ring start or game-area offset, a new texture and a new buffer count
// as changes by themselves.
//
// Threads: everything here runs on the main thread under the display lock, except the screen
// copy, which the cursor timer may compose into (under the display lock) while the main thread
// presents it later (see ComposeOnScreenCopy).
#pragma once
#include <cstdint>
#include <functional>

#include "core/gfx/geometry.h"
#include "platform/video.h"

// The frame buffer: one 5-5-5 surface of the frame size plus its ring start. Main thread.
struct FrameBuffer {
    // The frame size (the client size in a window, the display mode in full screen): the size at
    // which CreateFrameBuffer (re)builds the buffer.
    Size size{640, 480};
    // The buffer index of the pixel shown at the top-left (the scrolling view buffer keeps it).
    int32_t ringStart = 0;
    // The pixels; empty when there is no buffer (never made, or the size was refused).
    OwnedSurface16 surface;

    bool exists() const { return !surface.size().empty(); }
    Surface16 view() { return surface.view(); }
};
extern FrameBuffer g_frame;
// The game view's top-left corner in the client area; (0, 0) whenever the frame size is fixed
// anew. Main thread.
extern Point g_gameAreaOffset;

// Drawing into the frame buffer (or changing what it shows) says so here; PresentFrame uploads
// only then, and only the rows whose picture differs from what the texture last took (none for a
// frame drawn again the same). FrameChanged: the next PresentFrame may upload or present.
// MarkFrameChanged: anything may have changed (the whole picture is compared). MarkFrameAreaChanged:
// only this screen rectangle was drawn (a window's bitmap, a piece of the scene); while every
// drawing since the last present names its rectangle, only their united rectangle is compared
// with the picture shown and uploaded.
void MarkFrameChanged();
void MarkFrameAreaChanged(const Rect& screenRect);
bool FrameChanged();

// Full-screen state (the display side of full screen).
struct DisplayState {
    bool started = false;  // full-screen display taken
    bool fullScreen = false;  // full screen on
    bool flipChain = false;  // page flipping asked for and granted
    bool surfaceIs565 = false;  // the texture holds 5-6-5
};
const DisplayState& GetDisplayState();

// What presentation needs from the layers above it: the mouse manager's frame hooks, the
// scrolling view buffer, the gump manager's draw context and the in-game flag. The program
// installs one at start-up; without one (or for a method not overridden) the defaults apply.
class PresentationHost {
  public:
    virtual ~PresentationHost() = default;
    virtual void pollCursorPos() {}  // MouseManager::PollCursorPos
    virtual void endFrame() {}  // MouseManager::EndFrame
    virtual void invalidateView() {}  // InvalidateView of the scrolling view buffer
    virtual void recreateDrawContext();  // CGumpManager::RecreateDrawContext; default CreateFrameBuffer
    virtual bool isInGame() { return false; }
};
// Install the host (null: the defaults). The caller keeps ownership.
void SetPresentationHost(PresentationHost* host);
PresentationHost& GetPresentationHost();

// (Re)build the frame buffer at g_frame.size; ring start 0.
void CreateFrameBuffer();
// A zeroed bitmap of the given size; empty for a size that is not positive or too large.
OwnedSurface16 CreateFrameDIB(Size size);
void DeleteFrameBitmap();

// Copy the rectangle `from` of a bitmap onto the target with its top-left at `at` (the screen
// copy for the software cursor), clipped to the bitmap and to the target's clip.
void BlitBitmap(const Surface16& target, Point at, const Surface16& bitmap, const Rect& from);

// Take the full-screen display (the display mode: in the game FullScreenRes when allowed, else
// 640 x 480) and rebuild the frame for it; on refusal full screen stays off.
void StartDirectDraw();
void StopDirectDraw();

// Show the frame buffer (once per drawn tick, after all drawing). Uploads only a changed frame.
void PresentFrame();

// Copy count frame pixels from frame index firstSource to target index firstTarget, a target
// index n being row n / frame width, column n % frame width; converted to the target's format.
void CopyRows(const platform::TexturePixels& target, const Surface16& frame, int64_t firstTarget, int64_t firstSource,
              int64_t count);
// The same onto a 5-6-5 target whatever it says: (p & 0x1f) | ((p & 0x7fe0) << 1).
void CopyRows555To565(const platform::TexturePixels& target, const Surface16& frame, int64_t firstTarget,
                      int64_t firstSource, int64_t count);
inline uint16_t Pixel555To565(uint16_t p) { return static_cast<uint16_t>((p & 0x001f) | ((p & 0x7fe0) << 1)); }
// 5-5-5 to 0x00RRGGBB, each 5-bit channel widened to 8 bits (v << 3 | v >> 2).
inline uint32_t Pixel555ToXrgb8888(uint16_t p) {
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}
// One row of n pixels in the target's format (the hot loop of presentation).
void ConvertRow(void* target, platform::PixelFormat format, const uint16_t* source, int64_t n);

// The buffer index shown at the picture's top-left: ring start minus the game-area offset, taken
// modulo the frame (a true modulo: offsets may exceed a whole frame).
int64_t PictureRingStart(int64_t ringStart, Size frame, Point offset);
// The two unrolls of the ring onto a target of the frame's size: the window path's four
// rectangles and the full-screen path's two runs. They give the same picture.
void UnrollRectangles(const platform::TexturePixels& target, const Surface16& frame, int64_t pictureStart);
void UnrollRuns(const platform::TexturePixels& target, const Surface16& frame, int64_t pictureStart);
// The picture's rectangle `area` read from the ring (pictureStart as above) and written converted
// into target, whose pixel (0, 0) is picture pixel area.origin(): one pass over the source, row by
// row; a row of a packed frame is one run unless the ring wraps inside it. With `copy` (5-5-5, the
// frame's size, picture order) the same pixels go there too, from the same read. The area is cut
// to the frame; nothing is written when the target is smaller than the area.
void PresentRingArea(const platform::TexturePixels& target, const Surface16& frame, int64_t pictureStart,
                     const Rect& area, const Surface16* copy = nullptr);
// A 16-bit surface as a target (5-5-5 unless said otherwise).
platform::TexturePixels AsTarget(const Surface16& s, platform::PixelFormat format = platform::PixelFormat::Rgb555);

void ClearBackBuffer();
// Zero the game view's rows from the ring start (each row wraps at the buffer's end).
void ClearGameView(Size view);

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
// fn gets the copy (not called without one); ComposeOnScreenCopy uploads the whole copy next,
// ComposeOnScreenCopyRect only the rectangle fn returns as the one it changed (added to what is
// still waiting).
void ComposeOnScreenCopy(const std::function<void(const Surface16& copy)>& fn);
void ComposeOnScreenCopyRect(const std::function<Rect(const Surface16& copy)>& fn);
// Main thread: show the screen copy if the timer changed it since the last presentation.
void PresentScreenCopyIfFlagged();
// The video layer lost its textures: make them again and upload before the next frame.
void OnTexturesLost();
// The window's contents were lost (exposed): show the picture again at the next PresentFrame.
void OnWindowExposed();
// The installed host's recreateDrawContext (default CreateFrameBuffer).
void RecreateDrawContext();
// The full-screen display modes the client runs in; any other FullScreenRes is refused.
bool IsAllowedDisplayMode(Size mode);

// Until the scene draws, a new frame buffer is filled with a test pattern (colour bars, a grid
// and a frame around the edge) so that the window shows that presentation works.
void SetFillTestPattern(bool on);
void FillTestPattern(const Surface16& s);

// For tests: forget the frame buffer, the screen copy, the display state and the host.
void ResetPresentationForTest();
