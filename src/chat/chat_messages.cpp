/*
 * Turns the server's chat messages into changes of the live chat window. The readers decode the
 * big-endian bytes into records with bounded texts free of control units, and the handlers act on
 * those records. HandleChatMessage chooses by number: asking for a name and opening the window
 * work without a live window, everything else is dropped when there is none. Lines spoken by users
 * take a detour through UserLine, which may hand them to the translator instead of the log.
 */
#include "chat/chat_messages.h"

#include <algorithm>

#include "chat/chat_dialog.h"
#include "chat/chat_gump.h"
#include "chat/chat_strings.h"
#include "chat/chat_text_box.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"

namespace {

// Replaces one unit by one blank, so the length of the text stays the same.
void BlankChatControls(std::u16string& text) {
    for (char16_t& u : text)
        if (u < 32 || u == 127 || (u >= 0x80 && u <= 0x9F)) u = u' ';
}

void LogChatMessage(const ChatMessageRecord& m) {
    MVReport::outputText("Chat: message %u (%s) \"%s\" \"%s\"\n", unsigned(m.number), m.language,
                         ChatTextForLog(m.first).c_str(), ChatTextForLog(m.second).c_str());
}

}  // namespace

// Units are big-endian: the bytes 00 41 00 00 give "A" and move offset by 4.
std::u16string ReadChatUnits(const uint8_t* data, size_t size, size_t& offset, bool* cut) {
    std::u16string out;
    if (cut) *cut = false;
    while (offset + 2 <= size) {
        const char16_t u = char16_t((data[offset] << 8) | data[offset + 1]);
        offset += 2;
        if (u == 0) return out;
        // Tested after the zero, so a text of exactly kChatLineUnits units does not count as cut.
        // Reading goes on without storing because the next text starts only after this one's zero.
        if (out.size() == kChatLineUnits) {
            if (cut) *cut = true;
            continue;  // skip the rest up to the zero
        }
        out.push_back(u);
    }
    // Reached only when no zero was found. Moving to the end makes a following read return an
    // empty text.
    offset = std::max(offset, size);  // an odd last byte is not a unit
    return out;
}

// Bytes 3 and 4 hold the number, 5 to 7 the language, and the texts start at 9. The size check
// covers all the fixed reads; a message of exactly 9 bytes is accepted with both texts empty.
bool ReadChatMessage(MessageView message, ChatMessageRecord& out) {
    // Cleared first, so a refused message leaves no values of an earlier one behind.
    out = ChatMessageRecord{};
    if (!message.data || message.size < kChatMinMessageSize) {
        MVReport::warning("HandleChatMessage: message of %zu bytes is too short; dropped.\n", message.size);
        return false;
    }
    const uint8_t* d = message.data;
    out.number = uint16_t((d[3] << 8) | d[4]);
    for (int i = 0; i < 3; ++i) out.language[i] = char(d[5 + i]);
    out.language[3] = 0;
    size_t at = 9;
    bool cutFirst = false, cutSecond = false;
    out.first = ReadChatUnits(d, message.size, at, &cutFirst);
    out.second = ReadChatUnits(d, message.size, at, &cutSecond);
    if (cutFirst || cutSecond)
        MVReport::warning("HandleChatMessage: an argument of message %u is longer than %zu units; cut.\n",
                          unsigned(out.number), kChatLineUnits);
    BlankChatControls(out.first);
    BlankChatControls(out.second);
    return true;
}

bool ReadChatText(MessageView message, ChatTextRecord& out) {
    out = ChatTextRecord{};
    if (!message.data || message.size < kChatMinMessageSize) {
        MVReport::warning("HandleChatText: message of %zu bytes is too short; dropped.\n", message.size);
        return false;
    }
    const uint8_t* d = message.data;
    // The kind sits at bytes 7 and 8, not where a numbered message has its number.
    out.kind = uint16_t((d[7] << 8) | d[8]);
    size_t at = 9;
    bool cut = false;
    out.text = ReadChatUnits(d, message.size, at, &cut);
    if (cut) MVReport::warning("HandleChatText: text longer than %zu units; cut.\n", kChatLineUnits);
    BlankChatControls(out.text);
    return true;
}

// Encodes unit by unit: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
std::string ChatTextForLog(const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        if (u < 0x20 || u == 0x7f) {
            out.push_back(' ');
        } else if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            // Lone surrogates are written as they are: the log is for reading, not parsing.
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

void InstallChatHandlers() {
    PacketManager::SetHandler(kChatMessage, HandleChatMessage);
    PacketManager::SetHandler(kChatText, HandleChatText);
    PacketManager::SetHandler(kChatOpen, HandleChatOpen);
}

namespace {

// The first unit of the first text is the speaker's kind and the rest is the name: "1Anna" is kind
// 1, user Anna. The template is string number + 20, so message 37 uses string 57.
void UserLine(ChatGump& w, const ChatMessageRecord& m) {
    if (m.first.empty()) {
        MVReport::warning("HandleChatMessage: user line %u without a user; ignored.\n", unsigned(m.number));
        return;
    }
    // Done before the translation request, so the mark appears even when the line itself comes
    // later.
    if (m.number == 39) w.Alert();
    int32_t kind = int32_t(m.first[0]) - u'0';
    const std::u16string name = m.first.substr(1);
    // The window's own name overrides the kind that was sent; 4 selects the colours for one's own
    // lines.
    if (name == w.ownName) kind = 4;
    int32_t from = -1, to = -1;
    const std::u16string line = FormatChatString(m.number + 20, name, m.second, from, to);
    // With the switch off no request is made. When a request was accepted the line must not be
    // added here too, or it would show twice.
    if (ChatTranslateAutomatic() &&
        RequestChatTranslation(w, m.language, name.c_str(), m.second.c_str(), line, kind, from, to))
        return;
    w.AddLine(line.c_str(), kind, from, to, m.language);
}

// Clearing first keeps the header at a single line.
void SetHeader(ChatTextBox& box, const std::u16string& text) {
    box.Clear();
    box.AddLine(text.c_str(), g_settings.ChatColorMenuOption, 0, -1, -1, nullptr);
}

void OpenChatWindow(const std::u16string& name) {
    if (ChatGump* open = ChatGump::Live()) {
        // A second open while one is shown: the same window, under the new name.
        CGump::BringToFront(open, 0);
        open->SetOwnName(name);
        return;
    }
    // An x of -1 means there is no stored placement: the window then opens at 0, 0 in the default
    // size and is never minimised.
    const ChatPlacement& p = Desktop().chat;
    ChatGump* w = p.x != -1 ? new ChatGump(p.x, p.y, p.width, p.height, name.c_str())
                            : new ChatGump(0, 0, kChatDefaultWidth, kChatDefaultHeight, name.c_str());
    if (p.x != -1 && p.minimised) CGump::Minimize(w);
}

void AskChatName() {
    if (ChatDialog* open = ChatDialog::OpenNameDialog()) {
        CGump::BringToFront(open, 0);
        return;
    }
    new ChatDialog(nullptr, -1, GetChatString(16).c_str(), GetChatString(17).c_str(), nullptr);
}

}  // namespace

void HandleChatMessage(MessageView message, CClientSock&) {
    ChatMessageRecord m;
    if (!ReadChatMessage(message, m)) return;
    LogChatMessage(m);
    const uint16_t n = m.number;
    // These two come before the test for a live window, since they must work when none is open
    // yet.
    if (n == 1003) return AskChatName();
    if (n == 1005) return OpenChatWindow(m.first);
    ChatGump* w = ChatGump::Live();
    if (!w) return;
    const Settings& s = g_settings;
    // System lines: message 3 shows string 23 and also takes the user off the list. 37 to 39 are
    // left out because their first text starts with a kind digit and needs UserLine.
    if ((n >= 1 && n <= 36) || n == 40 || n == 41) {
        int32_t from = -1, to = -1;
        const std::u16string line = FormatChatString(n + 20, m.first, m.second, from, to);
        w->log->AddLine(line.c_str(), s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, nullptr);
        if (n == 3) w->userList->RemoveEntry(m.first.c_str());
        return;
    }
    switch (n) {
        case 37:
        case 38:
        case 39:
            UserLine(*w, m);
            break;
        case 1000:
            // A second text starting with "1" marks a conference with a password; an empty one
            // counts as none.
            w->AddConference(m.first, !m.second.empty() && m.second[0] == u'1');
            break;
        case 1001:
            w->RemoveConference(m.first);
            break;
        case 1004:
            // Nothing may use w after this.
            CGumpManager::DeleteGump(w);
            break;
        case 1006: {
            // Needed before the mark is read and cut off: substr(1) throws on an empty string.
            if (m.first.empty()) {
                MVReport::warning("HandleChatMessage: user entry without a name; ignored.\n");
                break;
            }
            // The mark chooses the colour and is not part of the name: "3Bob" adds Bob in the
            // operator colour.
            const char16_t mark = m.first[0];
            const int32_t colour = mark == u'1' || mark == u'3' ? s.ChatColorOpsName
                                   : mark == u'2'               ? s.ChatColorMutedName
                                                                : s.ChatColorName;
            w->userList->AddEntry(m.first.substr(1).c_str(), colour, 0, -1, -1, nullptr);
            break;
        }
        case 1007:
            // Takes the whole text as the name; unlike in 1006, no mark precedes it.
            w->userList->RemoveEntry(m.first.c_str());
            break;
        case 1008:
            // Leaving a conference empties the user list and puts string 1 back in the header.
            w->userList->Clear();
            SetHeader(*w->conferenceLine, GetChatString(1));
            break;
        case 1009: {
            SetHeader(*w->conferenceLine, m.first);
            int32_t from = -1, to = -1;
            // Only "%1" has a value here; any other placeholder inserts nothing.
            const std::u16string line = FormatChatTemplate(GetChatString(95), m.first, u"", from, to);
            w->log->AddLine(line.c_str(), s.ChatColorSystemMessage, 0, -1, -1, nullptr);
            break;
        }
        default:
            // Any number without a case lands here, such as 1002 or 42.
            w->log->AddLine(u"Error", s.ChatColorText, s.ChatColorName, -1, -1, nullptr);
            break;
    }
}

void HandleChatText(MessageView message, CClientSock&) {
    // Without a window the text is not even read.
    ChatGump* w = ChatGump::Live();
    if (!w) return;
    ChatTextRecord t;
    if (!ReadChatText(message, t)) return;
    MVReport::outputText("Chat: text of kind %u \"%s\"\n", unsigned(t.kind), ChatTextForLog(t.text).c_str());
    // The text carries no separate user name, so no range is given for the name colour.
    w->AddLine(t.text.c_str(), t.kind, -1, -1, nullptr);
}

void HandleChatOpen(MessageView message, CClientSock&) {
    // The content of the server's ChatOpen has no use here.
    MVReport::outputText("Chat: open notice (%zu bytes)\n", message.size);
}
