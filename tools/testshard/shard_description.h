// The test server's reader of the shard description file that the forge writes
// (forge/shard_files.h has the format). The file is outside input like any other: it is read
// through ByteReader, every number is range-checked, texts are capped, tables are capped, and a
// bad line is logged with its number and skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "forge/shard_files.h"

namespace testshard {

constexpr size_t kMaxDescriptionBytes = 1 << 20;
constexpr size_t kMaxDescriptionText = 64;  // longer texts are cut
constexpr size_t kMaxShardAccounts = 256;
constexpr size_t kMaxShardServers = 1024;  // above the client's 127 on purpose: lists it must cut
constexpr size_t kMaxShardCities = 64;

// Parses the text; the records kept are those that read cleanly. Returns the number of lines
// skipped as bad.
int ParseShardDescription(const uint8_t* data, size_t size, forge::ShardDescription& out);
// Reads the file; false (and out empty) when it cannot be opened or is too large.
bool LoadShardDescription(const std::string& path, forge::ShardDescription& out);

const forge::ShardAccount* FindAccount(const forge::ShardDescription& shard, const std::string& name);
const forge::ShardServer* FindServer(const forge::ShardDescription& shard, uint16_t id);

}  // namespace testshard
