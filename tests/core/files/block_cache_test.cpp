#include "core/files/block_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Key = std::pair<int, uint32_t>;

uint8_t Byte(const Key& k, uint32_t i) { return static_cast<uint8_t>(k.first * 37 + k.second * 11 + i); }

// A small cache under a seeded random mix of allocations (with the evictions, splits and merges
// they cause), discards and touches, over few files and items that collide in the index. After
// every step: the lists and the index are sound, the index finds exactly the blocks a model
// holds, every block still holds its own bytes, and whatever an allocation evicted was the least
// recently used end of the model's order.
TEST(BlockCache, IndexFollowsEveryEvictionMergeAndSplitOfARandomWorkload) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::vector<uint8_t> area(60000);
        BlockCache cache;
        ASSERT_TRUE(cache.Format(area.data(), area.size(), 300));
        std::mt19937 rng(seed);
        std::list<Key> lru;  // most recently used first
        std::map<Key, uint32_t> sizes;
        auto touch = [&](const Key& k) {
            lru.remove(k);
            lru.push_front(k);
        };
        for (int step = 0; step < 6000; ++step) {
            // Items 0..99 of files 0..2, plus items a multiple of 4096 apart (same low bits).
            Key k{static_cast<int>(rng() % 3), rng() % 100 + (rng() % 4) * 4096};
            uint32_t op = rng() % 10;
            int h = cache.Find(k.first, k.second);
            ASSERT_EQ(h >= 0, sizes.count(k) == 1) << "step " << step;
            if (op < 6 && h < 0) {
                uint32_t size = rng() % 8 == 0 ? 2000 + rng() % 8000 : 16 + rng() % 400;
                int b = cache.Allocate(k.first, k.second, size);
                ASSERT_GE(b, 0) << "step " << step;
                ASSERT_EQ(cache.Size(b), size);
                for (uint32_t i = 0; i < size; ++i) cache.Data(b)[i] = Byte(k, i);
                size_t before = lru.size(), kept = 0;
                for (auto it = lru.begin(); it != lru.end(); ++it, ++kept)
                    if (cache.Find(it->first, it->second) < 0) break;
                for (auto it = std::next(lru.begin(), kept); it != lru.end(); ++it)
                    ASSERT_LT(cache.Find(it->first, it->second), 0) << "evicted out of order at step " << step;
                for (auto it = std::next(lru.begin(), kept); it != lru.end(); ++it) sizes.erase(*it);
                lru.resize(kept);
                ASSERT_LE(lru.size(), before);
                lru.push_front(k);
                sizes[k] = size;
            } else if (op < 8 && h >= 0) {
                cache.Touch(h);
                touch(k);
            } else if (h >= 0) {
                cache.Discard(h);
                lru.remove(k);
                sizes.erase(k);
            }
            std::string why;
            ASSERT_TRUE(cache.CheckInvariants(&why)) << why << " at step " << step;
            ASSERT_EQ(cache.UsedCount(), static_cast<int>(sizes.size()));
            if (!lru.empty()) {
                ASSERT_EQ(cache.Oldest(), cache.Find(lru.back().first, lru.back().second));
            }
        }
        for (const auto& [k, size] : sizes) {
            int h = cache.Find(k.first, k.second);
            ASSERT_GE(h, 0);
            for (uint32_t i = 0; i < size; i += 7) ASSERT_EQ(cache.Data(h)[i], Byte(k, i)) << "block overwritten";
        }
        while (cache.Oldest() >= 0) cache.Discard(cache.Oldest());
        EXPECT_EQ(cache.FreeCount(), 1) << "everything merges back into one free block";
        std::string why;
        EXPECT_TRUE(cache.CheckInvariants(&why)) << why;
    }
}

}  // namespace
