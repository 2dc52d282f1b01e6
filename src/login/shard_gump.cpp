#include "login/shard_gump.h"

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/scroll_choice_gump.h"
#include "core/files/config.h"
#include "core/gfx/bitmap16.h"
#include "input/mouse_manager.h"
#include "login/login_actions.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

namespace {

constexpr Size kShardScreen{640, 480};

// The row of the table with that id (the first one), or null.
const Login::ServerRow* RowOf(int32_t id) {
    for (const Login::ServerRow& row : Login::state().servers)
        if (row.id == id) return &row;
    return nullptr;
}

// The road's server choice closes this window, and the list with it; its "Connecting... " box
// goes into the message box slot there.
void Choose(int32_t id) { Login::ChooseListedServer(id); }

}  // namespace

CShardGump::CShardGump() : CGump(0, 0, nullptr, nullptr, 1, kShardScreen.width, kShardScreen.height) {
    debugName = "Shard gump";
    CGumpManager::SetFocus(this);
    TakePreset();

    RemakeBitmap(frames[0], uint16_t(kShardScreen.width), uint16_t(kShardScreen.height));

    auto* list =
        new CScrollChoiceGump(this, kListArt, kListAt.x, kListAt.y, kListSize.width, kListSize.height, nullptr, 1, 0);
    list->closesOnRightClick = 0;
    list_ = GumpHandle(list);
    CGumpManager::AddGump(list, this);

    auto* backdrop = new CButtonGump(150, 390, 0, CButtonGump::kPush, 0, nullptr, kBackdropArt, kBackdropArt, 0);
    backdrop->hoverArt = kBackdropArt;
    CGumpManager::AddGump(backdrop, this);

    presetButton =
        new CButtonGump(160, 400, 0, CButtonGump::kPush, 0, &BtnShardSelectPreset, kPresetUp, kPresetPressed, 0);
    presetButton->hoverArt = kPresetHover;
    presetButton->tooltipNumber = 100015;
    CGumpManager::AddGump(presetButton, this);

    presetLabel_ = GumpHandle(AddLoginLabel(this, 240, 418, 160, 30, kLabelFont, kLabelHue, presetName.c_str()));

    nextArrow = new CButtonGump(610, 445, 0, CButtonGump::kPush, 0, &BtnShardSelectOK, 5540, 5542, 0);
    nextArrow->hoverArt = 5541;
    nextArrow->tooltipNumber = 100019;
    CGumpManager::AddGump(nextArrow, this);

    backArrow = new CButtonGump(586, 445, 0, CButtonGump::kPush, 0, &BtnShardSelectCancel, 5537, 5539, 0);
    backArrow->hoverArt = 5538;
    backArrow->tooltipNumber = 100018;
    CGumpManager::AddGump(backArrow, this);

    AddLoginLabel(this, 230, 60, 300, 30, kLabelFont, kLabelHue, "Select which shard to play on:");
}

CShardGump::~CShardGump() = default;

void CShardGump::TakePreset() {
    const std::vector<Login::ServerRow>& servers = Login::state().servers;
    const Login::ServerRow* preset = nullptr;
    for (const Login::ServerRow& row : servers)
        if (!row.name.empty() && row.id == g_settings.LastServerID) {
            preset = &row;
            break;
        }
    if (!preset && !servers.empty()) preset = &servers.front();
    presetIndex = preset ? preset->id : 0;
    presetName = preset ? preset->name : std::string();
}

void CShardGump::ResetForNewList() {
    CGumpManager::SetFocus(this);
    TakePreset();
    if (CGump* g = presetLabel_.get(); g && g->IsInputControlGump()) {
        auto* label = static_cast<CInputControlGump*>(g);
        label->SetText(presetName.c_str());
        label->Redraw();
    }
    if (CScrollChoiceGump* list = GetList()) {
        list->SetTitle("");
        list->markerIds = {-1, -1, -1};
        list->pressed = list->clickState = list->ignoreRelease = 0;
        list->hoverEntry = -1;
        list->cancelled = 1;
    }
    BringToFront(this, 1);
}

CScrollChoiceGump* CShardGump::GetList() { return static_cast<CScrollChoiceGump*>(list_.get()); }

void CShardGump::OnListChoice(int32_t id, const char*) { Choose(id); }

void CShardGump::SelectServer() {
    const Login::ServerRow* row = RowOf(presetIndex);
    if (row && !row->name.empty()) Choose(presetIndex);
}

void CShardGump::OnOK() { Choose(presetIndex); }

void CShardGump::OnKey(uint32_t key) {
    if (key == 13) OnOK();
}

bool CShardGump::HitTest(int32_t px, int32_t py) {
    return px >= 0 && py >= 0 && int64_t(px) < int64_t(width) + kHitExtraRight &&
           int64_t(py) < int64_t(height) + kHitExtraDown;
}

void CShardGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

void CShardGump::OnClose() {
    if (Login::state().shard == handle()) Login::state().shard.reset();
    if (CGumpManager::GetFocus() == this) CGumpManager::KillFocus();
}
