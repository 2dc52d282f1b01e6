// Arbitrary bytes as the data files the cache parses: the first byte picks the layout (installed
// or on the CD through the block cache) and what the rest becomes: "verdata.mul", or an index
// file and its data file split at the second and third bytes. Every item is then read. Nothing
// may read outside the files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

struct FatalReport {};
[[noreturn]] void ThrowFatal(const char*) { throw FatalReport{}; }

struct Installs {
    std::string root, hd, cd;
    Installs() {
        MVReport::setFatalHandler(&ThrowFatal);
        root = (fs::temp_directory_path() / ("mv-fuzz-cache-" + std::to_string(std::random_device{}()))).string();
        forge::Options o;
        hd = root + "/hd";
        cd = root + "/cd";
        forge::WriteInstall(hd, o, nullptr);
        o.cdLayout = true;
        forge::WriteInstall(cd, o, nullptr);
        fs::current_path(root);
    }
    ~Installs() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }
};

uint64_t g_sink = 0;
void Touch(int record, ByteReader& r) {
    while (!r.atEnd()) g_sink += r.u8();
    g_sink += static_cast<uint64_t>(record);
}

void ReadAll(int indexFile, int dataFile, uint32_t records) {
    for (uint32_t id = 0; id < records; ++id) {
        uint32_t len = 0, extra = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(indexFile, dataFile, id, &len, &extra);
        if (p && len) g_sink += p[0] + p[len - 1];
    }
}

// Originals of the three files the inputs replace, written back only when an input changed them.
struct Replaced {
    std::string path;
    std::vector<uint8_t> original;
    bool changed = false;
    void Put(const uint8_t* p, size_t n) {
        forge::WriteFile(path, p, n, nullptr);
        changed = true;
    }
    void Restore() {
        if (changed) forge::WriteFile(path, original, nullptr);
        changed = false;
    }
};

std::vector<uint8_t> Slurp(const std::string& path) {
    std::vector<uint8_t> v;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
        std::fclose(f);
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Installs installs;
    static Replaced files[2][3];
    static bool loaded = [] {
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        for (int cd = 0; cd < 2; ++cd) {
            const std::string dir = cd ? installs.cd : installs.hd;
            const std::string where = cd ? dir + "/cd/client" : dir;  // gump files are CD-only there
            const std::string names[3] = {dir + "/verdata.mul", where + "/gumpidx.mul", where + "/gumpart.mul"};
            for (int i = 0; i < 3; ++i) files[cd][i] = {names[i], Slurp(names[i]), false};
        }
        return true;
    }();
    (void)loaded;
    if (size < 3) return 0;
    const int cd = data[0] & 1;
    Replaced* f = files[cd];
    const uint8_t* rest = data + 3;
    const size_t restSize = size - 3;
    for (int i = 0; i < 3; ++i) f[i].Restore();
    if (data[0] & 2) {
        f[0].Put(rest, restSize);
    } else {
        size_t split = (static_cast<size_t>(data[1]) << 8 | data[2]) % (restSize + 1);
        f[1].Put(rest, split);
        f[2].Put(rest + split, restSize - split);
    }
    ::setenv("MORAVEL_REGISTRY", ((cd ? installs.cd : installs.hd) + "/registry.txt").c_str(), 1);
    for (int k = 0; k < static_cast<int>(VersionPatchKind::Count); ++k)
        SetVersionPatcher(static_cast<VersionPatchKind>(k), &Touch);
    g_settings.HdUsage = cd ? 0 : 1;
    g_settings.CacheSize = 1;
    g_settings.UseVerData = true;
    try {
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
        ReadAll(DataFile::GumpIdx, DataFile::GumpArt, 64);
        ReadAll(DataFile::ArtIdx, DataFile::Art, 16);
        for (uint32_t b = 0; b < 16; ++b) CDHDCache::ReadIndexEntry(DataFile::Map0, b);
        std::string why;
        if (CDHDCache::HasCache() && !CDHDCache::CheckInvariants(&why)) std::abort();
    } catch (const FatalReport&) {}
    CDHDCache::shutdown();
    FileManager::shutdown();
    return 0;
}
