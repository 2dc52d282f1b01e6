/*
 * Packs ten hues into the bytes of a character data file and writes them, and separately makes the
 * folder chain for one character.
 */
#include "forge/char_data_files.h"

#include <filesystem>

#include "forge/forge.h"

namespace forge {

std::vector<uint8_t> CharDataBytes(const CharDataFile& file, size_t keep) {
    std::vector<uint8_t> b;
    for (uint16_t h : file.speechHues) b.insert(b.end(), {uint8_t(h), uint8_t(h >> 8)});
    for (uint16_t h : file.emoteHues) b.insert(b.end(), {uint8_t(h), uint8_t(h >> 8)});
    // Only shortens: a keep above 20 leaves all 20 bytes, and 0 gives an empty file.
    if (keep < b.size()) b.resize(keep);
    return b;
}

bool WriteCharData(const std::string& path, const CharDataFile& file, std::string* error, size_t keep) {
    return WriteFile(path, CharDataBytes(file, keep), error);
}

std::string CharacterFolder(const std::string& folder, const std::string& account, const std::string& server,
                            const std::string& character) {
    const std::filesystem::path p = std::filesystem::path(folder) / "Desktop" / account / server / character;
    // The path is returned whether or not the folders could be made.
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p.string();
}

}  // namespace forge
