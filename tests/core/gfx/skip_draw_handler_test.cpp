/*
 * Draws run-length art and compares the canvas, pixel by pixel, with expectations worked out
 * separately. Items come from a pattern through the forge encoder, from hand-written words or from
 * random bytes; SDH::draw walks their rows and hands the runs to a span handler such as
 * CopyPixels. The later tests look art up by id through the file manager and the cache, over a
 * forged install. A test that replaces art files must write them before it calls Start, so that
 * the cache starts on the changed files.
 */
#include "core/gfx/skip_draw_handler.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/art_files.h"
#include "forge/forge.h"
#include "support/canvas.h"
#include "support/forged_install.h"

namespace {

using mvtest::Canvas;
namespace SDH = SkipDrawHandler;

// Neither 0 nor a colour the pattern draws, so an untouched pixel differs both from a drawn one
// and from a 0 written by mistake.
constexpr uint16_t kBack = 0x0001;

// The item points into the vector and copies nothing, so the vector must outlive every use of the
// item.
ArtItem Item(const std::vector<uint8_t>& bytes) { return {bytes.data(), uint32_t(bytes.size())}; }

// Gaps at the start, in the middle and at the end of rows, and a row with no run at all.
uint16_t Pattern(int x, int y) {
    // In a 7-wide item row 0 has gaps at 0 and 3, so its runs cover columns 1-2 and 4-6; row 1 has
    // gaps at 0, 2 and 6 and so ends in one.
    if (y == 2 || (x + y) % 4 == 3 || x == 0) return 0;
    // For x below 32 the value names its coordinates, so a pixel taken from the wrong place shows:
    // (5, 4) gives 0x100 + 128 + 5 = 0x185. It is never 0, which stands for a gap.
    return uint16_t(0x100 + y * 32 + x);
}

struct ClipCase {
    const char* what;
    Point at;
    Rect clip;
};

TEST(RunLengthArt, DrawsInsideTheClipOnly) {
    const int w = 7, h = 5;
    const std::vector<uint8_t> bytes = forge::EncodeRunLengthArt(w, h, Pattern);
    // Right and bottom edges are exclusive: {2, 1, 3, 2} holds one pixel and {4, 4, 9, 4} none.
    // The far positions test the arithmetic, as INT_MAX - 2 plus the width of 7 does not fit in an
    // int.
    const ClipCase cases[] = {
        {"inside", {2, 1}, {0, 0, 12, 9}},
        {"left and top cut", {-3, -2}, {0, 0, 12, 9}},
        {"right and bottom cut", {8, 6}, {0, 0, 12, 9}},
        {"clip inside the art", {1, 1}, {3, 2, 6, 5}},
        {"clip reaches outside the target", {4, 3}, {-5, -5, 50, 50}},
        {"one pixel clip", {0, 0}, {2, 1, 3, 2}},
        {"empty clip", {0, 0}, {4, 4, 9, 4}},
        {"wholly right", {12, 0}, {0, 0, 12, 9}},
        {"far left", {INT_MIN + 1, INT_MIN + 1}, {0, 0, 12, 9}},
        {"far right", {INT_MAX - 2, 0}, {0, 0, 12, 9}},
    };
    for (const ClipCase& k : cases) {
        Canvas c(12, 9, kBack);
        SDH::draw(CopyPixels, Item(bytes), c.surface().clipped(k.clip), k.at);
        // A clip may reach past the canvas, so the expectation uses the common part: {-5, -5, 50,
        // 50} becomes {0, 0, 12, 9}.
        const Rect clip = k.clip.intersect({0, 0, 12, 9});
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                // Subtracted in 64 bits because 11 - (INT_MIN + 1) overflows an int.
                const int64_t ax = int64_t(x) - k.at.x, ay = int64_t(y) - k.at.y;
                uint16_t want = kBack;
                // The range tests come first, so the narrowing to int loses nothing; a gap in the
                // pattern keeps the background.
                if (clip.contains({x, y}) && ax >= 0 && ay >= 0 && ax < w && ay < h && Pattern(int(ax), int(ay)))
                    want = Pattern(int(ax), int(ay));
                EXPECT_EQ(c.at(x, y), want) << k.what << " at " << x << ", " << y;
            }
        c.expectUnchangedOutside(clip, kBack, k.what);
    }
}

// A clip that holds the whole item draws what the unclipped form draws, the last row included.
TEST(RunLengthArt, ClippedToAWholeItemEqualsUnclipped) {
    const std::vector<uint8_t> bytes = forge::EncodeRunLengthArt(7, 5, Pattern);
    Canvas a(10, 8, kBack), b(10, 8, kBack);
    SDH::setTarget(a.surface());
    SDH::drawUnclipped(CopyPixels, Item(bytes), {1, 2});
    SDH::setTarget(b.surface());
    // The clip is exactly the item's rectangle: 7 x 5 at (1, 2) ends at 8 and 7.
    SDH::drawClipped(CopyPixels, Item(bytes), {1, 2, 8, 7}, {1, 2});
    // The target is shared state and both canvases are local, so it is cleared before they go out
    // of scope.
    SDH::setTarget({});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(a.at(x, y), b.at(x, y)) << x << ", " << y;
    // Canvas (6, 6) less the position (1, 2) is art pixel (5, 4), which is in a run. Comparing the
    // two canvases alone would also pass if both forms dropped the last row.
    EXPECT_EQ(b.at(6, 6), Pattern(5, 4)) << "last row";
}

TEST(RunLengthArt, RunAcrossTheClipIsOneCall) {
    const std::vector<uint8_t> bytes = forge::SolidRunLengthArt(20, 1, 0x0300);
    // Static because a lambda must capture nothing to convert to a SpanHandler; it is cleared
    // since it keeps its contents when the test is repeated.
    static std::vector<int> s_counts;
    s_counts.clear();
    SpanHandler record = [](uint16_t* t, const uint16_t* s, int n) {
        s_counts.push_back(n);
        return CopyPixels(t, s, n);
    };
    Canvas c(30, 1, kBack);
    // The 20-pixel run meets columns 5 to 11, so the handler must be called once with 12 - 5 = 7
    // pixels.
    SDH::draw(record, Item(bytes), c.surface().clipped({5, 0, 12, 1}), {0, 0});
    EXPECT_EQ(s_counts, std::vector<int>{7});
    EXPECT_EQ(c.at(5, 0), 0x0300);
    EXPECT_EQ(c.at(11, 0), 0x0300);
    c.expectUnchangedOutside({5, 0, 12, 1}, kBack, "one run");
}

// Hand-made items: header, width, height, row offsets, then runs.
std::vector<uint8_t> Raw(uint16_t w, uint16_t h, std::vector<uint16_t> offsets, std::vector<uint16_t> runs) {
    // Row offsets count 16-bit words from the end of the offset table. Nothing here ties their
    // number to h, which lets a test build a table shorter than the height claims.
    ByteWriter b;
    b.u32le(0), b.u16le(w), b.u16le(h);
    for (uint16_t o : offsets) b.u16le(o);
    for (uint16_t r : runs) b.u16le(r);
    return b.take();
}

TEST(RunLengthArt, DamagedItemsDrawWhatIsThere) {
    const uint16_t A = 0x0A0A, B = 0x0B0B, U = kBack;
    struct Case {
        const char* what;
        std::vector<uint8_t> item;
        std::vector<uint16_t> row0, row1;
    };
    // A row is pairs of skip and count, each followed by its pixels, and 0, 0 ends it. In "good"
    // row 0 takes six words, so row 1 has offset 6; where both offsets are 0 the rows share their
    // runs. "Second skip past the width" draws A at column 0, then skips from 1 to 10, past the
    // width of 4. With 300 rows the table alone needs 600 bytes, so nothing is drawn.
    const Case cases[] = {
        {"good", Raw(4, 2, {0, 6}, {1, 2, A, A, 0, 0, 0, 4, B, B, B, B, 0, 0}), {U, A, A, U}, {B, B, B, B}},
        {"run past the width is cut", Raw(4, 2, {0, 0}, {2, 5, A, B, A, B, A, 0, 0}), {U, U, A, B}, {U, U, A, B}},
        {"skip past the width ends the row", Raw(4, 2, {0, 0}, {0xFFFF, 2, A, A, 0, 0}), {U, U, U, U}, {U, U, U, U}},
        {"second skip past the width", Raw(4, 2, {0, 0}, {0, 1, A, 9, 1, B, 0, 0}), {A, U, U, U}, {A, U, U, U}},
        {"count past the item's end", Raw(4, 2, {0, 0}, {0, 0xFFFF, A, B}), {A, B, U, U}, {A, B, U, U}},
        {"row offset past the end", Raw(4, 2, {0, 0x7000}, {0, 1, A, 0, 0}), {A, U, U, U}, {U, U, U, U}},
        {"row without its end marker", Raw(4, 2, {0, 0}, {1, 1, B}), {U, B, U, U}, {U, B, U, U}},
        {"row table longer than the item", Raw(4, 300, {0, 0}, {0, 1, A}), {U, U, U, U}, {U, U, U, U}},
        {"header only", Raw(4, 2, {}, {}), {U, U, U, U}, {U, U, U, U}},
        {"cut inside the header", std::vector<uint8_t>{0, 0, 0, 0, 4, 0, 2}, {U, U, U, U}, {U, U, U, U}},
    };
    for (const Case& k : cases) {
        Canvas c(4, 2, kBack);
        SDH::draw(CopyPixels, Item(k.item), c.surface(), {0, 0});
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(c.at(x, 0), k.row0[size_t(x)]) << k.what << " row 0 column " << x;
            EXPECT_EQ(c.at(x, 1), k.row1[size_t(x)]) << k.what << " row 1 column " << x;
        }
        c.expectUnchangedOutside({0, 0, 4, 2}, kBack, k.what);
    }
}

TEST(RunLengthArt, RandomBytesNeverWriteOutsideTheClip) {
    // A fixed seed makes a failing item come up again on the next run.
    std::mt19937 rng(11);
    // Leaves a border one pixel wide on each side of the 8 x 7 canvas, where a stray write would
    // show.
    const Rect clip{1, 1, 7, 6};
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> bytes = Raw(uint16_t(rng() % 12), uint16_t(rng() % 8), {}, {});
        // These bytes serve as row table and runs alike. About a quarter are 0xFF, which make huge
        // offsets, skips and counts; the rest are 0 to 5, small enough to form believable runs.
        for (int n = int(rng() % 48); n > 0; --n) bytes.push_back(uint8_t(rng() % 4 == 0 ? 0xFF : rng() % 6));
        Canvas c(8, 7, kBack);
        SDH::draw(CopyPixels, Item(bytes), c.surface().clipped(clip), {int(rng() % 5) - 2, int(rng() % 5) - 2});
        c.expectUnchangedOutside(clip, kBack, "random item");
        (void)SDH::pixelAt(Item(bytes), {int(rng() % 12), int(rng() % 8)});
    }
}

TEST(RunLengthArt, PixelAt) {
    const uint16_t A = 0x0A0A, B = 0x0B0B, C = 0x0C0C;
    // A skip counts from the end of the run before it: A and B fill columns 1 and 2, and the next
    // skip of 2 puts C at 3 + 2 = 5. Row 0 takes nine words, hence the offset 9.
    const std::vector<uint8_t> item = Raw(8, 2, {0, 9}, {1, 2, A, B, 2, 1, C, 0, 0, 0, 1, 0, 0, 0});
    const struct {
        Point p;
        uint16_t want;
    } cases[] = {{{0, 0}, 0}, {{1, 0}, A}, {{2, 0}, B},  {{3, 0}, 0}, {{5, 0}, C},  {{6, 0}, 0},  {{7, 0}, 0},
                 {{0, 1}, 0}, {{1, 1}, 0}, {{-1, 0}, 0}, {{0, 2}, 0}, {{1, -1}, 0}, {{100, 0}, 0}};
    // Row 1 is one run whose pixel is 0: inside a run, a 0 pixel is the pixel.
    for (const auto& k : cases) EXPECT_EQ(SDH::pixelAt(Item(item), k.p), k.want) << k.p.x << ", " << k.p.y;
    EXPECT_EQ(SDH::pixelAt({}, {1, 0}), 0);
    EXPECT_EQ(SDH::size(Item(item)), (Size{8, 2}));
    // A height whose row table does not fit in the item gives the empty size, not the 4 x 300 of
    // the header.
    EXPECT_EQ(SDH::size(Item(Raw(4, 300, {0}, {}))), Size{});
}

// SetUp makes the install but starts nothing, which leaves a test room to change files before
// Start. TearDown also runs after a failed assertion, so both shutdowns must accept that Start was
// never called.
class ForgedArt : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(install_.ok()); }
    void Start() {
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
    }
    void TearDown() override {
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    // Copies the art out so that it can be compared by value; a missing item becomes an empty
    // vector.
    static std::vector<uint8_t> Bytes(ArtItem a) {
        return a ? std::vector<uint8_t>(a.bytes, a.bytes + a.length) : std::vector<uint8_t>{};
    }
    mvtest::ForgedInstall install_{mvtest::ForgedInstall::Access::Writable};  // a test replaces the art
};

// Land ids only: an item id keeps its low 14 bits, and a damaged or missing tile gives tile 0.
TEST_F(ForgedArt, ArtOrDefaultIsLandArtOnly) {
    // Land art 2 too short for a diamond.
    std::vector<forge::IndexedItem> items = forge::ArtItems();
    // One 16-bit pixel short is enough to make the tile damaged.
    for (forge::IndexedItem& it : items)
        if (it.id == 2) it.bytes.resize(forge::LandArtBytes(0).size() - 2);
    std::vector<uint8_t> index, data;
    forge::BuildIndexed(forge::kArtRecords, items, index, data);
    ASSERT_TRUE(forge::WriteFile(install_.where("artidx.mul"), index, nullptr));
    ASSERT_TRUE(forge::WriteFile(install_.where("art.mul"), data, nullptr));
    Start();
    const std::vector<uint8_t> land0 = forge::ForgedArt(0), land3 = forge::ForgedArt(3);
    ASSERT_EQ(land0.size(), kLandArtBytes);
    // The low 14 bits pick the tile: 0x4003 and 0x8003 both give 3, while 0x4002 gives the damaged
    // 2 and so falls back to tile 0.
    const struct {
        int32_t id;
        const std::vector<uint8_t>& want;
    } cases[] = {{3, land3},      {0x4003, land3}, {0x8003, land3}, {2, land0},
                 {0x4002, land0}, {5, land0},      {0x3FFF, land0}};
    for (const auto& k : cases) EXPECT_TRUE(Bytes(GetArtOrDefault(k.id)) == k.want) << std::hex << k.id;
    // GetArt has no fallback: an id without art gives an empty item.
    EXPECT_FALSE(GetArt(-1));
    EXPECT_FALSE(GetArt(0x7000));
}

// The cursor arts carry their hot spot as markers in row 0 and column 0.
TEST_F(ForgedArt, CursorMarkersGiveTheHotSpot) {
    Start();
    for (uint32_t id = forge::kCursorArtFirst; id < forge::kCursorArtFirst + forge::kCursorArtCount; ++id) {
        const ArtItem a = GetArt(int32_t(id));
        const Size s = SDH::size(a);
        ASSERT_FALSE(s.empty()) << id;
        // -1 means no marker was found, and CursorHotSpot must say the same for an art without
        // one.
        int hx = -1, hy = -1;
        for (int x = 0; x < s.width && hx < 0; ++x)
            if (SDH::pixelAt(a, {x, 0}) == forge::kHotSpotMarker) hx = x;
        for (int y = 0; y < s.height && hy < 0; ++y)
            if (SDH::pixelAt(a, {0, y}) == forge::kHotSpotMarker) hy = y;
        EXPECT_EQ(hx, forge::CursorHotSpot(id).x) << id;
        EXPECT_EQ(hy, forge::CursorHotSpot(id).y) << id;
        if (hx >= 0) {
            // pixelAt gives 0 for a gap too, so a marker of 0 could not be told from a transparent
            // pixel.
            EXPECT_NE(SDH::pixelAt(a, {hx, 0}), 0);
        }
    }
    EXPECT_TRUE(GetArt(int32_t(forge::kCensorArt)));
}

}  // namespace
