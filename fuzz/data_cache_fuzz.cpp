// Arbitrary bytes as the data files the cache parses: the first byte picks the layout (installed
// or on the CD through the block cache) and what the rest becomes: "verdata.mul", or an index
// file and its data file split at the second and third bytes. Every item is then read. Nothing
// may read outside the files.
//
// The forged install (fuzz_install.h) is copied and mapped once; each input runs the cache over
// those views in memory with its own bytes in place of the replaced files (each in an allocation
// of its exact size, so that a read one byte past a file is caught), and over a cache area in
// memory. No file is written and no other manager is started per input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

// The forged files, mapped once for the whole run.
struct Originals {
    std::string root;
    std::unique_ptr<CMMF> maps[DataFile::Count];
    std::unique_ptr<CMMF> verdata;
    std::vector<uint8_t> cacheArea;
    Originals() {
        MVReport::setFatalHandler(&fuzzing::ThrowFatal);
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        root = (fs::temp_directory_path() / ("mv-fuzz-cache-" + std::to_string(std::random_device{}()))).string();
        // The run's shared install when there is one (a forge of its own took a third of a run):
        // its plain pictures change what the items hold, not the files' layout read here.
        if (!fuzzing::WriteInstall(root)) std::abort();
        for (int i = 0; i < DataFile::Count; ++i) {
            maps[i] = std::make_unique<CMMF>((root + "/" + DataFile::kTable[i].name).c_str());
            if (!maps[i]->Open()) std::abort();
        }
        verdata = std::make_unique<CMMF>((root + "/verdata.mul").c_str());
        if (!verdata->Open()) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        FileManager::startup();  // for the install folder that names the cache file
        cacheArea.resize(CDHDCache::kBytesPerUnit);
    }
    ~Originals() {
        FileManager::shutdown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

uint64_t g_sink = 0;
// The first and last byte of the record: the sanitizer checks both ends of the range, and a byte
// loop over every font patch would cost more than the rest of an input.
void Touch(int record, ByteReader& r) {
    if (r.size()) g_sink += r.data()[0] + r.data()[r.size() - 1];
    g_sink += static_cast<uint64_t>(record);
}

// Every record of the index up to `records`, and one past its end: each read past the end takes
// the same path and writes a log line, which would cost more than all the parsing.
void ReadAll(int indexFile, int dataFile, uint32_t records) {
    uint64_t indexSize = 0;
    CDHDCache::FileView(indexFile, &indexSize);
    if (indexSize / DataFile::kIndexRecordSize + 1 < records)
        records = static_cast<uint32_t>(indexSize / DataFile::kIndexRecordSize + 1);
    for (uint32_t id = 0; id < records; ++id) {
        uint32_t len = 0, extra = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(indexFile, dataFile, id, &len, &extra);
        if (p && len) g_sink += p[0] + p[len - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Originals originals;
    if (size < 3) return 0;
    const bool cd = data[0] & 1;
    const bool patchFile = data[0] & 2;
    const uint8_t* rest = data + 3;
    const size_t restSize = size - 3;

    CDHDCache::MemoryInstall install;
    for (int i = 0; i < DataFile::Count; ++i) {
        const CMMF& m = *originals.maps[i];
        install.files[i] = {m.view(), m.size(), !cd || !forge::IsCdOnlyFile(DataFile::kTable[i].name)};
    }
    std::vector<uint8_t> verdata, index, items;
    const uint8_t* patches = originals.verdata->view();
    uint64_t patchesSize = originals.verdata->size();
    if (patchFile) {
        verdata.assign(rest, rest + restSize);
        patches = verdata.data();
        patchesSize = verdata.size();
    } else {
        size_t split = (static_cast<size_t>(data[1]) << 8 | data[2]) % (restSize + 1);
        index.assign(rest, rest + split);
        items.assign(rest + split, rest + restSize);
        install.files[DataFile::GumpIdx].data = index.data();
        install.files[DataFile::GumpIdx].size = index.size();
        install.files[DataFile::GumpArt].data = items.data();
        install.files[DataFile::GumpArt].size = items.size();
    }
    install.cacheArea = originals.cacheArea.data();
    install.cacheBytes = originals.cacheArea.size();

    for (int k = 0; k < static_cast<int>(VersionPatchKind::Count); ++k)
        SetVersionPatcher(static_cast<VersionPatchKind>(k), &Touch);
    g_settings.HdUsage = cd ? 0 : 1;
    g_settings.CacheSize = 1;
    g_settings.UseVerData = true;
    try {
        CDHDCache::startup();
        CDHDCache::InitInMemory(install);
        PatchData::LoadBytes(patches, patchesSize);
        ReadAll(DataFile::GumpIdx, DataFile::GumpArt, 64);
        ReadAll(DataFile::ArtIdx, DataFile::Art, 16);
        for (uint32_t b = 0; b < 16; ++b) CDHDCache::ReadIndexEntry(DataFile::Map0, b);
        std::string why;
        if (CDHDCache::HasCache() && !CDHDCache::CheckInvariants(&why)) std::abort();
    } catch (const fuzzing::FatalReport&) {}
    CDHDCache::shutdown();
    return 0;
}
