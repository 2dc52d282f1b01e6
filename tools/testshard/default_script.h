// What the testshard program plays for each client that comes: the account login answered with a
// small server list. Later steps of the login road are added here as the client learns them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testshard/test_shard.h"

namespace testshard {

struct ServerListEntry {
    uint16_t id = 0;
    std::string name;  // up to 32 bytes are sent
    uint8_t load = 0;
    int8_t timeZone = 0;
    uint32_t address = 0;  // IPv4, first part in the high byte
};

// The server list 0xA8 with its login key byte.
std::vector<uint8_t> BuildServerList(uint8_t loginKey, const std::vector<ServerListEntry>& servers);

// The account name of an account login 0x80, made printable for a log line. The password beside it
// is never read out.
std::string AccountNameOf(const ShardMessage& accountLogin);

// Accept a client, log the account name of its 0x80, answer with one server on loopback, and
// record what it sends until it closes the connection.
ShardScript DefaultLoginScript(int acceptTimeoutMs, int idleTimeoutMs);

}  // namespace testshard
