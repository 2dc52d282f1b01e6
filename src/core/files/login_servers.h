// The login servers that the login-server file ("login.cfg", or the file LoginServerFile names)
// lists, the login state the configuration files fill or consult, and the address forms of the
// entries with the resolution of host names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxLoginServers = 8;

// A login server: a host-name text ("name,port" as written), or a numeric address and port.
struct LoginServerEntry {
    std::string name;
    uint32_t address = 0;  // IPv4, first part in the high byte
    uint16_t port = 0;
};

// The login state that the configuration files fill or consult.
struct LoginState {
    std::vector<LoginServerEntry> loginServers;  // at most kMaxLoginServers
    std::vector<LoginServerEntry> backupLoginServers;  // at most kMaxLoginServers
    int currentLoginServer = -1;  // becomes 0 with the first LoginServer entry
    int currentBackupServer = -1;
    // The name of the chosen game server, as the login server sent it. With the character name it
    // makes the per-character copy of the configuration active.
    std::string serverName;
    // Set by the account login screen when the player chooses not to save the password.
    bool dontRememberPassword = false;
};

extern LoginState g_login;

// Append an entry of LoginServer (backup false) or BackupLoginServer (backup true): a numeric
// address is stored as address and port, anything else as the whole text. Entries past the
// eighth are logged and ignored.
void AddLoginServer(bool backup, std::string_view value);

// Four groups 0-255 of 1 to 3 digits separated by ".", then "," and a port 1-65535 of 4 or 5
// digits, and nothing else.
bool IsNumericAddress(std::string_view text);
// Read a numeric address; false (outputs unchanged) when the text is not one.
bool ParseNumericAddress(std::string_view text, uint32_t& address, uint16_t& port);
// Resolve "host[,port]": the addresses of a name are handed out in turn over repeated calls.
// False, outputs unchanged, when the name does not resolve or the text is malformed.
bool resolveLoginServerAddress(const char* text, uint8_t address[4], uint16_t& port);

// For tests: the lists emptied and the rotating address index back at the start.
void ResetLoginStateForTest();
