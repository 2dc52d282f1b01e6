/*
 * Fills the login state from configuration text and turns server texts into addresses.
 * AddLoginServer tries each entry with ParseNumericAddress: text in numeric form is stored
 * decoded, and other text stays as written. Host names are looked up by resolveLoginServerAddress,
 * which takes its text from the caller, not from g_login, and keeps only the rotating index
 * between calls. Both parsers write their outputs as the last step, so a failure leaves the
 * caller's values alone.
 */
#include "core/files/login_servers.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "platform/net_resolve.h"

LoginState g_login;

namespace {

// One counter for every name, so that repeated attempts visit all addresses of a name in turn.
size_t g_rotatingAddressIndex = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ValidHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The port after the comma, read as "%d" reads it (blanks, a sign, digits), saturating instead of
// overflowing so that a huge number is out of range rather than wrapped into it.
int64_t ReadPort(std::string_view s) {
    // Text without digits gives 0 and anything after the digits is ignored: " 2593x" gives 2593,
    // "-5" gives -5, which the caller's range check refuses.
    s = TrimBlanks(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int64_t v = 0;
    // The cap of 1 << 30 applies after every digit, so v * 10 stays far below the 64-bit limit
    // however many digits follow.
    for (size_t i = 0; i < s.size() && IsDigit(s[i]); ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), 1 << 30);
    return negative ? -v : v;
}

}  // namespace

void AddLoginServer(bool backup, std::string_view value) {
    auto& list = backup ? g_login.backupLoginServers : g_login.loginServers;
    if (list.size() >= kMaxLoginServers) {
        MVReport::warning("applyConfigDirective: more than %zu entries of '%s', the rest is ignored.\n",
                          kMaxLoginServers, backup ? "BackupLoginServer" : "LoginServer");
        return;
    }
    // A failed parse leaves address and port at 0, so an entry kept as text is told apart by its
    // name.
    LoginServerEntry entry;
    if (!ParseNumericAddress(value, entry.address, entry.port)) entry.name = std::string(value);
    list.push_back(entry);
    if (!backup && g_login.currentLoginServer < 0) g_login.currentLoginServer = 0;
}

bool ParseNumericAddress(std::string_view text, uint32_t& address, uint16_t& port) {
    uint32_t a = 0;
    size_t i = 0;
    for (int group = 0; group < 4; ++group) {
        size_t start = i;
        uint32_t v = 0;
        while (i < text.size() && IsDigit(text[i]) && i - start < 3)
            v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
        if (i == start || v > 255) return false;
        if (i < text.size() && IsDigit(text[i])) return false;  // a fourth digit
        a = a << 8 | v;
        char want = group < 3 ? '.' : ',';
        if (i >= text.size() || text[i] != want) return false;
        ++i;
    }
    // Five digits at most keep p within 99999, so it cannot overflow before the range check; a
    // sixth digit leaves i short of the end and is refused.
    size_t start = i;
    uint32_t p = 0;
    while (i < text.size() && IsDigit(text[i]) && i - start < 5) p = p * 10 + static_cast<uint32_t>(text[i++] - '0');
    size_t digits = i - start;
    if (i != text.size() || digits < 4 || p < 1 || p > 65535) return false;
    address = a;
    port = static_cast<uint16_t>(p);
    return true;
}

bool IsNumericAddress(std::string_view text) {
    uint32_t a;
    uint16_t p;
    return ParseNumericAddress(text, a, p);
}

bool resolveLoginServerAddress(const char* text, uint8_t address[4], uint16_t& port) {
    std::string_view t = text ? text : "";
    size_t comma = t.find(',');
    std::string_view host = TrimBlanks(t.substr(0, comma));
    int64_t p = 0;
    // Without a comma the port stays 0, which passes the range check and is handed back as 0.
    if (comma != std::string_view::npos) p = ReadPort(t.substr(comma + 1));
    if (p < 0 || p > 65535) {
        MVReport::warning("resolveLoginServerAddress: port %lld is out of range.\n", static_cast<long long>(p));
        return false;
    }
    if (!ValidHostName(host)) {
        MVReport::warning("resolveLoginServerAddress: '%.*s' is not a host name.\n", static_cast<int>(host.size()),
                          host.data());
        return false;
    }
    std::vector<uint32_t> list;
    if (!platform::ResolveIPv4(std::string(host), list)) return false;
    // The index may come from a name with more addresses, so it is checked against this list
    // before use. With three addresses, repeated calls take entries 0, 1, 2 and then 0 again.
    if (g_rotatingAddressIndex >= list.size()) g_rotatingAddressIndex = 0;
    uint32_t a = list[g_rotatingAddressIndex++];
    address[0] = static_cast<uint8_t>(a >> 24);
    address[1] = static_cast<uint8_t>(a >> 16);
    address[2] = static_cast<uint8_t>(a >> 8);
    address[3] = static_cast<uint8_t>(a);
    port = static_cast<uint16_t>(p);
    return true;
}

void ResetLoginStateForTest() {
    g_login = LoginState{};
    g_rotatingAddressIndex = 0;
}
