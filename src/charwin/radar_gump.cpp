/*
 * Draws the map around the player in a movable window. A redraw puts land, then statics and world
 * objects, one pixel per cell into an upright picture, with a height kept for each cell; that
 * picture is then turned 45 degrees into the marked area of the window art. Draw and HitTest use
 * the finished window picture or, when minimised, a small plain block. Redraws come from the
 * constructor, from Refresh after its interval and from the light hook, while BlinkPlayer only
 * swaps the centre pixel in between.
 */
#include "charwin/radar_gump.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/files/file_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "gumps/surroundings_messages.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "platform/clock.h"
#include "scene/light_manager.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {
constexpr int32_t kDragSlop = 4;
constexpr uint16_t kBrightest = GraphicManager::makePixel(243, 243, 243);
constexpr int32_t kMaxStaticHue = 1024;

// Rounds down, so that cells -8..-1 are block -1. Plain division would give 0 for -1 to -7 and
// fold them into block 0.
int32_t FloorDiv8(int32_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

// The shade tables of one light level, looked up once a redraw.
struct LevelShade {
    const uint32_t *red, *green, *plain;
};

MV_NO_COVERAGE LevelShade ShadeAt(int32_t level) {
    const RadarShadeTables& t = RadarShadeTable();
    const int32_t l = level < 0 ? 0 : level > kShadeLevels - 1 ? kShadeLevels - 1 : level;
    return {t.red[l], t.green[l], t.plain[l]};
}

// The three entries are joined without a shift, so each table must hold its channel's bits already
// in place.
MV_NO_COVERAGE uint16_t Shade(const LevelShade& s, uint16_t colour) {
    return static_cast<uint16_t>(s.red[(colour >> 10) & 31] | s.green[(colour >> 5) & 31] | s.plain[colour & 31]);
}

MV_NO_COVERAGE uint16_t Shade(uint16_t colour, int32_t level) { return Shade(ShadeAt(level), colour); }

// A land tile's colour through a level's shade (CRadarGump::LandColour).
MV_NO_COVERAGE uint16_t ShadedLand(const std::vector<uint16_t>& colours, const LevelShade& shade, uint16_t tile) {
    // Item colours begin at 0x4000, so a tile past 0x3FFF has no land entry; it takes the marker
    // colour, as does tile 2.
    uint16_t c = tile > 0x3FFF || tile == 2 ? CRadarGump::kMarker : colours[tile];
    if (c == 0x7FFF) c = kBrightest;
    // The lowest bit keeps a dark cell from becoming 0, which HitTest takes for a hole in the
    // window.
    return static_cast<uint16_t>(Shade(shade, c) | 1);
}

// The colour table's 16-bit little-endian entries, as far as the file holds whole ones.
MV_NO_COVERAGE void ReadColours(const std::vector<uint8_t>& bytes, std::vector<uint16_t>& colours) {
    const size_t n = std::min(colours.size(), bytes.size() / 2);
    for (size_t i = 0; i < n; ++i) colours[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// The player's cell: the view centre (the map manager follows the player).
Point PlayerCell() { return {MapManager::CenterX(), MapManager::CenterY()}; }

// The land pass of a redraw: every picture cell and its height from the land under it. The
// surface wraps, the far area is read only within its bounds. The cells go a block (8 x 8 cells
// of the world) at a time: the wrap keeps blocks whole, so the reader finds each block's record
// once. Untraced in the fuzz build (a loop over pixels); the reader that checks the map's bytes
// is traced.
struct LandPass {
    Bitmap16& pic;
    std::vector<uint8_t>& heights;
    const std::vector<uint16_t>& colours;
    LevelShade shade;
    uint16_t unknown;
    int32_t pw, ph, x0, y0;
    bool far;
};

MV_NO_COVERAGE void DrawLand(const LandPass& p) {
    const int32_t pw = p.pw, ph = p.ph, x0 = p.x0, y0 = p.y0;
    const bool far = p.far;
    const int32_t kFarAreaX = CRadarGump::kFarAreaX, kFarAreaRight = CRadarGump::kFarAreaRight;
    MapManager::LandCellReader land;
    for (int32_t r0 = 0, r1 = 0; r0 < ph; r0 = r1) {
        // Ends the band at the next block edge: with y0 1003 the first band has 5 rows and the
        // next 8. The mask also holds below 0, where -3 & 7 is 5 and leaves 3 rows up to cell 0.
        r1 = std::min(ph, r0 + 8 - ((y0 + r0) & 7));
        for (int32_t c0 = 0, c1 = 0; c0 < pw; c0 = c1) {
            c1 = std::min(pw, c0 + 8 - ((x0 + c0) & 7));
            for (int32_t r = r0; r < r1; ++r) {
                uint16_t* row = p.pic.row(r);
                uint8_t* hrow = p.heights.data() + size_t(r) * size_t(pw);
                int32_t y = y0 + r;
                if (!far) y = y < 0 ? y + MapManager::kSurfaceHeight : y > MapManager::kSurfaceHeight - 1 ? y - MapManager::kSurfaceHeight : y;
                for (int32_t c = c0; c < c1; ++c) {
                    int32_t x = x0 + c;
                    if (far) {
                        if (x < kFarAreaX || x >= kFarAreaRight || y < 0 || y >= MapManager::kMapHeight) {
                            row[c] = p.unknown;
                            // This is the lowest height, so whatever is placed on the cell later
                            // will show.
                            hrow[c] = 0;
                            continue;
                        }
                    } else {
                        x = x < 0 ? x + MapManager::kSurfaceWidth : x > MapManager::kSurfaceWidth - 1 ? x - MapManager::kSurfaceWidth : x;
                    }
                    const MapManager::LandCell cell = land.read(x, y);
                    row[c] = ShadedLand(p.colours, p.shade, cell.id);
                    // Moves z from -128..127 to 0..255, the same shift that Redraw uses for
                    // objects, so the two can be compared.
                    hrow[c] = uint8_t(cell.z + 128);
                }
            }
        }
    }
}
}  // namespace

CRadarGump::CRadarGump(int32_t x_, int32_t y_, int32_t art) : CGump(x_, y_, nullptr, nullptr, 2, 0, 0) {
    debugName = "radar gump";
    gumpArt = art;
    CGumpManager::Singles().radar = handle();
    const Size s = GetGumpSize(art);
    width = rowPitch = s.width;
    height = s.height;
    // The turned view draws each cell on two window pixels, so a picture of half the window's size
    // is enough.
    pictureWidth = width / 2;
    pictureHeight = height / 2;
    heights.assign(size_t(pictureWidth) * size_t(pictureHeight), 0);
    RemakeBitmap(frames[0], uint16_t(pictureWidth), uint16_t(pictureHeight));
    RemakeBitmap(frames[1], uint16_t(kMinimisedWidth), uint16_t(kMinimisedHeight));
    FillPixels(frames[1]->pixels.data(), frames[1]->pixels.size(), kMinimisedPixel);
    minimisedWidth = kMinimisedWidth;
    minimisedHeight = kMinimisedHeight;
    windowPicture = Bitmap16(uint16_t(width), uint16_t(height));
    if (!s.empty()) DrawGump(CopyPixels, art, windowPicture.view(), {0, 0});
    // Kept unchanged, since each rebuild needs the marker pixels that the map has painted over.
    art_ = windowPicture.pixels;
    const Point p = PlayerCell();
    cornerX = p.x - pictureWidth / 2;
    cornerY = p.y - pictureHeight / 2;
    // Sized and zeroed before the file is read, so that a missing file leaves colours of 0 and not
    // an empty table, which the Redraw below would index.
    colours.assign(kColourCount, 0);
    const std::vector<uint8_t> bytes = FileManager::load(kColourFile);
    if (bytes.empty()) {
        MVReport::warning("CRadarGump::CRadarGump: cannot open file '%s'.\n", kColourFile);
    } else {
        // A short file leaves the rest 0.
        ReadColours(bytes, colours);
    }
    Redraw(this);
}

CRadarGump::~CRadarGump() = default;

MV_NO_COVERAGE uint16_t CRadarGump::LandColour(uint16_t tile, int32_t level) const {
    return ShadedLand(colours, ShadeAt(level), tile);
}

uint16_t CRadarGump::ItemColour(uint16_t graphic, uint16_t hue, int32_t level) const {
    // The mask keeps the index within 0x4000..0x7FFF: graphic 0x4001 reads the same entry as
    // graphic 1.
    uint16_t c = colours[size_t(graphic & 0x3FFF) + 0x4000];
    if (hue != 0) {
        // As hueing does everywhere: the hue's colour at the source's red channel.
        if (const HueManager::HueEntry* h = HueManager::Hue(hue)) c = h->colours[(c >> 10) & 31];
    }
    if (c == 0x7FFF) c = kBrightest;
    return static_cast<uint16_t>(Shade(c, level) | 1);
}

uint16_t CRadarGump::PicturePixel(int32_t c, int32_t r) const {
    if (!frames[0] || c < 0 || r < 0 || c >= pictureWidth || r >= pictureHeight) return 0;
    return frames[0]->row(r)[c];
}

// The order matters: the land pass resets every height, statics and then world objects are tested
// against those heights, and the window picture is built from the result. Shading is applied as
// cells are drawn, so a new light level shows only after another redraw.
void CRadarGump::Redraw(CRadarGump* w) {
    if (!w || !w->frames[0]) return;
    const Point p = PlayerCell();
    const int32_t pw = w->pictureWidth, ph = w->pictureHeight;
    const int32_t x0 = p.x - pw / 2, y0 = p.y - ph / 2;
    w->cornerX = x0;
    w->cornerY = y0;
    const bool far = p.x > kFarAreaX - 1;
    const int32_t level = thelightthingie::LightLevel();
    Bitmap16& pic = *w->frames[0];
    const LevelShade shade = ShadeAt(level);
    const uint16_t unknown = static_cast<uint16_t>(Shade(shade, kMarker) | 1);

    DrawLand({pic, w->heights, w->colours, shade, unknown, pw, ph, x0, y0, far});

    auto place = [&](int32_t c, int32_t r, int32_t z, uint16_t graphic, uint16_t hue) {
        // Blocks at the edges reach past the picture, so their outer statics are dropped here.
        if (c < 0 || r < 0 || c >= pw || r >= ph) return;
        uint8_t& h = w->heights[size_t(r) * size_t(pw) + size_t(c)];
        const int32_t top = std::clamp(z, -128, 127) + 128;
        // The higher one wins and a tie goes to the later one. Over land at z 0, stored as 128, a
        // static at z 0 is drawn and one at z -1 is not. World objects come last and so cover
        // statics of equal height.
        if (top < h) return;
        h = uint8_t(top);
        pic.row(r)[c] = w->ItemColour(graphic, hue, level);
    };

    // Statics of every block in view. They take the land's wrap: a block of the window's
    // unwrapped columns is read at its wrapped place and drawn at the unwrapped one.
    std::vector<MapManager::StaticObject> statics;
    const int32_t bx0 = FloorDiv8(x0), bx1 = FloorDiv8(x0 + pw - 1);
    const int32_t by0 = FloorDiv8(y0), by1 = FloorDiv8(y0 + ph - 1);
    const int32_t surfaceColumns = MapManager::kSurfaceWidth / 8, surfaceRows = MapManager::kSurfaceHeight / 8;
    for (int32_t by = by0; by <= by1; ++by) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            int32_t fx = bx, fy = by;
            if (far) {
                if (fx < kFarAreaX / 8 || fx >= MapManager::kBlockColumns || fy < 0 || fy >= MapManager::kBlockRows)
                    continue;
            } else {
                fx = fx < 0 ? fx + surfaceColumns : fx >= surfaceColumns ? fx - surfaceColumns : fx;
                fy = fy < 0 ? fy + surfaceRows : fy >= surfaceRows ? fy - surfaceRows : fy;
                if (fx < 0 || fx >= surfaceColumns || fy < 0 || fy >= surfaceRows) continue;
            }
            if (!MapManager::ReadBlockStatics(fx, fy, statics)) continue;
            // Undoes the wrap for drawing: block -1 is read from column surfaceColumns - 1, and dx
            // is then -8 * surfaceColumns.
            const int32_t dx = (bx - fx) * 8, dy = (by - fy) * 8;
            for (const MapManager::StaticObject& o : statics)
                place(o.x + dx - x0, o.y + dy - y0, o.z, o.graphic, o.hue > kMaxStaticHue ? 0 : o.hue);
        }
    }

    // The world's objects where they stand.
    for (CObj* o = Lists().worldHead; o; o = o->nextWorld)
        place(o->locX - x0, o->locY - y0, o->z, o->graphic, o->hue);

    w->lastRedraw = platform::GetClock().TickCount();
    ++w->redrawCount;
    // Building resets the blink state, so the call after it paints the player's dot at once.
    w->BuildWindowPicture();
    BlinkPlayer(w);
}

// The pixel loops (the picture turned into the window, the colours of every cell) are untraced in
// the fuzz build (MV_NO_COVERAGE): they were a third of a redraw there.
MV_NO_COVERAGE void CRadarGump::BuildWindowPicture() {
    if (windowPicture.pixels.size() != art_.size()) return;
    windowPicture.pixels = art_;
    const int32_t ww = width, wh = height;
    // Each picture row is drawn along two neighbouring diagonals, e = 2b and 2b + 1; with one
    // alone, every second diagonal would stay empty. In a window 200 wide, cell 1 of row 0 lands
    // on (100, 1) and (100, 2), and cell 1 of row 1 on (99, 2) and (99, 3).
    for (int32_t e = 0; e / 2 < pictureHeight && e < wh; ++e) {
        const int32_t b = e / 2, sx = ww / 2 - 1 - e / 2, sy = (e + 1) / 2;
        const uint16_t* src = frames[0]->row(b);
        uint16_t* out = windowPicture.pixels.data();
        const size_t stride = windowPicture.width;
        for (int32_t k = 1; k < pictureWidth; ++k) {
            const int32_t px = sx + k, py = sy + k;
            if (px < 0 || py < 0 || px >= ww || py >= wh) break;
            uint16_t& dst = out[size_t(py) * stride + size_t(px)];
            // Only marker pixels of the art are map area; the border around them stays as it is.
            if (dst == kMarker) dst = src[k];
        }
    }
    // The saved centre colour belongs to the old picture and must not be put back into the new
    // one. The high counter makes the next BlinkPlayer act without waiting.
    centreSaved = false;
    blinkCounter = 100;
}

// Can be called often: it redraws only when kRefreshMs have passed since the last redraw, whatever
// caused that one.
void CRadarGump::Refresh(CRadarGump* w) {
    if (!w) return;
    if (platform::GetClock().TickCount() - w->lastRedraw >= kRefreshMs) Redraw(w);
}

void CRadarGump::BlinkPlayer(CRadarGump* w) {
    if (!w) return;
    // Acts on every fifth call, in turn painting the centre white and putting the map's colour
    // back.
    if (++w->blinkCounter <= 4) return;
    w->blinkCounter = 0;
    if (w->windowPicture.pixels.empty()) return;
    uint16_t& centre = w->windowPicture.row(w->height / 2)[w->width / 2];
    if (!w->centreSaved) {
        w->savedCentre = centre;
        w->centreSaved = true;
        centre = kWhite;
    } else {
        centre = w->savedCentre;
        w->centreSaved = false;
    }
}

void CRadarGump::Draw(const Rect& dirty) {
    if (!visible) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    Bitmap16* src = minimised ? frames[1].get() : &windowPicture;
    if (!src || src->pixels.empty()) return;
    CGumpManager::DrawBitmapToScreen(*src, Point{sx, sy}, Size{src->width, src->height}, dirty, SpanCopy);
}

bool CRadarGump::HitTest(int32_t px, int32_t py) {
    const Bitmap16* src = minimised ? frames[1].get() : &windowPicture;
    if (!src || px < 0 || py < 0 || px >= src->width || py >= src->height) return false;
    return src->row(py)[px] != 0;
}

void CRadarGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressed = 1;
    pressX = px;
    pressY = py;
    BringToFront(this, 0);
    // A second press while the first is still remembered makes a double click; HandleMouseIdle
    // forgets the first after the double-click time.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

void CRadarGump::HandleMouseDrag(int32_t px, int32_t py) {
    ResetCursor(0);
    if (!pressed) return;
    const int32_t dx = px - pressX, dy = py - pressY;
    // The slop only decides whether the release counts as a click; the window itself follows the
    // mouse from the first pixel.
    if (std::abs(dx) > kDragSlop || std::abs(dy) > kDragSlop) dragged = 1;
    // The client area (the frame), where the radar is drawn; the desktop only before a frame exists.
    const Size screen = g_frame.size.empty() ? GetScreenSize() : g_frame.size;
    const int32_t w = minimised ? minimisedWidth : width, h = minimised ? minimisedHeight : height;
    // At least kKeepOnScreen pixels of the window's box stay inside at each side. The max keeps
    // the bounds in order on a screen too small for that.
    const int32_t nx = std::clamp(x + dx, kKeepOnScreen - w, std::max(kKeepOnScreen - w, screen.width - kKeepOnScreen));
    const int32_t ny = std::clamp(y + dy, kKeepOnScreen - h, std::max(kKeepOnScreen - h, screen.height - kKeepOnScreen));
    Move(nx - x, ny - y);
}

void CRadarGump::HandleMouseIdle() {
    // A button held past the double-click time turns into a drag, so its release leaves no
    // half-counted click.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (pressed) dragged = 1;
    }
}

void CRadarGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    // A plain single click passes both branches with clickState still 1, ready for a second press.
    if (dragged) {
        dragged = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;  // a double click does nothing
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CRadarGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

namespace {
// The light message's redraw of the open radar (its shading follows the light level).
class RadarLightRedraw final : public RadarRedraw {
  public:
    void Redraw() override {
        CGump* g = CGumpManager::Singles().radar.get();
        // The handle may be empty or lead to a closed window, and the cast needs the type test.
        // This goes straight to Redraw, since Refresh could hold the new light back until its
        // interval ends.
        if (g && g->IsRadarGump() && !g->IsClosed()) CRadarGump::Redraw(static_cast<CRadarGump*>(g));
    }
};
RadarLightRedraw g_radarLightRedraw;
}  // namespace

// The hook receives only an address, so the object stands at file scope and outlives any single
// radar window.
void InstallRadarLightRedraw() { SetRadarRedraw(&g_radarLightRedraw); }
