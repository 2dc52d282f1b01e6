// Windows of any size built from small gump-art pieces stored under consecutive numbers: one
// picture tiled, a nine-piece frame with random ornaments on its edges, a three-piece bar and a
// lightened band shaped by a two-piece frame, all composed into the window's own bitmap. Missing
// art has size 0 and is skipped. Also the outline of a text picture that the tooltip and the
// texts over heads draw around their letters.
#pragma once
#include <climits>
#include <cstdint>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"

// Piece numbers of a frame set, from its base art.
constexpr int32_t kFrameTopLeft = 0, kFrameTop = 1, kFrameTopRight = 2, kFrameLeft = 3, kFrameCentre = 4,
                  kFrameRight = 5, kFrameBottomLeft = 6, kFrameBottom = 7, kFrameBottomRight = 8;
// Ornament pairs: first and second picture of each edge.
constexpr int32_t kOrnamentTopA = 11, kOrnamentTopB = 12, kOrnamentLeftA = 13, kOrnamentLeftB = 14,
                  kOrnamentRightA = 15, kOrnamentRightB = 16, kOrnamentBottomA = 17, kOrnamentBottomB = 18;
// An ornament keeps this far from the ends of its edge, and the pair this much more than the
// first one's size apart.
constexpr int32_t kOrnamentMargin = 10, kOrnamentGap = 10;
// A pair goes on an edge only when the edge is longer than both ornaments and this much.
constexpr int32_t kOrnamentRoom = 80;

// Lightening a pixel: half of it plus half of white.
constexpr uint16_t kHalvingMask = 0x3DEF, kHalfWhite = 0x3DEF;
constexpr uint16_t LightenPixel(uint16_t p) { return uint16_t(((p >> 1) & kHalvingMask) + kHalfWhite); }

void DrawTiledGump(int32_t art, Bitmap16& target);
void DrawGumpFrame(int32_t baseArt, Bitmap16& target, bool noOrnaments);

// The frame inside the rectangle (x, y, width, height) of the target; only its pixels inside
// `clip` (target coordinates) are drawn, the ornaments placed as they would be without it.
struct GumpFrameRecord {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t baseArt = -1;
    Bitmap16* target = nullptr;
    bool noOrnaments = false;
    Rect clip{0, 0, INT32_MAX, INT32_MAX};
};
void DrawGumpFrameRecord(const GumpFrameRecord& record);
// The ornaments alone of the frame the record draws, placed as DrawGumpFrameRecord places them and
// from the same random draws: DrawGumpFrameRecord is its pieces (the record with noOrnaments)
// and then these. A window that keeps its frame's pieces drawn once adds them at each redraw.
void DrawGumpFrameOrnaments(const GumpFrameRecord& record);

// Pieces base, base + 1, base + 2 across the top of the target; nothing when one is missing.
void DrawGumpBar(int32_t baseArt, Bitmap16& target);
// Lightens the band of `width` pixels at (x, y) shaped by the left piece (base) and the right
// piece (base + 1), as high as the left piece.
void HighlightGumpFrame(int32_t x, int32_t y, int32_t width, int32_t baseArt, Bitmap16& target);

// Where a pair of ornaments goes on an edge `length` long, from the edge's start. The second is
// drawn from the places that keep it far enough from the first, so placing always ends; false
// (nothing drawn) when the edge has no room or no such place exists.
struct OrnamentPair {
    int32_t first = 0, second = 0;
};
bool PlaceOrnamentPair(int32_t length, int32_t sizeA, int32_t sizeB, OrnamentPair& out);

// The one-pixel outline: every 0 pixel that touches (in any of the eight directions) a pixel that
// is neither 0 nor the key colour becomes the key colour. The outermost rows and columns are not
// examined as centres (their 0 pixels still take the key from a text pixel next to them); pictures
// of width or height 2 or less stay as they are.
void OutlineImage16(uint16_t* pixels, int32_t width, int32_t height, uint16_t keyColour);
