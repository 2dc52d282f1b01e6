/*
 * Turns a body, action and stored facing into a group number, and a group number into checked
 * frame data. A caller replaces an unusable action first, picks the facing, computes the group and
 * then asks for a frame; a group of -1 passes through and gives no frame. Both readers get their
 * bytes through one function, which prefers an installed source to the data cache.
 */
#include "scene/anim_frames.h"

#include <unordered_set>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/dhd_cache.h"

namespace AnimFrames {
namespace {

EntrySource* g_source = nullptr;
// Damaged groups are named once each in the log: a bad entry is asked for every frame.
std::unordered_set<int64_t> g_reported;

void ReportDamaged(int64_t group, const char* what) {
    if (!g_reported.insert(group).second) return;
    MVReport::error("AnimFrames: group %lld of anim.mul is damaged (%s); not drawn.\n", static_cast<long long>(group),
                    what);
}

const uint8_t* EntryBytes(int64_t group, uint32_t* length) {
    *length = 0;
    // The group is narrowed to 32 bits below; without this test -1 would ask for entry 4294967295.
    if (group < 0 || group > int64_t(UINT32_MAX)) return nullptr;
    if (g_source) return g_source->Get(uint32_t(group), length);
    uint32_t extra = 0;
    return CDHDCache::GetCacheItem(DataFile::AnimIdx, DataFile::Anim, uint32_t(group), length, &extra);
}

// Every run header and its pixels lie inside [0, size) and the end marker is reached.
bool RunsInside(const uint8_t* data, uint64_t size) {
    uint64_t at = 0;
    for (;;) {
        if (at + 4 > size) return false;
        const uint32_t h = DataFile::LoadLE32(data + at);
        at += 4;
        if (h == DrawManager::kRunListEnd) return true;
        // The low 12 bits count the run's pixels, one byte each. A run may end exactly at size;
        // the next header test then fails, because the end marker is missing.
        at += h & 0xFFF;
        if (at > size) return false;
    }
}

}  // namespace

const BodyRange& RangeOf(int32_t body) {
    if (body >= kRanges[2].firstBody) return kRanges[2];
    if (body >= kRanges[1].firstBody) return kRanges[1];
    return kRanges[0];
}

Facing FacingOf(int32_t direction) {
    static constexpr Facing kTable[8] = {{3, true},  {2, true},  {1, true},  {0, false},
                                         {1, false}, {2, false}, {3, false}, {4, false}};
    // The mask also brings a negative direction into 0 to 7: -1 becomes 7. Direction 1 mirrors
    // stored facing 2, which direction 5 shows unmirrored.
    return kTable[direction & 7];
}

int64_t GroupIndex(int32_t body, int32_t action, int32_t storedFacing) {
    if (body < 0 || body >= 1000 || action < 0 || storedFacing < 0 || storedFacing >= kFacings) return -1;
    const BodyRange& r = RangeOf(body);
    if (action >= r.actions) return -1;
    // Body 401, action 4, facing 1: 35000 + 1 * 35 * 5 + 4 * 5 + 1 = 35196.
    return r.base + int64_t(body - r.firstBody) * r.actions * kFacings + int64_t(action) * kFacings + storedFacing;
}

void ClampAction(int32_t body, int32_t* action, int32_t* frame) {
    if (*action < 0 || *action > kMaxAction || *action >= RangeOf(body).actions) {
        *action = 0;
        *frame = 0;
    }
}

// On false, out may already hold the new palette or header fields, so its contents count only
// after true.
bool Fetch(int64_t group, int32_t frame, Frame* out) {
    uint32_t length = 0;
    const uint8_t* p = EntryBytes(group, &length);
    if (!p || frame < 0) return false;
    ByteReader r(p, length);
    if (!r.has(kPaletteBytes + 4)) {
        ReportDamaged(group, "shorter than its palette");
        return false;
    }
    for (auto& colour : out->palette) colour = r.u16le();
    const uint32_t count = r.u32le();
    // The offset table must fit, and a frame header after it.
    if (uint64_t(count) * 4 > r.remaining()) {
        ReportDamaged(group, "frame count past the entry");
        return false;
    }
    if (uint32_t(frame) >= count) return false;
    r.seek(uint64_t(kPaletteBytes) + 4 + uint64_t(frame) * 4);
    const uint32_t offset = r.u32le();
    if (offset == 0) return false;
    // Offsets count from the end of the palette, not from the start of the entry: offset 12 is
    // byte 524.
    const uint64_t start = uint64_t(kPaletteBytes) + offset;
    if (start + kFrameHeaderBytes > length) {
        ReportDamaged(group, "frame offset past the entry");
        return false;
    }
    r.seek(start);
    out->centreX = r.u16le();
    out->centreY = int16_t(r.u16le());
    out->width = r.u16le();
    out->height = r.u16le();
    out->frameCount = int32_t(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
    const uint64_t runsAt = start + kFrameHeaderBytes;
    if (!RunsInside(p + runsAt, length - runsAt)) {
        ReportDamaged(group, "runs past the entry");
        return false;
    }
    // The view reaches to the end of the entry, past this frame's own runs, so a reader must stop
    // at the end marker.
    out->runs = {p + runsAt, size_t(length - runsAt)};
    return true;
}

int32_t FrameCount(int64_t group) {
    uint32_t length = 0;
    const uint8_t* p = EntryBytes(group, &length);
    if (!p || length < kPaletteBytes + 4) return 0;
    const uint32_t count = DataFile::LoadLE32(p + kPaletteBytes);
    // The length test above keeps this subtraction from wrapping below zero.
    if (uint64_t(count) * 4 > length - kPaletteBytes - 4) return 0;
    return int32_t(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
}

void SetEntrySource(EntrySource* source) { g_source = source; }

}  // namespace AnimFrames
