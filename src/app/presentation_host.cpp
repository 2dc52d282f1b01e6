#include "app/presentation_host.h"

#include <cstring>
#include <vector>

#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "drive/auto_login.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/mouse_manager.h"
#include "input/speech_throttle.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "scene/death_fade.h"
#include "scene/view_buffer.h"
#include "world/targeting.h"

namespace {

// The view buffer's invalidation and the in-game flag belong to modules
// still to come (scrolling view buffer, login state); until each exists its call
// keeps presentation's default, and the override goes here when it does.
class AppPresentationHost final : public PresentationHost {
  public:
    // The software cursor goes into the frame just before it is shown and out again after.
    void pollCursorPos() override { MouseManager::PollCursorPos(); }
    // The shown frame still holds the windows here: the unattended run's pictures are taken.
    void endFrame() override {
        AutoLogin::FramePresentedWithCursor();
        MouseManager::EndFrame();
        AutoLogin::FramePresented();
    }
    // The gump manager's save buffer follows the frame buffer it re-makes.
    void recreateDrawContext() override { CGumpManager::RecreateDrawContext(); }
    // A new frame buffer: the view rectangle is taken anew and the whole view drawn again.
    void invalidateView() override { SceneView::ResetView(); }
    bool isInGame() override { return g_inGame; }
};

// The draw step: the scene's dirty parts (or the death fade), then all gumps over the whole
// frame, presented.
class GumpOverlay final : public GraphicManager::OverlayDrawer {
  public:
    void drawAndPresent() override {
        DeathFade::DrawScene();
        RedrawInputLine();  // the frame counter's line, before the gumps draw
        CGumpManager::DrawAllGumps(Rect{0, 0, g_frame.size.width, g_frame.size.height}, 1);
    }
};

// The typed commands' way to the wire and to the target mode.
class AppCommandOutput final : public CommandOutput {
  public:
    void sendTextCommand(int commandType, const char* text) override {
        std::vector<uint8_t> message(std::strlen(text) + 16);
        const size_t n = PacketManager::buildTextCommand(message.data(), message.size(), uint8_t(commandType), text,
                                                         std::strlen(text));
        if (n && g_clientSock) g_clientSock->sendPacket(message.data(), n);
    }
    void beginTarget() override {
        ResetCursor(39);
        EnterTargetMode();
        MouseManager::SetCursorKind(19);  // the target cursor
        SetTargetReply(&OnCommandTarget);
    }
    void endTarget() override {
        if (GetTargetReply() == &OnCommandTarget) SetTargetReply(nullptr);
        LeaveTargetMode();
        MouseManager::SetCursorKind(17);  // the pointer
    }
};

AppPresentationHost g_host;
GumpOverlay g_overlay;
AppCommandOutput g_commandOutput;

}  // namespace

void InstallPresentationHost() {
    SetPresentationHost(&g_host);
    GraphicManager::SetOverlayDrawer(&g_overlay);
    SetCommandOutput(&g_commandOutput);
}
