/*
 * Reads nested blocks by keeping one position and a stack of the blocks entered so far. Entering a
 * block checks its header against limit(), pushes an entry and moves the position to its contents;
 * the read calls then advance the position within the innermost block. Leaving pops the entry and
 * moves the position to the block's end, so enter and exit calls must pair up in reverse order.
 * Structural errors go through reportError, which either raises them or keeps the first one.
 */
#include "core/text/iff.h"

#include <cstring>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"

namespace {

const char* SourceFileName() {
    const char* name = __FILE__;
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// Tags come from the file: a control byte or a NUL printed as-is would cut or garble the report,
// so they show as '.'.
char Printable(uint8_t c) { return (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.'; }

}  // namespace

// Null data forces size 0, so limit() is 0 at depth 0 and nothing can be read through it.
Iff::Iff(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {
    stack_.reserve(kInitialStackCapacity);
}

Iff::~Iff() = default;

void Iff::setFileName(const char* name) { fileName_ = name ? name : ""; }

// Kept within size_ too, so callers may index the buffer up to this value without another check.
size_t Iff::limit() const {
    if (stack_.empty()) return size_;
    uint64_t end = stack_.back().end();
    return end < size_ ? static_cast<size_t>(end) : size_;
}

// Takes the bytes from the top down, with shifts of 24, 16, 8 and 0: 0x464F524D gives "FORM", and
// tag 0 gives "....".
std::string Iff::tagText(IffTag tag) const {
    std::string s(4, '.');
    for (int i = 0; i < 4; ++i) s[i] = Printable(static_cast<uint8_t>(tag >> (24 - 8 * i)));
    return s;
}

// Raises its report directly instead of through reportError, so turning fatal errors off does not
// hold this one back.
bool Iff::hasData(const char* function) {
    if (data_) return true;
    MVReport::fatal("FILE:%s, Function:Iff::%s: no current data!\n", SourceFileName(), function);
    return false;
}

IffTag Iff::getCurrentTag() const {
    // The order matters: both values are unsigned, so the position is compared first and the
    // subtraction cannot wrap round.
    if (!data_ || pos_ >= limit() || limit() - pos_ < 4) return 0;
    ByteReader r(data_ + pos_, 4);
    return r.u32be();
}

bool Iff::isForm(IffTag type) {
    if (!hasData("isForm")) return false;
    if (getCurrentTag() != IFF_TAG_FORM) return false;
    if (type == 0) return true;
    // A FORM header takes 12 bytes: the tag at 0, the size at 4 and the type at 8.
    if (limit() - pos_ < 12) return false;
    ByteReader r(data_ + pos_ + 8, 4);
    return r.u32be() == type;
}

bool Iff::isCurrentTag(IffTag tag) {
    if (!hasData("isCurrentTag")) return false;
    return tag != 0 && getCurrentTag() == tag;
}

// Pushes the block at the position when its header and its whole size lie inside the innermost
// block (and so inside the buffer); anything else is the caller's fatal report.
bool Iff::push(IffTag tag, uint32_t headerSize, const char* function, const char* message) {
    // headerSize is 12 for a FORM and 8 for a chunk. A FORM at 0 with size 20 ends at 28, and its
    // contents start at 12.
    size_t end = limit();
    if (pos_ > end || end - pos_ < headerSize) {
        reportError(function, message, true);
        return false;
    }
    ByteReader r(data_ + pos_ + 4, 4);
    uint32_t size = r.u32be();
    // A FORM's size counts its 4-byte type, so less than 4 is refused, while a chunk may be empty.
    // The sum is 64-bit so that a huge size from the file cannot wrap round and pass.
    if (size < headerSize - 8 || static_cast<uint64_t>(pos_) + 8 + size > end) {
        reportError(function, message, true);
        return false;
    }
    IffBlock block;
    block.start = pos_;
    block.size = size;
    block.tag = tag;
    if (headerSize == 12) {
        ByteReader type(data_ + pos_ + 8, 4);
        block.tag = type.u32be();  // a FORM is known by its type
    }
    stack_.push_back(block);  // the vector doubles its capacity when full, keeping the entries
    pos_ += headerSize;
    return true;
}

// Type 0 enters any FORM; the stack entry still gets the type read from the file, so report paths
// show the real one.
bool Iff::enterForm(IffTag type) {
    if (!hasData("enterForm")) return false;
    std::string message = "Cannot enter FORM '" + tagText(type) + "'";
    const char* function = "bool Iff::enterForm (IffTag tag)";
    if (!isForm(type)) {
        reportError(function, message.c_str(), true);
        return false;
    }
    if (!push(type, 12, function, message.c_str())) return false;
    lastFormSize_ = stack_.back().size;
    return true;
}

bool Iff::enterChunk(IffTag tag) {
    if (!hasData("enterChunk")) return false;
    std::string message = "Cannot enter CHUNK '" + tagText(tag) + "'";
    const char* function = "bool Iff::enterChunk (IffTag tag)";
    // Tag 0 is refused here because getCurrentTag also returns 0 when no tag is left, and the two
    // would match.
    if (tag == 0 || getCurrentTag() != tag) {
        reportError(function, message.c_str(), true);
        return false;
    }
    if (!push(tag, 8, function, message.c_str())) return false;
    lastChunkSize_ = stack_.back().size;
    return true;
}

bool Iff::exitChunk(IffTag tag, bool check) {
    const char* function = "bool Iff::exitChunk (IffTag tag)";
    if (stack_.empty()) {
        std::string message =
            tag ? "depth <= 0. Cannot exit CHUNK '" + tagText(tag) + "'" : "depth <= 0. Cannot exit CHUNK";
        reportError(function, message.c_str(), true);
        return false;
    }
    // A copy, because pop_back destroys the entry while its end is still needed.
    IffBlock block = stack_.back();
    // On this failure the chunk stays on the stack and the position does not move.
    if (check && pos_ != block.end()) {
        reportError(function, "extra data in CHUNK", true);
        return false;
    }
    // Popped before limit() is asked again, so that the parent's end bounds the move. A 5-byte
    // chunk at 12 ends at 25 and the next one starts at 26.
    stack_.pop_back();
    // A missing pad byte after the last chunk of a block reads nothing: stop at the block's end.
    uint64_t next = block.end() + (block.size & 1);
    size_t end = limit();
    pos_ = next < end ? static_cast<size_t>(next) : end;
    return true;
}

// Goes straight to the end of the block however much of it was read, so callers may leave a FORM
// with chunks still unread.
bool Iff::exitForm(IffTag tag) {
    if (stack_.empty()) {
        std::string message =
            tag ? "depth <= 0. Cannot exit FORM '" + tagText(tag) + "'" : "depth <= 0. Cannot exit FORM";
        reportError("bool Iff::exitForm (IffTag tag)", message.c_str(), true);
        return false;
    }
    IffBlock block = stack_.back();
    stack_.pop_back();
    pos_ = static_cast<size_t>(block.end());  // inside the parent, checked when it was entered
    return true;
}

bool Iff::atEndOfBlock() const {
    if (stack_.empty()) return false;
    return pos_ >= limit();
}

// Depth 0 counts as an error here, so strings and numbers can only be read inside an entered
// block.
unsigned Iff::charsLeft() {
    if (stack_.empty()) {
        reportError("unsigned int Iff::charsLeft (void)", "depth <= 0", true);
        return 0;
    }
    size_t end = limit();
    return pos_ < end ? static_cast<unsigned>(end - pos_) : 0;
}

void Iff::readString(char* out, size_t capacity) {
    const char* function = "void Iff::readString";
    unsigned left = charsLeft();
    if (left < 4) {
        reportError(function, "At end of CHUNK. Not enough data ?", true);
        return;
    }
    const uint8_t* start = data_ + pos_;
    // The search stops at the block's end, so a string without a terminator cannot run into the
    // next block. On failure neither out nor the position changes.
    const void* nul = std::memchr(start, 0, left);
    if (!nul) {
        reportError(function, "At end of CHUNK. Not enough data ?", true);
        return;
    }
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
    if (out && capacity) {
        // One byte is held back for the terminator: a 10-character string in an 8-byte buffer
        // keeps 7 characters, and the position still moves on by 11.
        size_t kept = length < capacity ? length : capacity - 1;
        std::memcpy(out, start, kept);
        out[kept] = 0;
        if (kept < length) reportError(function, "String longer than its buffer. Cut.", false);
    }
    pos_ += length + 1;
}

int Iff::readInt32(bool bigEndian) {
    unsigned left = charsLeft();
    if (left < 4) {
        reportError("int Iff::readInt32", "At end of CHUNK. Not enough data ?", true);
        return 0;
    }
    ByteReader r(data_ + pos_, 4);
    pos_ += 4;
    return bigEndian ? r.s32be() : r.s32le();
}

const uint8_t* Iff::getCurrentPointer() const { return data_ ? data_ + pos_ : nullptr; }

void Iff::reportError(const char* function, const char* message, bool fatal) {
    std::string text = "File:" + fileName_ + ", Path:";
    for (const IffBlock& block : stack_) text += "/" + tagText(block.tag);
    text += ": ";
    text += message ? message : "";
    text += " Tag at current position = '";
    for (size_t i = 0; i < 4; ++i) {
        size_t at = pos_ + i;
        text += (data_ && at < size_) ? Printable(data_[at]) : '.';
    }
    text += "'.";
    // Only the first error is kept, since later ones usually follow from it. Callers must look at
    // failed(), because a failed read may also return a plain 0.
    if (fatal && !fatalErrors_) {
        if (!failed_) firstError_ = text;
        failed_ = true;
        return;
    }
    if (failed_) return;  // what follows the first error only repeats it
    // The text holds the file name and is passed as an argument, never as the format, so a percent
    // sign in it is printed as it stands.
    if (fatal) MVReport::fatal("%s %s\n", text.c_str(), function ? function : "");
    MVReport::warning("%s %s\n", text.c_str(), function ? function : "");
}
