#include "forge/art_files.h"

#include "forge/character_art_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/files/byte_reader.h"
#include "forge/window_files.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>((std::clamp(r, 0, 31) << 10) | (std::clamp(g, 0, 31) << 5) | std::clamp(b, 0, 31));
}
uint16_t Grey(int level) { return Rgb(level, level, level); }

// Small item art (the 4 x 4 ids other tests read): a grey ramp on top, the item's colour below.
std::vector<uint8_t> SmallItem(uint32_t index) {
    const uint16_t colour = Rgb(20, 10, static_cast<int>(index) * 3);
    return EncodeRunLengthArt(4, 4, [colour](int x, int y) { return y < 2 ? Grey(8 + x * 6 + y * 2) : colour; });
}

// A bottle: grey glass with a shading ramp, a red liquid, a brown cork.
uint16_t Bottle(int x, int y) {
    const int cx = 10;
    const int dx = std::abs(x - cx);
    if (y < 3) return dx <= 2 ? Rgb(18, 11, 5) : 0;
    if (y < 9) return dx <= 3 ? Grey(14 + (3 - dx) * 3) : 0;
    if (dx > 9) return 0;
    if (y >= 14 && dx < 8) return Rgb(24 - dx, 3, 4);
    return Grey(10 + (9 - dx) * 2);
}

// A round shield: grey rim and face with a ramp from the top left, a gold boss and cross.
uint16_t Shield(int x, int y) {
    const double dx = x - 11.5, dy = y - 12.5, r = std::sqrt(dx * dx + dy * dy);
    if (r > 11.5) return 0;
    if (r < 2.5) return Rgb(30, 24, 4);
    if (std::abs(dx) < 1.2 || std::abs(dy) < 1.2) return Rgb(26, 20, 3);
    if (r > 10) return Grey(24);
    return Grey(std::clamp(20 - static_cast<int>((dx + dy) / 2), 6, 29));
}

// A faceted gem, all grey, so that a hue colours all of it.
uint16_t Gem(int x, int y) {
    const int dx = std::abs(x - 8), dy = std::abs(y - 8);
    if (dx + dy > 7) return 0;
    return Grey(31 - (dx + dy) * 3 + ((x + y) & 1));
}

// Cursor pictures (inside the marker row and column): arrows for the eight screen directions,
// a pointer, a target and a wait symbol; war mode in steel, peace mode in gold.
enum class Shape { Arrow, Pointer, Target, Wait };

Shape CursorShape(uint32_t b, int* direction) {
    const uint32_t kind = b < 23 ? b : b - 23;
    *direction = static_cast<int>(kind & 7);
    if (kind < 8) return Shape::Arrow;
    if (kind == 12) return Shape::Target;
    if (kind == 13) return Shape::Wait;
    return Shape::Pointer;
}

uint16_t CursorPicture(uint32_t b, int x, int y) {
    int direction = 0;
    const Shape shape = CursorShape(b, &direction);
    const bool war = b < 23;
    auto fill = [&](int light) { return war ? Grey(std::clamp(light, 4, 31)) : Rgb(light, light * 4 / 5, light / 4); };
    const uint16_t outline = Rgb(1, 1, 1);
    auto inside = [&](int px, int py) -> bool {
        switch (shape) {
            case Shape::Pointer:  // tip at (1, 1)
                return px >= 1 && py >= 1 && px - 1 <= (py - 1) / 2 + 1 && py <= 17 && px <= 12;
            case Shape::Target: {
                const int dx = std::abs(px - 12), dy = std::abs(py - 12);
                const int r2 = dx * dx + dy * dy;
                return (r2 >= 49 && r2 <= 81) || (dx == 0 && dy <= 10) || (dy == 0 && dx <= 10);
            }
            case Shape::Wait: {
                const int dx = std::abs(px - 12), dy = std::abs(py - 12);
                return dy <= 9 && dx <= dy / 2 + 1;
            }
            case Shape::Arrow: {
                // The arrow points away from the centre along the direction, 45 degrees a step.
                const double a = direction * 3.14159265358979 / 4;
                const double u = (px - 12) * std::sin(a) - (py - 12) * std::cos(a);
                const double v = (px - 12) * std::cos(a) + (py - 12) * std::sin(a);
                return (u >= -1 && u <= 9 && std::abs(v) <= (9 - u) * 0.6) || (u >= -7 && u < -1 && std::abs(v) <= 1.5);
            }
        }
        return false;
    };
    if (x < 1 || y < 1 || x > kCursorArtSize - 2) return 0;
    if (inside(x, y)) return fill(16 + (x + y) % 3 * 5);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (inside(x + dx, y + dy)) return outline;
    return 0;
}

std::vector<uint8_t> CursorArt(uint32_t b) {
    const uint32_t id = kCursorArtFirst + b;
    const HotSpot h = CursorHotSpot(id);
    const int width = CursorArtWidth(id);
    return EncodeRunLengthArt(width, kCursorArtSize, [b, h, width](int x, int y) -> uint16_t {
        // Row 0: a run from column 0 whose pixel hot-spot-x is the marker; column 0 holds the
        // marker only in the hot spot's row. An art without a marker leaves both empty.
        if (y == 0) return h.x < 0 ? 0 : x < h.x ? 1 : x == h.x ? kHotSpotMarker : 0;
        if (x == 0) return h.y >= 0 && y == h.y ? kHotSpotMarker : 0;
        // A wide art reaches its last column, so that its width is drawn, not only declared.
        if (width > kCursorArtSize && x >= kCursorArtSize - 1) return (y % 4 == 2) ? Rgb(20, 4, 4) : 0;
        return CursorPicture(b, x, y);
    });
}

// A grey bundle with a darker tie.
uint16_t Censor(int x, int y) {
    const double dx = (x - 9.5) / 9.5, dy = (y - 5.5) / 5.5;
    if (dx * dx + dy * dy > 1) return 0;
    if (std::abs(x - 10) <= 1) return Grey(6);
    return Grey(12 + static_cast<int>((1 - dy) * 6));
}

// Tooltip frame pieces, also the text boxes' frame: a thin gold line on a dark border around a
// light parchment, on which the boxes' dark text reads (the tooltip's light letters are outlined).
uint16_t TooltipPiece(int piece, int x, int y, int w, int h) {
    if (piece == 4) return Rgb(28, 26, 21 + ((x / 8 + y / 8) & 1));
    const bool lineX = (piece % 3 == 0 && x == 1) || (piece % 3 == 2 && x == w - 2);
    const bool lineY = (piece / 3 == 0 && y == 1) || (piece / 3 == 2 && y == h - 2);
    if (lineX || lineY) return Rgb(26, 21, 8);
    return Rgb(4, 4, 5);
}

// Window frame pieces: a grey bevel (hue-able), coloured studs in the corners, a stone pattern
// in the middle.
uint16_t FramePiece(int piece, int x, int y, int w, int h) {
    if (piece == 4) return Rgb(9 + ((x * 7 + y * 3) % 5), 8 + ((x + y) % 3), 6 + ((x * 3 + y * 5) % 4));
    const int e = kDemoFrameEdge;
    int across;  // 0 at the outer edge, e - 1 at the inner edge
    switch (piece) {
        case 1:
            across = y;
            break;
        case 7:
            across = h - 1 - y;
            break;
        case 3:
            across = x;
            break;
        case 5:
            across = w - 1 - x;
            break;
        default: {
            const int ax = piece % 3 == 0 ? x : w - 1 - x, ay = piece / 3 == 0 ? y : h - 1 - y;
            const int dx = ax - e / 2, dy = ay - e / 2;
            if (dx * dx + dy * dy <= 9) return Rgb(28, 6, 6);
            across = std::min(ax, ay);
        }
    }
    return Grey(across < 2 ? 6 : across < 12 ? 26 - across : 10);
}

}  // namespace

std::vector<uint8_t> EncodeRunLengthArt(int width, int height, const PixelFn& pixel) {
    std::vector<std::vector<uint16_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<uint16_t>& r = rows[static_cast<size_t>(y)];
        int end = 0;  // column after the previous run
        for (int x = 0; x < width;) {
            if (!pixel(x, y)) {
                ++x;
                continue;
            }
            int n = 0;
            while (x + n < width && pixel(x + n, y)) ++n;
            r.push_back(static_cast<uint16_t>(x - end));
            r.push_back(static_cast<uint16_t>(n));
            for (int i = 0; i < n; ++i) r.push_back(pixel(x + i, y));
            x += n;
            end = x;
        }
        r.push_back(0);
        r.push_back(0);
    }
    ByteWriter w;
    w.u32le(0);
    w.u16le(static_cast<uint16_t>(width));
    w.u16le(static_cast<uint16_t>(height));
    size_t at = 0;
    for (const auto& r : rows) {
        w.u16le(static_cast<uint16_t>(at));
        at += r.size();
    }
    for (const auto& r : rows)
        for (uint16_t v : r) w.u16le(v);
    return w.take();
}

namespace {
bool g_plainPictures = false;
}  // namespace

PlainPictures::PlainPictures(bool on) : was_(g_plainPictures) { g_plainPictures = on; }
PlainPictures::~PlainPictures() { g_plainPictures = was_; }
bool PlainPictures::on() { return g_plainPictures; }

std::vector<uint8_t> EncodeGumpArt(int width, int height, const PixelFn& pixel) {
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(height));
    const bool plain = g_plainPictures;
    for (int y = 0; y < height; ++y) {
        std::vector<uint16_t> row(static_cast<size_t>(width));
        uint16_t first = 0;
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x)] = pixel(x, y);
            if (!first) first = row[static_cast<size_t>(x)];
        }
        if (plain)
            for (uint16_t& c : row) c = c ? first : 0;
        for (int x = 0; x < width;) {
            const uint16_t c = row[static_cast<size_t>(x)];
            int n = 1;
            while (x + n < width && n < 0xFFFF && row[static_cast<size_t>(x + n)] == c) ++n;
            rows[static_cast<size_t>(y)].push_back(static_cast<uint32_t>(n) << 16 | c);
            x += n;
        }
    }
    ByteWriter w;
    uint32_t at = static_cast<uint32_t>(height);
    for (const auto& r : rows) {
        w.u32le(at);
        at += static_cast<uint32_t>(r.size());
    }
    for (const auto& r : rows)
        for (uint32_t v : r) w.u32le(v);
    return w.take();
}

std::vector<uint8_t> SolidRunLengthArt(int width, int height, uint16_t colour) {
    return EncodeRunLengthArt(width, height, [colour](int, int) { return colour; });
}

std::vector<uint8_t> LandArtBytes(uint16_t colour) {
    // A 44 x 44 diamond: rows of 2, 4, ... 44 pixels, then 44 down to 2.
    ByteWriter w;
    for (int row = 0; row < 44; ++row) {
        int n = row < 22 ? (row + 1) * 2 : (44 - row) * 2;
        for (int i = 0; i < n; ++i) w.u16le(static_cast<uint16_t>(colour + (i & 1)));
    }
    return w.take();
}

int CursorArtWidth(uint32_t artId) {
    for (uint32_t id : kCursorWideArts)
        if (id == artId) return kCursorWideArtWidth;
    return kCursorArtSize;
}

HotSpot CursorHotSpot(uint32_t artId) {
    for (uint32_t id : kCursorUnmarkedArts)
        if (id == artId) return {-1, -1};
    for (uint32_t id : kCursorWideArts) {
        if (id == artId) return kPointerHotSpot;
        if (id - 1 == artId) return kPointerFirstArtMarker;
    }
    int direction = 0;
    switch (CursorShape(artId - kCursorArtFirst, &direction)) {
        case Shape::Pointer:
            return {1, 1};
        default:
            return {12, 12};
    }
}

std::vector<IndexedItem> ArtItems() {
    std::vector<IndexedItem> items;
    items.push_back({0, LandArtBytes(Rgb(3, 3, 3)), 0});
    for (uint32_t id : kLandArtIds) items.push_back({id, LandArtBytes(Rgb(4, 12 + static_cast<int>(id), 4)), 0});
    for (uint32_t i = 0; i < kItemArtCount; ++i) items.push_back({kItemArtFirst + i, SmallItem(i), 0});
    items.push_back({kDemoItemArts[0], EncodeRunLengthArt(21, 28, Bottle), 0});
    items.push_back({kDemoItemArts[1], EncodeRunLengthArt(24, 26, Shield), 0});
    items.push_back({kDemoItemArts[2], EncodeRunLengthArt(17, 17, Gem), 0});
    for (uint32_t b = 0; b < kCursorArtCount; ++b) items.push_back({kCursorArtFirst + b, CursorArt(b), 0});
    items.push_back({kCensorArt, EncodeRunLengthArt(20, 12, Censor), 0});
    return items;
}

std::vector<IndexedItem> GumpItems() {
    std::vector<IndexedItem> items;
    auto add = [&](uint32_t id, int w, int h, const PixelFn& px) {
        items.push_back({id, EncodeGumpArt(w, h, px), static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)});
    };
    for (uint32_t id : kGumpIds) {
        const uint16_t c = Rgb(10, 10, 10 + static_cast<int>(id % 20));
        add(id, 8, 8, [c](int, int) { return c; });
    }
    // The tooltip checks these sizes and refuses to start on any other.
    const int tw[9] = {4, 245, 4, 4, 240, 4, 4, 245, 4}, th[9] = {4, 4, 4, 244, 240, 244, 4, 4, 4};
    const int e = kDemoFrameEdge, s = kDemoFrameSpan;
    const int fw[9] = {e, s, e, e, s, e, e, s, e}, fh[9] = {e, e, e, s, s, s, e, e, e};
    for (int p = 0; p < 9; ++p) {
        add(kTooltipFrameFirst + static_cast<uint32_t>(p), tw[p], th[p],
            [p, w = tw[p], h = th[p]](int x, int y) { return TooltipPiece(p, x, y, w, h); });
        add(kDemoFrameFirst + static_cast<uint32_t>(p), fw[p], fh[p],
            [p, w = fw[p], h = fh[p]](int x, int y) { return FramePiece(p, x, y, w, h); });
    }
    AddWindowGumpArts(items);
    AddCharacterGumpArts(items);
    return items;
}

}  // namespace forge
