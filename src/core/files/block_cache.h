// The block cache that keeps items read from the CD, laid over the bytes of the cache file: a
// 24-byte header of list ends (used head and tail, free head and tail, spare head and tail), then
// the block headers of 24 bytes (size, file, offset, next, previous, item), then the data area;
// all words 32-bit signed little-endian. Every header is in exactly one list: used (most recently
// used first), free (by offset, neighbours merged) or spare (describing nothing).
//
// The words in the file are the state. An index in memory from (file, item) to the header of its
// block spares the lookup a walk: open addressing with linear probing, at most half full, grown
// by doubling with the number of used blocks (so that a small working set stays in the first
// level cache); it holds header numbers only and reads the keys from the headers.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class BlockCache {
  public:
    static constexpr uint64_t kCacheHeaderSize = 24;
    static constexpr uint64_t kBlockHeaderSize = 24;

    // Lay a fresh cache over `bytes` bytes at `area` (not owned) with `headers` block headers:
    // header 0 one free block over the whole data area, the others spare in order. False, and no
    // cache, when the headers leave no data area.
    bool Format(uint8_t* area, uint64_t bytes, int headers);
    // Forget the area and the index.
    void Clear();
    bool Ready() const { return area_ != nullptr; }

    int headerCount() const { return headers_; }
    uint64_t dataStart() const { return dataStart_; }
    uint64_t dataSize() const { return dataSize_; }
    bool ValidHeader(int h) const { return area_ && h >= 0 && h < headers_; }

    // The used block of (file, item), or -1.
    int Find(int file, uint32_t item) const;
    // A used block of `size` bytes for (file, item) at the head of the used list, taken first-fit
    // from the free list; least recently used blocks are evicted until one fits and a header is
    // spare. -1 when the used list runs empty first. 0 < size <= dataSize().
    int Allocate(int file, uint32_t item, int64_t size);
    // Put a block (already out of every list) into the free list, merged with free neighbours; the
    // header of the free block that now holds its space.
    int Free(int h);
    // Make a used block the most recently used.
    [[gnu::always_inline]] void Touch(int h) {
        if (Head(kUsedHead) == h) return;
        Unlink(kUsed, h);
        PushFront(kUsed, h);
    }
    // Unlink a used block and free it, with its index entry (what eviction does to the oldest).
    void Discard(int h);

    // A used block's bytes and its size, file and item.
    uint8_t* Data(int h) const { return area_ + static_cast<uint32_t>(Get(h, kOffset)); }
    uint32_t Size(int h) const { return static_cast<uint32_t>(Get(h, kSize)); }
    int FileOf(int h) const { return Get(h, kFile); }
    uint32_t ItemOf(int h) const { return static_cast<uint32_t>(Get(h, kItem)); }
    bool IsUsed(int h) const { return ValidHeader(h) && Get(h, kFile) >= 0; }

    int UsedCount() const { return Count(kUsed); }
    int FreeCount() const { return Count(kFree); }
    int Oldest() const { return area_ ? Head(kUsedTail) : -1; }
    // Every list well formed: each header in exactly one list with sound links, the free list
    // sorted with no two neighbours touching, used and free space tiling the data area, and the
    // index holding exactly the used blocks. On failure `problem` says what is wrong.
    bool CheckInvariants(std::string* problem) const;

  private:
    enum Slot { kUsedHead, kUsedTail, kFreeHead, kFreeTail, kSpareHead, kSpareTail };
    enum Field { kSize, kFile, kOffset, kNext, kPrev, kItem };
    struct List {
        Slot head, tail;
    };
    static constexpr List kUsed{kUsedHead, kUsedTail}, kFree{kFreeHead, kFreeTail}, kSpare{kSpareHead, kSpareTail};

    // One 4-byte access each (the byte order fixed where the host's differs): these run on every
    // lookup and, per header, in Format and CheckInvariants.
    [[gnu::always_inline]] static int32_t Load(const uint8_t* p) {
        uint32_t u;
        std::memcpy(&u, p, 4);
        if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap32(u);
        return static_cast<int32_t>(u);
    }
    [[gnu::always_inline]] static void Store(uint8_t* p, int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap32(u);
        std::memcpy(p, &u, 4);
    }
    [[gnu::always_inline]] uint8_t* At(int h, Field f) const {
        return area_ + kCacheHeaderSize + static_cast<uint64_t>(h) * kBlockHeaderSize + f * 4u;
    }
    [[gnu::always_inline]] int32_t Get(int h, Field f) const { return Load(At(h, f)); }
    [[gnu::always_inline]] void Set(int h, Field f, int32_t v) { Store(At(h, f), v); }
    int32_t Head(Slot s) const { return Load(area_ + s * 4u); }
    void SetHead(Slot s, int32_t v) { Store(area_ + s * 4u, v); }

    void Unlink(List l, int h) {
        int p = Get(h, kPrev), n = Get(h, kNext);
        if (p >= 0)
            Set(p, kNext, n);
        else
            SetHead(l.head, n);
        if (n >= 0)
            Set(n, kPrev, p);
        else
            SetHead(l.tail, p);
        Set(h, kNext, -1);
        Set(h, kPrev, -1);
    }
    void InsertBefore(List l, int h, int before);
    void PushFront(List l, int h) {
        int n = Head(l.head);
        Set(h, kPrev, -1);
        Set(h, kNext, n);
        if (n >= 0)
            Set(n, kPrev, h);
        else
            SetHead(l.tail, h);
        SetHead(l.head, h);
    }
    void ToSpare(int h);
    int FirstFit(int64_t size) const;
    int EvictOldest();
    int Count(List l) const;

    size_t Home(int file, uint32_t item) const {
        uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(file)) << 32 | item;
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void IndexInsert(int h);
    void IndexRemove(int h);
    void IndexResize(int bits);

    uint8_t* area_ = nullptr;
    int headers_ = 0;
    uint64_t dataStart_ = 0, dataSize_ = 0;
    std::vector<int32_t> index_;  // header number per slot, -1 empty
    size_t entries_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

inline int BlockCache::Find(int file, uint32_t item) const {
    if (!area_) return -1;
    for (size_t i = Home(file, item);; i = (i + 1) & mask_) {
        int h = index_[i];
        if (h < 0) return -1;
        if (static_cast<uint32_t>(Get(h, kItem)) == item && Get(h, kFile) == file) return h;
    }
}
