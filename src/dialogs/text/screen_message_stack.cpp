/*
 * Passes lines shown through the ScreenMessages interface on to ShowScreenMessage, using one
 * static object that is installed and removed by pointer.
 */
#include "dialogs/text/screen_message_stack.h"

#include "dialogs/text/bark_gump.h"
#include "input/screen_messages.h"

namespace {
class StackScreenMessages final : public ScreenMessages {
  public:
    void Show(uint16_t hue, int font, const char* text) override { ShowScreenMessage(hue, font, text); }
};
StackScreenMessages g_stack;
}  // namespace

void InstallScreenMessageStack() { SetScreenMessages(&g_stack); }
void UninstallScreenMessageStack() { SetScreenMessages(nullptr); }
