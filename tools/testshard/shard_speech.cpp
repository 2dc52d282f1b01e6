/*
 * Speaks the server's half of chat: it echoes what the player says, answers command words through
 * a second character, and handles prompt replies and tip requests. Receive is the entry; a talk
 * message is logged, echoed and then handed as plain text to Answer, which makes the replies with
 * the static builders. Answer and Receive share the pending prompt and the tip state, so a prompt
 * reply or tip request is judged by what was typed earlier. DescribeServerSpeech goes the other
 * way and turns a built message back into a log line, without touching that state.
 */
#include "testshard/shard_speech.h"

#include <cstdio>

#include "core/files/byte_reader.h"
#include "forge/speech_files.h"
#include "testshard/login_replies.h"
#include "testshard/speech_decode.h"

namespace testshard {

namespace {

constexpr uint8_t kTalk = 0x03, kTextCommand = 0x12, kAsciiSpeech = 0x1C, kItemMenu = 0x7C, kMobileName = 0x98;
constexpr uint8_t kAsciiPrompt = 0x9A, kWebPage = 0xA5, kTip = 0xA6, kTipRequest = 0xA7, kTextEntry = 0xAB;
constexpr uint8_t kUnicodeTalk = 0xAD, kUnicodeSpeech = 0xAE, kGenericGump = 0xB0, kPopupHelp = 0xB7;
constexpr uint8_t kLocalized = 0xC1, kUnicodePrompt = 0xC2;
constexpr uint32_t kSystemSerial = 0xFFFFFFFF;
constexpr uint16_t kSystemGraphic = 0xFFFF;
// Bytes of the name field, its closing zero included; the reader in DescribeServerSpeech relies on
// the same width.
constexpr size_t kNameField = 30;
// The log line of "burst" spells this number out, so both change together.
constexpr int32_t kBurstLines = 1000;
constexpr uint8_t kTypeRegular = 0, kTypeSystem = 1, kTypeLabel = 6, kTypeReplace = 7, kTypePersistent = 10;

using Message = ShardSpeech::Message;

// Starts a message whose size is not yet known: the zero after the id is room for Finish, which
// needs it at offset 1.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}

Message Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}

// The 11 bytes that 0x1C, 0xAE and 0xC1 share. With id and length they make 14, and the name field
// brings 0x1C to its 44 fixed bytes; DescribeServerSpeech reads them back in this order.
void Head(ByteWriter& w, uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font) {
    w.u32be(serial);
    w.u16be(graphic);
    w.u8(type);
    w.u16be(hue);
    w.u16be(font);
}

std::string Units(const std::u16string& units) {
    std::string s;
    for (char16_t u : units) {
        if (u >= 0x20 && u < 0x7F) {
            s.push_back(char(u));
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(u));
            s += hex;
        }
    }
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A zero-terminated 8-bit text from r, at most to the end.
std::string Cstr(ByteReader& r, size_t max) {
    std::string s;
    while (r.remaining() > 0 && s.size() < max) {
        const uint8_t b = r.u8();
        if (!b) break;
        s.push_back(char(b));
    }
    return s;
}

}  // namespace

ShardSpeech::ShardSpeech(ShardSpeaker player, ShardSpeaker speaker)
    : player_(std::move(player)), speaker_(std::move(speaker)) {}

Message ShardSpeech::AsciiSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                                 const std::string& name, const std::string& text) {
    ByteWriter w = Variable(kAsciiSpeech);
    Head(w, serial, graphic, type, hue, font);
    // At most 29 bytes of name, which leaves room for the zero in the field of 30; HostileMessages
    // sends one that fills all 30.
    w.fixedString(name.substr(0, kNameField - 1), kNameField);
    w.bytes(text.data(), text.size());
    w.u8(0);
    return Finish(w);
}

Message ShardSpeech::UnicodeSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                                   const std::string& language, const std::string& name, const std::u16string& text) {
    ByteWriter w = Variable(kUnicodeSpeech);
    Head(w, serial, graphic, type, hue, font);
    w.fixedString(language.substr(0, 3), 4);
    w.fixedString(name.substr(0, kNameField - 1), kNameField);
    // High byte first here, unlike the 0xC2 prompt, which sends its units low byte first.
    for (char16_t u : text) w.u16be(u);
    w.u16be(0);
    return Finish(w);
}

Message ShardSpeech::Localized(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                               uint32_t number, const std::string& name) {
    ByteWriter w = Variable(kLocalized);
    Head(w, serial, graphic, type, hue, font);
    w.u32be(number);
    w.fixedString(name.substr(0, kNameField - 1), kNameField);
    w.u16le(0);  // no arguments
    return Finish(w);
}

Message ShardSpeech::AsciiPrompt(uint32_t serial, uint32_t id, const std::string& text) {
    ByteWriter w = Variable(kAsciiPrompt);
    w.u32be(serial);
    w.u32be(id);
    w.u32be(0);
    w.bytes(text.data(), text.size());
    w.u8(0);
    return Finish(w);
}

Message ShardSpeech::UnicodePrompt(uint32_t serial, uint32_t id, const std::u16string& text) {
    ByteWriter w = Variable(kUnicodePrompt);
    w.u32be(serial);
    w.u32be(id);
    w.u32be(0);
    w.fixedString("ENU", 4);
    // Low byte first: sent the other way round, 'A' (0x0041) would be read as 0x4100.
    for (char16_t u : text) w.u16le(u);
    w.u16le(0);
    return Finish(w);
}

Message ShardSpeech::Tip(uint8_t kind, uint32_t number, const std::string& text) {
    ByteWriter w = Variable(kTip);
    w.u8(kind);
    w.u32be(number);
    // The length stands in for a terminator and is cut to 16 bits, so the text must stay short
    // enough for the whole message to fit that range.
    w.u16be(static_cast<uint16_t>(text.size()));
    w.bytes(text.data(), text.size());
    return Finish(w);
}

Message ShardSpeech::WebPage(const std::string& address) {
    ByteWriter w = Variable(kWebPage);
    w.bytes(address.data(), address.size());
    w.u8(0);
    return Finish(w);
}

// Each message passes through Finish, so its own length field is true and the trouble lies in the
// contents. A client that splits the stream by that length stays in step and can go on to the next
// one.
std::vector<Message> ShardSpeech::HostileMessages(uint32_t speaker) {
    std::vector<Message> out;
    // Shorter than the fixed fields: 0x1C 44, 0xAE and 0xC1 48, 0x9A 15, 0xC2 19.
    for (const auto& [id, size] : {std::pair<uint8_t, size_t>{kAsciiSpeech, 43},
                                   {kUnicodeSpeech, 47},
                                   {kLocalized, 47},
                                   {kAsciiPrompt, 14},
                                   {kUnicodePrompt, 18}}) {
        // Filled with letters up to one byte less than the fixed fields need: 0x1C needs 44 and
        // gets 43.
        ByteWriter w = Variable(id);
        w.u32be(speaker);
        while (w.size() < size) w.u8(0x41);
        out.push_back(Finish(w));
    }
    // A name of 30 bytes without its zero, a text of control characters without its zero.
    {
        ByteWriter w = Variable(kAsciiSpeech);
        Head(w, speaker, 0x0190, kTypeRegular, 0x0034, 3);
        w.fixedString(std::string(kNameField, 'N'), kNameField);
        // Fifteen bytes and no zero after them, so the end of the message is the only end of the
        // text.
        const uint8_t text[] = {'c', 't', 'l', 0x01, 0x07, 0x1B, '[', '2', 'J', 0x7F, 0x0A, 0x0D, 'e', 'n', 'd'};
        w.bytes(text, sizeof text);
        out.push_back(Finish(w));
    }
    // Unicode controls (C0, C1, LF and CR) and an odd last byte.
    {
        ByteWriter w = Variable(kUnicodeSpeech);
        Head(w, speaker, 0x0190, kTypeRegular, 0x0034, 0);
        w.fixedString("ENU", 4);
        w.fixedString("Hostile", kNameField);
        // The string object drops the literal's closing zero, which looping over the literal
        // itself would send as a terminator.
        for (char16_t u : std::u16string(u"a\u0007b\u0085c\u009bd\ne\rf")) w.u16be(u);
        // Leaves one byte after 11 whole units, so a loop that reads two at a time has to check
        // for two.
        w.u8(0x41);
        out.push_back(Finish(w));
    }
    // A text of 3,000 bytes (texts stop at 2,048), a hue past the table, an unloaded 8-bit font.
    out.push_back(AsciiSpeech(speaker, 0x0190, kTypeRegular, 0xFFFF, 200, "Hostile", std::string(3000, 'x')));
    // The largest message number (unsigned, in 64 bits).
    out.push_back(Localized(speaker, 0x0190, kTypeRegular, 0x0034, 3, 0xFFFFFFFF, "Hostile"));
    // Lengths and counts that run past the message's end.
    {
        ByteWriter w = Variable(kTip);
        w.u8(0);
        w.u32be(99);
        w.u16be(0xFFFF);
        w.bytes("short", 5);
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kTextEntry);
        w.u32be(speaker);
        w.u16be(1);
        w.u16be(0x7FFF);  // the prompt's length
        w.bytes("Name?", 5);
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kTextEntry);  // a maximum beyond any field
        w.u32be(speaker);
        w.u16be(2);
        w.u16be(6);
        // Six bytes with the literal's zero, matching the length before it, so a reader gets past
        // the prompt and reaches the maximum.
        w.bytes("Name?", 6);
        w.u8(1), w.u8(0);
        w.u32be(0xFFFFFFFF);
        w.u16be(0);
        w.u8(0);
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kGenericGump);
        w.u32be(speaker);
        w.u32be(7);
        w.u32be(10), w.u32be(10);
        w.u16be(4);
        w.bytes("{ }", 4);
        w.u16be(1000);  // lines that are not there
        w.u16be(0x7FFF);
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kItemMenu);
        w.u32be(speaker);
        w.u16be(3);
        w.u8(200);  // the question's length
        w.bytes("Pick", 4);
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kPopupHelp);
        w.u32be(speaker);
        w.u16be('h'), w.u16be('i');
        w.u8(0x21);  // an odd byte
        out.push_back(Finish(w));
    }
    {
        ByteWriter w = Variable(kMobileName);
        w.u32be(speaker);
        w.bytes(std::string(40, 'M').data(), 40);  // no terminator
        out.push_back(Finish(w));
    }
    return out;
}

// Maps a typed text to messages. "hello" may stand anywhere in the text and is tested first; the
// other commands must be the entire text, in upper or lower case. Unknown words give an empty list
// and no log line.
std::vector<Message> ShardSpeech::Answer(const std::string& raw, Log& log) {
    std::vector<Message> out;
    const std::string text = Lower(raw);
    const ShardSpeaker& s = speaker_;
    const uint16_t hue = forge::kSpeakerHue;
    auto say = [&](const char* what) { log.push_back(std::string("speech: ") + what); };
    if (text.find("hello") != std::string::npos) {
        out.push_back(UnicodeSpeech(s.serial, s.body, kTypeRegular, hue, forge::kSpeakerUnicodeFont, "deu", s.name,
                                    forge::kSpeakerGerman));
        out.push_back(
            AsciiSpeech(s.serial, s.body, kTypeRegular, hue, forge::kSpeakerFont, s.name, forge::kSpeakerLatin));
        out.push_back(UnicodeSpeech(s.serial, s.body, kTypeRegular, hue, forge::kSpeakerUnicodeFont, "jpn", s.name,
                                    forge::kSpeakerJapanese));
        out.push_back(UnicodeSpeech(s.serial, s.body, kTypeRegular, hue, forge::kSpeakerUnicodeFont, "kor", s.name,
                                    forge::kSpeakerKorean));
        out.push_back(AsciiSpeech(kSystemSerial, kSystemGraphic, kTypeSystem, forge::kSystemHue, 3, "System",
                                  "The loom of the test shard is listening."));
        out.push_back(UnicodeSpeech(kSystemSerial, kSystemGraphic, kTypeRegular, forge::kSystemHue, 0, "enu", "System",
                                    u"A unicode line from the shard."));
        out.push_back(Localized(kSystemSerial, kSystemGraphic, kTypeRegular, forge::kSystemHue, 3,
                                forge::kLocalizedGreeting, "System"));
        say("the speaker answers in deu, Latin (font 6), jpn and kor; the shard's lines 0x1C type 1, 0xAE type 0, "
            "0xC1 500000");
    } else if (text == "label") {
        out.push_back(AsciiSpeech(s.serial, s.body, kTypeLabel, hue, 3, s.name, s.name));
        say("0x1C type 6: the speaker's label");
    } else if (text == "replace") {
        out.push_back(AsciiSpeech(s.serial, s.body, kTypeReplace, hue, 3, s.name, "I said something else."));
        say("0x1C type 7: the speaker's barks replaced");
    } else if (text == "persist") {
        out.push_back(AsciiSpeech(s.serial, s.body, kTypePersistent, hue, 3, s.name, "This stays."));
        say("0x1C type 10: a persistent bark");
    } else if (text == "localized") {
        for (uint32_t n : {forge::kLocalizedGreeting, forge::kLocalizedEnuOnly, forge::kLocalizedLong1023,
                           forge::kLocalizedLong1024, forge::kLocalizedMissing, forge::kLocalizedSecond})
            out.push_back(Localized(s.serial, s.body, kTypeRegular, hue, 3, n, s.name));
        say("0xC1 of 500000, 500002, 500003, 500004, 500050 and 1002003 from the speaker");
    } else if (text == "prompt" || text == "uprompt") {
        // One prompt is pending at a time: a new one overwrites the last, whose reply then counts
        // as bad. Id 0 stands for none pending, so nextPromptId_ must not hand out 0.
        promptSerial_ = s.serial;
        promptId_ = nextPromptId_++;
        promptUnicode_ = text == "uprompt";
        // The question is said aloud first: the prompt's own text is not shown.
        const char* question = promptUnicode_ ? "Which dye do you favour?" : "What is your craft?";
        out.push_back(AsciiSpeech(s.serial, s.body, kTypeRegular, hue, 3, s.name, question));
        out.push_back(promptUnicode_ ? UnicodePrompt(s.serial, promptId_, u"Which dye do you favour?")
                                     : AsciiPrompt(s.serial, promptId_, question));
        char line[96];
        std::snprintf(line, sizeof line, "%s prompt serial 0x%08X id %u", promptUnicode_ ? "0xC2" : "0x9A",
                      unsigned(s.serial), unsigned(promptId_));
        say(line);
    } else if (text == "tip" || text == "notice") {
        const bool tip = text == "tip";
        // Stays set once a tip has gone out; a notice does not set it. Receive leaves tip requests
        // unanswered until then.
        tipShown_ = tipShown_ || tip;
        // A typed "tip" sends the number the last answered tip request moved to, so repeating it
        // sends the same number.
        out.push_back(Tip(tip ? 0 : 1, tip ? nextTip_ : 7,
                          tip ? "Speak to the weaver: she answers in four tongues.\rA second line after a CR."
                              : "The shard's notice: this is a test server."));
        say(tip ? "0xA6 a tip" : "0xA6 a notice");
    } else if (text == "web") {
        out.push_back(WebPage("http://127.0.0.1/moravel/guide.html"));
        say("0xA5 http://127.0.0.1/moravel/guide.html");
    } else if (text == "badweb") {
        // Two schemes other than http, a leading dash that a command line would take for an
        // option, and a host with a space and shell characters.
        for (const char* a : {"file:///etc/passwd", "javascript:alert(1)", "-aboutcommand", "http://a b;rm -rf ~"})
            out.push_back(WebPage(a));
        say("0xA5 of four addresses the client must refuse");
    } else if (text == "hostile") {
        out = HostileMessages(s.serial);
        say("the hostile set: cut, unterminated, over-long and control-laden messages");
    } else if (text == "burst") {
        for (int32_t i = 1; i <= kBurstLines; ++i) {
            char line[48];
            std::snprintf(line, sizeof line, "Line %d of the burst", int(i));
            out.push_back(AsciiSpeech(s.serial, s.body, kTypeRegular, hue, 3, s.name, line));
        }
        say("1000 lines from the speaker in one write");
    }
    return out;
}

// Compares a reply with the prompt Answer left pending and counts it as good or bad. A bad reply
// leaves the prompt open, so the client may still answer it correctly.
void ShardSpeech::replyToPrompt(uint8_t id, const std::vector<uint8_t>& bytes, Log& log) {
    SpeechMessage m;
    if (!DecodeSpeechMessage(bytes, &m)) {
        ++badReplies_;
        log.push_back("speech: a prompt reply that does not decode");
        return;
    }
    // The reply has to come in the prompt's own form: with a 0xC2 prompt pending, a 0x9A reply
    // compares false with true and fails.
    const bool kindOk = (id == kUnicodePrompt) == promptUnicode_;
    // The test for 0 matters after a good reply: without it, a reply of id 0 to the same serial
    // could match when nothing is pending.
    const bool ok = promptId_ != 0 && m.serial == promptSerial_ && m.promptId == promptId_ && kindOk;
    const std::string answer = id == kAsciiPrompt ? Printable(m.text) : Units(m.units);
    char line[160];
    std::snprintf(line, sizeof line, "speech: prompt reply 0x%02X serial 0x%08X id %u type %u \"%s\": %s", id,
                  unsigned(m.serial), unsigned(m.promptId), unsigned(m.type), answer.c_str(),
                  ok ? "matches the prompt" : "does not match the prompt");
    log.push_back(line);
    if (ok) {
        ++goodReplies_;
        // Closes the prompt, so a second copy of the same reply counts as bad.
        promptId_ = 0;
    } else {
        ++badReplies_;
    }
}

// Returns true for a message it recognises by id, even one it cannot decode, so that no other part
// takes it up; false leaves it to them.
bool ShardSpeech::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    if (!data || size == 0) return false;
    const uint8_t id = data[0];
    const std::vector<uint8_t> bytes(data, data + size);
    switch (id) {
        case kTalk:
        case kUnicodeTalk: {
            SpeechMessage m;
            if (!DecodeSpeechMessage(bytes, &m)) {
                log.push_back("speech: a speech message that does not decode: skipped");
                return true;
            }
            log.push_back("speech: " + DescribeSpeechMessage(bytes));
            std::string narrow = m.text;
            if (id == kTalk) {
                // Only the low four bits of the type are echoed: a type of 0xC0 goes out as 0,
                // while 10 stays 10.
                out.push_back(
                    AsciiSpeech(player_.serial, player_.body, m.type & 0x0F, m.hue, m.font, player_.name, m.text));
                log.push_back("speech: echo as 0x1C from the player");
            } else {
                out.push_back(UnicodeSpeech(player_.serial, player_.body, m.type & 0x0F, m.hue, m.font, m.language,
                                            player_.name, m.units));
                log.push_back("speech: echo as 0xAE from the player");
                narrow.clear();
                // Other units become '?', since a plain cast would cut them: 0x0141 would turn
                // into 'A' and could complete a command word.
                for (char16_t u : m.units) narrow.push_back(u < 0x80 ? char(u) : '?');
            }
            // Appended after the echo, so the player's line precedes the answer to it. The list is
            // a temporary, which is why its messages can be moved out.
            for (Message& a : Answer(narrow, log)) out.push_back(std::move(a));
            return true;
        }
        case kAsciiPrompt:
        case kUnicodePrompt:
            replyToPrompt(id, bytes, log);
            return true;
        case kTextCommand: {
            ByteReader r(data, size);
            r.skip(3);
            const uint8_t type = r.u8();
            const std::string text = Cstr(r, 256);
            char line[64];
            std::snprintf(line, sizeof line, "speech: text command 0x12 type %u \"", unsigned(type));
            log.push_back(line + Printable(text) + "\"");
            return true;
        }
        case kTipRequest: {
            ByteReader r(data, size);
            // A single byte here: 0xA7 has a fixed size and no length field.
            r.skip(1);
            const uint16_t number = r.u16be();
            const uint8_t direction = r.u8();
            if (!tipShown_) {
                char line[96];
                std::snprintf(line, sizeof line, "speech: tip request 0xA7 number %u direction %u before any tip: "
                              "not answered", unsigned(number), unsigned(direction));
                log.push_back(line);
                return true;
            }
            // Direction 0 steps back and stops at 1; another value steps forward. From 5 that
            // gives 4 or 6, and 65535 goes on to 65536, since the sum has 32 bits.
            nextTip_ = direction ? uint32_t(number) + 1 : (number > 1 ? uint32_t(number) - 1 : 1);
            char line[96];
            std::snprintf(line, sizeof line, "speech: tip request 0xA7 number %u direction %u: tip %u sent",
                          unsigned(number), unsigned(direction), unsigned(nextTip_));
            log.push_back(line);
            out.push_back(Tip(0, nextTip_, "Tip " + std::to_string(nextTip_) + ": the journal keeps 100 lines."));
            return true;
        }
        default:
            return false;
    }
}

// Reads a server message back into words for the log, or gives an empty string for one that is too
// short or of another kind. The texts of prompts and tips and the arguments of 0xC1 are left out.
std::string DescribeServerSpeech(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 3) return "";
    ByteReader r(bytes.data(), bytes.size());
    const uint8_t id = r.u8();
    r.skip(2);
    char head[128];
    switch (id) {
        case kAsciiSpeech:
        case kUnicodeSpeech:
        case kLocalized: {
            const uint32_t serial = r.u32be();
            r.skip(2);
            const uint8_t type = r.u8();
            // Separate declarators are evaluated left to right, so hue is read first; as two
            // arguments of one call the order would be open.
            const uint16_t hue = r.u16be(), font = r.u16be();
            std::string language;
            uint32_t number = 0;
            // The field between font and name depends on the id: four bytes of language in 0xAE, a
            // 32-bit number in 0xC1, none in 0x1C.
            if (id == kUnicodeSpeech) language = r.fixedString(4);
            if (id == kLocalized) number = r.u32be();
            const std::string name = r.fixedString(kNameField);
            // Checked once after the last fixed field, so a cut header gives no line at all; the
            // text behind it may end early.
            if (r.error()) return "";
            std::snprintf(head, sizeof head, "0x%02X serial 0x%08X type %u hue %u font %u", id, unsigned(serial),
                          unsigned(type), unsigned(hue), unsigned(font));
            std::string line = head;
            if (!language.empty()) line += " language " + language;
            if (id == kLocalized) line += " number " + std::to_string(number);
            line += " name \"" + Printable(name) + "\"";
            if (id == kAsciiSpeech) line += " \"" + Printable(Cstr(r, 2048)) + "\"";
            if (id == kUnicodeSpeech) {
                std::u16string u;
                // Needs two whole bytes, so an odd last one is dropped; the cap of 2048 holds for
                // texts without a zero.
                while (r.remaining() >= 2 && u.size() < 2048) {
                    const char16_t c = char16_t(r.u16be());
                    if (!c) break;
                    u.push_back(c);
                }
                line += " \"" + Units(u) + "\"";
            }
            return line;
        }
        case kAsciiPrompt:
        case kUnicodePrompt: {
            const uint32_t serial = r.u32be(), promptId = r.u32be();
            std::snprintf(head, sizeof head, "0x%02X prompt serial 0x%08X id %u", id, unsigned(serial),
                          unsigned(promptId));
            return head;
        }
        case kTip: {
            const uint8_t kind = r.u8();
            const uint32_t number = r.u32be();
            std::snprintf(head, sizeof head, "0xA6 %s %u", kind ? "notice" : "tip", unsigned(number));
            return head;
        }
        case kWebPage:
            return "0xA5 \"" + Printable(Cstr(r, 512)) + "\"";
        default:
            return "";
    }
}

}  // namespace testshard
