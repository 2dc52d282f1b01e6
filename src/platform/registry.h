// A stand-in for the system settings store: keys and values kept in a small text file of ours.
// The file is $MORAVEL_REGISTRY, else $XDG_CONFIG_HOME/moravel/registry.txt, else
// ~/.config/moravel/registry.txt. Lines:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Example\1.0]
//   ExePath=/games/moravel/moravel          (a text value)
//   totalRAMInMB=hex:00,04                  (raw bytes)
//   ~MHz=dword:000007d0                     (a 32-bit number)
// Key names compare without case. Lines that do not parse are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::registry {

std::string FilePath();

bool KeyExists(const std::string& key);
bool ReadString(const std::string& key, const std::string& name, std::string& out);
bool ReadBinary(const std::string& key, const std::string& name, std::vector<uint8_t>& out);
bool ReadDword(const std::string& key, const std::string& name, uint32_t& out);
// A text value that names a file or folder: a relative one ("moravel", "cd/") is taken from the
// registry file's own folder, so that a copied install with its registry reads its own files.
// Absolute names ("/games/...", "C:\\...") are as written.
bool ReadPath(const std::string& key, const std::string& name, std::string& out);

// Writes rewrite the whole file atomically (temporary file, then rename).
bool WriteString(const std::string& key, const std::string& name, const std::string& value);
bool WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value);

// Compose a file's text (the forge writes one for the demo install).
std::string FormatString(const std::string& name, const std::string& value);
std::string FormatBinary(const std::string& name, const std::vector<uint8_t>& value);

}  // namespace platform::registry
