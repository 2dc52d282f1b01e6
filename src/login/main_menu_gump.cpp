/*
 * Builds the login screen as one parent window: the constructor switches the display size, paints
 * the background once into frames[0], then adds the login panel and the buttons as children.
 * Afterwards the menu mostly passes things on: OK goes to the panel, and ticks go to the children.
 * The panel is known by two handles, the private one and the one in the login state, and closing
 * has to take the shared one back.
 */
#include "login/main_menu_gump.h"

#include "controls/input_control_gump.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "login/acct_login_gump.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "scene/view_buffer.h"

namespace {
constexpr Size kMenuScreen{640, 480};
}  // namespace

CMainMenuGump::CMainMenuGump() : CGump(0, 0, nullptr, nullptr, 1, kMenuScreen.width, kMenuScreen.height) {
    debugName = "MainMenu gump";
    gumpArt = kArt;

    // Out of the game: the display takes the login screen's size.
    g_inGame = false;
    GraphicManager::setGameplayWindowPixelWidthAndHeight(kMenuScreen.width, kMenuScreen.height);
    SceneView::InvalidateView();
    // The size is set before full screen is left and entered again, so the display is re-entered
    // with the login size already in place.
    if (GetDisplayState().fullScreen) {
        LeaveFullScreen();
        EnterFullScreen();
    }
    CGumpManager::RecreateDrawContext();
    SetMainWindowRect({0, 0}, kMenuScreen);
    SceneView::InvalidateView();

    RemakeBitmap(frames[0], uint16_t(kMenuScreen.width), uint16_t(kMenuScreen.height));
    Bitmap16& frame = *frames[0];
    ClearGameView(GetGameViewSize());
    // Painting order is stacking order: the tiles come first, the title art goes over them and the
    // banner goes last.
    DrawTiledGump(kBackdropArt, frame);
    DrawGumpToBuffer(CopyPixels, kArt, {0, 0}, frame.pixels.data(), kMenuScreen);
    DrawGumpToBuffer(CopyPixels, kBannerArt, kBannerAt, frame.pixels.data(), kMenuScreen);

    auto* panel = new CAcctLoginGump();
    panel_ = GumpHandle(panel);
    Login::state().acctLogin = GumpHandle(panel);
    if (!g_settings.AcctID.empty()) {
        panel->accountField->SetText(g_settings.AcctID.c_str());
        panel->accountField->Redraw();
    }
    if (g_settings.RememberAcctPW) {
        panel->passwordField->SetText(g_settings.AcctPassword.c_str());
        panel->passwordField->Redraw();
    }
    CGumpManager::AddGump(panel, this);

    // The replay-intro button is the panel's only: AddReplayIntroButton skips this window.
    AddLoginScreenButtons(this);
}

CMainMenuGump::~CMainMenuGump() = default;

// The cast holds because panel_ is only ever given a CAcctLoginGump. Callers must check for null,
// as OnOK does.
CAcctLoginGump* CMainMenuGump::Panel() const { return static_cast<CAcctLoginGump*>(panel_.get()); }

void CMainMenuGump::Draw(const Rect& dirty) {
    if (!visible) return;
    CGump::Draw(dirty);
}

bool CMainMenuGump::HitTest(int32_t px, int32_t py) {
    // The right and bottom edges are outside: x 639 hits, x 640 does not.
    if (!visible || second) return false;
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CMainMenuGump::HandleLButtonDown(int32_t, int32_t) { BringToFront(this, 0); }
void CMainMenuGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CMainMenuGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

// The login reads the fields of the gump it is given, which only the panel has.
void CMainMenuGump::OnOK() {
    if (CAcctLoginGump* panel = Panel()) panel->OnOK();
}

uint32_t CMainMenuGump::MsUntilTickWork(uint32_t now) { return ChildrenMsUntilTickWork(now); }

void CMainMenuGump::Update() {
    for (CGump* c = firstChild; c;) {
        // The sibling is read before the child's Update, so the walk does not touch a child that
        // removes itself there.
        CGump* next = c->nextSibling;
        c->Update();
        c = next;
    }
}

void CMainMenuGump::OnClose() {
    if (CGump* f = first.get()) CGumpManager::DeleteGump(f);
    // Nothing may reach this menu or its panel once it has gone (a log-out after CloseAllGumps).
    Login::State& s = Login::state();
    // Each handle is cleared only while it still names this menu or its panel, so a newer menu
    // already stored there keeps its own.
    if (s.mainMenu == handle()) s.mainMenu.reset();
    if (s.acctLogin == panel_) s.acctLogin.reset();
}
