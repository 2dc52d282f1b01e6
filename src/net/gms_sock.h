// The link to the local messenger program: a TCP connection on the loopback address over which
// both ends exchange lines of UTF-16 little-endian text, each ended by a zero unit. The client
// starts the program itself (LaunchMessenger), hands it the account's password and a token made
// for this launch on its standard input (never on its command line), and takes lines only after
// the program has sent the token as its first line.
//
// The link knows nothing of mail or windows: every line it takes goes to the installed
// MessengerSink (the messenger module's line handler), which also tells the launch the account.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/client_sock.h"

namespace MessengerLink {
constexpr uint16_t kDefaultPort = 5300;
constexpr size_t kBufferSize = 65536;
// A received line is cut to this many bytes; the rest of it is dropped as it comes, and the
// link stays up.
constexpr size_t kMaxLineBytes = 60000;
// A connect that has not finished after this long (on the program's clock) has failed.
constexpr uint32_t kConnectLimitMs = 5000;
// A link whose program has not sent its token within this long (on the program's clock) after
// the connect is left: whoever listens there is not the program this client started.
constexpr uint32_t kTokenLimitMs = 5000;
// A lost link is tried again at most this often.
constexpr int64_t kReconnectSeconds = 60;
// A refused connect (the program is still starting) is tried again after this long.
constexpr uint32_t kRetryMs = 100;
// The program's name in the install folder when MessengerProgram names none.
constexpr const char* kDefaultProgram = "moravel-messenger";

// The link state byte.
constexpr uint8_t kIdle = 0, kStarted = 1, kConnected = 3, kStartFailed = 4;
// The mail list status that the mailbox list reads.
constexpr int32_t kListUnavailable = 0, kListWaiting = 1, kListReceived = 2, kListProcessing = 3;

// The language numbers of the messenger's command line.
int32_t LanguageNumber(const char* languageCode);

struct State {
    uint8_t linkState = kIdle;
    int64_t lastAttempt = 0;  // monotonic seconds of the last (re)connect attempt; 0: none yet
    bool attempted = false;
    int32_t userId = -1;  // the messenger user id, -1 when none (MessengerUserId)
    int32_t listStatus = kListUnavailable;
    int pid = -1;  // the program started by the last launch, -1 when none
    std::string token;  // the token of the last launch (hex); never logged
};
State& state();
// Log-out: the user id goes and the list status is back to unavailable (a failed start stays
// final). Tests: everything back to its start.
void ResetForLogOut();
void ResetForTest();
}  // namespace MessengerLink

// The messenger user id of the player (-1 until a greeting card gave it).
int32_t& MessengerUserId();

// What the link hands up: every line taken off the link (the token line excepted), and the
// account the launch gives the program. The default drops the lines and knows no account.
class MessengerSink {
  public:
    virtual ~MessengerSink() = default;
    virtual void HandleLine(const std::u16string& line) { (void)line; }
    virtual std::string AccountName() { return {}; }
    virtual std::string AccountPassword() { return {}; }
};
void SetMessengerSink(MessengerSink* sink);  // null: the default, which drops every line
MessengerSink& MessengerSinkInstalled();

// One start of the messenger program: its argument vector (never a shell line), its working
// folder and the bytes written to its standard input (password and token lines, then closed).
struct MessengerLaunch {
    std::vector<std::string> argv;
    std::string workFolder;
    std::string input;
};
// Starts the program; the default spawns it (platform::LaunchProcess). Tests put in a fake.
class MessengerLauncher {
  public:
    virtual ~MessengerLauncher() = default;
    // The child's process id, or -1 when it could not be started.
    virtual int Launch(const MessengerLaunch& launch) = 0;
    // Ends a program an earlier launch started (before the next launch).
    virtual void End(int pid) { (void)pid; }
    // True once a program a launch started has ended by itself, with its exit status (-1 when a
    // signal ended it or none is known). The default knows of no end.
    virtual bool Ended(int pid, int& status) {
        (void)pid;
        (void)status;
        return false;
    }
};
void SetMessengerLauncher(MessengerLauncher* launcher);  // null: the process launcher

// The settings of the launch, read from the configuration at each launch.
struct MessengerProgramSettings {
    std::string program;  // MessengerProgram; relative names are taken in the install folder
    std::string host;  // MessengerHost: the host of the messenger addresses
    bool ping = true;  // MVMessengerPing
    std::string folder;  // the install folder (the program's folder and working folder)
};
MessengerProgramSettings MessengerSettingsFromConfig();
// The argument vector of a launch (no password in it).
std::vector<std::string> MessengerArguments(const MessengerProgramSettings& settings, int32_t userId, uint16_t port,
                                            const char* languageCode);

class CGMSSock : public CSocket {
  public:
    static constexpr size_t kBufferSize = MessengerLink::kBufferSize;

    CGMSSock();
    ~CGMSSock() override;

    // Empties both buffers and starts a non-blocking connect to address:port (host order). True
    // when it is connected or pending; a pending connect finishes (or fails after
    // kConnectLimitMs on the program's clock) in later polls.
    bool connect(uint32_t address, uint16_t port);
    // One network step: a pending connect is looked at; what came is read and framed; what
    // waits is sent. A loss leads to reconnect.
    void poll();
    // What the next step waits for: bytes, a close, and the connect's end or room to send.
    void watch(platform::SocketWatch& w) const { watchSocket(w, true, connecting_ || pending_ > 0); }
    // Connected and not waiting for the connect to finish.
    bool isConnected() const { return isOpen() && !connecting_; }
    bool isConnecting() const { return isOpen() && connecting_; }
    int sendPending();
    // Hands every complete line of the receive buffer on, in order.
    void parseMessages();
    // Appends units text units and a zero unit to the send buffer when both fit; false (the line
    // dropped, logged) otherwise.
    bool queueText(const char16_t* text, size_t units);
    bool queueText(const std::u16string& text) { return queueText(text.data(), text.size()); }
    // The link is made again (at most once a minute, only while in the game).
    void reconnect();

    // The token that the program's first line must be (empty: no token asked for, every line is
    // taken). Set by the launch.
    void expectToken(const std::string& token);
    bool tokenSeen() const { return tokenSeen_; }
    // Connecting, or waiting for the token: a retry or a time limit comes at a pass without a byte.
    bool waiting() const { return connecting_ || (isOpen() && !tokenSeen_); }

    // For tests and the fuzz target: bytes as if received, then framed.
    void receiveForTest(const uint8_t* bytes, size_t count);
    size_t receivedCount() const { return static_cast<size_t>(received_); }
    size_t pendingCount() const { return static_cast<size_t>(pending_); }
    const uint8_t* pendingBytes() const { return send_.get(); }
    uint32_t localAddress() const { return localAddress_; }

  private:
    void lost(const char* what);
    void takeLine(const uint8_t* bytes, size_t count);
    // Reports (once) that the program of the last launch has ended by itself.
    void watchProgram();

    std::unique_ptr<uint8_t[]> receive_, send_;
    int32_t received_ = 0;
    int32_t pending_ = 0;
    uint32_t localAddress_ = 0;
    bool connecting_ = false;
    uint32_t connectStart_ = 0;
    uint32_t lastTry_ = 0;
    uint32_t peerAddress_ = 0;
    uint16_t peerPort_ = 0;
    std::string token_;
    bool tokenSeen_ = true;
    bool warnedBeforeToken_ = false;  // this connection's lines before the token were logged
    uint32_t connectedAt_ = 0;  // program's clock: the token is due kTokenLimitMs after this
    // The line at the start of the buffer was cut: its rest is dropped up to its zero unit.
    bool skipping_ = false;
    // The bytes at the buffer's start known to hold no line's end (even): a line that comes in
    // many pieces is searched once, not again from its start at every piece.
    size_t scanned_ = 0;
};
extern std::unique_ptr<CGMSSock> g_gmsSock;

// Starts the messenger program (once) and connects to it on port; true when the link is up or
// being started. Reads the account through the installed sink.
bool LaunchMessenger(uint16_t port);

namespace PacketManager {
// Appends one command line ("/g " + argument ... "\r\n") to out. Command 9 also sets the list
// status to waiting.
void formatMessengerCommand(std::u16string& out, int32_t command, const std::u16string& argument);
// Formats and queues one line; 0 (nothing done) without a link object.
int sendMessengerCommand(int32_t command, const std::u16string& argument);
// The same with an 8-bit argument, widened byte by byte.
int sendMessengerCommandA(int32_t command, const std::string& argument);
}  // namespace PacketManager
