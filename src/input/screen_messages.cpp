/*
 * Passes each system line to the installed ScreenMessages, or to a default that logs it.
 */
#include "input/screen_messages.h"

#include "core/app/mv_report.h"

namespace {
NoScreenMessages g_none;
ScreenMessages* g_messages = &g_none;
}  // namespace

void NoScreenMessages::Show(uint16_t hue, int font, const char* text) {
    (void)hue;
    (void)font;
    MVReport::message("%s\n", text ? text : "");
}

// Only the pointer is kept: the object must outlive its installation.
void SetScreenMessages(ScreenMessages* messages) { g_messages = messages ? messages : &g_none; }
ScreenMessages& ScreenMessagesInstalled() { return *g_messages; }

void ShowSystemLine(const char* text) { g_messages->Show(0, 3, text); }
