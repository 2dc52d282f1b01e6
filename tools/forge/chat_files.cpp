/*
 * Builds two saved desktops and a macro entry for a forged install. WriteChatFiles writes the
 * language section first, then the desktops, which differ only in the minimised flag, and last
 * extends macros.txt. It stops at the first failure, and what was written before that stays on
 * disk.
 */
#include "forge/chat_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "forge/chat_language_files.h"
#include "forge/desktop_files.h"
#include "forge/forge.h"
#include "forge/macro_files.h"
#include "forge/shard_files.h"

namespace forge {

std::vector<uint8_t> ChatDesktopFile(uint32_t serial, bool minimised) {
    DesktopFileWriter w(serial);
    w.popupHelp(300, 200);
    w.chat({kDesktopChatX, kDesktopChatY, kDesktopChatWidth, kDesktopChatHeight, kDesktopChatPaneX, kDesktopChatPaneY,
            minimised ? 1 : 0, 1});
    w.six(12, {100, 120, 300, 240, 0, 0});
    return w.bytes();
}

bool AppendChatMacros(const std::string& dir, std::string* error) {
    const std::string path = Join(dir, "macros.txt");
    std::string text;
    // A file that cannot be opened leaves the text empty, so the macro becomes the whole file.
    if (std::ifstream in{path, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    // Without this, an unterminated last line would run into the new macro's header.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{kChatMacroHeader, {kChatMacroAction}}});
    return WriteText(path, text, error);
}

bool WriteChatFiles(const std::string& installDir, std::string* error) {
    if (!WriteChatLanguageFiles(installDir, error)) return false;
    const std::string desktops = Join(installDir, "desktops");
    std::error_code ec;
    // The overload with an error code reports failure without throwing.
    std::filesystem::create_directories(desktops, ec);
    if (!WriteFile(Join(desktops, kChatDesktopOpen), ChatDesktopFile(ForgedShard().entry.serial, false), error)) return false;
    if (!WriteFile(Join(desktops, kChatDesktopMinimised), ChatDesktopFile(ForgedShard().entry.serial, true), error))
        return false;
    return AppendChatMacros(installDir, error);
}

}  // namespace forge
