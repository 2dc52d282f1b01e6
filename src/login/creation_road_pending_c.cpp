// Stand-ins for the creation screens this branch does not build (the profession and appearance
// screens); they go when those screens' modules define the openers.
#include "core/app/mv_report.h"
#include "login/creation_road.h"
#include "login/login_state.h"

namespace Login {

void OpenProfessionScreen() { MVReport::outputText("OpenProfessionScreen: no profession screen in this build.\n"); }
bool ProfessionAdvancedChosen() { return false; }
void OpenCharCreationScreen() { MVReport::outputText("OpenCharCreationScreen: no appearance screen in this build.\n"); }
bool FillRequestFromAppearance(CreationRequest&) { return false; }

}  // namespace Login
