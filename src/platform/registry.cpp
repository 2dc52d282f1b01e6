/*
 * Keeps named values, grouped under keys in brackets, in one text file. Nothing is cached between
 * calls: a read loads the whole file, and a write loads it, changes or adds one value and replaces
 * the file through Save. The text after "=" carries the type: "hex:" marks bytes, "dword:" a
 * number, and anything else is a string. The typed readers go by that prefix.
 */
#include "platform/registry.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::registry {
namespace {

struct Value {
    std::string name;
    std::string raw;  // text after "="
};
struct Key {
    std::string name;
    std::vector<Value> values;
};

bool SameNoCase(const std::string& a, const std::string& b) {
    // The lengths are compared first, as strncasecmp over a.size() characters alone would take
    // "Run" and "Runner" for the same name.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::vector<Key> Load() {
    std::vector<Key> keys;
    std::ifstream in(FilePath());
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        // Lines skipped here and below do not enter the list, so the next Save writes the file
        // without them.
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            keys.push_back({t.substr(1, t.size() - 2), {}});
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos || keys.empty()) continue;
        // Split at the first "=", so a value may hold more of them: "a = b=c" gives the name "a"
        // and the raw text " b=c", whose leading space stays.
        keys.back().values.push_back({Trim(t.substr(0, eq)), t.substr(eq + 1)});
    }
    return keys;
}

bool Save(const std::vector<Key>& keys) {
    std::string path = FilePath();
    // Written beside the real file and then renamed over it: a reader finds the old file or the
    // new one, never half of one, and a failed write leaves the old one in place.
    std::string tmp = path + ".tmp";
    // The "e" closes the descriptor on exec, so that a program started meanwhile does not inherit
    // it.
    FILE* f = std::fopen(tmp.c_str(), "we");
    if (!f) return false;
    for (const Key& k : keys) {
        std::fprintf(f, "[%s]\n", k.name.c_str());
        for (const Value& v : k.values) std::fprintf(f, "%s=%s\n", v.name.c_str(), v.raw.c_str());
    }
    bool ok = std::fflush(f) == 0;
    // fclose stands on the left so that it runs even after a failed flush; the other way round, &&
    // would skip it and leave the file open.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// The result points into keys and is good only while that vector lives and does not grow.
const Key* FindKey(const std::vector<Key>& keys, const std::string& key) {
    for (const Key& k : keys)
        if (SameNoCase(k.name, key)) return &k;
    return nullptr;
}

bool FindRaw(const std::string& key, const std::string& name, std::string& raw) {
    auto keys = Load();
    const Key* k = FindKey(keys, key);
    if (!k) return false;
    for (const Value& v : k->values)
        if (SameNoCase(v.name, name)) {
            raw = v.raw;
            return true;
        }
    return false;
}

bool ParseHex(const std::string& body, std::vector<uint8_t>& out) {
    out.clear();
    std::stringstream ss(body);
    std::string item;
    // Empty items are skipped, so "0a,ff," gives 10 and 255. An item with stray characters or
    // above ff, such as "100" (256), fails the whole value, and out may by then hold the bytes
    // before it.
    while (std::getline(ss, item, ',')) {
        item = Trim(item);
        if (item.empty()) continue;
        char* end = nullptr;
        unsigned long v = std::strtoul(item.c_str(), &end, 16);
        if (!end || *end || v > 255) return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

bool Write(const std::string& key, const std::string& name, const std::string& raw) {
    auto keys = Load();
    Key* k = nullptr;
    for (Key& each : keys)
        if (SameNoCase(each.name, key)) k = &each;
    if (!k) {
        keys.push_back({key, {}});
        // Taken after push_back, which may move the keys to new memory.
        k = &keys.back();
    }
    for (Value& v : k->values)
        if (SameNoCase(v.name, name)) {
            v.raw = raw;
            return Save(keys);
        }
    k->values.push_back({name, raw});
    return Save(keys);
}

std::string HexBody(const std::vector<uint8_t>& value) {
    // The bytes 10 and 255 become "hex:0a,ff". An empty vector becomes "hex:" alone, which
    // ReadBinary turns back into no bytes.
    std::string s = "hex:";
    char b[4];
    for (size_t i = 0; i < value.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", value[i]);
        if (i) s += ",";
        s += b;
    }
    return s;
}

}  // namespace

std::string FilePath() {
    // Looked up on each call, so a changed environment takes effect at the next read or write.
    // With only HOME=/home/u set, the result is /home/u/.config/moravel/registry.txt.
    if (const char* p = std::getenv("MORAVEL_REGISTRY"); p && *p) return p;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = ".";
    return base + "/moravel/registry.txt";
}

bool ReadPath(const std::string& key, const std::string& name, std::string& out) {
    if (!ReadString(key, name, out)) return false;
    // Paths such as "/x", "\x" and "C:\x" count as absolute and are returned unchanged, as is an
    // empty value.
    const bool absolute = !out.empty() && (out[0] == '/' || out[0] == '\\' || (out.size() > 1 && out[1] == ':'));
    if (out.empty() || absolute) return true;
    const std::string file = FilePath();
    const size_t cut = file.find_last_of('/');
    // Relative paths start from the registry file's folder: "data" beside /a/registry.txt becomes
    // /a/data. For a file directly under the root the folder is empty, so that the join gives
    // "/data" and not "//data".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "" : file.substr(0, cut);
    out = folder + "/" + out;
    return true;
}

bool KeyExists(const std::string& key) {
    auto keys = Load();
    return FindKey(keys, key) != nullptr;
}

bool ReadString(const std::string& key, const std::string& name, std::string& out) {
    std::string raw;
    if (!FindRaw(key, name, raw)) return false;
    // A typed value is refused and out stays as it was.
    if (raw.rfind("hex:", 0) == 0 || raw.rfind("dword:", 0) == 0) return false;
    out = raw;
    return true;
}

bool ReadBinary(const std::string& key, const std::string& name, std::vector<uint8_t>& out) {
    std::string raw;
    if (!FindRaw(key, name, raw)) return false;
    if (raw.rfind("hex:", 0) == 0) return ParseHex(raw.substr(4), out);
    if (raw.rfind("dword:", 0) == 0) return false;
    out.assign(raw.begin(), raw.end());  // a text value read as bytes
    return true;
}

bool ReadDword(const std::string& key, const std::string& name, uint32_t& out) {
    std::string raw;
    if (!FindRaw(key, name, raw) || raw.rfind("dword:", 0) != 0) return false;
    char* end = nullptr;
    // Reads past the six characters of "dword:", so "dword:0000001f" gives 31. An unsigned long
    // may have 64 bits, hence the separate check against 32.
    unsigned long v = std::strtoul(raw.c_str() + 6, &end, 16);
    if (!end || *end || v > 0xffffffffUL) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool WriteString(const std::string& key, const std::string& name, const std::string& value) {
    // The file holds one value per line; the text after a line feed would be read back as a line
    // of its own.
    if (value.find('\n') != std::string::npos) return false;
    return Write(key, name, value);
}

bool WriteBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& value) {
    return Write(key, name, HexBody(value));
}

// Both give the line that Save would write for the value, without touching the file.
std::string FormatString(const std::string& name, const std::string& value) { return name + "=" + value + "\n"; }
std::string FormatBinary(const std::string& name, const std::vector<uint8_t>& value) {
    return name + "=" + HexBody(value) + "\n";
}

}  // namespace platform::registry
