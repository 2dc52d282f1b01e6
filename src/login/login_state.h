// The login road's state: what the account login, the game-server and character choices and the
// entering of the world keep between their steps, and the handles of the front-end screens and
// of the one message box slot.
//
// Map of the login module (src/login):
//   state, screen handles, box slot        login_state.h (here)
//   button actions of the road             login_actions.h (defined in login_road.cpp)
//   login-server choice and connecting     login_connect.h
//   server table: distance, sorts, list    server_table.h
//   the road's server messages             login_messages.h
//   entering the world, 0x1B 0x76 0x20     enter_world.h
//   the screens                            main_menu_gump.h, acct_login_gump.h, shard_gump.h,
//                                          login_gump.h, play_char_gump.h, delete_char_gump.h,
//                                          login_screen_buttons.h
//   round-trip measurement                 ping_servers.h
//   character creation, screen by screen   creation_road.h; the profession screen
//                                          profession_gump.h over profession_file.h
//
// Flags kept elsewhere: connected and in-game are the connection's (g_connected, g_inGame in
// net/client_sock.h), in-world is the application's (CApp::state().inWorld). A few fields are
// references to the settings and the configuration's login state they stand for, so that the
// configuration reader and writers (which cannot see this module) read the same values: the key
// byte (NextLoginKey), the password-saving-off flag (g_login.dontRememberPassword), the chosen
// server's name (g_login.serverName, which names the per-character files), the player name
// (PlayerName) and the selected slot (DefaultChar).
//
// Main thread only. Secrets (the account password, a character's list password, the typed
// character password) live here in memory only: never logged, never written except as the
// scrambled setting the account-login panel saves.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "gumps/gump.h"

namespace Login {

constexpr size_t kAccountLength = 31;  // account name and password: 32-byte fields
constexpr size_t kMaxServers = 127;  // the count byte is read as a signed 8-bit number
constexpr size_t kServerNameLength = 15;
constexpr size_t kCharacterSlots = 5;
constexpr size_t kCharacterNameLength = 29;  // names and list passwords: 30-byte fields
constexpr size_t kCityPartLength = 30;  // a city's name and area, each
constexpr size_t kMaxPinged = 32;
constexpr uint16_t kNoPing = 4000;  // 20 bursts of 200 ms: a server that never answered
constexpr int8_t kUnsortedZone = 50;  // a zone byte that keeps the row out of every sort
constexpr uint16_t kRemappedHue = 995;  // a listed id with low byte >= 128
constexpr char kUnknownServer[] = "Unknown Server";

struct ServerRow {
    uint16_t id = 0;
    std::string name;  // at most 15 characters; empty: the row has no name
    uint8_t load = 0;
    int8_t zone = 0;
    uint8_t distance = 0;
    uint16_t roundTrip = 0;  // 0 until measured
    uint32_t address = 0;  // IPv4, host order; never resolved
};

struct CharacterRow {
    std::string name;  // at most 29 characters
    std::string password;  // the list's password for the slot (memory only)
};

struct City {
    uint8_t index = 0;  // the message's index byte, sent back by character creation
    std::string text;  // "name: area"
};

// The character-creation request: filled by the profession screen (stats and skills), the
// appearance screen (name and looks) and the city map (city, slot, hues + 1); read by
// SendCreateCharacter. A skill number of -1 is a skill the profession file named but the skill
// table does not know: it is never looked up, drawn or sent.
struct CreationRequest {
    std::string name;  // at most 29 characters
    uint8_t sex = 0;  // 1 for female
    uint8_t strength = 10, dexterity = 10, intelligence = 10;
    struct Skill {
        int32_t number = -1;
        uint8_t value = 0;
    };
    std::array<Skill, 3> skills{};
    uint16_t skinHue = 0, hairHue = 0, facialHairHue = 0, shirtHue = 0, pantsHue = 0;  // index + 1
    uint16_t hairItem = 0, facialHairItem = 0;  // facial hair 0 for a female
    uint8_t startCity = 0;  // the server's index byte of the chosen city
    uint8_t serverIndex = 0;  // low byte of the chosen server's index
    uint32_t slot = 0;
    // Set when 0x00 has gone for this creation; cleared by 0x53, 0x55, log-out and a lost
    // connection, so one creation sends one request.
    bool sent = false;
};

struct State {
    // Account (copied from the panel at each login).
    std::string account, password;
    uint8_t& keyByte = g_settings.NextLoginKey;
    // The remembered-password setting as it stood when the account-login panel was made, and
    // the password-saving-off flag (set when the panel opens without it; while set the reader
    // ignores AcctPassword and the writers drop the remember keys).
    bool rememberAtOpen = false;
    bool& passwordSavingOff = g_login.dontRememberPassword;

    // Set once the game login is queued; clear while talking to a login server.
    bool gamePhase = false;
    // Set when the client must return to the main menu; entering the world clears it.
    bool backToMenu = false;

    std::vector<ServerRow> servers;  // message order
    std::string& chosenServerName = g_login.serverName;
    uint16_t chosenServerId = 0;

    std::array<CharacterRow, kCharacterSlots> characters;
    int32_t characterCount = 0;  // as the list announced it
    std::vector<City> cities;  // message order

    // The chosen character.
    std::string& playerName = g_settings.PlayerName;
    std::string characterPassword;  // typed into the play confirmation (memory only)
    int32_t& selectedSlot = g_settings.DefaultChar;  // the server's slot index, 0 to 4

    // Front-end screens (checked handles: a screen that goes clears itself from them too).
    GumpHandle mainMenu, acctLogin, shard, charSelect, profession, charCreation, cityMap, tutorial;
    // The one message box slot: the current waiting gump (progress text or message).
    GumpHandle waiting;

    CreationRequest creation;
};

State& state();
// Tests: every field of the road back to its start (the referenced settings are left alone).
void ResetStateForTest();

// Forgets the server list, characters and cities (a new list message replaces them).
void ClearServers();
void ClearCharacters();

// The box in the message box slot, or null.
CGump* WaitingGump();
// Closes the box in the slot, if any, and empties it.
void DeleteWaitingGump();
// Closes the box in the slot and puts box there.
void ReplaceWaitingGump(CGump* box);
// Closes the screen a handle holds, if any, and empties the handle.
void DeleteScreen(GumpHandle& screen);
void HideScreen(const GumpHandle& screen);
void ShowScreen(const GumpHandle& screen);

// Fixed-width text of a message field: at most cap characters, cut at the first zero.
std::string CappedText(const uint8_t* field, size_t width, size_t cap);

}  // namespace Login
