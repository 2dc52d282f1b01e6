// The popup-help default, chosen once by the user's language when the first popup-help text
// arrives from the server.
#pragma once

// On its first call: popup help on for every language but English. Later calls change nothing,
// so a language changed later keeps the user's popup-help setting. A configuration file that set
// PopupHelpEnabled keeps the choice away altogether.
void InitPopupHelpDefault();
