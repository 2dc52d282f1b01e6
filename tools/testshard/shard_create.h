// The test server's side of character creation: the creation accounts (fresh with no character,
// gapped with slots 0, 1 and 3 taken, full with all five), nine cities (two for one script),
// where each city stands on the forged course, and the decoding and checking of the creation
// request 0x00, one verdict per field. The login road server asks this module what to answer.
//
//   create            the character goes into its slot and the world begins at its city
//                     (0x1B, then the road's 0x55 after the status and version requests)
//   create-two-cities the same with two cities listed
//   create-error-N    0x53 with code N (2, 3 and 5 are the ones the client words)
//   create-close      the connection closes in place of the answer
//   create-silent     no answer at all
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forge/shard_files.h"

namespace testshard {

enum class CreationAnswer { Enter, Error, Close, Silent };

struct CreationScript {
    bool twoCities = false;
    CreationAnswer answer = CreationAnswer::Enter;
    uint8_t code = 0;  // the 0x53 code of create-error-N
};

std::optional<CreationScript> ParseCreationScript(std::string_view name);
std::vector<std::string> CreationScriptNames();

// The world script a creation run plays once the new character entered.
constexpr const char* kCreationWorld = "create";

// The accounts (the demo password) and their characters.
std::vector<forge::ShardAccount> CreationAccounts();
bool IsCreationAccount(const std::string& name);
std::vector<forge::ShardCharacter> CreationCharacters(const std::string& account);
// Nine cities with index bytes 30.. (or the first two).
std::vector<forge::ShardCity> CreationCities(bool two);
// The course cell of a listed city position (nine cells round the course's start).
std::pair<uint16_t, uint16_t> CreationCityCell(size_t position);

// The decoded 0x00 (104 bytes).
struct CreateCharacterFields {
    uint32_t pattern = 0;
    uint16_t word1 = 0, word2 = 0;
    uint8_t zero = 0;
    std::string name, language;
    uint8_t sex = 0, strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skills[3] = {}, values[3] = {};
    uint16_t skinHue = 0, hairItem = 0, hairHue = 0, facialItem = 0, facialHue = 0;
    uint8_t serverIndex = 0, city = 0;
    uint32_t slot = 0, localAddress = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
};
std::optional<CreateCharacterFields> ReadCreateCharacter(const std::vector<uint8_t>& message);

// What the request is checked against.
struct CreationContext {
    std::vector<int> usedSlots;
    std::vector<uint8_t> cityIndexes;
    uint8_t serverIndex = 0;
    uint32_t localAddress = 0;  // 0: not checked
};
struct CreationVerdict {
    std::string field;
    bool ok = false;
    std::string detail;
};
std::vector<CreationVerdict> CheckCreateCharacter(const CreateCharacterFields& f, const CreationContext& context);

// The hue ranges of the appearance screen's grids (the hue index + 1 the request carries) and
// the hair items of its tables, as the server accepts them.
struct HueRange {
    uint16_t first, last;
};
constexpr HueRange kSkinHues{1002, 1058}, kHairHues{1102, 1149}, kShirtHues{2, 1002}, kPantsHues{2, 1002};

}  // namespace testshard
