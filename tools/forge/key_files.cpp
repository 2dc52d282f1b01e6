#include "forge/key_files.h"

#include <sys/stat.h>

#include "forge/forge.h"
#include "net/net_keys.h"

namespace forge {

bool WriteKeyFile(const std::string& dir, std::string* error) {
    const std::string path = Join(dir, kNetKeysFileName);
    if (!WriteText(path, FormatNetKeys(DefaultNetKeys()), error)) return false;
    // The file holds the connection's secrets: readable by its owner only.
    ::chmod(path.c_str(), 0600);
    return true;
}

}  // namespace forge
