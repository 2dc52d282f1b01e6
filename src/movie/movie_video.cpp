/*
 * Turns one video chunk at a time into 16-bit pixels and copies the result to the screen. Init
 * must succeed first: it settles the pixel format, builds the colour tables and sets the ready
 * flag that the other steps test. RenderFrame takes the frame size from the chunk or the last key
 * frame, gets a target from PrepareTarget and decodes into buffer 0, with buffer 1 as the previous
 * frame for the block kinds. Present reads surface 0, so a new frame has to be presented before
 * SwapSurfaces moves it to index 1. Shutdown releases the surfaces and clears the ready flag.
 */
#include "movie/movie_video.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/app/mv_report.h"

namespace movie::MovieVideo {

namespace {

// Judges a format by its channel counts and shifts alone; the depth and mask fields are not
// consulted, so a caller's format passes or fails whatever those two say.
bool ValidFormat(const MoviePixelFormat& f) {
    auto channelOk = [](int bits, int shift) { return bits >= 1 && bits <= 8 && shift >= 0 && shift + bits <= 16; };
    if (!channelOk(f.redBits, f.redShift) || !channelOk(f.greenBits, f.greenShift) ||
        !channelOk(f.blueBits, f.blueShift))
        return false;
    auto mask = [](int bits, int shift) { return ((1u << bits) - 1) << shift; };
    const uint32_t r = mask(f.redBits, f.redShift), g = mask(f.greenBits, f.greenShift),
                   b = mask(f.blueBits, f.blueShift);
    // Channels sharing a bit would corrupt each other when a pixel is put together, and the depth
    // sum below would count that bit twice.
    if ((r & g) || (r & b) || (g & b)) return false;
    const int depth = f.redBits + f.greenBits + f.blueBits;
    return depth == 15 || depth == 16;
}

// Where one frame is decoded: the back frame, the previous one and their common row length.
struct FrameTarget {
    uint8_t* dest = nullptr;
    // Handed on only to the block decoders of kinds 3 and 4; the palette kinds keep their own
    // pictures and ignore it.
    uint8_t* previous = nullptr;
    int32_t pitchBytes = 0;
    int32_t rows = 0;
};

// Our surfaces are made by the first frame; the caller's buffers hold what the record says, or
// the first frame. A frame that does not fit is not drawn.
bool PrepareTarget(MovieOptions& o, MovieVideoState& s, int32_t width, int32_t height, FrameTarget* t) {
    const bool wide = (o.flags & kDoubleWidth) != 0;
    // Bytes per row: a 320-pixel frame takes 640, or 1280 when doubled, since each source pixel
    // then fills two 16-bit ones.
    const int64_t rowBytes = int64_t(width) * (wide ? 4 : 2);
    if (o.flags & kCallerBuffers) {
        if (!o.callerBuffers[0] || !o.callerBuffers[1]) {
            s.problems.report(kProblemNoBuffers, "Movie: no frame buffers of the caller; frames are not drawn.");
            return false;
        }
        const uint64_t bytes = uint64_t(rowBytes) * uint64_t(height);
        // Fixed once and kept until Shutdown. Without a size in the record, the first frame sets
        // the limit, so a later larger frame is refused while smaller ones still fit.
        if (s.callerLimit == 0) s.callerLimit = o.callerBufferBytes ? o.callerBufferBytes : size_t(bytes);
        if (bytes > s.callerLimit) {
            s.problems.report(kProblemTooLarge, "Movie: a frame larger than the frame buffers is skipped.");
            return false;
        }
        t->dest = static_cast<uint8_t*>(o.callerBuffers[0]);
        t->previous = static_cast<uint8_t*>(o.callerBuffers[1]);
        // Rows are packed to the current frame's width here, so the pitch changes with the frame
        // size; our own surfaces keep the pitch of the first frame.
        t->pitchBytes = int32_t(rowBytes);
        t->rows = height;
        return true;
    }
    // Both surfaces are allocated together and zeroed, so the first block frame has a black
    // previous frame to refer to.
    if (s.surfaces[0].empty()) {
        s.surfaceWidth = width * (wide ? 2 : 1);
        s.surfaceHeight = height;
        s.surfacePitch = s.surfaceWidth * 2;
        for (auto& surface : s.surfaces) surface.assign(size_t(s.surfacePitch) * size_t(height), 0);
    }
    if (rowBytes > s.surfacePitch || height > s.surfaceHeight) {
        s.problems.report(kProblemTooLarge, "Movie: a frame larger than the first frame's surfaces is skipped.");
        return false;
    }
    t->dest = s.surfaces[0].data();
    t->previous = s.surfaces[1].data();
    t->pitchBytes = s.surfacePitch;
    t->rows = s.surfaceHeight;
    return true;
}

bool SideOk(int32_t side) { return side >= 1 && side <= kMovieMaxFrameSide; }

}  // namespace

// Example: green mask 0x07E0 has 5 trailing zeros and 6 set bits, giving shift 5 and 6 bits;
// 0x07E0 >> 5 is 0x3F, equal to (1 << 6) - 1, so it is contiguous. A mask of 5 fails, as 5 is not
// 3. The output is written only on success.
bool FormatFromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, MoviePixelFormat* format) {
    MoviePixelFormat f;
    auto channel = [](uint32_t mask, int* bits, int* shift) {
        if (mask == 0 || mask > 0xFFFF) return false;
        *shift = std::countr_zero(mask);
        *bits = std::popcount(mask);
        return (mask >> *shift) == (1u << *bits) - 1;  // contiguous
    };
    if (!channel(redMask, &f.redBits, &f.redShift) || !channel(greenMask, &f.greenBits, &f.greenShift) ||
        !channel(blueMask, &f.blueBits, &f.blueShift))
        return false;
    f.mask = redMask | greenMask | blueMask;
    f.depth = f.redBits + f.greenBits + f.blueBits;
    if (!ValidFormat(f)) return false;
    *format = f;
    return true;
}

bool Init(MovieOptions& o, MovieVideoState& s) {
    if (o.soundOnly) return false;
    if (!(o.flags & kCallerBuffers)) {
        s.screenWidth = o.screen.width;
        s.screenHeight = o.screen.height;
        if (!FormatFromMasks(o.screenRedMask, o.screenGreenMask, o.screenBlueMask, &o.format)) {
            MVReport::error("Movie: the screen is neither 15- nor 16-bit (masks %#x %#x %#x); no video.",
                            o.screenRedMask, o.screenGreenMask, o.screenBlueMask);
            return false;
        }
    } else if (!ValidFormat(o.format)) {
        MVReport::error("Movie: the frame buffers' format is neither 15- nor 16-bit; no video.");
        return false;
    }
    // The default is written back into the options because RenderFrame later passes the same level
    // to LoadFrameHeader.
    if (!(o.flags & kColourLevel)) o.colourLevel = 100;
    BuildColourTables(o.format, o.colourLevel, &s.colours);
    s.ready = true;
    return true;
}

bool RenderFrame(MovieOptions& o, MovieVideoState& s, int32_t kind, std::span<const uint8_t> payload) {
    if (!s.ready) return false;
    const bool wide = (o.flags & kDoubleWidth) != 0;
    int32_t width = 0, height = 0;
    KeyFrameHeader key;
    switch (kind) {
        case 1:
            if (!LoadFrameHeader(s.problems, o.colourLevel, payload, &key)) return false;
            width = key.width;
            height = key.height;
            break;
        case 2:
            // A delta frame has the size of the key frame it builds on.
            if (!s.pictures.keyFrameSeen()) {
                s.problems.report(kProblemNoKeyFrame, "Movie: a delta frame before any key frame is skipped.");
                return false;
            }
            width = s.pictures.width;
            height = s.pictures.height;
            break;
        case 3:
        case 4:
            // This check also guarantees that the subspan(8) calls further down stay inside the
            // payload.
            if (payload.size() < 8) {
                s.problems.report(kProblemHeader, "Movie: a frame without its 8-byte header is skipped.");
                return false;
            }
            // Sizes are little-endian: bytes 0x40, 0x01 give 320. Two bytes can reach 65535, hence
            // the side check before any buffer is sized from them.
            width = payload[0] | (payload[1] << 8);
            height = payload[2] | (payload[3] << 8);
            if (!SideOk(width) || !SideOk(height)) {
                s.problems.report(kProblemSize, "Movie: a frame of a side outside 1..2048 is skipped.");
                return false;
            }
            s.quality = std::min<int32_t>(payload[4], 100);
            if (kind == 4) s.kind4Flags = payload[7] & 3;
            break;
        default:
            s.problems.report(kProblemKind, "Movie: a video chunk of an unknown kind is skipped.");
            return false;
    }
    FrameTarget t;
    if (!PrepareTarget(o, s, width, height, &t)) return false;

    bool drawn = false;
    if (kind == 1 || kind == 2) {
        drawn = kind == 1 ? DecodeKeyFrame(s.pictures, s.problems, key, payload)
                          : DecodeDeltaFrame(s.pictures, s.problems, payload);
        // Leaving here keeps the surface and the recorded frame size as they were, so the last
        // good frame stays presentable.
        if (!drawn) return false;
        // The colour table is rebuilt for key frames only; delta frames are copied out through the
        // one already there.
        if (kind == 1) BuildPaletteTable(s.pictures, o.format, wide);
        CopyFrameToSurface(s.pictures, t.dest, t.pitchBytes, t.rows, wide);
    } else {
        BlockTarget target;
        target.dest = t.dest;
        target.previous = t.previous;
        target.pitchBytes = t.pitchBytes;
        target.width = width;
        target.height = height;
        target.wide32 = wide;
        if (kind == 3) {
            // Kinds 3 and 4 share one dequantiser table and each frame carries its own quality, so
            // the table is rebuilt before every block frame.
            BuildDequantKind3(s.quality, s.dequant);
            DecodeBlockFrame(target, s.colours, s.dequant, payload.subspan(8));
        } else {
            BuildDequantKind4(s.quality, s.dequant);
            DecodeMacroblockFrame(target, s.colours, s.dequant, s.kind4Flags, s.predictors, payload.subspan(8));
        }
        // A frame cut short keeps what it drew.
        drawn = true;
    }
    // Recorded only after a successful decode; Present takes its source size from these fields.
    o.frameWidth = width;
    o.frameHeight = height;
    return drawn;
}

// Places the frame, clips it to the drawable area and copies row by row, scaling by nearest source
// pixel where the sizes differ. With caller buffers it does nothing.
void Present(MovieOptions& o, MovieVideoState& s) {
    if ((o.flags & kCallerBuffers) || !s.ready || s.surfaces[0].empty()) return;
    const Surface16& screen = o.screen;
    const Rect clip = screen.drawableClip();
    if (clip.empty()) return;
    const uint32_t f = o.flags;
    int64_t srcW = o.frameWidth, srcH = o.frameHeight;
    int64_t dstW = (f & kDestWidth) ? o.destWidth : srcW;
    int64_t dstH = (f & kDestHeight) ? o.destHeight : srcH;
    // Widths from here on count 16-bit pixels, so a doubled 320-pixel frame is 640 wide in both
    // source and destination and still takes the unscaled path.
    if (f & kDoubleWidth) {
        srcW *= 2;
        dstW *= 2;
    }
    const bool lineSkip = (f & kLineSkip) != 0, lineDouble = !lineSkip && (f & kLineDouble) != 0;
    if (lineSkip || lineDouble) dstH *= 2;  // each source line on two screen lines' room
    srcW = std::min<int64_t>(srcW, s.surfaceWidth);
    srcH = std::min<int64_t>(srcH, s.surfaceHeight);
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;

    int64_t x = 0, y = 0;
    // A destination wider than the screen gives a negative x: 640 - 800 halves to -80. The
    // clipping below then drops the first 80 columns.
    if (f & kCentreX) x = (int64_t(s.screenWidth) - dstW) / 2;
    if (f & kCentreY) y = (int64_t(s.screenHeight) - dstH) / 2;
    if (f & kAddFrameX) x += o.frameX;
    if (f & kAddFrameY) y += o.frameY;
    const int64_t left = std::max<int64_t>(x, clip.left), right = std::min<int64_t>(x + dstW, clip.right);
    const int64_t top = std::max<int64_t>(y, clip.top), bottom = std::min<int64_t>(y + dstH, clip.bottom);
    if (left >= right || top >= bottom) return;

    const bool sameWidth = srcW == dstW;
    if (!sameWidth) {
        // Indexed from the clipped left edge, but computed from the unclipped x, so clipping does
        // not shift the picture. With 320 source and 640 destination columns, offset 101 reads
        // column 50.
        s.columnMap.resize(size_t(right - left));
        for (int64_t c = left; c < right; ++c) s.columnMap[size_t(c - left)] = int32_t((c - x) * srcW / dstW);
    }
    const uint8_t* surface = s.surfaces[0].data();
    for (int64_t row = top; row < bottom; ++row) {
        const int64_t r = row - y;
        int64_t sourceRow;
        if (lineSkip) {
            // Parity counts from the frame's own top, so the skipped lines stay the same ones
            // relative to the picture when it is clipped or moved.
            if (r & 1) continue;  // the lines between stay as they are
            sourceRow = r / 2;
        } else if (lineDouble) {
            sourceRow = r / 2;
        } else {
            sourceRow = r * srcH / dstH;
        }
        // Needed for the line modes, which halve the row instead of scaling: a destination height
        // of 300 becomes 600 rows and asks for source rows up to 299, even if the frame has only
        // 240.
        if (sourceRow >= srcH) continue;
        const uint8_t* src = surface + size_t(sourceRow) * size_t(s.surfacePitch);
        uint16_t* out = screen.row(int32_t(row)) + left;
        if (sameWidth) {
            std::memcpy(out, src + size_t(left - x) * 2, size_t(right - left) * 2);
        } else {
            for (int64_t c = 0; c < right - left; ++c) std::memcpy(&out[c], src + size_t(s.columnMap[size_t(c)]) * 2, 2);
        }
    }
}

// Exchanges the buffers without copying pixels, so the frame just drawn becomes the previous one
// for the next block frame.
void SwapSurfaces(MovieOptions& o, MovieVideoState& s) {
    std::swap(s.surfaces[0], s.surfaces[1]);
    if (o.flags & kCallerBuffers) std::swap(o.callerBuffers[0], o.callerBuffers[1]);
}

void Shutdown(MovieOptions&, MovieVideoState& s) {
    if (!s.ready) return;
    // Swapping with an empty vector gives the memory back, which clear() would not do; the empty
    // surface also makes PrepareTarget allocate anew for the next movie.
    for (auto& surface : s.surfaces) std::vector<uint8_t>().swap(surface);
    s.surfacePitch = s.surfaceWidth = s.surfaceHeight = 0;
    s.callerLimit = 0;
    s.pictures = PaletteFrameState{};
    std::vector<int32_t>().swap(s.columnMap);
    s.ready = false;
}

}  // namespace movie::MovieVideo
