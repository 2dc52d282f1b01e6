// Arbitrary bytes as the test server's shard description: every record kept must hold the bounds
// the reader promises (capped texts and tables, slots 0 to 4, unique account names), and the
// login road's first answers are built from what was kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "testshard/login_replies.h"
#include "testshard/shard_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (MVReport::setEcho(false), true);
    (void)quiet;
    forge::ShardDescription shard;
    testshard::ParseShardDescription(data, size, shard);
    if (shard.accounts.size() > testshard::kMaxShardAccounts || shard.servers.size() > testshard::kMaxShardServers ||
        shard.cities.size() > testshard::kMaxShardCities || shard.characters.size() > 5)
        std::abort();
    std::set<std::string> names;
    for (const forge::ShardAccount& a : shard.accounts)
        if (a.name.empty() || a.name.size() > testshard::kMaxDescriptionText || !names.insert(a.name).second)
            std::abort();
    std::vector<testshard::CharacterEntry> slots(5);
    for (const forge::ShardCharacter& c : shard.characters) {
        if (c.slot < 0 || c.slot > 4 || c.name.empty() || c.name.size() > testshard::kMaxDescriptionText) std::abort();
        slots[c.slot] = {c.name, c.password};
    }
    std::vector<testshard::ServerListEntry> servers;
    for (const forge::ShardServer& v : shard.servers) {
        if (v.name.size() > testshard::kMaxDescriptionText) std::abort();
        servers.push_back({v.id, v.name, v.load, v.zone, v.address});
    }
    std::vector<testshard::CityEntry> cities;
    for (const forge::ShardCity& c : shard.cities) cities.push_back({c.index, c.name, c.area});
    const std::vector<uint8_t> list = testshard::BuildServerList(0, servers);
    const std::vector<uint8_t> characters = testshard::BuildCharacterList(slots, cities);
    if (list.size() != 6 + 40 * servers.size() || characters.size() != 305 + 63 * cities.size()) std::abort();
    return 0;
}
