// "chardata.mul": five 16-bit speech hues (character slots 0 to 4), then five emote hues, all
// little-endian. A writer may also cut the file short, which the client must survive.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct CharDataFile {
    std::array<uint16_t, 5> speechHues{690, 690, 690, 690, 690};
    std::array<uint16_t, 5> emoteHues{549, 549, 549, 549, 549};
};

// The 20 bytes, or only the first `keep` of them.
std::vector<uint8_t> CharDataBytes(const CharDataFile& file, size_t keep = 20);
bool WriteCharData(const std::string& path, const CharDataFile& file, std::string* error = nullptr, size_t keep = 20);
// The per-character path under folder ("Desktop/account/server/character/chardata.mul"),
// folders made.
std::string CharacterFolder(const std::string& folder, const std::string& account, const std::string& server,
                            const std::string& character);

}  // namespace forge
