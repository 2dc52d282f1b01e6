// The gump manager: windows opened, stacked, drawn, updated and closed, and the control that holds
// the keyboard focus.
#pragma once
#include <cstdint>

// What the key and paste paths need to know of the control that holds the keyboard focus.
enum class FocusKind { None, InputLine, OtherControl, KeyCaptureField };

// A control that can hold the keyboard focus (the gump classes implement it as they come).
class KeyFocus {
  public:
    virtual ~KeyFocus() = default;
    virtual FocusKind focusKind() const = 0;
    // A key or character for the control: navigation keys as 0xE000 plus the virtual key.
    virtual void OnKey(uint32_t code) = 0;
    // A key-capture field: the parent remembers the key and hears of it (OnChildClicked).
    virtual void OnKeyCaptured(uint32_t virtualKey, uint32_t keyData) {
        (void)virtualKey;
        (void)keyData;
    }
};

namespace CGumpManager {
void startup();
void shutdown();
void Update();
void UpdateDesktopRestore();
// The desktop layout file is written when the main window goes.
void SaveDesktop();
// The focused control, or null; the caller keeps ownership and clears the focus before the
// control goes.
KeyFocus* GetFocus();
void SetFocus(KeyFocus* control);
}  // namespace CGumpManager
