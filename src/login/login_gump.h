// The character selection: five slot fields showing the account's characters (filled positions
// first, a removal closes the gap), the new and delete buttons and the next and back arrows.
// Each position keeps the server's slot index of its character (-1 when empty). Next, Enter and a
// double click on a filled slot play; a double click on an empty slot starts a new character.
// Closing clears Login::state().charSelect.
#pragma once
#include <array>
#include <cstdint>

#include "gumps/gump.h"

class CButtonGump;
class CHoverInputControlGump;

class CLoginGump : public CGump {
  public:
    static constexpr int32_t kArt = 1100, kFrameArt = 2600;
    static constexpr int32_t kSlots = 5;
    static constexpr int32_t kSlotY[kSlots] = {150, 190, 230, 270, 310};
    static constexpr int32_t kNameChars = 30;
    static constexpr int32_t kEmptyTooltip = 100023, kFilledTooltip = 100022;

    // The selected position is the chosen slot index of the login state (DefaultChar), when 0-4.
    CLoginGump();
    ~CLoginGump() override;

    // Fills position count (nothing for an empty name); the password is not kept here.
    void AddCharacter(const char* name, const char* password, int32_t slotIndex);
    // Removes the position holding slotIndex and moves the later ones up.
    void RemoveCharacter(int32_t slotIndex);
    void RemoveAllCharacters();
    // A list that arrives again while the window stands: no characters, the selection where a
    // new window puts it, the window in front.
    void ResetForNewList();
    // The selected field's text ("" when empty) and its server slot index (-1 when empty).
    const char* SelectedName() const;
    int32_t SelectedSlotIndex() const;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void OnChildClicked(CGump* child) override { (void)child; }
    void OnTab() override {}
    void OnOK() override;
    void OnCancel() override;
    void OnControlClicked(CGump* control) override;
    void OnControlDoubleClicked(CGump* control) override;
    void OnChoiceFieldClicked(CGump* control) override { (void)control; }
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;

    // The double click on a slot field: select it, then play (filled) or start a new character.
    void OnSlotDoubleClick(CGump* field);

    int32_t count = 0;
    int32_t selected = 0;
    std::array<int32_t, 5> slotIndex{-1, -1, -1, -1, -1};
    std::array<CHoverInputControlGump*, 5> slotFields{};
    CButtonGump* newButton = nullptr;
    CButtonGump* deleteButton = nullptr;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;

  private:
    int32_t PositionOf(const CGump* field) const;
};
