// Small value types for positions, sizes and rectangles, and the 16-bit 5-5-5 surfaces that every
// blitter, font and control draws into. A Surface16 is a view (it owns nothing); OwnedSurface16
// holds its pixels. Rectangles are half-open: [left, right) x [top, bottom).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Point {
    int32_t x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    int32_t width = 0, height = 0;
    friend constexpr bool operator==(Size, Size) = default;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr int64_t area() const { return empty() ? 0 : int64_t(width) * height; }
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    static constexpr Rect FromPointSize(Point p, Size s) { return {p.x, p.y, p.x + s.width, p.y + s.height}; }
    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr Point origin() const { return {left, top}; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr Rect intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        return r.empty() ? Rect{} : r;
    }
    constexpr Rect offset(Point d) const { return {left + d.x, top + d.y, right + d.x, bottom + d.y}; }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect united(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
};

// A view of 5-5-5 pixels: `pitch` pixels from one row to the next, drawing limited to `clip`
// (always inside [0, width) x [0, height)).
struct Surface16 {
    uint16_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitch = 0;  // in pixels
    Rect clip;

    Surface16() = default;
    Surface16(uint16_t* p, int32_t w, int32_t h, int32_t pitchPixels)
        : pixels(p), width(w), height(h), pitch(pitchPixels), clip{0, 0, w, h} {}

    Size size() const { return {width, height}; }
    Rect bounds() const { return {0, 0, width, height}; }
    bool valid() const { return pixels && width > 0 && height > 0 && pitch >= width; }
    // The clip as far as it lies on the surface; empty for a surface without pixels.
    Rect drawableClip() const { return valid() ? clip.intersect(bounds()) : Rect{}; }
    uint16_t* row(int32_t y) const { return pixels + ptrdiff_t(y) * pitch; }
    uint16_t& at(Point p) const { return pixels[ptrdiff_t(p.y) * pitch + p.x]; }

    // The same pixels with a smaller clip (the intersection with the current one).
    Surface16 clipped(const Rect& r) const {
        Surface16 s = *this;
        s.clip = clip.intersect(r);
        return s;
    }
    // A view of the rectangle r (cut to the surface) whose own (0, 0) is r's top-left corner; the
    // clip carries over, moved.
    Surface16 subsurface(const Rect& r) const {
        Rect c = r.intersect(bounds());
        Surface16 s;
        if (c.empty() || !pixels) return s;
        s.pixels = pixels + ptrdiff_t(c.top) * pitch + c.left;
        s.width = c.width();
        s.height = c.height();
        s.pitch = pitch;
        s.clip = clip.intersect(c).offset({-c.left, -c.top});
        return s;
    }
};

// A surface that owns its pixels (zeroed on creation; pitch == width).
class OwnedSurface16 {
  public:
    OwnedSurface16() = default;
    explicit OwnedSurface16(Size s) { resize(s); }
    ~OwnedSurface16();
    OwnedSurface16(const OwnedSurface16&) = default;
    OwnedSurface16& operator=(const OwnedSurface16&) = default;
    OwnedSurface16(OwnedSurface16&& o) noexcept;
    OwnedSurface16& operator=(OwnedSurface16&& o) noexcept;

    // Zeroed pixels of this size (large ones through pixel_memory.h; the size it has keeps its
    // memory); sizes that are not positive give an empty surface.
    void resize(Size s);
    Surface16 view() {
        return size_.empty() ? Surface16{} : Surface16(pixels_.data(), size_.width, size_.height, size_.width);
    }
    Size size() const { return size_; }
    uint16_t* data() { return pixels_.data(); }
    const uint16_t* data() const { return pixels_.data(); }
    size_t count() const { return pixels_.size(); }

  private:
    std::vector<uint16_t> pixels_;
    Size size_;
};
