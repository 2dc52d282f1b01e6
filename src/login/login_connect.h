// The login-server choice and connecting: which login server (or backup) is next, its address,
// the connect that tries each once, and the three senders of the road that put a progress box
// in the message box slot before their message goes.
//
// Main thread only. A host-name entry that does not resolve is skipped, never connected with an
// address left over from an earlier entry.
#pragma once
#include <cstdint>

namespace Login {

// The address and port ChooseServer picked (host order); 0 when none.
struct ChosenLoginServer {
    bool valid = false;  // false: the last ChooseServer found no usable entry
    uint32_t address = 0;
    uint16_t port = 0;
};
ChosenLoginServer& ChosenLogin();

}  // namespace Login

// Clears the in-world flag and the connection's game phase; takes the current entry of the login
// servers (backup 0) or of the backup servers (backup 1) and stores its address and port. No
// entry, or one that does not resolve: Login::ChosenLogin() is marked not valid (logged).
void ChooseServer(int backup);
// Connects the current connection to a login server: each login server once from a random start,
// then each backup once. True when connected. Without any entry it logs and returns false: the
// program is not closed (the caller shows "Couldn't connect...").
bool ConnectToLoginServer();
// Each replaces the box in the message box slot by its progress box over the current login
// screen, then sends its message: 0x80 under "Verifying Account... ", 0x5D under "Entering
// Aldmere..." (then AllowWindowResize is on), 0x00 under "Creating character... ".
void SendAccountLogin(const char* account, const char* password, uint8_t key);
void SendPlayCharacter(const char* name, const char* password, int32_t slot);
// 0x00 from Login::state().creation under a buttonless "Creating character... " covering the
// city map; once per creation (the request's sent flag), never with a skill outside the table.
void SendCreateCharacter();
