// The notices of the input controls ("Select a player.", "Not a mobile.") go on the
// system-message stack, which the text module owns. Apart from the speech line's picture, so
// that the picture depends on no control.
#include "controls/input_control_gump.h"
#include "dialogs/text/bark_gump.h"

void InputControl::ShowScreenMessage(const char* text) { ::ShowScreenMessage(0, 3, text); }
