/*
 * Shows a map with its numbered course pins joined by lines, and turns mouse input into edits of
 * the pin list kept in the map object. Redraw composes background, lines, pins and marker into
 * frame 0; Draw only copies a finished frame and then draws the buttons, so a changed pin or
 * marker shows up after the next Redraw. Press, drag, idle and release handlers share the click
 * and drag fields, and a lone click waits in HandleMouseIdle until the double-click time has run
 * out. Edits are made in the local list and sent through SendPin. One background is computed from
 * a run-length coded density file.
 */
#include "charwin/course_gump.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "controls/button_gump.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/gfx/draw_primitives.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/map_messages.h"
#include "platform/clock.h"
#include "platform/mapped_file.h"
#include "world/obj.h"

using namespace CourseArt;

namespace {
// The extent of the coordinates a window's corners are given in; CourseSourceWindow scales them
// from this to the size of the density image.
constexpr int64_t kWorldWidth = 5120, kWorldHeight = 4096;

// The density file, mapped once per install folder.
const platform::MappedFile* DensityFile() {
    static std::map<std::string, std::unique_ptr<platform::MappedFile>> files;
    const std::string path = CApp::get_HDpath(CCourseGump::kDensityFile);
    auto it = files.find(path);
    if (it != files.end()) return it->second.get();
    platform::MappedFile::Failure failure;
    auto file = platform::MappedFile::OpenRead(path, failure);
    if (!file) MVReport::warning("CCourseGump::Redraw: cannot open file '%s'.\n", CCourseGump::kDensityFile);
    // A failed open is stored as a null entry too, so the warning appears once per path and later
    // redraws do not try the disk again.
    return files.emplace(path, std::move(file)).first->second.get();
}

Size PinSize() { return GetGumpSize(kPin); }

// Used to shift a pin's label left; anything from 100 up counts as three digits.
int32_t Digits(int32_t n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The distance of (px, py) from the line through a and b, and whether its projection falls
// inside the segment.
bool NearSegment(int32_t px, int32_t py, const CoursePin& a, const CoursePin& b, double& distance) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // Two pins on the same spot have no direction, and going on would divide by zero. On a false
    // return the caller's distance is left as it was.
    if (len2 <= 0) return false;
    // The projection as a fraction of the segment, 0 at a and 1 at b. For a = (0, 0), b = (100, 0)
    // and the point (30, 4), t is 3000 / 10000 = 0.3 and the distance comes out as 400 / 100 = 4.
    const double t = ((px - a.x) * dx + (py - a.y) * dy) / len2;
    if (t < 0 || t > 1) return false;
    distance = std::fabs((px - a.x) * dy - (py - a.y) * dx) / std::sqrt(len2);
    return true;
}
}  // namespace

// Maps the world rectangle to columns and rows of the image, whose width and height are the first
// two 32-bit little-endian values of the data. With an image 2560 wide, world x 1024 becomes
// column 2560 * 1024 / 5120 = 512. Data too short for that header leaves the source edges at their
// defaults.
CourseDensityWindow CourseSourceWindow(const uint8_t* data, uint64_t size, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2, int32_t width, int32_t height) {
    CourseDensityWindow w;
    w.width = width;
    w.height = height;
    if (!data || size < 8) return w;
    ByteReader r(data, size_t(size));
    const int64_t W = r.s32le(), H = r.s32le();
    w.sx0 = W * x1 / kWorldWidth;
    w.sx1 = W * x2 / kWorldWidth;
    w.sy0 = H * y1 / kWorldHeight;
    w.sy1 = H * y2 / kWorldHeight;
    return w;
}

// Counts, for each cell of the picture, the marked source pixels that fall on it, and returns the
// largest count. The result starts at 1, so Redraw can divide by it even when nothing was counted
// or the data is unusable.
int32_t CourseDensityCounts(const uint8_t* data, uint64_t size, const CourseDensityWindow& win,
                            std::vector<uint8_t>& counts) {
    // Sized before the checks below, so every early return still leaves a zeroed buffer that
    // matches the window.
    counts.assign(size_t(std::max(0, win.width)) * size_t(std::max(0, win.height)), 0);
    int32_t highest = 1;
    if (!data || size < 8 || win.width <= 0 || win.height <= 0) return highest;
    ByteReader r(data, size_t(size));
    const int64_t W = r.s32le(), H = r.s32le();
    if (W <= 0 || H <= 0) {
        MVReport::warning("CCourseGump::Redraw: \"%s\" is %lld x %lld pixels; no picture.\n", CCourseGump::kDensityFile,
                          static_cast<long long>(W), static_cast<long long>(H));
        return highest;
    }
    // Scales in 1/256 steps; a window of no width counts as one.
    const int64_t xs = int64_t(win.width) * 256 / std::max<int64_t>(1, win.sx1 - win.sx0);
    // A picture 200 high over 400 source rows gives 200 * 256 / 400 = 128; source row 10 of the
    // window then lands on picture row 10 * 128 / 256 = 5.
    const int64_t ys = int64_t(win.height) * 256 / std::max<int64_t>(1, win.sy1 - win.sy0);
    const int64_t total = W * H;
    const uint8_t* p = data + 8;
    const uint8_t* end = data + size;
    int64_t at = 0;
    while (at < total) {
        // Data that ends early keeps what was counted up to there.
        if (p >= end) {
            MVReport::warning("CCourseGump::Redraw: \"%s\" ends after %lld of %lld pixels.\n", CCourseGump::kDensityFile,
                              static_cast<long long>(at), static_cast<long long>(total));
            break;
        }
        // The high bit tells a counted run from a skipped one and the low seven bits are its
        // length: 0x85 counts five pixels, 0x05 skips five. A length of zero moves only the read
        // pointer, which still brings the loop to its end.
        const uint8_t run = *p++;
        // Cut to the pixels left, so an overlong last run cannot lead to a row below the image.
        int64_t n = std::min<int64_t>(run & 0x7F, total - at);
        if (!(run & 0x80)) {
            at += n;
            continue;
        }
        // A land run, cut at each row's end; only its part inside the source window counts.
        while (n > 0) {
            // With rows 10 wide, a run of 5 starting at position 8 is handled as 2 pixels in row 0
            // and then 3 in row 1.
            const int64_t row = at / W, x = at % W;
            const int64_t piece = std::min(n, W - x);
            if (row >= win.sy0 && row < win.sy1) {
                const int64_t from = std::max(x, win.sx0), to = std::min(x + piece, win.sx1);
                if (from < to) {
                    const int64_t cy = (row - win.sy0) * ys / 256;
                    if (cy >= 0 && cy < win.height) {
                        uint8_t* line = counts.data() + size_t(cy) * size_t(win.width);
                        for (int64_t sx = from; sx < to; ++sx) {
                            const int64_t cx = (sx - win.sx0) * xs / 256;
                            if (cx < 0 || cx >= win.width) continue;
                            uint8_t& c = line[cx];
                            // The count stops at 255 rather than wrapping to 0, which would turn
                            // the densest cells blank.
                            if (c < 255) ++c;
                            if (c > highest) highest = c;
                        }
                    }
                }
            }
            at += piece;
            n -= piece;
        }
    }
    return highest;
}

// The density picture gets room for its frame, so 200 x 200 makes a window of 244 x 261; other
// windows take the size of their art. The base is given no size because it is worked out here.
CCourseGump::CCourseGump(int32_t x_, int32_t y_, int32_t art, CMapObj* map, int32_t x1_, int32_t y1_, int32_t x2_,
                         int32_t y2_, int32_t w_, int32_t h_)
    : CGump(x_, y_, nullptr, map, 2, 0, 0) {
    debugName = "Course gump";
    gumpArt = -1;
    x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    pictureWidth = w_;
    pictureHeight = h_;
    Size s = art == kDensityPicture ? Size{w_ + 44, h_ + 61} : GetGumpSize(art);
    // The bitmaps take 16-bit sizes; without the clamp a larger or negative value would wrap in
    // the casts below and disagree with width and height.
    s.width = std::clamp(s.width, 0, 65535);
    s.height = std::clamp(s.height, 0, 65535);
    width = rowPitch = s.width;
    height = s.height;
    artNumber_ = art;
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    RemakeBitmap(frames[1], uint16_t(kMinimisedWidth), uint16_t(kMinimisedHeight));
    FillPixels(frames[1]->pixels.data(), frames[1]->pixels.size(), kMinimisedPixel);
    minimisedWidth = kMinimisedWidth;
    minimisedHeight = kMinimisedHeight;
    // Has the size of frame 0 because RestoreLine16 copies pixels from the one to the other at the
    // same coordinates.
    backup = Bitmap16(uint16_t(width), uint16_t(height));
    if (map) map->courseGump = handle();
    Redraw(this);
    auto* clear = new CButtonGump(width / 2 - 55, height - 24, 0, CButtonGump::kPush, 0, BtnCourseClear, kClear,
                                  kClear, 0);
    // Stays hidden until SetEditMode turns editing on.
    clear->visible = 0;
    CGumpManager::AddGump(clear, this);
    clearButton = clear->handle();
    auto* edit = new CButtonGump(width / 2 - 70, 5, 0, CButtonGump::kToggle, 0, BtnCourseEditToggle, kEditOff,
                                 kEditOn, 0);
    CGumpManager::AddGump(edit, this);
    editButton = edit->handle();
}

CCourseGump::~CCourseGump() = default;

void CCourseGump::OnClose() {
    // Leaving the window leaves edit mode, unless the windows are being torn down.
    if (editMode && !CGumpManager::TearingDown()) SendPin(MapPinCommand::kToggleEdit, 0, 0, 0);
    // The map's slot is emptied only if it still names this window; a newer window of the same map
    // keeps its link.
    if (CMapObj* map = Map())
        if (map->courseGump.get() == this) map->courseGump = GumpHandle();
}

// Null when the owner is gone or is no map. The owner is looked up anew on each call, so callers
// must check the result.
CMapObj* CCourseGump::Map() const {
    CObj* o = owner();
    return o && o->IsMap() ? static_cast<CMapObj*>(o) : nullptr;
}

// The button is held by handle and its kind checked before the cast, so the result may be null.
CButtonGump* CCourseGump::ClearButton() const {
    CGump* g = clearButton.get();
    return g && g->IsButtonGump() ? static_cast<CButtonGump*>(g) : nullptr;
}
CButtonGump* CCourseGump::EditButton() const {
    CGump* g = editButton.get();
    return g && g->IsButtonGump() ? static_cast<CButtonGump*>(g) : nullptr;
}

// Only sends; the local pin list is changed by the caller. Nothing goes out when the map is gone,
// the packet could not be built or there is no connection. The pin index travels as one byte.
void CCourseGump::SendPin(uint8_t command, int32_t pin, int32_t px, int32_t py) const {
    const CMapObj* map = Map();
    if (!map) return;
    uint8_t m[kMapPinLength];
    const size_t n = PacketManager::buildMapPin(m, sizeof m, map->serial, command, uint8_t(pin), px, py);
    if (n && g_clientSock) g_clientSock->sendPacket(m, n);
}

// The point is the pin's centre. The label starts 16 pixels further left for each digit: number 12
// on a pin at x 100 starts at 100 - 32 = 68.
void CCourseGump::DrawPin(Bitmap16& f, int32_t px, int32_t py, int32_t number) const {
    const Size pin = PinSize();
    DrawGump(SpanCopy, kPin, f.view(), {px - pin.width / 2, py - pin.height / 2});
    char text[12];
    std::snprintf(text, sizeof text, "%d", int(number));
    FontManager::DrawString({px - 16 * Digits(number), py - 5}, 3, 0, text, f.view());
}

// Rebuilds frame 0 from nothing, which also wipes a rubber band. The order sets what covers what:
// background, lines, pins, marker, and the corner art last.
void CCourseGump::Redraw(CCourseGump* w) {
    if (!w || !w->frames[0]) return;
    Bitmap16& f = *w->frames[0];
    ClearPixels(f);
    if (w->artNumber_ == kDensityPicture) {
        DrawGumpFrame(kFrame, f, false);
        const platform::MappedFile* file = DensityFile();
        if (file && file->data()) {
            const CourseDensityWindow win = CourseSourceWindow(file->data(), file->size(), w->x1, w->y1, w->x2, w->y2,
                                                               w->pictureWidth, w->pictureHeight);
            // The counts of the last few windows walked, kept: a pin's move or an edit redraws the
            // window over the same part of the picture, and the walk covers the whole image.
            struct Counted {
                const uint8_t* data = nullptr;
                uint64_t size = 0;
                CourseDensityWindow win;
                std::vector<uint8_t> counts;
                int32_t highest = 1;
            };
            // Shared by all course windows and replaced in turn: a fifth distinct view overwrites
            // the slot filled first.
            static std::array<Counted, 4> kept;
            static size_t nextSlot = 0;
            // Everything the counts depend on is compared. The test for empty counts keeps a slot
            // that was never filled from matching.
            const auto same = [&](const Counted& k) {
                return k.data == file->data() && k.size == file->size() && k.win.sx0 == win.sx0 &&
                       k.win.sx1 == win.sx1 && k.win.sy0 == win.sy0 && k.win.sy1 == win.sy1 &&
                       k.win.width == win.width && k.win.height == win.height && !k.counts.empty();
            };
            Counted* hit = nullptr;
            for (Counted& k : kept)
                if (same(k)) hit = &k;
            if (!hit) {
                hit = &kept[nextSlot];
                nextSlot = (nextSlot + 1) % kept.size();
                hit->data = file->data(), hit->size = file->size(), hit->win = win;
                hit->highest = CourseDensityCounts(file->data(), file->size(), win, hit->counts);
            }
            const std::vector<uint8_t>& counts = hit->counts;
            const int32_t highest = hit->highest;
            const HueManager::HueEntry* hue = HueManager::Hue(kDensityHue);
            for (int32_t r = 0; r < w->pictureHeight; ++r) {
                const int32_t fy = kPictureY + r;
                if (fy >= f.height) break;
                uint16_t* dst = f.row(fy);
                const uint8_t* src = counts.data() + size_t(r) * size_t(w->pictureWidth);
                for (int32_t c = 0; c < w->pictureWidth && kPictureX + c < f.width; ++c) {
                    const int32_t v = src[c];
                    // Cells without a count keep the frame's own pixels.
                    if (!v) continue;
                    // The fullest cell takes colour 0 and thinner ones move towards 31: with a
                    // highest count of 4, a cell of 4 gives 0 and a cell of 1 gives 31 * 3 / 4 =
                    // 23.
                    const int32_t index = 31 * (highest - v) / highest;
                    dst[kPictureX + c] = hue ? hue->colours[std::clamp(index, 0, 31)] : uint16_t(0x7FFF);
                }
            }
        }
    } else {
        DrawGump(CopyPixels, w->artNumber_, f.view(), {0, 0});
    }
    const CMapObj* map = w->Map();
    if (map) {
        const std::vector<CoursePin>& pins = map->pins;
        for (size_t i = 0; i + 1 < pins.size(); ++i) {
            // While a pin is dragged it is out of the list, so its two neighbours are adjacent and
            // would be joined. With pin index 2 lifted they sit at 1 and 2, and the line from i =
            // 1 is skipped.
            if (w->segmentHidden && w->neighbourCount == 2 && int32_t(i) + 1 == w->dragIndex) continue;
            DrawLine16(pins[i].x, pins[i].y, pins[i + 1].x, pins[i + 1].y, kLineColour, f);
        }
        for (size_t i = 0; i < pins.size(); ++i) w->DrawPin(f, pins[i].x, pins[i].y, int32_t(i) + 1);
    }
    if (w->markerShown) {
        const Size pin = PinSize();
        DrawGump(SpanBlendSkipZero, kPin, f.view(), {w->markerX - pin.width / 2, w->markerY - pin.height / 2});
    }
    const Size corner = GetGumpSize(kDensityPicture);
    DrawGump(SpanCopy, kDensityPicture, f.view(), {w->width - corner.width - 26, w->height - corner.height - 34});
}

// Brings buttons and marker in line with the mode. The edit button is centred again because its
// two faces may differ in width, and a marker still showing is removed since it only has meaning
// while editing.
void CCourseGump::SetEditMode(bool on) {
    editMode = on ? 1 : 0;
    if (CButtonGump* b = EditButton()) {
        b->currentFrame = on ? 1 : 0;
        b->RenderFace();
        const Size art = GetGumpSize(on ? kEditOn : kEditOff);
        b->x = width / 2 - art.width / 2;
    }
    if (CButtonGump* c = ClearButton()) c->visible = on ? 1 : 0;
    if (!on && markerShown) {
        markerShown = false;
        Redraw(this);
    }
}

void CCourseGump::Draw(const Rect& dirty) {
    if (!visible) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Bitmap16* f = minimised ? frames[1].get() : frames[0].get();
    if (f && !f->pixels.empty())
        CGumpManager::DrawBitmapToScreen(*f, Point{sx, sy}, Size{f->width, f->height}, dirty, SpanCopy);
    // Children are drawn after the bitmap so the buttons lie over the picture; a minimised window
    // shows none.
    if (!minimised)
        for (CGump* c = lastChild; c; c = c->prevSibling) c->Draw(dirty);
}

bool CCourseGump::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = minimised ? frames[1].get() : frames[0].get();
    if (!f || px < 0 || py < 0 || px >= f->width || py >= f->height) return false;
    // A pixel of 0 counts as transparent, so the mouse misses the window there.
    return f->row(py)[px] != 0;
}

// The last match wins, because later pins are drawn over earlier ones. Returns the zero-based
// index, one less than the number shown, or -1.
int32_t CCourseGump::PinAt(int32_t px, int32_t py) const {
    const CMapObj* map = Map();
    if (!map) return -1;
    const Size pin = PinSize();
    int32_t found = -1;
    for (size_t i = 0; i < map->pins.size(); ++i)
        if (std::abs(px - map->pins[i].x) <= pin.width / 2 && std::abs(py - map->pins[i].y) <= pin.height / 2)
            found = int32_t(i);
    return found;
}

// Finds the segment closest to the point, nearer than 10 pixels, and returns the index of its
// first pin or -1. withBox also demands that the point lie within 9 pixels of the box around the
// two pins; hovering uses it, adding a pin does not.
int32_t CCourseGump::SegmentNear(int32_t px, int32_t py, bool withBox) const {
    const CMapObj* map = Map();
    if (!map) return -1;
    int32_t best = -1;
    double bestDistance = 10;
    for (size_t i = 0; i + 1 < map->pins.size(); ++i) {
        const CoursePin &a = map->pins[i], &b = map->pins[i + 1];
        if (withBox && (px < std::min(a.x, b.x) - 9 || px > std::max(a.x, b.x) + 9 || py < std::min(a.y, b.y) - 9 ||
                        py > std::max(a.y, b.y) + 9))
            continue;
        double d = 0;
        if (NearSegment(px, py, a, b, d) && d < bestDistance) {
            bestDistance = d;
            best = int32_t(i);
        }
    }
    return best;
}

void CCourseGump::HandleMouseMove(int32_t px, int32_t py) {
    ResetCursor(0);
    const CMapObj* map = Map();
    if (!editMode || !map || Dragging()) return;
    bool shown = false;
    int32_t mx = markerX, my = markerY;
    // No marker on a full list or over an existing pin, since a click there would add nothing.
    if (map->pinCount() < kMaxPins && PinAt(px, py) < 0) {
        const int32_t s = SegmentNear(px, py, true);
        if (s >= 0) {
            shown = true;
            // The marker sits at the middle of the segment, not under the mouse: pins at (40, 60)
            // and (100, 80) put it at (70, 70), the place AddPinAt uses for an insert.
            mx = (map->pins[size_t(s)].x + map->pins[size_t(s) + 1].x) / 2;
            my = (map->pins[size_t(s)].y + map->pins[size_t(s) + 1].y) / 2;
        }
    }
    // Redraws only when the marker appears, vanishes or moves, not on every mouse move.
    if (shown != markerShown || (shown && (mx != markerX || my != markerY))) {
        markerShown = shown;
        markerX = mx;
        markerY = my;
        Redraw(this);
    }
}

void CCourseGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressed = 1;
    pressX = px;
    pressY = py;
    BringToFront(this, 0);
    // A press while one click is still pending makes it a double click, which keeps
    // HandleMouseIdle from acting on it.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    // Outside edit mode no pin is ever picked up, so HandleMouseDrag moves the window instead.
    pressedPin = editMode ? PinAt(px, py) : -1;
}

// Near a segment the new pin goes to its middle, between the two pins, at index s + 1; elsewhere
// it is appended at the point itself. The packet and the local edit carry the same values so both
// lists stay alike.
void CCourseGump::AddPinAt(int32_t px, int32_t py) {
    CMapObj* map = Map();
    if (!map || !editMode || map->pinCount() >= kMaxPins) return;
    const int32_t s = SegmentNear(px, py, false);
    if (s >= 0) {
        const int32_t mx = (map->pins[size_t(s)].x + map->pins[size_t(s) + 1].x) / 2;
        const int32_t my = (map->pins[size_t(s)].y + map->pins[size_t(s) + 1].y) / 2;
        SendPin(MapPinCommand::kInsert, s + 1, mx, my);
        map->EditPin(MapPinCommand::kInsert, s + 1, mx, my);
    } else {
        SendPin(MapPinCommand::kAppend, 0, px, py);
        map->EditPin(MapPinCommand::kAppend, 0, px, py);
    }
    markerShown = false;
    Redraw(this);
}

// Settles a single click once no second one can follow. If the button is still held, a pressed pin
// is lifted; if it was released over no pin in edit mode, a pin is added at the place of the
// press.
void CCourseGump::HandleMouseIdle() {
    if (clickState != 1 || platform::GetClock().TickCount() - firstClickTime <= MouseManager::DoubleClickTime())
        return;
    clickState = 0;
    if (pressed) {
        if (pressedPin >= 0 && !Dragging()) StartPinDrag(pressX, pressY);
        // Set even when no pin was lifted, so the release ends a hold and is not taken for a
        // click.
        dragging = 1;
    } else if (editMode && pressedPin < 0) {
        AddPinAt(pressX, pressY);
    }
}

// Takes the pin out of the local list and shows it as a band to its neighbours. Nothing is sent
// yet; HandleLButtonUp sends the move or the deletion.
void CCourseGump::StartPinDrag(int32_t px, int32_t py) {
    CMapObj* map = Map();
    if (!map || pressedPin < 0 || pressedPin >= map->pinCount()) return;
    dragIndex = pressedPin;
    neighbourCount = 0;
    if (dragIndex > 0) {
        const CoursePin& p = map->pins[size_t(dragIndex) - 1];
        // Numbers are those after the removal: lifting index 2 of five leaves the pin before it as
        // number 2 and the one after it as number 3.
        neighbours[neighbourCount++] = {p.x, p.y, dragIndex};
    }
    if (dragIndex + 1 < map->pinCount()) {
        const CoursePin& p = map->pins[size_t(dragIndex) + 1];
        neighbours[neighbourCount++] = {p.x, p.y, dragIndex + 1};  // its number once the pin is out
    }
    // Only after the neighbours are copied, because the removal shifts the indices behind it.
    map->EditPin(MapPinCommand::kDelete, dragIndex, 0, 0);
    segmentHidden = neighbourCount == 2;
    markerShown = false;
    Redraw(this);
    // Taken after the redraw and before the band is drawn; EraseRubberBand would otherwise put old
    // band pixels back.
    backup = *frames[0];
    DrawRubberBand(px, py);
}

void CCourseGump::DrawRubberBand(int32_t px, int32_t py) {
    Bitmap16& f = *frames[0];
    for (int32_t i = 0; i < neighbourCount; ++i) DrawBlendedLine16(neighbours[i].x, neighbours[i].y, px, py, f);
    // A second pass, so that neither line covers a neighbour's pin.
    for (int32_t i = 0; i < neighbourCount; ++i) DrawPin(f, neighbours[i].x, neighbours[i].y, neighbours[i].number);
    rubberBand = true;
    bandX = px;
    bandY = py;
}

// Follows the same lines as the last DrawRubberBand and copies their pixels from the backup. It
// must run before the neighbours or the band's end point change.
void CCourseGump::EraseRubberBand() {
    if (!rubberBand) return;
    for (int32_t i = 0; i < neighbourCount; ++i)
        RestoreLine16(neighbours[i].x, neighbours[i].y, bandX, bandY, *frames[0], backup);
    rubberBand = false;
}

void CCourseGump::HandleMouseDrag(int32_t px, int32_t py) {
    ResetCursor(0);
    if (!pressed) return;
    if (pressedPin < 0) {
        if (std::abs(px - pressX) > kDragSlop || std::abs(py - pressY) > kDragSlop) dragging = 1;
        // Without a pressed pin the window follows the mouse from the first pixel; the slop only
        // decides whether the release counts as a drag.
        Move(px - pressX, py - pressY);
        return;
    }
    if (!Dragging()) {
        if (std::abs(px - pressX) <= kDragSlop && std::abs(py - pressY) <= kDragSlop) return;
        // Ends the pending click, so HandleMouseIdle does not lift the pin a second time.
        clickState = 0;
        dragging = 1;
        StartPinDrag(px, py);
        return;
    }
    EraseRubberBand();
    const bool inside = px >= 0 && py >= 0 && px < width && py < height;
    if (inside) {
        // Back inside after having left: the direct line between the neighbours is taken out again
        // and the backup renewed, since it still shows that line.
        if (!segmentHidden && neighbourCount == 2) {
            segmentHidden = true;
            Redraw(this);
            backup = *frames[0];
        }
        DrawRubberBand(px, py);
        // The neighbours' pins were drawn over the band: the backup keeps them as they are.
    } else if (segmentHidden) {
        // Outside the window the neighbours are joined directly, which is how the course will look
        // if the pin is let go there. An end pin has one neighbour and no such line, so nothing
        // needs redrawing.
        segmentHidden = false;
        Redraw(this);
        backup = *frames[0];
    }
}

void CCourseGump::HandleLButtonUp(int32_t px, int32_t py) {
    pressed = 0;
    if (Dragging()) {
        CMapObj* map = Map();
        const bool inside = px >= 0 && py >= 0 && px < width && py < height;
        if (!inside) {
            // The pin left the local list when the drag began, so a release outside needs only the
            // packet.
            SendPin(MapPinCommand::kDelete, dragIndex, 0, 0);
        } else {
            SendPin(MapPinCommand::kMove, dragIndex, px, py);
            // An insert locally although a move is sent: the pin is out of the list and goes back
            // in at its old index with the new position.
            if (map) map->EditPin(MapPinCommand::kInsert, dragIndex, px, py);
        }
        dragIndex = -1;
        neighbourCount = 0;
        // Cleared before the Redraw below, which would otherwise leave out a segment of the
        // finished course.
        rubberBand = segmentHidden = false;
        dragging = 0;
        clickState = 0;
        pressedPin = -1;
        Redraw(this);
    } else if (dragging) {
        dragging = 0;
        // Without this, the end of a window move would still be a pending click and could add a
        // pin in edit mode.
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;  // a double click does nothing
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CCourseGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    // Comes last, with the capture already released, because the window is being deleted.
    CGumpManager::DeleteGump(this);
}

void BtnCourseEditToggle(CGump* parent) {
    if (!parent || !parent->IsCourseGump()) return;
    auto* w = static_cast<CCourseGump*>(parent);
    // The toggle keeps its state until the server's answer (command 7) sets it.
    if (CButtonGump* b = w->EditButton()) {
        // Changes only the button's face; editMode is left alone here.
        b->currentFrame = b->currentFrame ? 0 : 1;
        b->RenderFace();
    }
    w->SendPin(MapPinCommand::kToggleEdit, 0, 0, 0);
}

// Empties the local list at once, without waiting for an answer, and redraws so the pins and lines
// vanish.
void BtnCourseClear(CGump* parent) {
    if (!parent || !parent->IsCourseGump()) return;
    auto* w = static_cast<CCourseGump*>(parent);
    w->SendPin(MapPinCommand::kClear, 0, 0, 0);
    if (CMapObj* map = w->Map()) map->EditPin(MapPinCommand::kClear, 0, 0, 0);
    CCourseGump::Redraw(w);
}
