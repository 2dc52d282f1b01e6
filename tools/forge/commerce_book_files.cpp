/*
 * Makes the gump arts of the book and board windows, one short sound, and the fixed texts of a
 * book and a board. The art builder takes its main colours from BookBoardArtColour, so a caller
 * can look up what was drawn; the book's pages and the board's list area have colours of their
 * own. WriteCommerceBookFiles appends the arts first and touches the sound files only if that
 * worked. The page and post texts are only returned to callers, not written to a file here.
 */
#include "forge/commerce_book_files.h"

#include "core/files/byte_reader.h"
#include "forge/art_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

// Masks each channel to five bits, so 33 would wrap to 1; callers keep to 0..31.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

IndexedItem Solid(uint32_t id, int w, int h, uint16_t colour) {
    return {id, EncodeGumpArt(w, h, [colour](int, int) { return colour; }), uint32_t(w) << 16 | uint32_t(h)};
}

// A 40-byte name field, then 900 16-bit samples of a square wave. The sign flips every 6 samples,
// starting low, which makes 75 whole waves; the cast stores -1200 as 0xFB50.
std::vector<uint8_t> SoundBytes(uint32_t id) {
    ByteWriter w;
    w.fixedString("book" + std::to_string(id) + ".wav", 40);
    for (int i = 0; i < 900; ++i) w.u16le(static_cast<uint16_t>(((i / 6) & 1) ? 1200 : -1200));
    return w.take();
}

}  // namespace

// An id outside the list gets the same near-black as 5401, so the result does not show whether an
// id is known.
uint16_t BookBoardArtColour(uint32_t art) {
    switch (art) {
        case kBookArt: return Rgb(12, 6, 3);  // the cover; the pages are kBookPageColour
        case kBookArt + 1: return Rgb(20, 4, 4);
        case kBookArt + 2: return Rgb(4, 20, 4);
        case kBoardArt: return Rgb(14, 10, 5);
        case 5401: return Rgb(1, 1, 1);
        case 5411: return Rgb(26, 26, 8);
        case 55: return Rgb(8, 8, 26);
        case 56: return Rgb(8, 26, 26);
        case 2179: return Rgb(18, 12, 12);
        case 2180: return Rgb(6, 18, 6);
        case 2181: return Rgb(22, 6, 6);
        case 2182: return Rgb(6, 6, 22);
        default: return Rgb(1, 1, 1);
    }
}

std::vector<IndexedItem> BookBoardArtItems() {
    std::vector<IndexedItem> items;
    const uint16_t cover = BookBoardArtColour(kBookArt);
    items.push_back({kBookArt,
                     EncodeGumpArt(kBookArtWidth, kBookArtHeight,
                                   [cover](int x, int y) {
                                       // The left page covers x 30 to 199 and the right one 216 to
                                       // 387, both y 24 to 221. The 16 columns between them keep
                                       // the cover colour as a spine.
                                       const bool page = y >= 24 && y < kBookArtHeight - 8 &&
                                                         ((x >= 30 && x < 200) || (x >= 216 && x < 388));
                                       return page ? kBookPageColour : cover;
                                   }),
                     uint32_t(kBookArtWidth) << 16 | uint32_t(kBookArtHeight)});
    for (uint32_t id : {kBookArt + 1, kBookArt + 2})
        items.push_back(Solid(id, kBookCornerSize, kBookCornerSize, BookBoardArtColour(id)));
    // The board: a frame with a lighter list area (109..354 x 159..324).
    const uint16_t board = BookBoardArtColour(kBoardArt);
    items.push_back({kBoardArt,
                     EncodeGumpArt(kBoardArtWidth, kBoardArtHeight,
                                   [board](int x, int y) {
                                       // The lighter area reaches four pixels beyond the list on
                                       // every side, so the list's edge never touches the frame
                                       // colour.
                                       const bool list = x >= 105 && x <= 358 && y >= 155 && y <= 328;
                                       // This colour is fixed here; BookBoardArtColour(kBoardArt)
                                       // answers for the frame only.
                                       return list ? Rgb(24, 22, 16) : board;
                                   }),
                     uint32_t(kBoardArtWidth) << 16 | uint32_t(kBoardArtHeight)});
    items.push_back(Solid(5401, kBoardBoxSize, kBoardBoxSize, BookBoardArtColour(5401)));
    items.push_back(Solid(5411, kBoardIconSize, kBoardIconSize, BookBoardArtColour(5411)));
    // Arts 55 and 56 (the folding signs) are the bill lines' + and - (commerce_files.cpp).
    items.push_back(Solid(2179, 100, 20, BookBoardArtColour(2179)));
    for (uint32_t id : {2180u, 2181u, 2182u}) items.push_back(Solid(id, 50, 20, BookBoardArtColour(id)));
    return items;
}

std::vector<IndexedItem> BookSoundItems() { return {{kBookSound, SoundBytes(kBookSound), 0}}; }

// Pages count from 1; 0 and anything above 5 give an empty list.
std::vector<std::string> ReadBookPage(int page) {
    switch (page) {
        case 1: return {"Once there were", "two towers by", "the grey river."};
        case 2: return {"The west tower", "kept the lamps."};
        case 3: return {"The east tower", "kept the bells,", "and the keepers", "never spoke."};
        case 4: return {"One winter the", "river froze."};
        case 5: return {"They met on the ice.", "The end."};
        default: return {};
    }
}

// A parent of 0 starts a thread, and a reply carries the serial of the post it answers. Each
// parent stands before its replies.
std::vector<BoardPost> ForgedBoardPosts() {
    return {
        {0x40000310, 0, "Mayor Hale", "Market day moved", "Day 3", {"The market is held", "on the fourth day", "this month."}},
        {0x40000311, 0x40000310, "Tess", "RE: Market day moved", "Day 3", {"Thank you!"}},
        {0x40000312, 0x40000310, "Bram", "RE: Market day moved", "Day 4", {"And the fish stall?"}},
        {0x40000313, 0, "Guard Captain", "Wolves at the gate", "Day 5", {"Keep the gate shut", "after dark."}},
    };
}

bool WriteCommerceBookFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    if (!AppendGumpArtItems(installDir, cdClientDir, BookBoardArtItems(), error)) return false;
    // Both sound files follow the answer for sound.mul, so the index and its data always land in
    // the same folder. Without a CD client folder that is the install folder.
    const std::string dir = !cdClientDir.empty() && IsCdOnlyFile("sound.mul") ? cdClientDir : installDir;
    return AppendIndexedFile(Join(dir, "soundidx.mul"), Join(dir, "sound.mul"), BookSoundItems(), error);
}

}  // namespace forge
