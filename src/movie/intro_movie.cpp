#include "movie/intro_movie.h"

#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "movie/avi_player.h"
#include "platform/file_system.h"

// No player of "music/intro.wve" yet: without that file the fall-back plays.
void PlayIntroMovie() {
    for (const std::string& path : {CApp::get_HDpath("music\\intro.wve"), CApp::get_CDpath("music\\intro.wve")})
        if (!path.empty() && platform::fs::IsReadableRegularFile(path)) {
            MVReport::outputText("PlayIntroMovie: no movie player, skipped.\n");
            return;
        }
    MVReport::outputText("PlayIntroMovie: no music\\intro.wve; the fall-back plays.\n");
    PlayIntroAvi();
}
