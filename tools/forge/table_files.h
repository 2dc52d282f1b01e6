// Writers of the small tables of the graphic manager: "palette.mul" (256 RGB entries),
// "animinfo.mul" (walking and running frame counts of bodies 0-999) and "animdata.mul" (16384
// animation records in groups of a 4-byte header and 8 records), with a few animated item arts
// among the forged ones and the group that the patch data replaces written differently from the
// patch, so that the patch shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct ForgedAnimRecord {
    uint32_t graphic = 0;  // item art id (art index record 0x4000 + graphic)
    std::vector<int8_t> frames;  // at most 64 used
    uint8_t currentFrame = 0;
    uint8_t frameCount = 0;
    uint8_t frameInterval = 0;
    uint8_t startDelay = 0;
};

// The animated records of the forged animdata.mul; every other record is all zero.
const std::vector<ForgedAnimRecord>& ForgedAnimRecords();
// The 68 bytes of one record as the file holds it.
std::vector<uint8_t> AnimDataRecordBytes(const ForgedAnimRecord& record);
// A whole animdata.mul (all 2048 groups) with the given records; the rest zero.
std::vector<uint8_t> AnimDataFile(const std::vector<ForgedAnimRecord>& records);

// The forged step frame counts of a body (0..999).
// Body kEightFrameBody walks at 8 frames a tile (a slow walker for the course).
constexpr uint32_t kEightFrameBody = 990;
uint8_t ForgedWalkFrames(uint32_t body);
uint8_t ForgedRunFrames(uint32_t body);
std::vector<uint8_t> AnimInfoFile();

// Entry i of the forged palette is (i, 255 - i, i * 7 mod 256).
std::vector<uint8_t> PaletteFile();

bool WriteTableFiles(const std::string& dir, std::string* error);

}  // namespace forge
