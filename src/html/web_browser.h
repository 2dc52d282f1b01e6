// Opening a web page in the user's browser.
#pragma once
#include <string>

// 1 when a browser was started, else 0 (and "Web browser not found!" unless the folder was bad).
int OpenWebBrowser(const std::string& url);
