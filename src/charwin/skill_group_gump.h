// The two small classes of the skills window: the group window that a double click on a group
// header opens (rename or delete that group), and the lock-state button at the end of each skill
// line, which shows the skill's lock state (up, down, locked) and changes it on the server.
#pragma once
#include <cstdint>

#include "controls/button_gump.h"
#include "gumps/gump.h"

class CEditGroupGump : public CGump {
  public:
    static constexpr int32_t kWidth = 200, kHeight = 120;
    static constexpr int32_t kMaxNameChars = 12;
    explicit CEditGroupGump(int32_t group);

    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnChildClicked(CGump* child) override { (void)child; }
    void OnOK() override;
    void OnCancel() override;
    bool IsDisposable() override { return false; }

    void Rename();
    void Delete();

    int32_t group = 0;
    GumpHandle field;
    int32_t moving = 0, grabX = 0, grabY = 0;
};

// The lock-state button of a skill line. A button of the player's window keeps the skill's lock
// state in the skill value table and, clicked, moves it on (0, 1, 2, 0), sets the window's own
// entry too (so a repaint before the server's answer keeps it) and sends the change; one of
// another's list only shows that list's state.
class SkillStateButton : public CButtonGump {
  public:
    SkillStateButton(int32_t x, int32_t y, int32_t skill, int32_t lockState, bool playerWindow);

    void Draw(const Rect& dirty) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    bool IsDisposable() override { return false; }
    bool IsSkillStateButton() override { return true; }
    // The art of the current state, into the frame.
    void Refresh();
    int32_t State() const;

    int32_t skill = 0;
    int32_t shownState = 0;  // another's list: its state
    bool live = false;  // the player's window's button
};

void BtnEditGroupOK(CGump* parent);
void BtnEditGroupDelete(CGump* parent);
