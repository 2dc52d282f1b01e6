// The SDL video backend on SDL's dummy driver (the test environment sets it): the texture in each
// format, locked once at a time, and the window geometry as values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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
