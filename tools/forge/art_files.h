// The forged art and gump art: land tiles, item art with grey (hue-able) ramps beside coloured
// parts, the cursor arts with their hot-spot markers, the censor art, the tooltip frame at the
// sizes the tooltip requires and a window frame for demo pictures. data_files.cpp writes them
// into artidx.mul/art.mul and gumpidx.mul/gumpart.mul.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// A picture as a function of the pixel; 0 is transparent.
using PixelFn = std::function<uint16_t(int x, int y)>;

std::vector<uint8_t> EncodeRunLengthArt(int width, int height, const PixelFn& pixel);
std::vector<uint8_t> EncodeGumpArt(int width, int height, const PixelFn& pixel);

// While one stands, the pictures written are plain (Options::plainPictures): EncodeGumpArt gives
// every opaque pixel of a row the row's first opaque colour, the tutorial pages are run-length
// coded in their own colour. One forge at a time (the writers are not threaded).
class PlainPictures {
  public:
    explicit PlainPictures(bool on);
    ~PlainPictures();
    PlainPictures(const PlainPictures&) = delete;
    PlainPictures& operator=(const PlainPictures&) = delete;
    static bool on();

  private:
    bool was_;
};
std::vector<uint8_t> SolidRunLengthArt(int width, int height, uint16_t colour);
std::vector<uint8_t> LandArtBytes(uint16_t colour);

// Item art for demo pictures (art ids): a bottle, a shield and a gem, each with grey parts.
constexpr uint32_t kDemoItemArts[] = {0x4100, 0x4101, 0x4102};

// The cursor arts 24659..24697 and where their markers put the hot spot ({-1, -1}: the art
// carries no marker). Most are 24 x 24. The second pointer art of each set (the pointer entry's
// art that is never drawn) is 33 wide and carries the pointer's hot spot, while the drawn first
// one marks another place: only a reader that lets the later art override gets the tip right.
// The arts of kind 16 (never asked for) carry no marker.
constexpr uint32_t kCursorArtFirst = 24659, kCursorArtCount = 39;
constexpr uint16_t kHotSpotMarker = 992;
struct HotSpot {
    int x, y;
};
HotSpot CursorHotSpot(uint32_t artId);
constexpr int kCursorArtSize = 24;
constexpr uint32_t kCursorWideArts[] = {24669, 24692};
constexpr int kCursorWideArtWidth = 33;
constexpr uint32_t kCursorUnmarkedArts[] = {24667, 24690};
// The hot spot that the pointer entries (arts 24668-24669, 24691-24692) end up with, and the one
// their drawn first art marks.
constexpr HotSpot kPointerHotSpot{1, 1}, kPointerFirstArtMarker{6, 6};
// The width the forge gives a cursor art.
int CursorArtWidth(uint32_t artId);

// The art drawn in place of censored body parts.
constexpr uint32_t kCensorArt = 24871;

// Gump art: the tooltip frame (corner, top, corner, left, background, right, corner, bottom,
// corner) and a window frame in the same order.
constexpr uint32_t kTooltipFrameFirst = 3000;
constexpr uint32_t kDemoFrameFirst = 2600;
// 32-pixel corners: a 150 x 100 message box keeps three lines of text between them, and a
// window's title fits its top row.
constexpr int kDemoFrameEdge = 32, kDemoFrameSpan = 64;

std::vector<IndexedItem> ArtItems();
std::vector<IndexedItem> GumpItems();

}  // namespace forge
