/*
 * Answers the client's use, text command and map pin messages for one spellbook and one map, and
 * sends further messages on typed commands. Enter hands out the walk keys and remembers them, and
 * Receive then compares each walk request with the next key in that list. The map's course and
 * edit mode live in the object and change through client pins and the "pins" command. Small
 * builders at the top and the static functions produce whole messages, which are appended to the
 * out list together with a log line.
 */
#include "testshard/spell_model.h"

#include <cstdio>

#include "core/files/byte_reader.h"
#include "forge/world_files.h"

namespace testshard {

namespace {
constexpr uint8_t kUse = 0x06, kTextCommand = 0x12, kMapPinId = 0x56, kWalk = 0x02;
constexpr uint8_t kOpenContainer = 0x24, kContainerContents = 0x3C, kContainerItem = 0x25;
constexpr uint16_t kSpellbookGump = 0xFFFF;
constexpr uint16_t kSpellGraphic = 0x1F2E;  // the spells' own graphic inside the book

// Starts a message whose length is not known yet: the two zero bytes after the id hold its place
// until Finish fills them in, so each use needs a matching Finish.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}
ShardSpells::Message Finish(ByteWriter& w) {
    // The length goes to offset 1, just after the id, and counts the whole message. It is 16 bits
    // wide, so a message may have at most 65535 bytes.
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
    return buf;
}
std::string N(long long v) { return std::to_string(v); }

// This message has a fixed size of 20 bytes and therefore no length field, unlike the contents
// list below.
ShardSpells::Message ContainerItem(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y,
                                   uint32_t container) {
    ByteWriter w;
    w.u8(kContainerItem);
    w.u32be(serial);
    w.u16be(graphic);
    w.u8(0);
    w.u16be(amount);
    w.u16be(x);
    w.u16be(y);
    w.u32be(container);
    w.u16be(0);
    return w.take();
}

// The spell number travels in the amount field; the graphic is the same for each entry. Serials
// count up from kFirstSpell, so 12 spells take 0x40000310 to 0x4000031B. With 19 bytes an entry
// and 5 before them, the message is 5 + 12 * 19 = 233 bytes long.
ShardSpells::Message BookContents(const std::vector<uint16_t>& spells) {
    ByteWriter w = Variable(kContainerContents);
    w.u16be(uint16_t(spells.size()));
    for (size_t i = 0; i < spells.size(); ++i) {
        w.u32be(SpellSerials::kFirstSpell + uint32_t(i));
        w.u16be(kSpellGraphic);
        w.u8(0);
        w.u16be(spells[i]);
        w.u16be(0);
        w.u16be(0);
        w.u32be(SpellSerials::kSpellbook);
        w.u16be(0);
    }
    return Finish(w);
}

// The sub-command follows the length, so the body starts at byte 5. The body's size is not checked
// against the sub-command, which lets the hostile commands send short ones.
ShardSpells::Message GeneralInfo(uint16_t sub, const std::vector<uint8_t>& body) {
    ByteWriter w = Variable(0xBF);
    w.u16be(sub);
    w.bytes(body.data(), body.size());
    return Finish(w);
}
}  // namespace

const std::vector<uint16_t>& ShardSpells::BookSpells() {
    // Circles 1, 2, 3, 4, 6 and 8: two spells each.
    static const std::vector<uint16_t> spells = {1, 4, 9, 12, 17, 23, 25, 30, 41, 46, 57, 60};
    return spells;
}

ShardSpells::Message ShardSpells::MapDisplay(uint32_t serial, uint16_t art, uint16_t x1, uint16_t y1, uint16_t x2,
                                             uint16_t y2, uint16_t width, uint16_t height) {
    ByteWriter w;
    w.u8(0x90);
    w.u32be(serial);
    for (uint16_t v : {art, x1, y1, x2, y2, width, height}) w.u16be(v);
    return w.take();
}

ShardSpells::Message ShardSpells::MapPin(uint32_t serial, uint8_t command, uint8_t pin, uint16_t x, uint16_t y) {
    ByteWriter w;
    w.u8(kMapPinId);
    w.u32be(serial);
    w.u8(command);
    w.u8(pin);
    w.u16be(x);
    w.u16be(y);
    return w.take();
}

ShardSpells::Message ShardSpells::QuestArrow(uint8_t active, uint16_t x, uint16_t y) {
    ByteWriter w;
    w.u8(0xBA);
    w.u8(active);
    w.u16be(x);
    w.u16be(y);
    return w.take();
}

// The array reference makes the compiler insist on exactly five keys; the message is then 5 + 5 *
// 4 = 25 bytes.
ShardSpells::Message ShardSpells::WalkKeys(const uint32_t (&keys)[5]) {
    ByteWriter b;
    for (uint32_t k : keys) b.u32be(k);
    return GeneralInfo(1, b.take());
}

ShardSpells::Message ShardSpells::AddWalkKey(uint32_t key) {
    ByteWriter b;
    b.u32be(key);
    return GeneralInfo(2, b.take());
}

std::vector<ShardSpells::Carried> ShardSpells::CarriedItems() {
    return {{SpellSerials::kSpellbook, forge::kSpellbookGraphics[0], 60, 110},
            {SpellSerials::kMap, forge::kMapGraphic, 110, 110}};
}

std::vector<ShardSpells::Message> ShardSpells::Enter(Log& log) {
    std::vector<Message> out;
    log.push_back("spells: the book " + Hex(SpellSerials::kSpellbook) + " and the map " + Hex(SpellSerials::kMap) +
                  " in the backpack " + Hex(backpack_));
    uint32_t keys[5];
    for (uint32_t i = 0; i < 5; ++i) keys[i] = kFirstKey + i;
    out.push_back(WalkKeys(keys));
    out.push_back(AddWalkKey(kAddedKey));
    // The list must have the order in which the keys were sent, the five first and the added one
    // last, because Receive compares from the front. Assigning drops what was left from an earlier
    // Enter.
    keys_.assign(std::begin(keys), std::end(keys));
    keys_.push_back(kAddedKey);
    log.push_back("spells: walk keys 0xBF 1 (" + Hex(kFirstKey) + "..) and 0xBF 2 (" + Hex(kAddedKey) + ")");
    return out;
}

// Needs at least one byte, since the id is read before any size check. Each case then checks the
// size it needs itself.
bool ShardSpells::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    switch (data[0]) {
        case kWalk: {
            // Enter provides six keys and nothing else adds to the list, so after six walk
            // requests no more are compared until Enter runs again.
            if (size < 7 || keys_.empty()) return false;
            const uint32_t key = Be32(data + 3);
            // The client takes its keys first to last; a spent slot is refilled only by the server.
            const uint32_t expected = keys_.front();
            // The slot is spent whether or not the key matched, so one wrong key does not shift
            // the comparisons after it.
            keys_.erase(keys_.begin());
            log.push_back("spells: walk key " + Hex(key) + (key == expected ? " as sent" : " but " + Hex(expected) + " was next"));
            return false;
        }
        case kUse: {
            if (size < 5) return false;
            // The top bit is masked off, so a use of 0xC0000300 counts as a use of 0x40000300, the
            // book.
            const uint32_t serial = Be32(data + 1) & 0x7FFFFFFF;
            if (serial == SpellSerials::kSpellbook) {
                // The window has to be opened before its contents are listed, so 0x24 goes out
                // ahead of 0x3C.
                out.push_back({kOpenContainer, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                               uint8_t(serial), uint8_t(kSpellbookGump >> 8), uint8_t(kSpellbookGump & 0xFF)});
                out.push_back(BookContents(BookSpells()));
                log.push_back("spells: use of the book: 0x24 0xFFFF and its 12 spells (0x3C)");
                return true;
            }
            if (serial == SpellSerials::kMap) {
                // 5120 x 4096 cells in 320 x 256 pixels gives 16 cells a pixel both ways, so the
                // picture is not distorted.
                out.push_back(MapDisplay(serial, 5021, 0, 0, 5120, 4096, 320, 256));
                log.push_back("spells: use of the map: 0x90 of art 5021, the whole world in 320 x 256");
                return true;
            }
            return false;
        }
        case kTextCommand: {
            if (size < 4) return false;
            const uint8_t type = data[3];
            // The text starts at byte 4 and the last byte, its closing zero, is left out: a
            // message of 8 bytes gives 3 characters. One of exactly 4 bytes gives an empty text
            // instead of letting size - 5 wrap around.
            const std::string text(reinterpret_cast<const char*>(data + 4), size > 4 ? size - 5 : 0);
            if (type == 67) {
                // Builds the use message the client would have sent and runs it through the case
                // above, so both ways of opening the book give the same answer.
                const uint8_t use[] = {kUse, uint8_t(SpellSerials::kSpellbook >> 24), uint8_t(SpellSerials::kSpellbook >> 16),
                                       uint8_t(SpellSerials::kSpellbook >> 8), uint8_t(SpellSerials::kSpellbook)};
                log.push_back("spells: text command 67 (open the spellbook)");
                return Receive(use, sizeof use, out, log);
            }
            if (type == 0x27 || type == 0x56) {
                // A cast gets no answer; it is counted for castsReceived and logged, and true
                // marks it as handled.
                ++casts_;
                log.push_back(std::string("spells: cast 0x12 type ") + (type == 0x27 ? "0x27 (from the book)" : "0x56 (from an icon)") +
                              " \"" + text + "\"");
                return true;
            }
            return false;
        }
        case kMapPinId: {
            if (size < 11) {
                log.push_back("spells: 0x56 cut at " + N(static_cast<long long>(size)) + " bytes: skipped");
                return true;
            }
            const uint32_t serial = Be32(data + 1);
            const uint8_t command = data[5], pin = data[6];
            // The coordinates are read as signed, so 0xFFFF means -1, a point just outside the
            // picture's left or top edge.
            const int16_t x = int16_t(data[7] << 8 | data[8]), y = int16_t(data[9] << 8 | data[10]);
            const std::string what = "spells: 0x56 " + N(command) + " pin " + N(pin) + " at " + N(x) + "," + N(y);
            if (serial != SpellSerials::kMap) {
                log.push_back(what + " for " + Hex(serial) + ": not the map");
                return true;
            }
            // Commands 1 to 5 change the course and end at the log line below the switch, while 6
            // answers and returns by itself. A command outside 1 to 6 changes nothing but is
            // logged too.
            switch (command) {
                case 1: course_.push_back({x, y}); break;
                // An index past the end is brought down to the end: pin 200 in a course of 3 is
                // appended as the fourth.
                case 2: course_.insert(course_.begin() + std::min<size_t>(pin, course_.size()), {x, y}); break;
                // Here, and for the removal below, an index past the end leaves the course as it
                // is.
                case 3: if (pin < course_.size()) course_[pin] = {x, y}; break;
                case 4: if (pin < course_.size()) course_.erase(course_.begin() + pin); break;
                case 5: course_.clear(); break;
                case 6:
                    // Each granted request turns the mode over, so a second one leaves it again. A
                    // denied request does not touch the mode.
                    if (grant_) {
                        edit_ = !edit_;
                        out.push_back(MapPin(serial, 7, edit_ ? 1 : 0, 0, 0));
                        log.push_back(what + ": edit mode " + (edit_ ? "granted (0x56 7 on)" : "left (0x56 7 off)"));
                    } else {
                        out.push_back(MapPin(serial, 8, 0, 0, 0));
                        log.push_back(what + ": edit mode denied (0x56 8)");
                    }
                    return true;
                default: break;
            }
            log.push_back(what + ": applied, the course holds " + N(static_cast<long long>(course_.size())) + " pins");
            return true;
        }
        default:
            return false;
    }
}

// Returns false only for a text it does not know, with out and log unchanged, so that the text can
// be offered elsewhere.
bool ShardSpells::Command(const std::string& text, std::vector<Message>& out, Log& log) {
    unsigned qx = 0, qy = 0;
    if (text == "quest off") {
        out.push_back(QuestArrow(0, 0, 0));
        log.push_back("spells: quest arrow off (0xBA active 0)");
    } else if (std::sscanf(text.c_str(), "quest %u %u", &qx, &qy) == 2) {
        out.push_back(QuestArrow(1, uint16_t(qx), uint16_t(qy)));
        log.push_back("spells: quest arrow at " + N(qx) + "," + N(qy) + " (0xBA)");
    } else if (text == "edit deny" || text == "edit grant") {
        // This affects later requests only; an edit mode that is already on stays on.
        grant_ = text == "edit grant";
        log.push_back(std::string("spells: edit requests are ") + (grant_ ? "granted" : "denied"));
    } else if (text == "map") {
        out.push_back(MapDisplay(SpellSerials::kMap, 5021, 0, 0, 5120, 4096, 320, 256));
        log.push_back("spells: the map asked for: 0x90 of art 5021, the whole world in 320 x 256");
    } else if (text == "pins") {
        // The pins come out at (60, 60), (140, 110) and (220, 60). Each also goes into the
        // server's own course, so that later pin numbers from the client refer to the same list.
        for (int i = 0; i < 3; ++i) {
            const int16_t x = int16_t(60 + 80 * i), y = int16_t(60 + 50 * (i % 2));
            course_.push_back({x, y});
            out.push_back(MapPin(SpellSerials::kMap, 1, 0, uint16_t(x), uint16_t(y)));
        }
        log.push_back("spells: three pins from the server (0x56 1)");
    } else if (text == "helpmail") {
        // Three text fields of 32 bytes each come first, then the body with its closing zero: 96 +
        // 24 bytes after the sub-command, 125 in all.
        ByteWriter b;
        b.fixedString("help@shard.example", 32);
        b.fixedString("Shard Help", 32);
        b.fixedString("Your request", 32);
        const std::string body = "We have looked into it.";
        b.bytes(body.data(), body.size());
        b.u8(0);
        out.push_back(GeneralInfo(3, b.take()));
        log.push_back("spells: a help mail (0xBF 3)");
    } else if (text == "hostile map-huge") {
        out.push_back(MapDisplay(SpellSerials::kMap, 5021, 0, 0, 5120, 4096, 4000, 4000));
        log.push_back("spells: hostile 0x90 of 4000 x 4000 pixels");
    } else if (text == "hostile map-flat") {
        out.push_back(MapDisplay(SpellSerials::kMap, 5021, 1000, 0, 1000, 4096, 200, 160));
        log.push_back("spells: hostile 0x90 with x1 = x2");
    } else if (text == "hostile map-notmap") {
        out.push_back(MapDisplay(SpellSerials::kSpellbook, 5021, 0, 0, 5120, 4096, 100, 100));
        out.push_back(MapDisplay(SpellSerials::kMap, 5020, 0, 0, 5120, 4096, 100, 100));
        log.push_back("spells: hostile 0x90 for the book and of art 5020");
    } else if (text == "hostile pin-far") {
        // These are only sent. The server's own course is left alone, so it does not follow what
        // the client makes of them.
        out.push_back(MapPin(SpellSerials::kMap, 3, 200, 10, 10));
        out.push_back(MapPin(SpellSerials::kMap, 4, 200, 0, 0));
        out.push_back(MapPin(SpellSerials::kMap, 2, 200, 30, 30));
        log.push_back("spells: hostile 0x56 3, 4 and 2 for pin 200");
    } else if (text == "hostile general-short") {
        // Sub-command 1 gets one key's worth of bytes in place of five, and 2 gets one byte of the
        // four that a key takes.
        out.push_back(GeneralInfo(1, {1, 2, 3, 4}));
        out.push_back(GeneralInfo(2, {1}));
        out.push_back(GeneralInfo(0x7777, {}));
        out.push_back(GeneralInfo(3, {'a', 'b'}));
        log.push_back("spells: hostile 0xBF 1, 2 and 3 cut short, sub-command 0x7777");
    } else if (text == "hostile editor") {
        const struct {
            uint8_t id;
            size_t length;  // 0: variable
        } editors[] = {{0x5C, 2},  {0x3E, 37}, {0x3F, 0}, {0x40, 201}, {0x41, 0},  {0x42, 0},
                       {0x43, 553}, {0x44, 713}, {0x45, 5}, {0x57, 110}, {0x92, 0}, {0x94, 0}};
        for (const auto& e : editors) {
            // Messages of fixed length are filled with 0x5A behind their id. The others get a
            // counting pattern of 40 bytes, except 0x94, whose 65532 bytes and 3 of header reach
            // the largest length the field can hold.
            if (e.length) {
                Message m(e.length, 0x5A);
                m[0] = e.id;
                out.push_back(m);
            } else {
                ByteWriter w = Variable(e.id);
                const size_t body = e.id == 0x94 ? 65535 - 3 : 40;
                for (size_t i = 0; i < body; ++i) w.u8(uint8_t(i));
                out.push_back(Finish(w));
            }
        }
        log.push_back("spells: hostile editor messages, 0x94 of 65535 bytes");
    } else if (text == "hostile spell-amounts") {
        // Spell numbers run from 1 to 64, so these two lie just outside at either end. The second
        // has its own serial, so it does not replace the first.
        out.push_back(ContainerItem(SpellSerials::kBadSpell, kSpellGraphic, 0, 0, 0, SpellSerials::kSpellbook));
        out.push_back(ContainerItem(SpellSerials::kBadSpell + 1, kSpellGraphic, 65, 0, 0, SpellSerials::kSpellbook));
        log.push_back("spells: hostile spells of amounts 0 and 65 into the book");
    } else if (text == "hostile quest-active") {
        // The other uses of this message send 0 or 1 here.
        out.push_back(QuestArrow(5, 1040, 990));
        log.push_back("spells: hostile 0xBA with active 5");
    } else {
        return false;
    }
    return true;
}

}  // namespace testshard
