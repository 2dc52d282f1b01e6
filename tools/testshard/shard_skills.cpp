/*
 * Answers the client's requests about skills and builds the skill, profile and sign messages.
 * Receive picks out its own message ids, and for some of them the type byte too, and returns false
 * for the rest so that another part can have them; cut lock and profile messages are logged and
 * consumed. Command sends fixed samples through the same static builders. The state between
 * messages is a use count for each skill, which raises the values sent back, and two counters of
 * lock changes and profiles received.
 */
#include "testshard/shard_skills.h"

#include <cstdio>

#include "core/files/byte_reader.h"

namespace testshard {

namespace {
// Leaves two zero bytes after the id for the length, which Finish fills in once the body is
// complete; a message returned without Finish would claim length 0.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}
ShardSkills::Message Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}
// Reads four bytes without a bounds check, so callers test the size first.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
    return buf;
}
std::string N(unsigned v) { return std::to_string(v); }
}  // namespace

// Seven bytes a skill, numbered from 1, because the 0 written last ends the list; 49 skills make
// 349 bytes. The formulas only spread the figures: skill 1 of type 0 gets value 73, real 91 and
// lock 1, and with type 1 its value is 373.
ShardSkills::Message ShardSkills::FullList(uint8_t type, uint32_t entries) {
    ByteWriter w = Variable(0x3A);
    w.u8(type);
    for (uint32_t n = 1; n <= entries; ++n) {
        w.u16be(uint16_t(n));
        w.u16be(uint16_t((n * 73 + (type ? 300 : 0)) % 1000));
        w.u16be(uint16_t((n * 91) % 1000));
        w.u8(uint8_t(n % 3));
    }
    w.u16be(0);
    return Finish(w);
}

// The skill number goes out as passed, values are in tenths (777 is 77.7), and there is no closing
// 0 as in the full list.
ShardSkills::Message ShardSkills::OneSkill(uint16_t skill, uint16_t value, uint16_t real, uint8_t lock) {
    ByteWriter w = Variable(0x3A);
    w.u8(0xFF);
    w.u16be(skill);
    w.u16be(value);
    w.u16be(real);
    w.u8(lock);
    return Finish(w);
}

ShardSkills::Message ShardSkills::Profile(uint32_t serial, const std::string& title, const std::u16string& first,
                                          const std::u16string& second) {
    ByteWriter w = Variable(0xB8);
    w.u32be(serial);
    w.bytes(title.data(), title.size());
    w.u8(0);
    for (char16_t u : first) w.u16be(u);
    w.u16be(0);
    for (char16_t u : second) w.u16be(u);
    w.u16be(0);
    return Finish(w);
}

ShardSkills::Message ShardSkills::Sign(uint32_t serial, uint16_t art, const std::string& first,
                                       const std::string& second) {
    ByteWriter w = Variable(0x8B);
    w.u32be(serial);
    w.u16be(art);
    w.u16be(uint16_t(first.size()));
    w.bytes(first.data(), first.size());
    w.u16be(uint16_t(second.size()));
    w.bytes(second.data(), second.size());
    return Finish(w);
}

bool ShardSkills::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    if (!data || size == 0) return false;
    switch (data[0]) {
        case 0x34:
            if (size < 10 || data[5] != 5) return false;
            out.push_back(FullList(0, 49));
            log.push_back("status request 0x34 type 5 of " + Hex(Be32(data + 6)) + ": the skill list 0x3A type 0 (" +
                          N(unsigned(out.back().size())) + " bytes)");
            return true;
        case 0x12: {
            if (size < 5 || data[3] != 0x24) return false;
            unsigned skill = 0, zero = 0;
            // The copy ends in a zero, so sscanf stops within the message even when the client
            // sent no terminator.
            const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
            // Both numbers are required, and the limit keeps used_ in bounds; a -1 is read as a
            // huge unsigned number and refused too.
            if (std::sscanf(text.c_str(), "%u %u", &skill, &zero) != 2 || skill >= 50) {
                log.push_back("skill use 0x12 type 0x24 without a skill: skipped");
                return true;
            }
            // Raised before sending, so the first use of a skill gives value 501 and real 401, the
            // second 502 and 402.
            used_[skill] = uint16_t(used_[skill] + 1);
            out.push_back(OneSkill(uint16_t(skill), uint16_t(500 + used_[skill]), uint16_t(400 + used_[skill]), 0));
            log.push_back("skill use 0x12 type 0x24 of skill " + N(skill) + ": 0x3A 0xFF, value " + N(500u + used_[skill]));
            return true;
        }
        case 0x3A:
            if (size < 6) {
                log.push_back("lock change 0x3A cut at " + N(unsigned(size)) + " bytes: skipped");
                return true;
            }
            ++locks_;
            log.push_back("lock change 0x3A: skill " + N(unsigned(data[3] << 8 | data[4])) + " lock " + N(data[5]) +
                          " (not echoed)");
            return true;
        case 0xB8: {
            if (size < 12) {
                log.push_back("profile 0xB8 cut at " + N(unsigned(size)) + " bytes: skipped");
                return true;
            }
            const unsigned n = unsigned(data[10] << 8 | data[11]);
            std::string text;
            // Bounded by the claimed count and by the bytes present: a claim of 10 units in a
            // 16-byte message reads two, while the log still says 10.
            for (size_t i = 0; i < n && 12 + 2 * i + 1 < size; ++i) {
                const unsigned u = unsigned(data[12 + 2 * i] << 8 | data[13 + 2 * i]);
                text += u == 13 ? std::string("\\r") : u >= 32 && u < 127 ? std::string(1, char(u)) : std::string("?");
            }
            ++profiles_;
            log.push_back("profile 0xB8: mode " + N(data[3]) + " serial " + Hex(Be32(data + 4)) + ", " + N(n) + " units: \"" +
                          text + "\"");
            return true;
        }
        default:
            return false;
    }
}

bool ShardSkills::Command(const std::string& text, std::vector<Message>& out, Log& log) {
    if (text == "skills other") {
        out.push_back(FullList(1, 12));
        log.push_back("skills other: 0x3A type 1 of 12 skills");
    } else if (text == "skill one") {
        out.push_back(OneSkill(3, 777, 800, 1));
        log.push_back("skill one: 0x3A 0xFF of skill 3, 77.7");
    } else if (text == "profile") {
        out.push_back(Profile(player_, "The Player", u"", u"My own words."));
        log.push_back("profile: 0xB8 of the player " + Hex(player_));
    } else if (text == "profile other") {
        out.push_back(Profile(kOtherMobile, "A Stranger", u"Seen by the well.", u"I keep to myself."));
        log.push_back("profile other: 0xB8 of " + Hex(kOtherMobile));
    } else if (text == "profile long") {
        out.push_back(Profile(0x00000333, "Long", std::u16string(1500, u'f'), std::u16string(1500, u's')));
        log.push_back("profile long: 0xB8 of 0x00000333, 1500 units a text");
    } else if (text == "sign") {
        out.push_back(Sign(0, kSignArt, "Inn", "The Rusty Anchor. Rooms to let, ask within."));
        log.push_back("sign: 0x8B of art 2500");
    } else {
        return false;
    }
    return true;
}

}  // namespace testshard
