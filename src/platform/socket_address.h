// The platform's own conversion of an address to the socket layer's form, shared by the stream
// and datagram sockets. Included only by the platform's sources.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace platform {

// Address and port in host order.
inline sockaddr_in ToSockaddr(uint32_t ipv4, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(ipv4);
    sa.sin_port = htons(port);
    return sa;
}

}  // namespace platform
