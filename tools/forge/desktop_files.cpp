/*
 * Appends layout records to a byte buffer that the constructor starts with the serial. Each method
 * adds one record and returns the writer, so calls chain and their order is the order in the file.
 * Nothing is checked, and nothing reaches the disk until write().
 */
#include "forge/desktop_files.h"

#include "forge/forge.h"

namespace forge {

DesktopFileWriter& DesktopFileWriter::placed(uint8_t tag, int32_t x, int32_t y, uint8_t last) {
    u8(tag);
    s32(x);
    s32(y);
    u8(last);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::journal(int32_t x, int32_t y, uint8_t minimised, uint16_t width,
                                              uint16_t height) {
    placed(2, x, y, minimised);
    u16(width);
    u16(height);
    return *this;
}

// Cannot use placed(), because here the serial stands between the position and the minimised byte.
DesktopFileWriter& DesktopFileWriter::container(int32_t x, int32_t y, uint32_t serial, uint8_t minimised) {
    u8(3);
    s32(x);
    s32(y);
    u32(serial);
    u8(minimised);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::skills(int32_t x, int32_t y, uint8_t minimised, uint16_t width, uint16_t height) {
    placed(4, x, y, minimised);
    u16(width);
    u16(height);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::spellbook(int32_t x, int32_t y, uint8_t minimised, uint8_t page,
                                                uint32_t serial) {
    placed(5, x, y, minimised);
    u8(page);
    u32(serial);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::popupHelp(int32_t x, int32_t y) {
    u8(9);
    s32(x);
    s32(y);
    return *this;
}

// Writes exactly count values whatever the list holds: extra ones are dropped and missing ones
// become 0. Tag 10 with {5, 6} and count 8 gives 5, 6 and six zeros, 33 bytes with the tag.
DesktopFileWriter& DesktopFileWriter::values(uint8_t tag, std::initializer_list<int32_t> list, size_t count) {
    u8(tag);
    size_t n = 0;
    for (int32_t v : list) {
        if (n++ == count) break;
        s32(v);
    }
    for (; n < count; ++n) s32(0);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::mainWindow(std::initializer_list<int32_t> values6, uint8_t maximised) {
    values(16, values6, 6);
    u8(maximised);
    return *this;
}

DesktopFileWriter& DesktopFileWriter::raw(std::initializer_list<uint8_t> list) {
    bytes_.insert(bytes_.end(), list);
    return *this;
}

// An n at or above the size empties the buffer, serial included.
DesktopFileWriter& DesktopFileWriter::cut(size_t n) {
    bytes_.resize(n < bytes_.size() ? bytes_.size() - n : 0);
    return *this;
}

bool DesktopFileWriter::write(const std::string& path, std::string* error) const {
    return WriteFile(path, bytes_, error);
}

}  // namespace forge
