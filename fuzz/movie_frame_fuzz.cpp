// Movie video frames through the video output: a set-up (double width, the caller's buffers or
// our surfaces, 5-5-5 or 5-6-5, the colour level, the placement flags and sizes), then frames of
// any kind with their payloads, each rendered, presented onto a screen and swapped. The caller's
// buffers and the screen sit between canaries, which must hold after every frame; our own
// surfaces are exact allocations the address sanitizer guards. What a file can make grow (the
// pictures, the motion and codebook stores, the surfaces) stays within its bound.
//
// Input: 4 set-up bytes, then frames of a kind byte, a 16-bit little-endian length and the payload
// (the last one takes what is left).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "movie/movie_video.h"

namespace {

constexpr size_t kCanaryBytes = 64;
constexpr uint8_t kCanary = 0xA5;
constexpr size_t kCallerBytes = 256 * 256 * 4;
constexpr int32_t kScreenW = 320, kScreenH = 200, kScreenBorder = 16;

struct Guarded {
    std::vector<uint8_t> bytes;
    explicit Guarded(size_t size) : bytes(size + 2 * kCanaryBytes, kCanary) {}
    uint8_t* inside() { return bytes.data() + kCanaryBytes; }
    void check(const char* what) const {
        for (size_t i = 0; i < kCanaryBytes; ++i)
            if (bytes[i] != kCanary || bytes[bytes.size() - 1 - i] != kCanary) {
                std::fprintf(stderr, "canary broken: %s\n", what);
                std::abort();
            }
    }
};

void Bound(const char* what, size_t value, size_t most) {
    if (value <= most) return;
    std::fprintf(stderr, "bound broken: %s is %zu, at most %zu\n", what, value, most);
    std::abort();
}

// The screen: kScreenW x kScreenH 16-bit pixels inside a border of canary pixels.
struct Screen {
    static constexpr int32_t kPitch = kScreenW + 2 * kScreenBorder;
    std::vector<uint16_t> px = std::vector<uint16_t>(size_t(kPitch) * (kScreenH + 2 * kScreenBorder), 0xA5A5);
    Surface16 surface() { return Surface16(&px[size_t(kScreenBorder) * kPitch + kScreenBorder], kScreenW, kScreenH, kPitch); }
    // The border only: the rows above and below the screen whole, and each screen row's two ends,
    // each run compared at once with a run of canary pixels.
    void check() const {
        static const std::vector<uint16_t> canaries(kPitch, 0xA5A5);
        const auto run = [&](int32_t x, int32_t y, int32_t n) {
            const uint16_t* at = &px[size_t(y) * kPitch + size_t(x)];
            if (std::memcmp(at, canaries.data(), size_t(n) * 2) == 0) return;
            int32_t i = 0;
            while (at[i] == 0xA5A5) ++i;
            std::fprintf(stderr, "canary broken: the screen's border at (%d, %d)\n", x + i, y);
            std::abort();
        };
        for (int32_t y = 0; y < kScreenH + 2 * kScreenBorder; ++y) {
            if (y < kScreenBorder || y >= kScreenBorder + kScreenH) {
                run(0, y, kPitch);
            } else {
                run(0, y, kScreenBorder);
                run(kScreenBorder + kScreenW, y, kScreenBorder);
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace movie;
    if (size < 4) return 0;
    static Guarded* buffers[2] = {new Guarded(kCallerBytes), new Guarded(kCallerBytes)};
    static Screen* screen = new Screen;
    const uint8_t setup = data[0], placement = data[1];
    MovieOptions o;
    o.flags = ((setup & 1) ? kDoubleWidth : 0) | ((setup & 2) ? kCallerBuffers : 0) | ((setup & 8) ? kColourLevel : 0);
    const uint32_t placementFlags[] = {kAddFrameX, kAddFrameY, kCentreX, kCentreY, kLineDouble, kLineSkip, kDestWidth, kDestHeight};
    for (int i = 0; i < 8; ++i)
        if (placement & (1 << i)) o.flags |= placementFlags[i];
    if (setup & 4) {
        o.screenRedMask = 0xF800;
        o.screenGreenMask = 0x07E0;
        o.screenBlueMask = 0x001F;
    }
    o.colourLevel = (setup >> 4) * 20;
    o.destWidth = data[2] * 3;
    o.destHeight = data[3] * 3;
    o.frameX = int8_t(data[2]) * 4;
    o.frameY = int8_t(data[3]) * 4;
    o.screen = screen->surface();
    if (o.flags & kCallerBuffers) {
        MovieVideo::FormatFromMasks(o.screenRedMask, o.screenGreenMask, o.screenBlueMask, &o.format);
        o.callerBuffers[0] = buffers[0]->inside();
        o.callerBuffers[1] = buffers[1]->inside();
        o.callerBufferBytes = kCallerBytes;
    }
    MovieVideoState s;
    if (!MovieVideo::Init(o, s)) std::abort();
    size_t at = 4;
    while (at < size) {
        const int32_t kind = data[at];
        size_t length = at + 3 <= size ? size_t(data[at + 1] | data[at + 2] << 8) : 0;
        at = std::min(at + 3, size);
        length = std::min(length, size - at);
        MovieVideo::RenderFrame(o, s, kind, std::span<const uint8_t>(data + at, length));
        at += length;
        MovieVideo::Present(o, s);
        buffers[0]->check("the caller's first buffer");
        buffers[1]->check("the caller's second buffer");
        screen->check();
        const PaletteFrameState& b = s.pictures;
        const size_t side = kMovieMaxFrameSide;
        Bound("a picture", b.current.size(), side * side + kPictureSlack);
        Bound("the block codes", b.codes.size(), (side / 4) * (side / 4));
        Bound("the motion store", b.motion.size(), 0xFFFF);
        Bound("the codebook", b.codebook.size(), size_t(2) * 0xFFFF * 16);
        Bound("a surface", s.surfaces[0].size(), side * 4 * side);
        MovieVideo::SwapSurfaces(o, s);
    }
    MovieVideo::Shutdown(o, s);
    return 0;
}
