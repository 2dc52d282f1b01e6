#include "input/input_window.h"

#include "core/app/mv_report.h"
#include "core/gfx/main_window.h"

std::unique_ptr<CInputWindow> g_inputWindow;

namespace {
// The line holds what fits in one speech message's text.
constexpr size_t kMaxLineBytes = 255;
}  // namespace
CInputWindow::CInputWindow() { MVReport::outputText("CInputWindow::CInputWindow(): begin.\n"); }

bool CInputWindow::OnKeyDown(uint32_t, uint32_t) { return false; }

void CInputWindow::OnChar(uint32_t code) {
    if (code == 8) {
        if (!text_.empty()) text_.pop_back();
        return;
    }
    if (code < 0x20 || code == 0x7F || code > 0xFF || text_.size() >= kMaxLineBytes) return;
    text_.push_back(static_cast<char>(code));
}

// The prompt messages come with the speech messages; answering ends the pending prompt.
void CInputWindow::sendAsciiPromptReply(int, const char*) { promptPending_ = false; }

void CInputWindow::SetFocus() { FocusMainWindow(); }
