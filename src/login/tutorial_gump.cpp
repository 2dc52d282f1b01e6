#include "login/tutorial_gump.h"

#include <algorithm>
#include <cstdio>

#include "controls/button_gump.h"
#include "core/app/mv_report.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "login/login_connect.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

namespace {

constexpr Size kTutorialScreen{640, 480};
constexpr int32_t kSkillTableSize = 49;  // skill numbers 0-48 have pictures skill01..skill49

CButtonGump* AddButton(CGump* parent, int32_t x, int32_t y, int32_t up, int32_t pressed, int32_t hover,
                       ButtonCallback callback) {
    auto* b = new CButtonGump(x, y, 0, CButtonGump::kPush, 0, callback, up, pressed, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, parent);
    return b;
}

CTutorialGump* TutorialOf(CGump* given) {
    if (auto* t = dynamic_cast<CTutorialGump*>(Login::state().tutorial.get())) return t;
    return given && !given->IsClosed() ? dynamic_cast<CTutorialGump*>(given) : nullptr;
}

// The request goes with the text style back at plain.
void SendFromTutorial() {
    UnicodeSetStyle(0);
    UnicodeSetStyle(0);
    SendCreateCharacter();
}

}  // namespace

CTutorialGump::CTutorialGump(int32_t first) : CGump(0, 0, nullptr, nullptr, 1, kTutorialScreen.width, kTutorialScreen.height) {
    debugName = "tutorial gump";
    page = std::clamp(first, 0, kPages - 1);
    RemakeBitmap(frames[0], uint16_t(kTutorialScreen.width), uint16_t(kTutorialScreen.height));
    // A page that is read covers every pixel; one that is not leaves the fill.
    if (!LoadPage(page))
        FillPixels(frames[0]->pixels.data(), frames[0]->pixels.size(),
                   GraphicManager::makePixel(kFillRed, kFillGreen, kFillBlue));

    panel = CButtonGump::FromRect(kPanel.left, kPanel.top, kPanel.right - 1, kPanel.bottom - 1, 0,
                                  CButtonGump::kPush, 0, nullptr, 0);
    panel->ownBitmaps = 1;
    // Every state of the panel shows the same frame: drawn once, copied to the others.
    for (auto& f : panel->frames) {
        RemakeBitmap(f, uint16_t(panel->width), uint16_t(panel->height));
        if (&f == &panel->frames[0])
            DrawGumpFrame(kPanelFrameArt, *f, true);
        else
            f->pixels = panel->frames[0]->pixels;
    }
    CGumpManager::AddGump(panel, this);
    nextArrow = AddButton(this, 610, 445, 5540, 5542, 5541, &BtnTutorialNext);
    backArrow = AddButton(this, 586, 445, 5537, 5539, 5538, &BtnTutorialPrev);
    skipButton = AddButton(this, 545, 445, 1153, 1155, 1154, &BtnTutorialDone);
    AddLoginLabel(this, 545, 412, 160, 30, kLabelFont, kLabelHue, kLabel);
}

CTutorialGump::~CTutorialGump() = default;

void CTutorialGump::OnClose() {
    if (Login::state().tutorial == handle()) Login::state().tutorial.reset();
}

std::string CTutorialGump::PageFile(int32_t p, const Login::CreationRequest& request) {
    if (p < 0 || p >= kPages) return {};
    const char* name = kPageNames[size_t(p)];
    char file[32];
    if (name[0] && name[1] == 0) {
        const int32_t skill = request.skills[size_t(name[0] - '1')].number;
        if (skill < 0 || skill >= kSkillTableSize) return {};
        std::snprintf(file, sizeof file, "skill%02d.tga", int(skill + 1));
        return file;
    }
    if (!name[0]) return {};
    std::snprintf(file, sizeof file, "%s.tga", name);
    return file;
}

bool CTutorialGump::LoadPage(int32_t p) {
    const std::string file = PageFile(p, Login::state().creation);
    if (file.empty()) return false;
    return LoadTGA(file, *frames[0]) == 1;
}

void CTutorialGump::Draw(const Rect& dirty) {
    if (visible) CGump::Draw(dirty);
}

bool CTutorialGump::HitTest(int32_t px, int32_t py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}

void CTutorialGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 0);
    grabX = px;
    grabY = py;
}

void CTutorialGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

void BtnTutorialNext(CGump* given) {
    CTutorialGump* t = TutorialOf(given);
    if (!t) return;
    if (t->finished) return SendFromTutorial();
    for (;;) {
        ++t->page;
        if (t->page >= CTutorialGump::kPages - 1 || !*CTutorialGump::kPageNames[size_t(t->page)]) {
            t->page = CTutorialGump::kPages - 1;
            t->finished = 1;
            return SendFromTutorial();
        }
        if (t->LoadPage(t->page)) return;
    }
}

void BtnTutorialPrev(CGump* given) {
    Login::State& s = Login::state();
    if (CGump* selection = s.charSelect.get(); selection && selection->visible) selection->visible = 0;
    CTutorialGump* t = TutorialOf(given);
    if (!t) return;
    while (t->page > 0) {
        --t->page;
        if (t->LoadPage(t->page)) return;
    }
    // On the first page (or nothing before it could be loaded): the map below is back.
    Login::DeleteScreen(s.tutorial);
    if (!t->IsClosed()) CGumpManager::DeleteGump(t);
}

void BtnTutorialDone(CGump*) { SendFromTutorial(); }
