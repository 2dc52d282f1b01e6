/*
 * Manages blocks inside one memory area given by the caller: list heads, then block headers, then
 * data. Between calls a header is on exactly one linked list: used, free (sorted by offset,
 * neighbours merged) or spare (describes no data). Allocate cuts a block from a free one, evicting
 * from the used tail when nothing fits, and enters it in a hash index keyed by file and item.
 * Format must succeed first, and a block must leave the index before its header loses its file and
 * item.
 */
#include "core/files/block_cache.h"

#include <algorithm>
#include <cstring>

#include "core/app/no_coverage.h"

// The fuzz target formats and checks a whole cache for every input. Coverage of these loops over
// every header says nothing about the input and cost most of the target's time (MV_NO_COVERAGE).

MV_NO_COVERAGE bool BlockCache::Format(uint8_t* area, uint64_t bytes, int headers) {
    Clear();
    if (!area || headers < 1) return false;
    // 64-bit arithmetic keeps a large header count from overflowing. The limit below lets every
    // offset and size fit the headers' signed 32-bit fields.
    uint64_t start = kCacheHeaderSize + static_cast<uint64_t>(headers) * kBlockHeaderSize;
    if (start >= bytes || bytes > 0x7fffffffu) return false;
    area_ = area;
    headers_ = headers;
    dataStart_ = start;
    dataSize_ = bytes - start;
    IndexResize(10);

    SetHead(kUsedHead, -1);
    SetHead(kUsedTail, -1);
    SetHead(kFreeHead, 0);
    SetHead(kFreeTail, 0);
    Set(0, kSize, static_cast<int32_t>(dataSize_));
    Set(0, kFile, -1);
    Set(0, kOffset, static_cast<int32_t>(dataStart_));
    Set(0, kNext, -1);
    Set(0, kPrev, -1);
    Set(0, kItem, -1);
    SetHead(kSpareHead, headers > 1 ? 1 : -1);
    SetHead(kSpareTail, headers > 1 ? headers - 1 : -1);
    // Spare headers differ only in their links. One pass of plain stores: a cache of 2000 units
    // has eight million headers, and the fuzz target formats a cache for every input.
    uint8_t* p = At(1, kSize);
    for (int h = 1; h < headers; ++h, p += kBlockHeaderSize) {
        Store(p + kSize * 4, 0);
        Store(p + kFile * 4, -1);
        Store(p + kOffset * 4, 0);
        Store(p + kNext * 4, h + 1);
        Store(p + kPrev * 4, h - 1);
        Store(p + kItem * 4, -1);
    }
    if (headers > 1) {
        Set(1, kPrev, -1);
        Set(headers - 1, kNext, -1);
    }
    return true;
}

void BlockCache::Clear() {
    area_ = nullptr;
    headers_ = 0;
    dataStart_ = dataSize_ = 0;
    index_.clear();
    index_.shrink_to_fit();
    entries_ = 0;
    mask_ = 0;
    shift_ = 64;
}

// Rebuilds the table with 2^bits slots: 10 bits give 1024 slots, mask 1023 and shift 54. Each
// entry is hashed again from its header's file and item, so those must still be set.
void BlockCache::IndexResize(int bits) {
    std::vector<int32_t> old;
    old.swap(index_);
    index_.assign(size_t{1} << bits, -1);
    mask_ = (size_t{1} << bits) - 1;
    shift_ = 64 - bits;
    entries_ = 0;
    for (int32_t h : old)
        if (h >= 0) IndexInsert(h);
}

// With before at -1 the header goes to the tail, which also covers an empty list. The header must
// be on no list, as its old links are overwritten.
void BlockCache::InsertBefore(List l, int h, int before) {
    int p = before >= 0 ? Get(before, kPrev) : Head(l.tail);
    Set(h, kPrev, p);
    Set(h, kNext, before);
    if (p >= 0)
        Set(p, kNext, h);
    else
        SetHead(l.head, h);
    if (before >= 0)
        Set(before, kPrev, h);
    else
        SetHead(l.tail, h);
}

void BlockCache::ToSpare(int h) {
    Set(h, kFile, -1);
    Set(h, kSize, 0);
    PushFront(kSpare, h);
}

void BlockCache::IndexInsert(int h) {
    // At most half the slots are filled, so a probe always meets an empty one. In 1024 slots the
    // 513th entry gives 1026 and doubles the table.
    if (2 * (entries_ + 1) > index_.size()) IndexResize(64 - shift_ + 1);
    ++entries_;
    size_t i = Home(Get(h, kFile), ItemOf(h));
    while (index_[i] >= 0) i = (i + 1) & mask_;
    index_[i] = h;
}

// Linear probing with backward shift: an entry after the hole moves into it unless its home lies
// cyclically in (hole, entry], so that no probe sequence is cut short and no tombstones pile up.
void BlockCache::IndexRemove(int h) {
    size_t i = Home(Get(h, kFile), ItemOf(h));
    for (;; i = (i + 1) & mask_) {
        if (index_[i] < 0) return;
        if (index_[i] == h) break;
    }
    for (size_t j = i;;) {
        j = (j + 1) & mask_;
        int e = index_[j];
        if (e < 0) break;
        size_t k = Home(Get(e, kFile), ItemOf(e));
        // With the hole at 5 and the entry at 6, home 6 stays and home 5 moves. Across the wrap,
        // with hole 1023 and entry 0, home 0 stays and home 1023 moves.
        bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!stays) {
            index_[i] = e;
            i = j;
        }
    }
    index_[i] = -1;
    --entries_;
}

// Since the free list is sorted, this is the fitting block with the lowest offset. guard ends the
// walk should the links form a cycle.
int BlockCache::FirstFit(int64_t size) const {
    int guard = headers_;
    for (int h = Head(kFreeHead); h >= 0 && guard-- > 0; h = Get(h, kNext))
        if (Get(h, kSize) >= size) return h;
    return -1;
}

int BlockCache::EvictOldest() {
    int t = Head(kUsedTail);
    if (t < 0) return -1;
    // Must come before Free, which clears the file and item that the index search hashes.
    IndexRemove(t);
    Unlink(kUsed, t);
    // Merging can make this a different header and a larger block than the one evicted.
    return Free(t);
}

// Returns the new header, or -1. The caller must make sure that the file and item have no block
// yet, as nothing here looks for one.
int BlockCache::Allocate(int file, uint32_t item, int64_t size) {
    if (!area_ || size <= 0 || static_cast<uint64_t>(size) > dataSize_) return -1;
    int block = -1;
    for (;;) {
        int h = FirstFit(size);
        while (h < 0) {
            int freed = EvictOldest();
            if (freed < 0) break;
            // Only the block just freed can have grown; every other free block was already too
            // small.
            if (Get(freed, kSize) >= size) h = freed;
        }
        if (h < 0) break;
        if (Get(h, kSize) == size) {
            Unlink(kFree, h);
            block = h;
            break;
        }
        // Splitting needs a second header. When none is spare, an eviction may merge blocks and
        // release one; the search starts over because h may have been merged away.
        if (Head(kSpareHead) < 0) {
            if (EvictOldest() < 0) break;
            continue;
        }
        block = Head(kSpareHead);
        Unlink(kSpare, block);
        // The new block comes off the end, so the free remainder keeps its offset and its list
        // place: taking 200 from offset 1000, size 500, leaves 300 at 1000 and puts the block at
        // 1300.
        Set(block, kOffset, Get(h, kOffset) + Get(h, kSize) - static_cast<int32_t>(size));
        Set(h, kSize, Get(h, kSize) - static_cast<int32_t>(size));
        break;
    }
    if (block < 0) return -1;
    Set(block, kSize, static_cast<int32_t>(size));
    Set(block, kFile, file);
    Set(block, kItem, static_cast<int32_t>(item));
    PushFront(kUsed, block);
    IndexInsert(block);
    return block;
}

// The header must be on no list. Returns the header of the free block that now holds its data:
// free 100 to 150, freed 150 to 180 and free 180 to 200 become one block of size 100 under the
// first header.
int BlockCache::Free(int header) {
    if (!ValidHeader(header)) return -1;
    int32_t off = Get(header, kOffset);
    int next = Head(kFreeHead);
    int guard = headers_;
    while (next >= 0 && Get(next, kOffset) < off && guard-- > 0) next = Get(next, kNext);
    int prev = next >= 0 ? Get(next, kPrev) : Head(kFreeTail);
    Set(header, kFile, -1);
    Set(header, kItem, -1);
    InsertBefore(kFree, header, next);
    int h = header;
    if (prev >= 0 && Get(prev, kOffset) + Get(prev, kSize) == off) {
        Set(prev, kSize, Get(prev, kSize) + Get(h, kSize));
        Unlink(kFree, h);
        ToSpare(h);
        h = prev;
        if (next >= 0 && Get(h, kOffset) + Get(h, kSize) == Get(next, kOffset)) {
            Set(h, kSize, Get(h, kSize) + Get(next, kSize));
            Unlink(kFree, next);
            ToSpare(next);
        }
    } else if (next >= 0 && off + Get(h, kSize) == Get(next, kOffset)) {
        Set(next, kOffset, off);
        Set(next, kSize, Get(next, kSize) + Get(h, kSize));
        Unlink(kFree, h);
        ToSpare(h);
        h = next;
    }
    return h;
}

void BlockCache::Discard(int h) {
    if (!IsUsed(h)) return;
    IndexRemove(h);
    Unlink(kUsed, h);
    Free(h);
}

int BlockCache::Count(List l) const {
    if (!area_) return 0;
    int n = 0, guard = headers_ + 1;
    for (int h = Head(l.head); h >= 0 && guard-- > 0; h = Get(h, kNext)) ++n;
    return n;
}

MV_NO_COVERAGE bool BlockCache::CheckInvariants(std::string* problem) const {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    if (!area_) return fail("no cache");
    std::vector<uint8_t> seen(static_cast<size_t>(headers_), 0);
    struct Span {
        uint64_t off, size;
    };
    std::vector<Span> spans;
    const List lists[3] = {kUsed, kFree, kSpare};
    const char* names[3] = {"used", "free", "spare"};
    int usedCount = 0;
    for (int li = 0; li < 3; ++li) {
        int prev = -1, steps = 0;
        for (int h = Head(lists[li].head); h >= 0; h = Get(h, kNext)) {
            if (!ValidHeader(h)) return fail(std::string(names[li]) + " list holds a bad header number");
            if (++steps > headers_) return fail(std::string(names[li]) + " list has a cycle");
            if (seen[h]++) return fail("header " + std::to_string(h) + " is in more than one place");
            if (Get(h, kPrev) != prev) return fail(std::string(names[li]) + " list has a broken back link");
            if (li < 2) {
                int64_t off = Get(h, kOffset), size = Get(h, kSize);
                if (size <= 0 || off < static_cast<int64_t>(dataStart_) ||
                    static_cast<uint64_t>(off + size) > dataStart_ + dataSize_)
                    return fail("header " + std::to_string(h) + " lies outside the data area");
                spans.push_back({static_cast<uint64_t>(off), static_cast<uint64_t>(size)});
            }
            if (li == 0) {
                ++usedCount;
                if (Get(h, kFile) < 0) return fail("used block " + std::to_string(h) + " names no file");
                if (Find(Get(h, kFile), ItemOf(h)) != h)
                    return fail("used block " + std::to_string(h) + " has no matching lookup entry");
            } else if (Get(h, kFile) >= 0) {
                return fail(std::string(names[li]) + " header " + std::to_string(h) + " still names a file");
            }
            if (li == 1 && prev >= 0) {
                if (Get(prev, kOffset) >= Get(h, kOffset)) return fail("free list is not sorted by offset");
                if (Get(prev, kOffset) + Get(prev, kSize) == Get(h, kOffset)) return fail("free neighbours not merged");
            }
            prev = h;
        }
        if (Head(lists[li].tail) != prev) return fail(std::string(names[li]) + " list tail is wrong");
    }
    for (int h = 0; h < headers_; ++h)
        if (!seen[h]) return fail("header " + std::to_string(h) + " is in no list");
    // In offset order each block must start where the last one ended, so one comparison finds both
    // gaps and overlaps.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.off < b.off; });
    uint64_t at = dataStart_;
    for (const Span& s : spans) {
        if (s.off != at) return fail("blocks overlap or leave a gap");
        at += s.size;
    }
    if (at != dataStart_ + dataSize_) return fail("blocks do not cover the data area");
    int entries = 0;
    for (int h : index_) {
        if (h < 0) continue;
        ++entries;
        if (!IsUsed(h)) return fail("lookup entry " + std::to_string(h) + " is not a used block");
    }
    // Every used block was found through the index above, so equal numbers leave no room for a
    // second or stale entry.
    if (entries != usedCount || static_cast<size_t>(entries) != entries_)
        return fail("lookup entries and used blocks differ in number");
    return true;
}
