// Where a checked popup-help text (0xB7) goes: the text handler (dialogs/text/speech_messages)
// reads and checks the record, and the window module that shows popup help installs its sink once
// at start-up. The default opens nothing and logs one line.
#pragma once
#include <cstdint>
#include <string>

struct PopupHelpRecord {
    uint32_t serial = 0;  // a known object's
    std::u16string text;  // bounded, control units blanked
};

class PopupHelpSink {
  public:
    virtual ~PopupHelpSink() = default;
    // Called only for a known object while popup help is enabled.
    virtual void OpenPopupHelp(const PopupHelpRecord& help);
};
// Null puts the logging default back.
void SetPopupHelpSink(PopupHelpSink* sink);
PopupHelpSink& GetPopupHelpSink();
