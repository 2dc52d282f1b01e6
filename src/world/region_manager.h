// The regions of the map: named records with rectangles and a second text, read from
// "regions.mul" at start-up in one of three layouts (chosen by the file's first 16-bit value) and
// kept for the whole run in a table of 8192 slots indexed by the record's own index.
#pragma once
#include <cstdint>

struct RegionRecord {
    char name[41] = {};
    uint16_t values[6] = {};  // the second to seventh 16-bit values of the file record
    char text[41] = {};  // the second text (second and third layouts)
    uint16_t words[3] = {};  // second layout: the first two; third: all three
    uint8_t flag = 0;
    uint16_t last = 0;  // third layout only
};

namespace RegionManager {

constexpr int32_t kSlots = 8192;
constexpr int32_t kMaxRecords = 8192;
// The first 16-bit value: up to kPlainLayout there is no header; kTextLayout and above add the
// second text and its values.
constexpr uint16_t kPlainLayout = 64205, kTextLayout = 64206;
constexpr uint32_t kPlainRecordSize = 58, kTextRecordSize = 103, kFullRecordSize = 107;

// Clear the table and read the file.
void startup();
void readRegionsIntoMemory();
// Read records from the bytes of a region file into the (kept) table; returns the records read.
int32_t LoadBytes(const uint8_t* data, uint64_t size);
void Clear();

// THE way to the table: null for an empty slot or an index outside 0..8191.
const RegionRecord* Region(int64_t index);
int32_t RegionCount();  // slots in use

}  // namespace RegionManager
