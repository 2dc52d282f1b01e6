// Presentation: the ring unroll of both paths, the 5-5-5 to 5-6-5 conversion on the way to the
// texture, lost textures, the full-screen display modes, the screen copy of the cursor timer,
// and the pixel-row helpers.
#include "core/gfx/presentation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/bitmap16.h"
#include "platform/video_headless.h"

namespace {

// The picture the ring rule gives: pixel (i, j) is buffer pixel (start + w*i + j) mod (w*h).
std::vector<uint16_t> Expected(const std::vector<uint16_t>& buf, int w, int h, int64_t ringStart, int ox, int oy) {
    std::vector<uint16_t> pic(buf.size());
    const int64_t total = int64_t(w) * h;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            int64_t n = (ringStart - int64_t(w) * oy - ox + int64_t(w) * i + j) % total;
            if (n < 0) n += total;
            pic[size_t(i) * w + j] = buf[size_t(n)];
        }
    return pic;
}

std::vector<uint16_t> Numbered(int w, int h) {
    std::vector<uint16_t> b(size_t(w) * h);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint16_t(i + 1);
    return b;
}

// Unroll onto a surface whose rows are longer than the picture; returns the packed picture.
std::vector<uint16_t> Unroll(bool rectangles, const std::vector<uint16_t>& buf, int w, int h, int64_t start,
                             bool to565 = false) {
    const int pitch = w + 3;
    std::vector<uint16_t> surface(size_t(pitch) * h, 0xBEEF);
    const auto target = AsTarget(Surface16(surface.data(), w, h, pitch),
                                 to565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555);
    const Surface16 frame(const_cast<uint16_t*>(buf.data()), w, h, w);
    if (rectangles)
        UnrollRectangles(target, frame, start);
    else
        UnrollRuns(target, frame, start);
    std::vector<uint16_t> pic;
    for (int y = 0; y < h; ++y) {
        pic.insert(pic.end(), surface.begin() + y * pitch, surface.begin() + y * pitch + w);
        for (int x = w; x < pitch; ++x) EXPECT_EQ(surface[size_t(y) * pitch + x], 0xBEEF) << "wrote past a row";
    }
    return pic;
}

TEST(RingUnroll, NamedCasesOnBothPaths) {
    const int w = 8, h = 4;
    const auto buf = Numbered(w, h);
    struct Case {
        const char* what;
        int64_t ringStart;
        int ox, oy;
    };
    const Case cases[] = {
        {"start 0", 0, 0, 0},
        {"one row", w, 0, 0},
        {"mid-row", w + 3, 0, 0},
        {"last pixel", int64_t(w) * h - 1, 0, 0},
        {"offsets", 0, 2, 1},
        {"offsets and start", 2 * w + 5, 3, 2},
        {"negative offsets", 5, -3, -1},
        // More than one whole frame below zero: a single raise by one frame would stay negative.
        {"offsets beyond a frame", 3, 1, 3 * h},
        {"start beyond a frame", 5 * int64_t(w) * h + 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t start = PictureRingStart(c.ringStart, {w, h}, {c.ox, c.oy});
        ASSERT_GE(start, 0);
        ASSERT_LT(start, int64_t(w) * h);
        const auto want = Expected(buf, w, h, c.ringStart, c.ox, c.oy);
        EXPECT_EQ(Unroll(true, buf, w, h, start), want);
        EXPECT_EQ(Unroll(false, buf, w, h, start), want);
    }
    // The named edge cases, spelled out.
    auto oneRow = Unroll(true, buf, w, h, w);
    EXPECT_EQ(oneRow[0], buf[w]);  // first picture row from buffer row 1
    EXPECT_EQ(oneRow[size_t(w) * (h - 1)], buf[0]);  // last picture row from buffer row 0
    auto mid = Unroll(true, buf, w, h, 3);
    EXPECT_EQ(mid[w - 3], buf[w]);  // right part of row 0 from the start of buffer row 1
    EXPECT_EQ(mid[size_t(w) * (h - 1) + (w - 3)], buf[0]);  // last row's right part from buffer row 0
}

TEST(RingUnroll, BothPathsAgreeOnRandomStarts) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        const int w = 4 * int(1 + rng() % 6), h = int(1 + rng() % 7);
        const auto buf = Numbered(w, h);
        const int64_t start = int64_t(rng() % uint32_t(w * h));
        ASSERT_EQ(Unroll(true, buf, w, h, start, true), Unroll(false, buf, w, h, start, true)) << w << "x" << h;
    }
}

TEST(PixelConversion, FiveFiveFiveToFiveSixFive) {
    struct Case {
        uint16_t in, out;
    };
    const Case cases[] = {{0x7fff, 0xffc0 | 0x001f}, {0x001f, 0x001f}, {0x7c00, 0xf800},
                          {0x03e0, 0x07c0},          {0x0000, 0x0000}, {0x8000, 0x0000}};
    for (const Case& c : cases) EXPECT_EQ(Pixel555To565(c.in), c.out) << std::hex << c.in;
    // CopyRows555To565 splits the run at the surface's rows.
    const int w = 4, pitch = 6;
    std::vector<uint16_t> frame = {0x7fff, 0x001f, 0x7c00, 0x03e0, 0x7fff, 0x7c00};
    std::vector<uint16_t> surface(size_t(pitch) * 3, 0);
    CopyRows555To565(AsTarget(Surface16(surface.data(), w, 3, pitch)), Surface16(frame.data(), w, 2, w), 2, 0, 6);
    EXPECT_EQ(surface[2], 0xffdf);
    EXPECT_EQ(surface[3], 0x001f);
    EXPECT_EQ(surface[4], 0);  // past the frame width: not written
    EXPECT_EQ(surface[pitch], 0xf800);  // continues on the next row
    EXPECT_EQ(surface[pitch + 3], 0xf800);
}

class PresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        g_settings.MouseThread = false;
        ResetPresentationForTest();
        SetFillTestPattern(false);
        platform::SetVideoBackend(&video);
        video.extraPitch = 5;
        ASSERT_TRUE(video.CreateWindow("t", 640, 480, true));
    }
    void TearDown() override {
        ResetPresentationForTest();
        platform::SetVideoBackend(nullptr);
    }
    void MakeFrame(int w, int h) {
        g_frame.size = {w, h};
        CreateFrameBuffer();
        ASSERT_TRUE(g_frame.exists());
        for (int i = 0; i < w * h; ++i) g_frame.surface.data()[i] = uint16_t((i * 7) & 0x7fff);
        MarkFrameChanged();
    }
    std::vector<uint16_t> Buffer() const {
        return std::vector<uint16_t>(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count());
    }
    platform::HeadlessVideo video;
};

// A frame rebuilt at the size it has is cleared where it is, ring start and all; another size
// gets a new, cleared frame.
TEST_F(PresentTest, FrameRebuiltAtItsSizeIsClearedInPlace) {
    MakeFrame(64, 32);
    g_frame.ringStart = 100;
    const uint16_t* before = g_frame.surface.data();
    CreateFrameBuffer();
    EXPECT_EQ(g_frame.surface.data(), before);
    EXPECT_EQ(g_frame.ringStart, 0);
    EXPECT_EQ(Buffer(), std::vector<uint16_t>(64 * 32, 0));
    MakeFrame(48, 40);
    g_frame.size = {40, 48};
    CreateFrameBuffer();
    EXPECT_EQ(g_frame.surface.size(), (Size{40, 48}));
    EXPECT_EQ(Buffer(), std::vector<uint16_t>(40 * 48, 0));
}

TEST_F(PresentTest, WindowPathShowsTheRingOnTheTexture) {
    MakeFrame(64, 32);
    g_frame.ringStart = 64 * 5 + 17;
    g_gameAreaOffset = {3, 2};
    PresentFrame();
    EXPECT_EQ(video.presents, 1);
    EXPECT_EQ(video.texFormat, platform::PixelFormat::Rgb555);
    EXPECT_EQ(video.Picture(), Expected(Buffer(), 64, 32, g_frame.ringStart, 3, 2));
}

TEST_F(PresentTest, Use565ConvertsOnlyOnTheWayToTheTexture) {
    g_settings.use565 = true;
    MakeFrame(16, 8);
    const auto before = Buffer();
    PresentFrame();
    EXPECT_EQ(video.texFormat, platform::PixelFormat::Rgb565);
    auto want = Expected(before, 16, 8, 0, 0, 0);
    for (auto& p : want) p = Pixel555To565(p);
    EXPECT_EQ(video.Picture(), want);
    EXPECT_EQ(Buffer(), before);  // the frame buffer itself stays 5-5-5
}

TEST_F(PresentTest, LostTextureIsMadeAgainAndTheFrameSkipped) {
    MakeFrame(16, 8);
    PresentFrame();
    const int made = video.texturesMade;
    video.loseTextureOnNextLock = true;
    g_frame.surface.data()[3] ^= 1;
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(video.presents, 1);
    EXPECT_EQ(video.texturesMade, made + 1);
    PresentFrame();
    EXPECT_EQ(video.presents, 2);
    // A reset reported by the video layer also makes it again.
    OnTexturesLost();
    PresentFrame();
    EXPECT_EQ(video.texturesMade, made + 2);
    EXPECT_EQ(video.presents, 3);
}

// Counts the frame hooks and answers the in-game flag.
struct CountingHost : PresentationHost {
    int polls = 0, ends = 0;
    bool inGame = false;
    void pollCursorPos() override { ++polls; }
    void endFrame() override { ++ends; }
    bool isInGame() override { return inGame; }
};

TEST_F(PresentTest, NoFrameBufferPresentsNothing) {
    CountingHost host;
    SetPresentationHost(&host);
    PresentFrame();
    EXPECT_EQ(video.presents, 0);
    EXPECT_EQ(host.polls, 1);
    EXPECT_EQ(host.ends, 0);
    MakeFrame(8, 4);
    PresentFrame();
    EXPECT_EQ(host.ends, 1);
    SetPresentationHost(nullptr);
}

TEST_F(PresentTest, FullScreenModesAndTheirRunPathGiveTheSamePicture) {
    struct Case {
        bool inGame;
        const char* res;
        int w, h;
    };
    const Case cases[] = {{false, "800x600", 640, 480},
                          {true, "800x600", 800, 600},
                          {true, "1024x768", 640, 480},
                          {true, "junk", 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.res);
        g_settings.FullScreenRes = c.res;
        CountingHost host;
        host.inGame = c.inGame;
        SetPresentationHost(&host);
        StartDirectDraw();
        SetPresentationHost(nullptr);
        ASSERT_TRUE(GetDisplayState().fullScreen);
        EXPECT_EQ(g_frame.size, (Size{c.w, c.h}));
        EXPECT_EQ(video.logicalW, c.w);
        for (int i = 0; i < c.w * c.h; ++i) g_frame.surface.data()[i] = uint16_t(i & 0x7fff);
        MarkFrameChanged();
        g_frame.ringStart = c.w * 7 + 11;
        PresentFrame();
        EXPECT_EQ(video.Picture(), Expected(Buffer(), c.w, c.h, g_frame.ringStart, 0, 0));
        StopDirectDraw();
        EXPECT_FALSE(GetDisplayState().fullScreen);
        EXPECT_FALSE(video.fullScreen);
    }
}

TEST_F(PresentTest, RefusedFullScreenLeavesTheFrameAlone) {
    MakeFrame(640, 480);
    video.refuseFullScreen = true;
    StartDirectDraw();
    EXPECT_FALSE(GetDisplayState().fullScreen);
    EXPECT_EQ(g_frame.size.width, 640);
}

TEST_F(PresentTest, CursorTimerComposesIntoTheScreenCopyAndTheMainLoopShowsIt) {
    g_settings.MouseThread = true;
    MakeFrame(16, 8);
    PresentScreenCopyIfFlagged();
    EXPECT_EQ(video.presents, 0);  // nothing presented yet, nothing flagged
    PresentFrame();
    EXPECT_EQ(video.presents, 1);
    PresentScreenCopyIfFlagged();
    EXPECT_EQ(video.presents, 1);
    ComposeOnScreenCopy([](const Surface16& copy) {
        ASSERT_EQ(copy.size(), (Size{16, 8}));
        copy.at({1, 1}) = 0x1234;
    });
    PresentScreenCopyIfFlagged();
    EXPECT_EQ(video.presents, 2);
    EXPECT_EQ(video.Picture()[17], 0x1234);
    EXPECT_NE(g_frame.surface.data()[17], 0x1234);  // the frame buffer is not touched
}

TEST_F(PresentTest, ClearGameViewWrapsRowsAtTheBufferEnd) {
    MakeFrame(8, 4);
    for (int i = 0; i < 32; ++i) g_frame.surface.data()[i] = 1;
    g_frame.ringStart = 3 * 8 + 4;  // row 3, column 4: the first row crosses the end
    ClearGameView({6, 2});
    std::vector<uint16_t> want(32, 1);
    for (int n : {28, 29, 30, 31, 0, 1, 4, 5, 6, 7, 8, 9}) want[size_t(n)] = 0;
    EXPECT_EQ(Buffer(), want);
    ClearBackBuffer();
    EXPECT_EQ(Buffer(), std::vector<uint16_t>(32, 0));
}

const uint16_t kHueColours[32] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                                  116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};

TEST(HueGreyRow, GreyPixelsTakeTheHueEntrysColourByRed) {
    SetHueColourSource([](int32_t entry) -> const uint16_t* { return entry == 4 ? kHueColours : nullptr; });
    const uint16_t grey10 = (10 << 10) | (10 << 5) | 10, red = 0x7c00;
    const uint16_t src[] = {0, grey10, red, 0x7fff};
    uint16_t dst[] = {9, 9, 9, 9};
    HueGreyRow(dst, src, 4, 4);
    EXPECT_EQ(dst[0], 9);  // transparent leaves the target
    EXPECT_EQ(dst[1], 110);
    EXPECT_EQ(dst[2], red);
    EXPECT_EQ(dst[3], 131);
    uint16_t none[] = {9, 9, 9, 9};
    HueGreyRow(none, src, 4, 5);  // no such entry: copied
    EXPECT_EQ(none[1], grey10);
    SetHueColourSource(nullptr);
}

TEST(FrameBitmaps, SizesAndClippedBlits) {
    EXPECT_EQ(CreateFrameDIB({0, 10}).size(), Size{});
    EXPECT_EQ(CreateFrameDIB({100000, 10}).size(), Size{});
    OwnedSurface16 bmp = CreateFrameDIB({4, 3});
    ASSERT_EQ(bmp.size(), (Size{4, 3}));
    uint16_t* px = bmp.data();
    for (int i = 0; i < 12; ++i) px[i] = uint16_t(i + 1);
    std::vector<uint16_t> target(5 * 4, 0);
    const Surface16 t(target.data(), 5, 4, 5);
    BlitBitmap(t, {3, 2}, bmp.view(), Rect{0, 0, 4, 3});  // runs off the right and bottom
    EXPECT_EQ(target[2 * 5 + 3], 1);
    EXPECT_EQ(target[2 * 5 + 4], 2);
    EXPECT_EQ(target[3 * 5 + 3], 5);
    BlitBitmap(t, {-1, -1}, bmp.view(), Rect{0, 0, 4, 3});  // runs off the left and top
    EXPECT_EQ(target[0], 6);
    BlitBitmap(t, {0, 0}, bmp.view(), Rect{3, 2, 13, 12});  // source rectangle past the bitmap
    EXPECT_EQ(target[0], 12);
    EXPECT_EQ(target[1], 7);  // only the one pixel inside the bitmap was copied
}

// The frame is uploaded only when something changed; a lost texture, a new frame and an expose
// still show it.
TEST_F(PresentTest, UnchangedFrameIsNotUploadedAgain) {
    MakeFrame(16, 8);
    EXPECT_TRUE(FrameChanged());
    PresentFrame();
    EXPECT_EQ(video.uploads, 1);
    EXPECT_FALSE(FrameChanged());
    PresentFrame();
    PresentFrame();
    EXPECT_EQ(video.uploads, 1);
    EXPECT_EQ(video.presents, 1);

    struct Change {
        const char* what;
        std::function<void()> act;
        int uploads, presents;  // added by the next PresentFrame
    };
    const Change changes[] = {
        {"drawn into",
         [] {
             g_frame.surface.data()[5] ^= 1;
             MarkFrameChanged();
         },
         1, 1},
        {"ring start moved", [] { g_frame.ringStart += 3; }, 1, 1},
        {"game-area offset moved", [] { g_gameAreaOffset.x += 1; }, 1, 1},
        {"game view cleared",
         [] {
             ClearGameView({4, 2});
         },
         1, 1},
        {"back buffer cleared", [] { ClearBackBuffer(); }, 1, 1},
        {"textures lost", [] { OnTexturesLost(); }, 1, 1},
        {"exposed: shown again, not uploaded", [] { OnWindowExposed(); }, 0, 1},
        {"use565 switched", [] { g_settings.use565 = true; }, 1, 1},
        {"rebuilt (resize)",
         [] {
             g_frame.size = {20, 8};
             RecreateDrawContext();
         },
         1, 1},
        {"nothing", [] {}, 0, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int uploads = video.uploads, presents = video.presents;
        c.act();
        EXPECT_EQ(FrameChanged(), c.presents != 0);
        PresentFrame();
        EXPECT_EQ(video.uploads - uploads, c.uploads);
        EXPECT_EQ(video.presents - presents, c.presents);
        EXPECT_FALSE(FrameChanged());
    }
}

TEST_F(PresentTest, TextureLostOnLockIsUploadedOnTheNextFrameWithoutAChange) {
    MakeFrame(16, 8);
    video.loseTextureOnNextLock = true;
    PresentFrame();  // the lock fails: nothing shown, the texture made again
    EXPECT_EQ(video.uploads, 0);
    EXPECT_TRUE(FrameChanged());
    PresentFrame();
    EXPECT_EQ(video.uploads, 1);
    EXPECT_EQ(video.Picture(), Buffer());
}

TEST_F(PresentTest, ScreenCopyIsNotUnrolledAgainWhileTheFrameStands) {
    g_settings.MouseThread = true;
    MakeFrame(16, 8);
    PresentFrame();
    ComposeOnScreenCopy([](const Surface16& copy) { copy.at({2, 0}) = 0x0abc; });  // the cursor
    PresentFrame();  // the frame did not change: the copy (with the cursor) goes up as it is
    EXPECT_EQ(video.uploads, 2);
    EXPECT_EQ(video.Picture()[2], 0x0abc);
    PresentFrame();
    EXPECT_EQ(video.uploads, 2);
    MarkFrameChanged();  // drawn again the same: the copy and its cursor stand
    PresentFrame();
    EXPECT_EQ(video.uploads, 2);
    g_frame.surface.data()[9] ^= 1;
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(video.Picture(), Buffer());
}

// The windows are composed over the scene at every step: a frame drawn again the same goes
// nowhere, and one that changed in some rows uploads only those rows (the picture stays whole).
TEST_F(PresentTest, FrameDrawnAgainTheSameIsNotUploadedAndAChangeUploadsOnlyItsRows) {
    MakeFrame(16, 8);
    PresentFrame();
    ASSERT_EQ(video.uploads, 1);
    for (int i = 0; i < 3; ++i) {
        MarkFrameChanged();
        PresentFrame();
    }
    EXPECT_EQ(video.uploads, 1);
    EXPECT_EQ(video.presents, 1);

    g_frame.surface.data()[3 * 16 + 2] ^= 0x10;
    g_frame.surface.data()[5 * 16 + 15] ^= 0x10;
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(video.uploads, 2);
    EXPECT_EQ(video.presents, 2);
    EXPECT_EQ(video.lockY, 3);
    EXPECT_EQ(video.lockH, 3);
    EXPECT_EQ(video.lockW, 16);
    EXPECT_EQ(video.Picture(), Buffer());

    // A moved ring start moves every row; a moved start that shows the same picture does not.
    g_frame.ringStart = 16 * 2 + 5;
    PresentFrame();
    EXPECT_EQ(video.uploads, 3);
    EXPECT_EQ(video.lockH, 8);
    EXPECT_EQ(video.Picture(), Expected(Buffer(), 16, 8, g_frame.ringStart, 0, 0));
    FillPixels(g_frame.surface.data(), size_t(g_frame.surface.count()), 0x0421);
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(video.uploads, 4);
    g_frame.ringStart = 7;
    PresentFrame();
    EXPECT_EQ(video.uploads, 4);
    EXPECT_FALSE(FrameChanged());
}

// While every drawing names its rectangle only their united rectangle is compared and uploaded
// (columns too); a drawing that names none, or a moved ring start, compares the whole picture.
// The ring start puts the picture's wrap inside the named rectangle's rows.
TEST_F(PresentTest, NamedAreasAloneAreComparedUnlessADrawingSaidNothingOfWhere) {
    MakeFrame(16, 8);
    g_frame.ringStart = 16 * 4 + 9;
    PresentFrame();
    ASSERT_EQ(video.uploads, 1);
    const auto expected = [&] { return Expected(Buffer(), 16, 8, g_frame.ringStart, 0, 0); };
    // Screen pixel (x, y) of the ring picture.
    const auto pixel = [&](int x, int y) -> uint16_t& {
        return g_frame.surface.data()[(g_frame.ringStart + y * 16 + x) % (16 * 8)];
    };

    // One more upload, of the rectangle `lock`, and the picture whole.
    int uploads = 1;
    const auto uploaded = [&](const Rect& lock) {
        EXPECT_EQ(video.uploads, ++uploads);
        EXPECT_EQ((Rect{video.lockX, video.lockY, video.lockX + video.lockW, video.lockY + video.lockH}), lock);
        EXPECT_EQ(video.Picture(), expected());
    };

    pixel(2, 3) ^= 0x10;
    pixel(12, 5) ^= 0x10;
    MarkFrameAreaChanged(Rect{1, 2, 4, 4});
    MarkFrameAreaChanged(Rect{10, 5, 14, 7});
    PresentFrame();
    uploaded(Rect{1, 3, 14, 6});

    // Named areas drawn again the same: nothing goes up.
    MarkFrameAreaChanged(Rect{0, 0, 16, 8});
    PresentFrame();
    EXPECT_EQ(video.uploads, uploads);

    // Each area is compared on its own: edges drawn the same at the top and the bottom do not
    // widen a change between them.
    pixel(6, 4) ^= 0x10;
    MarkFrameAreaChanged(Rect{0, 0, 16, 1});
    MarkFrameAreaChanged(Rect{5, 3, 7, 5});
    MarkFrameAreaChanged(Rect{0, 7, 16, 8});
    PresentFrame();
    uploaded(Rect{5, 4, 7, 5});

    // Beside a named area, a drawing that said nothing of where: its row is found anyway.
    pixel(0, 7) ^= 0x10;
    MarkFrameAreaChanged(Rect{1, 2, 4, 4});
    MarkFrameChanged();
    PresentFrame();
    uploaded(Rect{0, 7, 16, 8});

    // A moved ring start with a named area: every row may differ.
    g_frame.ringStart = 3;
    MarkFrameAreaChanged(Rect{1, 2, 4, 4});
    PresentFrame();
    EXPECT_EQ(video.uploads, ++uploads);
    EXPECT_EQ(video.Picture(), expected());
    EXPECT_FALSE(FrameChanged());
}

// The 32-bit texture (what the SDL renderers take natively): each channel widened to 8 bits.
TEST_F(PresentTest, Xrgb8888TextureGetsTheWidenedPicture) {
    video.preferred = platform::PixelFormat::Xrgb8888;
    MakeFrame(36, 5);  // a row longer than the conversion's block, and a tail
    g_frame.ringStart = 36 * 2 + 7;
    PresentFrame();
    ASSERT_EQ(video.texFormat, platform::PixelFormat::Xrgb8888);
    std::vector<uint32_t> want;
    for (uint16_t p : Expected(Buffer(), 36, 5, g_frame.ringStart, 0, 0)) want.push_back(Pixel555ToXrgb8888(p));
    EXPECT_EQ(video.PictureXrgb8888(), want);
    struct Case {
        uint16_t in;
        uint32_t out;
    };
    const Case cases[] = {{0x7fff, 0x00ffffff}, {0x0000, 0},          {0x7c00, 0x00ff0000}, {0x03e0, 0x0000ff00},
                          {0x001f, 0x000000ff}, {0x0421, 0x00080808}, {0x8000, 0}};
    for (const Case& c : cases) EXPECT_EQ(Pixel555ToXrgb8888(c.in), c.out) << std::hex << c.in;
}

// The picture on the texture equals the frame through the ring, in every texture format, with
// and without the cursor timer's screen copy: after a whole upload, after a rectangle of the frame
// was drawn into, and after the timer composed into a rectangle of the screen copy.
TEST_F(PresentTest, PresentedPixelsEqualTheFrameForWholeAndPartChanges) {
    using platform::PixelFormat;
    constexpr int w = 48, h = 10;  // rows longer than the conversion's block, with a tail
    struct Case {
        PixelFormat format;
        bool mouseThread;
        int32_t ringStart;
        Point offset;
    };
    std::vector<Case> cases;
    for (PixelFormat f : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Xrgb8888})
        for (bool timer : {false, true}) {
            cases.push_back({f, timer, 0, {}});
            cases.push_back({f, timer, w * 3 + 17, {}});  // mid-row: the ring in four pieces
            cases.push_back({f, timer, w * h - 1, {5, 2}});  // the last pixel, moved by the game area
        }
    auto shown = [this]() -> std::vector<uint32_t> {
        if (video.texFormat == PixelFormat::Xrgb8888) return video.PictureXrgb8888();
        const std::vector<uint16_t> p = video.Picture();
        return std::vector<uint32_t>(p.begin(), p.end());
    };
    auto as = [](PixelFormat f, const std::vector<uint16_t>& picture) {
        std::vector<uint32_t> out;
        for (uint16_t p : picture)
            out.push_back(f == PixelFormat::Xrgb8888 ? Pixel555ToXrgb8888(p)
                          : f == PixelFormat::Rgb565 ? Pixel555To565(p)
                                                     : p);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " timer " << c.mouseThread << " start "
                                        << c.ringStart);
        ResetPresentationForTest();
        SetFillTestPattern(false);
        g_settings.MouseThread = c.mouseThread;
        g_settings.use565 = c.format == PixelFormat::Rgb565;
        video.preferred = c.format == PixelFormat::Rgb565 ? PixelFormat::Rgb555 : c.format;
        MakeFrame(w, h);
        g_frame.ringStart = c.ringStart;
        g_gameAreaOffset = c.offset;
        PresentFrame();
        ASSERT_EQ(video.texFormat, c.format);
        EXPECT_EQ(shown(), as(c.format, Expected(Buffer(), w, h, c.ringStart, c.offset.x, c.offset.y))) << "whole";

        // A rectangle of the frame drawn into, across the buffer's end.
        for (int y = 8; y < 10; ++y)
            for (int x = 40; x < 48; ++x) g_frame.surface.data()[y * w + x] = uint16_t(0x7000 + x + y);
        for (int x = 0; x < 6; ++x) g_frame.surface.data()[x] = 0x0123;
        MarkFrameChanged();
        PresentFrame();
        EXPECT_EQ(shown(), as(c.format, Expected(Buffer(), w, h, c.ringStart, c.offset.x, c.offset.y))) << "part";

        if (!c.mouseThread) continue;
        // The timer's change to a rectangle of the screen copy (picture order).
        std::vector<uint16_t> picture = Expected(Buffer(), w, h, c.ringStart, c.offset.x, c.offset.y);
        ComposeOnScreenCopy([&picture](const Surface16& copy) {
            for (int y = 3; y < 7; ++y)
                for (int x = 30; x < 46; ++x) {
                    copy.at({x, y}) = uint16_t(0x1111 + x * y);
                    picture[size_t(y) * w + size_t(x)] = uint16_t(0x1111 + x * y);
                }
        });
        PresentScreenCopyIfFlagged();
        EXPECT_EQ(shown(), as(c.format, picture)) << "timer";
    }
}

// The same through the SDL backend (the dummy driver's software renderer, where an 8888 picture
// of the window's size is written straight into the window's surface): what the desktop gets is
// the frame through a wrapped ring, after a whole upload and after the timer's rectangle.
TEST(PresentSdl, ShownPictureEqualsTheFrameWholeAndInARectangle) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    constexpr int w = 80, h = 30;
    g_settings = Settings{};
    g_settings.MouseThread = true;
    ResetPresentationForTest();
    SetFillTestPattern(false);
    platform::VideoBackend& v = platform::Video();
    ASSERT_TRUE(v.CreateWindow("t", w, h, false));
    g_frame.size = {w, h};
    CreateFrameBuffer();
    ASSERT_TRUE(g_frame.exists());
    for (int i = 0; i < w * h; ++i) g_frame.surface.data()[i] = uint16_t((i * 2654435761u) >> 17) & 0x7fff;
    g_frame.ringStart = w * 11 + 37;
    MarkFrameChanged();
    std::vector<uint16_t> picture = Expected(
        std::vector<uint16_t>(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count()), w, h,
        g_frame.ringStart, 0, 0);
    auto wrongPixels = [&] {
        std::vector<uint32_t> px;
        int sw = 0, sh = 0;
        if (!v.ReadShownPicture(&px, &sw, &sh) || sw != w || sh != h) return -1;
        int wrong = 0;
        for (size_t i = 0; i < picture.size(); ++i) wrong += (px[i] & 0xffffff) != Pixel555ToXrgb8888(picture[i]);
        return wrong;
    };
    PresentFrame();
    EXPECT_EQ(wrongPixels(), 0) << "whole";
    ComposeOnScreenCopyRect([&picture](const Surface16& copy) {
        for (int y = 4; y < 19; ++y)
            for (int x = 50; x < 77; ++x) {
                copy.at({x, y}) = uint16_t(0x1234 + x * y);
                picture[size_t(y) * w + size_t(x)] = uint16_t(0x1234 + x * y);
            }
        return Rect{50, 4, 77, 19};
    });
    PresentScreenCopyIfFlagged();
    EXPECT_EQ(wrongPixels(), 0) << "rectangle";
    ResetPresentationForTest();
    v.DestroyWindow();
    g_settings = Settings{};
}

// PresentRingArea against the ring rule for areas of the picture: whole, inside, across the
// ring's wrap and cut to the frame; on a packed frame and on one whose rows are longer.
TEST(RingArea, WritesThePicturesRectangleFromTheRingInOnePass) {
    const int w = 40, h = 6;
    struct Case {
        const char* what;
        int64_t start;
        Rect area;
    };
    const Case cases[] = {
        {"whole, start 0", 0, {0, 0, w, h}},
        {"whole, mid-row", w * 2 + 13, {0, 0, w, h}},
        {"inside", w * 2 + 13, {5, 1, 37, 4}},
        {"rows across the buffer end", w * 4 + 30, {3, 1, 39, 3}},
        {"last pixel", int64_t(w) * h - 1, {0, 0, w, h}},
        {"cut to the frame", 7, {-3, 4, w + 5, h + 2}},
    };
    for (int pitch : {w, w + 7}) {
        std::vector<uint16_t> pixels(size_t(pitch) * h, 0xBEEF), packed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y) * pitch + x] = uint16_t(y * w + x + 1);
        for (int i = 0; i < w * h; ++i) packed.push_back(uint16_t(i + 1));
        const Surface16 frame(pixels.data(), w, h, pitch);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", pitch " << pitch);
            const Rect a = c.area.intersect({0, 0, w, h});
            const auto want = Expected(packed, w, h, c.start, 0, 0);
            std::vector<uint32_t> out(size_t(a.width() + 2) * a.height(), 0xDEADBEEF);
            const platform::TexturePixels t{out.data(), a.width(), a.height(), (a.width() + 2) * 4,
                                            platform::PixelFormat::Xrgb8888};
            OwnedSurface16 copy(Size{w, h});
            const Surface16 cv = copy.view();
            PresentRingArea(t, frame, c.start, c.area, &cv);
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const uint16_t p = want[size_t(a.top + y) * w + size_t(a.left + x)];
                    ASSERT_EQ(out[size_t(y) * (a.width() + 2) + x], Pixel555ToXrgb8888(p)) << x << "," << y;
                    ASSERT_EQ(copy.view().at({a.left + x, a.top + y}), p) << x << "," << y;
                }
                ASSERT_EQ(out[size_t(y) * (a.width() + 2) + a.width()], 0xDEADBEEFu) << "wrote past a row";
            }
        }
    }
}

// The timer's rectangle alone goes up while the texture holds the picture; after the texture was
// lost the whole copy does.
TEST_F(PresentTest, TimerUploadsOnlyTheRectangleItChanged) {
    g_settings.MouseThread = true;
    video.preferred = platform::PixelFormat::Xrgb8888;
    MakeFrame(48, 10);
    g_frame.ringStart = 48 * 3 + 5;
    PresentFrame();
    auto compose = [](Rect r) {
        ComposeOnScreenCopyRect([r](const Surface16& copy) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) copy.at({x, y}) = uint16_t(0x0421 * (x % 7));
            return r;
        });
    };
    auto copyPicture = [] {
        std::vector<uint32_t> p;
        ComposeOnScreenCopyRect([&p](const Surface16& copy) {
            for (int y = 0; y < copy.height; ++y)
                for (int x = 0; x < copy.width; ++x) p.push_back(Pixel555ToXrgb8888(copy.at({x, y})));
            return Rect{};
        });
        return p;
    };
    compose({10, 2, 20, 6});
    compose({30, 5, 34, 9});  // two changes before the upload: their bounding rectangle
    PresentScreenCopyIfFlagged();
    EXPECT_EQ((Rect{video.lockX, video.lockY, video.lockX + video.lockW, video.lockY + video.lockH}),
              (Rect{10, 2, 34, 9}));
    EXPECT_EQ(video.PictureXrgb8888(), copyPicture());
    PresentScreenCopyIfFlagged();  // nothing changed since: no upload
    const int uploads = video.uploads;
    PresentScreenCopyIfFlagged();
    EXPECT_EQ(video.uploads, uploads);

    compose({0, 0, 3, 3});
    PresentFrame();  // the frame stands: the main loop takes the timer's rectangle the same way
    EXPECT_EQ(video.lockW * video.lockH, 9);
    EXPECT_EQ(video.PictureXrgb8888(), copyPicture());

    OnTexturesLost();
    compose({1, 1, 2, 2});
    PresentScreenCopyIfFlagged();  // a new texture takes the whole copy
    EXPECT_EQ(video.lockW * video.lockH, 48 * 10);
    EXPECT_EQ(video.PictureXrgb8888(), copyPicture());
}

}  // namespace
