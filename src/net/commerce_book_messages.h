// The decoders of the book and bulletin-board messages from the server: the book header (0x93),
// book pages (0x66) and the board's sub-commands (0x71). They turn the bytes into plain records
// under the wire's bounds (every count stops at the message's end or a partial entry, every text
// at its zero, its length field or the message's end) and know nothing of the windows that
// show them: the book window (charwin/book_gump.h) and the board (dialogs/board/) handle them.
// The client's own book and board messages are built by packet_manager.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/message_dispatch.h"

namespace BookWire {
constexpr size_t kHeaderSize = 99;
constexpr size_t kTitleRoom = 60, kAuthorRoom = 30;  // with their zero
constexpr size_t kPageLines = 20, kLineRoom = 80;  // a page record's lines and a line's bytes
}  // namespace BookWire

struct BookHeaderMessage {
    uint32_t book = 0;
    uint8_t writable = 0, editable = 0;
    uint16_t pageCount = 0;
    std::string title;  // at most 59 characters
    std::string author;  // at most 29
};
// False (logged) when the message is cut.
bool DecodeBookHeader(MessageView message, BookHeaderMessage& out);

struct BookPageText {
    uint16_t page = 0;
    std::vector<std::string> lines;  // the first 20 of the page's lines, each at most 79 characters
};
struct BookPagesMessage {
    uint32_t book = 0;
    std::vector<BookPageText> pages;  // the pages that arrived whole enough to read their header
};
// False (logged) when not even the book and the page count are there; a list cut short keeps
// the pages (and the lines of the last page) read before the cut.
bool DecodeBookPages(MessageView message, BookPagesMessage& out);

namespace BoardWire {
constexpr uint8_t kOpen = 0, kSummary = 1, kBody = 2;  // from the server
constexpr uint8_t kRequestBody = 3, kRequestSummary = 4, kPost = 5, kRemove = 6;  // from the client
constexpr size_t kMaxBodyLines = 80;
constexpr size_t kBodyLineRoom = 80;  // a body line's bytes with its zero
}  // namespace BoardWire

struct BoardMessage {
    uint8_t sub = 0xFF;
    uint32_t board = 0, message = 0, parent = 0;
    std::string name;  // sub 0
    std::string poster, subject, time;  // subs 1 and 2, as sent (at most 255 bytes each)
    uint16_t body = 0, hue = 0;  // sub 2
    std::vector<std::pair<uint16_t, uint16_t>> layers;  // sub 2: graphic and hue
    std::vector<std::string> lines;  // sub 2: the first 80, each at most 79 characters
};
// False (logged) when the sub-command's fixed fields are cut or the sub-command is not one the
// server sends; lists stop at the message's end or a partial entry.
bool DecodeBulletinBoard(MessageView message, BoardMessage& out);
