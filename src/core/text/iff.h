// Iff walks a block of memory in the interchange file format: nested FORM blocks and tagged
// chunks with four-character tags, 32-bit big-endian sizes and an odd chunk padded by one byte.
// The walker never leaves the block it was given: every block entered must lie inside its parent
// and the buffer, and every structural error is a fatal report naming the file and tag path
// (unless the reader turns fatal errors off and refuses the file itself).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A four-character code, the first character in the most significant byte ("FORM" = 0x464F524D).
// Tag 0 stands for "any tag" where an operation allows it.
using IffTag = uint32_t;

constexpr IffTag MakeIffTag(const char (&text)[5]) {
    return (static_cast<IffTag>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<IffTag>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<IffTag>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<IffTag>(static_cast<uint8_t>(text[3]));
}

constexpr IffTag IFF_TAG_FORM = MakeIffTag("FORM");

// One entered block: where its header starts, its size as read, and its tag (a FORM's type).
struct IffBlock {
    IffBlock() = default;
    size_t start = 0;
    uint32_t size = 0;
    IffTag tag = 0;
    // The first byte after the block's data (before any pad byte).
    uint64_t end() const { return static_cast<uint64_t>(start) + 8 + size; }
};

class Iff {
  public:
    static constexpr uint32_t kInitialStackCapacity = 64;

    // A reader over size bytes at data; the caller keeps the block alive and frees it.
    Iff(const uint8_t* data, size_t size);
    ~Iff();
    Iff(const Iff&) = delete;
    Iff& operator=(const Iff&) = delete;

    void setFileName(const char* name);

    // The four bytes at the position; 0 when fewer than four are left in the innermost block.
    IffTag getCurrentTag() const;
    bool isForm(IffTag type);
    bool isCurrentTag(IffTag tag);
    bool enterForm(IffTag type);
    bool enterChunk(IffTag tag);
    // With check set the chunk must have been read to its end. The tag is used in messages only.
    bool exitChunk(IffTag tag, bool check);
    bool exitForm(IffTag tag);
    // The position has reached the end of the innermost block; false at depth 0.
    bool atEndOfBlock() const;
    // Bytes from the position to the end of the innermost block.
    unsigned charsLeft();
    // Copies a NUL-terminated 8-bit string, terminator included, into out (capacity bytes, at
    // least 1) and moves past it. A string that does not fit is cut; its end is still skipped.
    void readString(char* out, size_t capacity);
    // Four bytes, big-endian when the flag is set, else little-endian.
    int readInt32(bool bigEndian);
    const uint8_t* getCurrentPointer() const;
    void reportError(const char* function, const char* message, bool fatal);
    // With fatal errors off, a structural error that would be fatal is kept instead (the first
    // one's text, without the function) and the walk goes on safely to its end, reporting nothing
    // more: the reader then refuses the file with one line.
    void setFatalErrors(bool on) { fatalErrors_ = on; }
    bool failed() const { return failed_; }
    const std::string& firstError() const { return firstError_; }

    uint32_t getDepth() const { return static_cast<uint32_t>(stack_.size()); }
    size_t getPosition() const { return pos_; }
    uint32_t getLastFormSize() const { return lastFormSize_; }
    uint32_t getLastChunkSize() const { return lastChunkSize_; }
    size_t getStackCapacity() const { return stack_.capacity(); }

  private:
    // End of the innermost block, or of the buffer at depth 0.
    size_t limit() const;
    bool hasData(const char* function);
    bool push(IffTag tag, uint32_t headerSize, const char* function, const char* message);
    std::string tagText(IffTag tag) const;

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string fileName_;
    uint32_t lastFormSize_ = 0;
    uint32_t lastChunkSize_ = 0;
    std::vector<IffBlock> stack_;
    bool fatalErrors_ = true;
    bool failed_ = false;
    std::string firstError_;
};
