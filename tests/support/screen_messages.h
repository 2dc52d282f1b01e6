// A recorder of the lines that input and the controls put on the system-message stack
// (input/screen_messages.h), installed for the scope of a test; what was installed before comes
// back when it goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "input/screen_messages.h"

namespace mvtest {

class ScopedScreenMessages final : public ScreenMessages {
  public:
    struct Line {
        uint16_t hue;
        int font;
        std::string text;
    };
    ScopedScreenMessages() : previous_(&ScreenMessagesInstalled()) { SetScreenMessages(this); }
    ~ScopedScreenMessages() override { SetScreenMessages(previous_); }
    ScopedScreenMessages(const ScopedScreenMessages&) = delete;
    ScopedScreenMessages& operator=(const ScopedScreenMessages&) = delete;

    void Show(uint16_t hue, int font, const char* text) override { lines.push_back({hue, font, text ? text : ""}); }
    // The newest line's text ("" when none).
    std::string Newest() const { return lines.empty() ? std::string() : lines.back().text; }

    std::vector<Line> lines;

  private:
    ScreenMessages* previous_;
};

}  // namespace mvtest
