/*
 * Asks the system resolver for the IPv4 addresses of a host and returns them as numbers without
 * repeats.
 */
#include "platform/net_resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace platform {

bool ResolveIPv4(const std::string& host, std::vector<uint32_t>& addresses) {
    addresses.clear();
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With no socket type given, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in sin{};
        std::copy_n(reinterpret_cast<const unsigned char*>(ai->ai_addr), sizeof sin,
                    reinterpret_cast<unsigned char*>(&sin));
        uint32_t a = ntohl(sin.sin_addr.s_addr);
        if (std::find(addresses.begin(), addresses.end(), a) == addresses.end()) addresses.push_back(a);
    }
    ::freeaddrinfo(list);
    return !addresses.empty();
}

}  // namespace platform
