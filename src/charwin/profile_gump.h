// The character profile window: a scrollable parchment with the character's title, a divider,
// the text the character writes and, when there is one, a second text under a second divider.
// The player's own profile becomes editable with a click; the changed text goes back to the
// server (0xB8) once, when the window closes. One window per character.
//
// Every text holds at most 1023 units and its terminator; typing stops at 511 units.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CThumbGump;

constexpr size_t kProfileTextRoom = 1024;
constexpr int32_t kMaxTypedProfileUnits = 511;
constexpr int32_t kProfileX = 170, kProfileY = 90, kProfileHeight = 300;
constexpr uint16_t kProfileTitleColour = 0x0860;

class CProfileGump : public CGump {
  public:
    // Builds the window and links it as a top-level gump. Texts longer than 1023 units are cut.
    CProfileGump(const std::u16string& title, const std::u16string& firstText, const std::u16string& secondText,
                 bool own, uint32_t serial);
    ~CProfileGump() override;

    void Layout();
    void OnKillFocus();
    // The window of a character's profile, or null.
    static CProfileGump* Find(uint32_t serial);

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Resize(int32_t width, int32_t height, int32_t userData) override;
    void OnKey(uint32_t key) override;
    void OnClose() override;
    bool IsProfileGump() override { return true; }

    // The text being edited (the second text of the own profile, else the first).
    std::u16string& EditText() { return own ? secondText : firstText; }
    // The message the close sends (empty when nothing changed or the profile is not the own).
    size_t BuildUpdate(uint8_t* buffer, size_t capacity) const;

    int32_t own = 0;
    uint32_t serial = 0;
    GumpHandle thumb;
    int32_t pressed = 0, clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t scrollOffset = 0, scrollRange = 0;
    int32_t editing = 0;
    std::u16string title, firstText, firstCopy, secondText, secondCopy;
    int32_t caret = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t layouts = 0;

  private:
    void MakeFrame();
};

// The sign window of message 0x8B: a gump art with the second text written into its text area.
class CSignGump : public CGump {
  public:
    CSignGump(int32_t x, int32_t y, int32_t art, const std::string& firstText, const std::string& secondText,
              CObj* owner);

    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    bool IsSignGump() override { return true; }

    int32_t dragged = 0;
    int32_t grabX = 0, grabY = 0;
    uint32_t ownerSerial = 0;
    std::string text;
};
