// The link to the local translation server, as speech uses it: a text in another language is
// sent for translation with the speaker's serial (never an object pointer), and the reply is
// handed to the requester's callback with that serial. Without a connected link every request
// is refused (-1) and the caller shows the text untranslated.
//
// install starts the server program (unless another copy of it already holds its lock) and
// connects to it on the loopback address; Packet::update, polled by the main loop, takes the
// replies. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/translation_sock.h"

namespace LanguageTranslationServer {

// The requester's callback: (user data, value, prefix, translated text). Speech passes the
// speaker's serial as value and no user data; chat passes its window's handle id.
using Callback = void (*)(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text);

// Reply, Transport, the socket transport CTranslationSock and LanguageWord: net/translation_sock.h.

// Installs a connected transport (null: none). The link is enabled while one is installed.
void SetTransport(Transport* transport);
bool isEnabled();

// Where the server is and what starts it, from the configuration file (install reads them).
struct Settings {
    bool enabled = false;
    uint32_t address = 0x7F000001;  // host order
    uint16_t port = 28888;
    std::string translatorName;  // empty: "Tolkar"
    std::string program;  // absolute, or relative to folder; empty: the built-in name
    std::string folder;  // the install folder, handed to the server as "-d="
};
// The configuration's values (g_settings) with the file manager's install folder (the working
// folder before the file manager has started).
Settings SettingsFromConfig();
// The default program name in the install folder.
constexpr const char* kDefaultProgram = "translation-server";
// The lock a running server holds; while another process holds it this client does not connect.
constexpr const char* kServerLockName = "Moravel Local Translation Server";
// How long install tries to connect before it gives up (on the program's clock), unless the
// started program ends first: a loaded machine can take seconds to start it listening.
constexpr uint32_t kConnectLimitMs = 10000;
// A request not answered within this long (on the program's clock) is given up.
constexpr uint32_t kReplyLimitMs = 5000;

// Starts the server program: its argument vector and working folder; the process id, or -1 when
// it could not be started. The default spawns it (platform::LaunchProcess); tests start their
// stand-in in the process instead.
using ServerLauncher = int (*)(const std::vector<std::string>& argv, const std::string& folder);
void SetServerLauncher(ServerLauncher launcher);  // null: the process launcher

// Once (later calls do nothing until shutdown): only when enabled; an address other than
// 127.0.0.1 is logged and nothing more happens; a held server lock marks the link started without
// connecting; another listener on the port is logged and nothing is started or connected; else
// the program is started with "-p=PORT" and "-d=FOLDER" and the link connects.
void install(const Settings& settings);
void install();  // SettingsFromConfig()
// Ends the server this client started, drops the socket, forgets every request.
void shutdown();
bool isInstalled();
bool isConnected();
// Requests wait for their replies (polled at each pass, given up after their limit).
bool awaitingReplies();
// The server's process id when this client started it, else -1 (tests).
int serverProcess();
const std::string& translatorName();

// The program's two switches, both on at start: every incoming line in another language is sent
// for translation, and a text the player clicks is. The options screen's
// TranslationServerAutomatic row sets them; speech and chat read them.
bool& TranslateAutomatically();
bool& TranslateOnClick();

// Two codes are the same language when their first two letters are equal without regard to case.
bool SameLanguage(const char* a, const char* b);
// False for a missing or empty code or one equal to the user's; else it becomes the target.
bool setTargetLanguageCode(const char* code);
// What a requester hears of a request it gave up on: no reply came within kReplyLimitMs, or the
// request was pushed out of the bounded list by newer ones. (request id, user data, value); the
// requester shows its text untranslated. A reply that comes after that is dropped.
using Expiry = void (*)(int32_t id, void* userData, uint32_t value);

// The request id, or -1 when nothing was sent (no server connected, the send failed): the caller
// shows the text as it is. expired (may be null) is called instead of callback when no reply came.
int32_t requestTranslation(const char16_t* prefix, const char16_t* text, Callback callback, void* userData,
                           uint32_t value, Expiry expired = nullptr);
// A reply: the request of that id gets prefix + text and its callback runs; none (or one given
// up): dropped.
void deliverReply(int32_t id, const char16_t* text);
// Forget every request and the target (tests, shutdown).
void reset();

namespace Packet {
// The main loop's poll: sends what is queued, hands every complete reply to its request, and gives
// up on the requests that waited kReplyLimitMs.
void update();
}
}  // namespace LanguageTranslationServer
