/*
 * Packs and unpacks the byte messages for a player's clothes, status, paperdoll and war mode.
 * Replies are built by chaining calls on Out, which appends big-endian fields, and go to the
 * caller's list along with a log line in words. Receive picks a branch on the first byte and
 * returns false for a message it does not claim; Command does the same for typed text. The one
 * member that changes after construction is the list of renames, which Receive fills and nameOf
 * reads when a status is built.
 */
#include "testshard/shard_character.h"

#include <cstdio>

#include "forge/character_art_files.h"

namespace testshard {

namespace {
constexpr uint8_t kStatusRequest = 0x34, kUse = 0x06, kWarMode = 0x72, kRename = 0x75;

struct Out {
    std::vector<uint8_t> b;
    explicit Out(uint8_t id, bool variable = false) {
        b.push_back(id);
        // A variable-length message has two length bytes after its id; resize leaves them zero
        // until done() fills them in.
        if (variable) b.resize(3);
    }
    Out& u8(uint32_t v) { return b.push_back(uint8_t(v)), *this; }
    Out& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Out& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    // Writes exactly width bytes: a longer string is cut and a shorter one padded, so a string of
    // width characters or more gets no closing zero.
    Out& text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    std::vector<uint8_t> done() {
        // The id is tested because fixed-size messages have payload in bytes 1 and 2, which a
        // length would overwrite. A new variable-length id has to be added here.
        if (b.size() >= 3 && (b[0] == 0x11)) b[1] = uint8_t(b.size() >> 8), b[2] = uint8_t(b.size());
        return b;
    }
};

// Has no bounds check, so callers test the message size first. The casts keep the shift by 24 out
// of signed arithmetic.
uint32_t Long(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string Hex(uint32_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", unsigned(v));
    return t;
}
}  // namespace

ShardCharacter::ShardCharacter(uint32_t player, std::string playerName, std::vector<uint32_t> mobiles)
    : player_(player), playerName_(std::move(playerName)), mobiles_(std::move(mobiles)) {}

std::vector<ShardCharacter::Message> ShardCharacter::Enter() const {
    std::vector<Message> out;
    uint32_t serial = 0x40007000;
    for (const forge::CharacterWearable& w : forge::kCharacterWearables) {
        // What the doll shows: nothing on 19, 22 or 24 (they would hide the rest).
        if (w.layer == 19 || w.layer == 22 || w.layer == 24) continue;
        // The skip comes before serial++, so the serials sent run without gaps. A second call
        // starts at 0x40007000 again and reuses them.
        out.push_back(Out(0x2E).u32(serial++).u16(w.graphic).u8(0).u8(w.layer).u32(player_).u16(0).done());
    }
    return out;
}

// A rename wins over the player's configured name. A serial known to neither gets a made-up name
// such as "Mobile 0x00000007", so a status can be built for whatever the client asks about.
std::string ShardCharacter::nameOf(uint32_t serial) const {
    for (const auto& r : renamed_)
        if (r.first == serial) return r.second;
    if (serial == player_) return playerName_;
    return "Mobile " + Hex(serial);
}

ShardCharacter::Message ShardCharacter::status(uint32_t serial, bool extended, bool rename) const {
    Out m(0x11, true);
    m.u32(serial).text(nameOf(serial), 30);
    // The short form is 43 bytes: 3 of id and length, 4 of serial, 30 of name, 4 of hits and 2
    // flags. The extended form adds 23, and the last flag is 1 exactly when they follow.
    m.u16(extended ? 44 : kMaxHits).u16(kMaxHits).u8(rename ? 1 : 0).u8(extended ? 1 : 0);
    if (extended) m.u8(0).u16(60).u16(45).u16(35).u16(40).u16(45).u16(30).u16(35).u32(1234).u16(12).u16(150);
    return m.done();
}

bool ShardCharacter::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    if (!data || size == 0) return false;
    switch (data[0]) {
        case kStatusRequest: {
            if (size < 10) {
                log.push_back("status request (0x34) cut short: skipped");
                return true;
            }
            const uint8_t type = data[5];
            const uint32_t serial = Long(data + 6);
            if (type != 4) {
                log.push_back("status request (0x34) type " + std::to_string(type) + " of " + Hex(serial) + ": not answered here");
                return type != 5;  // the skill list belongs to the skills part
            }
            const bool own = serial == player_;
            out.push_back(status(serial, own, !own));
            log.push_back("status request (0x34) type 4 of " + Hex(serial) + ": 0x11 " + (own ? "extended" : "short, rename flag set"));
            return true;
        }
        case kUse: {
            if (size < 5) return false;
            const uint32_t serial = Long(data + 1);
            // The player's own use asks for its paperdoll (with bit 31 from the paperdoll macro).
            if ((serial & 0x7FFFFFFFu) != player_) return false;
            out.push_back(Out(0x88).u32(player_).text(kTitle, 60).u8(0).done());
            log.push_back("paperdoll request (0x06) of the player" + std::string(serial & 0x80000000u ? " | bit 31" : "") +
                          ": 0x88 \"" + kTitle + "\"");
            return true;
        }
        case kWarMode: {
            if (size < 5) {
                log.push_back("war mode (0x72) cut short: skipped");
                return true;
            }
            out.push_back(Out(0x72).u8(data[1]).u8(data[2]).u8(data[3]).u8(data[4]).done());
            log.push_back("war mode (0x72) " + std::to_string(data[1]) + " style " + std::to_string(data[2]) + " " +
                          std::to_string(data[3]) + " " + std::to_string(data[4]) + ": granted, 0x72 back");
            return true;
        }
        case kRename: {
            // One byte of id, four of serial and thirty of name.
            if (size < 35) {
                log.push_back("rename (0x75) cut short: skipped");
                return true;
            }
            const uint32_t serial = Long(data + 1);
            std::string name;
            for (size_t i = 5; i < 35 && data[i]; ++i) name.push_back(char(data[i]) >= 32 && data[i] < 127 ? char(data[i]) : '?');
            // Stored before status() runs, since that looks the name up through nameOf.
            renamed_.push_back({serial, name});
            out.push_back(status(serial, serial == player_, false));
            log.push_back("rename (0x75) of " + Hex(serial) + " to \"" + name + "\": 0x11 renamed");
            return true;
        }
        default:
            return false;
    }
}

bool ShardCharacter::Command(const std::string& text, std::vector<Message>& out, Log& log) {
    // With no other mobiles the commands aim at the player, which also avoids front() on an empty
    // list.
    const uint32_t other = mobiles_.empty() ? player_ : mobiles_.front();
    // out may already hold messages; the count and id logged at the end cover what is added from
    // here on.
    const size_t before = out.size();
    auto pair = [](uint8_t id, uint32_t serial, uint16_t maximum, uint16_t current) {
        return Out(id).u32(serial).u16(maximum).u16(current).done();
    };
    if (text == "hits") {
        out.push_back(pair(0xA1, other, kMaxHits, kMaxHits / 2));
        out.push_back(pair(0xA1, player_, kMaxHits, kMaxHits / 2));
    } else if (text == "mana") {
        out.push_back(pair(0xA2, player_, 35, 10));
    } else if (text == "stamina") {
        out.push_back(pair(0xA3, player_, 45, 20));
    } else if (text == "attributes") {
        out.push_back(Out(0x2D).u32(player_).u16(kMaxHits).u16(40).u16(35).u16(30).u16(45).u16(40).done());
    } else if (text == "swing") {
        out.push_back(Out(0x2F).u8(0).u32(player_).u32(other).done());
    } else if (text == "combatant") {
        out.push_back(Out(0xAA).u32(other).done());
    } else if (text == "death") {
        out.push_back(Out(0x2C).u8(0).done());
    } else if (text == "names") {
        for (uint32_t m : mobiles_) out.push_back(status(m, false, false));
    } else if (text == "features") {
        out.push_back(Out(0xB9).u16(1).done());
    } else if (text == "burst") {
        // The hits run from 0 to 50 and start over; the last message, i = 999, carries 999 % 51 =
        // 30.
        for (int i = 0; i < 1000; ++i) out.push_back(pair(0xA1, other, kMaxHits, uint16_t(i % (kMaxHits + 1))));
    } else {
        return false;
    }
    char id[8];
    // "names" adds nothing when there are no mobiles; the id is then logged as 0x00 instead of
    // reading past the end of out.
    std::snprintf(id, sizeof id, "0x%02X", out.size() > before ? unsigned(out[before][0]) : 0u);
    log.push_back("command \"" + text + "\": " + std::to_string(out.size() - before) + " message(s) of " + id);
    return true;
}

}  // namespace testshard
