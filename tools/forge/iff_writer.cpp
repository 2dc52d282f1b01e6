/*
 * Nests blocks on a stack: each begin pushes an empty body, writes go to the innermost one, and
 * each end appends header and body to the block around it. Sizes are thus known before their
 * headers are written.
 */
#include "forge/iff_writer.h"

#include <cstdlib>

namespace forge {

void IffWriter::beginForm(IffTag type) {
    Open o;
    o.form = true;
    o.tag = type;
    open_.push_back(std::move(o));
}

void IffWriter::beginChunk(IffTag t) {
    Open o;
    o.tag = t;
    open_.push_back(std::move(o));
}

void IffWriter::endForm() { close(true, false, 0, true); }
void IffWriter::endFormAs(uint32_t declaredSize) { close(true, true, declaredSize, true); }
void IffWriter::endChunk() { close(false, false, 0, true); }
void IffWriter::endChunkAs(uint32_t declaredSize, bool pad) { close(false, true, declaredSize, pad); }

void IffWriter::close(bool form, bool useDeclared, uint32_t declaredSize, bool pad) {
    if (open_.empty() || open_.back().form != form) std::abort();  // a writer bug, not data
    Open o = std::move(open_.back());
    open_.pop_back();
    std::vector<uint8_t> body = o.body.take();
    // Taken after the pop, so this is the parent's body, or the top level for an outermost block.
    ByteWriter& out = current();
    if (form) {
        out.u32be(IFF_TAG_FORM);
        // The 4 extra bytes are the type: a padded 3-byte chunk fills 12 bytes, so a FORM holding
        // just that declares 16.
        out.u32be(useDeclared ? declaredSize : static_cast<uint32_t>(body.size() + 4));
        out.u32be(o.tag);
    } else {
        out.u32be(o.tag);
        out.u32be(useDeclared ? declaredSize : static_cast<uint32_t>(body.size()));
    }
    out.bytes(body.data(), body.size());
    // The pad byte is not counted in the chunk's own size.
    if (!form && pad && (body.size() & 1)) out.u8(0);
}

void IffWriter::cstr(const std::string& s) {
    current().bytes(s.data(), s.size());
    current().u8(0);
}

void IffWriter::wstr(const std::u16string& s) {
    for (char16_t unit : s) current().u16le(unit);
    current().u16le(0);
}

std::vector<uint8_t> IffWriter::take() {
    if (!open_.empty()) std::abort();
    return top_.take();
}

}  // namespace forge
