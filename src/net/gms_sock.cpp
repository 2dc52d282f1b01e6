/*
 * Starts a local messenger program, connects to it over loopback and exchanges zero-terminated
 * UTF-16 lines with it. LaunchMessenger starts the program and begins the connect; regular calls
 * of poll then finish it, receive, and send what waits. Received bytes pass through parseMessages
 * and takeLine to the installed sink, while outgoing commands are formatted, queued and held until
 * the program's token has come. The launch and the link share MessengerLink::State, which holds
 * the user id, process id, token and link state. When the link drops, lost clears the buffers and
 * reconnect launches again, at most once in 60 seconds.
 */
#include "net/gms_sock.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "platform/clock.h"
#include "platform/process.h"

std::unique_ptr<CGMSSock> g_gmsSock;

namespace MessengerLink {
namespace {
State g_state;
// A refused connect (the program is still starting) is tried again after this long.
}  // namespace

State& state() { return g_state; }

// The process id and token stay, so the next launch can still end the old program. Clearing
// attempted lets the next reconnect go ahead without the 60-second wait.
void ResetForLogOut() {
    g_state.userId = -1;
    g_state.listStatus = kListUnavailable;
    g_state.attempted = false;
    if (g_state.linkState != kStartFailed) g_state.linkState = kIdle;
}

void ResetForTest() { g_state = State{}; }

// Only the first three characters count and ASCII case is ignored, so "DEU" and "deutsch" both
// give 8871. A null or shorter code falls through to 8818.
int32_t LanguageNumber(const char* code) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    char l[4] = {};
    for (int i = 0; i < 3 && code && code[i]; ++i) l[i] = lower(code[i]);
    const std::string c = l;
    if (c == "jpn") return 8870;
    if (c == "deu") return 8871;
    if (c == "fra") return 8872;
    if (c == "kor") return 8873;
    return 8818;  // "enu" and every other language
}
}  // namespace MessengerLink

int32_t& MessengerUserId() { return MessengerLink::state().userId; }

// ---- sink and launcher ------------------------------------------------------------------------

namespace {
MessengerSink g_dropLines;
MessengerSink* g_sink = &g_dropLines;

class ProcessLauncher final : public MessengerLauncher {
  public:
    int Launch(const MessengerLaunch& launch) override {
        return platform::LaunchProcessWithInput(launch.argv, launch.workFolder, launch.input).pid;
    }
    void End(int pid) override { platform::EndProcess(pid); }
    bool Ended(int pid, int& status) override {
        return platform::ChildStatus(pid, &status) != platform::ChildState::Running;
    }
};
ProcessLauncher g_processLauncher;
MessengerLauncher* g_launcher = &g_processLauncher;

// The install folder without its last "/" (the working folder before the file manager knows it).
std::string InstallFolder() {
    std::string folder;
    if (FileManager::isStarted()) folder = FileManager::getHDPath();
    if (folder.empty()) {
        std::error_code ec;
        return std::filesystem::current_path(ec).string();
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string NewToken() {
    unsigned char bytes[16];
    // A failed random source gives an empty token, which LaunchMessenger must refuse, because
    // expectToken would take it to mean that no token is needed.
    if (!platform::SecureRandomBytes(bytes, sizeof bytes)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string t;
    for (unsigned char b : bytes) {
        t.push_back(kHex[b >> 4]);
        t.push_back(kHex[b & 15]);
    }
    return t;
}
}  // namespace

void SetMessengerSink(MessengerSink* sink) { g_sink = sink ? sink : &g_dropLines; }
MessengerSink& MessengerSinkInstalled() { return *g_sink; }
void SetMessengerLauncher(MessengerLauncher* launcher) { g_launcher = launcher ? launcher : &g_processLauncher; }

MessengerProgramSettings MessengerSettingsFromConfig() {
    MessengerProgramSettings s;
    s.program = g_settings.MessengerProgram;
    s.host = g_settings.MessengerHost;
    s.ping = g_settings.MVMessengerPing;
    s.folder = InstallFolder();
    return s;
}

std::vector<std::string> MessengerArguments(const MessengerProgramSettings& settings, int32_t userId, uint16_t port,
                                            const char* languageCode) {
    const std::string name = settings.program.empty() ? std::string(MessengerLink::kDefaultProgram) : settings.program;
    // An absolute name stays as it is and a relative one is joined to the install folder. An empty
    // setting was replaced by the default above, so name[0] exists.
    const std::string program = (name[0] == '/' || settings.folder.empty()) ? name : settings.folder + "/" + name;
    std::vector<std::string> argv = {program, "-U:" + std::to_string(userId) + "@" + settings.host,
                                     "-O:" + std::to_string(port),
                                     "-D:" + std::to_string(MessengerLink::LanguageNumber(languageCode))};
    if (!settings.ping) argv.push_back("-Q:");
    return argv;
}

// ---- the link object --------------------------------------------------------------------------

CGMSSock::CGMSSock()
    : receive_(new uint8_t[kBufferSize]), send_(new uint8_t[kBufferSize]), localAddress_(platform::LocalIPv4Address()) {
    MVReport::outputText("CSocket::CSocket() begin.\n");
    MVReport::outputText("CGMSSock::CGMSSock(): begin.\n");
}

CGMSSock::~CGMSSock() = default;

// Call this before connect: connect works out tokenSeen_ from token_ for the new connection.
void CGMSSock::expectToken(const std::string& token) {
    token_ = token;
    tokenSeen_ = token.empty();
}

// Clears whatever was queued or half received, so lines for the new connection must be queued
// after this call. It returns true even for a refused connect, since poll retries it.
bool CGMSSock::connect(uint32_t address, uint16_t port) {
    received_ = 0;
    skipping_ = false;
    scanned_ = 0;
    pending_ = 0;
    socket_.close();
    peerAddress_ = address;
    peerPort_ = port;
    tokenSeen_ = token_.empty();
    warnedBeforeToken_ = false;
    connectStart_ = platform::GetClock().TickCount();
    lastTry_ = connectStart_;
    const platform::ConnectState s = socket_.startConnect({address, port});
    if (s == platform::ConnectState::Failed) {
        // Refused at once: the program may not listen yet. poll tries again within the limit.
        connecting_ = true;
        return true;
    }
    connecting_ = s == platform::ConnectState::Pending;
    connectedAt_ = connectStart_;
    if (!connecting_) MessengerLink::state().linkState = MessengerLink::kConnected;
    return true;
}

// The fields are cleared before reconnect, because reconnect can start a new connection on this
// same object and queue its first lines. Code after a call must not assume the old connection.
// linkState is left alone: at kConnected the next launch replaces the program, at kStarted it only
// connects again.
void CGMSSock::lost(const char* what) {
    MVReport::warning("CGMSSock: the link to the messenger is gone (%s).\n", what);
    socket_.close();
    connecting_ = false;
    received_ = 0;
    skipping_ = false;
    scanned_ = 0;
    pending_ = 0;
    reconnect();
}

void CGMSSock::watchProgram() {
    MessengerLink::State& st = MessengerLink::state();
    int status = 0;
    if (st.pid <= 0 || !g_launcher->Ended(st.pid, status)) return;
    if (status >= 0)
        MVReport::warning("CGMSSock: the messenger program (process %d) ended, exit status %d.\n", st.pid, status);
    else
        MVReport::warning("CGMSSock: the messenger program (process %d) ended without an exit status.\n", st.pid);
    st.pid = -1;
    // The next attempt starts it again; a link still waiting for its token can no longer get it.
    if (st.linkState == MessengerLink::kStarted || st.linkState == MessengerLink::kConnected)
        st.linkState = MessengerLink::kIdle;
    // A link whose token has already come stays open here, so lines still in the socket can be
    // read until the close shows up.
    if (isOpen() && !tokenSeen_) lost("the messenger program ended");
}

// Runs one pass in a fixed order: program exit, connect, token limit, receive, send. It must be
// called regularly, since the retries and time limits are checked only here.
void CGMSSock::poll() {
    platform::Clock& clock = platform::GetClock();
    watchProgram();
    if (connecting_) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. Retries do not move connectStart_, so the 5000 ms cover them all.
        const uint32_t elapsed = clock.TickCount() - connectStart_;
        platform::ConnectState s = platform::ConnectState::Failed;
        if (socket_.isOpen()) {
            s = socket_.waitConnected(0);
        } else if (clock.TickCount() - lastTry_ >= MessengerLink::kRetryMs) {
            lastTry_ = clock.TickCount();
            s = socket_.startConnect({peerAddress_, peerPort_});
        } else {
            // Between tries the socket is closed; reporting Pending lets the limit below still be
            // checked.
            s = platform::ConnectState::Pending;
        }
        if (s == platform::ConnectState::Connected) {
            connecting_ = false;
            connectedAt_ = clock.TickCount();
            MessengerLink::state().linkState = MessengerLink::kConnected;
            MVReport::message("CGMSSock: connected to the messenger on port %u.\n", static_cast<unsigned>(peerPort_));
        } else if (elapsed >= MessengerLink::kConnectLimitMs) {
            lost("no connection within 5 seconds");
            return;
        } else {
            // The closed socket sends the next pass to the retry branch, which waits kRetryMs
            // since the last try.
            if (s == platform::ConnectState::Failed) socket_.close();  // refused: the program is not listening yet
            return;
        }
    }
    if (!isOpen()) {
        reconnect();
        return;
    }
    if (!tokenSeen_ && clock.TickCount() - connectedAt_ >= MessengerLink::kTokenLimitMs) {
        lost("no token within 5 seconds");
        return;
    }
    const platform::Readiness ready = socket_.poll(0);
    if (ready.readable || ready.failed) {
        // Receives taken in one poll are bounded, so a flood cannot hold the main loop.
        for (int n = 0; n < 16 && isOpen(); ++n) {
            // Room is never zero: parseMessages leaves fewer than 60000 bytes, so at least 5537 of
            // the 65536 are free.
            const size_t room = kBufferSize - static_cast<size_t>(received_);
            const platform::IoResult r = socket_.receive(receive_.get() + received_, room);
            if (r.status == platform::IoStatus::Moved) {
                received_ += static_cast<int32_t>(r.bytes);
                parseMessages();
                if (!isOpen()) return;
                continue;
            }
            if (r.status == platform::IoStatus::Closed) return lost("closed by the messenger");
            if (r.status == platform::IoStatus::Failed) return lost("receive failed");
            break;
        }
    }
    if (pending_ > 0 && isOpen()) sendPending();
}

int CGMSSock::sendPending() {
    // Lines queued before the token stay in the buffer; takeLine sends them once it matches.
    if (!isOpen() || connecting_ || !tokenSeen_ || pending_ <= 0) return pending_;
    const platform::IoResult r = socket_.send(send_.get(), static_cast<size_t>(pending_));
    if (r.status == platform::IoStatus::Moved) {
        const size_t sent = r.bytes;
        // A send may take part of the buffer: with 100 bytes waiting and 40 sent, the other 60
        // move to the front for the next send.
        std::memmove(send_.get(), send_.get() + sent, static_cast<size_t>(pending_) - sent);
        pending_ -= static_cast<int32_t>(sent);
    } else if (r.status != platform::IoStatus::WouldBlock) {
        lost("send failed");
        return 0;
    }
    return pending_;
}

bool CGMSSock::queueText(const char16_t* text, size_t units) {
    // The zero unit counts too: 3 units need 8 bytes. The line is queued whole or not at all, so
    // the stream never gets half a line from here.
    const size_t bytes = (units + 1) * 2;
    if (bytes > kBufferSize - static_cast<size_t>(pending_)) {
        MVReport::warning("CGMSSock::queueText: the send buffer is full; a line of %zu units dropped.\n", units);
        return false;
    }
    uint8_t* out = send_.get() + pending_;
    for (size_t i = 0; i < units; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    out[2 * units] = 0;
    out[2 * units + 1] = 0;
    pending_ += static_cast<int32_t>(bytes);
    return true;
}

void CGMSSock::receiveForTest(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t room = kBufferSize - static_cast<size_t>(received_);
        const size_t n = count < room ? count : room;
        std::memcpy(receive_.get() + received_, bytes, n);
        received_ += static_cast<int32_t>(n);
        bytes += n;
        count -= n;
        parseMessages();
    }
}

void CGMSSock::takeLine(const uint8_t* bytes, size_t count) {
    if (count > MessengerLink::kMaxLineBytes) {
        MVReport::warning("CGMSSock::parseMessages: a line of %zu bytes cut to %zu.\n", count,
                          MessengerLink::kMaxLineBytes);
        count = MessengerLink::kMaxLineBytes;
    }
    std::u16string line(count / 2, u'\0');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // Until the token matches, nothing reaches the sink, and the token line itself is not passed
    // on either. A mismatch does not end the link; the time limit in poll does.
    if (!tokenSeen_) {
        bool same = line.size() == token_.size();
        for (size_t i = 0; same && i < line.size(); ++i) same = line[i] == static_cast<unsigned char>(token_[i]);
        if (same) {
            tokenSeen_ = true;
            MVReport::message("CGMSSock: the messenger gave its token.\n");
            sendPending();
        } else if (!warnedBeforeToken_) {
            warnedBeforeToken_ = true;  // once a connection: a flood of them is one line
            MVReport::warning("CGMSSock: lines before the messenger's token are dropped.\n");
        }
        return;
    }
    g_sink->HandleLine(line);
}

void CGMSSock::parseMessages() {
    // The line is taken off the buffer before it is handed on: the handler may queue lines. The
    // buffer always starts on a unit of the stream: only whole units are ever removed from it.
    for (;;) {
        const size_t size = static_cast<size_t>(received_);
        size_t end = scanned_;
        bool found = false;
        // Steps by whole units, so the bytes 41 00 00 42 hold no end: they are 0x0041 and 0x4200,
        // although two zeros touch.
        for (; end + 1 < size; end += 2) {
            if (receive_[end] == 0 && receive_[end + 1] == 0) {
                found = true;
                break;
            }
        }
        if (skipping_) {
            // The rest of a cut line: dropped with the zero units that end it (an odd last byte
            // waits for its other half).
            size_t drop = size & ~size_t(1);
            if (found) {
                drop = end;
                while (drop + 1 < size && receive_[drop] == 0 && receive_[drop + 1] == 0) drop += 2;
                skipping_ = false;
            }
            std::memmove(receive_.get(), receive_.get() + drop, size - drop);
            received_ = static_cast<int32_t>(size - drop);
            scanned_ = 0;
            if (!found) return;
            continue;
        }
        if (!found) {
            if (size < MessengerLink::kMaxLineBytes) {
                // With 7 bytes and no end, 6 are marked as searched; the seventh is looked at once
                // its other half has come.
                scanned_ = size & ~size_t(1);  // an unfinished line waits
                return;
            }
            // A line as long as the limit without its end: what came of it is the line, the rest is
            // dropped as it comes, and the link stays up (a long mail list is still a list).
            MVReport::warning("CGMSSock::parseMessages: a line of more than %zu bytes was cut.\n",
                              MessengerLink::kMaxLineBytes);
            const std::vector<uint8_t> line(receive_.get(), receive_.get() + MessengerLink::kMaxLineBytes);
            // All whole units go, since none of them ended the line: of 60003 bytes, 60000 become
            // the line, 2 are dropped and 1 stays.
            const size_t drop = size & ~size_t(1);
            std::memmove(receive_.get(), receive_.get() + drop, size - drop);
            received_ = static_cast<int32_t>(size - drop);
            scanned_ = 0;
            // Set before takeLine: a failed send in there calls lost, which clears the flag for a
            // new connection. Setting it afterwards would drop that connection's first line.
            skipping_ = true;
            takeLine(line.data(), line.size());
            continue;
        }
        // Zero units that follow directly are swallowed: for 68 00 69 00 00 00 00 00 78 00, end is
        // 4 and next is 8, so "hi" is handed on and 2 bytes stay. A zero unit that comes in a
        // later read makes an empty line.
        size_t next = end;
        while (next + 1 < size && receive_[next] == 0 && receive_[next + 1] == 0) next += 2;
        const std::vector<uint8_t> line(receive_.get(), receive_.get() + end);
        std::memmove(receive_.get(), receive_.get() + next, size - next);
        received_ = static_cast<int32_t>(size - next);
        scanned_ = 0;
        takeLine(line.data(), line.size());
    }
}

void CGMSSock::reconnect() {
    MessengerLink::State& st = MessengerLink::state();
    st.listStatus = MessengerLink::kListUnavailable;
    if (!g_clientSock || !g_clientSock->isOpen() || st.userId < 0) return;
    const int64_t now = static_cast<int64_t>(platform::GetClock().MonotonicSeconds());
    // After an attempt at second 100, calls up to 159 return here and 160 goes on. The first
    // attempt does not wait.
    if (st.attempted && now - st.lastAttempt < MessengerLink::kReconnectSeconds) return;
    if (!g_gmsSock) g_gmsSock = std::make_unique<CGMSSock>();
    st.lastAttempt = now;
    st.attempted = true;
    LaunchMessenger(static_cast<uint16_t>(g_settings.MessengerPort));
}

// ---- the launch -------------------------------------------------------------------------------

bool LaunchMessenger(uint16_t port) {
    MessengerLink::State& st = MessengerLink::state();
    // A failed start is final: ResetForLogOut keeps this state, so a new login does not try again.
    if (st.linkState == MessengerLink::kStartFailed) return false;
    if (!g_gmsSock || st.userId < 0) {
        st.linkState = MessengerLink::kIdle;
        return false;
    }
    if (g_gmsSock->isConnected()) {
        st.linkState = MessengerLink::kConnected;
        return true;
    }
    // A launch made directly, not through reconnect, starts the 60-second wait as well.
    if (!st.attempted) {
        st.attempted = true;
        st.lastAttempt = static_cast<int64_t>(platform::GetClock().MonotonicSeconds());
    }
    MessengerSink& sink = MessengerSinkInstalled();
    const std::string account = sink.AccountName();
    // At kStarted the program already has the stored token, so only the connect is made again; a
    // new launch would need a new token.
    if (st.linkState != MessengerLink::kStarted) {
        if (st.pid > 0) g_launcher->End(st.pid);  // the program of an earlier launch goes first
        st.pid = -1;
        const std::string token = NewToken();
        if (token.empty()) {
            MVReport::error("LaunchMessenger: no random token could be made; the messenger is not started.\n");
            st.linkState = MessengerLink::kStartFailed;
            return false;
        }
        MessengerLaunch launch;
        const MessengerProgramSettings settings = MessengerSettingsFromConfig();
        launch.argv = MessengerArguments(settings, st.userId, port, LanguageManager::getUserLanguageCodeString());
        launch.workFolder = settings.folder;
        launch.input = sink.AccountPassword() + "\n" + token + "\n";
        const int pid = g_launcher->Launch(launch);
        if (pid < 0) {
            MVReport::error("LaunchMessenger: could not start the messenger program '%s'.\n", launch.argv[0].c_str());
            st.linkState = MessengerLink::kStartFailed;
            return false;
        }
        MVReport::message("LaunchMessenger: started the messenger program '%s'.\n", launch.argv[0].c_str());
        st.pid = pid;
        st.token = token;
        st.linkState = MessengerLink::kStarted;
    }
    // The order matters: connect relies on the token set here and empties the send buffer, so the
    // commands must be queued last.
    g_gmsSock->expectToken(st.token);
    g_gmsSock->connect(platform::kLoopback, port);
    std::u16string wide;
    // The step through unsigned char keeps high bytes positive: 0xE9 becomes 0x00E9, not 0xFFE9
    // where char is signed.
    for (char c : account) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    // These become "/b " and "/s " with the account and wait in the buffer for the token; command
    // 9 also marks the list as waiting.
    PacketManager::sendMessengerCommand(2, wide);
    PacketManager::sendMessengerCommand(9, wide);
    return true;
}

// ---- command lines ----------------------------------------------------------------------------

namespace PacketManager {
// The number is an index into kLetters, so 4 gives "/d " and the argument. Command 7 puts its
// argument on a line after "/x", 13 leaves the argument out, and numbers outside 1 to 15 become an
// ECHO line.
void formatMessengerCommand(std::u16string& out, int32_t command, const std::u16string& argument) {
    static const char16_t* const kLetters = u"?gbadvrxosiemyjq";
    if (command == 7) {
        out += u"/x\r\n";
        out += argument;
    } else if (command >= 1 && command <= 15) {
        out += u'/';
        out += kLetters[command];
        out += u' ';
        if (command != 13) out += argument;
        if (command == 9) MessengerLink::state().listStatus = MessengerLink::kListWaiting;
    } else {
        out += u"ECHO: ";
        out += argument;
    }
    out += u"\r\n";
}

int sendMessengerCommand(int32_t command, const std::u16string& argument) {
    if (!g_gmsSock) return 0;
    std::u16string line;
    formatMessengerCommand(line, command, argument);
    g_gmsSock->queueText(line);
    g_gmsSock->sendPending();
    // The 1 tells only that a link object exists; the line may still wait in the buffer or have
    // been dropped for lack of room.
    return 1;
}

int sendMessengerCommandA(int32_t command, const std::string& argument) {
    std::u16string wide;
    for (char c : argument) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return sendMessengerCommand(command, wide);
}
}  // namespace PacketManager
