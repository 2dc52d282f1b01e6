// IffWriter builds IFF blobs in memory (FORMs and chunks with big-endian sizes, odd chunks
// padded), for the forge and for tests; the *As variants write a declared size that differs from
// the content, so tests can make malformed files on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/text/iff.h"

namespace forge {

class IffWriter {
  public:
    void beginForm(IffTag type);
    void endForm();
    // A FORM header with declaredSize (which counts the type) in place of the real one.
    void endFormAs(uint32_t declaredSize);
    void beginChunk(IffTag tag);
    void endChunk();
    // A chunk header with declaredSize; pad says whether an odd content gets its pad byte.
    void endChunkAs(uint32_t declaredSize, bool pad);

    void u8(uint8_t v) { current().u8(v); }
    void s32le(int32_t v) { current().u32le(static_cast<uint32_t>(v)); }
    void u32be(uint32_t v) { current().u32be(v); }
    void u16le(uint16_t v) { current().u16le(v); }
    void bytes(const void* p, size_t n) { current().bytes(p, n); }
    void tag(IffTag t) { current().u32be(t); }
    // The text and its NUL.
    void cstr(const std::string& s);
    // The units little-endian and a 0 unit.
    void wstr(const std::u16string& s);

    // Every block must be closed.
    std::vector<uint8_t> take();

  private:
    struct Open {
        bool form = false;
        IffTag tag = 0;
        ByteWriter body;
    };
    ByteWriter& current() { return open_.empty() ? top_ : open_.back().body; }
    void close(bool form, bool useDeclared, uint32_t declaredSize, bool pad);

    std::vector<Open> open_;
    ByteWriter top_;
};

}  // namespace forge
