/*
 * Turns the text description of a shard into a forge::ShardDescription, one record per line, and
 * finds accounts and servers in it afterwards. LoadShardDescription reads the file in chunks and
 * passes the bytes to ParseShardDescription, which cuts them into lines; ReadLine splits a line
 * into key=value fields and hands them to the reader for its kind. A reader stores its record only
 * after its checks have passed, so a refused line leaves nothing half-filled behind. Line order
 * matters: of two accounts with one name or two characters in one slot the first stays, while a
 * later good entry line replaces the earlier one.
 */
#include "testshard/shard_description.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"

namespace testshard {

namespace {

// The rest of a longer line is read and dropped, and the line then counts as bad unless it starts
// with #.
constexpr size_t kMaxLineBytes = 1024;

using Fields = std::map<std::string, std::string, std::less<>>;

// The whole value must be one decimal number: from_chars takes no leading space or plus sign, and
// the test on end refuses a tail such as "12x". On failure out keeps what the caller put there.
bool Number(const Fields& f, const char* key, int64_t low, int64_t high, int64_t& out) {
    auto it = f.find(key);
    if (it == f.end()) return false;
    const std::string& v = it->second;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size() || value < low || value > high) return false;
    out = value;
    return true;
}

// A number with a default when the key is absent; false only when present and bad.
bool OptionalNumber(const Fields& f, const char* key, int64_t low, int64_t high, int64_t& out) {
    // The default is the caller's own starting value of out, for example 0 for load and -1 for
    // refuse.
    if (f.find(key) == f.end()) return true;
    return Number(f, key, low, high, out);
}

// An absent key and an empty value both give an empty string, so the readers test a required name
// with empty().
std::string Text(const Fields& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return {};
    return it->second.substr(0, kMaxDescriptionText);
}

bool Address(const std::string& text, uint32_t& out) {
    uint32_t a = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || value > 255) return false;
        a = (a << 8) | value;
        p = next;
        if (part < 3) {
            if (p == end || *p != '.') return false;
            ++p;
        }
    }
    if (p != end) return false;
    out = a;
    return true;
}

bool ReadAccount(const Fields& f, forge::ShardDescription& s) {
    int64_t state = 0;
    forge::ShardAccount a;
    a.name = Text(f, "name");
    a.password = Text(f, "password");
    if (a.name.empty() || !Number(f, "state", 0, 255, state)) return false;
    // The name compared here is already cut, so two names with the same first 64 bytes count as
    // one account.
    if (s.accounts.size() >= kMaxShardAccounts || FindAccount(s, a.name)) return false;
    a.state = static_cast<int>(state);
    s.accounts.push_back(std::move(a));
    return true;
}

bool ReadServer(const Fields& f, forge::ShardDescription& s) {
    int64_t id = 0, load = 0, zone = 0;
    if (!Number(f, "id", 0, 0xFFFF, id) || !OptionalNumber(f, "load", 0, 255, load) ||
        !OptionalNumber(f, "zone", -128, 127, zone) || s.servers.size() >= kMaxShardServers)
        return false;
    forge::ShardServer v;
    v.id = static_cast<uint16_t>(id);
    v.name = Text(f, "name");
    v.load = static_cast<uint8_t>(load);
    v.zone = static_cast<int8_t>(zone);
    // Without an address the server keeps the default of ShardServer; a malformed one refuses the
    // whole line.
    if (f.count("address") && !Address(f.at("address"), v.address)) return false;
    const std::string kind = Text(f, "kind");
    if (kind == "full")
        v.kind = forge::ShardServerKind::Full;
    else if (kind == "dead")
        v.kind = forge::ShardServerKind::Dead;
    else if (kind.empty() || kind == "playable")
        v.kind = forge::ShardServerKind::Playable;
    else
        return false;
    s.servers.push_back(std::move(v));
    return true;
}

bool ReadCharacter(const Fields& f, forge::ShardDescription& s) {
    int64_t slot = 0, refuse = -1;
    if (!Number(f, "slot", 0, 4, slot) || !OptionalNumber(f, "refuse", -1, 255, refuse)) return false;
    // The slot identifies a character, so a second line for a taken slot is refused and not
    // merged.
    for (const forge::ShardCharacter& c : s.characters)
        if (c.slot == slot) return false;
    forge::ShardCharacter c;
    c.slot = static_cast<int>(slot);
    c.name = Text(f, "name");
    c.password = Text(f, "password");
    c.refuseDelete = static_cast<int>(refuse);
    if (c.name.empty()) return false;
    s.characters.push_back(std::move(c));
    return true;
}

bool ReadCity(const Fields& f, forge::ShardDescription& s) {
    int64_t index = 0;
    if (!Number(f, "index", 0, 255, index) || s.cities.size() >= kMaxShardCities) return false;
    forge::ShardCity c;
    c.index = static_cast<uint8_t>(index);
    c.name = Text(f, "name");
    c.area = Text(f, "area");
    if (c.name.empty()) return false;
    s.cities.push_back(std::move(c));
    return true;
}

bool ReadEntry(const Fields& f, forge::ShardDescription& s) {
    int64_t serial = 0, body = 0, x = 0, y = 0, z = 0, direction = 0, map = 0;
    if (!Number(f, "serial", 1, 0x7FFFFFFF, serial) || !Number(f, "body", 0, 0xFFFF, body) ||
        !Number(f, "x", 0, 0xFFFF, x) || !Number(f, "y", 0, 0xFFFF, y) || !Number(f, "z", -128, 127, z) ||
        !OptionalNumber(f, "direction", 0, 7, direction) || !OptionalNumber(f, "map", 0, 255, map))
        return false;
    forge::ShardEntry e;
    e.serial = static_cast<uint32_t>(serial);
    e.body = static_cast<uint16_t>(body);
    e.x = static_cast<uint16_t>(x);
    e.y = static_cast<uint16_t>(y);
    e.z = static_cast<int16_t>(z);
    e.direction = static_cast<uint8_t>(direction);
    e.map = static_cast<uint8_t>(map);
    // area=x,y,width,height
    const std::string area = Text(f, "area");
    // The area is required: an absent one is an empty text, which fails at the first part. Parsing
    // straight into uint16_t also checks the range, since from_chars refuses 65536 and a minus
    // sign here.
    uint16_t parts[4] = {0, 0, 0, 0};
    const char* p = area.data();
    const char* end = area.data() + area.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return false;
        p = next;
        if (i < 3) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    if (p != end) return false;
    e.areaX = parts[0];
    e.areaY = parts[1];
    e.areaWidth = parts[2];
    e.areaHeight = parts[3];
    s.entry = e;
    return true;
}

// The kind runs to the first space, fields are split at semicolons, and a key ends at its first
// equals sign. So "account name=demo;password=a=b;state=0" gives the password "a=b"; a value may
// hold spaces but no semicolon.
bool ReadLine(std::string_view line, forge::ShardDescription& s) {
    const size_t space = line.find(' ');
    const std::string_view kind = line.substr(0, space);
    Fields fields;
    std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        const std::string_view item = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return false;
        // emplace does not overwrite, so the first of two equal keys counts.
        fields.emplace(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    }
    if (kind == "account") return ReadAccount(fields, s);
    if (kind == "server") return ReadServer(fields, s);
    if (kind == "character") return ReadCharacter(fields, s);
    if (kind == "city") return ReadCity(fields, s);
    if (kind == "entry") return ReadEntry(fields, s);
    return false;
}

}  // namespace

int ParseShardDescription(const uint8_t* data, size_t size, forge::ShardDescription& out) {
    out = forge::ShardDescription();
    ByteReader r(data, size);
    int bad = 0;
    int number = 0;
    while (!r.atEnd()) {
        std::string line;
        bool tooLong = false;
        while (!r.atEnd()) {
            const char ch = static_cast<char>(r.u8());
            if (ch == '\n') break;
            if (line.size() < kMaxLineBytes)
                line.push_back(ch);
            else
                tooLong = true;
        }
        // Blank and comment lines are counted too, so the logged number matches the line in the
        // file.
        ++number;
        // The carriage return has to go before the empty test, or each blank line of a file with
        // CRLF endings would count as bad.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (tooLong || !ReadLine(line, out)) {
            // The line may hold a password: only its number and kind are logged.
            const std::string kind = line.substr(0, std::min<size_t>(line.find(' '), 16));
            MVReport::warning("testshard: shard description line %d (%s) skipped\n", number, kind.c_str());
            ++bad;
        }
    }
    return bad;
}

// True means only that the file was read: lines skipped as bad show up in the log, not in the
// result.
bool LoadShardDescription(const std::string& path, forge::ShardDescription& out) {
    out = forge::ShardDescription();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MVReport::error("testshard: cannot read the shard description %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    char chunk[4096];
    // The last, short read fails but still delivers bytes, which gcount reports; the next read
    // delivers none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        // Checked after each chunk, so memory use stays within one chunk of the limit however
        // large the file is.
        if (bytes.size() > kMaxDescriptionBytes) {
            MVReport::error("testshard: the shard description %s is too large\n", path.c_str());
            return false;
        }
    }
    ParseShardDescription(bytes.data(), bytes.size(), out);
    return true;
}

// The pointer leads into shard.accounts and is good only until that vector changes or goes away.
const forge::ShardAccount* FindAccount(const forge::ShardDescription& shard, const std::string& name) {
    for (const forge::ShardAccount& a : shard.accounts)
        if (a.name == name) return &a;
    return nullptr;
}

// Ids are not checked for repeats on reading; the first server with the id is returned.
const forge::ShardServer* FindServer(const forge::ShardDescription& shard, uint16_t id) {
    for (const forge::ShardServer& v : shard.servers)
        if (v.id == id) return &v;
    return nullptr;
}

}  // namespace testshard
