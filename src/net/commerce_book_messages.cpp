/*
 * Decodes three server messages into records: a book's header, a run of its pages and a bulletin
 * board's sub-commands. Each decoder clears the caller's record and fills it in place, so after a
 * false return it may hold the fields read before the failure. Missing fixed fields fail the
 * decode, while a list that runs out of bytes ends early and still counts as success. Surplus and
 * overlong lines are read before they are dropped or shortened, which keeps the reader in step
 * with the fields behind them.
 */
#include "net/commerce_book_messages.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "net/message_reader.h"

namespace {

// A text of a length-byte field: up to its zero within length bytes (or the message's end).
std::string CountedText(MessageReader& in, size_t length) {
    // A length byte that promises more than is left is clamped, not failed: length 10 with 4 bytes
    // remaining takes those 4.
    const size_t n = std::min(length, in.remaining());
    // The whole field is taken even when its zero comes early, so the next read starts behind the
    // field and not behind the text.
    const uint8_t* p = in.getBytes(n);
    std::string s;
    for (size_t i = 0; p && i < n && p[i]; ++i) s.push_back(static_cast<char>(p[i]));
    return s;
}

// room includes the terminating zero, so a room of 60 keeps 59 characters. It must be at least 1,
// because room - 1 is unsigned.
std::string Cut(std::string s, size_t room) {
    if (s.size() > room - 1) s.resize(room - 1);
    return s;
}

}  // namespace

bool DecodeBookHeader(MessageView message, BookHeaderMessage& out) {
    MessageReader in(message);
    out = {};
    out.book = in.getLong();
    out.writable = in.getByte();
    out.editable = in.getByte();
    out.pageCount = in.getShort();
    out.title = Cut(in.getText(BookWire::kTitleRoom), BookWire::kTitleRoom);
    out.author = Cut(in.getText(BookWire::kAuthorRoom), BookWire::kAuthorRoom);
    // One check stands for all the reads above, so it depends on the reader still reporting an
    // error that an earlier read caused.
    if (in.error()) {
        MVReport::error("handleBookHeader: the book header is cut at %zu bytes; skipped.\n", message.size);
        return false;
    }
    return true;
}

bool DecodeBookPages(MessageView message, BookPagesMessage& out) {
    MessageReader in(message);
    out = {};
    out.book = in.getLong();
    const uint16_t count = in.getShort();
    if (in.error()) {
        MVReport::error("handleBookPages: the pages message is cut at %zu bytes; skipped.\n", message.size);
        return false;
    }
    for (uint32_t p = 0; p < count; ++p) {
        // A page header is 4 bytes, the page number and the line count. With fewer left the list
        // ends, and the pages already stored are kept.
        if (in.remaining() < 4) {
            if (in.remaining() > 0 || p < count)
                MVReport::warning("handleBookPages: page %u of %u is cut; the list ends there.\n", unsigned(p + 1),
                                  unsigned(count));
            break;
        }
        BookPageText page;
        page.page = in.getShort();
        const uint16_t lines = in.getShort();
        uint32_t read = 0, cut = 0;
        for (uint32_t l = 0; l < lines && in.remaining() > 0; ++l, ++read) {
            std::string text = in.getString();
            // Lines past the limit are still consumed, since the next page's header follows them.
            // A page of 25 lines stores 20 and ends with read at 25, which triggers the warning
            // below.
            if (page.lines.size() >= BookWire::kPageLines) continue;
            cut += text.size() > BookWire::kLineRoom - 1 ? 1 : 0;
            page.lines.push_back(Cut(std::move(text), BookWire::kLineRoom));
        }
        if (read > page.lines.size() || cut)
            MVReport::warning("handleBookPages: page %u of 0x%08x has %u lines: %zu kept, %u cut to %zu bytes.\n",
                              unsigned(page.page), unsigned(out.book), unsigned(read), page.lines.size(), unsigned(cut),
                              BookWire::kLineRoom - 1);
        out.pages.push_back(std::move(page));
    }
    return true;
}

bool DecodeBulletinBoard(MessageView message, BoardMessage& out) {
    MessageReader in(message);
    out = {};
    out.sub = in.getByte();
    if (in.error()) {
        MVReport::error("handleBulletinBoard: no sub-command; skipped.\n");
        return false;
    }
    // Always returns false, so a case can log and fail in one return statement.
    auto cut = [&](const char* what) {
        MVReport::error("handleBulletinBoard: sub %u is cut in its %s (%zu bytes); skipped.\n", unsigned(out.sub), what,
                        message.size);
        return false;
    };
    // Fails only when the length byte itself is missing; a text shorter than its length byte says
    // is accepted as far as it goes.
    auto counted = [&](std::string& text) {
        const uint8_t length = in.getByte();
        if (in.error()) return false;
        text = CountedText(in, length);
        return true;
    };
    switch (out.sub) {
        case BoardWire::kOpen:
            out.board = in.getLong();
            if (in.error()) return cut("board serial");
            out.name = in.getString();
            return true;
        case BoardWire::kSummary:
            out.board = in.getLong();
            out.message = in.getLong();
            out.parent = in.getLong();
            if (in.error()) return cut("serials");
            if (!counted(out.poster) || !counted(out.subject) || !counted(out.time)) return cut("texts");
            return true;
        case BoardWire::kBody: {
            out.board = in.getLong();
            out.message = in.getLong();
            if (in.error()) return cut("serials");
            if (!counted(out.poster) || !counted(out.subject) || !counted(out.time)) return cut("texts");
            out.body = in.getShort();
            out.hue = in.getShort();
            const uint8_t layers = in.getByte();
            if (in.error()) return cut("appearance");
            for (uint32_t k = 0; k < layers && in.remaining() >= 4; ++k) {
                // Read into a local first because the evaluation order of two reads in one
                // argument list is unspecified, and graphic and hue could swap.
                const uint16_t graphic = in.getShort();
                out.layers.emplace_back(graphic, in.getShort());
            }
            // With 3 layers announced and 10 bytes left, two are stored and 2 bytes remain. Those
            // belong to a partial layer and must not be read as the line count.
            if (out.layers.size() < layers) return true;  // the body ends inside the layers: no lines
            const uint8_t lines = in.getByte();
            uint32_t read = 0, cutLines = 0;
            for (uint32_t l = 0; l < lines && !in.error() && in.remaining() > 0; ++l) {
                std::string text;
                if (!counted(text)) break;
                ++read;
                if (out.lines.size() >= BoardWire::kMaxBodyLines) continue;
                cutLines += text.size() > BoardWire::kBodyLineRoom - 1 ? 1 : 0;
                out.lines.push_back(Cut(std::move(text), BoardWire::kBodyLineRoom));
            }
            if (read > out.lines.size() || cutLines)
                MVReport::warning("handleBulletinBoard: the body of 0x%08x has %u lines: %zu kept, %u cut to %zu bytes.\n",
                                  unsigned(out.message), unsigned(read), out.lines.size(), unsigned(cutLines),
                                  BoardWire::kBodyLineRoom - 1);
            return true;
        }
        default:
            MVReport::message("handleBulletinBoard: sub-command %u is not one the server sends; ignored.\n",
                              unsigned(out.sub));
            return false;
    }
}
