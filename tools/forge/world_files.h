// Writers of the world's data: "tiledata.mul" (every flag bit the world code tests, on named
// graphics), the map and statics cells of the test spot and of the surface's seam at x 5112 to
// 5127 and one block further into the separate area, the multi items (a small house; one id
// missing) and "regions.mul" in each of its three layouts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// Item graphics of the forged tile data (1 to 8 also have item art).
constexpr uint16_t kFloorGraphic = 1;  // surface, height 0
constexpr uint16_t kWallGraphic = 2;  // wall, impassable, height 20
constexpr uint16_t kRoofGraphic = 3;  // roof
constexpr uint16_t kStairGraphic = 4;  // surface, both stair bits, height 5
constexpr uint16_t kChairGraphic = 5;  // background, surface, height 3
constexpr uint16_t kFoliageGraphic = 6;  // foliage, height 20 (a second one in another group)
constexpr uint16_t kLightGraphic = 7;  // light source, quality = light id kLightId
constexpr uint16_t kBridgeGraphic = 8;  // bridge, surface, height 10
constexpr uint16_t kTranslucentGraphic = 9;
constexpr uint16_t kInternalGraphic = 10;  // never drawn
constexpr uint16_t kPartialHueGraphic = 11;
constexpr uint16_t kAnimatedGraphic = 12;
constexpr uint16_t kGhostPassableGraphic = 13;
constexpr uint16_t kArticleAGraphic = 14, kArticleAnGraphic = 15, kArticleTheGraphic = 16;
constexpr uint16_t kStackableGraphic = 17;  // name with a plural and a singular part
constexpr uint16_t kWornGraphic = 18;  // quality = layer kWornLayer, animation id kWornAnimId
constexpr uint16_t kFoliageOtherGroupGraphic = 3240;
constexpr uint16_t kMapGraphic = 5355;
constexpr uint16_t kContainerGraphic = 3701;
constexpr uint16_t kSpellbookGraphics[] = {3834, 3643};
constexpr uint16_t kOrderedContainerGraphics[] = {11000, 4006};
constexpr uint16_t kCorpseGraphic = 8198;
constexpr uint16_t kAmountArtGraphics[] = {654, 3821};
constexpr uint8_t kLightId = 9;
constexpr uint8_t kWornLayer = 5;
constexpr uint16_t kWornAnimId = 500;
constexpr uint8_t kWallHeight = 20;

// Land ids: textured 1 to 3; 4 has no texture (always flat); 580 the separate area's outside.
constexpr uint16_t kSeamLandId = 1;  // the separate area's cells at the seam (x 5120 to 5135)
constexpr uint16_t kWrapLandId = 2;  // the surface's first column block (x 0 to 7) at the seam rows
constexpr uint16_t kPlainLandId = 3;
constexpr uint16_t kUntexturedLandId = 4;
constexpr uint16_t kMeadowLandId = 5;  // the 128 texture (its flat art in SceneArtItems)

// Map features at the test spot (kTestSpotX, kTestSpotY = 1000, 1000 in data_files.h).
constexpr int32_t kBumpX = 1002, kBumpY = 1000, kBumpZ = 10;  // one raised cell
constexpr int32_t kHillLeft = 1004, kHillTop = 1004, kHillSize = 4, kHillZ = 60;
constexpr int32_t kUntexturedLeft = 1010, kUntexturedTop = 1000;  // 4 x 4 cells of id 4, uneven
// The seam rows: map blocks at block columns 0 and 639 to 641 for block rows kSeamFirstRow..+1;
// a wall static at cell (4, 4) of each of the columns 639 to 641 in row kSeamFirstRow.
constexpr uint32_t kSeamFirstRow = 124, kSeamRows = 2;

struct ForgedCell {
    uint16_t id = 0;
    int8_t z = 0;
};
// The cell the forge writes (id 0 at 0 in blocks it does not write).
ForgedCell ForgedCellAt(uint32_t x, uint32_t y);
bool IsForgedMapBlock(uint32_t blockX, uint32_t blockY);

struct ForgedStatic {
    uint16_t graphic;
    uint8_t x, y;
    int8_t z;
    uint16_t hue;
};
// The statics of a block as written (empty for blocks without statics).
std::vector<ForgedStatic> ForgedStatics(uint32_t blockX, uint32_t blockY);
std::vector<uint8_t> StaticsBytes(const std::vector<ForgedStatic>& statics);
// Blocks that have statics (block numbers x * 512 + y).
std::vector<uint32_t> ForgedStaticBlocks();
// The block east of the test spot's holds one static of each kind: a wall at (kWallX, kWallY), a
// floor at its cell (0, 0), a roof over it at z 20, stairs at (6, 0), a chair at (6, 1) with hue
// 5, a tree at (7, 7), a lamp post at (5, 0) and an art id (0x4005) at (1, 7).
constexpr uint32_t kFeatureBlockX = 126, kFeatureBlockY = 125;
constexpr int32_t kWallX = 1011, kWallY = 1002;

// The scene corner: blocks (124, 124), (125, 124) and (124, 125) north and west of the test
// spot hold a roofed house, a tree, chairs, torches and a wall to stand behind, and slopes.
// Every graphic shown there has art of its own (SceneArtItems); the torch is animated.
constexpr uint16_t kSceneWallGraphic = 20;  // wall along x, impassable, height 20, tall art
constexpr uint16_t kSceneWallYGraphic = 26;  // the same wall along y
constexpr uint16_t kSceneRoofGraphic = 21;  // roof
constexpr uint16_t kSceneFloorGraphic = 22;  // surface, height 0: ground and upper floors
// The torch: a light source (light kTorchLightId), animated over 2560..2562, graphics that coloured
// light gives an orange light.
constexpr uint16_t kTorchGraphic = 2560;
constexpr int32_t kTorchFrames = 3;
constexpr uint8_t kTorchLightId = 3;
constexpr uint16_t kTreeGraphics[] = {3397, 3398, 3399};  // one foliage group: trunk and two crowns
constexpr uint16_t kChairGraphics[] = {2895, 4634, 4604};
// The house: cells kHouseLeft.. + 3 x kHouseTop.. + 3; walls on its four sides (a door gap on the
// south), a floor at z 0 and one kUpperFloorZ up inside, roof rows 5 apart rising to the north
// and one piece 7 above its neighbour (not part of the same roof).
constexpr int32_t kHouseLeft = 994, kHouseTop = 994, kHouseSize = 4;
constexpr int32_t kUpperFloorZ = 20;
constexpr int32_t kRoofZ = 25, kRoofStep = 5, kRoofLoneStep = 7;
constexpr int32_t kInsideX = 995, kInsideY = 995;  // a cell inside the house under both floors
// The tree pieces stand on one anti-diagonal from (kTreeX, kTreeY), one cell apart per graphic.
constexpr int32_t kTreeX = 1001, kTreeY = 995;
constexpr int32_t kChairX = 1003, kChairY = 998;  // chairs at x kChairX, + 2, + 4
constexpr int32_t kTorchCells[][2] = {{999, 997}, {1001, 999}, {993, 998}};
// A cell to stand on with a tall wall in the cell in front of it (x + 1, y + 1).
constexpr int32_t kBehindWallX = 1005, kBehindWallY = 993;
// Slopes: cells kSlopeLeft.. + 7 x kSlopeTop.. + 7 of land kMeadowLandId, a ridge along y; the
// tile at (kFacingAwayX, kFacingAwayY) faces away (its south corner far above
// its north one).
constexpr int32_t kSlopeLeft = 992, kSlopeTop = 1000;
constexpr int32_t kFacingAwayX = 996, kFacingAwayY = 1003;

// The walking course, east of the test spot in the block column no scene picture loads (129):
// cells kCourseLeft.. + 7 x kCourseTop.. + 31, ground at 0.
constexpr int32_t kCourseLeft = 1032, kCourseTop = 968, kCourseWidth = 8, kCourseHeight = 32;
// Rows + 0 .. + 8: a ramp rising 4 a cell southward to 20 (rows + 0 .. + 4 at 4 .. 20), two rows
// at 20, a cliff of 10 down to two rows at 10, then the ground again.
constexpr int32_t kRampCells = 5, kRampRise = 4, kRampZ = 20;
constexpr int32_t kCliffY = kCourseTop + 7, kCliffZ = 10;
// A free wall of five cells along x in row kCourseWallY, its middle cell a doorway.
constexpr int32_t kCourseWallLeft = kCourseLeft + 1, kCourseWallY = kCourseTop + 12, kCourseWallCells = 5;
constexpr int32_t kDoorwayX = kCourseWallLeft + 2;
// Stairs rising east in row kStairsY (bridge statics with the ascent bit, z 0, 6, 12, 18), then a
// platform of floor 24 up over 3 x 3 cells, open on its other sides.
constexpr uint16_t kCourseStairGraphic = 30;  // bridge, surface, 0x40000000, height 6
constexpr int32_t kStairsLeft = kCourseLeft, kStairsY = kCourseTop + 18, kStairCount = 4, kStairRise = 6;
constexpr int32_t kPlatformLeft = kStairsLeft + kStairCount, kPlatformZ = 24, kPlatformSize = 3;
// Impassable water (land kWaterLandId at -10) in row kWaterY over five cells; a bridge
// (kBridgeGraphic at -5: top 0) over the first three.
constexpr uint16_t kWaterLandId = 6;
constexpr int32_t kWaterLeft = kCourseLeft + 1, kWaterY = kCourseTop + 24, kWaterCells = 5, kWaterZ = -10;
constexpr int32_t kCourseBridgeCells = 3, kCourseBridgeZ = -5;
// Row kOddRowY: land 2 and land 430 (skipped by walking), a ghost-passable static and graphic 1682.
constexpr int32_t kOddRowY = kCourseTop + 28;
constexpr int32_t kSkippedLandX = kCourseLeft, kSkippedLand430X = kCourseLeft + 2;
constexpr int32_t kGhostPassableX = kCourseLeft + 4, kGhostThroughX = kCourseLeft + 6;
constexpr uint16_t kGhostThroughGraphic = 1682;  // impassable, height 20
bool IsCourseBlock(uint32_t blockX, uint32_t blockY);

// Worn items of the scene's people (quality = layer, animation id from anim_files.h).
constexpr uint16_t kShirtGraphic = 27;  // layer 5, animation 430
constexpr uint16_t kHairGraphic = 28;  // layer 11, animation 501
constexpr uint16_t kMountGraphic = 29;  // layer 25, animation 200 (the creature's)

// Item art of the scene corner's graphics (art ids 0x4000 + graphic) and the meadow's land art.
std::vector<IndexedItem> SceneArtItems();

// Multi items: a small house (at the ids kMultiIds of data_files.h), no item at kMissingMultiId.
struct ForgedMultiRecord {
    int16_t graphic, x, y, z;
    uint32_t flags;
};
const std::vector<ForgedMultiRecord>& HouseRecords();
std::vector<uint8_t> HouseBytes();
constexpr uint32_t kMissingMultiId = 3;

// "tiledata.mul": all 1,036,288 bytes.
std::vector<uint8_t> TileDataBytes();

// "regions.mul" in a layout (the first 16-bit value: 64205 or less has no header, 64206, 64207):
// regions 0 to 3, index 2 twice (the later one named "second two"); with hostile, also one
// record of index 9000 (outside the table: a loader skips it with a warning).
std::vector<uint8_t> RegionsBytes(uint16_t layout, bool hostile);
constexpr uint16_t kInstalledRegionLayout = 64207;

// Write "tiledata.mul" and "regions.mul" into the install folder (hostile: Options::hostileRecords).
bool WriteWorldFiles(const std::string& installDir, bool hostile, std::string* error);

}  // namespace forge
