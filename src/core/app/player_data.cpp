#include "core/app/player_data.h"

#include "core/app/mv_report.h"

PlayerSpeech g_playerSpeech;

void LoadIgnoreAndObsceneLists() { MVReport::outputText("LoadIgnoreAndObsceneLists: begin.\n"); }
namespace CApp {
void LoadPlayerFile() { MVReport::outputText("CApp::LoadPlayerFile: begin.\n"); }
void LoadCharData() { MVReport::outputText("CApp::LoadCharData: begin.\n"); }
}  // namespace CApp
