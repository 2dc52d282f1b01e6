/*
 * Keeps the table of data files and, for each row, the view through which its bytes are read. Map
 * backs a view with a mapping owned here and remembers the path, while Attach points it at the
 * caller's bytes and leaves the path empty. Both close the row first, and Close resets view,
 * mapping and path together.
 */
#include "core/files/data_files.h"

#include <cstdio>
#include <memory>

#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "platform/file_system.h"

namespace DataFile {

// The rows must stand in the order of the ids, because the table is indexed by file id and not
// searched.
const Info kTable[Count] = {
    {Map0, 1, kMapBlockSize, "map0.mul"},
    {StaIdx0, 4096, kIndexRecordSize, "staidx0.mul"},
    {Statics0, 1, 0, "statics0.mul"},
    {ArtIdx, 4096, kIndexRecordSize, "artidx.mul"},
    {Art, 1, 0, "art.mul"},
    {AnimIdx, 4096, kIndexRecordSize, "anim.idx"},
    {Anim, 1, 0, "anim.mul"},
    {SoundIdx, 4096, kIndexRecordSize, "soundidx.mul"},
    {Sound, 1, 0, "sound.mul"},
    {TexIdx, 4096, kIndexRecordSize, "texidx.mul"},
    {TexMaps, 1, 0, "texmaps.mul"},
    {GumpIdx, 4096, kIndexRecordSize, "gumpidx.mul"},
    {GumpArt, 1, 0, "gumpart.mul"},
    {MultiIdx, 4096, kIndexRecordSize, "multi.idx"},
    {Multi, 1, 0, "multi.mul"},
    {SkillsIdx, 256, kIndexRecordSize, "skills.idx"},
    {Skills, 1, 0, "skills.mul"},
};

View g_views[Count];

namespace {
std::unique_ptr<CMMF> g_maps[Count];
std::string g_paths[Count];
}  // namespace

const std::string& PathOf(int file) {
    static const std::string none;
    return Valid(file) ? g_paths[file] : none;
}

std::string Locate(const std::string& folder, const char* name) {
    std::string found = platform::fs::FindIgnoringCase(folder, name);
    if (found.empty()) return "";
    // Only a readable regular file counts: a folder or a pipe of that name is no data file.
    return FileManager::IsReadableDataFile(found) ? found : "";
}

void Map(int file, const std::string& path, bool onHD) {
    if (!Valid(file)) return;
    Close(file);
    g_maps[file] = std::make_unique<CMMF>(path.c_str());
    const uint8_t* view = g_maps[file]->Open();
    // After a failed mapping the data is null and the size 0, but onHD and the path are still set.
    g_views[file] = {view, view ? g_maps[file]->size() : 0, onHD};
    g_paths[file] = path;
}

void Attach(int file, const uint8_t* data, uint64_t size, bool onHD) {
    if (!Valid(file)) return;
    Close(file);
    g_views[file] = {data, data ? size : 0, onHD};
}

void Close(int file) {
    if (!Valid(file)) return;
    // The view is emptied first, so that it does not point into a mapping already released.
    g_views[file] = View{};
    g_maps[file].reset();
    g_paths[file].clear();
}

void CloseAll() {
    for (int i = 0; i < Count; ++i) Close(i);
}

}  // namespace DataFile
