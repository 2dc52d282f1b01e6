/*
 * Turns the payloads of palette frames into 8-bit pictures and those into 16-bit target pixels. A
 * key frame passes through LoadFrameHeader and then DecodeKeyFrame, which unpacks into a scratch
 * picture and exchanges it in; a delta frame is checked whole before DecodeDeltaFrame swaps the
 * two pictures and writes the new one block by block from the other. Both work on one
 * PaletteFrameState, whose size, block codes and palette carry over from frame to frame.
 * BuildPaletteTable has to run after a palette change, because CopyFrameToSurface looks pixels up
 * in the table and not in the palette.
 */
#include "movie/movie_palette.h"

#include <algorithm>
#include <cstring>

#include "core/app/no_coverage.h"
#include "core/files/byte_reader.h"

namespace movie::MovieVideo {

namespace {

// The LZ-compressed picture into out (size bytes). Every command must lie inside the input, every
// literal and copy inside the picture, and every distance inside what was written; the stream ends
// with its end command. A picture that ends early is filled with index 0.
bool DecodeLz(std::span<const uint8_t> in, uint8_t* out, size_t size) {
    // Each command gives a run of literals, then a copy from bytes already written. The first byte
    // selects the form, and the command's own bytes come before its literals.
    const uint8_t* p = in.data();
    const size_t n = in.size();
    size_t at = 2;  // the 2-byte header
    if (n < 2) return false;
    if (p[0] & 1) at += 3;  // a field passed over
    at += 3;                // the decompressed size, not needed: the picture's size is known
    size_t o = 0;
    for (;;) {
        if (at >= n) return false;
        const uint8_t b0 = p[at];
        size_t literal = 0, length = 0, distance = 0, commandBytes = 1;
        bool end = false;
        if (b0 < 0x80) {
            commandBytes = 2;
        } else if (b0 < 0xC0) {
            commandBytes = 3;
        } else if (b0 < 0xE0) {
            commandBytes = 4;
        }
        // Since at is below n here, the subtraction cannot wrap; the bytes of the command are
        // fetched only after this test.
        if (commandBytes > n - at) return false;
        const uint8_t b1 = commandBytes > 1 ? p[at + 1] : 0, b2 = commandBytes > 2 ? p[at + 2] : 0,
                      b3 = commandBytes > 3 ? p[at + 3] : 0;
        // Worked example: bytes 0x25 0x10 give 1 literal, length 1 + 3 = 4 and distance 256 + 16 +
        // 1 = 273.
        if (b0 < 0x80) {
            literal = b0 & 3;
            length = ((b0 & 0x1C) >> 2) + 3;
            distance = ((b0 & 0x60) << 3) + b1 + 1;
        } else if (b0 < 0xC0) {
            literal = b1 >> 6;
            length = (b0 & 0x3F) + 4;
            distance = ((b1 & 0x3F) << 8) + b2 + 1;
        } else if (b0 < 0xE0) {
            literal = b0 & 3;
            length = ((b0 & 0x0C) << 6) + b3 + 5;
            // The longest form reaches furthest: 65536 + 65280 + 255 + 1 = 131072 bytes back, with
            // lengths from 5 to 1028.
            distance = ((b0 & 0x10) << 12) + (b1 << 8) + b2 + 1;
        } else if (b0 < 0xFC) {
            // Literals only, in steps of four: 0xE0 gives 4 and 0xFB gives 112. The length stays
            // 0, so the copy below is passed over.
            literal = ((b0 & 0x1F) + 1) * 4;
        } else {
            literal = b0 & 3;
            end = true;
        }
        at += commandBytes;
        // Both differences stay at or above zero because at never passes n and o never passes
        // size. Comparing against the room left avoids a sum that could overflow.
        if (literal > n - at || literal > size - o) return false;
        // Short pieces move 16 bytes at once: the picture has kPictureSlack bytes behind it, and
        // what lands past the piece is written over by the next one.
        if (literal <= 16 && n - at >= 16) std::memcpy(out + o, p + at, 16);
        else std::memcpy(out + o, p + at, literal);
        at += literal;
        // The literals count as written before the distance is tested, so a copy may start inside
        // the literals of its own command.
        o += literal;
        if (end) break;
        if (length == 0) continue;
        if (distance > o || length > size - o) return false;
        uint8_t* to = out + o;
        const uint8_t* from = to - distance;
        o += length;
        // A distance of 16 or more keeps the fixed 16-byte move from overlapping itself, even when
        // the piece is shorter.
        if (distance >= 16 && length <= 16) {
            std::memcpy(to, from, 16);
        } else if (distance >= length) {
            std::memcpy(to, from, length);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            // Byte by byte, the copy repeats what it writes: the period's bytes are there, and each
            // piece doubles what is there, so no piece's source overlaps its destination.
            while (length > 0) {
                // With distance 3 and length 10 the pieces are 3, 6 and 1 bytes: from stays put
                // while to moves on, so the gap between them grows.
                const size_t piece = std::min(length, size_t(to - from));
                std::memcpy(to, from, piece);
                to += piece;
                length -= piece;
            }
        }
    }
    // The scratch buffer is reused and still holds an older picture, so the unwritten tail has to
    // be cleared.
    if (o < size) std::memset(out + o, 0, size - o);
    return true;
}

// Least significant bit first, as the motion values and block codes are stored.
class BitReader {
  public:
    BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}
    // The caller has checked that the bits lie inside the span.
    uint32_t take(uint32_t bits) {
        // Bytes enter above the bits still held. From 0x34 0x12, take(10) returns 0x234 and leaves
        // the value 4 in 6 bits. For requests of up to 24 bits the accumulator holds at most 31
        // bits.
        while (count_ < bits) {
            const uint64_t byte = at_ < bytes_ ? data_[at_] : 0;
            ++at_;
            acc_ |= byte << count_;
            count_ += 8;
        }
        const uint32_t v = uint32_t(acc_ & ((uint64_t(1) << bits) - 1));
        acc_ >>= bits;
        count_ -= bits;
        return v;
    }

  private:
    const uint8_t* data_;
    size_t bytes_, at_ = 0;
    uint64_t acc_ = 0;
    uint32_t count_ = 0;
};

}  // namespace

// Writes into header as it goes, so after a false result its fields may be half filled and must
// not be used. The frame state is not touched here.
bool LoadFrameHeader(MovieProblemLog& problems, int32_t colourLevel, std::span<const uint8_t> payload,
                     KeyFrameHeader* header) {
    ByteReader r(payload.data(), payload.size());
    header->width = r.u16le();
    header->height = r.u16le();
    r.skip(2);
    header->paletteCount = r.u16le();
    r.skip(4);
    if (r.error()) {
        problems.report(kProblemHeader, "Movie: a key frame cut inside its header is skipped.");
        return false;
    }
    // The limits bound the picture at 2048 x 2048 = 4194304 bytes before DecodeKeyFrame allocates
    // for it.
    if (header->width < 1 || header->width > kMovieMaxFrameSide || header->height < 1 ||
        header->height > kMovieMaxFrameSide) {
        problems.report(kProblemSize, "Movie: a frame of a side outside 1..2048 is skipped.");
        return false;
    }
    // The count is tested first because header->palette has room for 256 entries and the loop
    // below trusts the count.
    const uint8_t* entries = header->paletteCount <= 256 ? r.peek(size_t(header->paletteCount) * 3) : nullptr;
    if (!entries) {
        problems.report(kProblemPalette, "Movie: a key frame whose palette passes 256 entries or its payload is skipped.");
        return false;
    }
    // A negative level counts as 0, which gives black. At level 150 a byte of 100 becomes 150, and
    // 200 becomes 300, held at 255. The 64-bit product cannot overflow for a large level.
    const int64_t level = std::max(colourLevel, 0);
    for (uint32_t i = 0; i < header->paletteCount; ++i)
        for (int c = 0; c < 3; ++c)
            header->palette[i][c] = uint8_t(std::min<int64_t>(entries[i * 3 + c] * level / 100, 255));
    header->pictureOffset = r.pos() + size_t(header->paletteCount) * 3;
    return true;
}

// Decodes into scratch and touches the pictures, codes and palette only after that has succeeded.
// The header must be one that LoadFrameHeader accepted for the same payload.
bool DecodeKeyFrame(PaletteFrameState& b, MovieProblemLog& problems, const KeyFrameHeader& header,
                    std::span<const uint8_t> payload) {
    const size_t size = size_t(header.width) * size_t(header.height);
    b.scratch.resize(size + kPictureSlack);
    // The offset is tested first, as subspan with an offset past the end is undefined.
    if (header.pictureOffset > payload.size() ||
        !DecodeLz(payload.subspan(header.pictureOffset), b.scratch.data(), size)) {
        problems.report(kProblemPicture, "Movie: a key frame whose picture breaks its bounds is skipped.");
        return false;
    }
    // The next delta frame swaps previous in as its target, so it needs the new size. At an
    // unchanged size its contents may stay, since that frame writes each block.
    if (b.width != header.width || b.height != header.height) b.previous.assign(size + kPictureSlack, 0);
    // A delta frame that sends no codes uses the stored ones; right after a key frame that means
    // code 0 for each block.
    b.codes.assign(size_t(PaletteBlocksAcross(header.width)) * size_t(PaletteBlocksDown(header.height)), 0);
    b.current.swap(b.scratch);
    b.width = header.width;
    b.height = header.height;
    // Only the entries sent are replaced; with a shorter palette the higher ones keep their
    // earlier colours.
    std::memcpy(b.palette, header.palette, size_t(header.paletteCount) * 3);
    return true;
}

// Works in two stages: all streams are located and all codes checked first, then the stores and
// pictures are changed. No return of false may be added after the first change to state that later
// frames use.
bool DecodeDeltaFrame(PaletteFrameState& b, MovieProblemLog& problems, std::span<const uint8_t> payload) {
    if (!b.keyFrameSeen()) {
        problems.report(kProblemNoKeyFrame, "Movie: a delta frame before any key frame is skipped.");
        return false;
    }
    auto bad = [&problems] {
        problems.report(kProblemDelta, "Movie: a delta frame that breaks its bounds is skipped.");
        return false;
    };
    ByteReader r(payload.data(), payload.size());
    const uint32_t motionCount = r.u16le(), rawCount = r.u16le(), packedCount = r.u16le(), codeBits = r.u16le();
    r.skip(4);
    if (r.error() || codeBits > kMovieMaxCodeBits) return bad();
    // Three 16-bit counts add up to 196605 at most, so the sum cannot overflow.
    const uint32_t total = motionCount + rawCount + packedCount;
    const size_t blocks = size_t(PaletteBlocksAcross(b.width)) * size_t(PaletteBlocksDown(b.height));
    // The motion stream takes its bit count rounded up to whole 32-bit words.
    const size_t motionBytes = (size_t(motionCount) * 20 + 31) / 32 * 4;
    // The codes are rounded up to whole bytes only: 100 blocks of 5 bits take 500 bits, so 63
    // bytes.
    const size_t codeBytes = (uint64_t(blocks) * codeBits + 7) / 8;
    const uint8_t* motion = r.peek(motionBytes);
    r.skip(motionBytes);
    const uint8_t* raw = r.peek(size_t(rawCount) * 16);
    r.skip(size_t(rawCount) * 16);
    const uint8_t* packed = r.peek(size_t(packedCount) * 8);
    r.skip(size_t(packedCount) * 8);
    const uint8_t* codes = r.peek(codeBytes);
    if (r.error() || !motion || !raw || !packed || !codes) return bad();

    // Every code the frame uses, its own or the last frame's, names a vector or an entry.
    if (codeBits) {
        b.scratchCodes.resize(blocks);
        BitReader bits(codes, codeBytes);
        for (size_t i = 0; i < blocks; ++i) {
            b.scratchCodes[i] = bits.take(codeBits);
            if (b.scratchCodes[i] >= total) return bad();
        }
    } else {
        // Codes kept from an earlier frame were checked against that frame's counts. This one may
        // bring fewer vectors or entries, so they are checked again.
        for (uint32_t c : b.codes)
            if (c >= total) return bad();
    }

    if (b.motion.size() < motionCount) b.motion.resize(motionCount);
    BitReader values(motion, motionBytes);
    // Sign extension of 10 bits: 5 stays 5, 0x3FF becomes -1 and 0x200 becomes -512.
    auto signed10 = [](uint32_t v) { return int32_t(v ^ 0x200) - 0x200; };
    for (uint32_t i = 0; i < motionCount; ++i) {
        b.motion[i].dx = signed10(values.take(10));
        b.motion[i].dy = signed10(values.take(10));
    }
    const size_t entries = size_t(rawCount) + packedCount;
    if (b.codebook.size() < entries * 16) b.codebook.resize(entries * 16);
    if (rawCount) std::memcpy(b.codebook.data(), raw, size_t(rawCount) * 16);
    for (uint32_t i = 0; i < packedCount; ++i) {
        const uint8_t* in = packed + size_t(i) * 8;
        // Four colours, then 2 bits per pixel with the first pixel in the top bits. A selector of
        // 0x40000000 gives pixel 0 the colour in[1] and the other fifteen in[0].
        const uint32_t selector = uint32_t(in[4]) | uint32_t(in[5]) << 8 | uint32_t(in[6]) << 16 | uint32_t(in[7]) << 24;
        uint8_t* entry = b.codebook.data() + (size_t(rawCount) + i) * 16;
        for (int j = 0; j < 16; ++j) entry[j] = in[(selector >> (2 * (15 - j))) & 3];
    }
    if (codeBits) b.codes.swap(b.scratchCodes);

    // The picture to build is written over the older one.
    b.current.swap(b.previous);
    const int32_t w = b.width, h = b.height;
    const int32_t across = PaletteBlocksAcross(w), down = PaletteBlocksDown(h);
    const uint8_t* prev = b.previous.data();
    uint8_t* cur = b.current.data();
    for (int32_t by = 0; by < down; ++by) {
        // A picture 10 rows high has 3 block rows; the last starts at row 8 and is 2 rows high.
        const int32_t y0 = by * 4, bh = std::min(4, h - y0);
        for (int32_t bx = 0; bx < across; ++bx) {
            const int32_t x0 = bx * 4, bw = std::min(4, w - x0);
            const uint32_t c = b.codes[size_t(by) * size_t(across) + size_t(bx)];
            uint8_t* out = cur + size_t(y0) * size_t(w) + size_t(x0);
            // Codes number the vectors first, then the raw entries, then the packed ones. With 5
            // vectors and 2 raw entries, code 6 is the second raw entry and code 7 the first
            // packed one.
            if (c < motionCount) {
                // A vector that reaches outside the previous picture is held at its edge.
                const int32_t sx = std::clamp(x0 + b.motion[c].dx, 0, w - bw);
                const int32_t sy = std::clamp(y0 + b.motion[c].dy, 0, h - bh);
                const uint8_t* in = prev + size_t(sy) * size_t(w) + size_t(sx);
                for (int32_t row = 0; row < bh; ++row) std::memcpy(out + size_t(row) * w, in + size_t(row) * w, size_t(bw));
            } else {
                const uint8_t* entry = b.codebook.data() + size_t(c - motionCount) * 16;
                // Rows lie w bytes apart without padding, so copying a full 4 bytes in a narrow
                // edge block would spill into the next row.
                for (int32_t row = 0; row < bh; ++row) std::memcpy(out + size_t(row) * w, entry + row * 4, size_t(bw));
            }
        }
    }
    return true;
}

// Converts all 256 entries, also those no key frame has sent, so that any picture byte finds a
// defined pixel. With the default 5-5-5 format the colour 255, 128, 0 becomes 0x7C00 | 0x0200 =
// 0x7E00, and 0x7E007E00 when doubled.
void BuildPaletteTable(PaletteFrameState& frames, const MoviePixelFormat& f, bool doubleWidth) {
    for (int i = 0; i < 256; ++i) {
        const uint32_t pixel = uint32_t(frames.palette[i][0] >> (8 - f.redBits)) << f.redShift |
                               uint32_t(frames.palette[i][1] >> (8 - f.greenBits)) << f.greenShift |
                               uint32_t(frames.palette[i][2] >> (8 - f.blueBits)) << f.blueShift;
        frames.paletteTable[i] = doubleWidth ? pixel | pixel << 16 : pixel;
    }
}

namespace {

// The loop over the picture's pixels through the palette, not traced by the fuzz build.
MV_NO_COVERAGE void CopyRows(const PaletteFrameState& b, uint8_t* dest, int32_t pitchBytes, bool doubleWidth) {
    const int32_t w = b.width, h = b.height;
    const uint32_t* table = b.paletteTable;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = b.current.data() + size_t(y) * size_t(w);
        uint8_t* out = dest + size_t(y) * size_t(pitchBytes);
        int32_t x = 0;
        if (doubleWidth) {
            // Eight pixels are gathered and stored at once; memcpy leaves the destination free of
            // any alignment need. The loop after it takes the remaining 0 to 7.
            for (; x + 8 <= w; x += 8) {
                uint32_t pairs[8];
                for (int k = 0; k < 8; ++k) pairs[k] = table[in[x + k]];
                std::memcpy(out + size_t(x) * 4, pairs, sizeof pairs);
            }
            for (; x < w; ++x) std::memcpy(out + size_t(x) * 4, &table[in[x]], 4);
        } else {
            for (; x + 8 <= w; x += 8) {
                uint16_t pixels[8];
                for (int k = 0; k < 8; ++k) pixels[k] = uint16_t(table[in[x + k]]);
                std::memcpy(out + size_t(x) * 2, pixels, sizeof pixels);
            }
            for (; x < w; ++x) {
                const uint16_t pixel = uint16_t(table[in[x]]);
                std::memcpy(out + size_t(x) * 2, &pixel, 2);
            }
        }
    }
}

}  // namespace

// The tests guard CopyRows, which checks nothing itself. A picture 320 wide needs a pitch of 640
// bytes, or 1280 when doubled; before the first key frame the width is 0 and nothing is copied.
void CopyFrameToSurface(const PaletteFrameState& b, uint8_t* dest, int32_t pitchBytes, int32_t rows, bool doubleWidth) {
    const int32_t w = b.width, h = b.height;
    if (!dest || w <= 0 || rows < h || int64_t(pitchBytes) < int64_t(w) * (doubleWidth ? 4 : 2)) return;
    CopyRows(b, dest, pitchBytes, doubleWidth);
}

}  // namespace movie::MovieVideo
