// Stand-ins for the openers the other creation screens define, until their modules land: the
// appearance screen's opener and fill, and the city map's opener. Deleted when they do.
#include "core/app/mv_report.h"
#include "login/creation_road.h"

namespace Login {

void OpenCharCreationScreen() { MVReport::outputText("OpenCharCreationScreen: the appearance screen is not here yet.\n"); }
bool FillRequestFromAppearance(CreationRequest&) { return false; }
void OpenCityMapScreen() {}

}  // namespace Login
