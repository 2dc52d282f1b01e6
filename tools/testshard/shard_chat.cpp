/*
 * Plays the server's end of a chat from a fixed script, turning client bytes into replies and log
 * lines. Receive either stores a chat name and runs open, or splits a typed line into letter and
 * argument for command; both can lead to join, which sends the user list. The static builders
 * share one pattern: id, length, fields, then big-endian text closed by a zero unit. The alert is
 * the one delayed reply: command sets a deadline that Tick checks, so Tick must be called
 * repeatedly, on the same clock as Receive.
 */
#include "testshard/shard_chat.h"

#include <cstdio>

namespace testshard {

namespace {

constexpr uint8_t kChatMessageId = 0xB2, kChatTextId = 0xB3, kChatOpenId = 0xB5;
constexpr uint32_t kAlertDelayMs = 1500;

void Put16(ShardChat::Message& m, uint16_t v) {
    m.push_back(uint8_t(v >> 8));
    m.push_back(uint8_t(v));
}
void PutUnits(ShardChat::Message& m, const std::u16string& s) {
    for (char16_t u : s) Put16(m, u);
    Put16(m, 0);
}
// Writes the total size into bytes 1 and 2, so the caller must have left three header bytes at the
// front. It can be run again after a message is altered, as HostileMessages does.
ShardChat::Message Framed(ShardChat::Message m) {
    m[1] = uint8_t(m.size() >> 8);
    m[2] = uint8_t(m.size());
    return m;
}

// Gives at most 63 characters, 60 plus the dots, so the fixed line buffers below have room for it.
std::string Narrow(const std::u16string& s, size_t max = 60) {
    std::string out;
    for (char16_t u : s) {
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out.push_back(u >= 0x20 && u < 0x7f ? char(u) : '?');
    }
    return out;
}

// Stops at a zero unit or when fewer than two bytes are left, so a missing terminator or an odd
// last byte simply ends the string. at moves past the terminator, which lets a second call read
// the next string.
std::u16string ReadUnits(const uint8_t* d, size_t size, size_t& at) {
    std::u16string out;
    while (at + 2 <= size) {
        const char16_t u = char16_t((d[at] << 8) | d[at + 1]);
        at += 2;
        if (u == 0) break;
        out.push_back(u);
    }
    return out;
}

}  // namespace

ShardChat::Message ShardChat::ChatMessage(uint16_t number, const char* language, const std::u16string& first,
                                          const std::u16string& second) {
    Message m = {kChatMessageId, 0, 0};
    Put16(m, number);
    // Three letters and a zero. The loop looks at language[0] to language[2], so the string needs
    // at least two characters before its end.
    for (int i = 0; i < 4; ++i) m.push_back(uint8_t(i < 3 && language[i] ? language[i] : 0));
    PutUnits(m, first);
    PutUnits(m, second);
    return Framed(m);
}

ShardChat::Message ShardChat::ChatText(uint16_t kind, const std::u16string& text) {
    Message m = {kChatTextId, 0, 0, 'e', 'n', 'u', 0};
    // The kind lands at offset 7, the same place where Receive finds the command letter in a
    // client's 0xB3.
    Put16(m, kind);
    PutUnits(m, text);
    return Framed(m);
}

ShardChat::Message ShardChat::PopupHelp(uint32_t serial, const std::u16string& text) {
    Message m = {0xB7, 0, 0};
    for (int i = 3; i >= 0; --i) m.push_back(uint8_t(serial >> (8 * i)));
    PutUnits(m, text);
    return Framed(m);
}

std::vector<ShardChat::Message> ShardChat::HostileMessages() {
    std::vector<Message> out;
    Message unterminated = ChatMessage(38, "enu", u"0Guest", u"no end");
    // Drops the zero that closes the second string. Framing again keeps the length field in step
    // with the bytes, so the missing terminator is what the client has to cope with.
    unterminated.resize(unterminated.size() - 2);
    out.push_back(Framed(unterminated));
    // Comes to 20,015 bytes: 9 before the text, 10,004 for the first string and 10,002 for the
    // second, which still fits the 16-bit length.
    out.push_back(ChatMessage(38, "enu", u"0" + std::u16string(5000, u'L'), std::u16string(5000, u'x')));
    Message cut = {kChatMessageId, 0, 0, 0, 38, 'e', 'n'};
    out.push_back(Framed(cut));
    Message cutText = {kChatTextId, 0, 0, 'e', 'n', 'u', 0, 0};
    out.push_back(Framed(cutText));
    Message odd = ChatMessage(38, "enu", u"0Guest", u"odd");
    odd.push_back('!');
    out.push_back(Framed(odd));
    out.push_back(ChatMessage(38, "enu", u"", u"empty first argument"));
    out.push_back(ChatMessage(1006, "enu", u"", u""));
    // The literal is split after \x01 because the hex escape would otherwise take in the b and e
    // of "bell".
    out.push_back(ChatMessage(38, "enu", u"0Guest", u"tab\there\x01" u"bell"));
    for (int i = 0; i < 10; ++i) out.push_back(ChatMessage(1003, "enu", u"", u""));
    out.push_back({0xB7, 0, 6, 0, 0, 0});
    out.push_back(PopupHelp(0x7FFFFFF0u, u"nobody's help"));
    return out;
}

void ShardChat::open(std::vector<Message>& out) {
    // name_ must be set before this runs, as it goes into 1005 and into the user list. Conferences
    // made earlier with letter c are still stored and are announced again.
    out.push_back(ChatMessage(1005, "enu", name_, u""));
    for (const Conference& c : conferences_) out.push_back(ChatMessage(1000, "enu", c.name, c.password.empty() ? u"0" : u"1"));
    join(u"Lobby", out);
    out.push_back(ChatMessage(38, "enu", u"1Op", u"Welcome, everyone."));
    out.push_back(ChatMessage(37, "enu", u"2Mute", u"can anyone hear me?"));
    out.push_back(ChatMessage(38, "deu", u"0Guest", u"Guten Tag zusammen"));
    out.push_back(ChatMessage(37, "deu", u"1Op", u"Willkommen"));
    const char16_t* kinds[] = {u"kind 1: moderator", u"kind 2: muted", u"kind 3: moderator", u"kind 4: self",
                               u"kind 5: system"};
    for (uint16_t k = 1; k <= 5; ++k) out.push_back(ChatText(k, kinds[k - 1]));
}

void ShardChat::join(const std::u16string& conference, std::vector<Message>& out) {
    out.push_back(ChatMessage(1008, "enu", u"", u""));
    out.push_back(ChatMessage(1009, "enu", conference, u""));
    // A braced list in a range-for needs one element type, hence the explicit strings beside the
    // concatenated one.
    for (const std::u16string& user : {u"0" + name_, std::u16string(u"1Op"), std::u16string(u"2Mute"),
                                       std::u16string(u"0Guest")})
        out.push_back(ChatMessage(1006, "enu", user, u""));
}

void ShardChat::command(char16_t letter, const std::u16string& argument, uint32_t now, std::vector<Message>& out,
                        Log& log) {
    char line[200];
    std::snprintf(line, sizeof line, "chat: command '%c' \"%s\"", letter < 0x80 ? char(letter) : '?',
                  Narrow(argument).c_str());
    log.push_back(line);
    switch (letter) {
        case u'a':
            if (argument == u"systems") {
                for (uint16_t n = 1; n <= 36; ++n) out.push_back(ChatMessage(n, "enu", u"First", u"Second"));
                for (uint16_t n : {40, 41, 0, 999}) out.push_back(ChatMessage(n, "enu", u"First", u"Second"));
            } else if (argument == u"few") {
                for (uint16_t n : {10, 40, 41}) out.push_back(ChatMessage(n, "enu", u"First", u"Second"));
            } else if (argument == u"alert") {
                // There is a single pending alert: asking again before it is sent moves the
                // deadline. The sum may wrap around, which Tick allows for.
                alertPending_ = true;
                alertAt_ = now + kAlertDelayMs;
                log.push_back("chat: the alert goes in 1500 ms");
            } else if (argument == u"close") {
                out.push_back(ChatMessage(1004, "enu", u"", u""));
            } else if (argument == u"reopen") {
                out.push_back(ChatMessage(1005, "enu", u"Again", u""));
            } else if (argument == u"translate") {
                out.push_back(ChatMessage(38, "deu", u"0Guest", u"Guten Abend"));
            } else if (argument == u"hostile") {
                for (Message& m : HostileMessages()) out.push_back(std::move(m));
            } else {
                out.push_back(ChatMessage(38, "enu", u"0" + name_, argument));
            }
            break;
        case u'b': {
            // "NAME" PASSWORD
            std::u16string conference = argument, password;
            if (!argument.empty() && argument[0] == u'"') {
                // For "Secret" sesame with its quotes, end is 7, so the name is the 6 characters
                // from 1 and the password is what follows, less its leading spaces. Without a
                // closing quote the rest is the name; without an opening one the whole argument
                // is.
                const size_t end = argument.find(u'"', 1);
                conference = argument.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
                if (end != std::u16string::npos) {
                    password = argument.substr(end + 1);
                    while (!password.empty() && password[0] == u' ') password.erase(0, 1);
                }
            }
            // The loop runs to the end, so of several conferences with the same name the newest is
            // taken. Letter c appends without looking for duplicates.
            const Conference* found = nullptr;
            for (const Conference& c : conferences_)
                if (c.name == conference) found = &c;
            if (!found) {
                out.push_back(ChatMessage(2, "enu", conference, u""));
                log.push_back("chat: no such conference");
            } else if (found->password != password) {
                // The passwords are compared even when the conference has none, so "Lobby"
                // followed by a word is refused as well.
                out.push_back(ChatMessage(4, "enu", conference, u"wrong password"));
                log.push_back("chat: wrong password: refused");
            } else {
                join(conference, out);
            }
            break;
        }
        case u'c': {
            std::u16string conference = argument, password;
            // Den{key} has its braces at 3 and 7, which gives the name Den and the 7 - 3 - 1 = 3
            // characters of key. If the closing brace is missing, the password runs to the end.
            const size_t brace = argument.find(u'{');
            if (brace != std::u16string::npos) {
                conference = argument.substr(0, brace);
                const size_t close = argument.find(u'}', brace);
                password = argument.substr(brace + 1, close == std::u16string::npos ? std::u16string::npos
                                                                                    : close - brace - 1);
            }
            conferences_.push_back({conference, password});
            out.push_back(ChatMessage(1000, "enu", conference, password.empty() ? u"0" : u"1"));
            join(conference, out);
            break;
        }
        case u'X':
            ++leaves_;
            log.push_back("chat: the user left chat");
            break;
        default:
            out.push_back(ChatMessage(25, "enu", u"", u""));
            break;
    }
}

bool ShardChat::Receive(const uint8_t* data, size_t size, uint32_t now, std::vector<Message>& out, Log& log) {
    if (!data || size == 0 || (data[0] != kChatTextId && data[0] != kChatOpenId)) return false;
    if (data[0] == kChatOpenId) {
        if (size < 64) {
            log.push_back("chat: 0xB5 cut short: skipped");
            return true;
        }
        // The name starts at byte 2 and reading stops at byte 62, so it has at most 30 units even
        // without a terminator.
        size_t at = 2;
        std::u16string name = ReadUnits(data, 62, at);
        log.push_back("chat: 0xB5 name \"" + Narrow(name) + "\"");
        if (name.empty()) {
            out.push_back(ChatMessage(1003, "enu", u"", u""));
        } else {
            name_ = name;
            open(out);
        }
    } else {
        // Eleven bytes hold the 7 before the letter, the letter itself and one unit of argument,
        // which may be just the terminator.
        if (size < 11) {
            log.push_back("chat: 0xB3 cut short: skipped");
            return true;
        }
        const char16_t letter = char16_t((data[7] << 8) | data[8]);
        size_t at = 9;
        const std::u16string argument = ReadUnits(data, size, at);
        command(letter, argument, now, out, log);
    }
    // Goes through the whole of out, so it counts on the caller passing an empty list.
    for (const Message& m : out) log.push_back("chat: sent " + DescribeChatMessage(m.data(), m.size()));
    return true;
}

void ShardChat::Tick(uint32_t now, std::vector<Message>& out, Log& log) {
    // The signed difference keeps working when the clock wraps. An alert asked for at 0xFFFFFC00
    // is due at 476: at first the difference is -1500, and it reaches 0 when now is 476.
    if (!alertPending_ || int32_t(now - alertAt_) < 0) return;
    alertPending_ = false;
    out.push_back(ChatMessage(39, "enu", u"0Guest", u"are you there?"));
    log.push_back("chat: sent " + DescribeChatMessage(out.back().data(), out.back().size()));
}

std::string DescribeChatMessage(const uint8_t* data, size_t size) {
    char line[256];
    if (!data || size < 3) return "";
    if (data[0] == kChatMessageId && size >= 9) {
        size_t at = 9;
        // The order matters: reading a moves at to the start of b. In a message with one string b
        // comes out empty.
        const std::u16string a = ReadUnits(data, size, at), b = ReadUnits(data, size, at);
        std::snprintf(line, sizeof line, "0xB2 number %u (%c%c%c) \"%s\" \"%s\" (%zu bytes)",
                      unsigned((data[3] << 8) | data[4]), data[5] ? data[5] : '-', data[6] ? data[6] : '-',
                      data[7] ? data[7] : '-', Narrow(a).c_str(), Narrow(b).c_str(), size);
        return line;
    }
    if (data[0] == kChatTextId && size >= 9) {
        size_t at = 9;
        std::snprintf(line, sizeof line, "0xB3 kind %u \"%s\" (%zu bytes)", unsigned((data[7] << 8) | data[8]),
                      Narrow(ReadUnits(data, size, at)).c_str(), size);
        return line;
    }
    // Under nine bytes the fields before the text are incomplete, so just the id and size are
    // told.
    if (data[0] == kChatMessageId || data[0] == kChatTextId) {
        std::snprintf(line, sizeof line, "0x%02X cut at %zu bytes", data[0], size);
        return line;
    }
    return "";
}

}  // namespace testshard
