// The lines that the input modules and the controls put on the system-message stack: the spam
// notice, the macros' refusals ("You have no last target set."), the target fields' "Select a
// player.". The stack and its journal belong to the text services above; they implement
// ScreenMessages and the program installs it once at start-up. Until then NoScreenMessages puts
// each line into the log only, so that code run without the text services shows no window.
//
// Main thread only.
#pragma once
#include <cstdint>

class ScreenMessages {
  public:
    virtual ~ScreenMessages() = default;
    // A line on the stack and in the journal, as ShowScreenMessage (hue, font, text) shows it.
    virtual void Show(uint16_t hue, int font, const char* text) = 0;
};

// The default: the line is logged, nothing is shown.
class NoScreenMessages final : public ScreenMessages {
  public:
    void Show(uint16_t hue, int font, const char* text) override;
};

void SetScreenMessages(ScreenMessages* messages);  // null: NoScreenMessages
ScreenMessages& ScreenMessagesInstalled();

// A system line: hue 0, font 3.
void ShowSystemLine(const char* text);
