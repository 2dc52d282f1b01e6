// The confirmations of the character selection: CPlayCharGump asks for the password of a
// character whose list entry carries one (OK runs BtnPlayCharOK), CDeleteCharGump asks before a
// character is deleted (OK runs BtnDeleteCharConfirm; it takes every click on the screen). Both
// move with a drag, close on a right click, and show the character selection again when they go.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CButtonGump;
class CInputControlGump;

// Shared by the two confirmations: the drag behaviour and the right-click close.
class CharConfirmGump : public CGump {
  public:
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnCancel() override;
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;  // shows the character selection again

    int32_t dragging = 0;

  protected:
    CharConfirmGump() = default;
    Point grab_;
};

class CPlayCharGump : public CharConfirmGump {
  public:
    static constexpr int32_t kArt = 1140, kFieldArt = 1141;
    static constexpr Point kAt{121, 102};

    CPlayCharGump(const char* name, const char* defaultPassword);
    ~CPlayCharGump() override;

    void OnOK() override;
    // What the player typed into the password field.
    std::string TypedPassword() const;

    CInputControlGump* passwordField = nullptr;
    CButtonGump* okButton = nullptr;
    CButtonGump* cancelButton = nullptr;
};
