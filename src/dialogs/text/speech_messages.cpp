/*
 * Decodes the server's text messages and turns them into barks, screen lines, journal prefixes or
 * records for server windows. InstallSpeechMessages binds message ids to handlers; a handler reads
 * its fields in wire order, bounds and blanks the texts, then passes them on. 8-bit speech goes
 * through showMessage, while UTF-16 speech and localized lines share ShowUnicodeSpeech, which may
 * park a line in g_waitingSpeech until its translation arrives or is given up. Window messages end
 * in the current ServerWindowSink, whose default logs them and asks WebBrowser() about web pages.
 * The sink, the browser hooks and the waiting list are unlocked globals.
 */
#include "dialogs/text/speech_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "core/app/mv_report.h"
#include "core/app/popup_help.h"
#include "core/app/speech_lists.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/text/language_manager.h"
#include "core/text/obscenity_filter.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "gumps/gump_manager.h"
#include "net/message_reader.h"
#include "net/popup_help_sink.h"
#include "net/translation_link.h"
#include "platform/clock.h"
#include "scene/death_fade.h"
#include "world/obj.h"
#include "world/object_manager.h"

using namespace SpeechText;

namespace {

// These ids serve only the registration in InstallSpeechMessages. The handlers do not check the id
// themselves, so a wrong pairing there would parse one message with another's field order.
constexpr uint8_t kAsciiSpeech = 0x1C, kUnicodeSpeech = 0xAE, kLocalized = 0xC1, kMobileName = 0x98, kTipWindow = 0xA6,
                  kTextEntry = 0xAB, kGenericGump = 0xB0, kItemMenu = 0x7C, kWebPage = 0xA5, kPopupHelp = 0xB7;

// Tips: lines of at most 80 bytes that fit 214 pixels in font 6, at most 100 of them.
constexpr size_t kTipLineBytes = 80, kMaxTipLines = 100;
constexpr uint8_t kNumberQueryStyle = 2;  // 0xAB's style of a number field
constexpr int32_t kTipFont = 6, kTipWidth = 214;
// Bounds of the window records, so that a hostile message cannot make them large.
constexpr size_t kMaxLayout = 65535, kMaxGumpLines = 4096, kMaxMenuEntries = 255;
// A layout window's place is kept within this of the screen's corner: far off any screen, and
// far enough from the 32-bit ends that the window code's sums of places and sizes stay in range
// (a window at -2^31 overflowed its first hit test).
constexpr int32_t kMaxWindowPlace = 1 << 20;

// Returns true when the message must be dropped, after logging it. The size compared is that of
// the whole message, id and length included, so fixed has to count those bytes as well. Handlers
// without such a constant read their head first and then test the reader's error flag.
bool TooShort(MessageView message, size_t fixed, const char* function) {
    if (message.size >= fixed) return false;
    MVReport::error("PacketManager::%s: message of %zu bytes is shorter than its %zu fixed bytes, dropped.\n", function,
                    message.size, fixed);
    return true;
}

// A zero-terminated 8-bit text of at most max bytes from the reader's position.
std::string ReadText(MessageReader& r, size_t max) {
    std::string s;
    // The zero is consumed but not stored, so the reader stands on the next field afterwards. When
    // max stops the loop instead, the rest of the text stays unread.
    while (r.remaining() > 0 && s.size() < max) {
        const uint8_t c = r.getByte();
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// A text of a counted length (the rest of the message at most), cut at its first zero.
std::string ReadCounted(MessageReader& r, size_t length) {
    // The whole counted length is consumed even when a zero comes early, which keeps the following
    // fields aligned. A count of 10 holding "abc", a zero and six more bytes yields "abc" and
    // still moves on by 10.
    const size_t n = std::min(length, r.remaining());
    const uint8_t* p = r.getBytes(n);
    // A null pointer from the reader gives an empty string, because the length is then taken as 0.
    std::string s(reinterpret_cast<const char*>(p), p ? n : 0);
    if (const size_t zero = s.find('\0'); zero != std::string::npos) s.resize(zero);
    return s;
}

// UTF-16 big-endian units up to the zero, the end or max units; an odd last byte is ignored.
std::u16string ReadUnits(MessageReader& r, size_t max) {
    std::u16string s;
    while (r.remaining() >= 2 && s.size() < max) {
        const char16_t u = static_cast<char16_t>(r.getShort());
        if (u == 0) break;
        s.push_back(u);
    }
    return s;
}

// A name field: 30 bytes on the wire, 29 kept, blanks for control bytes.
std::string ReadName(MessageReader& r) {
    std::string name = r.getText(kNameWidth);
    if (name.size() > kMaxName) name.resize(kMaxName);
    BlankControls(name);
    return name;
}

// Going through uint8_t keeps bytes from 0x80 up from being sign-extended where char is signed:
// 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string w;
    w.reserve(s.size());
    for (char c : s) w.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return w;
}

// Text without a speaker is never ignored; the marker serial is not even looked up in the ignore
// list.
bool Ignored(uint32_t serial) { return serial != kNoSpeaker && IsIgnored(serial); }

// The live object of a serial (never kept: looked up at each use).
CObj* Speaker(uint32_t serial) { return serial == kNoSpeaker ? nullptr : CObjectManager::FindObject(serial); }

// The downcast to CItemObj is made only after IsDynamic() has said yes. Null, for a missing or
// other object or when no window shows the item, makes the label bark get no window.
CGump* WindowShowing(CObj* object) {
    if (!object || !object->IsDynamic()) return nullptr;
    return CGumpManager::FindGumpShowingItem(static_cast<CItemObj*>(object));
}

// Does not touch g_waitingSpeech: the entry kept for this speech stays there until it is pushed
// out or its id is used again.
void TranslatedSpeech(void*, uint32_t serial, const char16_t*, const char16_t* text) {
    ShowTranslatedBark(serial, nullptr, text);
}

// Speech waiting for its translation, as it would show untranslated: a request the link gives up
// on shows its text so over the speaker, if it is still there. Bounded as the link's own list is;
// one whose translation came stays until newer ones push it out (the link never gives it up).
struct WaitingSpeech {
    // The id that requestTranslation returned, and the key by which ShowUntranslatedSpeech finds
    // the entry. No two entries share an id, since an older one is erased before a new one is
    // added.
    int32_t request = 0;
    // Already cut to kMaxText and run through the obscenity filter, so it can be shown without
    // further work.
    std::u16string text;
    std::string name;
    uint16_t hue = 0, font = 0;
    // A copy, because the caller's code may be a local buffer, as in HandleUnicodeSpeech, that is
    // gone by the time the link gives up.
    std::string language;
};
constexpr size_t kMaxWaitingSpeech = 256;
// Newest at the back; the oldest is dropped from the front once more than kMaxWaitingSpeech wait.
std::deque<WaitingSpeech> g_waitingSpeech;

void ShowUntranslatedSpeech(int32_t request, void*, uint32_t serial) {
    auto it = std::find_if(g_waitingSpeech.begin(), g_waitingSpeech.end(),
                           [&](const WaitingSpeech& w) { return w.request == request; });
    // An entry already pushed out by newer speech has no text left to show, so nothing happens.
    if (it == g_waitingSpeech.end()) return;
    // Moved out before the erase, which invalidates the iterator; the pointers passed to the bark
    // below refer to this local copy.
    const WaitingSpeech w = std::move(*it);
    g_waitingSpeech.erase(it);
    // The serial is resolved again here because the speaker may have left the world while the
    // request was pending.
    CObj* speaker = Speaker(serial);
    if (!speaker) return;
    SetBarkPrefix(w.name.c_str(), kKindSpeech);
    AttachUnicodeBark(speaker, w.text.c_str(), w.hue, w.font, w.language.c_str(), nullptr);
}

// The text cut into lines of at most 80 bytes that fit 214 pixels in font 6; line ends are LF. A
// text of at most one character makes no line.
std::vector<std::string> WrapTipText(const std::string& text) {
    std::vector<std::string> lines;
    if (text.size() <= 1) return lines;
    size_t at = 0;
    // One pass per LF-ended piece. "abc", LF, LF, "def" gives "abc", an empty line and "def". A
    // single LF at the very end adds no empty line, as the position has then reached the size.
    while (at < text.size() && lines.size() < kMaxTipLines) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (at == end) lines.emplace_back();  // an empty line stays a line
        // The line limit is tested here too, since one long piece without line ends could pass it
        // by wrapping alone.
        while (at < end && lines.size() < kMaxTipLines) {
            // The byte limit comes first and the pixel width is measured on what is left. Without
            // the font loaded, the byte limit alone decides the break.
            std::string rest = text.substr(at, std::min(end - at, kTipLineBytes));
            size_t take = rest.size();
            if (FontManager::IsFontLoaded(kTipFont) &&
                FontManager::GetStringWidth(kTipFont, int32_t(rest.size()), rest.c_str()) > kTipWidth) {
                // The result is used as the index of the last character that fits, hence the 1
                // added below: a wrap point of 11 takes 12 characters and the next line starts at
                // index 12, or at 13 if a blank stands there. Taking at least one character
                // guarantees progress; taking none would repeat until the line limit.
                const int32_t wrap = FontManager::FindWrapPoint(kTipFont, rest.c_str(), kTipWidth);
                // -1 means "fits" and "nothing fits" alike; the rest was measured too wide, so at
                // least one character goes on the line.
                take = wrap < 0 ? 1 : std::min<size_t>(size_t(wrap) + 1, rest.size());
            }
            std::string line = rest.substr(0, take);
            SpeechText::BlankControls(line);
            lines.push_back(std::move(line));
            at += take;
            if (at < end && text[at] == ' ') ++at;  // only a blank is dropped at a break
        }
        at = end + 1;  // past the line end
    }
    return lines;
}

}  // namespace

// ---- text hygiene ------------------------------------------------------------------------------

namespace SpeechText {
void BlankControls(std::string& text) {
    for (char& c : text) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b < 32 || b == 127) c = ' ';
    }
}
// Works on single units, so surrogate pairs pass through unchanged: their halves lie far above the
// blanked ranges.
void BlankControls(std::u16string& text) {
    for (char16_t& u : text) {
        if (u == u'\n' || u == u'\r') continue;
        if (u < 32 || u == 127 || (u >= 0x80 && u <= 0x9F)) u = u' ';
    }
}
// The backslash is escaped too, as \x5C, so a text that spells out an escape cannot be mistaken
// for a real control byte in the log. The limit is tested before each character is added, so an
// escape begun at 199 characters is still written whole and the result may reach 203.
std::string EscapeForLog(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < 200; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
std::string EscapeForLog(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < 200; ++i) {
        const char16_t u = text[i];
        if (u >= 32 && u < 127 && u != u'\\') {
            out.push_back(static_cast<char>(u));
        } else {
            char hex[10];
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(u));
            out += hex;
        }
    }
    return out;
}
}  // namespace SpeechText

// ---- the server windows' default: a log line ----------------------------------------------------

void ServerWindowSink::openTips(const TipRecord& tips) {
    MVReport::message("ServerWindowSink::openTips: %s %u, %zu line(s), first \"%s\".\n",
                      tips.kind == 1 ? "notice" : "tip", unsigned(tips.number), tips.lines.size(),
                      tips.lines.empty() ? "" : EscapeForLog(tips.lines[0]).c_str());
}
void ServerWindowSink::openTextEntry(const TextEntryRecord& e) {
    MVReport::message("ServerWindowSink::openTextEntry: serial 0x%08X id %u style %u max %u prompt \"%s\".\n",
                      unsigned(e.serial), unsigned(e.id), unsigned(e.style), unsigned(e.maximum),
                      EscapeForLog(e.prompt).c_str());
}
void ServerWindowSink::openGenericGump(const GenericGumpRecord& g) {
    MVReport::message(
        "ServerWindowSink::openGenericGump: serial 0x%08X id %u at %d,%d, layout %zu bytes, %zu line(s).\n",
        unsigned(g.serial), unsigned(g.gumpId), int(g.x), int(g.y), g.layout.size(), g.lines.size());
}
void ServerWindowSink::openItemMenu(const ItemMenuRecord& m) {
    MVReport::message("ServerWindowSink::openItemMenu: serial 0x%08X menu %u, %zu entr%s (%s) \"%s\".\n",
                      unsigned(m.serial), unsigned(m.menuId), m.entries.size(), m.entries.size() == 1 ? "y" : "ies",
                      m.pictures() ? "pictures" : "texts", EscapeForLog(m.question).c_str());
}
int ServerWindowSink::openWebPage(const std::string& address) {
    // Checked before the interval, so a refused address neither starts the waiting time nor uses
    // up the one log line for dropped pages.
    if (!WebBrowser().IsSafeAddress(address)) {
        MVReport::warning("ServerWindowSink::openWebPage: refused the address \"%s\".\n",
                          EscapeForLog(address).c_str());
        return 0;
    }
    const uint32_t now = platform::GetClock().TickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // it is 0x200, or 512 ms. launched_ is needed because lastLaunch_ starts at 0, and a first
    // page arriving while the clock is still under 5000 would otherwise be dropped.
    if (launched_ && now - lastLaunch_ < kWebPageIntervalMs) {
        if (!dropLogged_)
            MVReport::warning("ServerWindowSink::openWebPage: a browser started %u ms ago; web pages are dropped "
                              "until %u ms have passed.\n",
                              unsigned(now - lastLaunch_), unsigned(kWebPageIntervalMs));
        dropLogged_ = true;
        return 0;
    }
    launched_ = true;
    // Lets the next run of dropped pages log its first one again.
    dropLogged_ = false;
    // Recorded before the start and whatever its outcome, so a browser that fails to start also
    // holds back the pages of the next 5000 ms.
    lastLaunch_ = now;
    EnsureWindowed();
    return launchBrowser(address);
}
// Apart from openWebPage so that a derived sink can replace just the start and keep the address
// check and the interval.
int ServerWindowSink::launchBrowser(const std::string& address) { return WebBrowser().Open(address); }

namespace {
ServerWindowSink g_defaultSink;
// Never null: it starts at the default and the setter turns null back into it, so callers of
// GetServerWindowSink need no check. The installed sink is not owned and must outlive its
// registration.
ServerWindowSink* g_sink = &g_defaultSink;
WebBrowserHooks g_noBrowser;
// Same rule as g_sink: never null and not owned.
WebBrowserHooks* g_browser = &g_noBrowser;
}  // namespace
void SetServerWindowSink(ServerWindowSink* sink) { g_sink = sink ? sink : &g_defaultSink; }
ServerWindowSink& GetServerWindowSink() { return *g_sink; }
void SetWebBrowserHooks(WebBrowserHooks* hooks) { g_browser = hooks ? hooks : &g_noBrowser; }
WebBrowserHooks& WebBrowser() { return *g_browser; }

// ---- 8-bit speech ---------------------------------------------------------------------------------

namespace PacketManager {

void handleAsciiSpeech(MessageView message, CClientSock&) {
    // The 44 bytes are 3 of id and length, 4 serial, 2 graphic, 1 type, 2 hue, 2 font and 30 name.
    // Once this passes, the reads up to the name stay inside the message, and just the text may be
    // empty.
    if (TooShort(message, kAsciiSpeechHeader, "handleAsciiSpeech")) return;
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t graphic = r.getShort();
    const uint8_t type = r.getByte();
    const uint16_t hue = r.getShort();
    const uint16_t font = r.getShort();
    const std::string name = ReadName(r);
    std::string text = ReadText(r, kMaxText);
    BlankControls(text);
    showMessage(serial, graphic, type, hue, font, name.c_str(), text.c_str());
}

void showMessage(uint32_t serial, uint16_t, uint8_t type, uint16_t hue, uint16_t font, const char* name,
                 const char* text) {
    // While the death fade is at any step but 0 the text is dropped for good: not shown, not
    // queued.
    if (!name || !text || DeathFade::Step() != 0) return;
    // Cut into a copy of its own, because the obscenity filter writes into the buffer and the
    // caller's text is const.
    std::string t(text, std::min(std::strlen(text), kMaxText));
    if (g_settings.ObscenityFilter) ObscenityFilter::applyNarrow(t.data());
    std::string n(name, std::min(std::strlen(name), kMaxName));

    // Handled before the ignore list and the speaker lookup, so this type shows even for an
    // ignored serial. The name becomes part of the line, as in "Name: text", so the bark prefix is
    // left empty.
    if (type == 1) {
        const std::string line = serial == kNoSpeaker ? "[System]: " + t : n + ": " + t;
        SetBarkPrefix("", kKindScreen);
        ShowScreenMessage(hue, font, line.c_str());
        return;
    }
    // Of the types let through, 6 shows a label and may attach to the window showing the item, 7
    // replaces the bark, and the rest add one; 10 differs from them by the last argument alone.
    const bool bark = type == 0 || type == 2 || type == 3 || type == 4 || type == 8 || type == 9;
    if (!bark && type != 6 && type != 7 && type != 10) return;  // 5 and 11 up: nothing
    if (Ignored(serial)) return;
    CObj* speaker = Speaker(serial);
    // A speaker that is unknown or already gone does not lose the text: it becomes a plain screen
    // line, without the name.
    if (!speaker) {
        SetBarkPrefix("", kKindScreen);
        ShowScreenMessage(hue, font, t.c_str());
        return;
    }
    // Must come before the bark call, since the journal line recorded with the bark takes its
    // prefix from here.
    SetBarkPrefix(n.c_str(), type == 6 ? kKindLabel : kKindSpeech);
    if (type == 6)
        speaker->AddBark(t.c_str(), hue, font, WindowShowing(speaker), false);
    else if (type == 7)
        speaker->ReplaceBark(t.c_str(), hue, font, nullptr);
    else
        speaker->AddBark(t.c_str(), hue, font, nullptr, type == 10);
}

// ---- localized lines ----------------------------------------------------------------------------

void handleLocalizedMessage(MessageView message, CClientSock&) {
    // Also 48 bytes, like UTF-16 speech, but the 4 before the name are the entry number rather
    // than a language code.
    if (TooShort(message, kLocalizedHeader, "handleLocalizedMessage")) return;
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t graphic = r.getShort();
    const uint8_t type = r.getByte();
    const uint16_t hue = r.getShort();
    const uint16_t font = r.getShort();
    const uint32_t number = r.getLong();
    const std::string name = ReadName(r);
    std::u16string text = LocalizedText(number);
    BlankControls(text);
    // The text comes from the language files, so the user's own language code goes with it instead
    // of one sent by the server.
    ShowUnicodeSpeech(serial, graphic, type, hue, font, LanguageManager::getUserLanguageCodeString(), name.c_str(),
                      text.c_str());
}

// ---- the name of a picked mobile ------------------------------------------------------------------

void handleMobileName(MessageView message, CClientSock&) {
    MessageReader r(message);
    r.getLong();  // the serial is not used
    if (r.error()) {
        MVReport::error("PacketManager::handleMobileName: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    std::string name = ReadText(r, kMaxText);
    BlankControls(name);
    CInputControlGump* field = CInputControlGump::WaitingForName();
    // With no field waiting for a name, the answer is dropped without a trace.
    if (!field) return;
    // Cleared before the field is filled, so one answer serves one request: a second name message
    // finds no field until another waits.
    CInputControlGump::ClearWaitingForName();
    field->SetText(name.c_str());  // the setter cuts it to the field's room
    field->Redraw();
}

// ---- tips and notices ----------------------------------------------------------------------------

void handleTipWindow(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t kind = r.getByte();
    const uint32_t number = r.getLong();
    const uint16_t length = r.getShort();
    if (r.error()) {
        MVReport::error("PacketManager::handleTipWindow: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    std::string text = ReadCounted(r, length);
    // WrapTipText breaks at LF alone, so a CR has to become one first; left as it is, it would end
    // as a blank inside a line.
    for (char& c : text)
        if (c == '\r') c = '\n';
    TipRecord tips;
    tips.kind = kind;
    tips.number = number;
    tips.lines = WrapTipText(text);

    // The numbers are saved with the game tick's deferred settings: a burst of tips rewrites the
    // settings file at most once a second, not once a tip.
    if (kind == 1 && int64_t(number) <= int64_t(g_settings.CurrentVer)) {
        g_settings.CurrentVer = int32_t(number);
        deferConfigDirective(ConfigKey::CurrentVer, std::to_string(int32_t(number)));
        return;
    }
    // Kinds other than 0 and 1 are opened as well, but their number is not remembered.
    GetServerWindowSink().openTips(tips);
    if (kind == 0) {
        g_settings.LastTip = int32_t(number);
        deferConfigDirective(ConfigKey::LastTip, std::to_string(int32_t(number)));
    } else if (kind == 1) {
        g_settings.CurrentVer = int32_t(number);
        deferConfigDirective(ConfigKey::CurrentVer, std::to_string(int32_t(number)));
    }
}

// ---- text query, layout window, item menu ----------------------------------------------------------

void handleTextEntry(MessageView message, CClientSock&) {
    MessageReader r(message);
    TextEntryRecord e;
    e.serial = r.getLong();
    e.id = r.getShort();
    const uint16_t promptLength = r.getShort();
    // Just the head up to the prompt length is required. A message that ends later still opens the
    // query with what could be read.
    if (r.error()) {
        MVReport::error("PacketManager::handleTextEntry: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    e.prompt = ReadCounted(r, promptLength);
    BlankControls(e.prompt);
    e.style = r.getByte();
    e.flag = r.getByte();
    // A text field's maximum is its length (within the field's room); a number field's is the
    // largest value it takes, kept as sent.
    e.maximum = r.getLong();
    // One less than the room leaves a place for the terminating zero.
    if (e.style != kNumberQueryStyle) e.maximum = std::min<uint32_t>(e.maximum, uint32_t(InputControl::kTextRoom8 - 1));
    r.getShort();  // the description's length is not used
    e.description = ReadText(r, kMaxText);
    BlankControls(e.description);
    GetServerWindowSink().openTextEntry(e);
}

void handleOpenGenericGump(MessageView message, CClientSock&) {
    MessageReader r(message);
    GenericGumpRecord g;
    g.serial = r.getLong();
    g.gumpId = r.getLong();
    // The 32-bit minimum, for instance, becomes -1048576, while ordinary screen places pass
    // unchanged.
    g.x = std::clamp(r.getSignedLong(), -kMaxWindowPlace, kMaxWindowPlace);
    g.y = std::clamp(r.getSignedLong(), -kMaxWindowPlace, kMaxWindowPlace);
    const uint16_t layoutLength = r.getShort();
    if (r.error()) {
        MVReport::error("PacketManager::handleOpenGenericGump: message of %zu bytes too short, dropped.\n",
                        message.size);
        return;
    }
    g.layout = ReadCounted(r, std::min<size_t>(layoutLength, kMaxLayout));
    const uint16_t count = r.getShort();
    for (uint32_t i = 0; i < count && !r.error() && r.remaining() >= 2 && g.lines.size() < kMaxGumpLines; ++i) {
        const uint16_t units = r.getShort();
        // Limits the read to whole units still in the message: with 10 announced and 7 bytes left,
        // 3 units are read, the short line is kept, and the test after it ends the loop.
        const size_t have = std::min<size_t>(units, r.remaining() / 2);
        std::u16string line;
        for (size_t k = 0; k < have; ++k) line.push_back(static_cast<char16_t>(r.getShort()));
        // Cut only after the announced units are consumed, so the next line's count is read from
        // the right place even when a zero stands early in this one.
        if (const size_t zero = line.find(u'\0'); zero != std::u16string::npos) line.resize(zero);
        BlankControls(line);
        g.lines.push_back(std::move(line));
        if (have < units) break;  // the message ended inside the line
    }
    GetServerWindowSink().openGenericGump(g);
}

void handleItemMenu(MessageView message, CClientSock&) {
    MessageReader r(message);
    ItemMenuRecord m;
    m.serial = r.getLong();
    m.menuId = r.getShort();
    const uint8_t q = r.getByte();
    if (r.error()) {
        MVReport::error("PacketManager::handleItemMenu: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    m.question = ReadCounted(r, q);
    BlankControls(m.question);
    const uint8_t count = r.getByte();
    for (uint32_t i = 0; i < count && m.entries.size() < kMaxMenuEntries; ++i) {
        ItemMenuRecord::Entry e;
        e.graphic = r.getShort();
        e.hue = r.getShort();
        const uint8_t t = r.getByte();
        // A partly read entry is discarded here, whereas one whose text alone is cut short is kept
        // below.
        if (r.error()) break;  // the message ended inside the entry
        // Has to be worked out before ReadCounted, which consumes the bytes it compares.
        const bool cut = r.remaining() < t;  // the message ends inside the text
        e.text = ReadCounted(r, t);
        BlankControls(e.text);
        m.entries.push_back(std::move(e));
        if (cut) break;
    }
    GetServerWindowSink().openItemMenu(m);
}

// ---- web page and popup help ---------------------------------------------------------------------

void handleOpenWebPage(MessageView message, CClientSock&) {
    MessageReader r(message);
    // An address past the browser's bound is refused by its filter, whatever its length.
    const std::string address = ReadText(r, kMaxText);
    if (r.error()) {
        MVReport::error("PacketManager::handleOpenWebPage: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    GetServerWindowSink().openWebPage(address);
}

void handlePopupHelp(MessageView message, CClientSock&) {
    MessageReader r(message);
    PopupHelpRecord h;
    h.serial = r.getLong();
    if (r.error()) {
        MVReport::error("PacketManager::handlePopupHelp: message of %zu bytes too short, dropped.\n", message.size);
        return;
    }
    h.text = ReadUnits(r, kMaxText);
    BlankControls(h.text);
    // Help for an object that is not in the world is dropped before the default setting is chosen.
    if (!CObjectManager::FindObject(h.serial)) return;
    InitPopupHelpDefault();  // the first text chooses the default by the user's language
    if (!g_settings.PopupHelpEnabled) return;
    GetPopupHelpSink().OpenPopupHelp(h);
}

}  // namespace PacketManager

// ---- UTF-16 speech --------------------------------------------------------------------------------

void HandleUnicodeSpeech(MessageView message, CClientSock&) {
    // The 48 bytes are the 44 of 8-bit speech plus the 4-byte language code before the name.
    if (TooShort(message, kUnicodeSpeechHeader, "HandleUnicodeSpeech")) return;
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t graphic = r.getShort();
    const uint8_t type = r.getByte();
    const uint16_t hue = r.getShort();
    const uint16_t font = r.getShort();
    char language[4] = {};
    if (const uint8_t* l = r.getBytes(4)) {
        // Copies at most three letters and stops at a zero; the fourth byte of the buffer keeps
        // its initial zero, so the code is terminated whatever was sent.
        for (int i = 0; i < 3 && l[i]; ++i) language[i] = static_cast<char>(l[i]);
    }
    const std::string name = ReadName(r);
    std::u16string text = ReadUnits(r, kMaxText);
    BlankControls(text);
    ShowUnicodeSpeech(serial, graphic, type, hue, font, language, name.c_str(), text.c_str());
}

void ShowUnicodeSpeech(uint32_t serial, uint16_t, uint8_t type, uint16_t hue, uint16_t font, const char* language,
                       const char* name, const char16_t* text) {
    if (!name || !text || DeathFade::Step() != 0) return;
    std::u16string t;
    for (const char16_t* p = text; *p && t.size() < kMaxText; ++p) t.push_back(*p);
    if (g_settings.ObscenityFilter) FilterUnicodeText(t.data());
    const std::string n(name, std::min(std::strlen(name), kMaxName));
    const char* lang = language ? language : "";

    // Differs from showMessage: type 1 is a screen line there and nothing here, and type 10 is a
    // bark there and nothing here.
    if (type == 1 || type == 5 || type > 9) return;
    if (Ignored(serial)) return;
    CObj* speaker = type == 6 && serial == kNoSpeaker ? nullptr : Speaker(serial);
    if (!speaker) {
        SetBarkPrefix("", kKindScreen);
        ShowUnicodeScreenMessage(hue, font, t.c_str(), lang);
        return;
    }
    if (type == 6) {
        SetBarkPrefix(n.c_str(), kKindLabel);
        AttachUnicodeBark(speaker, t.c_str(), hue, font, lang, WindowShowing(speaker));
        return;
    }
    SetBarkPrefix(n.c_str(), kKindSpeech);
    // Types 6 and 7 have returned by the translation step, so labels and this bark are shown as
    // they came.
    if (type == 7) {
        AttachUnicodeBarkAlt(speaker, t.c_str(), hue, font, lang, nullptr);
        return;
    }
    // Speech is sent for translation only if the link is on, the automatic option is set and the
    // link accepts the language code. Otherwise, or when the request returns a negative id, the
    // untranslated bark below is shown at once.
    if (LanguageTranslationServer::isEnabled() && TranslateSpeechAutomatically() &&
        LanguageTranslationServer::setTargetLanguageCode(lang)) {
        const int32_t id = LanguageTranslationServer::requestTranslation(nullptr, t.c_str(), &TranslatedSpeech,
                                                                         nullptr, serial, &ShowUntranslatedSpeech);
        if (id >= 0) {
            // An id comes again once the link has started over: what waited under it is gone.
            std::erase_if(g_waitingSpeech, [&](const WaitingSpeech& w) { return w.request == id; });
            // Pushed after the request because the id is known only then. The speech is not shown
            // yet: one of the two callbacks does that later, finding the speaker by its serial.
            g_waitingSpeech.push_back({id, t, n, hue, font, lang});
            if (g_waitingSpeech.size() > kMaxWaitingSpeech) g_waitingSpeech.pop_front();
            return;
        }
    }
    AttachUnicodeBark(speaker, t.c_str(), hue, font, lang, nullptr);
}

// Filters in two passes, both in place: ASCII characters through the 8-bit filter, then the whole
// text through the UTF-16 one. The text must be zero-terminated and writable.
void FilterUnicodeText(char16_t* text) {
    if (!text) return;
    size_t length = 0;
    while (text[length]) ++length;
    // Exactly as long as the text, with a blank for each unit from 128 up, so index i means the
    // same character in both. The copying back relies on the 8-bit filter replacing characters
    // without moving them.
    std::string narrow(length, ' ');
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 128) narrow[i] = static_cast<char>(text[i]);
    const std::string before = narrow;
    ObscenityFilter::applyNarrow(narrow.data());
    // Only characters the filter changed are written back, and the blanks standing in for
    // non-ASCII units never are.
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 128 && narrow[i] != before[i]) text[i] = static_cast<char16_t>(static_cast<uint8_t>(narrow[i]));
    ObscenityFilter::apply(text);
}

// Maps a number to a section and an entry, tries the user's language and then the default one.
// Failures come back as ordinary text with the number at the end, so callers show them like any
// other line.
std::u16string LocalizedText(uint32_t number) {
    const uint64_t n = number;
    auto error = [&](const char* what) { return Widen(std::string(what) + std::to_string(n)); };
    std::string section;
    int64_t entry = 0;
    // Numbers below a million count from 500000: 500042 is entry 42 of "cltext-1", while 499999
    // gives -1 and the error text below.
    if (n < 1000000) {
        section = "cltext-1";
        entry = int64_t(n) - 500000;
    } else {
        char name[32];
        // Each thousand from 1000000 up has its own section: 1005123 gives 5123, thus section
        // "cltext05" and entry 123. Two digits are a minimum, so 1123000 leads to "cltext123".
        std::snprintf(name, sizeof name, "cltext%02llu", static_cast<unsigned long long>((n - 1000000) / 1000));
        section = name;
        entry = int64_t((n - 1000000) % 1000);
    }
    if (entry < 0) return error("Error (TID): Line number less than zero : ");
    const CWideString* found = nullptr;
    if (LanguageSection* s = LanguageManager::loadSection(section.c_str(), LanguageManager::getUserLanguageCodeString(),
                                                          section.c_str(), false, false, false))
        found = s->getStr(int(entry), true);
    const char* user = LanguageManager::getUserLanguageCodeString();
    // The default language is tried only when no entry was found and the user's language is not
    // already the default, which would repeat the same search.
    if (!found && !(user && LanguageNamesEqual(user, LanguageManager::kDefaultCode))) {
        if (LanguageSection* s = LanguageManager::loadSection(section.c_str(), LanguageManager::kDefaultCode,
                                                              section.c_str(), false, false, true))
            found = s->getStr(int(entry), true);
    }
    if (!found || !found->text()) return error("Error (TID): Null string : ");
    // The limit itself is refused: 1023 characters pass, 1024 do not.
    if (size_t(found->length()) >= kMaxLocalizedEntry) return error("Error (TID): String too Long : ");
    // Returned as a copy, so the caller does not depend on the language section staying loaded.
    return std::u16string(found->text(), size_t(found->length()));
}

// A new message needs both an id constant at the top and a line here.
void InstallSpeechMessages() {
    PacketManager::SetHandler(kAsciiSpeech, &PacketManager::handleAsciiSpeech);
    PacketManager::SetHandler(kUnicodeSpeech, &HandleUnicodeSpeech);
    PacketManager::SetHandler(kLocalized, &PacketManager::handleLocalizedMessage);
    PacketManager::SetHandler(kMobileName, &PacketManager::handleMobileName);
    PacketManager::SetHandler(kTipWindow, &PacketManager::handleTipWindow);
    PacketManager::SetHandler(kTextEntry, &PacketManager::handleTextEntry);
    PacketManager::SetHandler(kGenericGump, &PacketManager::handleOpenGenericGump);
    PacketManager::SetHandler(kItemMenu, &PacketManager::handleItemMenu);
    PacketManager::SetHandler(kWebPage, &PacketManager::handleOpenWebPage);
    PacketManager::SetHandler(kPopupHelp, &PacketManager::handlePopupHelp);
}
