/*
 * Splits palette-frame encoding into two halves that meet only in the symbol structs.
 * CompressPicture makes the command list for WriteKeyFrame, and EncodeDelta makes the vectors,
 * book entries and codes for WriteDeltaFrame. The writers check no ranges, so each symbol must
 * already fit its bit field. Both encoding functions are lossless: a copy, vector or book entry is
 * used only when it reproduces the pixels exactly.
 */
#include "forge/movie_encoder_palette.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "core/files/byte_reader.h"

namespace forge {

namespace {

// Packs values lowest bit first, filling each byte from bit 0 upwards: put(5, 3) then put(1, 2)
// gives the byte 0x0D.
class BitWriter {
  public:
    void put(uint32_t value, uint32_t bits) {
        for (uint32_t i = 0; i < bits; ++i) {
            // A byte is added just before its first bit is set, so back() always refers to the
            // byte being filled.
            if (count_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(1u << (count_ % 8));
            ++count_;
        }
    }
    // Padded with zero bits to a multiple of `unitBits`.
    std::vector<uint8_t> take(uint32_t unitBits) {
        while (count_ % unitBits) put(0, 1);
        return std::move(bytes_);
    }

  private:
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
};

void WriteCommand(ByteWriter& w, const LzCommand& c) {
    const uint32_t lit = uint32_t(c.literal.size());
    // Stored less one, so that the greatest Short distance, 1024, fits in 10 bits. For Literals
    // and End a distance of 0 wraps round here, but their cases do not read d.
    const uint32_t d = c.distance - 1;
    switch (c.form) {
        case LzForm::Short:
            // Length 5, distance 300 and 2 literals give d = 299 = 0x12B, hence the bytes 0x2A
            // 0x2B.
            w.u8(uint8_t(((d >> 8) << 5) | ((c.length - 3) << 2) | lit));
            w.u8(uint8_t(d));
            break;
        case LzForm::Medium:
            w.u8(uint8_t(0x80 | (c.length - 4)));
            w.u8(uint8_t((lit << 6) | (d >> 8)));
            w.u8(uint8_t(d));
            break;
        case LzForm::Long:
            // The 17th distance bit goes to bit 4 and the top two length bits to bits 2-3. Length
            // 1028 at distance 131072 without literals fills every field: 0xDC 0xFF 0xFF 0xFF.
            w.u8(uint8_t(0xC0 | ((d >> 16) << 4) | (((c.length - 5) >> 8) << 2) | lit));
            w.u8(uint8_t(d >> 8));
            w.u8(uint8_t(d));
            w.u8(uint8_t(c.length - 5));
            break;
        case LzForm::Literals:
            // 4 literals give 0xE0 and 112 give 0xFB, which leaves 0xFC-0xFF free for End.
            w.u8(uint8_t(0xE0 | (lit / 4 - 1)));
            break;
        case LzForm::End:
            w.u8(uint8_t(0xFC | lit));
            break;
    }
    w.bytes(c.literal.data(), c.literal.size());
}

// The smallest form that holds a copy, or End when none does.
LzForm FormFor(uint32_t length, uint32_t distance) {
    // The minimum length rises with the distance because a longer command must still save bytes: a
    // match of 3 at distance 2000 has no form and stays literal.
    if (length >= 3 && length <= 10 && distance <= 1024) return LzForm::Short;
    if (length >= 4 && length <= 67 && distance <= 16384) return LzForm::Medium;
    if (length >= 5 && length <= 1028 && distance <= 131072) return LzForm::Long;
    return LzForm::End;
}

}  // namespace

std::vector<uint8_t> WriteKeyFrame(const KeyFrameSymbols& f) {
    ByteWriter w;
    w.u16le(f.width);
    w.u16le(f.height);
    w.u16le(0);
    w.u16le(uint16_t(f.palette.size()));
    w.u32le(0);
    for (const auto& e : f.palette) w.bytes(e.data(), 3);
    w.u8(f.passedField ? 0x11 : 0x10);
    w.u8(0xFB);
    if (f.passedField) {
        w.u8(0xAA);
        w.u8(0xBB);
        w.u8(0xCC);
    }
    // High byte first, unlike the little-endian header above: 320 x 200 = 64000 is written as 00
    // FA 00. Three bytes limit the picture to 16777215 pixels.
    const uint32_t size = uint32_t(f.width) * f.height;
    w.u8(uint8_t(size >> 16));
    w.u8(uint8_t(size >> 8));
    w.u8(uint8_t(size));
    for (const LzCommand& c : f.commands) WriteCommand(w, c);
    return w.take();
}

std::vector<uint8_t> WriteDeltaFrame(const DeltaFrameSymbols& f) {
    ByteWriter w;
    w.u16le(uint16_t(f.motion.size()));
    w.u16le(uint16_t(f.raw.size()));
    w.u16le(uint16_t(f.packed.size()));
    w.u16le(uint16_t(f.codeBits));
    w.u32le(0);
    BitWriter motion;
    for (const MotionSymbol& m : f.motion) {
        // The mask keeps the 10-bit two's complement, so -1 becomes 0x3FF and -512 becomes 0x200.
        motion.put(uint32_t(m.dx) & 0x3FF, 10);
        motion.put(uint32_t(m.dy) & 0x3FF, 10);
    }
    // The raw entries start on a 4-byte boundary after the vectors: one vector (20 bits) takes 4
    // bytes, two (40 bits) take 8, none takes 0.
    const std::vector<uint8_t> motionBytes = motion.take(32);
    w.bytes(motionBytes.data(), motionBytes.size());
    for (const auto& e : f.raw) w.bytes(e.data(), 16);
    for (const PackedEntry& e : f.packed) {
        w.bytes(e.index.data(), 4);
        w.u32le(e.selector);
    }
    if (f.codeBits) {
        BitWriter codes;
        for (uint32_t c : f.codes) codes.put(c, f.codeBits);
        const std::vector<uint8_t> codeBytes = codes.take(8);
        w.bytes(codeBytes.data(), codeBytes.size());
    }
    return w.take();
}

std::vector<LzCommand> CompressPicture(std::span<const uint8_t> in) {
    const size_t n = in.size();
    // Hash chains: head holds the newest position for each 16-bit hash, chain the one before it
    // with the same hash, and -1 ends the list.
    std::vector<int32_t> head(1 << 16, -1), chain(n, -1);
    auto hash = [&](size_t p) {
        // Reads three bytes, so callers first check that p + 3 <= n. Collisions do no harm, since
        // the match loop compares the bytes themselves.
        return (((uint32_t(in[p]) << 16) | (uint32_t(in[p + 1]) << 8) | in[p + 2]) * 2654435761u) >> 16;
    };
    auto insert = [&](size_t p) {
        if (p + 3 > n) return;
        const uint32_t h = hash(p);
        chain[p] = head[h];
        head[h] = int32_t(p);
    };
    std::vector<LzCommand> out;
    std::vector<uint8_t> pending;
    auto flushRuns = [&] {
        // Leaves 0-3 bytes pending, the most that a copy or End can carry in its two count bits:
        // 30 pending bytes become a run of 28 and 2 left over.
        while (pending.size() >= 4) {
            const size_t take = std::min<size_t>(112, pending.size() & ~size_t(3));
            LzCommand c;
            c.form = LzForm::Literals;
            c.literal.assign(pending.begin(), pending.begin() + std::ptrdiff_t(take));
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(take));
            out.push_back(std::move(c));
        }
    };
    size_t pos = 0;
    while (pos < n) {
        uint32_t bestLen = 0, bestDist = 0;
        if (pos + 3 <= n) {
            int tries = 48;
            for (int32_t q = head[hash(pos)]; q >= 0 && tries-- > 0; q = chain[size_t(q)]) {
                const uint32_t dist = uint32_t(pos - size_t(q));
                // Chains run from the nearest position to the farthest, so all later candidates
                // are too far as well.
                if (dist > 131072) break;
                uint32_t len = 0;
                // The length may exceed the distance, because a copy can read bytes it has just
                // written. Ten equal bytes become one literal and a copy of 9 from distance 1.
                const uint32_t most = uint32_t(std::min<size_t>(1028, n - pos));
                while (len < most && in[size_t(q) + len] == in[pos + len]) ++len;
                // Only a strictly longer match replaces the best, so among equal lengths the
                // nearest one wins.
                if (FormFor(len, dist) != LzForm::End && len > bestLen) {
                    bestLen = len;
                    bestDist = dist;
                }
            }
        }
        if (bestLen) {
            // Must come before pending is moved into the copy, which has room for at most 3
            // literals.
            flushRuns();
            LzCommand c;
            c.form = FormFor(bestLen, bestDist);
            c.literal = std::move(pending);
            pending.clear();
            c.length = bestLen;
            c.distance = bestDist;
            out.push_back(std::move(c));
            // Every position inside the copy is indexed too, so that later matches can start in
            // the middle of it.
            for (uint32_t i = 0; i < bestLen; ++i) insert(pos + i);
            pos += bestLen;
        } else {
            pending.push_back(in[pos]);
            insert(pos);
            ++pos;
            if (pending.size() == 112) flushRuns();
        }
    }
    // Whatever is left, 0-3 bytes, travels in the End command; an empty picture yields a lone End.
    flushRuns();
    LzCommand end;
    end.form = LzForm::End;
    end.literal = std::move(pending);
    out.push_back(std::move(end));
    return out;
}

DeltaFrameSymbols EncodeDelta(std::span<const uint8_t> previous, std::span<const uint8_t> target, int32_t width,
                              int32_t height, std::span<const MotionSymbol> vectors, uint32_t codeBits) {
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    // Per block: a vector's index, or an entry of the raw (kind 1) or packed (kind 2) book.
    struct Choice {
        int kind;
        uint32_t index;
    };
    std::vector<Choice> choices;
    // A slot is given on first use, so vectors that no block takes are not written.
    std::vector<int32_t> vectorSlot(vectors.size(), -1);
    DeltaFrameSymbols f;
    std::map<std::array<uint8_t, 16>, uint32_t> rawSeen, packedSeen;
    for (int32_t by = 0; by < down; ++by) {
        for (int32_t bx = 0; bx < across; ++bx) {
            const int32_t x0 = bx * 4, y0 = by * 4, bw = std::min(4, width - x0), bh = std::min(4, height - y0);
            // In blocks cut by the right or bottom edge the cells outside the picture stay 0, and
            // that 0 counts as an index when the block is packed or shared.
            std::array<uint8_t, 16> block{};
            for (int32_t r = 0; r < bh; ++r)
                for (int32_t c = 0; c < bw; ++c) block[size_t(r * 4 + c)] = target[size_t((y0 + r) * width + x0 + c)];
            bool found = false;
            for (size_t v = 0; v < vectors.size() && !found; ++v) {
                const int32_t sx = std::clamp(x0 + vectors[v].dx, 0, width - bw);
                const int32_t sy = std::clamp(y0 + vectors[v].dy, 0, height - bh);
                bool same = true;
                for (int32_t r = 0; r < bh && same; ++r)
                    for (int32_t c = 0; c < bw && same; ++c)
                        same = previous[size_t((sy + r) * width + sx + c)] == block[size_t(r * 4 + c)];
                if (!same) continue;
                if (vectorSlot[v] < 0) {
                    vectorSlot[v] = int32_t(f.motion.size());
                    f.motion.push_back(vectors[v]);
                }
                choices.push_back({0, uint32_t(vectorSlot[v])});
                found = true;
            }
            if (found) continue;
            std::array<uint8_t, 4> colours{};
            size_t distinct = 0;
            for (uint8_t p : block) {
                // Searches only the filled slots: the unused ones hold 0 and would make a first
                // pixel of index 0 look already listed.
                if (std::find(colours.begin(), colours.begin() + std::ptrdiff_t(distinct), p) !=
                    colours.begin() + std::ptrdiff_t(distinct))
                    continue;
                if (distinct == 4) {
                    distinct = 5;
                    break;
                }
                colours[distinct++] = p;
            }
            if (distinct <= 4) {
                auto [it, fresh] = packedSeen.emplace(block, uint32_t(f.packed.size()));
                if (fresh) {
                    PackedEntry e;
                    e.index = colours;
                    for (int j = 0; j < 16; ++j) {
                        const auto k = uint32_t(std::find(colours.begin(), colours.end(), block[size_t(j)]) - colours.begin());
                        // Pixel 0 lands in the top two bits. If it has the first index and the
                        // other 15 pixels the second, the selector is 0x15555555.
                        e.selector |= k << (2 * (15 - j));
                    }
                    f.packed.push_back(e);
                }
                choices.push_back({2, it->second});
            } else {
                auto [it, fresh] = rawSeen.emplace(block, uint32_t(f.raw.size()));
                if (fresh) f.raw.push_back(block);
                choices.push_back({1, it->second});
            }
        }
    }
    const uint32_t m = uint32_t(f.motion.size()), r = uint32_t(f.raw.size());
    // Codes number the vectors, then the raw entries, then the packed ones, so they can be fixed
    // only once every block has been seen. With 2 vectors and 3 raw entries, raw entry 1 is code 3
    // and packed entry 0 is code 5.
    for (const Choice& c : choices) f.codes.push_back(c.kind == 0 ? c.index : c.kind == 1 ? m + c.index : m + r + c.index);
    const uint32_t total = m + r + uint32_t(f.packed.size());
    // The width depends on the highest code, total - 1: 8 entries need 3 bits and 9 need 4. A
    // single entry would need 0, which is raised to 1 because 0 means that no codes are written.
    f.codeBits = std::max<uint32_t>({1, uint32_t(std::bit_width(total > 0 ? total - 1 : 0)), codeBits});
    return f;
}

}  // namespace forge
