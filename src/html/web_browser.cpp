/*
 * Checks a web address, starts the registered browser with it and turns the outcome into 1 or 0,
 * with a message for the user where one is due. A request runs from OpenWebBrowser through
 * LaunchRegisteredBrowser to the address check, and InstallWebBrowser puts the same path behind
 * the hooks.
 */
#include "html/web_browser.h"

#include "core/app/mv_report.h"
#include "dialogs/text/speech_messages.h"
#include "gumps/gump_manager.h"
#include "platform/process.h"

bool IsSafeWebAddress(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlLength || url[0] == '-') return false;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c <= 32 || c >= 127 || c == '"' || c == '\'' || c == '\\') return false;
    return true;
}

LaunchOutcome LaunchRegisteredBrowser(const std::string& url, const std::string& workFolder) {
    LaunchOutcome out;
    // The address comes from a server or a page: refuse it before anything else, so the refusal
    // is what the caller sees whether or not a browser is there.
    if (!IsSafeWebAddress(url)) {
        MVReport::warning(
            "LaunchRegisteredBrowser: refused a web address of %zu bytes that is not a plain http(s) address.\n",
            url.size());
        out.result = -1;
        out.refused = true;
        return out;
    }
    std::string browser = platform::BrowserCommand();
    // The result is still 0 here, which tells a missing browser from the -1 of a refusal.
    if (browser.empty()) return out;  // no browser registered
    platform::LaunchResult r = platform::LaunchProcess({browser, url}, workFolder);
    out.result = r.pid;
    out.invalidFolder = r.invalidFolder;
    return out;
}

int OpenWebBrowser(const std::string& url) {
    LaunchOutcome r = LaunchRegisteredBrowser(url, "");
    if (r.result > 0) return 1;
    if (!r.invalidFolder && !r.refused) CGumpManager::ShowMessage("Web browser not found!", nullptr, 0, 0, nullptr);
    return 0;
}

namespace {
class RegisteredBrowser final : public WebBrowserHooks {
  public:
    bool IsSafeAddress(const std::string& address) override { return IsSafeWebAddress(address); }
    int Open(const std::string& address) override { return OpenWebBrowser(address); }
};
// Static storage keeps the pointer given to SetWebBrowserHooks valid while the program runs.
RegisteredBrowser g_browser;
}  // namespace

void InstallWebBrowser() { SetWebBrowserHooks(&g_browser); }
