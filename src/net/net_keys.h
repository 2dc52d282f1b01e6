// The shared secrets of the wire: the login stream's seven constants, the 25 keys of the send
// cipher and its two tables of feedback rows. The values below are only defaults: a "keys.cfg" in
// the install folder (lines Name=value, hex with 0x) overrides any of them, so a deployment sets
// its own without a new build. The client and the test server read the same file. Never logged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct NetKeys {
    uint16_t xorS[4];  // XorS1..XorS4
    uint32_t xorK[3];  // XorK1..XorK3
    uint8_t blowfishKeys[25][6];  // BlowfishKey0..24
    uint8_t iv1[25][16];  // Iv1_0..24
    uint8_t iv2[25][16];  // Iv2_0..24
};

constexpr const char* kNetKeysFileName = "keys.cfg";

// The built-in defaults.
const NetKeys& DefaultNetKeys();

// The keys in force (the defaults until LoadNetKeys replaced them).
const NetKeys& CurrentNetKeys();

// Reads the key file at path over the defaults: a missing name keeps its default; a malformed
// value is logged (by name, never by value) and keeps its default; a missing file keeps all.
// Returns the keys read and makes them current.
const NetKeys& LoadNetKeys(const std::string& path);

// The keys that text sets over the defaults (fileName only names it in the log).
NetKeys ParseNetKeys(std::string_view text, const char* fileName);
// The text of a key file that sets every key to the given values (the forge writes it).
std::string FormatNetKeys(const NetKeys& keys);
