// Stand-ins for the openers the other creation screens define, until their modules land. The
// integration deletes this file.
#include "core/app/mv_report.h"
#include "login/creation_road.h"

namespace Login {

void OpenProfessionScreen() { MVReport::outputText("OpenProfessionScreen: no profession screen in this build.\n"); }
bool ProfessionAdvancedChosen() { return false; }
void OpenCityMapScreen() { MVReport::outputText("OpenCityMapScreen: no city map in this build.\n"); }

}  // namespace Login
