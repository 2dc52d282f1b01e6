/*
 * Builds and answers a game client's messages about two books and a bulletin board, keeping the
 * posts, the written pages and the book's title in memory. Receive picks the work by the message's
 * first byte and hands board traffic to BoardRequest, which looks up, adds or erases entries in
 * posts_. Answers are appended to out and readable lines to log; nothing is sent from here. The
 * static builders depend on their arguments alone, so Command can reuse them for odd or shortened
 * messages. Lists are built from posts_ at the moment of use, so a new or removed post shows the
 * next time the board is opened.
 */
#include "testshard/commerce_book_model.h"

#include <algorithm>
#include <cstdio>

#include "core/files/byte_reader.h"

namespace testshard {

namespace {

constexpr uint8_t kUse = 0x06, kWorldItem = 0x1A, kDeleteObject = 0x1D, kContainerContents = 0x3C;
constexpr uint8_t kPages = 0x66, kBoard = 0x71, kHeader = 0x93;
constexpr uint16_t kMessageGraphic = forge::kBookGraphic;

// Starts a message whose bytes 1 and 2 hold its length. The zero is only a placeholder: the
// message has to go through Finish, or the length stays 0.
ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}
CommerceBookModel::Message Finish(ByteWriter& w) {
    // The length counts the whole message, id and length field included, so this must run after
    // the last byte is written. It is 16 bits wide and would wrap above 65535 bytes.
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
    return buf;
}
// A length byte that counts the zero, the text and its zero.
void Counted(ByteWriter& w, const std::string& s) {
    // The cut at 254 keeps size + 1 within one byte. "Lost" is written as 5, its four letters and
    // a zero; a text of 300 bytes as 255, its first 254 bytes and a zero.
    const std::string t = s.substr(0, 254);
    w.u8(uint8_t(t.size() + 1));
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.u8(0);
}
// A printable copy of a client's text for the log.
std::string Printable(const std::string& s) {
    std::string out;
    // Bytes from 128 up also become '?': they are negative where char is signed and fail the first
    // test, and fail the second where it is unsigned.
    for (char c : s) out.push_back(c >= 32 && c < 127 ? c : '?');
    return out;
}

}  // namespace

// Members are initialised in the order the class declares them, so name_ already holds the moved
// name when author_ copies it. Reading playerName for author_ would find a moved-from string.
// written_ starts with one empty entry for each page.
CommerceBookModel::CommerceBookModel(uint32_t, std::string playerName, BookSerials serials)
    : name_(std::move(playerName)), posts_(forge::ForgedBoardPosts()),
      written_(forge::kWriteBookPages), author_(name_), serials_(serials) {
    for (forge::BoardPost& p : posts_) {
        p.serial += serials_.postOffset;
        // A parent of 0 means the post replies to nothing and has to stay 0. The others move by
        // the same offset as the serials, so replies still point at their posts.
        if (p.parent) p.parent += serials_.postOffset;
    }
}

// Takes the player's cell and places the three objects around it: for 100,200 the read-only book
// lies at 101,200, the writable one at 101,201 and the board at 99,200.
std::vector<CommerceBookModel::Message> CommerceBookModel::Enter(int32_t x_, int32_t y_) {
    std::vector<Message> out;
    auto item = [&](uint32_t serial, uint16_t graphic, int32_t x, int32_t y) {
        ByteWriter w = Variable(kWorldItem);
        w.u32be(serial);
        w.u16be(graphic);
        w.u16be(uint16_t(x));
        w.u16be(uint16_t(y));
        w.u8(0);
        out.push_back(Finish(w));
    };
    item(serials_.readBook, forge::kBookGraphic, x_ + 1, y_);
    item(serials_.writeBook, forge::kBookGraphic, x_ + 1, y_ + 1);
    item(serials_.board, forge::kBoardGraphic, x_ - 1, y_);
    return out;
}

// This message has no length field, so it is taken without Finish, which would overwrite the first
// two bytes of the book's serial.
CommerceBookModel::Message CommerceBookModel::BookHeader(uint32_t book, uint8_t writable, uint8_t editable,
                                                         uint16_t pages, const std::string& title,
                                                         const std::string& author) {
    ByteWriter w;
    w.u8(kHeader);
    w.u32be(book);
    w.u8(writable);
    w.u8(editable);
    w.u16be(pages);
    w.fixedString(title, 60);
    w.fixedString(author, 30);
    return w.take();
}

// Carries exactly one page. The line count goes ahead of the text and each line ends with a zero,
// so a line must not contain a zero itself or the reader would count one line too many.
CommerceBookModel::Message CommerceBookModel::BookPage(uint32_t book, uint16_t page,
                                                       const std::vector<std::string>& lines) {
    ByteWriter w = Variable(kPages);
    w.u32be(book);
    w.u16be(1);
    w.u16be(page);
    w.u16be(uint16_t(lines.size()));
    for (const std::string& l : lines) {
        w.bytes(reinterpret_cast<const uint8_t*>(l.data()), l.size());
        w.u8(0);
    }
    return Finish(w);
}

CommerceBookModel::Message CommerceBookModel::BoardOpen(uint32_t board, const std::string& name) {
    ByteWriter w = Variable(kBoard);
    w.u8(0);
    w.u32be(board);
    w.bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    w.u8(0);
    return Finish(w);
}

// Unlike the body, the summary names the parent post, which is how the client can learn what a
// message replies to.
CommerceBookModel::Message CommerceBookModel::BoardSummary(uint32_t board, const forge::BoardPost& post) {
    ByteWriter w = Variable(kBoard);
    w.u8(1);
    w.u32be(board);
    w.u32be(post.serial);
    w.u32be(post.parent);
    Counted(w, post.poster);
    Counted(w, post.subject);
    Counted(w, post.time);
    return Finish(w);
}

CommerceBookModel::Message CommerceBookModel::BoardBody(uint32_t board, const forge::BoardPost& post) {
    ByteWriter w = Variable(kBoard);
    w.u8(2);
    w.u32be(board);
    w.u32be(post.serial);
    Counted(w, post.poster);
    Counted(w, post.subject);
    Counted(w, post.time);
    w.u16be(400);
    w.u16be(0);
    w.u8(0);
    // The line count is a single byte, so lines past 255 are dropped. Count and loop share n: with
    // 300 lines the byte says 255 and 255 lines follow.
    const size_t n = std::min<size_t>(post.body.size(), 255);
    w.u8(uint8_t(n));
    for (size_t i = 0; i < n; ++i) Counted(w, post.body[i]);
    return Finish(w);
}

// Sends the opening message ahead of the contents, which refer to the board as their container.
// Only serials go out here; subject and text follow when the client asks for them with sub 4 or 3.
void CommerceBookModel::UseBoard(std::vector<Message>& out, Log& log) {
    out.push_back(BoardOpen(serials_.board, forge::kBoardName));
    ByteWriter w = Variable(kContainerContents);
    w.u16be(uint16_t(posts_.size()));
    for (size_t i = 0; i < posts_.size(); ++i) {
        w.u32be(posts_[i].serial);
        w.u16be(kMessageGraphic);
        w.u8(0);
        w.u16be(1);
        // The index spreads the messages out: the first lies at x 10, the third at x 12.
        w.u16be(uint16_t(10 + i));
        w.u16be(10);
        w.u32be(serials_.board);
        w.u16be(0);
    }
    out.push_back(Finish(w));
    log.push_back("board: use: 0x71 sub 0 \"" + std::string(forge::kBoardName) + "\", 0x3C with " +
                  std::to_string(posts_.size()) + " messages");
}

// Every sub-command shares the first 12 bytes: id, length, sub, board and one more serial. They
// are read before the switch, so anything shorter is dropped whatever its sub.
void CommerceBookModel::BoardRequest(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    ByteReader r(data, size);
    r.skip(3);
    const uint8_t sub = r.u8();
    const uint32_t board = r.u32be();
    const uint32_t second = r.u32be();
    if (r.error()) {
        log.push_back("board: 0x71 cut at " + std::to_string(size) + " bytes: skipped");
        return;
    }
    // The pointer goes into posts_ and is good only until a post is added or erased.
    auto find = [&](uint32_t serial) -> forge::BoardPost* {
        for (forge::BoardPost& p : posts_)
            if (p.serial == serial) return &p;
        return nullptr;
    };
    switch (sub) {
        case 3:
        case 4: {
            forge::BoardPost* p = find(second);
            if (board != serials_.board || !p) {
                log.push_back("board: sub " + std::to_string(sub) + " for " + Hex(second) + ": no such message");
                return;
            }
            out.push_back(sub == 4 ? BoardSummary(board, *p) : BoardBody(board, *p));
            log.push_back("board: sub " + std::to_string(sub) + " for " + Hex(second) + ": answered with sub " +
                          (sub == 4 ? "1" : "2") + " \"" + p->subject + "\"");
            return;
        }
        case 5: {
            // Reply-to, subject, lines.
            forge::BoardPost post;
            // The number is taken before the text is checked, so a refused post still uses one up:
            // if 0x40000380 is refused, the next post gets 0x40000381.
            post.serial = nextSerial_++;
            post.parent = second;
            post.poster = name_;
            post.time = "Day 9";
            const uint8_t subjectLength = r.u8();
            const uint8_t* subject = r.peek(subjectLength);
            r.skip(subjectLength);
            // The counted length may include the closing zero, so strnlen drops it: a length of 5
            // over "Lost" and its zero gives four characters. Text without a zero is taken up to
            // its counted length.
            if (subject) post.subject.assign(reinterpret_cast<const char*>(subject), strnlen(reinterpret_cast<const char*>(subject), subjectLength));
            const uint8_t lines = r.u8();
            for (uint32_t i = 0; i < lines && !r.error(); ++i) {
                const uint8_t n = r.u8();
                const uint8_t* text = r.peek(n);
                r.skip(n);
                if (text) post.body.emplace_back(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), n));
            }
            // Checked before posts_, out or the list of messages is touched, so a shortened post
            // leaves nothing half stored.
            if (r.error()) {
                log.push_back("board: a post (sub 5) cut short: refused");
                return;
            }
            std::string logLine = "board: post (sub 5) on " + Hex(board) + " replying to " + Hex(second) +
                                  ": \"" + Printable(post.subject) + "\", " + std::to_string(post.body.size()) + " lines";
            for (const std::string& l : post.body) logLine += " | " + Printable(l);
            log.push_back(logLine);
            ByteWriter w;
            w.u8(0x25);
            w.u32be(post.serial);
            w.u16be(kMessageGraphic);
            w.u8(0);
            w.u16be(1);
            w.u16be(20);
            w.u16be(10);
            w.u32be(serials_.board);
            w.u16be(0);
            out.push_back(w.take());
            // The move comes last because the log line and the 0x25 message above still read the
            // post.
            posts_.push_back(std::move(post));
            return;
        }
        case 6: {
            // Ownership goes by the poster's name, the same name_ that sub 5 puts on new posts. An
            // unknown serial and another's message are refused alike.
            auto it = std::find_if(posts_.begin(), posts_.end(), [&](const forge::BoardPost& p) { return p.serial == second; });
            if (it == posts_.end() || it->poster != name_) {
                log.push_back("board: remove (sub 6) of " + Hex(second) + " refused: not the poster's own message");
                return;
            }
            out.push_back({kDeleteObject, uint8_t(second >> 24), uint8_t(second >> 16), uint8_t(second >> 8), uint8_t(second)});
            log.push_back("board: remove (sub 6) of " + Hex(second) + ": deleted (0x1D)");
            // Replies to the erased post stay in the list and keep its serial as their parent. The
            // iterator must not be used after this.
            posts_.erase(it);
            return;
        }
        default:
            log.push_back("board: sub " + std::to_string(sub) + " from the client: ignored");
    }
}

// The result says whether the message belonged here, not whether it was well formed: a shortened
// header or board request is logged and still returns true. False leaves the message to the
// caller.
bool CommerceBookModel::Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log) {
    if (!data || size == 0) return false;
    ByteReader r(data, size);
    switch (data[0]) {
        case kUse: {
            r.skip(1);
            // The top bit is masked off before comparing, so 0xC0000001 is looked up as
            // 0x40000001.
            const uint32_t serial = r.u32be() & 0x7FFFFFFF;
            if (r.error()) return false;
            if (serial == serials_.readBook) {
                out.push_back(BookHeader(serial, 0, 0, forge::kReadBookPages, forge::kReadBookTitle, forge::kReadBookAuthor));
                log.push_back("book: use " + Hex(serial) + ": 0x93 read-only, 5 pages");
                return true;
            }
            if (serial == serials_.writeBook) {
                // Uses the stored title and author, so opening the book again shows what the
                // client last sent.
                out.push_back(BookHeader(serial, 1, 1, forge::kWriteBookPages, title_, author_));
                log.push_back("book: use " + Hex(serial) + ": 0x93 writable, 20 pages");
                return true;
            }
            if (serial == serials_.board) {
                UseBoard(out, log);
                return true;
            }
            return false;
        }
        case kHeader: {
            r.skip(1);
            const uint32_t book = r.u32be();
            // Passes over the two flags and the page count, which the client sends back in the
            // same layout as BookHeader writes; they are not used.
            r.skip(4);
            title_ = r.fixedString(60);
            author_ = r.fixedString(30);
            if (r.error()) {
                log.push_back("book: 0x93 from the client cut at " + std::to_string(size) + " bytes: skipped");
                return true;
            }
            log.push_back("book: 0x93 from the client for " + Hex(book) + ": title \"" + Printable(title_) +
                          "\", author \"" + Printable(author_) + "\"");
            return true;
        }
        case kPages: {
            r.skip(3);
            const uint32_t book = r.u32be();
            const uint16_t count = r.u16be();
            for (uint32_t p = 0; p < count && !r.error(); ++p) {
                const uint16_t page = r.u16be();
                const uint16_t lines = r.u16be();
                if (r.error()) break;
                // A line count of 0xFFFF asks for the page instead of delivering it. No text
                // follows such an entry, so the loop goes straight to the next one. Only the
                // read-only book is answered.
                if (lines == 0xFFFF) {
                    if (book == serials_.readBook && page >= 1 && page <= forge::kReadBookPages) {
                        out.push_back(BookPage(book, page, forge::ReadBookPage(page)));
                        log.push_back("book: page request " + std::to_string(page) + " of " + Hex(book) + ": 0x66");
                    } else {
                        log.push_back("book: page request " + std::to_string(page) + " of " + Hex(book) + ": no such page");
                    }
                    continue;
                }
                std::vector<std::string> text;
                // The count comes from the client, so the end of the data also stops the loop: a
                // claim of 500 lines with three present yields three.
                for (uint32_t l = 0; l < lines && !r.error() && !r.atEnd(); ++l) {
                    std::string s;
                    // A line ends at its zero or at the end of the message; in the second case
                    // what was read so far is kept as a line.
                    while (!r.atEnd()) {
                        const uint8_t c = r.u8();
                        if (!c) break;
                        s.push_back(char(c));
                    }
                    text.push_back(s);
                }
                std::string line = "book: 0x66 from the client: page " + std::to_string(page) + " of " + Hex(book) +
                                   ", " + std::to_string(text.size()) + " lines";
                for (const std::string& t : text) line += " | " + Printable(t);
                log.push_back(line);
                // Pages count from 1 and the vector from 0, so page 20 goes to written_[19]; the
                // lower bound keeps page 0 from wrapping the index. The new text replaces the
                // whole page.
                if (book == serials_.writeBook && page >= 1 && page <= written_.size()) written_[page - 1] = text;
            }
            return true;
        }
        case kBoard:
            BoardRequest(data, size, out, log);
            return true;
        default:
            return false;
    }
}

// Each branch that matches must push a message, since the log line at the end reads out.back().
bool CommerceBookModel::Command(const std::string& text, std::vector<Message>& out, Log& log) {
    if (text == "book cut") {
        Message m = BookHeader(serials_.readBook, 0, 0, 5, "Cut", "Short");
        // Nine bytes come before the title, so 40 bytes end after 31 of the title's 60.
        m.resize(40);
        out.push_back(m);
    } else if (text == "book many") {
        out.push_back(BookPage(serials_.readBook, 1, std::vector<std::string>(25, std::string(100, 'w'))));
    } else if (text == "board cut") {
        Message m = BoardSummary(serials_.board, posts_.front());
        m.resize(14);
        // The length field is set to the new size, so the message is framed correctly but its
        // content stops short: the parent starts at byte 12 and only two of its four bytes are
        // left.
        m[1] = 0, m[2] = 14;
        out.push_back(m);
    } else if (text == "board orphan") {
        out.push_back(BoardSummary(serials_.board, {0x40009999, 0, "Nobody", "Lost", "Day 0", {}}));
    } else if (text == "board long") {
        // Works on a copy, so the stored post keeps its own body.
        forge::BoardPost p = posts_.front();
        p.body.clear();
        for (int i = 0; i < 100; ++i) p.body.push_back("line " + std::to_string(i + 1));
        out.push_back(BoardBody(serials_.board, p));
    } else if (text == "board raise") {
        out.push_back(BoardOpen(serials_.board, forge::kBoardName));
    } else {
        return false;
    }
    log.push_back("books: command \"" + text + "\": " + std::to_string(out.back().size()) + " bytes sent");
    return true;
}

}  // namespace testshard
