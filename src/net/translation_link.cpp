#include "net/translation_link.h"

#include <climits>
#include <deque>

#include "core/app/mv_report.h"
#include "core/text/language_manager.h"

namespace LanguageTranslationServer {
namespace {
struct Request {
    int32_t id = 0;
    Callback callback = nullptr;
    void* userData = nullptr;
    uint32_t value = 0;
    std::u16string prefix, text, translated;
    bool translated_ = false;
};
// Newest first; bounded so that a link that never answers cannot grow it without end.
constexpr size_t kMaxRequests = 256;
std::deque<Request> g_requests;
Transport* g_transport = nullptr;
char g_target[4] = {};
int32_t g_nextId = 1;

std::u16string Copy(const char16_t* t) {
    std::u16string s;
    for (; t && *t && s.size() < 4096; ++t) s.push_back(*t);
    return s;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

void SetTransport(Transport* transport) { g_transport = transport; }
bool isEnabled() { return g_transport != nullptr; }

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
                           uint32_t value) {
    if (!g_transport || !text || !g_target[0]) return -1;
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
    r.userData = userData;
    r.value = value;
    r.prefix = Copy(prefix);
    r.text = Copy(text);
    if (!g_transport->send(id, g_target, LanguageManager::getUserLanguageCodeString(), r.text.c_str())) return -1;
    g_requests.push_front(std::move(r));
    if (g_requests.size() > kMaxRequests) g_requests.pop_back();
    return id;
}

void deliverReply(int32_t id, const char16_t* text) {
    for (Request& r : g_requests) {
        if (r.id != id) continue;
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

void reset() {
    g_requests.clear();
    g_target[0] = 0;
    g_nextId = 1;
}

namespace Packet {
// The socket link is not started here; its replies come through deliverReply.
void update() {}
}  // namespace Packet
}  // namespace LanguageTranslationServer
