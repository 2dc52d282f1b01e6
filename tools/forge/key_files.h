// The key file of a forged install: every wire key at its built-in default, in the form the
// client and the test server read.
#pragma once
#include <string>

namespace forge {
bool WriteKeyFile(const std::string& dir, std::string* error);
}
