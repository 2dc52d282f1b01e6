/*
 * Turns field values into byte messages for a login server and client bytes back into field
 * structs, keeping no state between calls. Fixed-size messages are written straight through a
 * ByteWriter. Those with a length field go through StartVariable and Finish, with the character,
 * city and server blocks written between them. Each Read function passes through Open and then
 * takes its fields strictly in wire order, since every read moves the position on.
 * DescribeLoginMessage tries the readers in turn to make a log text.
 */
#include "testshard/login_replies.h"

#include <cstdio>

#include "core/files/byte_reader.h"

namespace testshard {

namespace {

constexpr size_t kOldServerNameField = 16;
// The sizes count the id byte. Account login is 1 + 30 + 30 + 1 = 62, and play character is 1 + 4
// + 30 + 30 + 4 + 4 = 73. A field added to a reader has to be added here too, because Open's
// length check is the only one made before the fields are read.
constexpr size_t kAccountLoginBytes = 62;
constexpr size_t kSelectServerBytes = 3;
constexpr size_t kGameLoginBytes = 65;
constexpr size_t kPlayCharacterBytes = 73;
constexpr size_t kDeleteCharacterBytes = 39;
constexpr size_t kStatusRequestBytes = 10;
constexpr size_t kDisconnectBytes = 5;

// Writes no count: the block is always five slots of 30 + 30 bytes, 300 in all. With two
// characters, slots 2 to 4 are written from an empty entry, so whatever follows keeps its offset.
void WriteCharacters(ByteWriter& w, const std::vector<CharacterEntry>& characters) {
    for (int slot = 0; slot < kCharacterSlots; ++slot) {
        const CharacterEntry empty;
        const CharacterEntry& c = slot < static_cast<int>(characters.size()) ? characters[slot] : empty;
        w.fixedString(c.name, kCharacterTextField);
        w.fixedString(c.password, kCharacterTextField);
    }
}

// The count is one byte, so the list is cut at 255 and the loop uses the same cut number. Each
// city takes 1 + 31 + 31 = 63 bytes.
void WriteCities(ByteWriter& w, const std::vector<CityEntry>& cities) {
    const size_t count = cities.size() < 255 ? cities.size() : 255;
    w.u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        w.u8(cities[i].index);
        w.fixedString(cities[i].name, kCityTextField);
        w.fixedString(cities[i].area, kCityTextField);
    }
}

// A variable message: id, a length patched at the end.
ByteWriter StartVariable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    // Holds the place of the length at offsets 1 and 2 until Finish knows it.
    w.u16be(0);
    return w;
}

// Call it once, after the last field. The length covers the whole message, id and length field
// included, so a message without a body says 3. It has 16 bits; the largest list built here, 0x81
// with 255 servers and 255 cities, comes to 20,707 bytes and fits.
std::vector<uint8_t> Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}

// A reader over a message of this id and at least this length (its fields start after the id).
std::optional<ByteReader> Open(const std::vector<uint8_t>& m, uint8_t id, size_t length) {
    // The length is a minimum, so a longer message passes and its extra bytes are ignored. The
    // test for empty keeps m[0] valid even if a caller asks for length 0.
    if (m.size() < length || m.empty() || m[0] != id) return std::nullopt;
    ByteReader r(m.data(), m.size());
    r.skip(1);
    return r;
}

// The zero-terminated text of a variable message from offset 3 (7 for 0xBE), cut at the end.
std::string TerminatedText(ByteReader& r) {
    std::string s;
    // Text that runs to the end without a zero is kept whole, and no text at all gives an empty
    // string.
    while (!r.atEnd()) {
        const uint8_t ch = r.u8();
        if (ch == 0) break;
        s.push_back(static_cast<char>(ch));
    }
    return s;
}

}  // namespace

// The braces make a vector of exactly these two bytes. Round brackets would choose the count and
// value constructor and give 130 copies of the reason.
std::vector<uint8_t> BuildLoginRefused(uint8_t reason) { return {kMsgLoginRefused, reason}; }

std::vector<uint8_t> BuildErrorMessage(uint8_t code) { return {kMsgErrorMessage, code}; }

std::vector<uint8_t> BuildRelay(uint32_t address, uint16_t port, uint32_t key) {
    ByteWriter w;
    w.u8(kMsgRelay);
    w.u32be(address);
    w.u16be(port);
    w.u32be(key);
    return w.take();
}

std::vector<uint8_t> BuildCharacterList(const std::vector<CharacterEntry>& characters,
                                        const std::vector<CityEntry>& cities) {
    ByteWriter w = StartVariable(kMsgCharacterList);
    w.u8(0);
    WriteCharacters(w, characters);
    WriteCities(w, cities);
    return Finish(w);
}

std::vector<uint8_t> BuildCharacterServerList(uint8_t loginKey, const std::vector<CharacterEntry>& characters,
                                              const std::vector<OldServerEntry>& servers,
                                              const std::vector<CityEntry>& cities) {
    ByteWriter w = StartVariable(kMsgCharacterServerList);
    w.u8(0);
    // The key sits at offset 4, so the character slots start at 5 here but at 4 in 0xA9.
    w.u8(loginKey);
    WriteCharacters(w, characters);
    // The same one-byte limit as for the cities; each server takes 1 + 16 = 17 bytes.
    const size_t count = servers.size() < 255 ? servers.size() : 255;
    w.u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        w.u8(servers[i].id);
        w.fixedString(servers[i].name, kOldServerNameField);
    }
    WriteCities(w, cities);
    return Finish(w);
}

std::vector<uint8_t> BuildCharacterListUpdate(const std::vector<CharacterEntry>& characters) {
    ByteWriter w = StartVariable(kMsgCharacterListUpdate);
    w.u8(0);
    WriteCharacters(w, characters);
    return Finish(w);
}

std::vector<uint8_t> BuildDeleteRefused(uint8_t reason) { return {kMsgDeleteRefused, reason}; }

std::vector<uint8_t> BuildEnterWorld(const EnterWorldFields& f) {
    ByteWriter w;
    w.u8(0x1B);
    w.u32be(f.serial);
    w.u32be(0);
    w.u16be(f.body);
    w.u16be(f.x);
    w.u16be(f.y);
    // The cast keeps the two's complement bits, so a height of -5 goes out as 0xFFFB.
    w.u16be(static_cast<uint16_t>(f.z));
    w.u8(f.direction);
    w.u8(f.mapId);
    w.u32be(0);
    w.u16be(f.areaX);
    w.u16be(f.areaY);
    w.u16be(f.areaWidth);
    w.u16be(f.areaHeight);
    w.zeros(6);
    return w.take();
}

std::vector<uint8_t> BuildLoginComplete() { return {kMsgLoginComplete}; }

std::vector<uint8_t> BuildServerChange(const ServerChangeFields& f) {
    ByteWriter w;
    w.u8(kMsgServerChange);
    w.u16be(f.x);
    w.u16be(f.y);
    w.u16be(static_cast<uint16_t>(f.z));
    w.u8(f.mapId);
    w.u16be(f.areaX);
    w.u16be(f.areaY);
    w.u16be(f.areaWidth);
    w.u16be(f.areaHeight);
    return w.take();
}

std::vector<uint8_t> BuildPlayerUpdate(const PlayerUpdateFields& f) {
    ByteWriter w;
    w.u8(kMsgPlayerUpdate);
    w.u32be(f.serial);
    w.u16be(f.body);
    w.u8(0);
    w.u16be(f.hue);
    w.u8(f.flags);
    w.u16be(f.x);
    w.u16be(f.y);
    w.u16be(f.mapId);
    w.u8(f.direction);
    // The height is a single signed byte here, unlike the 16 bits in 0x1B and 0x76: -5 goes out as
    // 0xFB.
    w.u8(static_cast<uint8_t>(f.z));
    return w.take();
}

std::vector<uint8_t> BuildClientVersionRequest() {
    ByteWriter w = StartVariable(kMsgClientVersion);
    return Finish(w);
}

std::vector<uint8_t> BuildAssistVersionRequest(uint32_t value) {
    ByteWriter w = StartVariable(kMsgAssistVersion);
    w.u32be(value);
    return Finish(w);
}

std::vector<uint8_t> BuildPingReply(uint8_t value) { return {kMsgPing, value}; }

std::optional<AccountLoginFields> ReadAccountLogin(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgAccountLogin, kAccountLoginBytes);
    if (!r) return std::nullopt;
    AccountLoginFields f;
    f.account = r->fixedString(kCharacterTextField);
    // Wrapped as soon as it is read, so the struct never holds the password as a plain string.
    f.password = SecretText(r->fixedString(kCharacterTextField));
    f.key = r->u8();
    return f;
}

std::optional<uint16_t> ReadSelectServer(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgSelectServer, kSelectServerBytes);
    if (!r) return std::nullopt;
    return r->u16be();
}

std::optional<GameLoginFields> ReadGameLogin(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgGameLogin, kGameLoginBytes);
    if (!r) return std::nullopt;
    GameLoginFields f;
    f.key = r->u32be();
    f.account = r->fixedString(kCharacterTextField);
    f.password = SecretText(r->fixedString(kCharacterTextField));
    return f;
}

std::optional<PlayCharacterFields> ReadPlayCharacter(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgPlayCharacter, kPlayCharacterBytes);
    if (!r) return std::nullopt;
    PlayCharacterFields f;
    // Handed over as read and not compared with kPlayPattern; a message with another pattern still
    // gives a result.
    f.pattern = r->u32be();
    f.name = r->fixedString(kCharacterTextField);
    f.language = r->fixedString(kCharacterTextField);
    f.slot = r->u32be();
    f.localAddress = r->u32be();
    return f;
}

std::optional<DeleteCharacterFields> ReadDeleteCharacter(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgDeleteCharacter, kDeleteCharacterBytes);
    if (!r) return std::nullopt;
    DeleteCharacterFields f;
    f.password = SecretText(r->fixedString(kCharacterTextField));
    f.slot = r->u32be();
    f.localAddress = r->u32be();
    return f;
}

std::optional<StatusRequestFields> ReadStatusRequest(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgStatusRequest, kStatusRequestBytes);
    if (!r) return std::nullopt;
    StatusRequestFields f;
    f.pattern = r->u32be();
    f.type = r->u8();
    f.serial = r->u32be();
    return f;
}

std::optional<VersionFields> ReadClientVersion(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgClientVersion, 3);
    if (!r) return std::nullopt;
    // Steps over the length field, whose value is not used: the end of the vector bounds the text.
    // A bare three-byte message is accepted and gives an empty version.
    r->skip(2);
    VersionFields f;
    f.version = TerminatedText(*r);
    return f;
}

std::optional<VersionFields> ReadAssistVersion(const std::vector<uint8_t>& m) {
    // The 7 is id, length and the 32-bit value, so the value can be read before any text is looked
    // for.
    auto r = Open(m, kMsgAssistVersion, 7);
    if (!r) return std::nullopt;
    r->skip(2);
    VersionFields f;
    f.value = r->u32be();
    f.version = TerminatedText(*r);
    return f;
}

bool IsDisconnect(const std::vector<uint8_t>& m) {
    auto r = Open(m, kMsgDisconnect, kDisconnectBytes);
    // The value is read only if Open succeeded; any other value after the id makes this false.
    return r && r->u32be() == 0xFFFFFFFFu;
}

// Every reader checks its own id and these ids differ, so at most one branch can match and their
// order does not matter. A known id with too few bytes falls through to the empty string like an
// unknown one.
std::string DescribeLoginMessage(const std::vector<uint8_t>& m) {
    char text[160];
    if (auto f = ReadAccountLogin(m)) {
        std::snprintf(text, sizeof text, "account login \"%s\" key %u", Printable(f->account).c_str(),
                      unsigned(f->key));
    } else if (auto id = ReadSelectServer(m)) {
        std::snprintf(text, sizeof text, "select server %u", unsigned(*id));
    } else if (auto g = ReadGameLogin(m)) {
        std::snprintf(text, sizeof text, "game login \"%s\"", Printable(g->account).c_str());
    } else if (auto p = ReadPlayCharacter(m)) {
        std::snprintf(text, sizeof text, "play \"%s\" slot %u language \"%s\"", Printable(p->name).c_str(),
                      unsigned(p->slot), Printable(p->language).c_str());
    } else if (auto d = ReadDeleteCharacter(m)) {
        std::snprintf(text, sizeof text, "delete slot %u", unsigned(d->slot));
    } else if (IsDisconnect(m)) {
        std::snprintf(text, sizeof text, "disconnect");
    } else if (auto v = ReadClientVersion(m)) {
        // The version text has no fixed width, unlike the names above, so this is the line that
        // can outgrow the buffer; snprintf then cuts it and still ends it with a zero.
        std::snprintf(text, sizeof text, "client version \"%s\"", Printable(v->version).c_str());
    } else {
        return {};
    }
    return text;
}

std::string Printable(std::string_view text) {
    std::string out(text);
    // The unsigned casts matter where char is signed: bytes from 0x80 up would be negative there,
    // count as below 0x20 and be replaced. As written they pass unchanged, while a line feed
    // becomes '?' and cannot split a log line.
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) == 0x7F) ch = '?';
    return out;
}

}  // namespace testshard
