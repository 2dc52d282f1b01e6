// The test server's own walk model: it reads the install's map, statics and tile data itself and
// answers whether a step onto a cell can be taken and at which height, and whether a step in a
// direction from a cell can be taken (a diagonal needs both side cells too). Written from the
// walking rules directly, apart from the client's walk code, so that the two can be compared.
//
// Cells are looked up wrapped inside the wrapping area (x below 5120: modulo 5120 and 4096).
// Blocks are read from the files when first asked for and kept. Single-threaded.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace testshard {

struct WalkSurface {
    uint8_t flags = 0;  // 1 blocks, 2 surface, 4 bridge
    int32_t z = 0, top = 0, height = 0;
    bool land = false;
    int32_t edge[8] = {};  // land: the edge height toward each direction
};

// What stands on a cell besides the files' contents (the world's mobiles).
struct WalkObstacle {
    int32_t x = 0, y = 0, z = 0;
};

class WalkModel {
  public:
    static constexpr uint8_t kBlocks = 1, kSurface = 2, kBridge = 4;
    static constexpr int32_t kMapWidth = 6144, kMapHeight = 4096, kWrapWidth = 5120;

    // Opens map0.mul, staidx0.mul, statics0.mul and tiledata.mul in installDir (or its CD
    // folder "cd/client"); false with a reason when one is missing.
    bool Open(const std::string& installDir, std::string* error);

    static int32_t Dx(int32_t direction);
    static int32_t Dy(int32_t direction);
    // The cell a lookup reads: wrapped on the surface (modulo 5120 and 4096), else as given;
    // false off the map. Without `surface`, a cell is on it when x is below 5120.
    static bool LookupCell(int32_t x, int32_t y, bool surface, int32_t* cx, int32_t* cy);
    static bool LookupCell(int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
        return LookupCell(x, y, x < kWrapWidth, cx, cy);
    }

    // The surfaces of a cell in file order (land first), ghost or not.
    std::vector<WalkSurface> Surfaces(int32_t x, int32_t y, bool ghost);
    // A step in `direction` onto cell (x, y) from height z: walkable, and the height it stands at.
    // Whether the cells wrap is decided by the cell stepped from, as a walk on the surface sees
    // x 5120 as x 0.
    bool TestCell(int32_t x, int32_t y, int32_t z, int32_t direction, bool ghost, int32_t* zOut);
    // A move from (x, y, z) in direction 0..7: a straight one needs its cell, a diagonal its cell
    // and both side cells. The new cell (wrapped on the surface) and height.
    bool Step(int32_t x, int32_t y, int32_t z, int32_t direction, bool ghost, int32_t* nx, int32_t* ny, int32_t* nz);

    // Mobiles that block while the player's stamina is below its maximum.
    void SetObstacles(std::vector<WalkObstacle> obstacles, bool block) {
        obstacles_ = std::move(obstacles);
        obstaclesBlock_ = block;
    }

    uint32_t ItemFlags(uint16_t graphic) const;
    uint8_t ItemHeight(uint16_t graphic) const;
    uint32_t LandFlags(uint16_t id) const;

  private:
    class SurfaceScope;
    struct Cell {
        uint16_t id = 0;
        int8_t z = 0;
    };
    struct Static {
        uint16_t graphic = 0;
        uint8_t x = 0, y = 0;
        int8_t z = 0;
    };
    struct Block {
        Cell cells[64];
        std::vector<Static> statics;
    };
    const Block& BlockAt(int32_t bx, int32_t by);
    bool Lookup(int32_t x, int32_t y, int32_t* cx, int32_t* cy) const {
        return LookupCell(x, y, surface_ >= 0 ? surface_ != 0 : x < kWrapWidth, cx, cy);
    }
    Cell CellAt(int32_t x, int32_t y);

    std::ifstream map_, index_, statics_;
    std::vector<uint32_t> landFlags_;
    std::vector<uint8_t> landTextured_;
    std::vector<uint32_t> itemFlags_;
    std::vector<uint8_t> itemHeight_;
    std::unordered_map<uint32_t, Block> blocks_;
    std::vector<WalkObstacle> obstacles_;
    bool obstaclesBlock_ = false;
    int32_t surface_ = -1;  // during a step: 1 on the surface, 0 off it; -1 by each cell's x
};

}  // namespace testshard
