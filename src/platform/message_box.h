// Message boxes. With a display the box is a real modal box; headless (no display, the dummy
// video driver, MORAVEL_BOXES=stderr, or a test recorder installed) the caption and text go to
// stderr and the log and the call returns at once.
#pragma once
#include <functional>
#include <string>

namespace platform {

enum class BoxIcon { None, Information, Warning, Error };

void ShowMessageBox(const std::string& caption, const std::string& text, BoxIcon icon);

// Tests install a recorder; every box is handed to it instead of being shown.
using MessageBoxRecorder = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxRecorder(MessageBoxRecorder recorder);

// The log facility above this layer registers a sink so that headless boxes reach the log too.
using MessageBoxLogSink = void (*)(const std::string& caption, const std::string& text);
void SetMessageBoxLogSink(MessageBoxLogSink sink);

// True when no real display is there to show a box or a window on.
bool IsHeadless();
// True when MORAVEL_BOXES=stderr: a display exists but no one watches it (a private Xvfb of the
// run scripts), so a modal box would block for ever; boxes go to stderr and the log instead.
bool BoxesToStderr();

}  // namespace platform
