/*
 * Checks the data file cache by running it over small game installs that are written for each test
 * and whose contents are known in advance. The usual path is Forge, then changes to files on disk,
 * then Start, then reads through Item or CDHDCache compared with the bytes that were put in. Two
 * layouts matter: with everything on the hard disk the files are read without a cache, and with
 * some files only in the CD folder the block cache is in use. The settings, the patch callbacks
 * and the cache itself are global state, so a running cache must be shut down before Start is
 * called again, and TearDown resets what a test changed.
 */
#include "core/files/dhd_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "platform/mapped_file.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// What a test asks of an install and of the settings. Forge keeps a copy in layout_, and Start
// reads that copy, so a test can change a field there and restart without writing the files again.
struct Layout {
    bool cd = false;  // some files only in the CD folder, cache in use
    int cacheSize = 1;
    bool verData = true;
};

// A null pointer gives an empty vector, so absent items can be compared like any others. The copy
// matters because a cache pointer is valid only until the next cache call.
std::vector<uint8_t> Bytes(const uint8_t* p, uint32_t n) {
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{};
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::string s = mvtest::ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The bytes of a synthetic item: its id spelled out, so a wrong block or a stale copy shows.
std::vector<uint8_t> Pattern(uint32_t id, uint32_t size) {
    std::vector<uint8_t> v(size);
    // The i * 7 term repeats after 256 bytes, and the xor with i >> 8 makes each following page
    // differ, so a block shifted by 256 bytes is noticed. Pattern(1, n) begins 131, 138, 145. Only
    // the low byte of the sum is kept, so ids 256 apart give the same bytes.
    for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>((id * 131u + i * 7u) ^ (i >> 8));
    return v;
}

// Holds one forged install and the global cache state for a test. SetVersionPatcher calls belong
// before Start, because the patches are handed out while Start runs.
class DataCache : public ::testing::Test {
  protected:
    // Runs after failed tests too, so a fatal assertion in the middle of a loop does not leave an
    // open cache, a set shutdown flag or a registered patcher to the next test.
    void TearDown() override {
        CDHDCache::shutdown();
        FileManager::shutdown();
        shutdownSequenceStarted = 0;
        g_settings = Settings{};
        for (int k = 0; k < static_cast<int>(VersionPatchKind::Count); ++k)
            SetVersionPatcher(static_cast<VersionPatchKind>(k), nullptr);
    }

    // A forged install; the caller may change its files before Start.
    std::string Forge(const Layout& layout) {
        layout_ = layout;
        forge::Options o;
        o.cdLayout = layout.cd;
        // Calling emplace again destroys the previous install before making the new one, so a test
        // that loops over layouts must have shut the cache down by then. Paths taken from the old
        // install are stale afterwards.
        install_.emplace(mvtest::ForgedInstall::Access::Writable,
                         o);  // tests change its files, the cache writes patches into them
        dir_ = install_->dir();
        return dir_;
    }
    std::string Cd() const { return install_->cd(); }
    // Where the forge put a data file in this layout.
    std::string Where(const std::string& name) const { return install_->where(name); }

    // Brings the program state up in the order the cache needs: settings first, then the file
    // manager, then the cache, and the patch file last. It does not shut down a cache that is
    // already running; the caller does that.
    void Start() {
        g_settings = Settings{};
        g_settings.HdUsage = layout_.cd ? 0 : 1;
        g_settings.CacheSize = layout_.cacheSize;
        g_settings.UseVerData = layout_.verData;
        // The file manager is restarted as well, since Forge may have put the install in another
        // place since the last Start.
        FileManager::shutdown();
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
    }

    void StartFresh(const Layout& layout) {
        Forge(layout);
        Start();
    }

    // Reads an item and returns its own copy, so results of several calls can be kept and
    // compared. An empty result stands for an absent item.
    std::vector<uint8_t> Item(int idx, int data, uint32_t id, uint32_t* extra = nullptr) {
        // Starts at a nonzero value so that a call which returns null but forgets to set the
        // length to 0 fails the check below.
        uint32_t len = 99;
        const uint8_t* p = CDHDCache::GetCacheItem(idx, data, id, &len, extra);
        if (!p) {
            EXPECT_EQ(len, 0u) << "absent item with a length";
        }
        return Bytes(p, len);
    }

    // Reports a broken cache list without ending the test. It is called only where a cache is in
    // use, that is, in the CD layout.
    void ExpectInvariants() {
        std::string why;
        EXPECT_TRUE(CDHDCache::CheckInvariants(&why)) << why;
    }

    // Must stay declared before boxes_, which is a reference into it; members are initialised in
    // the order of declaration.
    mvtest::ScopedMessageBoxRecorder recorder_;
    // Optional because the install is made only when a test calls Forge, and can be replaced
    // within one test.
    std::optional<mvtest::ForgedInstall> install_;
    Layout layout_;
    std::string dir_;
    std::vector<std::string>& boxes_ = recorder_.boxes;
};

TEST_F(DataCache, ForgedInstallReadsItemsWithPatchesInBothLayouts) {
    for (bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "cd layout" : "max install");
        StartFresh({cd, 1, true});
        EXPECT_EQ(CDHDCache::HasCache(), cd);
        // In the CD layout the two halves of the art pair are split: the index is on the hard disk
        // and the data is on the CD. The reads below therefore cover a plain index with cached
        // data.
        EXPECT_EQ(CDHDCache::IsOnHD(DataFile::Art), !cd);
        EXPECT_TRUE(CDHDCache::IsOnHD(DataFile::ArtIdx));
        for (uint32_t id : {3u, forge::kItemArtFirst + 3})
            EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, id), forge::ForgedArt(id)) << id;
        EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, forge::kPatchedArtId), forge::PatchedArt());
        EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, forge::kDeletedArtId).empty()) << "length 0 deletes";
        EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, 0x5000).empty()) << "offset -1 is absent";
        EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, forge::kArtRecords + 5).empty()) << "past the index";
        uint32_t extra = 0;
        EXPECT_EQ(Item(DataFile::GumpIdx, DataFile::GumpArt, 100, &extra).size(), 8u * 4 + 8u * 4);
        // The extra value of a gump packs two 16-bit numbers, here 8 in each half, which makes
        // 0x00080008.
        EXPECT_EQ(extra, (8u << 16) | 8u);

        uint32_t bx = forge::kTestSpotX / 8, by = forge::kTestSpotY / 8;
        // Map blocks are numbered column by column, 512 to a column, so block (bx, by) is bx * 512
        // + by. The same number finds the statics record further down.
        const uint8_t* block = CDHDCache::ReadIndexEntry(DataFile::Map0, bx * 512 + by);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Bytes(block, 196), forge::MapBlockBytes(bx, by));
        // The last valid block is kMapBlocks - 1. Asking for kMapBlocks itself must give null,
        // which the check after this one covers.
        block = CDHDCache::ReadIndexEntry(DataFile::Map0, DataFile::kMapBlocks - 1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Bytes(block, 196), std::vector<uint8_t>(196, 0)) << "the sparse part reads as zero blocks";
        EXPECT_EQ(CDHDCache::ReadIndexEntry(DataFile::Map0, DataFile::kMapBlocks), nullptr);
        EXPECT_EQ(Item(DataFile::StaIdx0, DataFile::Statics0, bx * 512 + by).size(), 14u);

        LoadSkillNames();
        EXPECT_EQ(g_skillNames.count, 49);
        EXPECT_EQ(g_skillNames.name[4], forge::SkillNameList()[4]);
        if (cd) ExpectInvariants();
        CDHDCache::shutdown();
        EXPECT_EQ(fs::exists(dir_ + "/cache0.mv"), false) << "the cache does not survive the program";
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    }
}

TEST_F(DataCache, LaterPatchWinsAndLengthZeroDeletesAnIndexRecordToo) {
    Forge({true, 1, true});
    // Art 0x4003 appears twice and the second entry, with 12 bytes and extra 8, must win. The map
    // entry patches a file that has no index, and the last entry deletes a record of an index file
    // itself, so that reading record 0 of it gives null while record 1 stays.
    std::vector<forge::VersionEntry> v = {
        {DataFile::Art, 0x4003, Pattern(1, 10), 7},
        {DataFile::Art, 0x4003, Pattern(2, 12), 8},
        {DataFile::Art, 0x4004, {}, 0},
        {DataFile::Map0, 5, Pattern(3, 196), 0},
        {DataFile::StaIdx0, 0, {}, 0},
    };
    ASSERT_TRUE(forge::WriteFile(dir_ + "/verdata.mul", forge::BuildVersionFile(v), nullptr));
    Start();
    uint32_t extra = 0;
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 0x4003, &extra), Pattern(2, 12));
    EXPECT_EQ(extra, 8u);
    EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, 0x4004).empty());
    EXPECT_EQ(Bytes(CDHDCache::ReadIndexEntry(DataFile::Map0, 5), 196), Pattern(3, 196));
    EXPECT_EQ(CDHDCache::ReadIndexEntry(DataFile::StaIdx0, 0), nullptr);
    EXPECT_NE(CDHDCache::ReadIndexEntry(DataFile::StaIdx0, 1), nullptr);

    // The same patch file stays on disk, but with verData off it must be ignored, so item 0x4003
    // shows its forged bytes again.
    CDHDCache::shutdown();
    layout_.verData = false;
    Start();
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 0x4003), forge::ForgedArt(0x4003)) << "patches off";
}

// Global because a patcher is a plain function pointer and cannot carry state of its own. The kind
// is a template argument instead, which gives each kind its own function and its own list here.
std::map<int, std::vector<int>> g_patched;  // record numbers each patcher was given, by kind

// A patcher that notes the record and checks that it gets exactly one record's bytes.
template <int Kind, size_t Size>
void NotePatch(int record, ByteReader& r) {
    g_patched[Kind].push_back(record);
    EXPECT_EQ(r.size(), Size);
}

TEST_F(DataCache, DirectPatchesReachTheRegisteredTablesWithinTheirSizes) {
    auto& seen = g_patched;
    seen.clear();
    SetVersionPatcher(VersionPatchKind::LandTile, &NotePatch<0, 26>);
    SetVersionPatcher(VersionPatchKind::ItemTile, &NotePatch<1, 37>);
    SetVersionPatcher(VersionPatchKind::AnimData, &NotePatch<2, 68>);
    SetVersionPatcher(VersionPatchKind::Hue, &NotePatch<3, 88>);
    SetVersionPatcher(VersionPatchKind::Font, &NotePatch<4, 224 * 123>);
    StartFresh({false, 1, true});
    auto range = [](int first, int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(first + i);
        return v;
    };
    // Patches come in groups, and the record number is the group number times the group size. Hue
    // group 374 with 8 hues gives records 2992 to 2999, and 32 tiles starting at 16352 end at
    // 16383.
    EXPECT_EQ(seen[0], range(16352, 32));
    EXPECT_EQ(seen[1], range(16352, 32));
    EXPECT_EQ(seen[2], range(16376, 8));
    EXPECT_EQ(seen[3], range(2992, 8));
    EXPECT_EQ(seen[4], std::vector<int>{24});

    // Groups that reach past their tables stop at the table's end; a short group gives only whole
    // records.
    seen.clear();
    // The 278 bytes are a 4-byte group header, three whole hues of 88 bytes and 10 bytes left
    // over. For group 2 that must give records 16, 17 and 18, and nothing for the remainder.
    std::vector<uint8_t> shortHues(4 + 88 * 3 + 10, 0);
    // Hue group 375 would start at record 3000, just after the last one seen above, and tile group
    // 1024 also starts past its table. The animation group 0xFFFFFFFF times 8 wraps in 32 bits to
    // 0xFFFFFFF8, or -8 as a signed number, so a bounds check on the product must also reject
    // negative values.
    std::vector<forge::VersionEntry> v = {
        {VersionData::kHues, 375, std::vector<uint8_t>(4 + 8 * 88, 0), 0},
        {VersionData::kHues, 2, shortHues, 0},
        {VersionData::kTileData, 1024, std::vector<uint8_t>(4 + 32 * 37, 0), 0},
        {VersionData::kFonts, 25, std::vector<uint8_t>(100, 0), 0},
        {VersionData::kAnimData, 0xFFFFFFFFu, std::vector<uint8_t>(4 + 8 * 68, 0), 0},
        {VersionData::kHues, 1, {}, 0},
    };
    ASSERT_TRUE(forge::WriteFile(dir_ + "/verdata.mul", forge::BuildVersionFile(v), nullptr));
    // The patches are handed out during start-up, so the rewritten file takes effect only after a
    // restart. The patchers registered at the top stay in place.
    CDHDCache::shutdown();
    Start();
    EXPECT_EQ(seen[3], range(16, 3));
    EXPECT_TRUE(seen[1].empty() && seen[2].empty() && seen[4].empty());
}

TEST_F(DataCache, HostileFilesAreSkippedNeverReadOutOfBounds) {
    struct Case {
        // An empty verdata means that the forged patch file is used; an empty index really is
        // written as an empty file. The flag present says whether the item must still be readable.
        const char* what;
        // Rewrites the art index and data ("artidx.mul", "art.mul") or the patch file.
        std::vector<uint8_t> index, data, verdata;
        uint32_t id;
        bool present;
    };
    // Builds an index of four 12-byte records: offset, length, extra. Only record 3 carries the
    // given values; records 0 to 2 have offset -1 and so are absent.
    auto rec = [](uint32_t off, uint32_t len) {
        ByteWriter w;
        for (uint32_t i = 0; i < 4; ++i) {
            w.u32le(i == 3 ? off : 0xFFFFFFFFu);
            w.u32le(i == 3 ? len : 0);
            w.u32le(0);
        }
        return w.take();
    };
    std::vector<uint8_t> data(64, 0xAB);
    auto truncated = rec(0, 8);
    // Leaves 43 bytes, so record 3 has its offset but only 3 of the 4 bytes of its length.
    truncated.resize(12 * 3 + 7);
    std::vector<uint8_t> countPastEnd = forge::BuildVersionFile({{DataFile::Art, 3, Pattern(9, 5), 0}});
    // Makes the little-endian count 0x7FFFFFFF while the file holds a single entry. The reader has
    // to stop at the end of the file, not at the count, and still use that entry.
    countPastEnd[0] = 0xFF, countPastEnd[1] = 0xFF, countPastEnd[2] = 0xFF, countPastEnd[3] = 0x7F;
    std::vector<uint8_t> patchOutside = forge::BuildVersionFile({{DataFile::Art, 3, Pattern(9, 5), 0}});
    patchOutside[12] = 0xF0;  // offset of the one entry far past the file
    std::vector<uint8_t> patchNegative = forge::BuildVersionFile({{DataFile::Art, 3, Pattern(9, 5), 0}});
    // The entry starts after the 4-byte count with file, block, offset and length of 4 bytes each,
    // so byte 19 is the top byte of the length.
    patchNegative[19] = 0x80;  // length with the sign bit
    std::vector<uint8_t> patchOverflow = forge::BuildVersionFile({{DataFile::Art, 3, Pattern(9, 5), 0}});
    // Sets offset and length both to 0x7F7F7F7F. Each is positive as a signed number, but their
    // sum, 0xFEFEFEFE, is not, so a signed 32-bit end check would let it through.
    for (int i = 12; i < 20; ++i) patchOverflow[i] = 0x7F;
    std::vector<uint8_t> tinyVerdata = {1, 0};

    // The data has 64 bytes, so offset 60 with length 8 ends at 68 and is refused. In the cases
    // with a bad patch the index record is good, and the item must fall back to it: a patch that
    // cannot be read must not delete the original.
    const std::vector<Case> cases = {
        {"good record", rec(0, 8), data, {}, 3, true},
        {"truncated index", truncated, data, {}, 3, false},
        {"empty index", {}, data, {}, 3, false},
        {"offset past the end", rec(60, 8), data, {}, 3, false},
        {"length past the end", rec(8, 0x1000), data, {}, 3, false},
        {"offset and length overflow 32 bits", rec(0x7FFFFFF0u, 0x7FFFFFF0u), data, {}, 3, false},
        {"negative length", rec(0, 0xFFFFFFF0u), data, {}, 3, false},
        {"negative offset", rec(0x80000000u, 8), data, {}, 3, false},
        {"record past the index", rec(0, 8), data, {}, 0xFFFFFFFFu, false},
        {"verdata count past the end", rec(0, 8), data, countPastEnd, 3, true},
        {"patch block beyond the file", rec(0, 8), data, patchOutside, 3, true},
        {"patch with a negative length", rec(0, 8), data, patchNegative, 3, true},
        {"patch offset and length overflow", rec(0, 8), data, patchOverflow, 3, true},
        {"verdata shorter than its count", rec(0, 8), data, tinyVerdata, 3, true},
    };
    // In the CD layout the art index is installed and its data on the CD; both gump files are on
    // the CD, so their index records come through the block cache.
    struct Pair {
        int index, data;
    };
    for (bool cd : {false, true}) {
        Forge({cd, 1, true});
        // Kept because the loop overwrites the file on disk, and cases without a patch file of
        // their own need the forged one back.
        const std::vector<uint8_t> verdata = ReadBytes(dir_ + "/verdata.mul");
        for (Pair pair : {Pair{DataFile::ArtIdx, DataFile::Art}, Pair{DataFile::GumpIdx, DataFile::GumpArt}}) {
            const std::string idxPath = Where(DataFile::kTable[pair.index].name);
            const std::string dataPath = Where(DataFile::kTable[pair.data].name);
            const std::vector<uint8_t> idxBytes = ReadBytes(idxPath), dataBytes = ReadBytes(dataPath);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (cd ? " (cd) " : " (hd) ") + DataFile::kTable[pair.data].name);
                ASSERT_TRUE(forge::WriteFile(idxPath, c.index, nullptr));
                ASSERT_TRUE(forge::WriteFile(dataPath, c.data, nullptr));
                std::vector<uint8_t> patch = c.verdata.empty() ? verdata : c.verdata;
                // The patches were built for the art file; byte 4 is the low byte of the entry's
                // file number and is changed to the data file under test. The size check leaves
                // out the 2-byte file, which has no byte 4.
                if (!c.verdata.empty() && patch.size() > 8) patch[4] = static_cast<uint8_t>(pair.data);
                ASSERT_TRUE(forge::WriteFile(dir_ + "/verdata.mul", patch, nullptr));
                Start();
                std::vector<uint8_t> got = Item(pair.index, pair.data, c.id);
                // Handled before the present flag because here the patch applies, so the item is
                // the patch's 5 bytes and not the 8 bytes from the data file.
                if (c.what == std::string("verdata count past the end")) {
                    EXPECT_EQ(got, Pattern(9, 5)) << "the entries that fit still count";
                } else if (c.present) {
                    EXPECT_EQ(got, std::vector<uint8_t>(8, 0xAB));
                } else {
                    EXPECT_TRUE(got.empty());
                }
                // Reads the neighbours and some far ids without expecting particular contents;
                // Item still checks that null comes with length 0. Id 0x7FFFFFFF times the 12-byte
                // record size does not fit in 32 bits.
                for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 100u, 0x7FFFFFFFu}) Item(pair.index, pair.data, id);
                if (cd) ExpectInvariants();
                CDHDCache::shutdown();
            }
            // Puts the pair back before the next one is tried, so that only one pair is damaged at
            // a time.
            ASSERT_TRUE(forge::WriteFile(idxPath, idxBytes, nullptr));
            ASSERT_TRUE(forge::WriteFile(dataPath, dataBytes, nullptr));
        }
    }
}

// A bad index asked for at every frame: each warning is logged once per file and item, the
// repeats are counted, and shutdown gives the counts instead of a line per call.
TEST_F(DataCache, ARepeatedWarningIsLoggedOncePerFileAndItemThenCounted) {
    // Counts how often a text occurs in the log; the search moves on by one character, so
    // overlapping matches count too.
    auto count = [](const std::string& log, const std::string& part) {
        size_t n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    };
    for (bool cd : {false, true}) {
        SCOPED_TRACE(cd ? "cd" : "hd");
        Forge({cd, 1, false});
        // Record 3 of the gump index points far past its data; record 100000 is past the index.
        ByteWriter w;
        // Offset 0x100000 is the 1048576 that the expected warning prints below.
        for (uint32_t i = 0; i < 4; ++i) {
            w.u32le(i == 3 ? 0x100000u : 0xFFFFFFFFu);
            w.u32le(i == 3 ? 8u : 0u);
            w.u32le(0);
        }
        ASSERT_TRUE(forge::WriteFile(Where("gumpidx.mul"), w.take(), nullptr));
        Start();
        // The shutdown is inside the captured part because the repeat counts are written only
        // then.
        const std::string log = mvtest::LogDuring([&] {
            for (int i = 0; i < 50; ++i) {
                EXPECT_TRUE(Item(DataFile::GumpIdx, DataFile::GumpArt, 3).empty());
                EXPECT_TRUE(Item(DataFile::GumpIdx, DataFile::GumpArt, 100000).empty());
            }
            CDHDCache::shutdown();
        });
        EXPECT_EQ(count(log, "item 3 of 'gumpart.mul' (8 bytes at 1048576) lies outside the file"), 1u) << log;
        EXPECT_EQ(count(log, "100000 is past the end of 'gumpidx.mul'"), 1u) << log;
        if (cd) {
            // The gump index is on the CD in this layout, so its record comes through the block
            // cache. That path adds a third warning for item 100000, which is why the count of
            // summary lines below is 3 and not 2.
            EXPECT_EQ(count(log,
                            "GetCacheItem(2): code would have crashed. returning 0 instead. (item 100000 of "
                            "'gumpidx.mul')\n"),
                      1u)
                << log;
        }
        // Each line repeated 49 times, counted once at shutdown.
        EXPECT_EQ(count(log, "came 49 more times"), cd ? 3u : 2u) << log;
        // The loop makes 100 failing reads, so a line for each of them would go well past this
        // limit.
        EXPECT_LT(count(log, "\n"), 60u) << "no line per call";
    }
}

TEST_F(DataCache, MissingDataFilesEndTheProgram) {
    struct Case {
        bool cd;
        const char* remove;
        const char* expect;
    };
    const Case cases[] = {
        {false, "texmaps.mul", "using a maximum install"},
        {true, "gumpart.mul", "Please insert the game CD"},
        {true, "anim.idx", "Please insert the game CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        Forge({c.cd, 1, true});
        fs::remove(Where(c.remove));
        // The start-up steps are written out here instead of calling Start, because Init is
        // expected to throw and the test must catch it there.
        g_settings.HdUsage = c.cd ? 0 : 1;
        g_settings.CacheSize = 1;
        FileManager::shutdown();
        FileManager::startup();
        CDHDCache::startup();
        try {
            CDHDCache::Init();
            // Reached only if Init returns. In the tests the fatal error arrives as an exception,
            // so its text can be checked for both the advice and the name of the missing file.
            ADD_FAILURE() << "Init went on without " << c.remove;
        } catch (const mvtest::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.remove), std::string::npos) << e.what();
        }
        // Shutdown has to cope with an Init that stopped halfway, and the next case starts up
        // again from there.
        CDHDCache::shutdown();
    }
}

TEST_F(DataCache, DataFileNamesAreFoundIgnoringCase) {
    Forge({true, 1, true});
    // One file of each sort is renamed: an installed data file, one on the CD, and the patch file.
    // On a file system that tells case apart, a lookup by the exact table name would miss all
    // three.
    fs::rename(dir_ + "/texmaps.mul", dir_ + "/TexMaps.MUL");
    fs::rename(Cd() + "/gumpart.mul", Cd() + "/GumpArt.mul");
    fs::rename(dir_ + "/verdata.mul", dir_ + "/VERDATA.mul");
    Start();
    EXPECT_TRUE(CDHDCache::IsOnHD(DataFile::TexMaps));
    EXPECT_FALSE(CDHDCache::IsOnHD(DataFile::GumpArt));
    EXPECT_EQ(Item(DataFile::GumpIdx, DataFile::GumpArt, 0).size(), 64u);
    EXPECT_EQ(Item(DataFile::TexIdx, DataFile::TexMaps, 1).size(), 8192u);
    // This item has data in the art file and is deleted only by a patch, so an empty result shows
    // that the renamed patch file was read.
    EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, forge::kDeletedArtId).empty()) << "patch file found";
}

// A CD art file of many items of mixed sizes, far more than a cache of 1 holds.
class CacheWorkload : public DataCache {
  protected:
    void SetUp() override {
        DataCache::SetUp();
        Forge({true, 1, true});
        // A fixed seed gives the same sizes on each run, so a failure can be repeated.
        std::mt19937 rng(7);
        std::vector<forge::IndexedItem> items;
        for (uint32_t id = 0; id < kItems; ++id) {
            // Each tenth item has 20000 to 59999 bytes and the others 50 to 3049. Fitting one
            // large item can therefore mean evicting many small ones, and small ones land in the
            // gaps large ones leave.
            uint32_t size = (id % 10 == 0) ? 20000 + rng() % 40000 : 50 + rng() % 3000;
            sizes_.push_back(size);
            // The id is also stored as the extra value. Patterns repeat for ids 256 apart, so the
            // extra value tells such items from each other.
            items.push_back({id, Pattern(id, size), id});
        }
        std::vector<uint8_t> index, data;
        forge::BuildIndexed(kItems, items, index, data);
        ASSERT_TRUE(forge::WriteFile(Where("artidx.mul"), index, nullptr));
        ASSERT_TRUE(forge::WriteFile(Cd() + "/art.mul", data, nullptr));
        // A patch file without entries keeps the forged patches from replacing or deleting items
        // whose patterns the tests expect.
        ASSERT_TRUE(forge::WriteFile(dir_ + "/verdata.mul", forge::BuildVersionFile({}), nullptr));
        Start();
    }
    static constexpr uint32_t kItems = 3000;
    // Size of each item, indexed by its id, so a test can rebuild the expected bytes with Pattern.
    std::vector<uint32_t> sizes_;
};

TEST_F(CacheWorkload, RandomInsertEvictFreeKeepsEveryListSound) {
    std::mt19937 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        // Of 100 draws about 70 read an art item, 15 discard one and 15 read a map block. A
        // discard often names an item that is not cached, which must do nothing.
        uint32_t op = rng() % 100;
        uint32_t id = rng() % kItems;
        if (op < 70) {
            uint32_t extra = 0;
            std::vector<uint8_t> got = Item(DataFile::ArtIdx, DataFile::Art, id, &extra);
            ASSERT_EQ(got, Pattern(id, sizes_[id])) << "item " << id << " at step " << step;
            ASSERT_EQ(extra, id);
        } else if (op < 85) {
            CDHDCache::DiscardCachedItem(DataFile::Art, id);
            ASSERT_FALSE(CDHDCache::IsCached(DataFile::Art, id));
        } else {
            uint32_t block = rng() % DataFile::kMapBlocks;
            ASSERT_NE(CDHDCache::ReadIndexEntry(DataFile::Map0, block), nullptr);
        }
        // The full check of the lists runs at every 500th step, 40 times in all, which keeps the
        // test quick and still narrows down where a list broke.
        if (step % 500 == 0) {
            std::string why;
            ASSERT_TRUE(CDHDCache::CheckInvariants(&why)) << why << " at step " << step;
        }
    }
    ExpectInvariants();
    EXPECT_GT(CDHDCache::UsedBlockCount(), 100);
}

TEST_F(CacheWorkload, FreeingThreeAdjacentBlocksInAnyOrderLeavesOneFreeBlock) {
    // Must start sorted: next_permutation goes on to the next larger order and stops after the
    // last, so only a sorted start visits all 6.
    std::vector<int> order = {0, 1, 2};
    do {
        CDHDCache::shutdown();
        Start();
        // These ids are small items; id 0 would be one of the large ones.
        const uint32_t ids[3] = {1, 2, 3};
        for (uint32_t id : ids) ASSERT_FALSE(Item(DataFile::ArtIdx, DataFile::Art, id).empty());
        // The single free block is the rest of the data area after the three items. Each discard
        // below has to join the freed block with free neighbours on either side. In the order 1,
        // 3, 2 the last discard closes the gap between two free blocks.
        ASSERT_EQ(CDHDCache::FreeBlockCount(), 1);
        for (int i : order) CDHDCache::DiscardCachedItem(DataFile::Art, ids[i]);
        EXPECT_EQ(CDHDCache::FreeBlockCount(), 1);
        EXPECT_EQ(CDHDCache::UsedBlockCount(), 0);
        ExpectInvariants();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(DataCache, FullCacheOfMapBlocksEvictsTheLeastRecentlyUsed) {
    StartFresh({true, 1, true});
    // 4000 headers: one stays the free block, so 3999 blocks fit before the spares run out.
    for (uint32_t b = 0; b < 3999; ++b) ASSERT_NE(CDHDCache::ReadIndexEntry(DataFile::Map0, b), nullptr);
    // At 196 bytes each, these blocks carry 783804 bytes, less than the 903976 of the data area,
    // so it is the headers that run out and not the space.
    EXPECT_EQ(CDHDCache::UsedBlockCount(), 3999);
    ASSERT_NE(CDHDCache::ReadIndexEntry(DataFile::Map0, 0), nullptr);  // block 0 becomes the newest
    // Reading block 0 again made block 1 the oldest, so this insert must evict block 1 and keep
    // block 0.
    ASSERT_NE(CDHDCache::ReadIndexEntry(DataFile::Map0, 5000), nullptr);
    EXPECT_TRUE(CDHDCache::IsCached(DataFile::Map0, 0));
    EXPECT_FALSE(CDHDCache::IsCached(DataFile::Map0, 1));
    EXPECT_TRUE(CDHDCache::IsCached(DataFile::Map0, 5000));
    EXPECT_TRUE(CDHDCache::IsCached(DataFile::Map0, 3998));
    ExpectInvariants();
}

TEST_F(DataCache, AnItemLargerThanTheCacheIsRefusedAndEvictsNothing) {
    Forge({true, 0, true});  // clamped to 1
    // Item 1 is one byte larger than the data area of 903976 bytes, and item 2 fills it exactly.
    std::vector<forge::IndexedItem> items = {
        {0, Pattern(0, 1000), 0}, {1, Pattern(1, 903977), 0}, {2, Pattern(2, 903976), 0}};
    std::vector<uint8_t> index, data;
    forge::BuildIndexed(3, items, index, data);
    ASSERT_TRUE(forge::WriteFile(Where("artidx.mul"), index, nullptr));
    ASSERT_TRUE(forge::WriteFile(Cd() + "/art.mul", data, nullptr));
    Start();
    EXPECT_EQ(CDHDCache::CacheDataSize(), 903976u);
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 0), Pattern(0, 1000));
    EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, 1).empty());
    // The size has to be checked before anything is evicted; otherwise the refused item would have
    // emptied the cache for nothing.
    EXPECT_TRUE(CDHDCache::IsCached(DataFile::Art, 0));
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 2), Pattern(2, 903976)) << "exactly the data area still fits";
    // Item 2 needs the whole area, so here item 0 does have to go.
    EXPECT_FALSE(CDHDCache::IsCached(DataFile::Art, 0));
    ExpectInvariants();
}

TEST_F(DataCache, NothingIsReadOnceShutdownStarted) {
    StartFresh({false, 1, true});
    // Shows that the item is readable first, so the empty result below comes from the flag and not
    // from a missing item.
    ASSERT_FALSE(Item(DataFile::ArtIdx, DataFile::Art, 3).empty());
    shutdownSequenceStarted = 1;
    const std::string log = mvtest::LogDuring([&] { EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, 3).empty()); });
    EXPECT_NE(log.find("'return NULL'!\n"), std::string::npos) << "a whole line: " << log;
}

TEST_F(DataCache, AddVersionedItemOverwritesShorterAndAppendsLonger) {
    StartFresh({false, 1, false});
    const std::string art = dir_ + "/art.mul";
    // The file size tells the two ways of writing apart: unchanged means the item was overwritten
    // in place, and larger means it was appended.
    const uint64_t before = fs::file_size(art);
    uint32_t old = 0;
    ASSERT_NE(CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, 3, &old, nullptr), nullptr);

    std::vector<uint8_t> shorter = Pattern(5, 100);
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, 3, 9, shorter.data(), 100), nullptr);
    uint32_t extra = 0;
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 3, &extra), shorter);
    EXPECT_EQ(extra, 9u);
    EXPECT_EQ(fs::file_size(art), before);

    // Longer than the original item by 50 bytes, so it cannot fit in the old place. It goes to the
    // end of the file, which grows by the full length of the new item.
    std::vector<uint8_t> longer = Pattern(6, old + 50);
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, 3, 1, longer.data(), longer.size()),
              nullptr);
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 3), longer);
    EXPECT_EQ(fs::file_size(art), before + longer.size());

    // Length 0 deletes the item. The call still returns a non-null pointer, because null is the
    // sign of a refused write.
    ASSERT_NE(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, 3, 0, nullptr, 0), nullptr);
    EXPECT_TRUE(Item(DataFile::ArtIdx, DataFile::Art, 3).empty());

    EXPECT_EQ(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, forge::kArtRecords, 0, longer.data(), 4),
              nullptr)
        << "an item past the index";
    EXPECT_EQ(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, 4, 0, longer.data(), -5), nullptr);
    EXPECT_EQ(CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::ArtIdx, 4, 0, longer.data(), 4), nullptr);
    // The two refused calls for item 4, one with a negative length and one naming the index as the
    // data file, must leave its bytes as they were.
    EXPECT_EQ(Item(DataFile::ArtIdx, DataFile::Art, 4), forge::ForgedArt(4));
}

TEST_F(DataCache, SkillNamesSortByBytesAndMissingItemsKeepTheNumbers) {
    StartFresh({false, 1, true});
    LoadSkillNames();
    const auto& names = forge::SkillNameList();
    EXPECT_EQ(g_skillNames.count, 49);
    EXPECT_EQ(g_skillNames.usable[0], 1);
    EXPECT_EQ(g_skillNames.usable[1], 0);
    // The sorted list holds skill numbers, not names. std::string compares its characters as
    // unsigned bytes, the same order the list must have.
    for (int i = 0; i + 1 < 49; ++i) EXPECT_LE(names[g_skillNames.sorted[i]], names[g_skillNames.sorted[i + 1]]);
    EXPECT_EQ(names[g_skillNames.sorted[0]], "Alchemy");

    // Asked for before the data files are open (the macros load early at start-up): one line,
    // not a warning per skill.
    CDHDCache::shutdown();
    const std::string early = mvtest::LogDuring([] { LoadSkillNames(); });
    EXPECT_EQ(g_skillNames.count, 0);
    EXPECT_EQ(early, "LoadSkillNames: the data files are not open yet; no skills.\n");

    std::vector<forge::IndexedItem> items;
    // A skill item is one byte for the usable flag followed by the name, here without a
    // terminating zero.
    auto item = [](uint8_t flag, const std::string& name) {
        ByteWriter w;
        w.u8(flag);
        w.bytes(name.data(), name.size());
        return w.take();
    };
    items.push_back({0, item(1, "beta"), 0});
    items.push_back({1, item(0, "Alpha"), 0});
    items.push_back({2, item(0, "beta"), 0});
    items.push_back({4, item(1, "\xE9t\xE9"), 0});  // a high byte sorts after ASCII
    // The 120 characters are more than a name may hold; the loader must cut it to 79.
    items.push_back({6, item(1, std::string(120, 'x')), 0});
    std::vector<uint8_t> index, data;
    forge::BuildIndexed(49, items, index, data);
    ASSERT_TRUE(forge::WriteFile(dir_ + "/skills.idx", index, nullptr));
    ASSERT_TRUE(forge::WriteFile(dir_ + "/skills.mul", data, nullptr));
    Start();
    LoadSkillNames();
    // The index has 49 records but the highest item present is 6. Numbers 3 and 5 are absent and
    // stay in the list as empty, unusable names, so the later skills keep their numbers.
    EXPECT_EQ(g_skillNames.count, 7) << "highest present plus one";
    EXPECT_EQ(g_skillNames.name[3], "");
    EXPECT_EQ(g_skillNames.usable[3], 0);
    EXPECT_EQ(g_skillNames.name[6].size(), 79u);
    // Empty names come first, capital A sorts before small b, and the two equal names keep the
    // order of their numbers, 0 before 2.
    const std::vector<int> expected = {3, 5, 1, 0, 2, 6, 4};  // "", "", Alpha, beta, beta, x..., high byte
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g_skillNames.sorted[i], expected[i]) << i;
}

TEST_F(DataCache, CacheResultsArePoisonedAtTheNextCall) {
    if (!platform::MemoryPoisoningAvailable()) GTEST_SKIP() << "needs the sanitizer build";
    // In this style the death test runs the test again in a new process, up to the statement that
    // is expected to die, instead of only forking the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StartFresh({true, 1, true});
    for (int idx : {DataFile::ArtIdx}) {
        uint32_t len = 0;
        const uint8_t* a = CDHDCache::GetCacheItem(idx, DataFile::Art, 3, &len, nullptr);  // on the CD: cached
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a[0], forge::ForgedArt(3)[0]) << "valid until the next call";
        // The second call in the block ends the life of p, so reading through p must stop the
        // process. The volatile access keeps the compiler from dropping or moving that read.
        EXPECT_DEATH(
            {
                const uint8_t* p = CDHDCache::GetCacheItem(idx, DataFile::Art, 3, &len, nullptr);
                CDHDCache::GetCacheItem(idx, DataFile::Art, forge::kItemArtFirst, &len, nullptr);
                std::printf("%d\n", *static_cast<const volatile uint8_t*>(p));
            },
            "use-after-poison");
    }
}

}  // namespace
