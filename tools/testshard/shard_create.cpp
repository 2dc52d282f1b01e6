/*
 * Supplies the data for testing character creation and judges the message a client sends to create
 * one. A script name is parsed into the answer the server should give, and the account, character
 * and city functions build fixed lists to offer. ReadCreateCharacter turns the raw message into
 * fields without judging their values; CheckCreateCharacter then compares them with the limits
 * here and with the caller's context of used slots, offered cities and server. No state is kept
 * between calls.
 */
#include "testshard/shard_create.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "core/app/name_rules.h"
#include "core/files/byte_reader.h"

namespace testshard {

namespace {

constexpr size_t kCreateBytes = 104;
constexpr uint32_t kPattern = 0xEDEDEDED;
// With a minimum of 10 and a sum of 65, one stat can reach 45 at the most: 45 + 10 + 10.
constexpr int kStatMin = 10, kStatMax = 45, kStatSum = 65;
constexpr int kSkillCount = 49, kSkillValueMax = 50, kSkillValueSum = 100;
constexpr uint8_t kFirstCityIndex = 30;
// Hair and facial-hair items the appearance tables offer (0: none).
constexpr uint16_t kFirstHairItem = 0x2030, kLastHairItem = 0x2050;

// The position in this table sets a city's index: CreationCities numbers the rows from 30, so the
// last is 38.
const char* const kCityNames[9][2] = {
    {"Brackwater", "The Marsh Gate"}, {"Quellin", "The Library"},   {"Thornvale", "The Square"},
    {"Ostmark", "The East Wall"},     {"Vessary", "The Harbour"},   {"Duncliff", "The Cliff Steps"},
    {"Marrowgate", "The Wild Inn"},   {"Emberly", "The Furnaces"}, {"Solhaven", "The Temple"},
};

std::string Number(long long v) { return std::to_string(v); }

// The client's own name rules (core/app/name_rules.h), and the length of the 30-byte field.
bool NameAcceptable(const std::string& n, std::string& why) {
    // 29 characters leave a byte for the closing zero in the field. why is written on refusal
    // only.
    if (n.size() < 2 || n.size() > 29) return why = "length " + Number(long(n.size())), false;
    if (IsInvalidCharacterName(n)) return why = "refused by the name rules", false;
    return true;
}

// Both ends of the range count as inside.
bool InRange(uint16_t hue, HueRange r) { return hue >= r.first && hue <= r.last; }
bool HairItem(uint16_t item) { return item == 0 || (item >= kFirstHairItem && item <= kLastHairItem); }

}  // namespace

std::optional<CreationScript> ParseCreationScript(std::string_view name) {
    CreationScript s;
    if (name == "create") return s;
    if (name == "create-two-cities") {
        s.twoCities = true;
        return s;
    }
    if (name == "create-close") {
        s.answer = CreationAnswer::Close;
        return s;
    }
    if (name == "create-silent") {
        s.answer = CreationAnswer::Silent;
        return s;
    }
    constexpr std::string_view kError = "create-error-";
    // The prefix alone is refused, as it has no number after it.
    if (name.substr(0, kError.size()) != kError || name.size() == kError.size()) return std::nullopt;
    const std::string_view digits = name.substr(kError.size());
    int code = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // The number must take up the rest of the name and fit a byte: "create-error-5" gives 5, while
    // "5x", "-1" and "256" in its place are refused, as is a number too large for int.
    if (ec != std::errc() || end != digits.data() + digits.size() || code < 0 || code > 255) return std::nullopt;
    s.answer = CreationAnswer::Error;
    s.code = uint8_t(code);
    return s;
}

std::vector<std::string> CreationScriptNames() {
    // Meant for display: the N stands for a number, and "create-error-N" itself does not parse.
    return {"create", "create-two-cities", "create-error-N", "create-close", "create-silent"};
}

std::vector<forge::ShardAccount> CreationAccounts() {
    // These names are repeated in IsCreationAccount and CreationCharacters, so a new account has
    // to be added in all three.
    return {{"fresh", forge::kDemoPassword, forge::kAccountGood},
            {"gapped", forge::kDemoPassword, forge::kAccountGood},
            {"full", forge::kDemoPassword, forge::kAccountGood}};
}

bool IsCreationAccount(const std::string& name) { return name == "fresh" || name == "gapped" || name == "full"; }

std::vector<forge::ShardCharacter> CreationCharacters(const std::string& account) {
    // The numbers 0, 1 and 3 leave a hole at 2 as well as a free place at the end. "full" takes 0
    // to 4, and "fresh" falls through to the empty list.
    if (account == "gapped") return {{0, "Orrin", "", -1}, {1, "Pella", "", -1}, {3, "Rusk", "", -1}};
    if (account == "full")
        return {{0, "Orrin", "", -1}, {1, "Pella", "", -1}, {2, "Quill", "", -1}, {3, "Rusk", "", -1},
                {4, "Sable", "", -1}};
    return {};
}

std::vector<forge::ShardCity> CreationCities(bool two) {
    std::vector<forge::ShardCity> cities;
    for (size_t i = 0; i < (two ? 2u : 9u); ++i)
        cities.push_back({uint8_t(kFirstCityIndex + i), kCityNames[i][0], kCityNames[i][1]});
    return cities;
}

std::pair<uint16_t, uint16_t> CreationCityCell(size_t position) {
    // Lays the nine cities out as a 3 by 3 block around the course start. Position 5 is column 2,
    // row 1, so one cell east of the start; position 4 is the start itself, and 9 wraps to 0. The
    // argument is the place in the list, not the city's index byte.
    const size_t p = position % 9;
    return {uint16_t(forge::kCourseStartX - 1 + int(p % 3)), uint16_t(forge::kCourseStartY - 1 + int(p / 3))};
}

std::optional<CreateCharacterFields> ReadCreateCharacter(const std::vector<uint8_t>& m) {
    // The size must match exactly, so the reads below, which add up to 104 bytes with the id, use
    // up the whole message. Their order is the wire layout and cannot be changed.
    if (m.size() != kCreateBytes || m[0] != 0x00) return std::nullopt;
    ByteReader r(m.data(), m.size());
    r.skip(1);
    CreateCharacterFields f;
    f.pattern = r.u32be();
    f.word1 = r.u16be();
    f.word2 = r.u16be();
    f.zero = r.u8();
    f.name = r.fixedString(30);
    f.language = r.fixedString(30);
    f.sex = r.u8();
    f.strength = r.u8();
    f.dexterity = r.u8();
    f.intelligence = r.u8();
    // Skill and value alternate on the wire, so they cannot be read as two separate runs.
    for (int i = 0; i < 3; ++i) {
        f.skills[i] = r.u8();
        f.values[i] = r.u8();
    }
    f.skinHue = r.u16be();
    f.hairItem = r.u16be();
    f.hairHue = r.u16be();
    f.facialItem = r.u16be();
    f.facialHue = r.u16be();
    f.serverIndex = r.u8();
    f.city = r.u8();
    f.slot = r.u32be();
    f.localAddress = r.u32be();
    f.shirtHue = r.u16be();
    f.pantsHue = r.u16be();
    if (r.error()) return std::nullopt;
    return f;
}

std::vector<CreationVerdict> CheckCreateCharacter(const CreateCharacterFields& f, const CreationContext& c) {
    std::vector<CreationVerdict> v;
    // A failed check does not stop the later ones, so the caller gets the full list of verdicts.
    // detail is an own string, which is why the text buffer can be reused between calls.
    auto add = [&v](const char* field, bool ok, std::string detail) { v.push_back({field, ok, std::move(detail)}); };
    char text[128];
    std::snprintf(text, sizeof text, "0x%08X 0x%04X 0x%04X %u", unsigned(f.pattern), unsigned(f.word1),
                  unsigned(f.word2), unsigned(f.zero));
    add("fixed words", f.pattern == kPattern && f.word1 == 0xFFFF && f.word2 == 0xFFFF && f.zero == 0, text);
    std::string why;
    add("name", NameAcceptable(f.name, why), why.empty() ? "\"" + f.name + "\"" : why);
    add("language", f.language == "enu", "\"" + f.language + "\"");
    add("sex", f.sex <= 1, Number(f.sex));
    const int stats[3] = {f.strength, f.dexterity, f.intelligence};
    bool statsOk = stats[0] + stats[1] + stats[2] == kStatSum;
    for (int s : stats) statsOk = statsOk && s >= kStatMin && s <= kStatMax;
    std::snprintf(text, sizeof text, "%d %d %d", stats[0], stats[1], stats[2]);
    add("stats", statsOk, text);
    // The set drops repeats, so fewer than three entries means a skill was picked twice. A value
    // of 0 is allowed: 50, 50 and 0 on three different skills pass.
    std::set<int> distinct;
    bool skillsOk = true;
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        distinct.insert(f.skills[i]);
        skillsOk = skillsOk && f.skills[i] < kSkillCount && f.values[i] <= kSkillValueMax;
        sum += f.values[i];
    }
    std::snprintf(text, sizeof text, "%u=%u %u=%u %u=%u", f.skills[0], f.values[0], f.skills[1], f.values[1],
                  f.skills[2], f.values[2]);
    add("skills", skillsOk && distinct.size() == 3 && sum == kSkillValueSum, text);
    std::snprintf(text, sizeof text, "skin %u hair %u facial %u shirt %u pants %u", f.skinHue, f.hairHue, f.facialHue,
                  f.shirtHue, f.pantsHue);
    // The hair and facial hues must be in range even when the matching item is 0.
    add("hues", InRange(f.skinHue, kSkinHues) && InRange(f.hairHue, kHairHues) && InRange(f.facialHue, kHairHues) &&
                    InRange(f.shirtHue, kShirtHues) && InRange(f.pantsHue, kPantsHues),
        text);
    std::snprintf(text, sizeof text, "hair 0x%04X facial 0x%04X", f.hairItem, f.facialItem);
    add("items", HairItem(f.hairItem) && HairItem(f.facialItem), text);
    // Sex 0 passes with whatever item it has; otherwise the item must be 0.
    add("facial hair of a female", f.sex == 0 || f.facialItem == 0, Number(f.facialItem));
    // The limit is tested on the unsigned value first, so the cast to int sees 0 to 4.
    const bool slotFree = f.slot < 5 && std::find(c.usedSlots.begin(), c.usedSlots.end(), int(f.slot)) ==
                                            c.usedSlots.end();
    add("slot", slotFree, Number(f.slot));
    add("city", std::find(c.cityIndexes.begin(), c.cityIndexes.end(), f.city) != c.cityIndexes.end(), Number(f.city));
    add("server", f.serverIndex == c.serverIndex, Number(f.serverIndex));
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(f.localAddress >> 24), unsigned(f.localAddress >> 16 & 255),
                  unsigned(f.localAddress >> 8 & 255), unsigned(f.localAddress & 255));
    // A context address of 0 turns this check off.
    add("address", c.localAddress == 0 || f.localAddress == c.localAddress, text);
    return v;
}

}  // namespace testshard
