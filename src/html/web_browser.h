// Opening a web page in the user's browser: the registered browser is started with the address
// as its one argument, and only a plain http(s) address is ever handed over.
#pragma once
#include <cstddef>
#include <string>

// A web address the browser may be given: http:// or https://, printable ASCII without blanks or
// quotes, no leading "-", at most kMaxUrlLength bytes.
constexpr size_t kMaxUrlLength = 1024;
bool IsSafeWebAddress(const std::string& url);

struct LaunchOutcome {
    int result = 0;  // the child's pid, -1 on failure, 0 when no browser is there
    bool invalidFolder = false;
    bool refused = false;  // the address was not a plain web address; nothing was started
};
LaunchOutcome LaunchRegisteredBrowser(const std::string& url, const std::string& workFolder);

// 1 when a browser was started, else 0. "Web browser not found!" is shown in a message box only
// when that is the cause: not for a bad working folder, and not for a refused address (which is
// logged).
int OpenWebBrowser(const std::string& url);

// Installs the registered browser and its address filter as the browser of the server's web page
// message (WebBrowserHooks of dialogs/text/speech_messages.h); once at start-up.
void InstallWebBrowser();
