// Writes the seed corpora of the fuzz targets, small forged files (a few KB each), into
// <out>/<target>/ for each target: `seed_corpus fuzz/corpus` from the repository root. The seeds
// are committed; run this again when a format's writer changes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "core/files/patch_data.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "forge/language_files.h"

namespace {

bool g_ok = true;

void Put(const std::string& out, const std::string& target, const std::string& name,
         const std::vector<uint8_t>& bytes) {
    std::string err;
    if (!forge::WriteFile(out + "/" + target + "/" + name, bytes, &err)) {
        std::fprintf(stderr, "seed_corpus: %s\n", err.c_str());
        g_ok = false;
    }
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Prefixed(uint8_t first, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> v{first};
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

std::vector<uint8_t> Fill(uint32_t id, uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(id * 31 + i);
    return v;
}

// The data-cache target's input: flags (bit 0: CD layout, bit 1: the rest is "verdata.mul"),
// the split of index and data file (16 bits, big-endian), then the bytes.
std::vector<uint8_t> CacheInput(uint8_t flags, const std::vector<uint8_t>& index, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v{flags, static_cast<uint8_t>(index.size() >> 8), static_cast<uint8_t>(index.size())};
    v.insert(v.end(), index.begin(), index.end());
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

void DataCacheSeeds(const std::string& out) {
    const std::string t = "data_cache";
    std::vector<forge::IndexedItem> gumps;
    for (uint32_t id : {0u, 1u, 2u, 3u, 17u, 40u}) gumps.push_back({id, Fill(id, 64 + id * 4), (8u << 16) | 8u});
    std::vector<uint8_t> index, data;
    forge::BuildIndexed(64, gumps, index, data);
    Put(out, t, "gumps-installed", CacheInput(0, index, data));
    Put(out, t, "gumps-on-cd", CacheInput(1, index, data));
    // Records that point outside the data, overlap, or have the sign bits set.
    std::vector<uint8_t> odd = index;
    ByteWriter w(odd.data() + 12 * 5, 36);
    w.u32le(static_cast<uint32_t>(data.size()) - 4), w.u32le(64), w.u32le(0);
    w.u32le(0x80000000u), w.u32le(8), w.u32le(0);
    w.u32le(0), w.u32le(0xFFFFFFF0u), w.u32le(0);
    Put(out, t, "gumps-odd-records", CacheInput(1, odd, data));

    std::vector<forge::VersionEntry> v = {
        {DataFile::GumpArt, 3, Fill(9, 40), 7},
        {DataFile::GumpArt, 3, Fill(10, 20), 8},
        {DataFile::Art, 2, {}, 0},
        {DataFile::Map0, 5, Fill(11, DataFile::kMapBlockSize), 0},
        {DataFile::GumpIdx, 0, Fill(12, 12), 0},
        {VersionData::kTileData, 511, std::vector<uint8_t>(4 + 32 * 26, 1), 0},
        {VersionData::kTileData, 1023, std::vector<uint8_t>(4 + 32 * 37, 2), 0},
        {VersionData::kAnimData, 3, std::vector<uint8_t>(4 + 8 * 68, 3), 0},
        {VersionData::kHues, 2, std::vector<uint8_t>(4 + 8 * 88, 4), 0},
        {VersionData::kFonts, 1, std::vector<uint8_t>(64, 1), 0},
    };
    const std::vector<uint8_t> verdata = forge::BuildVersionFile(v);
    Put(out, t, "verdata-installed", CacheInput(2, {}, verdata));
    Put(out, t, "verdata-on-cd", CacheInput(3, {}, verdata));
}

// The art target's input: a selector byte (bit 0 gump art, the rest the place), for gump art the
// width and height (16-bit little-endian), then the item.
void ArtSeeds(const std::string& out) {
    const std::string t = "art";
    for (const forge::IndexedItem& it : forge::ArtItems()) {
        if (it.id != forge::kItemArtFirst && it.id != forge::kDemoItemArts[1] && it.id != forge::kCursorArtFirst)
            continue;
        Put(out, t, "art-" + std::to_string(it.id), Prefixed(0x32, it.bytes));
    }
    for (const forge::IndexedItem& it : forge::GumpItems()) {
        if (it.id != forge::kDemoFrameFirst && it.id != forge::kDemoFrameFirst + 1 && it.id != forge::kGumpIds[0])
            continue;
        std::vector<uint8_t> v{0x33, uint8_t(it.extra >> 16), uint8_t(it.extra >> 24), uint8_t(it.extra),
                               uint8_t(it.extra >> 8)};
        v.insert(v.end(), it.bytes.begin(), it.bytes.end());
        Put(out, t, "gump-" + std::to_string(it.id), v);
    }
}

void ConfigSeeds(const std::string& out) {
    const std::string t = "config";
    Put(out, t, "default", Text(forge::DefaultConfigText()));
    Put(out, t, "forms",
        Text("; comment\nSoundVol=\t12\nUserLanguageCodeString= deu\nLoginServer=127.0.0.1,2593\n"
             "LoginServer=login.example.net,7775\nBackupLoginServer=10.0.0.1,7776\nFileManagerAddSearchPath=extra\\\n"
             "GamePlayWindowSize=800x600\nHdUsage=max\nCacheSize=4\nUseVerData=1\r\nMusicVol=300\nnovalue\n=x\n"));
}

void IffSeeds(const std::string& out) {
    Put(out, "iff", "langcode", forge::LanguageCodesFile(forge::DemoLanguageCodes()));
    int n = 0;
    for (const forge::LanguageSectionDesc& d : forge::DemoLanguageSections()) {
        std::vector<uint8_t> file = forge::LanguageSectionFile(d);
        if (file.size() > 8192) continue;
        Put(out, "iff", "section" + std::to_string(n), file);
        Put(out, "language_section", "section" + std::to_string(n), Prefixed(0, file));
        ++n;
    }
    Put(out, "language_section", "langcode", Prefixed(1, forge::LanguageCodesFile(forge::DemoLanguageCodes())));
    forge::LanguageSectionDesc narrow;
    narrow.language = "enu";
    narrow.name = "fuzz";
    narrow.charSize = 1;
    narrow.texts = {u"one", u"two", u""};
    narrow.colors = {0xFF0000, 0x00FF00, 0x0000FF};
    narrow.fonts = {0, 1, 2};
    narrow.positions = {{1, 2}, {3, 4}, {5, 6}};
    narrow.frames = {{0, 1}, {1, 2}, {2, 3}};
    narrow.keys = {{0, {10, 11}}, {2, {12}}};
    Put(out, "language_section", "narrow-tables", Prefixed(0, forge::LanguageSectionFile(narrow)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    DataCacheSeeds(out);
    ConfigSeeds(out);
    ArtSeeds(out);
    IffSeeds(out);
    return g_ok ? 0 : 1;
}
