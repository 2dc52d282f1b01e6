#include "forge/font_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "forge/forge.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// Shapes five rows high, rows split by '/', 'X' for ink; the width is the length of a row.
struct Shape {
    char ch;
    const char* rows;
};
constexpr Shape kShapes[] = {
    {'A', ".X./X.X/XXX/X.X/X.X"},
    {'B', "XX./X.X/XX./X.X/XX."},
    {'C', ".XX/X../X../X../.XX"},
    {'D', "XX./X.X/X.X/X.X/XX."},
    {'E', "XXX/X../XX./X../XXX"},
    {'F', "XXX/X../XX./X../X.."},
    {'G', ".XX/X../X.X/X.X/.XX"},
    {'H', "X.X/X.X/XXX/X.X/X.X"},
    {'I', "X/X/X/X/X"},
    {'J', "..X/..X/..X/X.X/.X."},
    {'K', "X.X/X.X/XX./X.X/X.X"},
    {'L', "X../X../X../X../XXX"},
    {'M', "X...X/XX.XX/X.X.X/X...X/X...X"},
    {'N', "X..X/XX.X/X.XX/X..X/X..X"},
    {'O', ".X./X.X/X.X/X.X/.X."},
    {'P', "XX./X.X/XX./X../X.."},
    {'Q', ".X./X.X/X.X/XX./.XX"},
    {'R', "XX./X.X/XX./X.X/X.X"},
    {'S', ".XX/X../.X./..X/XX."},
    {'T', "XXX/.X./.X./.X./.X."},
    {'U', "X.X/X.X/X.X/X.X/XXX"},
    {'V', "X.X/X.X/X.X/X.X/.X."},
    {'W', "X...X/X...X/X.X.X/XX.XX/X...X"},
    {'X', "X.X/X.X/.X./X.X/X.X"},
    {'Y', "X.X/X.X/.X./.X./.X."},
    {'Z', "XXX/..X/.X./X../XXX"},
    {'0', "XXX/X.X/X.X/X.X/XXX"},
    {'1', ".X/XX/.X/.X/.X"},
    {'2', "XX./..X/.X./X../XXX"},
    {'3', "XX./..X/.X./..X/XX."},
    {'4', "X.X/X.X/XXX/..X/..X"},
    {'5', "XXX/X../XX./..X/XX."},
    {'6', ".XX/X../XXX/X.X/XXX"},
    {'7', "XXX/..X/.X./.X./.X."},
    {'8', "XXX/X.X/XXX/X.X/XXX"},
    {'9', "XXX/X.X/XXX/..X/XX."},
    {'.', "./././X"},
    {',', "./././X/X"},
    {'!', "X/X/X/./X"},
    {'?', "XX./..X/.X./.../.X."},
    {'-', ".../.../XXX/.../..."},
    {':', "./X/./X/."},
    {'\'', "X/X/././."},
    {'(', ".X/X./X./X./.X"},
    {')', "X./.X/.X/.X/X."},
    // The mask and caret marks of the text fields.
    {'*', ".../X.X/.X./X.X/..."},
    {'_', ".../.../.../.../XXX"},
    {';', "./X/./X/X"},
    // The brackets of system lines ("[System]: ") and a few more marks of server texts.
    {'[', "XX/X./X./X./XX"},
    {']', "XX/.X/.X/.X/XX"},
    {'/', "..X/..X/.X./X../X.."},
    {'+', ".../.X./XXX/.X./..."},
    {'=', ".../XXX/.../XXX/..."},
    {'%', "X.X/..X/.X./X../X.X"},
};

struct Style {
    int scale;
    bool colouredInk;  // ink that is not grey, so partial hueing leaves it alone
};
constexpr Style kStyles[kForgedFontKinds] = {{1, false}, {1, false}, {2, false}, {1, false}, {2, false},
                                             {1, true},  {2, false}, {1, false}, {2, true},  {1, false}};

const Shape* ShapeOf(int ch) {
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    for (const Shape& s : kShapes)
        if (s.ch == ch) return &s;
    return nullptr;
}

bool IsDescender(int ch) { return std::strchr("gjpqy,", ch) && ch != 0; }

void Glyph(ByteWriter& w, int ch, const Style& style) {
    const int k = style.scale;
    const Shape* shape = ShapeOf(ch);
    const bool accented = ch >= 192;  // a framed box for the accented letters
    if (ch == ' ') {
        w.u8(static_cast<uint8_t>(3 * k)), w.u8(1), w.u8(0), w.zeros(size_t(3 * k) * 2);
        return;
    }
    if (!shape && !accented) {  // no glyph
        w.u8(0), w.u8(0), w.u8(0);
        return;
    }
    // Ink rows and columns in shape units; one column of spacing and one shadow row and column.
    int cols = 3, rows = 5;
    std::vector<std::string> grid;
    if (shape) {
        std::string all = shape->rows;
        for (size_t at = 0;;) {
            size_t slash = all.find('/', at);
            grid.push_back(all.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        cols = int(grid[0].size());
        rows = int(grid.size());
    } else {
        grid = {"XXX", "X.X", "X.X", "X.X", "XXX"};
    }
    const int width = cols * k + 1, height = rows * k + 1;
    // The ink stands on the base line; descenders and the shadow row hang below it.
    const bool lower = IsDescender(ch);
    const int descent = 1 + (lower ? 2 * k : 0) + (rows > 5 ? (rows - 5) * k : 0);
    auto ink = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= cols * k || y >= rows * k) return false;
        return grid[size_t(y / k)][size_t(x / k)] == 'X';
    };
    w.u8(static_cast<uint8_t>(width)), w.u8(static_cast<uint8_t>(height)), w.u8(static_cast<uint8_t>(descent));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t p = 0;
            if (ink(x, y)) {
                const int level = 31 - (y * 12) / (rows * k);  // brighter at the top
                p = style.colouredInk ? Rgb(level, level * 2 / 3, 4) : Rgb(level, level, level);
            } else if (ink(x - 1, y - 1)) {
                p = Rgb(2, 4, 14);  // the shadow: dark blue
            }
            w.u16le(p);
        }
}

}  // namespace

std::vector<uint8_t> FontRecords(int32_t font) {
    const Style& style = kStyles[(font % kForgedFontKinds + kForgedFontKinds) % kForgedFontKinds];
    ByteWriter w;
    for (int ch = 32; ch < 256; ++ch) Glyph(w, ch, style);
    return w.take();
}

std::vector<uint8_t> FontsFile() {
    ByteWriter w;
    for (int32_t slot = 0; slot < kForgedFontSlots; ++slot) {
        if (slot == kEmptyFontSlot) {
            w.u8(0);
            continue;
        }
        w.u8(1);
        const std::vector<uint8_t> records = FontRecords(slot % kForgedFontKinds);
        w.bytes(records.data(), records.size());
    }
    return w.take();
}

bool WriteFontFile(const std::string& dir, std::string* error) {
    return WriteFile(Join(dir, "fonts.mul"), FontsFile(), error);
}

}  // namespace forge
