// File names made from outside text. An account, server or character name becomes part of a path
// ("Desktop\account\server\character\file"); a name like "..\..\x" must not choose where the
// client writes. Every path component that comes from a server or a user goes through
// MakeSafePathComponent, and every per-character path through MakeCharacterPath.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kMaxPathComponentBytes = 64;
// The folder under which every per-character file lies.
constexpr const char* kDesktopFolder = "Desktop";

// One safe file name: "/", "\", ":" and control bytes become "_", leading dots and trailing
// blanks are stripped, the result is cut to kMaxPathComponentBytes. False (out empty) when
// nothing is left, so "", "." and ".." are refused.
bool MakeSafePathComponent(std::string_view in, std::string& out);

// "Desktop\account\server\character\file" with each part made safe, checked to stay under
// "Desktop". False (out empty) when a part is refused.
bool MakeCharacterPath(std::string_view account, std::string_view server, std::string_view character,
                       std::string_view file, std::string& out);

// The local name of a path in the character's folders (a name MakeCharacterPath gave, or one of
// its folders). They lie in the install folder, where the desktop writer makes them, so every
// file kept per character is read and written there, whatever the working folder is.
std::string CharacterFolderLocalName(const std::string& systemName);

// What became of a file saved in a character's folder.
enum class CharacterFileSave {
    NoFolder,  // the character's folder does not exist: the caller may keep the install's file
    Saved,
    Failed,  // the folder exists but the file could not be written (cause in *error)
};
// Writes bytes atomically at localPath (a local name in a character's folder) when that folder
// exists. A save that fails there must not fall back to the install's shared file: that one is
// another character's, or every character's, and would be lost.
CharacterFileSave SaveCharacterFile(const std::string& localPath, const std::string& bytes, int* error);
