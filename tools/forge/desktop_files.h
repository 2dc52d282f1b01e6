// Raw desktop layout files: the player's serial, then records of a tag byte and little-endian
// fields, written byte by byte as the format describes, so that a test can also write what the
// client never would (a record cut short, an unknown tag, sizes and positions out of range).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace forge {

class DesktopFileWriter {
  public:
    explicit DesktopFileWriter(uint32_t serial) { u32(serial); }

    DesktopFileWriter& paperdoll(int32_t x, int32_t y, uint8_t minimised) { return placed(0, x, y, minimised); }
    DesktopFileWriter& status(int32_t x, int32_t y, uint8_t minimised) { return placed(1, x, y, minimised); }
    DesktopFileWriter& journal(int32_t x, int32_t y, uint8_t minimised, uint16_t width, uint16_t height);
    DesktopFileWriter& container(int32_t x, int32_t y, uint32_t serial, uint8_t minimised);
    DesktopFileWriter& skills(int32_t x, int32_t y, uint8_t minimised, uint16_t width, uint16_t height);
    DesktopFileWriter& spellbook(int32_t x, int32_t y, uint8_t minimised, uint8_t page, uint32_t serial);
    DesktopFileWriter& options(int32_t x, int32_t y, uint8_t minimised) { return placed(6, x, y, minimised); }
    DesktopFileWriter& fighting(int32_t x, int32_t y, uint8_t minimised) { return placed(7, x, y, minimised); }
    DesktopFileWriter& spellIcon(int32_t x, int32_t y, uint8_t spell) { return placed(8, x, y, spell); }
    DesktopFileWriter& popupHelp(int32_t x, int32_t y);
    // x, y, width, height, pane x, pane y, minimised, open.
    DesktopFileWriter& chat(std::initializer_list<int32_t> eight) { return values(10, eight, 8); }
    // Tags 11 to 14: six 32-bit values each.
    DesktopFileWriter& six(uint8_t tag, std::initializer_list<int32_t> values6) { return values(tag, values6, 6); }
    DesktopFileWriter& radar(int32_t x, int32_t y, uint8_t large) { return placed(15, x, y, large); }
    // Offset x, y, window x, y, frame width, height, then maximised.
    DesktopFileWriter& mainWindow(std::initializer_list<int32_t> values6, uint8_t maximised);
    DesktopFileWriter& raw(std::initializer_list<uint8_t> bytes);
    // Drops the last n bytes (a file that ends inside a record).
    DesktopFileWriter& cut(size_t n);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool write(const std::string& path, std::string* error = nullptr) const;

  private:
    DesktopFileWriter& placed(uint8_t tag, int32_t x, int32_t y, uint8_t last);
    DesktopFileWriter& values(uint8_t tag, std::initializer_list<int32_t> values, size_t count);
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void s32(int32_t v) { u32(uint32_t(v)); }
    std::vector<uint8_t> bytes_;
};

}  // namespace forge
