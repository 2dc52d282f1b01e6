/*
 * Builds per-character paths from outside names and saves files under them. MakeCharacterPath
 * cleans each part with MakeSafePathComponent, joins them, and checks the result again as a
 * normalized path. CharacterFolderLocalName turns such a path into the local name that
 * SaveCharacterFile expects.
 */
#include "core/files/safe_path.h"

#include <filesystem>

#include "core/files/file_manager.h"
#include "platform/file_system.h"

bool MakeSafePathComponent(std::string_view in, std::string& out) {
    // Cleared before in is read, so in must not be a view of out.
    out.clear();
    // ".." leaves nothing and is refused, while "..\x" becomes "_x".
    size_t first = 0;
    while (first < in.size() && in[first] == '.') ++first;
    for (size_t i = first; i < in.size() && out.size() < kMaxPathComponentBytes; ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and count as control
        // bytes.
        unsigned char c = static_cast<unsigned char>(in[i]);
        bool bad = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':';
        out.push_back(bad ? '_' : static_cast<char>(c));
    }
    // After the cut, so that a cut cannot leave a trailing blank behind.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return !out.empty();
}

bool MakeCharacterPath(std::string_view account, std::string_view server, std::string_view character,
                       std::string_view file, std::string& out) {
    out.clear();
    std::string parts[4];
    const std::string_view in[4] = {account, server, character, file};
    for (int i = 0; i < 4; ++i) {
        if (!MakeSafePathComponent(in[i], parts[i])) return false;
    }
    std::string path = kDesktopFolder;
    for (const std::string& p : parts) path += "\\" + p;

    // The parts cannot hold separators or be "." / ".."; this check keeps it so if that changes.
    std::filesystem::path normal = std::filesystem::path(FileManager::NativeName(path)).lexically_normal();
    auto it = normal.begin();
    if (it == normal.end() || *it != kDesktopFolder) return false;
    size_t count = 0;
    for (const auto& element : normal) {
        if (element == ".." || element == ".") return false;
        ++count;
    }
    // "Desktop" and the four parts; a separator inside a part would change the count.
    if (count != 5) return false;
    out = path;
    return true;
}

std::string CharacterFolderLocalName(const std::string& systemName) { return CApp::get_HDpath(systemName); }

CharacterFileSave SaveCharacterFile(const std::string& localPath, const std::string& bytes, int* error) {
    if (error) *error = 0;
    // Only "/" is looked for, so the name must already be a local one. The folder is never created
    // here.
    const size_t slash = localPath.rfind('/');
    if (slash == std::string::npos || !platform::fs::IsDirectory(localPath.substr(0, slash)))
        return CharacterFileSave::NoFolder;
    return platform::fs::WriteFileAtomic(localPath, bytes, false, error) ? CharacterFileSave::Saved
                                                                         : CharacterFileSave::Failed;
}
