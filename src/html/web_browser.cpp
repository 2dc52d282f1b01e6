#include "html/web_browser.h"

#include "core/app/version_manager.h"
#include "dialogs/text/text_manager.h"

int OpenWebBrowser(const std::string& url) {
    LaunchOutcome r = LaunchRegisteredBrowser(url, "");
    if (r.result > 0) return 1;
    // The message gump comes with the gump framework; the line goes to the system-message stack.
    if (!r.invalidFolder) ShowScreenMessage(0, 3, "Web browser not found!");
    return 0;
}
