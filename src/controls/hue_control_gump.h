// The hue grid embedded in a window: a grid of colour swatches over a tiled background, one hue
// table per mode. The swatch under the mouse is selected while the mouse moves over the grid, and
// a click picks it and hides the grid (its window shows it again); every selection tells the
// notify target with OnChildClicked(grid). The appearance screen's five colour choices are
// grids of modes 0 to 4 (skin, hair, facial hair, shirt, pants).
//
// A value is a hue-table index (entry v of the hue file, hue number v + 1); a swatch shows colour
// 16 of its entry. The notify target is a handle: a grid outlives nothing.
#pragma once
#include <array>
#include <cstdint>

#include "gumps/gump.h"

class CHueControlGump : public CGump {
  public:
    static constexpr int32_t kArt = 2310;  // the art number; not drawn
    static constexpr int32_t kMaxRows = 50, kMaxColumns = 20;
    static constexpr int32_t kSwatchColour = 16;
    static constexpr uint16_t kMarkerPixel = 0x7fff;

    struct ModeTable {
        int32_t rows, columns, firstHue, lastHue;
    };
    // Modes 0..5; any other gives mode 0's.
    static ModeTable TableOf(int32_t mode);
    // The hue-table index of a cell of a mode's table (row and column inside the table).
    static int32_t CellValue(int32_t mode, int32_t row, int32_t column);

    // randomPick: the selected cell is a random one (row first, then column, from the injected
    // random source), else row 0, column 0.
    CHueControlGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode, CGump* notifyTarget,
                    int32_t backgroundArt, bool randomPick);
    ~CHueControlGump() override;

    void Redraw();
    // Selects the cell under a point of the grid (limited to the table).
    void SelectAt(int32_t x, int32_t y);

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    bool IsHueGump() override { return true; }

    // The point of a cell's middle in the grid (for drivers and tests).
    Point CellMiddle(int32_t row, int32_t column) const;

    int32_t xMargin = 0, yMargin = 0;
    int32_t gridWidth = 0, gridHeight = 0;
    int32_t selectedRow = 0, selectedColumn = 0;
    uint16_t selectedHue = 0;
    int32_t rows = 0, columns = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t firstHue = 0, lastHue = 0;
    int32_t mode = 0;
    GumpHandle notifyTarget;
    int32_t backgroundArt = 0;
    std::array<std::array<int32_t, kMaxColumns>, kMaxRows> hueTable{};

  private:
    void Notify();
};
