/*
 * Formats the version line into a local buffer and hands it to ShowScreenMessage in font 3.
 */
#include "dialogs/text/client_version.h"

#include <cstdio>

#include "dialogs/text/bark_gump.h"

const char* const kClientVersionText = "1.26.4a";

void ShowClientVersion() {
    char line[64];
    std::snprintf(line, sizeof line, "MV Version %s.", kClientVersionText);
    ShowScreenMessage(0, 3, line);
}
