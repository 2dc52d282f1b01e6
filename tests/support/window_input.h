// Driving the main window from a test: scripted keys on the headless video backend and a pump
// that dispatches what they became.
#pragma once
#include <cstdint>

#include "core/gfx/main_window.h"
#include "platform/keyboard.h"
#include "platform/video_headless.h"

namespace mvtest {

// Dispatch every pending message; returns the exit code if the quit message came, else -1.
inline int PumpWindowMessages() {
    bool quit = false;
    int code = -1;
    for (int guard = 0; guard < 1000 && PeekAndDispatchMessage(&quit, &code); ++guard)
        if (quit) return code;
    return -1;
}

// A key as the keyboard layer reports it (key data with the repeat and transition bits).
inline void PushKey(platform::HeadlessVideo& video, platform::VideoEvent::Kind kind, uint32_t key, bool repeat = false,
                    bool ctrl = false, bool shift = false, bool alt = false) {
    const bool up = kind == platform::VideoEvent::Kind::KeyUp;
    video.PushKey(kind, key, platform::MakeKeyData(1, 0, false, alt && !ctrl, repeat || up, up), ctrl, shift, alt);
}

}  // namespace mvtest
