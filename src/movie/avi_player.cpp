#include "movie/avi_player.h"

#include "core/app/mv_report.h"

// No fall-back player yet: the movie is skipped.
bool PlayIntroAvi() {
    MVReport::outputText("PlayIntroAvi: no player, skipped.\n");
    return false;
}
