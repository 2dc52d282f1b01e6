/*
 * Turns a multi id into a list of component objects and keeps them positioned around their host.
 * MoveMulti drives this: it drops a list built for another id, loads a missing one from the multi
 * file, then places the host and its components. The list lives in the host, while one shared sink
 * creates, places and releases the component objects. That sink must be set before lists are
 * loaded, because handles are obtained only during loading.
 */
#include "world/mdari_vunager.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/dhd_cache.h"
#include "world/map_manager.h"

namespace MdariVunager {
namespace {
MultiComponentSink* g_sink = nullptr;
}

void startup() { MVReport::outputText("MdariVunager::startup: begin.\n"); }
void SetComponentSink(MultiComponentSink* sink) { g_sink = sink; }
MultiComponentSink* ComponentSink() { return g_sink; }

size_t ParseMulti(const uint8_t* data, uint64_t size, std::vector<MultiRecord>* records) {
    records->clear();
    ByteReader r(data, static_cast<size_t>(size));
    // Only whole 12-byte records are read: 30 bytes give two records and leave 6 for the warning.
    while (r.remaining() >= kMultiRecordSize) {
        MultiRecord m;
        m.graphic = r.s16le();
        m.x = r.s16le();
        m.y = r.s16le();
        m.z = r.s16le();
        m.flags = r.u32le();
        records->push_back(m);
    }
    if (r.remaining())
        MVReport::warning("MdariVunager: a multi item ends in a partial record (%zu bytes); skipped.\n", r.remaining());
    return records->size();
}

bool ReadMulti(int32_t multiId, std::vector<MultiRecord>* records) {
    records->clear();
    if (multiId < 0) return false;
    uint32_t length = 0;
    const uint8_t* p =
        CDHDCache::GetCacheItem(DataFile::MultiIdx, DataFile::Multi, static_cast<uint32_t>(multiId), &length, nullptr);
    if (!p) return false;
    ParseMulti(p, length, records);
    return true;
}

int LoadComponents(int32_t multiId, MultiHost& multi) {
    std::vector<MultiRecord> records;
    if (!ReadMulti(multiId, &records)) return 0;
    std::unique_ptr<CMultiCompList>& list = multi.MultiComponents();
    // Destroying the old list releases its component objects before new ones are created.
    list.reset();
    list = std::make_unique<CMultiCompList>();
    list->multiId = multiId;
    for (size_t i = 0; i < records.size(); ++i) {
        const MultiRecord& m = records[i];
        // The first record only supplies the host's own graphic; its offsets and flags are ignored
        // and it never becomes a component.
        if (i == 0) {
            multi.SetGraphic(static_cast<uint16_t>(m.graphic) & 0x3fff);
            continue;
        }
        if (m.flags != kVisibleComponent) continue;
        MultiComponentNode node;
        node.graphic = static_cast<uint16_t>(m.graphic) & 0x3fff;
        node.x = m.x;
        node.y = m.y;
        node.z = m.z;
        // Without a sink the handle stays -1, which placing and clearing skip.
        if (g_sink) node.object = g_sink->CreateComponent(node.graphic);
        list->components.push_back(node);
        list->extent = std::max(list->extent, GetTileDistanceXY(0, 0, m.x, m.y));
    }
    list->placed = false;
    return 1;
}

void PlaceComponents(CMultiCompList& list, int32_t x, int32_t y, int32_t z) {
    if (g_sink)
        for (const MultiComponentNode& n : list.components)
            if (n.object >= 0) g_sink->PlaceComponent(n.object, x + n.x, y + n.y, z + n.z);
    list.placed = true;
}

void MoveMulti(MultiHost& multi, int32_t x, int32_t y, int32_t z, int32_t multiId) {
    std::unique_ptr<CMultiCompList>& list = multi.MultiComponents();
    if (list && list->multiId != multiId) list.reset();
    if (!list) LoadComponents(multiId, multi);
    // No such multi item: the host is still placed, without components.
    if (!list) {
        if (multi.IsPlaced()) multi.RemoveFromWorld();
        multi.PlaceInWorld(x, y, z);
        return;
    }
    // A freshly loaded list has placed false, so a changed id lays out its components even when
    // the host has not moved.
    if (list->placed && multi.InDrawListAt(x, y, z)) return;
    if (multi.IsPlaced()) multi.RemoveFromWorld();
    multi.PlaceInWorld(x, y, z);
    PlaceComponents(*list, x, y, z);
}

}  // namespace MdariVunager

// Also runs from the destructor, so resetting a host's list releases its components unless keep is
// set.
void CMultiCompList::Clear() {
    MultiComponentSink* sink = MdariVunager::ComponentSink();
    if (!keep && sink)
        for (const MultiComponentNode& n : components)
            if (n.object >= 0) sink->ReleaseComponent(n.object);
    components.clear();
    multiId = -1;
    extent = 0;
    placed = false;
}
