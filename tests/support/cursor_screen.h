// A small screen for the software cursor's tests: the forged cursor art readable, the headless
// video with a 64 x 48 frame of distinct pixels read from a ring start and a game-area offset,
// presentation's frame hooks on the mouse manager (as the program installs them), and the picture
// the screen should show with the peace pointer's hot spot at a mouse position. Tests of the
// game layer and above.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"
#include "input/mouse_manager.h"
#include "platform/video_headless.h"
#include "support/forged_gump_art.h"
#include "support/window_input.h"

namespace mvtest {

class CursorScreen {
  public:
    static constexpr Size kFrame{64, 48};

    explicit CursorScreen(bool mouseThread) {
        if (!art_.ok()) return;
        g_settings.MouseThread = mouseThread;
        ResetPresentationForTest();
        SetFillTestPattern(false);
        platform::SetVideoBackend(&video);
        ok_ = video.CreateWindow("t", kFrame.width, kFrame.height, true);
        SetPresentationHost(&host_);
        g_frame.size = kFrame;
        CreateFrameBuffer();
        ok_ = ok_ && g_frame.exists();
        if (!ok_) return;
        g_frame.ringStart = kFrame.width * 9 + 30;
        g_gameAreaOffset = {3, 2};
        for (size_t i = 0; i < g_frame.surface.count(); ++i) g_frame.surface.data()[i] = uint16_t(0x4000 | (i * 7));
        scene = Buffer();
        MouseManager::startup();
        MouseManager::LoadCursors();
        MouseManager::EnableCursor(1);
        MouseManager::SetCursorKind(MouseManager::kCursorPointer);  // outside the world: the pointer
    }
    ~CursorScreen() {
        MouseManager::shutdown();
        ResetPresentationForTest();
        g_gameAreaOffset = {};
        platform::SetVideoBackend(nullptr);
        g_settings = Settings{};
    }
    CursorScreen(const CursorScreen&) = delete;
    CursorScreen& operator=(const CursorScreen&) = delete;
    bool ok() const { return art_.ok() && ok_; }

    std::vector<uint16_t> Buffer() const {
        return std::vector<uint16_t>(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count());
    }
    // The pointer moves as the window's events report it.
    void MoveSystemMouse(Point p) {
        video.PushEvent(platform::VideoEvent::Kind::MouseMoved, p.x, p.y);
        PumpWindowMessages();
    }
    // The scene as presentation unrolls it, with the peace pointer (art 24691, its columns 1 to 22
    // and rows from 1) over it, its hot spot at the mouse.
    std::vector<uint16_t> Expected(Point mouse) const {
        OwnedSurface16 picture(kFrame);
        std::vector<uint16_t> s = scene;
        const Surface16 f(s.data(), kFrame.width, kFrame.height, kFrame.width);
        UnrollRectangles(AsTarget(picture.view()), f, PictureRingStart(g_frame.ringStart, kFrame, g_gameAreaOffset));
        const std::vector<uint8_t> bytes = forge::ForgedArt(24691);
        const ArtItem art{bytes.data(), uint32_t(bytes.size())};
        const Point at = mouse - Point{forge::kPointerHotSpot.x, forge::kPointerHotSpot.y};
        for (int32_t y = 1; y < forge::kCursorArtSize; ++y)
            for (int32_t x = 1; x < forge::kCursorArtSize - 1; ++x) {
                const Point p = at + Point{x, y};
                const uint16_t c = SkipDrawHandler::pixelAt(art, {x, y});
                if (c && picture.view().bounds().contains(p)) picture.view().at(p) = c;
            }
        return std::vector<uint16_t>(picture.data(), picture.data() + picture.count());
    }

    platform::HeadlessVideo video;
    std::vector<uint16_t> scene;  // the frame buffer as made

  private:
    // Presentation's frame hooks, as the program installs them.
    struct Host : PresentationHost {
        void pollCursorPos() override { MouseManager::PollCursorPos(); }
        void endFrame() override { MouseManager::EndFrame(); }
    };
    ForgedGumpArt art_;  // first: the data cache is open before the cursors load
    Host host_;
    bool ok_ = false;
};

}  // namespace mvtest
