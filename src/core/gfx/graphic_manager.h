// The graphic manager: the pixel format every blitter computes in, the small colour and
// animation tables (palette.mul, the grey table, animinfo.mul, animdata.mul), the game view's
// size and the map-cell to view-pixel mapping, art items sent by the server, the picture loader
// and the overlay draw of each tick. The animated-art step (animCrap) lives here too.
//
// Every drawing buffer holds 5-5-5 (blue 0-4, green 5-9, red 10-14, bit 15 zero); the use565
// setting only decides the format of the presented texture, which presentation converts to.
//
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"

class ByteReader;

namespace GraphicManager {

// ---- pixels -----------------------------------------------------------------------------------

constexpr int32_t kRedShift = 10, kGreenShift = 5;
// The blend handlers' masks: each channel's lowest bit clear (A), its two lowest bits clear (B),
// its highest bit clear (C).
constexpr uint32_t kBlendMaskA = 0x7BDE, kBlendMaskB = 0x739C, kBlendMaskC = 0x3DEF;
// The darkest grey that is not transparent: what a picture's black pixels become.
constexpr uint16_t kDarkestGrey = 0x0421;

// The 5-5-5 pixel of three 8-bit channels (each taken as its low byte).
constexpr uint16_t makePixel(int32_t red, int32_t green, int32_t blue) {
    return static_cast<uint16_t>(((red & 0xFF) >> 3) << kRedShift | ((green & 0xFF) >> 3) << kGreenShift |
                                 (blue & 0xFF) >> 3);
}
// The use565 setting: the presented texture holds 5-6-5. Drawing is 5-5-5 either way.
bool uses565();

// The 256 (red, green, blue) entries of palette.mul; all zero when the file is missing.
constexpr size_t kPaletteBytes = 768;
const std::array<uint8_t, kPaletteBytes>& palette();

// The grey of a 5-5-5 pixel (bit 15 ignored): the luminance level in all three channels; 0 stays
// 0. The tile rasteriser indexes the table directly.
constexpr size_t kGreyTableSize = 32768;
const std::array<uint16_t, kGreyTableSize>& greyTable();

// ---- step frame counts (animinfo.mul) ---------------------------------------------------------

constexpr int32_t kAnimInfoBodies = 1000;
struct StepFrames {
    uint8_t walk = 4;  // frames of one walking step
    uint8_t run = 2;  // frames of one running step
};
// Bodies outside 0..999 get the defaults (4, 2).
StepFrames stepFrames(int64_t body);
void loadAnimInfo();

// ---- animated art (animdata.mul) --------------------------------------------------------------

constexpr int32_t kAnimDataRecords = 16384;
constexpr int32_t kAnimFrames = 64;
constexpr int32_t kAnimDataGroupRecords = 8;
constexpr size_t kAnimDataRecordBytes = 68;  // in the file: 64 frame offsets and four bytes
constexpr size_t kAnimDataGroupHeader = 4;
constexpr uint8_t kDefaultFrameInterval = 8;

struct AnimDataRecord {
    int8_t frames[kAnimFrames] = {};  // offset added to the object's graphic, per frame
    uint8_t currentFrame = 0;  // always below frameCount (0 when frameCount is 0)
    uint8_t frameCount = 0;  // 0..64; 0 is not animated
    uint8_t frameInterval = kDefaultFrameInterval;  // game ticks per frame; 0 is not animated
    uint8_t startDelay = 0;  // added to the tick counter before the interval test
    uint32_t lastAdvance = 0;  // animation tick of the last advance (run time only)
};

// The record of item art id (graphic) 0..16383; null for any other number.
AnimDataRecord* animData(int64_t graphic);

// Reset every record, read animdata.mul (a missing file leaves the defaults silently) and
// install the patcher of groups of 8 for the patch data.
void LoadAnimData();
// Read records from the bytes of an animdata.mul (groups of a 4-byte header and 8 records), as
// far as whole records go; returns the number of records read.
int32_t ReadAnimData(ByteReader& bytes);
// The patcher of one record (0..16383, 68 bytes), with the same limits as a loaded record.
void PatchAnimData(int record, ByteReader& bytes);

// ---- game view --------------------------------------------------------------------------------

bool isSupportedGameplayWindowSize(int32_t width, int32_t height);
int32_t getGameplayWindowPixelWidth();
int32_t getGameplayWindowPixelHeight();
int32_t getGameplayWindowHalfWidth();
int32_t getGameplayWindowHalfHeight();
// 640 x 480 or 800 x 600; any other size asked by code is a fatal report.
void setGameplayWindowPixelWidthAndHeight(int32_t width, int32_t height);
// The GamePlayWindowSize setting ("%dx%d") becomes the view's size once the configuration is read
// (the manager starts before it). A size the view cannot take is a typing error in the file, not
// a fault of the program: it is logged and the view keeps its size.
void applyGameplayWindowSizeSetting();

// The view pixel of map cell `cell`: x = (mapWidth + x - y) * 22 - corner.x,
// y = (x + y) * 22 - corner.y + 20. The map width (in cells) and the draw manager's view corner
// are the callers' to give.
Point worldToScreen(Point cell, int32_t mapWidth, Point viewCorner);

// ---- art from the server ----------------------------------------------------------------------

// Store an art item the server sent (data null when the message's length was -1): land art
// (id < 0x4000) is 2048 bytes, item art the run data whose byte length its first word holds, plus
// the row table and the 8-byte head. Ids outside 0..65535 get the "damn art bug" box; an item
// longer than what was sent is logged and dropped.
void updateArt(const uint8_t* data, int64_t id, int64_t length, uint32_t extra);

// ---- the rest ---------------------------------------------------------------------------------

void startup();
void deletePalette();
// The game view gumps (and the drawing context they need) come from the gump layer, which installs
// their maker at start-up; without one nothing is made.
void createGameGumps();
class GameGumpMaker {
  public:
    virtual ~GameGumpMaker() = default;
    virtual void createGameGumps() = 0;
};
void SetGameGumpMaker(GameGumpMaker* maker);  // null: none. The caller keeps ownership.
// The draw step of a tick: the dirty parts of the scene, all gumps, then the frame is presented.
void drawOverlay();

// What the draw step draws over the scene and presents (the gumps, which live above this
// layer); the program installs one. Without one the frame is only presented.
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual void drawAndPresent() = 0;
};
// Install the drawer (null: none). The caller keeps ownership.
void SetOverlayDrawer(OverlayDrawer* drawer);

void ResetForTest();

}  // namespace GraphicManager

// Darken count 5-5-5 pixels in place by one step: each channel that is not 0 loses 1.
void DarkenRow16(uint16_t* pixels, int32_t count);

// ---- pictures ---------------------------------------------------------------------------------

enum class TgaResult { Read, WrongSize, Invalid };
// Decode a TGA (uncompressed type 2 or run-length type 10, 16 or 24 bits, no colour map) of
// exactly the target's size into it; the target is changed only when the whole picture decoded.
// Rows go bottom-up unless the descriptor's top-down bit (0x20) is set; a run-length packet is cut
// at the end of its row; 16-bit pixels lose bit 15; black becomes the darkest grey.
TgaResult DecodeTGA(ByteReader& bytes, Bitmap16& target);
// 1 when the picture at `path` (through the file manager) was read into target, whose width and
// height the caller set; 0 otherwise: quietly for a missing file or another size, with the
// "Invalid TGA file." box for a kind it cannot read or a file that ends early.
// A picture read before whose bytes are unchanged is not decoded again (the last few kept, up to
// 8 MB with the bytes they came from).
int LoadTGA(const std::string& path, Bitmap16& target);
// How many decoded pictures LoadTGA keeps (tests).
size_t KeptDecodedPictures();

// ---- the animated-art step ----------------------------------------------------------------------

namespace animCrap {

// One object of the world's animated-tile list, as the step needs it.
class AnimatedObject {
  public:
    virtual ~AnimatedObject() = default;
    virtual bool isCulled() const = 0;
    virtual int64_t graphic() const = 0;
    virtual void removeFromDrawList() = 0;
    virtual void setGraphicOffset(int8_t offset) = 0;
    virtual void addToDrawList() = 0;
};

// The objects to step, in list order. `step` is called once per entry (null for an entry that is
// no longer a live object) and returns false to end the walk.
class AnimatedObjects {
  public:
    virtual ~AnimatedObjects() = default;
    virtual void walk(const std::function<bool(AnimatedObject*)>& step) = 0;
};

// One animation tick: the counter moves on by one; each object whose record is due shows the
// record's current frame, and a due record advances once per tick, however many objects share
// it. A record with no frames or a zero interval is not animated. A null entry ends the walk.
// ticks > 1: the ticks an idle client slept through count too (the counter moves on by all of
// them and a record advances once for each due tick among them).
void Update(AnimatedObjects& objects, uint32_t ticks = 1);
// Animation ticks from now until the next one at which an object's frame changes (1: the next
// tick); 0 when no object that is not culled animates.
uint32_t TicksUntilNextFrame(AnimatedObjects& objects);

uint32_t tickCount();
void ResetTickForTest();

}  // namespace animCrap
