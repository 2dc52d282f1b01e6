/*
 * Sends each message box to the log sink, when one is set, and then to exactly one further place:
 * the recorder, stderr when nobody could answer a box, or a modal SDL box. The recorder and the
 * sink are plain globals without a lock.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
MessageBoxRecorder g_recorder;
MessageBoxLogSink g_sink = nullptr;
}  // namespace

bool IsHeadless() {
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && (std::strcmp(drv, "dummy") == 0 || std::strcmp(drv, "offscreen") == 0)) return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing: DISPLAY="" without WAYLAND_DISPLAY is
    // headless.
    return !(x && *x) && !(w && *w);
}

bool BoxesToStderr() {
    const char* v = std::getenv("MORAVEL_BOXES");
    return v && std::strcmp(v, "stderr") == 0;
}

void SetMessageBoxRecorder(MessageBoxRecorder recorder) { g_recorder = std::move(recorder); }
void SetMessageBoxLogSink(MessageBoxLogSink sink) { g_sink = sink; }

void ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
    if (g_sink) g_sink(caption, text);
    if (g_recorder) {
        g_recorder(caption, text);
        return;
    }
    if (IsHeadless() || BoxesToStderr()) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
    // A box that SDL cannot show still leaves its text on stderr.
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
}

}  // namespace platform
