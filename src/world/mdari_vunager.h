// Multis: a serial-bearing object that stands for a whole structure, laid out from the component
// records of the multi file ("multi.idx"/"multi.mul", one item per multi id). This module reads
// the records, keeps each multi's component list and places the components around the multi
// whenever it moves. The objects themselves belong to the world objects' code, which implements
// MultiComponentSink (the component objects) and MultiHost (the multi object).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// One 12-byte record of a multi item.
struct MultiRecord {
    int16_t graphic = 0;
    int16_t x = 0, y = 0, z = 0;
    uint32_t flags = 0;  // exactly 1: a visible component (later records only)
};
constexpr uint32_t kMultiRecordSize = 12;
constexpr uint32_t kVisibleComponent = 1;

struct MultiComponentNode {
    int32_t object = -1;  // the sink's handle of the component object
    uint16_t graphic = 0;
    int16_t x = 0, y = 0;
    int32_t z = 0;
};

// Where component objects are made, placed and released.
class MultiComponentSink {
  public:
    virtual ~MultiComponentSink() = default;
    // A static object (not from the pool) marked as a multi component and linked into the
    // multi-component list; its handle.
    virtual int32_t CreateComponent(uint16_t graphic) = 0;
    // Take it out of the world when placed, then place it.
    virtual void PlaceComponent(int32_t object, int32_t x, int32_t y, int32_t z) = 0;
    virtual void ReleaseComponent(int32_t object) = 0;
};

class CMultiCompList {
  public:
    int32_t multiId = -1;
    bool keep = false;  // set by the world reset, which releases the components itself
    int32_t extent = 0;  // largest tile distance of a component offset from (0, 0)
    bool placed = false;
    std::vector<MultiComponentNode> components;

    // Release every component unless `keep`, and become empty with multi id -1.
    void Clear();
    ~CMultiCompList() { Clear(); }
};

// The multi object, as the serial-bearing item implements it.
class MultiHost {
  public:
    virtual ~MultiHost() = default;
    virtual std::unique_ptr<CMultiCompList>& MultiComponents() = 0;
    virtual void SetGraphic(uint16_t graphic) = 0;
    virtual bool IsPlaced() const = 0;
    // In a draw list at exactly this position.
    virtual bool InDrawListAt(int32_t x, int32_t y, int32_t z) const = 0;
    virtual void RemoveFromWorld() = 0;
    virtual void PlaceInWorld(int32_t x, int32_t y, int32_t z) = 0;
};

namespace MdariVunager {

void startup();
void SetComponentSink(MultiComponentSink* sink);
MultiComponentSink* ComponentSink();

// The records of a multi item (a partial record at the end is logged and dropped); false when
// the multi file has no such item.
bool ReadMulti(int32_t multiId, std::vector<MultiRecord>* records);
// Records from the bytes of one item (the fuzz target); the count of whole records.
size_t ParseMulti(const uint8_t* data, uint64_t size, std::vector<MultiRecord>* records);

// 1 when the multi exists (the object's old list is replaced), else 0.
int LoadComponents(int32_t multiId, MultiHost& multi);
void PlaceComponents(CMultiCompList& list, int32_t x, int32_t y, int32_t z);
// From the world messages of a multi.
void MoveMulti(MultiHost& multi, int32_t x, int32_t y, int32_t z, int32_t multiId);

}  // namespace MdariVunager
