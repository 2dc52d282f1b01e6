// The server's texts: speech in 8 bits (0x1C) and UTF-16 (0xAE), localized lines (0xC1), the
// name of a picked mobile (0x98), and the messages that open server windows: tips (0xA6), text
// queries (0xAB), layout windows (0xB0), item menus (0x7C), popup help (0xB7) and web pages
// (0xA5). Speech becomes a bark over its speaker, a line of the system-message stack, or
// nothing (an ignored speaker, a hidden type); every bark records its journal line.
//
// Server text is data, never a command: control characters become blanks before a bark, the
// journal or the log sees them (LF and CR of UTF-16 texts stay, they break lines on screen), and
// nothing a server sends reaches the key path. The only thing started is the browser of 0xA5,
// for an address the web filter accepts, with an argument vector.
//
// The server windows are handed on as typed records of bounded copies through
// ServerWindowSink; until their windows exist the installed sink logs a line and opens nothing
// (never a modal window). Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/message_dispatch.h"

class CClientSock;

namespace SpeechText {
// The bounds of server texts: 8-bit texts in bytes, UTF-16 texts in units.
constexpr size_t kMaxText = 2048;
constexpr size_t kNameWidth = 30;  // the wire field; 29 bytes are kept, terminated
constexpr size_t kMaxName = 29;
// The fixed fields before the text (whole message, id and length included).
constexpr size_t kAsciiSpeechHeader = 44, kUnicodeSpeechHeader = 48, kLocalizedHeader = 48;
constexpr uint32_t kNoSpeaker = 0xFFFFFFFF;
// Entries of this many characters or more are refused ("String too Long").
constexpr size_t kMaxLocalizedEntry = 1024;
// Bark kinds set before a bark (the journal prefix): 1 a screen line, 2 speech, 3 a label.
constexpr int kKindScreen = 1, kKindSpeech = 2, kKindLabel = 3;

// Bytes below 32 and 127 become blanks (in place).
void BlankControls(std::string& text);
// Units below 32, 127 and 0x80-0x9F become blanks, except LF and CR.
void BlankControls(std::u16string& text);
// A copy for a log line: printable ASCII as it is, everything else as \xNN (\uNNNN), cut at
// 200 characters.
std::string EscapeForLog(const std::string& text);
std::string EscapeForLog(const std::u16string& text);
}  // namespace SpeechText

// ---- the server windows (typed records of bounded copies) ------------------------------------

struct TipRecord {
    uint8_t kind = 0;  // 0 a tip, 1 a notice
    uint32_t number = 0;
    std::vector<std::string> lines;  // at most 100, each at most 80 bytes, fits 214 px in font 6
};
struct TextEntryRecord {
    uint32_t serial = 0;
    uint16_t id = 0;
    std::string prompt;
    uint8_t style = 0;
    uint8_t flag = 0;
    uint32_t maximum = 0;  // a text field's: clamped to its capacity; a number field's: the largest value
    std::string description;
};
struct GenericGumpRecord {
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    int32_t x = 0, y = 0;
    std::string layout;
    std::vector<std::u16string> lines;
};
struct ItemMenuRecord {
    struct Entry {
        uint16_t graphic = 0;
        uint16_t hue = 0;
        std::string text;
    };
    uint32_t serial = 0;
    uint16_t menuId = 0;
    std::string question;
    std::vector<Entry> entries;
    bool pictures() const { return !entries.empty() && entries[0].graphic != 0; }
};

// Where the handlers hand the records. The default logs one line per record and opens nothing.
class ServerWindowSink {
  public:
    virtual ~ServerWindowSink() = default;
    virtual void openTips(const TipRecord& tips);
    virtual void openTextEntry(const TextEntryRecord& entry);
    virtual void openGenericGump(const GenericGumpRecord& gump);
    virtual void openItemMenu(const ItemMenuRecord& menu);
    // 0xA5: leaves full screen and opens the address in the browser, only for an address the web
    // filter accepts (a refused one is logged), and at most once in kWebPageIntervalMs of the
    // clock: the pages between are dropped, the first of them with a line in the log. Returns 1
    // when a browser was started.
    virtual int openWebPage(const std::string& address);
    static constexpr uint32_t kWebPageIntervalMs = 5000;

  protected:
    // Starts the registered browser with an address the filter accepted (an argument vector,
    // never a shell).
    virtual int launchBrowser(const std::string& address);

  private:
    bool launched_ = false, dropLogged_ = false;
    uint32_t lastLaunch_ = 0;
};
// Null puts the default back.
void SetServerWindowSink(ServerWindowSink* sink);
ServerWindowSink& GetServerWindowSink();

// The browser that the default sink hands a web page to, which the html module installs once at
// start-up: its address filter and its start (1 when a browser was started). The default has no
// browser: it accepts no address and starts nothing.
class WebBrowserHooks {
  public:
    virtual ~WebBrowserHooks() = default;
    virtual bool IsSafeAddress(const std::string& address) { return (void)address, false; }
    virtual int Open(const std::string& address) { return (void)address, 0; }
};
void SetWebBrowserHooks(WebBrowserHooks* hooks);  // null: no browser
WebBrowserHooks& WebBrowser();

// ---- speech ----------------------------------------------------------------------------------

namespace PacketManager {
void handleAsciiSpeech(MessageView message, CClientSock& connection);  // 0x1C
void handleLocalizedMessage(MessageView message, CClientSock& connection);  // 0xC1
void handleMobileName(MessageView message, CClientSock& connection);  // 0x98
void handleTipWindow(MessageView message, CClientSock& connection);  // 0xA6
void handleTextEntry(MessageView message, CClientSock& connection);  // 0xAB
void handleOpenGenericGump(MessageView message, CClientSock& connection);  // 0xB0
void handleItemMenu(MessageView message, CClientSock& connection);  // 0x7C
void handleOpenWebPage(MessageView message, CClientSock& connection);  // 0xA5
void handlePopupHelp(MessageView message, CClientSock& connection);  // 0xB7

// Shows an 8-bit text by speech type (bark, screen line or nothing).
void showMessage(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font, const char* name,
                 const char* text);
}  // namespace PacketManager

// 0xAE.
void HandleUnicodeSpeech(MessageView message, CClientSock& connection);
// Shows a UTF-16 text by speech type; also the way localized lines are shown. language: 4 bytes
// (three letters and a zero) or null.
void ShowUnicodeSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                       const char* language, const char* name, const char16_t* text);
// The obscenity filter over a UTF-16 text, in place.
void FilterUnicodeText(char16_t* text);
// The text of a localized message number (an entry, or one of the error texts).
std::u16string LocalizedText(uint32_t number);

// Installs the handlers of 0x1C 0xAE 0xC1 0x98 0xA6 0xAB 0xB0 0x7C 0xA5 0xB7; once at start-up.
void InstallSpeechMessages();
