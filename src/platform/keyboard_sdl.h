// SDL keyboard events to the client's key and character events (platform layer only: includes
// SDL). SDL's text input never carries control codes, so Backspace, Tab, Enter, Escape and
// Ctrl+letter are turned into character events from their key downs, auto-repeat included.
#pragma once
// By its folder name, so that the keyboard tests (built without SDL's include flags) can drive
// the translator with synthetic SDL events.
#include <SDL2/SDL.h>

#include <vector>

#include "platform/video.h"

namespace platform {

// The scan code (set 1) and extended bit of an SDL scancode; false for keys without one.
bool SdlScancodeToScanCode(SDL_Scancode sc, uint8_t* scan, bool* extended);
// The virtual key of a key event: letters and digits follow the layout (the SDL key code),
// everything else the key's position.
uint32_t SdlKeyToVirtualKey(SDL_Scancode sc, SDL_Keycode sym);

class SdlKeyTranslator {
  public:
    // Appends the events that one SDL event gives (none for events that are not keyboard input).
    void Translate(const SDL_Event& event, std::vector<VideoEvent>& out);

  private:
    bool down_[SDL_NUM_SCANCODES] = {};
    uint16_t mods_ = 0;  // modifiers of the last key event, for the text that follows it
};

}  // namespace platform
