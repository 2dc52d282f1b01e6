// Stand-ins for the creation screens this branch does not build (the profession and appearance
// screens): the road goes straight to the city map with fixed choices. They go when those
// screens' modules define the openers.
#include "core/app/mv_report.h"
#include "login/creation_road.h"
#include "login/login_state.h"

namespace Login {

void OpenProfessionScreen() {
    MVReport::outputText("OpenProfessionScreen: no profession screen in this build; fixed choices, the city map.\n");
    HideScreen(state().charSelect);
    CreationRequest& r = state().creation;
    r.name = "Tamsin";
    r.sex = 1;
    r.strength = 30, r.dexterity = 20, r.intelligence = 15;
    r.skills = {{{3, 50}, {25, 30}, {0, 20}}};
    r.skinHue = 1003, r.hairHue = 1103, r.facialHairHue = 1103, r.shirtHue = 3, r.pantsHue = 4;
    r.hairItem = 0x203B, r.facialHairItem = 0;
    OpenCityMapScreen();
}
bool ProfessionAdvancedChosen() { return true; }
void OpenCharCreationScreen() { MVReport::outputText("OpenCharCreationScreen: no appearance screen in this build.\n"); }
bool FillRequestFromAppearance(CreationRequest&) { return false; }

}  // namespace Login
