/*
 * Draws run-length art turned by one of 256 angles, either plain or through a hue, a shade table
 * or both. The four blitters each hand a pixel rule to one shared loop, DrawRotated, which clips
 * the wanted box, walks the target and looks up the art pixel that belongs at each position.
 * Sines, cosines, brightness and blend values come from shared tables built on first use. The
 * current hue and shade table are fetched once at the start of a blit, so a caller has to choose
 * them before it.
 */
#include "scene/rotated_blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"

namespace {

constexpr double kAngleStep = 0.024543692606171875;  // 2 pi / 256
// A hair above 128 / pi, so a quarter turn comes to 64.0015 and half a turn to 128.003; truncation
// then lands on 64 and 128 instead of one step short.
constexpr double kRadiansToAngle = 128.0 * 0.31831724770174946;

struct Tables {
    int32_t cosine[RotatedBlit::kAngles] = {};
    int32_t sine[RotatedBlit::kAngles] = {};
    uint8_t grey[65536] = {};
    bool built = false;
};
Tables g_tables;

inline uint32_t Red(uint32_t p) { return (p >> 10) & 31; }
inline uint32_t Green(uint32_t p) { return (p >> 5) & 31; }
inline uint32_t Blue(uint32_t p) { return p & 31; }

// Each channel pair indexes the table as target * 32 + source. Swapping the two would exchange
// modes 6 and 7, which differ only in the side that is subtracted.
inline uint16_t Shade(const uint16_t* table, uint32_t t, uint32_t s) {
    uint32_t r = table[Red(t) * 32 + Red(s)] & 31u;
    uint32_t g = table[Green(t) * 32 + Green(s)] & 31u;
    uint32_t b = table[Blue(t) * 32 + Blue(s)] & 31u;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

// The render modes' channel mixes; T[t][s] for target channel t and source channel s.
int32_t ModeMix(int mode, int32_t t, int32_t s) {
    // Mode 1 takes the default, the bare product. For t = 20 and s = 10 the product is 200 >> 5 =
    // 6, and modes 2 to 7 give 30, 31 (36 capped), 21, 13, 10 and 0. Results stay within the five
    // bits of a channel.
    const int32_t product = (s * t) >> 5;
    switch (mode) {
        case 2:
            return std::min(t + s, 31);
        case 3:
            return std::min(t + s + product, 31);
        case 4:
            return std::min(((s + t) >> 1) + product, 31);
        case 5:
            return std::min(((s + t) >> 2) + product, 31);
        case 6:
            return std::max(t - s, 0);
        case 7:
            return std::max(s - t, 0);
        default:
            return product;
    }
}

// The art's pixels as the blitters read them: decoded once into a dense scratch picture when it
// is of a sane size (the run table is then walked once per blit, not once per pixel), else read
// pixel by pixel.
class ArtPixels {
  public:
    static constexpr int64_t kMaxDecoded = int64_t(1) << 22;

    // The scratch is shared by all instances, so a second object would overwrite the picture of
    // the first. It is zeroed so that pixels the decoding does not write read as 0, which the loop
    // skips. The art is held by reference and must outlive the object.
    ArtPixels(const ArtItem& art, Size size) : art_(art), size_(size) {
        if (size.area() > kMaxDecoded) return;
        std::vector<uint16_t>& scratch = Scratch();
        scratch.assign(size_t(size.area()), 0);
        Surface16 surface(scratch.data(), size.width, size.height, size.width);
        SkipDrawHandler::draw(CopyPixels, art, surface, {0, 0});
        dense_ = scratch.data();
    }
    // No bounds check: the caller must have tested the point against the art's size.
    uint16_t at(int32_t x, int32_t y) const {
        if (dense_) return dense_[size_t(y) * size_t(size_.width) + size_t(x)];
        return SkipDrawHandler::pixelAt(art_, {x, y});
    }

  private:
    static std::vector<uint16_t>& Scratch() {
        static std::vector<uint16_t> scratch;
        return scratch;
    }
    const ArtItem& art_;
    Size size_;
    const uint16_t* dense_ = nullptr;
};

// One loop for the four blitters: the source point of each target pixel is kept as two 16.16
// sums that grow by the angle's cosine and sine per pixel.
template <typename Op>
void DrawRotated(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle, Op op) {
    RotatedBlit::BuildTables();
    if (!target.valid() || box.empty()) return;
    const Size size = SkipDrawHandler::size(art);
    if (size.empty()) return;
    // The box on the target, cut to the clip (64-bit: the box and the position are anyone's).
    const int64_t left = std::max<int64_t>(at.x, target.clip.left);
    const int64_t top = std::max<int64_t>(at.y, target.clip.top);
    const int64_t right = std::min<int64_t>(int64_t(at.x) + box.width(), target.clip.right);
    const int64_t bottom = std::min<int64_t>(int64_t(at.y) + box.height(), target.clip.bottom);
    if (left >= right || top >= bottom) return;

    const ArtPixels pixels(art, size);
    const int64_t c = g_tables.cosine[angle], s = g_tables.sine[angle];
    const int64_t halfW = size.width / 2, halfH = size.height / 2;
    for (int64_t ty = top; ty < bottom; ++ty) {
        // u and v are the target pixel's offsets from the art's centre, v counted upward. The
        // picture turns clockwise: with 44 by 44 art and angle 64 (c = 0, s = 65536), box point
        // (22, 0) has u = 0 and v = 22, so a = -22 * 65536, b = 0 and the source is (0, 22), the
        // middle of the left side.
        const int64_t v = halfH - (box.top + (ty - at.y));
        const int64_t u = box.left + (left - at.x) - halfW;
        int64_t a = u * c - v * s;  // source x = halfW + (a >> 16)
        int64_t b = v * c + u * s;  // source y = halfH - (b >> 16)
        uint16_t* row = target.row(int32_t(ty));
        for (int64_t tx = left; tx < right; ++tx, a += c, b += s) {
            const int64_t sx = halfW + (a >> 16), sy = halfH - (b >> 16);
            // The shift rounds down for negative sums too, so a point half a pixel left of the art
            // gives sx = -1 and is skipped.
            if (sx < 0 || sy < 0 || sx >= size.width || sy >= size.height) continue;
            const uint16_t p = pixels.at(int32_t(sx), int32_t(sy));
            if (p) row[tx] = op(p, row[tx]);
        }
    }
}

}  // namespace

namespace RotatedBlit {

void BuildTables() {
    if (g_tables.built) return;
    for (int32_t i = 0; i < kAngles; ++i) {
        g_tables.cosine[i] = static_cast<int32_t>(std::cos(i * kAngleStep) * 65536.0);
        g_tables.sine[i] = static_cast<int32_t>(std::sin(i * kAngleStep) * 65536.0);
    }
    // The brightness reads the whole 5-bit red channel of 5-5-5 (bits 10-14), so that white
    // reaches the hue's brightest colour.
    for (uint32_t v = 0; v < 65536; ++v) g_tables.grey[v] = static_cast<uint8_t>((Red(v) + Green(v) + Blue(v)) / 3);
    for (int mode = 1; mode <= kRenderModeCount; ++mode) {
        uint16_t* table = RenderModeShadeTable(mode);
        for (int32_t t = 0; t < 32; ++t)
            for (int32_t s = 0; s < 32; ++s) table[t * 32 + s] = static_cast<uint16_t>(ModeMix(mode, t, s));
    }
    g_tables.built = true;
}

int32_t Cos(uint8_t angle) {
    BuildTables();
    return g_tables.cosine[angle];
}
int32_t Sin(uint8_t angle) {
    BuildTables();
    return g_tables.sine[angle];
}
uint8_t Grey(uint16_t pixel) {
    BuildTables();
    return g_tables.grey[pixel];
}

}  // namespace RotatedBlit

int32_t AngleFromRadians(float radians) { return static_cast<int32_t>(double(radians) * kRadiansToAngle); }

// Map y grows downward, so atan2 gives 0 for right and -64 for up; adding 64 makes up 0. Up and
// left gives -96 + 64 = -32, which the double modulo turns into 224. Two equal points give 64.
int32_t HeadingBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dy = double(y2) - y1, dx = double(x2) - x1;
    const int32_t a = AngleFromRadians(static_cast<float>(std::atan2(dy, dx)));
    return ((a + 64) % 256 + 256) % 256;
}

// Turns the four corners about the centre and keeps their extremes. A rectangle (0, 0, 40, 20) at
// angle 64 has its centre at (20, 10) and becomes (10, -10, 30, 30), so the result may start at
// negative coordinates.
void RotateRectBounds(uint8_t angle, Rect& rect) {
    const int64_t c = RotatedBlit::Cos(angle), s = RotatedBlit::Sin(angle);
    const int64_t cx = rect.left + (int64_t(rect.right) - rect.left) / 2;
    const int64_t cy = rect.top + (int64_t(rect.bottom) - rect.top) / 2;
    const int64_t xs[2] = {rect.left, rect.right}, ys[2] = {rect.top, rect.bottom};
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int64_t y : ys)
        for (int64_t x : xs) {
            const int64_t dx = x - cx, dy = y - cy;
            const int64_t rx = cx + ((dx * c - dy * s) >> 16);
            const int64_t ry = cy - ((dy * c + dx * s) >> 16);
            minX = std::min(minX, rx), maxX = std::max(maxX, rx);
            minY = std::min(minY, ry), maxY = std::max(maxY, ry);
        }
    // Turned corners can pass the 32-bit range; they are pinned to its ends instead of wrapping.
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    rect = {clamp32(minX), clamp32(minY), clamp32(maxX), clamp32(maxY)};
}

void DrawRotatedArt(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle) {
    DrawRotated(art, box, target, at, angle, [](uint16_t p, uint16_t) { return p; });
}

void DrawRotatedArtShaded(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle) {
    const uint16_t* table = CurrentShadeTable();
    DrawRotated(art, box, target, at, angle, [table](uint16_t p, uint16_t t) { return Shade(table, t, p); });
}

void DrawRotatedArtHued(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle) {
    const HueManager::HueEntry* hue = CurrentSpanHue();
    // The address may be taken before the tables are built, because the array never moves and
    // DrawRotated fills it before reading a pixel.
    const uint8_t* grey = g_tables.grey;
    DrawRotated(art, box, target, at, angle,
                [hue, grey](uint16_t p, uint16_t) { return hue ? hue->colours[grey[p]] : p; });
}

// The green channel alone serves as brightness, so pure red (31, 0, 0) picks colour 0 here but
// colour 10 in the unshaded version. The hue is applied first and its colour is then blended with
// the target.
void DrawRotatedArtHuedShaded(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle) {
    const HueManager::HueEntry* hue = CurrentSpanHue();
    const uint16_t* table = CurrentShadeTable();
    DrawRotated(art, box, target, at, angle,
                [hue, table](uint16_t p, uint16_t t) { return Shade(table, t, hue ? hue->colours[Green(p)] : p); });
}
