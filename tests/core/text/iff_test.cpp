/*
 * Checks the Iff reader against blobs that forge::IffWriter builds in memory. The malformed cases
 * pair a blob with a walk over it, and the walk must end in one exact fatal text, which names the
 * file, the path of open blocks and the four bytes at the current position. The remaining tests
 * walk well-formed blobs and check depth, position and bytes left, except for one that has no data
 * at all. A walk has to follow the nesting, entering the FORM before the chunk inside it. The
 * reader gets a raw pointer, so the blob is declared first and outlives it.
 */
#include "core/text/iff.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forge/iff_writer.h"
#include "support/test_env.h"

namespace {

using mvtest::FatalTextOf;

constexpr IffTag DATA = MakeIffTag("DATA");
constexpr IffTag STRS = MakeIffTag("STRS");
constexpr IffTag INTS = MakeIffTag("INTS");
constexpr IffTag DEEP = MakeIffTag("DEEP");
constexpr IffTag ODD_ = MakeIffTag("ODD_");
constexpr IffTag NEXT = MakeIffTag("NEXT");

// The blob in a heap block of exactly its size, so that the sanitizer build catches a read of
// even one byte past it.
struct ExactBlob {
    // The array is sized from bytes.size() and not from the member, so the initialization does not
    // depend on the order of the fields.
    explicit ExactBlob(const std::vector<uint8_t>& bytes) : size(bytes.size()), data(new uint8_t[bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// The content goes in by length, so a NUL inside it is kept. "ab\0" makes a three-byte chunk,
// which readString refuses although the string is terminated.
std::vector<uint8_t> ChunkBlob(IffTag tag, const std::string& content) {
    forge::IffWriter w;
    w.beginForm(DATA);
    w.beginChunk(tag);
    w.bytes(content.data(), content.size());
    w.endChunk();
    w.endForm();
    return w.take();
}

std::function<void(Iff&)> EnterChunkOf(IffTag tag) {
    return [tag](Iff& iff) {
        iff.enterForm(DATA);
        iff.enterChunk(tag);
    };
}

std::function<void(Iff&)> ReadStringOf(IffTag tag) {
    return [tag](Iff& iff) {
        // Larger than the strings these cases read, so the failure comes from the end of the chunk
        // and not from a full buffer.
        char out[64];
        EnterChunkOf(tag)(iff);
        iff.readString(out, sizeof out);
    };
}

// A chunk STRS in FORM DATA whose header claims declaredSize.
std::function<std::vector<uint8_t>()> ClaimingChunk(uint32_t declaredSize, size_t trailing) {
    // Captured by value, because the closure runs long after ClaimingChunk has returned.
    return [declaredSize, trailing] {
        forge::IffWriter w;
        w.beginForm(DATA);
        w.beginChunk(STRS);
        w.cstr("abc");
        // The real content is four bytes, "abc" and its NUL, starting at byte 20. A claim of
        // 0xFFFFFFF8 added to 20 in 32 bits would wrap to 12 and seem to lie inside the FORM, so
        // this catches a bounds check done by such a sum.
        w.endChunkAs(declaredSize, true);
        w.endForm();
        // These bytes lie behind the FORM, which ends at byte 24. With a claim of 40 and 64
        // trailing bytes the chunk would end at 60 of 88, inside the buffer, so only the check
        // against the enclosing FORM can reject it.
        w.bytes(std::string(trailing, 'x').data(), trailing);
        return w.take();
    };
}

// One row of the table: blob builds the bytes, walk drives a fresh reader over them, and fatal is
// the whole expected report, down to its newline.
struct MalformedCase {
    const char* name;
    std::function<std::vector<uint8_t>()> blob;
    std::function<void(Iff&)> walk;
    std::string fatal;
};

TEST(Iff, MalformedBlobsEndInTheirFatalReport) {
    // 70 levels of five characters make a path of 350, which the report must print uncut.
    const std::string kDeepPath = [] {
        std::string p;
        for (int i = 0; i < 70; ++i) p += "/DEEP";
        return p;
    }();
    const MalformedCase cases[] = {
        {"FORM size past the buffer",
         [] {
             forge::IffWriter w;
             w.beginForm(DATA);
             // Only 12 bytes exist, the eight of the header and the four of the type, so a size of
             // 100 runs past the buffer.
             w.endFormAs(100);
             return w.take();
         },
         [](Iff& iff) { iff.enterForm(DATA); },
         "File:t.iff, Path:: Cannot enter FORM 'DATA' Tag at current position = 'FORM'. bool Iff::enterForm (IffTag tag)\n"},
        {"chunk past its FORM though inside the buffer", ClaimingChunk(40, 64), EnterChunkOf(STRS),
         "File:t.iff, Path:/DATA: Cannot enter CHUNK 'STRS' Tag at current position = 'STRS'. bool Iff::enterChunk "
         "(IffTag tag)\n"},
        {"chunk size near 2^32", ClaimingChunk(0xFFFFFFF8u, 0), EnterChunkOf(STRS),
         "File:t.iff, Path:/DATA: Cannot enter CHUNK 'STRS' Tag at current position = 'STRS'. bool Iff::enterChunk "
         "(IffTag tag)\n"},
        {"chunk header cut short",
         [] {
             forge::IffWriter w;
             w.beginForm(DATA);
             // A chunk header takes eight bytes, tag and size; here the FORM ends after six.
             w.tag(STRS);
             w.u8(0);
             w.u8(0);
             w.endForm();
             return w.take();
         },
         EnterChunkOf(STRS),
         "File:t.iff, Path:/DATA: Cannot enter CHUNK 'STRS' Tag at current position = 'STRS'. bool Iff::enterChunk "
         "(IffTag tag)\n"},
        {"FORM too small for its type",
         [] {
             forge::IffWriter w;
             w.beginForm(DATA);
             // The type alone needs four bytes. The walk enters with tag 0, which accepts any
             // type, so the size of 2 is the only ground for refusal; the zero tag prints as four
             // dots.
             w.endFormAs(2);
             return w.take();
         },
         [](Iff& iff) { iff.enterForm(0); },
         "File:t.iff, Path:: Cannot enter FORM '....' Tag at current position = 'FORM'. bool Iff::enterForm (IffTag tag)\n"},
        {"string without its NUL", [] { return ChunkBlob(STRS, "abcdef"); }, ReadStringOf(STRS),
         "File:t.iff, Path:/DATA/STRS: At end of CHUNK. Not enough data ? Tag at current position = 'abcd'. void "
         "Iff::readString\n"},
        {"string with three bytes left", [] { return ChunkBlob(STRS, std::string("ab\0", 3)); }, ReadStringOf(STRS),
         "File:t.iff, Path:/DATA/STRS: At end of CHUNK. Not enough data ? Tag at current position = 'ab..'. void "
         "Iff::readString\n"},
        {"integer with three bytes left", [] { return ChunkBlob(INTS, "123"); },
         [](Iff& iff) {
             iff.enterForm(DATA);
             iff.enterChunk(INTS);
             // The pad byte after "123" is there in memory and prints as the last dot, but it does
             // not count as chunk data, so a four-byte read is refused.
             iff.readInt32(false);
         },
         "File:t.iff, Path:/DATA/INTS: At end of CHUNK. Not enough data ? Tag at current position = '123.'. int "
         "Iff::readInt32\n"},
        {"unread data at a checked exit", [] { return ChunkBlob(INTS, "12345678"); },
         [](Iff& iff) {
             iff.enterForm(DATA);
             iff.enterChunk(INTS);
             iff.readInt32(false);
             // One integer took "1234", which leaves "5678"; passing true makes unread data fatal,
             // where false would skip it.
             iff.exitChunk(INTS, true);
         },
         "File:t.iff, Path:/DATA/INTS: extra data in CHUNK Tag at current position = '5678'. bool Iff::exitChunk (IffTag "
         "tag)\n"},
        {"odd chunk written without its pad",
         [] {
             forge::IffWriter w;
             w.beginForm(DATA);
             w.beginChunk(ODD_);
             w.bytes("abc", 3);
             w.endChunkAs(3, false);
             w.beginChunk(NEXT);
             w.endChunk();
             w.endForm();
             return w.take();
         },
         [](Iff& iff) {
             iff.enterForm(DATA);
             iff.enterChunk(ODD_);
             // The reader skips a pad byte after an odd size even though none was written. It
             // lands at byte 24 while NEXT starts at 23, hence the tag 'EXT.', whose dot is the
             // first byte of the size.
             iff.exitChunk(ODD_, false);
             iff.enterChunk(NEXT);
         },
         "File:t.iff, Path:/DATA: Cannot enter CHUNK 'NEXT' Tag at current position = 'EXT.'. bool Iff::enterChunk "
         "(IffTag tag)\n"},
        {"deep nesting with an overshooting chunk inside",
         [] {
             forge::IffWriter w;
             for (int i = 0; i < 70; ++i) w.beginForm(DEEP);
             w.beginChunk(STRS);
             // The chunk is empty but claims one byte, which already crosses the end of the
             // innermost FORM.
             w.endChunkAs(1, true);
             for (int i = 0; i < 70; ++i) w.endForm();
             return w.take();
         },
         [](Iff& iff) {
             for (int i = 0; i < 70; ++i) iff.enterForm(DEEP);
             iff.enterChunk(STRS);
         },
         "File:t.iff, Path:" + kDeepPath +
             ": Cannot enter CHUNK 'STRS' Tag at current position = 'STRS'. bool Iff::enterChunk (IffTag tag)\n"},
        {"leaving at depth 0", [] { return ChunkBlob(STRS, ""); }, [](Iff& iff) { iff.exitForm(DATA); },
         "File:t.iff, Path:: depth <= 0. Cannot exit FORM 'DATA' Tag at current position = 'FORM'. bool Iff::exitForm "
         "(IffTag tag)\n"},
        {"reading at depth 0", [] { return ChunkBlob(STRS, ""); }, [](Iff& iff) { iff.readInt32(false); },
         "File:t.iff, Path:: depth <= 0 Tag at current position = 'FORM'. unsigned int Iff::charsLeft (void)\n"},
        {"wrong FORM type", [] { return ChunkBlob(STRS, ""); }, [](Iff& iff) { iff.enterForm(DEEP); },
         "File:t.iff, Path:: Cannot enter FORM 'DEEP' Tag at current position = 'FORM'. bool Iff::enterForm (IffTag "
         "tag)\n"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBlob blob(c.blob());
        Iff iff(blob.data.get(), blob.size);
        iff.setFileName("t.iff");
        // FatalTextOf hands the report back as a string, so the loop carries on and one run covers
        // all rows; the trace names the row that failed.
        EXPECT_EQ(FatalTextOf([&] { c.walk(iff); }), c.fatal);
    }
}

TEST(Iff, NoDataIsFatal) {
    Iff iff(nullptr, 0);
    // The reader is built outside the lambda: constructing it on null is accepted, and the first
    // query is what fails.
    EXPECT_EQ(FatalTextOf([&] { iff.isForm(0); }), "FILE:iff.cpp, Function:Iff::isForm: no current data!\n");
}

TEST(Iff, WalksChunksWithPadAndEndOfBlock) {
    forge::IffWriter w;
    w.beginForm(DATA);
    w.beginChunk(ODD_);
    w.bytes("abcde", 5);
    w.endChunk();
    w.beginChunk(STRS);
    w.cstr("hello");  // 6 bytes
    w.bytes("!", 1);  // one byte left after the string
    w.endChunk();
    w.endForm();
    ExactBlob blob(w.take());
    Iff iff(blob.data.get(), blob.size);

    // Tag 0 is a wildcard for isForm and enterForm, but isCurrentTag does not treat it as one.
    EXPECT_FALSE(iff.isCurrentTag(0));
    EXPECT_TRUE(iff.isForm(0));
    EXPECT_FALSE(iff.isForm(DEEP));
    ASSERT_TRUE(iff.enterForm(0));
    EXPECT_EQ(iff.getDepth(), 1u);
    EXPECT_EQ(iff.getCurrentTag(), ODD_);
    size_t start = iff.getPosition();
    ASSERT_TRUE(iff.enterChunk(ODD_));
    EXPECT_EQ(iff.getLastChunkSize(), 5u);
    EXPECT_TRUE(iff.exitChunk(ODD_, false));
    EXPECT_EQ(iff.getPosition(), start + 14);  // 8 + 5 + the pad byte

    ASSERT_TRUE(iff.enterChunk(STRS));
    char out[4];
    iff.readString(out, sizeof out);  // cut to the buffer, the rest of the string skipped
    EXPECT_STREQ(out, "hel");
    EXPECT_FALSE(iff.atEndOfBlock());
    // The chunk holds seven bytes and readString consumed all six of "hello" with its NUL, though
    // only three characters fitted beside the terminator in out.
    EXPECT_EQ(iff.charsLeft(), 1u);
    // Leaves the "!" unread and also steps over the pad of the odd size 7, which puts the reader
    // at the end of the FORM.
    EXPECT_TRUE(iff.exitChunk(STRS, false));
    EXPECT_TRUE(iff.atEndOfBlock());
    EXPECT_TRUE(iff.exitForm(DATA));
    // 12 bytes of FORM header and type, 14 for ODD_ and 16 for STRS make 42, the whole blob.
    EXPECT_EQ(iff.getPosition(), blob.size);
    EXPECT_FALSE(iff.atEndOfBlock());  // depth 0
}

TEST(Iff, ReadsIntegersInEitherOrder) {
    // The explicit length is needed because a plain literal would stop at its first NUL. Both
    // halves hold the same bytes: false reads them low byte first as 1, true high byte first as
    // 0x01000000, which is 16777216.
    ExactBlob blob(ChunkBlob(INTS, std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8)));
    Iff iff(blob.data.get(), blob.size);
    iff.enterForm(DATA);
    iff.enterChunk(INTS);
    EXPECT_EQ(iff.readInt32(false), 1);
    EXPECT_EQ(iff.readInt32(true), 16777216);
    EXPECT_TRUE(iff.exitChunk(INTS, true));
}

TEST(Iff, SixtyFiveNestedBlocksAreAllKept) {
    forge::IffWriter w;
    for (int i = 0; i < 65; ++i) w.beginForm(DEEP);
    for (int i = 0; i < 65; ++i) w.endForm();
    ExactBlob blob(w.take());
    Iff iff(blob.data.get(), blob.size);
    for (int i = 0; i < 65; ++i) ASSERT_TRUE(iff.enterForm(DEEP)) << i;
    EXPECT_EQ(iff.getDepth(), 65u);
    EXPECT_GE(iff.getStackCapacity(), 65u);
    // The innermost FORM holds nothing but its type, so its end is reached on entering. The
    // position is then already 65 times 12, or 780, the size of the blob, and the exits leave it
    // there.
    EXPECT_TRUE(iff.atEndOfBlock());
    for (int i = 0; i < 65; ++i) ASSERT_TRUE(iff.exitForm(DEEP));
    EXPECT_EQ(iff.getPosition(), blob.size);
}

}  // namespace
