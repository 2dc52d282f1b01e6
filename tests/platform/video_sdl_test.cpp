// The SDL video backend on SDL's dummy driver (the test environment sets it): the texture in each
// format, locked once at a time, and the window geometry as values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/video.h"

namespace {

using platform::PixelFormat;

TEST(SdlVideo, TextureOfEachFormatLocksOnceAndPresents) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<platform::VideoBackend> v = platform::CreateSdlVideoBackend();
    EXPECT_FALSE(v->LockTexture().valid());  // no window, no texture
    ASSERT_TRUE(v->CreateWindow("t", 96, 40, false));
    EXPECT_EQ(v->GetClientSize().width, 96);
    EXPECT_EQ(v->GetClientSize().height, 40);
    ASSERT_TRUE(v->GetMousePosition().has_value());
    for (PixelFormat f : {PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Xrgb8888}) {
        SCOPED_TRACE(static_cast<int>(f));
        ASSERT_TRUE(v->CreateTexture(96, 40, f));
        const platform::TexturePixels t = v->LockTexture();
        ASSERT_TRUE(t.valid());
        EXPECT_EQ(t.format, f);
        EXPECT_EQ(t.width, 96);
        EXPECT_EQ(t.height, 40);
        EXPECT_GE(t.pitchBytes, 96 * platform::BytesPerPixel(f));
        EXPECT_FALSE(v->LockTexture().valid());  // already locked
        static_cast<uint8_t*>(t.pixels)[t.pitchBytes * 39 + 95] = 0xff;  // the last row is there
        v->UnlockTexture();
        v->Present();
        EXPECT_TRUE(v->LockTexture().valid());
        v->UnlockTexture();
    }
    v->DestroyWindow();
    EXPECT_FALSE(v->GetMousePosition().has_value());
    EXPECT_FALSE(v->LockTexture().valid());
}

// What the desktop gets is what was written, for whole and part uploads and shows again, in a
// window of the texture's size (where the software renderer lends the window's own pixels) and
// in a larger one (where the texture is copied to the top-left and the rest cleared).
TEST(SdlVideo, ShownPictureIsWhatWasWrittenWholeAndInParts) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<platform::VideoBackend> v = platform::CreateSdlVideoBackend();
    constexpr int kW = 96, kH = 40;
    ASSERT_TRUE(v->CreateWindow("t", kW, kH, false));
    auto pattern = [](int x, int y) { return uint32_t(x * 0x020301 + y * 0x030105) & 0xffffff; };
    std::vector<uint32_t> want(size_t(kW) * kH);
    auto write = [&](const platform::TexturePixels& t, int x0, int y0, uint32_t salt) {
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const uint32_t c = (pattern(x0 + x, y0 + y) ^ salt) & 0xffffff;
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t.pixels) + ptrdiff_t(y) * t.pitchBytes)[x] = c;
                want[size_t(y0 + y) * kW + size_t(x0 + x)] = c;
            }
    };
    auto shown = [&](int windowW, int windowH) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(v->ReadShownPicture(&px, &w, &h));
        EXPECT_EQ(w, windowW);
        EXPECT_EQ(h, windowH);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t expect = x < kW && y < kH ? want[size_t(y) * kW + size_t(x)] : 0;
                wrong += (px[size_t(y) * size_t(w) + size_t(x)] & 0xffffff) != expect;
            }
        return wrong;
    };
    platform::VideoEvent e;
    const struct Case {
        const char* name;
        int windowW, windowH;
    } cases[] = {{"window of the texture's size", kW, kH}, {"larger window", kW + 24, kH + 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->SetClientSize(c.windowW, c.windowH);
        while (v->PollEvent(&e)) {}
        ASSERT_TRUE(v->CreateTexture(kW, kH, PixelFormat::Xrgb8888));
        platform::TexturePixels t = v->LockTexture();
        ASSERT_TRUE(t.valid());
        write(t, 0, 0, 0);
        v->UnlockTexture();
        v->Present();
        EXPECT_EQ(shown(c.windowW, c.windowH), 0);
        t = v->LockTextureArea(10, 5, 20, 7);
        ASSERT_TRUE(t.valid());
        EXPECT_EQ(t.width, 20);
        write(t, 10, 5, 0xffffff);
        v->UnlockTexture();
        v->Present();
        EXPECT_EQ(shown(c.windowW, c.windowH), 0);
        v->Present();  // shown again (exposed) without an upload
        EXPECT_EQ(shown(c.windowW, c.windowH), 0);
    }
    v->DestroyWindow();
}

// Events the program makes wait behind the desktop's and come out of the same queue; once a
// made mouse event is read, the mouse is where it put it.
TEST(SdlVideo, MadeEventsComeThroughTheQueueAndMoveTheMouse) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<platform::VideoBackend> v = platform::CreateSdlVideoBackend();
    ASSERT_TRUE(v->CreateWindow("t", 96, 40, false));
    platform::VideoEvent e;
    while (v->PollEvent(&e)) {}
    EXPECT_FALSE(v->WaitEvent(0));
    platform::VideoEvent key;
    key.kind = platform::VideoEvent::Kind::KeyDown;
    key.key.virtualKey = platform::vk::Up;
    key.key.ctrl = true;
    platform::VideoEvent click;
    click.kind = platform::VideoEvent::Kind::ButtonDown;
    click.button = platform::MouseButton::Right;
    click.x = 61, click.y = 17;
    v->InjectEvent(key);
    v->InjectEvent(click);
    EXPECT_TRUE(v->WaitEvent(0));
    ASSERT_TRUE(v->PollEvent(&e));
    EXPECT_EQ(e.kind, platform::VideoEvent::Kind::KeyDown);
    EXPECT_EQ(e.key.virtualKey, platform::vk::Up);
    EXPECT_TRUE(e.key.ctrl);
    ASSERT_TRUE(v->PollEvent(&e));
    EXPECT_EQ(e.kind, platform::VideoEvent::Kind::ButtonDown);
    EXPECT_EQ(e.button, platform::MouseButton::Right);
    ASSERT_TRUE(v->GetMousePosition().has_value());
    EXPECT_EQ(v->GetMousePosition()->x, 61);
    EXPECT_EQ(v->GetMousePosition()->y, 17);
    EXPECT_FALSE(v->PollEvent(&e));
    v->DestroyWindow();
}

}  // namespace
