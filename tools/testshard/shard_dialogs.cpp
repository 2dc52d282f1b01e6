/*
 * Builds the windows, menus, queries, death and sequence messages that a typed test command asks
 * for, and turns the client's replies to them into log lines. Command and SequenceCommand compare
 * the text with fixed words, append finished messages to out and a note to log, and return false
 * for a word they do not know. Receive goes the other way: it picks a decoder by the first byte
 * and logs what the client answered. Numbers travel high byte first in both directions. The calls
 * share one piece of state, resurrectAsks_, which the die command clears and Receive counts up.
 */
#include "testshard/shard_dialogs.h"

#include <cstdio>

#include "forge/dialog_art_files.h"

namespace testshard {

namespace {
// The first three ids arrive from the client; 0x2C goes both ways, sent by die and received as the
// player's choice.
constexpr uint8_t kGumpReply = 0xB1, kMenuChoice = 0x7D, kTextEntryReply = 0xAC, kDeathStatus = 0x2C;

// Builder for messages that carry their own length: the id is followed by two bytes kept free,
// which done() fills in. Call done() last, since bytes added afterwards would not be counted.
struct Out {
    std::vector<uint8_t> b;
    explicit Out(uint8_t id) { b = {id, 0, 0}; }
    Out& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    // The high byte goes first, and u8 drops the bits above its byte, so v needs no mask.
    Out& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Out& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Out& bytes(const std::string& s) {
        for (char c : s) u8(uint8_t(c));
        return *this;
    }
    std::vector<uint8_t> done() {
        // The length covers the whole message with id and length field: 300 bytes are written as
        // 0x01 0x2C. The field has 16 bits, so a larger size is written as 0xFFFF.
        const size_t n = b.size() > 0xFFFF ? 0xFFFF : b.size();
        b[1] = uint8_t(n >> 8), b[2] = uint8_t(n);
        return b;
    }
};

// Long and Short do not check bounds; the caller must have compared the size first.
uint32_t Long(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Short(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

std::string Hex(uint32_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", unsigned(v));
    return t;
}

// One character per UTF-16 unit, with a question mark for whatever is not printable ASCII, so a
// line break in the client's text cannot split a log line.
std::string Printable(const std::u16string& s) {
    std::string o;
    for (char16_t u : s) o.push_back(u >= 32 && u < 127 ? char(u) : '?');
    return o;
}
std::string Printable(const std::string& s) {
    std::string o;
    for (char c : s) o.push_back(c >= 32 && c < 127 ? c : '?');
    return o;
}

// The wide parameter makes a uint8_t print as a number and not as a character, and keeps a
// uint32_t such as 0xFFFFFFFF positive.
std::string N(int64_t v) { return std::to_string(v); }
}  // namespace

// Accepts a reply only if its length field equals size and the contents fill it exactly. The
// result is built in a local and moved to out at the end, so a failure leaves out untouched; out
// may be null when only the check is wanted. The shortest reply is 23 bytes: 19 up to and
// including the switch count, then 4 for the entry count.
bool DecodeGumpReply(const uint8_t* data, size_t size, GumpReply* out) {
    if (!data || size < 23 || data[0] != kGumpReply) return false;
    if (Short(data + 1) != size) return false;
    GumpReply r;
    r.serial = Long(data + 3);
    r.gumpId = Long(data + 7);
    r.button = Long(data + 11);
    // Held in 64 bits so that the product below cannot wrap: 0x40000000 switches times 4 would be
    // 0 in 32 bits and pass the test.
    const uint64_t switches = Long(data + 15);
    size_t at = 19;
    // The extra 4 reserves room for the entry count, which is read right after the switches
    // without another check.
    if (switches * 4 + 4 > size - at) return false;
    for (uint64_t i = 0; i < switches; ++i, at += 4) r.switches.push_back(Long(data + at));
    const uint64_t entries = Long(data + at);
    at += 4;
    // The entry count needs no limit of its own: each entry takes at least 4 bytes, so a count
    // that is too large fails as soon as the data runs out.
    for (uint64_t i = 0; i < entries; ++i) {
        if (size - at < 4) return false;
        const uint16_t id = Short(data + at), units = Short(data + at + 2);
        at += 4;
        // The length counts UTF-16 units, two bytes each.
        if (size_t(units) * 2 > size - at) return false;
        std::u16string text;
        for (uint16_t k = 0; k < units; ++k, at += 2) text.push_back(char16_t(Short(data + at)));
        r.entries.emplace_back(id, std::move(text));
    }
    // Bytes left over after the last entry make the reply invalid.
    if (at != size) return false;
    if (out) *out = std::move(r);
    return true;
}

// Switches are separated by spaces and entries by commas, for example switches {101 202}, entries
// {1: "Bob"}.
std::string DescribeGumpReply(const GumpReply& r) {
    std::string s = "gump reply (0xB1) serial " + Hex(r.serial) + " id " + Hex(r.gumpId) + " button " + N(r.button) +
                    ", switches {";
    for (size_t i = 0; i < r.switches.size(); ++i) s += (i ? " " : "") + N(r.switches[i]);
    s += "}, entries {";
    for (size_t i = 0; i < r.entries.size(); ++i)
        s += (i ? ", " : "") + N(r.entries[i].first) + ": \"" + Printable(r.entries[i].second) + "\"";
    return s + "}";
}

// The layout goes out with its byte length and no terminator, each line with its count of UTF-16
// units. The size is 23 bytes plus the layout, plus 2 for each line and 2 for each unit. Negative
// positions are sent in two's complement.
ShardDialogs::Message ShardDialogs::GenericGump(uint32_t serial, uint32_t gumpId, int32_t x, int32_t y,
                                                const std::string& layout, const std::vector<std::u16string>& lines) {
    Out m(0xB0);
    m.u32(serial).u32(gumpId).u32(uint32_t(x)).u32(uint32_t(y)).u16(uint32_t(layout.size())).bytes(layout);
    m.u16(uint32_t(lines.size()));
    for (const std::u16string& l : lines) {
        m.u16(uint32_t(l.size()));
        for (char16_t u : l) m.u16(u);
    }
    return m.done();
}

// The question length, the entry count and each text length are single bytes, so none of them may
// exceed 255. The longest text the commands here send is the 200 letters of hostile.
ShardDialogs::Message ShardDialogs::ItemMenu(uint32_t serial, uint16_t menuId, const std::string& question,
                                             const std::vector<MenuEntry>& entries) {
    Out m(0x7C);
    m.u32(serial).u16(menuId).u8(uint32_t(question.size())).bytes(question).u8(uint32_t(entries.size()));
    for (const MenuEntry& e : entries) m.u16(e.model).u16(e.hue).u8(uint32_t(e.text.size())).bytes(e.text);
    return m.done();
}

// Both texts are sent with a closing zero that their lengths include: "How many?" has 9 characters
// and is announced as 10.
ShardDialogs::Message ShardDialogs::TextEntry(uint32_t serial, uint16_t id, const std::string& prompt, uint8_t style,
                                              uint8_t flag, uint32_t maximum, const std::string& description) {
    Out m(0xAB);
    m.u32(serial).u16(id).u16(uint32_t(prompt.size() + 1)).bytes(prompt).u8(0);
    m.u8(style).u8(flag).u32(maximum).u16(uint32_t(description.size() + 1)).bytes(description).u8(0);
    return m.done();
}

// The last number of each text, croppedtext and textentry element is an index into DemoLines, so
// the two must change together. Frame, title and the two pictures come before {page 1} and so
// belong to neither page. The radios form two groups, 101 and 102 against 201 and 202, each with
// its first one set; the checkbox on page two is 301.
std::string ShardDialogs::DemoLayout() {
    using namespace forge;
    const std::string radio = std::to_string(kLayoutRadioOff) + " " + std::to_string(kLayoutRadioOn);
    const std::string check = std::to_string(kLayoutCheckOff) + " " + std::to_string(kLayoutCheckOn);
    const std::string button = std::to_string(kLayoutButtonUp) + " " + std::to_string(kLayoutButtonDown);
    return "{resizepic 0 0 " + std::to_string(kLayoutFrameSet) + " 320 260}"
           "{text 20 12 0 0}"
           "{gumppic 240 12 " + std::to_string(kLayoutPictureArt) + "}"
           "{tilepic 250 60 " + std::to_string(kMenuModel44) + "}"
           "{page 1}"
           "{text 20 40 0 1}"
           "{group 1}{radio 20 70 " + radio + " 1 101}{radio 20 95 " + radio + " 0 102}"
           "{group 0}{group 2}{radio 120 70 " + radio + " 1 201}{radio 120 95 " + radio + " 0 202}"
           "{group 0}"
           "{text 44 70 0 2}{text 44 95 0 3}{text 144 70 0 4}{text 144 95 0 5}"
           "{textentry 20 130 200 18 0 1 6}"
           "{croppedtext 20 160 90 18 0 7}"
           "{button 20 200 " + button + " 0 2 0}"
           "{button 200 200 " + button + " 1 0 1}"
           "{page 2}"
           "{text 20 40 0 8}"
           "{checkbox 20 70 " + check + " 1 301}"
           "{textentry 20 130 200 18 0 2 9}"
           "{button 20 200 " + button + " 0 1 0}";
}

std::vector<std::u16string> ShardDialogs::DemoLines() {
    return {u"A layout window",
            u"Page one: choose",
            u"North",
            u"South",
            u"East",
            u"West",
            u"",
            u"A text far too long for its place",
            u"Page two: the rest",
            u"note"};
}

// The text must match a command word exactly, with no arguments. On false neither out nor log has
// been touched, so the caller can try the text elsewhere.
bool ShardDialogs::Command(const std::string& text, std::vector<Message>& out, Log& log) {
    using namespace forge;
    if (text == "gump") {
        out.push_back(GenericGump(kGumpSerial, kGumpId, 100, 60, DemoLayout(), DemoLines()));
        // The size is read from out.back(), so the message has to be pushed before this line.
        log.push_back("gump: 0xB0 serial " + Hex(kGumpSerial) + " id " + Hex(kGumpId) + " (two pages, " +
                      N(out.back().size()) + " bytes)");
        return true;
    }
    if (text == "gumps") {
        // Both windows share this layout and its button 7, so a reply can be told apart only by
        // serial and gump id. At x 40 and 260 the frames, 160 wide, do not overlap.
        const std::string small = "{resizepic 0 0 " + std::to_string(kLayoutFrameSet) + " 160 80}{text 10 10 0 0}" +
                                  "{button 10 40 " + std::to_string(kLayoutButtonUp) + " " +
                                  std::to_string(kLayoutButtonDown) + " 1 0 7}";
        out.push_back(GenericGump(kGumpSerial + 1, 1, 40, 40, small, {u"First window"}));
        out.push_back(GenericGump(kGumpSerial + 2, 2, 260, 40, small, {u"Second window"}));
        log.push_back("gumps: two 0xB0, serials " + Hex(kGumpSerial + 1) + " and " + Hex(kGumpSerial + 2));
        return true;
    }
    if (text == "menu") {
        out.push_back(ItemMenu(kMenuSerial, 1, "Which will you take?",
                               {{kMenuModel44, 0, "a broad plate"},
                                {kMenuModel8, 0, "a thin rod"},
                                {kMenuModel9, 0x21, "a hued stick"},
                                {kMenuModel44, 0, ""},
                                {kMenuModel8, 0, "the last rod"}}));
        log.push_back("menu: 0x7C serial " + Hex(kMenuSerial) + " menu 1, five pictures (8, 9, 44 wide)");
        return true;
    }
    if (text == "textmenu") {
        // The same 0x7C message as for menu, but with model and hue 0 in every entry, which makes
        // it a list of texts.
        out.push_back(ItemMenu(kMenuSerial, 2, "What do you say?",
                               {{0, 0, "Yes, gladly."}, {0, 0, "No."}, {0, 0, "Perhaps another day."}}));
        log.push_back("textmenu: 0x7C serial " + Hex(kMenuSerial) + " menu 2, three texts");
        return true;
    }
    if (text == "query" || text == "numquery" || text == "plainquery" || text == "forcedquery") {
        // The plain query has style 0, the number query 2 and the other two 1; only forcedquery
        // clears the cancel flag.
        const uint8_t style = text == "plainquery" ? 0 : text == "numquery" ? 2 : 1;
        const uint8_t flag = text == "forcedquery" ? 0 : 1;
        // The id is made of style and flag so that the logged reply shows which query it answers:
        // query 11, numquery 12, plainquery 10, forcedquery 1.
        out.push_back(TextEntry(kQuerySerial, style + 10 * flag, style == 2 ? "How many?" : "What is your name?", style,
                                flag, style == 2 ? 500 : 30, style == 2 ? "(up to 500)" : "(a name)"));
        log.push_back(text + ": 0xAB serial " + Hex(kQuerySerial) + " style " + N(style) + " cancel " + N(flag));
        return true;
    }
    if (text == "die") {
        // 0x2C is two bytes with no length field, so it is written directly and not through Out.
        out.push_back({kDeathStatus, 0});
        // Each death starts the count afresh, so the client has to ask twice again before it is
        // resurrected.
        resurrectAsks_ = 0;
        log.push_back("die: 0x2C 0");
        return true;
    }
    if (text == "hostile") {
        // A hundred group changes in front of one picture make the layout long without drawing
        // much.
        std::string deep;
        for (int i = 1; i <= 100; ++i) deep += "{group " + N(i) + "}";
        deep += "{gumppic 0 0 " + std::to_string(kLayoutPictureArt) + "}";
        out.push_back(GenericGump(kGumpSerial + 3, 3, 0, 0, deep + "{resizepic 0 0 9501 -5 99999}{gumppic 5000 5000 9500}",
                                  {}));
        // Text index 99 and entry text -1 refer to lines that do not exist, as none are sent, and
        // the last element is never closed.
        out.push_back(GenericGump(kGumpSerial + 4, 4, 0, 0, "{text 0 0 0 99}{textentry 0 0 10 10 0 1 -1}{gumppic 1 2", {}));
        Message cut = GenericGump(kGumpSerial + 5, 5, 0, 0, "{gumppic 0 0 9500}", {u"cut"});
        // The three lines of text units take 6 bytes; with 3 removed the message ends in the
        // middle of the second unit while the count still says 3.
        cut.resize(cut.size() - 3);
        // The length field is rewritten to the shortened size, so the message frame is consistent
        // and the damage lies only in the text inside it.
        cut[1] = uint8_t(cut.size() >> 8), cut[2] = uint8_t(cut.size());
        out.push_back(cut);
        out.push_back(ItemMenu(kMenuSerial, 9, std::string(200, 'q'), {{0x4100, 0, ""}, {kMenuModelMissing, 0, ""}}));
        log.push_back("hostile: deep, oversized, cut layouts and a menu without art");
        return true;
    }
    return false;
}

namespace {
// 0x70, or 0xC0 with a hue: type 2 stands at (x, y, z) for the duration.
std::vector<uint8_t> Effect(uint8_t type, uint32_t source, uint16_t graphic, int32_t x, int32_t y, int32_t z,
                            uint8_t duration, const uint32_t* hue) {
    // A null hue gives a 0x70 of 28 bytes; with a hue the id is 0xC0 and 8 bytes follow, the hue
    // and a zero. Start and end are the same cell, and z is a single byte here.
    std::vector<uint8_t> b{uint8_t(hue ? 0xC0 : 0x70), type};
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
    u32(source);
    u32(0);
    u16(graphic);
    u16(uint32_t(x)), u16(uint32_t(y)), b.push_back(uint8_t(z));
    u16(uint32_t(x)), u16(uint32_t(y)), b.push_back(uint8_t(z));
    b.insert(b.end(), {1, duration, 0, 0, 1, 0});
    if (hue) u32(*hue), u32(0);
    return b;
}
// Always 12 bytes with no length field. Unlike in Effect, z takes two bytes.
std::vector<uint8_t> SoundAt(uint16_t sound, int32_t x, int32_t y, int32_t z) {
    return {0x54, 1, uint8_t(sound >> 8), uint8_t(sound), 0, 0, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8),
            uint8_t(y), uint8_t(z >> 8), uint8_t(z)};
}
// Always 14 bytes; only serial, action and frame count vary, and the five bytes after them are
// fixed.
std::vector<uint8_t> Action(uint32_t serial, uint16_t action, uint16_t frames) {
    return {0x6E, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial),
            uint8_t(action >> 8), uint8_t(action), uint8_t(frames >> 8), uint8_t(frames), 0, 1, 0, 0, 2};
}
}  // namespace

// The caller supplies the player's serial and position, since the effects are placed around the
// player and the action is the player's own.
bool ShardDialogs::SequenceCommand(const std::string& text, uint32_t player, int32_t x, int32_t y, int32_t z,
                                   std::vector<Message>& out, Log& log) {
    constexpr uint8_t kSequence = 0x7B;
    if (text == "sequence") {
        const uint32_t hue = 0x21;
        // The effects, the sound and the action stand between 0x7B 0 and 0x7B 2, so their place in
        // out is part of the test.
        out.push_back({kSequence, 0});
        out.push_back(Effect(2, 0, kSequenceSquare, x + 2, y, z, kSequenceDuration, nullptr));
        out.push_back(SoundAt(kSequenceSound, x, y, z));
        // Passing the hue turns this one into a 0xC0, so a single run covers both forms of the
        // effect.
        out.push_back(Effect(2, 0, kSequenceMissile, x - 2, y, z, kSequenceDuration, &hue));
        out.push_back(Action(player, 12, 5));
        out.push_back({kSequence, 2});
        log.push_back("sequence: 0x7B 0, 0x70 at two cells east, 0x54 " + N(kSequenceSound) +
                      ", 0xC0 at two cells west, 0x6E of the player, 0x7B 2");
        return true;
    }
    if (text == "badsequence") {
        const uint32_t hue = 0xFFFFFFFF, nobody = 0x00BADBAD;
        // Value 5 comes before any 0x7B 0, the 0 is then sent twice, and the run ends with 255 in
        // place of the 2 that sequence uses.
        out.push_back({kSequence, 5});
        out.push_back({kSequence, 0});
        out.push_back({kSequence, 0});
        out.push_back(Effect(3, nobody, kSequenceSquare, x, y, z, 10, nullptr));
        out.push_back(Effect(1, nobody, kSequenceSquare, x, y, z, 10, &hue));
        out.push_back(Effect(9, 0, kSequenceSquare, x, y, z, 10, nullptr));
        out.push_back(Action(nobody, 0xFFFF, 0xFFFF));
        out.push_back(SoundAt(0xFFFF, x, y, z));
        out.push_back({kSequence, 255});
        log.push_back("badsequence: 0x7B 5 unrecorded, 0x7B 0 twice, effects on nobody and of no type, an action "
                      "of nobody, sound 0xFFFF, 0x7B 255");
        return true;
    }
    return false;
}

// True means that the first byte is one of the four ids handled here, even if the message was too
// short or did not decode; that shows only in the log. False leaves the message to the caller.
bool ShardDialogs::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    if (!data || size == 0) return false;
    switch (data[0]) {
        case kGumpReply: {
            GumpReply r;
            if (!DecodeGumpReply(data, size, &r)) {
                // The length field is read for the log only when at least 3 bytes arrived, because
                // the decoder also refuses shorter messages.
                log.push_back("gump reply (0xB1) of " + N(size) + " bytes does not decode (length field " +
                              (size >= 3 ? N(Short(data + 1)) : std::string("cut")) + "): skipped");
                return true;
            }
            log.push_back(DescribeGumpReply(r));
            return true;
        }
        case kMenuChoice: {
            // 13 bytes are the id, a 4-byte serial and four 2-byte numbers; there is no length
            // field to compare.
            if (size < 13) {
                log.push_back("menu choice (0x7D) cut short: skipped");
                return true;
            }
            log.push_back("menu choice (0x7D) serial " + Hex(Long(data + 1)) + " menu " + N(Short(data + 5)) +
                          " choice " + N(Short(data + 7)) + " model " + N(Short(data + 9)) + " hue " +
                          N(Short(data + 11)));
            return true;
        }
        case kTextEntryReply: {
            // The first 12 bytes are fixed: id, length, serial, query id, the OK byte and the text
            // length. The text may be empty.
            if (size < 12 || Short(data + 1) != size) {
                log.push_back("text entry reply (0xAC) cut short: skipped");
                return true;
            }
            const uint16_t n = Short(data + 10);
            // The announced length may exceed what arrived, so the copy stops at the end of the
            // message.
            std::string t(reinterpret_cast<const char*>(data + 12), std::min<size_t>(n, size - 12));
            // Cuts at the first zero, so a terminator counted in n is not logged as a question
            // mark: "Bob" sent with length 4 is logged as Bob.
            if (const size_t z = t.find('\0'); z != std::string::npos) t.resize(z);
            log.push_back("text entry reply (0xAC) serial " + Hex(Long(data + 3)) + " id " + N(Short(data + 7)) +
                          (data[9] ? " OK" : " cancel") + " \"" + Printable(t) + "\"");
            return true;
        }
        case kDeathStatus: {
            if (size < 2) {
                log.push_back("death status (0x2C) cut short: skipped");
                return true;
            }
            const uint8_t choice = data[1];
            std::string line = "death status (0x2C) " + N(choice) +
                               (choice == 2 ? ": plays as a ghost" : choice == 1 ? ": asks to be resurrected" : "");
            // Only choice 1 raises the counter, as the left side is tested first. The test is for
            // exactly 2: the first ask is just logged, the second is answered, and a third gets no
            // answer until die resets the count.
            if (choice == 1 && ++resurrectAsks_ == 2) {
                out.push_back({kDeathStatus, 1});
                line += "; the second ask: 0x2C 1 (resurrected)";
            }
            log.push_back(line);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace testshard
