/*
 * Moves the speech and emote hues of the five character slots between g_charData and a 20-byte
 * file, and makes one slot's pair current in g_playerSpeech. Loading and saving both build the
 * per-character path anew from the login and settings names, so those must be set first. Loading
 * falls back to the working folder when that file does not open, while saving does so only when
 * the character has no path or no folder.
 */
#include "core/app/player_data.h"

#include <cstdio>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/login_servers.h"
#include "core/files/safe_path.h"
#include "platform/file_system.h"

PlayerSpeech g_playerSpeech;
// Zero in every slot until LoadCharData fills it; saving before that would write ten zero hues.
CharData g_charData;


namespace CApp {

namespace {

// Up to 20 bytes of a regular file; false when it does not open.
bool ReadCharDataFile(const std::string& path, std::array<uint8_t, kCharDataBytes>& out, size_t& got) {
    std::FILE* f = platform::fs::OpenRegularFile(FileManager::NativeName(path), "rb");
    if (!f) return false;
    // A short read still counts as success, so the caller must look at got.
    got = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    return true;
}

}  // namespace

std::string PerCharacterCharDataPath() {
    if (g_login.serverName.empty() || g_settings.PlayerName.empty()) return {};
    std::string path;
    if (!MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kCharDataFileName, path))
        return {};
    return path;
}

void LoadPlayerFile() { MVReport::outputText("CApp::LoadPlayerFile: begin.\n"); }

void LoadCharData() {
    // The defaults go in before any file is tried, so slots the file does not reach keep them.
    g_charData.speechHues.fill(kMissingSpeechHue);
    g_charData.emoteHues.fill(kMissingEmoteHue);
    std::array<uint8_t, kCharDataBytes> bytes{};
    size_t got = 0;
    std::string name = PerCharacterCharDataPath();
    bool opened = !name.empty() && ReadCharDataFile(name, bytes, got);
    if (!opened) {
        name = kCharDataFileName;
        opened = ReadCharDataFile(name, bytes, got);
    }
    if (!opened) {
        MVReport::outputText("CApp::LoadCharData: cannot open file '%s'.\n", name.c_str());
    } else {
        if (got < kCharDataBytes)
            MVReport::warning("CApp::LoadCharData: '%s' holds %zu of its %zu bytes; the rest keep their defaults.\n",
                              name.c_str(), got, kCharDataBytes);
        ByteReader r(bytes.data(), got);
        // A 7-byte file sets speech slots 0 to 2; its odd last byte is not used and the emote hues
        // keep 549.
        for (size_t i = 0; i < kCharDataSlots && r.has(2); ++i) g_charData.speechHues[i] = r.u16le();
        for (size_t i = 0; i < kCharDataSlots && r.has(2); ++i) g_charData.emoteHues[i] = r.u16le();
    }
    TakeCharDataSlot(g_settings.DefaultChar);
}

void SaveCharData() {
    std::string bytes;
    bytes.reserve(kCharDataBytes);
    // Low byte first: 690 is 0x02B2 and is written as B2 02.
    auto put = [&](uint16_t v) {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char(v >> 8));
    };
    for (uint16_t h : g_charData.speechHues) put(h);
    for (uint16_t h : g_charData.emoteHues) put(h);
    const std::string per = PerCharacterCharDataPath();
    int error = 0;
    if (!per.empty()) {
        const std::string local = FileManager::NativeName(per);
        switch (SaveCharacterFile(local, bytes, &error)) {
            case CharacterFileSave::Saved:
                return;
            case CharacterFileSave::Failed:
                // The working folder's file is the other characters' hues.
                MVReport::warning(
                    "CApp::SaveCharData: cannot write the character's file '%s': %s; the hues are not "
                    "saved, and '%s' is not touched.\n",
                    local.c_str(), platform::fs::ErrorText(error).c_str(), kCharDataFileName);
                return;
            // Only this outcome goes on to the shared file below.
            case CharacterFileSave::NoFolder:
                break;
        }
    }
    if (!platform::fs::WriteFileAtomic(kCharDataFileName, bytes, false, &error))
        MVReport::warning("CApp::SaveCharData: cannot open file '%s' with mode '%s'.\n", kCharDataFileName, "wb");
}

namespace {
int32_t g_currentSlot = -1;
}

void TakeCharDataSlot(int32_t slot) {
    // A slot out of range leaves both the current hues and the remembered slot as they were.
    if (slot < 0 || size_t(slot) >= kCharDataSlots) return;
    g_currentSlot = slot;
    g_playerSpeech.speechHue = g_charData.speechHues[size_t(slot)];
    g_playerSpeech.emoteHue = g_charData.emoteHues[size_t(slot)];
}

int32_t CurrentCharDataSlot() { return g_currentSlot; }

}  // namespace CApp
