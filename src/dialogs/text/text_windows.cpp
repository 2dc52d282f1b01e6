/*
 * Connects the concrete text windows to the layers that open them through makers and interfaces.
 * InstallTextWindows hands over plain functions for the journal, the message box and the question,
 * and two objects that answer the death fade and clicks on barks. RemoveTextWindows puts null in
 * the same five places, so the two functions must be changed together.
 */
#include "dialogs/text/text_windows.h"

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/death_menu_gump.h"
#include "dialogs/text/text_gump.h"
#include "dialogs/text/waiting_gump.h"
#include "dialogs/text/yes_no_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "gumps/window_factory.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "scene/death_fade.h"
#include "scene/view_buffer.h"

namespace {

CGump* MakeJournal(const OpenRequest&) { return new CTextGump(0, 0); }

CGump* MakeMessageBox(const char* text, CGump* covered, int large, int logOutOnClose, const char16_t* wideText) {
    return new CWaitingGump(-1, -1, text, covered, 0, large, logOutOnClose, wideText);  // links itself
}

CGump* MakeQuestion(const char* text, WindowFactory::GumpCallback yes, WindowFactory::GumpCallback no, CGump* owner) {
    return new CYesNoGump(text, yes, no, owner);
}

class DeathWindows final : public DeathFade::DeathFadeWindows {
  public:
    void ShowDeadText() override {
        // The gump list owns it.
        auto* bark = new CBarkGump(nullptr, DeathFade::kDeadText, DeathFade::kDeadTextHue, DeathFade::kDeadTextFont,
                                   nullptr, false);
        // The bark's size is known only after its construction, so the centring follows it: a view
        // 640 wide and a bark 200 wide give x = 320 - 100 = 220.
        const Rect view = SceneView::ViewRect();
        bark->x = view.width() / 2 - bark->width / 2;
        bark->y = view.height() / 2 - bark->height / 2;
    }
    void OpenDeathMenu() override { DeathFade::OpenDeathMenu(); }
};
// Its address is what gets installed, so it has to outlive the installation; a local object would
// leave a dangling pointer.
DeathWindows g_deathWindows;

// What a click on a bark does in the game view.
class GameViewBarks final : public BarkGameView {
  public:
    void UseObject(CObj* speaker) override { DoubleClickObject(speaker); }
    void ConfirmTarget(uint32_t serial, TargetReply reply) override {
        ResetCursor(0);
        ConfirmCriminalTarget(serial, reply);
    }
    void ReleaseCapture(CGump* gump) override { MouseManager::ReleaseCaptureOf(gump); }
    // Looks the map gump up at each call and keeps no pointer to it; without a game view it
    // returns false and leaves x and y as they were.
    bool LastPressPoint(int32_t& x, int32_t& y) override {
        CMapGump* view = GameViewGump();
        if (!view) return false;
        x = view->grabX, y = view->grabY;
        return true;
    }
};
GameViewBarks g_gameViewBarks;

}  // namespace

void InstallTextWindows() {
    WindowFactory::SetMaker(OpenGumpArt::kJournal, &MakeJournal);
    WindowFactory::SetMessageBoxMaker(&MakeMessageBox);
    WindowFactory::SetQuestionMaker(&MakeQuestion);
    DeathFade::SetWindows(&g_deathWindows);
    SetBarkGameView(&g_gameViewBarks);
}

void RemoveTextWindows() {
    WindowFactory::SetMaker(OpenGumpArt::kJournal, nullptr);
    WindowFactory::SetMessageBoxMaker(nullptr);
    WindowFactory::SetQuestionMaker(nullptr);
    DeathFade::SetWindows(nullptr);
    SetBarkGameView(nullptr);
}
