#include "movie/intro_movie.h"

#include "core/app/mv_report.h"

// No movie player exists yet: the intro is skipped.
void PlayIntroMovie() { MVReport::outputText("PlayIntroMovie: no movie player, skipped.\n"); }
