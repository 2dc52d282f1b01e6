// Pictures of window size that are freed keep their memory for the next picture of the same
// size or down to half of it, for window work buffers (Bitmap16) and frame buffers
// (OwnedSurface16) alike: the new one starts zeroed like any other, larger and much smaller
// pictures do not take it, small pictures are never kept, and
// what is kept is bounded in bytes and in count however many pictures are freed at once.
#include "core/gfx/pixel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"

namespace {

// One kind of picture: made at a size, its pixels, freed.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<void>(int w, int h, uint16_t** pixels, size_t* count)> make;
};

const Kind kKinds[] = {
    {"Bitmap16",
     [](int w, int h, uint16_t** p, size_t* n) {
         auto b = std::make_shared<Bitmap16>(uint16_t(w), uint16_t(h));
         *p = b->pixels.data();
         *n = b->pixels.size();
         return std::shared_ptr<void>(b);
     }},
    {"OwnedSurface16",
     [](int w, int h, uint16_t** p, size_t* n) {
         auto s = std::make_shared<OwnedSurface16>(Size{w, h});
         *p = s->data();
         *n = s->count();
         return std::shared_ptr<void>(s);
     }},
};

TEST(PixelMemory, FreedScreenPictureIsReusedZeroedUpToHalfItsSize) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ReleaseKeptPixelMemory();
        uint16_t* first = nullptr;
        size_t n = 0;
        std::shared_ptr<void> screen = kind.make(640, 480, &first, &n);
        ASSERT_EQ(n, size_t(640) * 480);
        std::fill(first, first + n, uint16_t{0x7fff});
        screen.reset();
        EXPECT_EQ(KeptPixelBytes(), size_t(640) * 480 * 2);

        uint16_t* p = nullptr;
        std::shared_ptr<void> larger = kind.make(480, 641, &p, &n);  // a larger one leaves it alone
        std::shared_ptr<void> quarter = kind.make(320, 240, &p, &n);  // and so does one under half
        EXPECT_EQ(KeptPixelBytes(), size_t(640) * 480 * 2);
        std::shared_ptr<void> again = kind.make(640, 480, &p, &n);
        EXPECT_EQ(p, first);
        EXPECT_EQ(KeptPixelBytes(), 0u);
        EXPECT_EQ(std::count(p, p + n, uint16_t{0}), 640 * 480);

        std::fill(p, p + n, uint16_t{0x7fff});
        again.reset();
        std::shared_ptr<void> shorter = kind.make(640, 300, &p, &n);  // a list window of fewer rows
        EXPECT_EQ(p, first);
        ASSERT_EQ(n, size_t(640) * 300);
        EXPECT_EQ(std::count(p, p + n, uint16_t{0}), 640 * 300);
        EXPECT_EQ(KeptPixelBytes(), 0u);
        shorter.reset();  // kept whole: its bytes are the allocation's, not the last picture's
        EXPECT_EQ(KeptPixelBytes(), size_t(640) * 480 * 2);
        ReleaseKeptPixelMemory();

        std::shared_ptr<void> glyph = kind.make(12, 14, &p, &n);
        glyph.reset();  // small pictures are never kept
        EXPECT_EQ(KeptPixelBytes(), 0u);
    }
}

// A frame buffer made again at its own size (a rebuilt draw context) keeps its memory, zeroed; a
// surface moved from is empty, and the one moved over gives its memory back.
TEST(PixelMemory, FrameBufferResizeAndMovesKeepNoStalePicture) {
    ReleaseKeptPixelMemory();
    OwnedSurface16 frame(Size{800, 600});
    uint16_t* memory = frame.data();
    std::fill(memory, memory + frame.count(), uint16_t{0x1234});
    frame.resize({800, 600});
    EXPECT_EQ(frame.data(), memory);
    EXPECT_EQ(std::count(frame.data(), frame.data() + frame.count(), uint16_t{0}), 800 * 600);

    OwnedSurface16 taken(std::move(frame));
    EXPECT_TRUE(frame.size().empty());
    EXPECT_FALSE(frame.view().valid());
    taken = OwnedSurface16{};
    EXPECT_TRUE(taken.size().empty());
    EXPECT_EQ(KeptPixelBytes(), size_t(800) * 600 * 2);
}

TEST(PixelMemory, WhatIsKeptIsBounded) {
    ReleaseKeptPixelMemory();
    {
        std::vector<Bitmap16> many;
        for (int i = 0; i < 12; ++i) many.emplace_back(800, 600);  // 11 MB
    }
    EXPECT_GT(KeptPixelBytes(), 0u);
    EXPECT_LE(KeptPixelBytes(), kMaxKeptPixelBytes);
    ReleaseKeptPixelMemory();
    EXPECT_EQ(KeptPixelBytes(), 0u);
    {
        std::vector<Bitmap16> controls;  // small enough that only the count bounds them
        for (int i = 0; i < 100; ++i) controls.emplace_back(50, 50);
    }
    EXPECT_EQ(KeptPixelBytes(), kMaxKeptPictures * 50 * 50 * 2);
    ReleaseKeptPixelMemory();
}

}  // namespace

// An empty picture (a font's blank glyph is 0 x 0) has nothing to clear: under the sanitizers
// clearing it passed a null pointer to memset.
TEST(PixelMemory, AnEmptyPictureTakesNothing) {
    EXPECT_TRUE(TakePixelMemory(0).empty());
    Bitmap16 blank(0, 0);
    EXPECT_TRUE(blank.pixels.empty());
}
