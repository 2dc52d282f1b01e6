/*
 * Builds the dialog that renames or deletes one skill group, and the button that cycles a skill's
 * lock state. The dialog's buttons reach it through free callbacks, which check that the parent is
 * still an open dialog before calling Rename or Delete; both of those close the dialog. A group
 * change goes into the shared group table and is then saved. The lock button of the player's
 * window draws from the shared skill value table, so a changed entry shows at the next paint.
 */
#include "charwin/skill_group_gump.h"

#include "charwin/skill_groups.h"
#include "controls/input_control_gump.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "scene/view_buffer.h"

namespace {
constexpr int32_t kFrameArt = 5100, kFieldArt = 5210;
constexpr int32_t kRenameArt = 5050, kRenamePressed = 5051, kDeleteArt = 5052, kDeletePressed = 5053;
constexpr int32_t kFont = 1, kColour = 902;

// Button callbacks receive a plain CGump, so a null, closed or different window gives null here
// and the click does nothing.
CEditGroupGump* AsEdit(CGump* g) { return g && !g->IsClosed() ? dynamic_cast<CEditGroupGump*>(g) : nullptr; }
}  // namespace

CEditGroupGump::CEditGroupGump(int32_t group_)
    : CGump(0, 0, nullptr, nullptr, 1, kWidth, kHeight), group(group_) {
    debugName = "EditGroup gump";
    gumpArt = 5030;
    const Rect view = SceneView::ViewRect();
    // Centres the window in the scene view: a view 800 wide gives x = 400 - 100 = 300.
    x = view.width() / 2 - kWidth / 2;
    y = view.height() / 2 - kHeight / 2;
    if (!frames[0]) RemakeBitmap(frames[0], uint16_t(kWidth), uint16_t(kHeight));
    Bitmap16& frame = *frames[0];
    DrawGumpFrame(kFrameArt, frame, false);
    const Surface16 s = frame.view();
    FontManager::DrawString({20, 20}, kFont, kColour, "Group Name:", s);
    FontManager::DrawString({16, 70}, kFont, kColour, "Rename", s);
    FontManager::DrawString({84, 70}, kFont, kColour, "Delete", s);
    FontManager::DrawString({140, 70}, kFont, kColour, "Cancel", s);
    auto* input = CInputControlGump::FromArt(20, 28, 0, kFieldArt, 0, InputControl::kText, kMaxNameChars, kFont,
                                             kColour, 1, 0, 160);
    input->SetText(g_skillGroups.Name(group));
    input->SetCaret(input->textLength());
    input->Redraw();
    CGumpManager::AddGump(input, this);
    // Kept as a handle, because Rename looks the field up again later and copes with finding it
    // gone.
    field = input->handle();
    CGumpManager::AddGump(new CButtonGump(20, 80, 0, CButtonGump::kPush, 0, BtnEditGroupOK, kRenameArt, kRenamePressed, 0),
                          this);
    CGumpManager::AddGump(
        new CButtonGump(84, 80, 0, CButtonGump::kPush, 0, BtnEditGroupDelete, kDeleteArt, kDeletePressed, 0), this);
    CGumpManager::AddGump(new CButtonGump(144, 80, 0, CButtonGump::kPush, 0, BtnCloseGump, kDeleteArt, kDeletePressed, 0),
                          this);
    CGumpManager::SetFocus(input);
}

bool CEditGroupGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CEditGroupGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 1);
    moving = 1;
    // The grab point is in window coordinates; HandleMouseDrag passes on the distance from it, so
    // a press at (30, 10) dragged to (35, 12) gives Move(5, 2).
    grabX = px;
    grabY = py;
}

void CEditGroupGump::HandleLButtonUp(int32_t, int32_t) {
    moving = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CEditGroupGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CEditGroupGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (moving) Move(px - grabX, py - grabY);
}

void CEditGroupGump::OnOK() { Rename(); }
void CEditGroupGump::OnCancel() { CGumpManager::DeleteGump(this); }

void CEditGroupGump::Rename() {
    CGump* g = field.get();
    const char* text = g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g)->text() : nullptr;
    // Empty text or an index outside 1 to count - 1 changes nothing, but the window still closes.
    // Group 0 is left out because its name is not stored in the file. The text comes from a child
    // field, so it is used before the window is deleted.
    if (text && *text && group > 0 && group < g_skillGroups.count) {
        g_skillGroups.SetName(group, text);
        RedrawPlayerSkillGump();
        SaveSkillGroups();
    }
    CGumpManager::DeleteGump(this);
}

void CEditGroupGump::Delete() {
    // The skills window's own delete: open flags, line counts and the top line follow.
    const int32_t g = group;
    // The group number is copied to a local first, since the members must not be used once the
    // window has been deleted.
    CGumpManager::DeleteGump(this);
    DeleteSkillGroup(g);
}

void BtnEditGroupOK(CGump* parent) {
    if (CEditGroupGump* w = AsEdit(parent)) w->Rename();
}

void BtnEditGroupDelete(CGump* parent) {
    if (CEditGroupGump* w = AsEdit(parent)) w->Delete();
}

// ---- the lock-state button ----

SkillStateButton::SkillStateButton(int32_t x_, int32_t y_, int32_t skill_, int32_t lockState, bool playerWindow)
    : CButtonGump(x_, y_, 0, kPush, 0, nullptr, SkillLockArt(lockState), SkillLockArt(lockState), 0),
      skill(skill_), shownState(lockState), live(playerWindow) {
    debugName = "SkillStateButton";
    // Stored before Refresh, because a live button picks its art from this table entry and not
    // from shownState.
    if (live && skill >= 0 && skill < kSkillSlots) g_skillValues.lock[size_t(skill)] = uint8_t(lockState);
    Refresh();
}

int32_t SkillStateButton::State() const {
    // A button of another's list, or one whose skill has no slot, falls back on the state it was
    // given.
    if (!live || skill < 0 || skill >= kSkillSlots) return shownState;
    return g_skillValues.lock[size_t(skill)];
}

void SkillStateButton::Refresh() {
    const int32_t art = SkillLockArt(State());
    gumpArt = downArt = art;
    hoverArt = 0;
    RenderFace();
}

void SkillStateButton::Draw(const Rect& dirty) {
    // The state is looked up again at each paint, so nobody has to tell the button that the table
    // changed.
    Refresh();
    CButtonGump::Draw(dirty);
}

void SkillStateButton::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    currentFrame = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (!live || skill < 0 || skill >= kSkillSlots) return;
    uint8_t& state = g_skillValues.lock[size_t(skill)];
    // The cycle is 0, 1, 2 and back: (2 + 1) % 3 = 0. A value above 2 stays as it is.
    if (state <= 2) state = uint8_t((state + 1) % 3);
    // The skills window copies its shown state back into the value table when it repaints, so its
    // own entry has to change as well or the click would be undone.
    SetPlayerSkillWindowLock(skill, state);
    uint8_t message[8];
    const size_t n = PacketManager::buildSkills(message, sizeof message, uint16_t(skill), state);
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
    Refresh();
}
