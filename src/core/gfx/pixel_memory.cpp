#include "core/gfx/pixel_memory.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/app/no_coverage.h"
#include "platform/mapped_file.h"

namespace {

// Below this a picture is cheap to allocate (glyphs, small buttons). The list is searched at every
// take, so it stays short (kMaxKeptPictures).
constexpr size_t kMinKeptPixels = size_t(2) * 1024;

// The freed pictures' memory, oldest first; guarded by its lock.
struct Kept {
    std::mutex lock;
    std::vector<std::vector<uint16_t>> buffers;
    size_t bytes = 0;
};
Kept& TheKept() {
    static Kept* kept = new Kept;  // never destroyed: pictures may be freed by static destructors
    return *kept;
}

// What a kept buffer holds: its whole allocation, which may be more than the picture it last
// served.
size_t BytesOf(const std::vector<uint16_t>& v) { return v.capacity() * sizeof(uint16_t); }

// Out of the kept list: the smallest buffer of n to 2n pixels, made readable again and sized to
// n; empty when none. A larger one serves too: windows whose height follows their contents (a
// list of servers, of characters) are seldom made twice at one size, and a fresh picture costs
// its pages as well as its clearing.
std::vector<uint16_t> TakeKept(size_t n) {
    Kept& k = TheKept();
    std::lock_guard<std::mutex> guard(k.lock);
    auto best = k.buffers.end();
    for (auto it = k.buffers.begin(); it != k.buffers.end(); ++it) {
        const size_t c = it->capacity();
        if (c < n || c / 2 > n) continue;
        if (best == k.buffers.end() || c < best->capacity()) best = it;
        if (c == n) break;
    }
    if (best == k.buffers.end()) return {};
    std::vector<uint16_t> v = std::move(*best);
    k.buffers.erase(best);
    k.bytes -= BytesOf(v);
    platform::UnpoisonMemory(v.data(), BytesOf(v));
    v.resize(n);
    return v;
}

void DropOldest(Kept& k) {
    std::vector<uint16_t>& v = k.buffers.front();
    platform::UnpoisonMemory(v.data(), BytesOf(v));
    k.bytes -= BytesOf(v);
    k.buffers.erase(k.buffers.begin());
}

}  // namespace

// Untraced in the fuzz build: the clearing is a loop over every pixel of a picture.
MV_NO_COVERAGE std::vector<uint16_t> TakePixelMemory(size_t n) {
    std::vector<uint16_t> v;
    if (n == 0) return v;  // an empty picture has no pixels to clear
    if (n >= kMinKeptPixels) v = TakeKept(n);
    if (v.size() == n) {
        std::memset(v.data(), 0, n * sizeof(uint16_t));
        return v;
    }
    // A fresh picture is filled from a block of zeros: each piece is one memory copy, where a fill
    // of n units would store them one at a time in the sanitizer build.
    static constexpr size_t kZeroUnits = 4096;
    static const uint16_t zeros[kZeroUnits] = {};
    v.reserve(n);
    while (v.size() < n) {
        const size_t piece = std::min(kZeroUnits, n - v.size());
        v.insert(v.end(), zeros, zeros + piece);
    }
    return v;
}

void KeepPixelMemory(std::vector<uint16_t>& v) {
    const size_t bytes = BytesOf(v);
    if (v.capacity() < kMinKeptPixels || bytes > kMaxKeptPixelBytes) {
        std::vector<uint16_t>().swap(v);
        return;
    }
    Kept& k = TheKept();
    std::lock_guard<std::mutex> guard(k.lock);
    while (!k.buffers.empty() && (k.bytes + bytes > kMaxKeptPixelBytes || k.buffers.size() >= kMaxKeptPictures))
        DropOldest(k);
    platform::PoisonMemory(v.data(), bytes);
    k.bytes += bytes;
    k.buffers.push_back(std::move(v));
    v = {};
}

size_t KeptPixelBytes() {
    Kept& k = TheKept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.bytes;
}

void ReleaseKeptPixelMemory() {
    Kept& k = TheKept();
    std::lock_guard<std::mutex> guard(k.lock);
    while (!k.buffers.empty()) DropOldest(k);
}
