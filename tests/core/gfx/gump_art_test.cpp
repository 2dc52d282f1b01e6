#include "core/gfx/gump_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/art_files.h"
#include "support/canvas.h"
#include "support/forged_install.h"

namespace {

using mvtest::Canvas;
using Runs = std::vector<std::pair<uint32_t, uint16_t>>;  // (length, colour)

constexpr uint16_t kBack = 0x0001;  // the target's pixels before drawing

struct Gump {
    std::vector<uint8_t> bytes;
    Size size;
    GumpArtItem item() const { return {bytes.data(), uint32_t(bytes.size()), size}; }
};

// Rows of runs as written; the offsets point at each row in turn.
Gump MakeGump(Size size, const std::vector<Runs>& rows) {
    ByteWriter w;
    uint32_t at = uint32_t(rows.size());
    for (const Runs& r : rows) {
        w.u32le(at);
        at += uint32_t(r.size());
    }
    for (const Runs& r : rows)
        for (auto [n, c] : r) w.u32le(n << 16 | c);
    return {w.take(), size};
}

using Grid = std::function<uint16_t(int32_t x, int32_t y)>;

// Equal neighbours become one run, so a row has runs of several lengths.
Gump GumpFromGrid(Size size, const Grid& g) {
    std::vector<Runs> rows;
    for (int32_t y = 0; y < size.height; ++y) {
        Runs r;
        for (int32_t x = 0; x < size.width; ++x) {
            if (!r.empty() && r.back().second == g(x, y))
                ++r.back().first;
            else
                r.push_back({1, g(x, y)});
        }
        rows.push_back(r);
    }
    return MakeGump(size, rows);
}

// 0 (transparent) on the diagonal, otherwise a colour that names the pixel.
uint16_t Pattern(int32_t x, int32_t y) { return x == y ? 0 : uint16_t(0x100 + y * 32 + x / 2); }

// What a transparent copy of the grid at `at` leaves in the canvas, clipped to `clip`, pixel by
// pixel.
void ExpectCopy(Canvas& c, Size canvas, Size art, const Grid& g, Point at, const Rect& clip, const char* what) {
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x) {
            const int64_t ax = int64_t(x) - at.x, ay = int64_t(y) - at.y;
            uint16_t want = kBack;
            if (clip.contains({x, y}) && ax >= 0 && ay >= 0 && ax < art.width && ay < art.height &&
                g(int32_t(ax), int32_t(ay)))
                want = g(int32_t(ax), int32_t(ay));
            if (c.at(x, y) != want) {
                ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << c.at(x, y) << ", want " << want;
                return;
            }
        }
    c.expectUnchangedOutside(clip, kBack, what);
}

struct ClipCase {
    const char* what;
    Point at;
    Rect clip;  // the caller's clip, in target coordinates
};

const ClipCase kClipCases[] = {
    {"inside", {2, 1}, {0, 0, 12, 9}},
    {"left and top cut", {-3, -2}, {0, 0, 12, 9}},
    {"right and bottom cut", {9, 7}, {0, 0, 12, 9}},
    {"clip inside the art", {1, 1}, {3, 2, 5, 4}},
    {"clip reaches outside the target", {4, 3}, {-5, -5, 50, 50}},
    {"one pixel clip", {0, 0}, {2, 2, 3, 3}},
    {"empty clip", {0, 0}, {4, 4, 4, 9}},
    {"wholly left", {-6, 0}, {0, 0, 12, 9}},
    {"wholly below", {0, 9}, {0, 0, 12, 9}},
    {"far left", {INT_MIN + 1, 0}, {0, 0, 12, 9}},
    {"far right", {INT_MAX - 2, INT_MAX - 2}, {0, 0, 12, 9}},
};

TEST(GumpArt, DrawsInsideTheClipOnly) {
    const Size art{6, 5}, canvas{12, 9};
    const Gump g = GumpFromGrid(art, Pattern);
    for (const ClipCase& k : kClipCases) {
        Canvas c(canvas.width, canvas.height, kBack);
        DrawGumpArt(SpanCopy, g.item(), c.surface().clipped(k.clip), k.at);
        ExpectCopy(c, canvas, art, Pattern, k.at, k.clip.intersect({0, 0, 12, 9}), k.what);
    }
}

TEST(GumpArt, PlainArraysClipLikeArt) {
    const Size src{6, 5}, canvas{12, 9};
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) pixels.push_back(Pattern(x, y));
    for (const ClipCase& k : kClipCases) {
        Canvas c(canvas.width, canvas.height, kBack);
        BlitBuffer(SpanCopy, pixels.data(), src, c.surface().clipped(k.clip), k.at);
        ExpectCopy(c, canvas, src, Pattern, k.at, k.clip.intersect({0, 0, 12, 9}), k.what);
    }
    // The array entry points: the whole target, or a rectangle of it.
    std::vector<uint16_t> target(size_t(canvas.width * canvas.height), kBack);
    BlitBufferRows(SpanCopy, pixels.data(), src, {8, 6}, target.data(), canvas);
    EXPECT_EQ(target[size_t(6 * 12 + 9)], Pattern(1, 0));
    EXPECT_EQ(target[size_t(8 * 12 + 11)], Pattern(3, 2));
    BlitBufferClipped(SpanCopy, pixels.data(), {0, 0, 1, 1}, src, {0, 0}, target.data(), canvas);
    EXPECT_EQ(target[0], kBack) << "diagonal is transparent";
    EXPECT_EQ(target[1], kBack) << "outside the rectangle";
}

// The art is wider than the target and starts left of it: exactly the target's width per row,
// from column 0, in one call.
TEST(GumpArt, WideArtLeftOfANarrowTarget) {
    const Gump g = GumpFromGrid({20, 2}, [](int32_t x, int32_t) { return uint16_t(0x200 + x); });
    std::vector<uint16_t> target(8 * 2, kBack);
    int calls = 0;
    static int* s_calls;
    s_calls = &calls;
    SpanHandler counting = [](uint16_t* t, const uint16_t* s, int n) {
        ++*s_calls;
        return CopyPixels(t, s, n);
    };
    DrawGumpArt(counting, g.item(), Surface16(target.data(), 8, 2, 8), {-10, 0});
    EXPECT_EQ(calls, 2);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(target[size_t(x)], 0x200 + 10 + x) << x;
}

// Damaged items: every row decodes to what fits, a bad row is left alone, and nothing outside
// the target changes (the item's bytes end exactly where the vector ends, for the sanitizer).
TEST(GumpArt, DamagedItemsDrawWhatIsThere) {
    const uint16_t A = 0x0A0A, B = 0x0B0B;
    struct Case {
        const char* what;
        Gump art;
        std::vector<uint16_t> row0, row1;  // expected target rows after CopyPixels (kBack: untouched)
    };
    auto offsets = [](Gump g, uint32_t o0, uint32_t o1) {
        ByteWriter w(g.bytes.data(), 8);
        w.u32le(o0), w.u32le(o1);
        return g;
    };
    auto cut = [](Gump g, size_t n) {
        g.bytes.resize(n);
        return g;
    };
    const Gump good = MakeGump({4, 2}, {{{2, A}, {2, B}}, {{4, B}}});
    const Case cases[] = {
        {"good", good, {A, A, B, B}, {B, B, B, B}},
        {"runs past the width are cut",
         MakeGump({4, 2}, {{{3, A}, {9, B}}, {{0xFFFF, B}}}),
         {A, A, A, B},
         {B, B, B, B}},
        {"runs that end before the width at the item's end",
         MakeGump({4, 2}, {{{4, A}}, {{1, B}}}),
         {A, A, A, A},
         {B, 0, 0, 0}},
        {"zero-length runs are skipped",
         MakeGump({4, 2}, {{{0, B}, {4, A}}, {{0, A}, {0, A}, {4, B}}}),
         {A, A, A, A},
         {B, B, B, B}},
        {"row offset past the item", offsets(good, 2, 0x40000000), {A, A, B, B}, {kBack, kBack, kBack, kBack}},
        {"row offset at the item's end",
         offsets(good, 2, uint32_t(good.bytes.size() / 4)),
         {A, A, B, B},
         {kBack, kBack, kBack, kBack}},
        {"item ends inside a row", cut(good, 4 * 2 + 4 * 2 + 2), {A, A, B, B}, {0, 0, 0, 0}},
        {"item ends after the first run", cut(good, 4 * 2 + 4), {A, A, 0, 0}, {kBack, kBack, kBack, kBack}},
        {"row table cut short", cut(good, 6), {kBack, kBack, kBack, kBack}, {kBack, kBack, kBack, kBack}},
        // The offsets themselves read as runs of length 0, then row 0's runs follow.
        {"row offsets into the row table", offsets(good, 0, 1), {A, A, B, B}, {A, A, B, B}},
    };
    for (const Case& k : cases) {
        Canvas c(4, 2, kBack);
        DrawGumpArt(CopyPixels, k.art.item(), c.surface(), {0, 0});
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(c.at(x, 0), k.row0[size_t(x)]) << k.what << " row 0 column " << x;
            EXPECT_EQ(c.at(x, 1), k.row1[size_t(x)]) << k.what << " row 1 column " << x;
        }
        c.expectUnchangedOutside({0, 0, 4, 2}, kBack, k.what);
    }
}

TEST(GumpArt, WiderThanTheRowBufferIsDrawnWhole) {
    const int32_t w = kGumpRowBuffer + 500;
    const Gump g = MakeGump({w, 1}, {{{700, 0x0111}, {uint32_t(w - 700), 0x0222}}});
    Canvas c(w, 1, kBack);
    DrawGumpArt(SpanCopy, g.item(), c.surface(), {0, 0});
    for (int32_t x : {0, 699, 700, kGumpRowBuffer - 1, kGumpRowBuffer, w - 1})
        EXPECT_EQ(c.at(x, 0), x < 700 ? 0x0111 : 0x0222) << x;
    c.expectUnchangedOutside({0, 0, w, 1}, kBack, "wide art");
}

// Runs of every length about the points where a fill changes its way (in place, doubling copies,
// byte fills), cut by the clip at either end: each pixel of the run and none beside it.
TEST(GumpArt, LongRunsFillExactly) {
    for (uint16_t colour : {uint16_t(0x1234), uint16_t(0x2121)})
        for (uint32_t n : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 600u}) {
            const Gump g = MakeGump({int32_t(n) + 4, 1}, {{{2, 0x0111}, {n, colour}, {2, 0x0222}}});
            for (SpanHandler h : {SpanCopy, CopyPixels}) {
                Canvas c(int32_t(n) + 8, 1, kBack);
                const Rect clip{3, 0, int32_t(n) + 6, 1};
                DrawGumpArt(h, g.item(), c.surface().clipped(clip), {2, 0});
                for (int32_t x = 0; x < int32_t(n) + 8; ++x) {
                    const uint16_t want = x < 3 || x >= int32_t(n) + 6 ? kBack
                                          : x < 4                    ? 0x0111
                                          : x < int32_t(n) + 4       ? colour
                                                                     : 0x0222;
                    ASSERT_EQ(c.at(x, 0), want) << colour << " " << n << " " << x;
                }
            }
            std::vector<uint16_t> v(n + 2, kBack);
            FillPixels(v.data() + 1, n, colour);
            for (size_t i = 0; i < v.size(); ++i)
                ASSERT_EQ(v[i], i == 0 || i == n + 1 ? kBack : colour) << colour << " " << n << " " << i;
        }
}

TEST(GumpArt, RandomBytesNeverWriteOutsideTheClip) {
    std::mt19937 rng(7);
    const Rect clip{1, 1, 7, 6};
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> bytes(rng() % 64);
        for (uint8_t& b : bytes) b = uint8_t(rng() % 4 == 0 ? 0xFF : rng() % 8);
        GumpArtItem art{bytes.data(), uint32_t(bytes.size()), {int32_t(rng() % 12), int32_t(rng() % 10)}};
        Canvas c(8, 7, kBack);
        DrawGumpArt(CopyPixels, art, c.surface().clipped(clip), {int32_t(rng() % 5) - 2, int32_t(rng() % 5) - 2});
        c.expectUnchangedOutside(clip, kBack, "random item");
        (void)GumpArtPixel(art, {int32_t(rng() % 12), int32_t(rng() % 10)});
    }
}

TEST(GumpArt, PixelAtRunBoundaries) {
    const Gump g = MakeGump({6, 2}, {{{2, 0x0123}, {0, 0x7777}, {3, 0x0456}, {1, 0}}, {{6, 0x0789}}});
    const struct {
        Point p;
        uint16_t want;
    } cases[] = {{{0, 0}, 0x0123}, {{1, 0}, 0x0123}, {{2, 0}, 0x0456}, {{4, 0}, 0x0456}, {{5, 0}, 0},
                 {{5, 1}, 0x0789}, {{6, 0}, 0},      {{0, 2}, 0},      {{-1, 0}, 0},     {{0, -1}, 0}};
    for (const auto& k : cases) EXPECT_EQ(GumpArtPixel(g.item(), k.p), k.want) << k.p.x << ", " << k.p.y;
    EXPECT_EQ(GumpArtPixel({}, {0, 0}), 0);
}

TEST(GumpArt, TileRowRepeatsToTheClipsRightEdge) {
    // A 30-wide art whose first column is marked: copies start at 0, 30, 60 and 90, the last cut.
    const Gump g = GumpFromGrid({30, 1}, [](int32_t x, int32_t) { return uint16_t(x == 0 ? 0x7C00 : 0x0010); });
    for (int32_t start : {0, -3000}) {
        Canvas c(120, 3, kBack);
        TileGumpArtRow(g.item(), c.surface().clipped({0, 1, 100, 2}), {start, 1});
        for (int32_t x = 0; x < 100; ++x) EXPECT_EQ(c.at(x, 1), x % 30 == 0 ? 0x7C00 : 0x0010) << start << " " << x;
        c.expectUnchangedOutside({0, 1, 100, 2}, kBack, "tiled row");
    }
    Canvas c(40, 2, kBack);
    TileGumpArtRow(GumpArtItem{}, c.surface(), {0, 0});  // missing art: returns, draws nothing
    c.expectUnchangedOutside({}, kBack, "missing art");
}

// A tiling is the copies drawn one by one: with transparent pixels over the old ones, copies cut
// by the clip on every side, starts left of and above the clip, the ends cutting off copies, a
// row whose table entry lies outside the item, and none at all when an end is at the start.
TEST(GumpArt, TilingIsEachCopyDrawn) {
    Gump g = GumpFromGrid({7, 5}, Pattern);
    g.bytes[8] = 0xF0;  // row 2's offset far outside the item: skipped in every copy
    const struct {
        Point at;
        int64_t xEnd, yEnd;
        Rect clip;
    } cases[] = {{{0, 0}, INT32_MAX, INT32_MAX, {0, 0, 40, 30}},  {{3, 2}, INT32_MAX, INT32_MAX, {5, 4, 33, 27}},
                 {{-20, -13}, INT32_MAX, INT32_MAX, {1, 2, 39, 29}}, {{2, 1}, 23, 12, {0, 0, 40, 30}},
                 {{2, 6}, 30, 7, {4, 0, 31, 30}},                    {{9, 3}, 10, INT32_MAX, {0, 5, 40, 26}},
                 {{4, 4}, 4, INT32_MAX, {0, 0, 40, 30}},             {{4, 4}, INT32_MAX, 4, {0, 0, 40, 30}}};
    for (const auto& k : cases) {
        Canvas tiled(40, 30, kBack), copies(40, 30, kBack);
        TileGumpArt(g.item(), tiled.surface().clipped(k.clip), k.at, k.xEnd, k.yEnd);
        for (int64_t y = k.at.y; y < std::min<int64_t>(k.yEnd, 40); y += 5)
            for (int64_t x = k.at.x; x < std::min<int64_t>(k.xEnd, 50); x += 7)
                DrawGumpArt(SpanCopy, g.item(), copies.surface().clipped(k.clip), {int32_t(x), int32_t(y)});
        bool same = true;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) same &= tiled.at(x, y) == copies.at(x, y);
        EXPECT_TRUE(same) << k.at.x << ", " << k.at.y << " to " << k.xEnd << ", " << k.yEnd;
    }
    Canvas c(10, 10, kBack);
    TileGumpArt(GumpArtItem{}, c.surface(), {0, 0}, INT32_MAX, INT32_MAX);
    TileGumpArt(GumpArtItem{g.bytes.data(), uint32_t(g.bytes.size()), {0, 5}}, c.surface(), {0, 0}, 10, 10);
    c.expectUnchangedOutside({}, kBack, "missing or empty art");
}

// Through the data cache on a forged install: the sizes the tooltip frame requires, and a missing
// art that measures 0 x 0 and draws nothing.
TEST(GumpArt, ForgedGumpsThroughTheCache) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    g_settings = Settings{};
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    const Size want[] = {{4, 4}, {245, 4}, {4, 4}, {4, 244}, {240, 240}, {4, 244}, {4, 4}, {245, 4}, {4, 4}};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(GetGumpSize(3000 + i), want[i]) << 3000 + i;
    EXPECT_EQ(GetGumpSize(55555), Size{});
    EXPECT_EQ(GetGumpSize(-1), Size{});

    Bitmap16 target(60, 8);
    TileGumpRow({0, 2}, forge::kDemoFrameFirst + 4, target, {0, 0, 50, 8});
    EXPECT_NE(target.row(2)[0], 0);
    EXPECT_EQ(target.row(2)[50], 0);
    EXPECT_EQ(target.row(2)[0], GetGumpPixel(forge::kDemoFrameFirst + 4, {0, 0}));
    target = Bitmap16(60, 8);
    DrawGumpClipped(SpanCopy, 55555, {0, 0, 60, 8}, {0, 0}, target.pixels.data(), {60, 8});
    DrawGumpToBuffer(SpanCopy, 3004, {-200, -236}, target.pixels.data(), {60, 8});
    EXPECT_NE(target.row(3)[39], 0) << "the background tile's last rows";
    EXPECT_EQ(target.row(4)[39], 0);
    CDHDCache::shutdown();
    FileManager::shutdown();
}

}  // namespace
