// The test server's books and bulletin board (script "books"): on the ground by the player's
// start lie a read-only book of five pages, a writable book of twenty and a board. Using the
// read-only book (0x06) sends its header (0x93) and each page the client asks for (0x66 with
// 0xFFFF); the writable one sends its header, and every header and page the client sends back is
// decoded into the log. Using the board opens it (0x71 sub 0) and puts its messages in it (0x3C);
// sub 4 is answered with the summary (sub 1), sub 3 with the body (sub 2), a post (sub 5) becomes
// a new message, and a removal (sub 6) is done only for the poster's own message. Typed commands
// play the hostile cases:
//   "book cut"     a header cut short        "book many"    a page of 25 lines of 100 bytes
//   "board cut"    a summary cut short       "board orphan" a summary for an unknown message
//   "board long"   a body of 100 lines       "board raise"  sub 0 again for the open board
// Single-threaded; the world that joins it gives it its turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/commerce_book_files.h"

namespace testshard {

// The serials of the books and the board (the forged ones, or others where a world's other parts
// carry those).
struct BookSerials {
    uint32_t readBook = forge::kReadBookSerial, writeBook = forge::kWriteBookSerial, board = forge::kBoardSerial;
    uint32_t postOffset = 0;  // added to the forged posts' serials (and their parents')
};

class CommerceBookModel {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    // The player's serial (unused yet) and character name (the poster of its posts).
    CommerceBookModel(uint32_t player, std::string playerName, BookSerials serials = {});

    // The books and the board on the ground by the player's cell (0x1A each).
    std::vector<Message> Enter(int32_t x, int32_t y);
    // True when the message is one of these (out and log then hold the answers and lines).
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    // True when the typed text is one of the commands above.
    bool Command(const std::string& text, std::vector<Message>& out, Log& log);

    static Message BookHeader(uint32_t book, uint8_t writable, uint8_t editable, uint16_t pages,
                              const std::string& title, const std::string& author);
    static Message BookPage(uint32_t book, uint16_t page, const std::vector<std::string>& lines);
    static Message BoardOpen(uint32_t board, const std::string& name);
    static Message BoardSummary(uint32_t board, const forge::BoardPost& post);
    static Message BoardBody(uint32_t board, const forge::BoardPost& post);

    const std::vector<forge::BoardPost>& posts() const { return posts_; }
    // The writable book's pages as the client sent them (page 1 first).
    const std::vector<std::vector<std::string>>& written() const { return written_; }
    const std::string& writtenTitle() const { return title_; }

  private:
    void UseBoard(std::vector<Message>& out, Log& log);
    void BoardRequest(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);
    std::string name_;
    std::vector<forge::BoardPost> posts_;
    std::vector<std::vector<std::string>> written_;
    std::string title_ = "A Diary", author_;
    BookSerials serials_;
    uint32_t nextSerial_ = 0x40000380;
};

}  // namespace testshard
