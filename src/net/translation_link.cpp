#include "net/translation_link.h"

#include <climits>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "net/translation_sock.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"

namespace LanguageTranslationServer {
namespace {
struct Request {
    int32_t id = 0;
    Callback callback = nullptr;
    Expiry expired = nullptr;
    void* userData = nullptr;
    uint32_t value = 0;
    std::u16string prefix, text, translated;
    bool translated_ = false;
    bool givenUp = false;
    uint32_t sentAt = 0;  // program's clock
};
// Newest first; bounded so that a link that never answers cannot grow it without end.
constexpr size_t kMaxRequests = 256;
std::deque<Request> g_requests;
Transport* g_transport = nullptr;
char g_target[4] = {};
int32_t g_nextId = 1;

// The link that install made.
struct Link {
    bool installed = false;
    bool started = false;
    // Another process holds the server's lock: the link counts as started but never connects,
    // so every request is refused (and its text shown as it came).
    bool serverElsewhere = false;
    int pid = -1;
    std::unique_ptr<CTranslationSock> sock;
    std::string translator;
};
Link g_link;

int SpawnServer(const std::vector<std::string>& argv, const std::string& folder) {
    return platform::LaunchProcess(argv, folder).pid;
}
ServerLauncher g_launcher = &SpawnServer;

std::u16string Copy(const char16_t* t) {
    std::u16string s;
    for (; t && *t && s.size() < 4096; ++t) s.push_back(*t);
    return s;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only a connected server takes requests: one that can never be sent (another process holds the
// server's lock, or the link is gone) is refused, so that the text shows at once as it came.
bool AcceptsRequests() { return g_transport != nullptr; }

// Hands a request that gets no reply back to its requester (the list may change under the call).
void GiveUp(Request& r) {
    if (r.translated_ || r.givenUp) return;
    r.givenUp = true;
    if (Expiry e = r.expired) e(r.id, r.userData, r.value);
}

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

// True when nothing listens on the loopback port: a listener of ours can take it.
bool PortIsFree(uint16_t port) {
    platform::TcpListener probe;
    return probe.listen({platform::kLoopback, port});
}

std::string ProgramPath(const Settings& s) {
    const std::string name = s.program.empty() ? std::string(kDefaultProgram) : s.program;
    if (name[0] == '/' || s.folder.empty()) return name;
    return s.folder + "/" + name;
}
}  // namespace

bool& TranslateAutomatically() {
    static bool on = true;
    return on;
}
bool& TranslateOnClick() {
    static bool on = true;
    return on;
}

void SetTransport(Transport* transport) { g_transport = transport; }
void SetServerLauncher(ServerLauncher launcher) { g_launcher = launcher ? launcher : &SpawnServer; }
bool isEnabled() { return AcceptsRequests(); }
bool isInstalled() { return g_link.installed; }
bool isConnected() { return g_link.sock && g_link.sock->connected() && g_transport == g_link.sock.get(); }
int serverProcess() { return g_link.pid; }
const std::string& translatorName() { return g_link.translator; }

Settings SettingsFromConfig() {
    Settings s;
    s.enabled = g_settings.TranslationServer;
    s.address = g_settings.TranslationServerIPAddress.address;
    s.port = g_settings.TranslationServerIPAddress.port;
    s.translatorName = g_settings.TranslationServerTranslatorName;
    s.program = g_settings.TranslationServerProgram;
    s.folder = InstallFolder();
    return s;
}

void install() { install(SettingsFromConfig()); }

void install(const Settings& settings) {
    if (g_link.installed || !settings.enabled) return;
    if (!LanguageManager::getUserLanguageCodeString()[0])
        MVReport::warning("LanguageTranslationServer::setUserLanguageCode: ! ul. not setting user language code\n");
    g_link.installed = true;
    const uint32_t address = settings.address ? settings.address : platform::kLoopback;
    const uint16_t port = settings.port ? settings.port : 28888;
    g_link.translator = settings.translatorName.empty() ? "Tolkar" : settings.translatorName;
    if (address != platform::kLoopback) {
        MVReport::warning("LanguageTranslationServer::install: currently no support for translationServerIPAddress != "
                          "0x7f000001 (127.0.0.1)\n");
        return;
    }
    if (platform::NamedLock::IsHeld(kServerLockName)) {
        MVReport::message("LanguageTranslationServer::install: the translation server is already running.\n");
        g_link.started = true;
        g_link.serverElsewhere = true;
        return;
    }
    // The replies are matched only by their sequential id: a program that listens on the port
    // before the server starts would get every foreign line and could answer for it. The link
    // connects only to a server this client started on a port that was free before the start.
    if (!PortIsFree(port)) {
        MVReport::warning("LanguageTranslationServer::install: another program listens on port %u; the "
                          "translation server is not started and speech stays untranslated.\n",
                          static_cast<unsigned>(port));
        return;
    }
    const std::string program = ProgramPath(settings);
    const int pid = g_launcher({program, "-p=" + std::to_string(port), "-d=" + settings.folder}, settings.folder);
    if (pid < 0) {
        MVReport::warning("LanguageTranslationServer::install: could not start the translation server '%s'.\n",
                          program.c_str());
        return;
    }
    g_link.pid = pid;
    g_link.started = true;
    auto sock = std::make_unique<CTranslationSock>();
    bool ended = false;
    const auto stillRunning = [pid, &ended] {
        ended = platform::ChildStatus(pid) == platform::ChildState::Ended;
        return !ended;
    };
    if (!sock->connect({address, port}, kConnectLimitMs, stillRunning)) {
        if (ended)
            MVReport::warning("LanguageTranslationServer::connect: the translation server ended before it took a "
                              "connection on port %u; speech stays untranslated.\n",
                              static_cast<unsigned>(port));
        else
            MVReport::warning("LanguageTranslationServer::connect: no connection to the translation server on port %u "
                          "(error %d); speech stays untranslated.\n",
                          static_cast<unsigned>(port), sock->lastError());
        return;
    }
    g_link.sock = std::move(sock);
    g_transport = g_link.sock.get();
    MVReport::message("LanguageTranslationServer::connect: connected to the translation server on port %u.\n",
                      static_cast<unsigned>(port));
}

void shutdown() {
    if (!g_link.installed) return;
    if (g_link.pid > 0) platform::EndProcess(g_link.pid);
    if (g_link.sock && g_transport == g_link.sock.get()) g_transport = nullptr;
    g_link = Link{};
    reset();
}

bool SameLanguage(const char* a, const char* b) {
    if (!a || !b || !a[0] || !b[0] || !a[1] || !b[1]) return false;
    return Lower(a[0]) == Lower(b[0]) && Lower(a[1]) == Lower(b[1]);
}

bool setTargetLanguageCode(const char* code) {
    if (!code || !code[0]) return false;
    if (SameLanguage(code, LanguageManager::getUserLanguageCodeString())) return false;
    size_t i = 0;
    for (; i < 3 && code[i]; ++i) g_target[i] = code[i];
    for (; i < 4; ++i) g_target[i] = 0;
    return true;
}

int32_t requestTranslation(const char16_t* prefix, const char16_t* text, Callback callback, void* userData,
                           uint32_t value, Expiry expired) {
    if (!AcceptsRequests() || !text || !g_target[0]) return -1;
    if (SameLanguage(g_target, LanguageManager::getUserLanguageCodeString())) return -1;
    int32_t id = g_nextId;
    if (id <= 0) {
        MVReport::warning("LanguageTranslationServer::Packet::generateId: Text Id has wrapped. Restarting at id=1.\n");
        id = 1;
    }
    g_nextId = id == INT32_MAX ? 1 : id + 1;
    Request r;
    r.id = id;
    r.callback = callback;
    r.expired = expired;
    r.sentAt = platform::GetClock().TickCount();
    r.userData = userData;
    r.value = value;
    r.prefix = Copy(prefix);
    r.text = Copy(text);
    if (g_transport &&
        !g_transport->send(id, g_target, LanguageManager::getUserLanguageCodeString(), r.text.c_str()))
        return -1;
    g_requests.push_front(std::move(r));
    if (g_requests.size() > kMaxRequests) {
        Request oldest = std::move(g_requests.back());
        g_requests.pop_back();
        GiveUp(oldest);
    }
    return id;
}

void deliverReply(int32_t id, const char16_t* text) {
    for (Request& r : g_requests) {
        if (r.id != id) continue;
        if (r.givenUp) {
            MVReport::message("LanguageTranslationServer::Packet::update: a reply after the time limit was dropped.\n");
            return;
        }
        if (r.translated_) MVReport::message("LanguageTranslationServer::Packet::update: Packet already translated!\n");
        r.translated = r.prefix + Copy(text);
        r.translated_ = true;
        // Copies: the callback may make new requests, which move the list under it.
        const Callback cb = r.callback;
        void* user = r.userData;
        const uint32_t value = r.value;
        const std::u16string prefix = r.prefix, reply = Copy(text);
        if (cb) cb(user, value, prefix.empty() ? nullptr : prefix.c_str(), reply.c_str());
        return;
    }
}

bool awaitingReplies() {
    for (const Request& r : g_requests)
        if (!r.translated_ && !r.givenUp) return true;
    return false;
}

void reset() {
    g_requests.clear();
    g_target[0] = 0;
    g_nextId = 1;
}

namespace Packet {
void update() {
    if (Transport* transport = g_transport) {
        std::vector<Reply> replies;
        transport->poll(replies);
        if (g_link.sock && transport == g_link.sock.get() && !transport->connected()) {
            // The server went away: requests from now on are refused and shown untranslated.
            g_transport = nullptr;
            g_link.sock.reset();
        }
        // The link is not touched from here on: a callback may shut it down.
        for (const Reply& r : replies) deliverReply(r.id, r.text.c_str());
    }
    // Requests that waited too long (also those of a server that went away) go back unanswered.
    // Their ids first: a requester's call may make requests or reset the list.
    const uint32_t now = platform::GetClock().TickCount();
    std::vector<int32_t> due;
    for (const Request& r : g_requests)
        if (!r.translated_ && !r.givenUp && now - r.sentAt >= kReplyLimitMs) due.push_back(r.id);
    for (int32_t id : due)
        for (Request& r : g_requests)
            if (r.id == id) {
                GiveUp(r);
                break;
            }
}
}  // namespace Packet
}  // namespace LanguageTranslationServer
