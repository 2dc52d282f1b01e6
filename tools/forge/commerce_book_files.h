// The forged data of the book and bulletin-board windows: the book's gump art (510, its back and
// forward corners 511 and 512), the board (2170), its line icon (5411), reply boxes (55, 56, in
// the area of 5401), the message window's compose title and buttons (2179-2182), the page-turn
// sound 85, and what the test server's books and board hold (texts of a read-only book of five
// pages, a writable book of twenty, a board with a thread). Appended to an install already
// written, so the call stands after the gump and sound writers in WriteInstall.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kBookArt = 510;
constexpr int kBookArtWidth = 400, kBookArtHeight = 230, kBookCornerSize = 30;
constexpr uint32_t kBoardArt = 2170;
constexpr int kBoardArtWidth = 400, kBoardArtHeight = 350;
constexpr int kBoardIconSize = 14, kBoardBoxSize = 16;
constexpr uint32_t kBookSound = 85;
// The colour of every opaque pixel of one of these arts (the pages of 510 are kBookPageColour).
uint16_t BookBoardArtColour(uint32_t art);
constexpr uint16_t kBookPageColour = 0x7BDE;

std::vector<IndexedItem> BookBoardArtItems();
std::vector<IndexedItem> BookSoundItems();

// The test server's books and board (tools/testshard/commerce_book_model.h), on the ground near
// the player's start.
constexpr uint32_t kReadBookSerial = 0x40000300, kWriteBookSerial = 0x40000301, kBoardSerial = 0x40000302;
constexpr uint16_t kBookGraphic = 3873;  // the forged gem's art (a scroll would start a target)
constexpr uint16_t kBoardGraphic = 3648;  // the forged chest's art (a container)
constexpr uint16_t kReadBookPages = 5, kWriteBookPages = 20;
constexpr const char* kReadBookTitle = "A Tale of Two Towers";
constexpr const char* kReadBookAuthor = "Old Wren";
constexpr const char* kBoardName = "Town Notices";
// The lines of page n (1..5) of the read-only book.
std::vector<std::string> ReadBookPage(int page);

struct BoardPost {
    uint32_t serial = 0, parent = 0;
    std::string poster, subject, time;
    std::vector<std::string> body;
};
// The board's messages: two threads, the first with two replies.
std::vector<BoardPost> ForgedBoardPosts();

// The arts and the sound appended to the install's files.
bool WriteCommerceBookFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
