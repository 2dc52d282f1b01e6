// The movie's video output: the format from the screen's masks, the dispatch by frame kind, the
// placement of a frame on the screen surface under every placement flag, the swap and the close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forge/movie_encoder_palette.h"
#include "movie/movie_video.h"
#include "support/canvas.h"
#include "support/test_env.h"

namespace {

using namespace movie;

// Init has to turn each usable set of masks into bit counts and shifts, and s.ready has to agree
// with what it returns. Masks that are contiguous and disjoint can still be refused, as the 24-bit
// and 12-bit rows show.
TEST(MovieVideoInit, FormatFromTheMasks) {
    struct Case {
        const char* name;
        uint32_t red, green, blue;
        bool ok;
        // The values run bits, shifts, mask, depth. For 5-6-5, red 0xF800 is 5 bits from bit 11,
        // green 0x07E0 is 6 bits from bit 5 and blue 0x001F is 5 bits from bit 0, so the mask is
        // 0xFFFF and the depth 5 + 6 + 5 = 16.
        MoviePixelFormat want;
    } const cases[] = {
        {"5-5-5", 0x7C00, 0x03E0, 0x001F, true, {5, 5, 5, 10, 5, 0, 0x7FFF, 15}},
        {"5-6-5", 0xF800, 0x07E0, 0x001F, true, {5, 6, 5, 11, 5, 0, 0xFFFF, 16}},
        {"blue high", 0x001F, 0x03E0, 0x7C00, true, {5, 5, 5, 0, 5, 10, 0x7FFF, 15}},
        {"8-bit (no masks)", 0, 0, 0, false, {}},
        {"overlapping", 0xF800, 0x0FE0, 0x001F, false, {}},
        {"not contiguous", 0x7C00, 0x02E0, 0x001F, false, {}},
        {"24-bit", 0xFF0000, 0x00FF00, 0x0000FF, false, {}},
        {"12-bit", 0x0F00, 0x00F0, 0x000F, false, {}},
    };
    // Two of the refused rows differ from a good one by a single bit: 0x0FE0 shares bit 11 with
    // red 0xF800, and 0x02E0 is 0x03E0 with bit 8 missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieOptions o;
        MovieVideoState s;
        o.screenRedMask = c.red;
        o.screenGreenMask = c.green;
        o.screenBlueMask = c.blue;
        EXPECT_EQ(MovieVideo::Init(o, s), c.ok);
        EXPECT_EQ(s.ready, c.ok);
        if (!c.ok) continue;
        const MoviePixelFormat& f = o.format;
        EXPECT_EQ(std::vector<int>({f.redBits, f.greenBits, f.blueBits, f.redShift, f.greenShift, f.blueShift, f.depth}),
                  std::vector<int>({c.want.redBits, c.want.greenBits, c.want.blueBits, c.want.redShift,
                                    c.want.greenShift, c.want.blueShift, c.want.depth}));
        EXPECT_EQ(f.mask, c.want.mask);
    }
}

// Without kColourLevel, Init replaces the caller's level of 40 with 100; with the flag the 40
// stays. The masks keep their defaults here, which Init accepts.
TEST(MovieVideoInit, ColourLevelAndSoundOnly) {
    MovieOptions o;
    MovieVideoState s;
    o.colourLevel = 40;
    ASSERT_TRUE(MovieVideo::Init(o, s));
    EXPECT_EQ(o.colourLevel, 100);
    MovieOptions own;
    MovieVideoState s2;
    own.flags = kColourLevel;
    own.colourLevel = 40;
    ASSERT_TRUE(MovieVideo::Init(own, s2));
    EXPECT_EQ(own.colourLevel, 40);
    MovieOptions sound;
    MovieVideoState s3;
    sound.soundOnly = 1;
    EXPECT_FALSE(MovieVideo::Init(sound, s3));
    // Eight bytes of 1 make a valid kind 3 header of 257 x 257, so the refusal has to come from
    // the failed Init and not from the payload.
    EXPECT_FALSE(MovieVideo::RenderFrame(sound, s3, 3, std::vector<uint8_t>(8, 1)));
}

// A key frame of w x h whose picture changes along both axes.
std::vector<uint8_t> PatternKey(int32_t w, int32_t h) {
    forge::KeyFrameSymbols k;
    k.width = uint16_t(w);
    k.height = uint16_t(h);
    // The green value wraps at 256: entry 52 gets 260 - 256 = 4.
    for (int i = 0; i < 256; ++i) k.palette.push_back({uint8_t(i), uint8_t(i * 5), uint8_t(255 - i)});
    std::vector<uint8_t> picture(size_t(w) * size_t(h));
    // The index grows by 1 to the right and by 3 downwards, modulo 256, so a frame read with the
    // wrong pitch or with its axes exchanged gives other indices. Pixel (10, 2) holds 16, and
    // (300, 0) holds 44.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) picture[size_t(y * w + x)] = uint8_t(x + 3 * y);
    k.commands = forge::CompressPicture(picture);
    return forge::WriteKeyFrame(k);
}

// Where the frame lands for each placement flag, and which of its lines are drawn. The expected
// rectangle is written out; rows: every line, every second line (0x20), or each line twice (0x10).
TEST(MovieVideoPresent, PlacementFlags) {
    enum Rows { kStretch, kEven, kDouble };
    // A size or offset counts only when its flag is set, so the 99 in "moved down only" must have
    // no effect. Centring uses the final size: a width of 100 doubled to 200 starts at (640 - 200)
    // / 2 = 220, and a 640 x 480 picture on a 400 x 300 screen starts at (-120, -90).
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t screenW, screenH;
        int32_t destW, destH, frameX, frameY;
        Rect lands;
        Rows rows;
    } const cases[] = {
        {"at the corner", 0, 640, 480, 0, 0, 0, 0, {0, 0, 320, 240}, kStretch},
        {"centred", kCentreX | kCentreY, 640, 480, 0, 0, 0, 0, {160, 120, 480, 360}, kStretch},
        {"centred across only", kCentreX, 640, 480, 0, 0, 0, 0, {160, 0, 480, 240}, kStretch},
        {"centred and moved", kCentreX | kCentreY | kAddFrameX | kAddFrameY, 640, 480, 0, 0, 10, -5,
         {170, 115, 490, 355}, kStretch},
        {"moved down only", kAddFrameY, 640, 480, 0, 0, 99, 30, {0, 30, 320, 270}, kStretch},
        {"0x40 + 0x20 fills 640 x 480, every second line", kDoubleWidth | kLineSkip, 640, 480, 0, 0, 0, 0,
         {0, 0, 640, 480}, kEven},
        {"0x40 + 0x10 doubles every line", kDoubleWidth | kLineDouble, 640, 480, 0, 0, 0, 0, {0, 0, 640, 480}, kDouble},
        {"0x10 and 0x20: every second line", kLineDouble | kLineSkip, 640, 480, 0, 0, 0, 0, {0, 0, 320, 480}, kEven},
        {"stretched to the record's size", kDestWidth | kDestHeight, 640, 480, 480, 360, 0, 0, {0, 0, 480, 360},
         kStretch},
        {"shrunk across, doubled", kDestWidth | kDoubleWidth | kCentreX, 640, 480, 100, 0, 0, 0, {220, 0, 420, 240},
         kStretch},
        {"a client under 640 x 480 clips", kDoubleWidth | kLineSkip | kCentreX | kCentreY, 400, 300, 0, 0, 0, 0,
         {-120, -90, 520, 390}, kEven},
        {"off the screen", kAddFrameX, 640, 480, 0, 0, 5000, 0, {5000, 0, 5320, 240}, kStretch},
        {"far above", kAddFrameY, 640, 480, 0, 0, 0, -2147483000, {0, -2147483000, 320, -2147482760}, kStretch},
    };
    // Pixels that Present must leave alone have to keep this value, including the odd lines inside
    // the rectangle in the kEven cases.
    constexpr uint16_t kUntouched = 0x4321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::Canvas canvas(c.screenW, c.screenH, kUntouched);
        MovieOptions o;
        MovieVideoState s;
        o.flags = c.flags;
        o.screen = canvas.surface();
        o.destWidth = c.destW;
        o.destHeight = c.destH;
        o.frameX = c.frameX;
        o.frameY = c.frameY;
        ASSERT_TRUE(MovieVideo::Init(o, s));
        ASSERT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(320, 240)));
        MovieVideo::Present(o, s);
        // kDoubleWidth already doubles the surface's width, so srcW is 640 with it and 320
        // without. The height stays at 240, because lines are doubled or skipped only when the
        // frame is presented.
        const int32_t srcW = s.surfaceWidth, srcH = 240;
        auto source = [&](int32_t x, int32_t y) {
            uint16_t v;
            // The surface is stored as bytes and its pitch counts bytes, so x is scaled by 2 while
            // the pitch is not.
            std::memcpy(&v, s.surfaces[0].data() + size_t(y) * size_t(s.surfacePitch) + size_t(x) * 2, 2);
            return v;
        };
        const Rect screen{0, 0, c.screenW, c.screenH};
        // A rectangle wholly off the screen gives an empty intersection, and then the whole canvas
        // must stay untouched.
        const Rect drawn = c.lands.intersect(screen);
        int bad = 0;
        for (int32_t y = 0; y < c.screenH; ++y) {
            for (int32_t x = 0; x < c.screenW; ++x) {
                uint16_t want = kUntouched;
                if (drawn.contains({x, y})) {
                    const int64_t r = int64_t(y) - c.lands.top, col = int64_t(x) - c.lands.left;
                    // The division rounds down: for 320 pixels stretched to 480, column 3 reads
                    // source column 2 and column 479 reads 319.
                    const int32_t sx = int32_t(col * srcW / c.lands.width());
                    if (c.rows == kStretch) want = source(sx, int32_t(r * srcH / c.lands.height()));
                    else if (c.rows == kDouble || r % 2 == 0) want = source(sx, int32_t(r / 2));
                }
                // The counter moves only on a mismatch, so a broken case reports its first three
                // pixels instead of flooding the output.
                if (canvas.at(x, y) != want && bad++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") holds " << canvas.at(x, y) << ", not " << want;
            }
        }
        canvas.expectUnchangedOutside(drawn, kUntouched, c.name);
    }
}

TEST(MovieVideoPresent, CallerBuffersAreNotPresented) {
    mvtest::Canvas canvas(64, 32, 7);
    std::vector<uint16_t> buffers[2] = {std::vector<uint16_t>(320 * 240), std::vector<uint16_t>(320 * 240)};
    MovieOptions o;
    MovieVideoState s;
    o.flags = kCallerBuffers;
    o.screen = canvas.surface();
    o.callerBuffers[0] = buffers[0].data();
    o.callerBuffers[1] = buffers[1].data();
    ASSERT_TRUE(MovieVideo::Init(o, s));
    ASSERT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(320, 240)));
    MovieVideo::Present(o, s);
    // The empty rectangle excuses no pixel, so the whole canvas must still hold 7.
    canvas.expectUnchangedOutside({}, 7, "caller buffers");
    EXPECT_TRUE(s.surfaces[0].empty());
    // The swap exchanges the caller's buffers: the next frame goes into the other one.
    MovieVideo::SwapSurfaces(o, s);
    EXPECT_EQ(o.callerBuffers[0], buffers[1].data());
    EXPECT_EQ(o.callerBuffers[1], buffers[0].data());
    ASSERT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(320, 240)));
    // Both buffers began as zeros and got the same picture. They are equal only if the second
    // frame went into the buffer that the first one left alone.
    EXPECT_EQ(buffers[0], buffers[1]);
}

// Kinds 3 and 4 read their 8-byte header (size, quality, kind 4's flags) and make the surfaces;
// the decoders get the payload after it.
TEST(MovieVideoRender, BlockKindsReadTheirHeader) {
    // Width and height are little-endian: 0x40, 1 is 320, and 0x01, 0x08 is 2049, one past the
    // limit. Byte 4 is the quality, limited to 100. Kind 4 keeps the low two bits of the last
    // byte, so 0xFF gives 3, while kind 3 leaves the flags at 0.
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<uint8_t> payload;
        bool drawn;
        int32_t quality;
        uint8_t kind4Flags;
        const char* log;
    } const cases[] = {
        {"kind 3", 3, {0x40, 1, 240, 0, 55, 9, 9, 0xFF}, true, 55, 0, nullptr},
        {"kind 4, quality clamped", 4, {0x40, 1, 240, 0, 200, 0, 0, 0xFF}, true, 100, 3, nullptr},
        {"header cut", 4, {0x40, 1, 240, 0, 55, 0, 0}, false, 0, 0, "8-byte header"},
        {"width 0", 3, {0, 0, 240, 0, 55, 0, 0, 0}, false, 0, 0, "outside 1..2048"},
        {"height 2049", 3, {0x40, 1, 0x01, 0x08, 55, 0, 0, 0}, false, 0, 0, "outside 1..2048"},
        {"kind 0", 0, {0x40, 1, 240, 0, 55, 0, 0, 0}, false, 0, 0, "unknown kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieOptions o;
        MovieVideoState s;
        o.flags = kDoubleWidth;
        ASSERT_TRUE(MovieVideo::Init(o, s));
        // Starting from the opposite of the expected result makes the check fail if the lambda
        // never assigns it.
        bool drawn = !c.drawn;
        const std::string log = mvtest::LogDuring([&] { drawn = MovieVideo::RenderFrame(o, s, c.kind, c.payload); });
        EXPECT_EQ(drawn, c.drawn);
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        if (!c.drawn) {
            // A refused header must be caught before any surface is made.
            EXPECT_TRUE(s.surfaces[0].empty());
            continue;
        }
        EXPECT_EQ(o.frameWidth, 320);
        EXPECT_EQ(o.frameHeight, 240);
        // The doubled width shows in the surface and not in frameWidth: 320 * 2 = 640 pixels of 2
        // bytes give a pitch of 1280.
        EXPECT_EQ(s.surfaceWidth, 640);
        EXPECT_EQ(s.surfacePitch, 1280);
        EXPECT_EQ(s.surfaces[1].size(), size_t(1280) * 240);
        EXPECT_EQ(s.quality, c.quality);
        EXPECT_EQ(s.kind4Flags, c.kind4Flags);
    }
}

TEST(MovieVideoRender, CallerBuffersTooSmallAreNotWritten) {
    std::vector<uint16_t> buffers[2] = {std::vector<uint16_t>(100, 9), std::vector<uint16_t>(100, 9)};
    MovieOptions o;
    MovieVideoState s;
    o.flags = kCallerBuffers;
    o.callerBuffers[0] = buffers[0].data();
    o.callerBuffers[1] = buffers[1].data();
    // The limit is in bytes: 100 pixels of 2 bytes. An 11 x 10 frame needs 220 and is refused,
    // while 10 x 10 needs exactly 200 and fits.
    o.callerBufferBytes = 200;
    ASSERT_TRUE(MovieVideo::Init(o, s));
    EXPECT_FALSE(MovieVideo::RenderFrame(o, s, 1, PatternKey(11, 10)));
    EXPECT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(10, 10)));
    for (uint16_t v : buffers[1]) ASSERT_EQ(v, 9);
    // Both buffers must be present, even though a frame is drawn only into the first.
    o.callerBuffers[1] = nullptr;
    EXPECT_FALSE(MovieVideo::RenderFrame(o, s, 1, PatternKey(10, 10)));
}

TEST(MovieVideoShutdown, ReleasesAndForgets) {
    MovieOptions o;
    MovieVideoState s;
    ASSERT_TRUE(MovieVideo::Init(o, s));
    ASSERT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(32, 16)));
    const uint8_t* back = s.surfaces[0].data();
    MovieVideo::SwapSurfaces(o, s);
    // The same address in the other slot shows that the swap exchanges the storage and copies no
    // pixels.
    EXPECT_EQ(s.surfaces[1].data(), back);
    MovieVideo::Shutdown(o, s);
    EXPECT_FALSE(s.ready);
    EXPECT_TRUE(s.surfaces[0].empty() && s.surfaces[1].empty());
    EXPECT_FALSE(s.pictures.keyFrameSeen());
    // After Shutdown, frames are refused until Init has run again.
    EXPECT_FALSE(MovieVideo::RenderFrame(o, s, 1, PatternKey(32, 16)));
    MovieVideo::Shutdown(o, s);  // twice is harmless
    // A new movie in the same state makes its surfaces afresh, at its own size.
    ASSERT_TRUE(MovieVideo::Init(o, s));
    ASSERT_TRUE(MovieVideo::RenderFrame(o, s, 1, PatternKey(64, 16)));
    EXPECT_EQ(s.surfaceWidth, 64);
}

}  // namespace
