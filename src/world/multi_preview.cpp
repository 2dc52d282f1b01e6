/*
 * Keeps one list of preview entries, held as offsets from a cell, and hands it to the scene
 * through the sink. Either loader replaces the list by way of Begin, Place then adds the entries
 * around a given cell, and Clear empties everything but the sink. Without a sink or entries Place
 * does nothing, so both have to be set up first.
 */
#include "world/multi_preview.h"

#include <memory>

#include "world/mdari_vunager.h"

namespace {
std::unique_ptr<CMultiPreview> g_preview;

int16_t Offset(int32_t value, int32_t minus) { return static_cast<int16_t>(value - minus); }
}  // namespace

CMultiPreview* CMultiPreview::instance() {
    if (!g_preview) g_preview = std::make_unique<CMultiPreview>();
    return g_preview.get();
}
void CMultiPreview::destroy() { g_preview.reset(); }

// The z offset is not touched here, so one set before loading still applies. -1 in the placed cell
// means Place has not run for this list.
void CMultiPreview::Begin(const char* name) {
    entries_.clear();
    name_.assign(name, 0, kMaxNameLength);
    placedX_ = placedY_ = -1;
    pending_ = true;
}

int CMultiPreview::LoadMulti(int32_t multiId, int32_t xOffset, int32_t yOffset, int32_t zOffset) {
    std::vector<MultiRecord> records;
    // The read comes before Begin, so a multi that cannot be read leaves the current preview as it
    // was.
    if (!MdariVunager::ReadMulti(multiId, &records)) return 0;
    Begin("multi");
    for (const MultiRecord& m : records)
        entries_.push_back(
            {Offset(m.x, xOffset), Offset(m.y, yOffset), Offset(m.z, zOffset), static_cast<uint16_t>(m.graphic), 0, 0});
    return 1;
}

void CMultiPreview::LoadObjList(const std::vector<PreviewObjectRecord>& records, int32_t xOffset, int32_t yOffset,
                                int32_t zOffset) {
    Begin("objlist");
    for (const PreviewObjectRecord& r : records)
        entries_.push_back({Offset(r.x, xOffset), Offset(r.y, yOffset), Offset(r.z, zOffset), r.graphic, r.hue, 0});
}

void CMultiPreview::Place(int32_t x, int32_t y) {
    if (!sink_ || entries_.empty()) return;
    const int32_t base = sink_->GetTopZAt(x, y) + zOffset_;
    for (const PreviewEntry& e : entries_) {
        const int32_t ex = x + e.x, ey = y + e.y;
        sink_->AddPreviewObject(static_cast<uint16_t>(e.graphic & 0x3fff), e.hue, ex, ey, sink_->GetTopZAt(ex, ey));
    }
    placedX_ = x;
    placedY_ = y;
    placedZ_ = base;
}

void CMultiPreview::DeletePreviewObjects() {
    if (sink_) sink_->DeletePreviewObjects();
}

void CMultiPreview::Clear() {
    entries_.clear();
    name_.clear();
    zOffset_ = 0;
    pending_ = false;
    placedX_ = placedY_ = -1;
}
