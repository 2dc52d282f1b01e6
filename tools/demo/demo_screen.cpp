/*
 * Runs the gump manager on process-wide clock and video hooks that point at this object's own
 * members, so two screens alive at once would take over each other's hooks. The constructor
 * installs the hooks before it starts the managers. Fill writes straight into the shared frame,
 * and Present draws the gumps over it.
 */
#include "demo/demo_screen.h"

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "demo/demo_frame.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"

namespace demo {

HeadlessGumpScreen::HeadlessGumpScreen(const char* title, Size size, bool withMouse)
    : size_(size), withMouse_(withMouse) {
    g_settings = Settings{};
    g_settings.MouseThread = false;
    g_settings.UseToolTips = false;
    platform::SetClock(&clock_);
    platform::SetVideoBackend(&video_);
    ResetPresentationForTest();
    SetFillTestPattern(false);
    StartDemoManagers();
    CGumpManager::startup();
    if (withMouse_) MouseManager::startup();
    ok_ = video_.CreateWindow(title, size.width, size.height, false);
    if (ok_) {
        g_frame.size = size;
        CGumpManager::RecreateDrawContext();
        ok_ = CGumpManager::DrawContextReady();
    }
}

HeadlessGumpScreen::~HeadlessGumpScreen() {
    CGumpManager::shutdown();
    if (withMouse_) MouseManager::shutdown();
    StopDemoManagers();
    ResetPresentationForTest();
    // The hooks are cleared here because the members they point at are destroyed right after this
    // body.
    platform::SetVideoBackend(nullptr);
    platform::SetClock(nullptr);
}

void HeadlessGumpScreen::Fill(uint16_t colour) {
    const size_t n = size_t(size_.width) * size_t(size_.height);
    // The surface's own count bounds the loop too, so a smaller buffer than size_ is not overrun.
    for (size_t i = 0; i < n && i < g_frame.surface.count(); ++i) g_frame.surface.data()[i] = colour;
    g_frame.ringStart = 0;
    MarkFrameChanged();
}

std::vector<uint16_t> HeadlessGumpScreen::Present() {
    CGumpManager::DrawAllGumps({0, 0, size_.width, size_.height}, 1);
    return video_.Picture();
}

void HeadlessGumpScreen::CloseAll() {
    CGumpManager::KillFocus();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

}  // namespace demo
