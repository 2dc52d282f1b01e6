// The stand-in messenger's store in a forged install ("messenger/" beside the client): a file per
// mail under mail/ (header lines, "Read: ", a blank line, the body), addresses.txt of address
// lines, pages/ of web pages and script.txt of the stand-in's timed lines. The stand-in
// (tools/testmessenger) reads them at its start. Also the settings that point the client's
// messenger at the stand-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr int32_t kMessengerUserId = 4242;  // the id the test server's greeting card gives
inline constexpr char kMessengerHost[] = "messenger.moravel.test";
inline constexpr char kMessengerHomePage[] = "moravel://pages/home";

struct ForgedMail {
    int32_t id = 0;
    std::string to, from, date, subject;
    int read = 0;
    std::string body;
};
const std::vector<ForgedMail>& MessengerMail();
const std::vector<std::string>& MessengerAddresses();
// (file name without ".html", page text)
const std::vector<std::pair<std::string, std::string>>& MessengerPages();
// A mail file's text (the stand-in's format).
std::string MailFileText(const ForgedMail& m);

bool WriteMessengerStore(const std::string& installDir, std::string* error);
// mv.cfg lines: the messenger on, its program, port, host and home page.
std::vector<std::string> MessengerConfigLines(const std::string& program, uint16_t port);

// The web page window's saved placement (x, y, width, height), open when the demo character
// enters while the messenger link is up.
constexpr int32_t kSavedWebPageX = 160, kSavedWebPageY = 40, kSavedWebPageWidth = 420, kSavedWebPageHeight = 320;
// A saved desktop of the demo character with the web page window open.
bool WriteWebPageDesktop(const std::string& installDir, std::string* error);

}  // namespace forge
