// The HTML pages that the tests and the demo show, each with the flags of the box that shows it;
// they go into the install's "html" folder as UTF-8 text. (The boxes' frame arts are the tooltip
// frame 3000-3008 of art_files.h and the list background 3500-3508 of login_files.h.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>


namespace forge {

struct HtmlPage {
    const char* name;  // under the install's "html" folder
    const char* text;
    int32_t boxFlags;  // the box the demo shows it in
};
const std::vector<HtmlPage>& HtmlPages();
// The page's text, or "" for an unknown name.
std::string HtmlPageText(const std::string& name);
// What the welcome page draws where the demo probes it.
constexpr uint16_t kHtmlWelcomeHeadingColour = 0x6000;  // #c00000
constexpr uint16_t kHtmlWelcomeLinkColour = 0x431f;  // #80c0ff

bool WriteHtmlPages(const std::string& installDir, std::string* error);

}  // namespace forge
