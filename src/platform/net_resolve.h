// Host name resolution for the login-server list: the IPv4 addresses a name resolves to, nothing
// else (no connection is made here).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The IPv4 addresses of a host name or dotted numeric text, first part in the high byte, in the
// order the resolver gives them (duplicates removed). False when the name does not resolve.
bool ResolveIPv4(const std::string& host, std::vector<uint32_t>& addresses);

}  // namespace platform
