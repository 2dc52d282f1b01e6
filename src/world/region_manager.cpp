/*
 * Decodes the region file into a table indexed by the number each record carries, not by its place
 * in the file. At start-up the table is cleared, the file is read into one buffer and LoadBytes
 * picks the record layout from the first two bytes. Lookups afterwards return pointers into the
 * table itself, so a later Clear or load changes what they point to.
 */
#include "world/region_manager.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"

namespace RegionManager {
namespace {

struct Slot {
    bool used = false;
    RegionRecord record;
};
// Read at start-up, then read-only. On the heap: the table is about a megabyte.
std::unique_ptr<std::array<Slot, kSlots>> g_table;

std::array<Slot, kSlots>& Table() {
    // Made on first use, so a lookup before start-up finds empty slots instead of a null table.
    if (!g_table) g_table = std::make_unique<std::array<Slot, kSlots>>();
    return *g_table;
}

void ReadText(ByteReader& r, char (&text)[41]) {
    // Only 40 of the 41 bytes are filled, so the last zero ends a text that uses its whole field.
    std::memset(text, 0, sizeof text);
    r.bytes(text, 40);
}

}  // namespace

void Clear() {
    for (Slot& s : Table()) s = Slot{};
}

int32_t LoadBytes(const uint8_t* data, uint64_t size) {
    ByteReader r(data, static_cast<size_t>(size));
    const uint16_t layout = r.u16le();
    uint32_t recordSize = kFullRecordSize;
    if (layout <= kPlainLayout) {
        r.seek(0);  // no header: the value was the first record's
        recordSize = kPlainRecordSize;
    } else if (layout == kTextLayout) {
        recordSize = kTextRecordSize;
    }
    int32_t n = 0;
    for (; n < kMaxRecords && r.has(recordSize); ++n) {
        RegionRecord rec;
        ReadText(r, rec.name);
        const uint16_t index = r.u16le();
        for (uint16_t& v : rec.values) v = r.u16le();
        // Four bytes that are not kept; reading them keeps the next field aligned. With them the
        // plain record adds up: 40 + 2 + 12 + 4 = 58.
        r.u32le();
        if (layout > kPlainLayout) {
            ReadText(r, rec.text);
            rec.words[0] = r.u16le();
            rec.words[1] = r.u16le();
            if (layout > kTextLayout) rec.words[2] = r.u16le();
            rec.flag = r.u8();
            if (layout > kTextLayout) rec.last = r.u16le();
        }
        // A skipped record has been read in full, so the next one starts at the right byte; it
        // still counts in n and in the result.
        if (index >= kSlots) {
            MVReport::warning(
                "RegionManager::readRegionsIntoMemory: record %d has index %u outside the table; skipped.\n", n, index);
            continue;
        }
        // A later record with the same index replaces the earlier one.
        Table()[index] = {true, rec};
    }
    if (n == kMaxRecords && !r.atEnd())
        MVReport::warning("RegionManager::readRegionsIntoMemory: more than %d records; the rest is ignored.\n",
                          kMaxRecords);
    return n;
}

void readRegionsIntoMemory() {
    const char* name = "regions.mul";
    FileManager::Stream f = FileManager::open(name, "rb");
    if (!f) {
        MVReport::warning("RegionManager::readRegionsIntoMemory: cannot open file '%s'.\n", name);
        return;
    }
    MVReport::outputText("RegionManager::readRegionsIntoMemory: ???.\n");
    // Room for the two header bytes and 8192 records of the largest layout: 2 + 8192 * 107 =
    // 876546 bytes.
    std::vector<uint8_t> bytes(2 + static_cast<size_t>(kMaxRecords) * kFullRecordSize);
    bytes.resize(FileManager::read(bytes.data(), 1, bytes.size(), f));
    FileManager::close(f);
    LoadBytes(bytes.data(), bytes.size());
}

void startup() {
    MVReport::outputText("RegionManager::startup: begin.\n");
    Clear();
    readRegionsIntoMemory();
}

const RegionRecord* Region(int64_t index) {
    if (index < 0 || index >= kSlots) return nullptr;
    const Slot& s = Table()[static_cast<size_t>(index)];
    return s.used ? &s.record : nullptr;
}

int32_t RegionCount() {
    int32_t n = 0;
    for (const Slot& s : Table()) n += s.used;
    return n;
}

}  // namespace RegionManager
