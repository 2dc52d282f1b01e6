/*
 * Tests the graphics tables and their files, the step that animates art, the game view, art sent
 * by the server and the TGA decoder. The file-based tests build a writable forged install, start
 * the file manager on it, put or remove files, and then call the loader under test and read its
 * tables or log. The animation tests need no files: they write records straight into the table and
 * drive the step with fake objects. The tables, tick count, view size and settings belong to the
 * whole process, so the tests reset what they use.
 */
#include "core/gfx/graphic_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "forge/table_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using GraphicManager::AnimDataRecord;

// Fixture for tests that read data files. Start makes the install but does not start
// GraphicManager, so a test can change files first and then choose which loader to run.
class GraphicTables : public ::testing::Test {
  protected:
    // Runs before install_ is destroyed, so the cache and the file manager are shut down while the
    // install still exists.
    void TearDown() override {
        GraphicManager::ResetForTest();
        CDHDCache::shutdown();
        FileManager::shutdown();
        ResetConfigForTest();
    }
    // extraConfig goes into the forged install's options. The file manager is shut down before its
    // startup so that it does not go on with names found in an earlier install.
    void Start(const std::vector<std::string>& extraConfig = {}) {
        forge::Options o;
        o.extraConfig = extraConfig;
        install_.emplace(mvtest::ForgedInstall::Access::Writable, o);  // tests put and remove files
        ASSERT_TRUE(install_->ok());
        FileManager::shutdown();
        FileManager::startup();
    }
    // Writes into the install's own folder, replacing a file of that name. ASSERT_TRUE leaves only
    // this helper, so after a failed write the test itself goes on.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(forge::WriteFile(install_->dir() + "/" + name, bytes, nullptr));
    }
    // The file manager remembers where it found a name, so it starts again after a file goes.
    void Remove(const std::string& name) {
        std::filesystem::remove(install_->dir() + "/" + name);
        FileManager::shutdown();
        FileManager::startup();
    }

    std::optional<mvtest::ForgedInstall> install_;
};

// ---- pixels -------------------------------------------------------------------------------------

TEST_F(GraphicTables, PixelsAreAlways555AndTheGreyTableWeighsTheChannels) {
    // A channel keeps its low 8 bits and then drops the lowest 3: 0x1FF becomes 0xFF and then 31,
    // 0x100 becomes 0, and 0x2F8 becomes 0xF8 and then 31, which makes 0x7C1F.
    struct Case {
        int r, g, b;
        uint16_t pixel;
    };
    for (const Case& c : {Case{255, 255, 255, 0x7FFF}, Case{0, 0, 0, 0}, Case{8, 8, 8, 0x0421}, Case{7, 7, 7, 0},
                          Case{0x1FF, 0x100, 0x2F8, 0x7C1F}, Case{255, 0, 0, 0x7C00}})
        EXPECT_EQ(GraphicManager::makePixel(c.r, c.g, c.b), c.pixel) << c.r << "," << c.g << "," << c.b;

    // The setting is still reported by uses565, but white stays 0x7FFF and does not become 0xFFFF.
    for (bool use565 : {false, true}) {
        g_settings.use565 = use565;
        EXPECT_EQ(GraphicManager::uses565(), use565);
        EXPECT_EQ(GraphicManager::makePixel(255, 255, 255), 0x7FFF);  // the flag changes nothing here
    }

    Start();
    GraphicManager::startup();
    const auto& grey = GraphicManager::greyTable();
    // Full red, green and blue give 20, 4 and 6, which add up to 30, yet white gives 31. Weighing
    // and rounding down each channel by itself would therefore miss the value for white.
    const std::map<uint16_t, uint16_t> probes = {
        {0x0000, 0x0000},         {0x7FFF, 0x7FFF}, {0x7C00, 0x5294 /* 20 */}, {0x03E0, 0x1084 /* 4 */},
        {0x001F, 0x18C6 /* 6 */}, {0x0001, 0x0000}, {0x0421, 0x0421}};
    for (auto [p, want] : probes) EXPECT_EQ(grey[p], want) << std::hex << p;
}

TEST(DarkenRow, EachChannelLosesOneStepAndStaysInItsBits) {
    // The channels are lowered separately and stop at 0. For 0x03E0 only green is set, so it drops
    // from 31 to 30 (0x03C0); subtracting 0x0421 from the whole pixel would borrow across the
    // empty channels.
    const std::vector<std::pair<uint16_t, uint16_t>> cases = {{0x0000, 0x0000}, {0x0421, 0x0000}, {0x7FFF, 0x7BDE},
                                                              {0x7C00, 0x7800}, {0x03E0, 0x03C0}, {0x001F, 0x001E},
                                                              {0x0401, 0x0000}, {0x0020, 0x0000}};
    std::vector<uint16_t> row;
    for (auto [in, out] : cases) row.push_back(in);
    row.push_back(0x1234);  // a canary past the count
    DarkenRow16(row.data(), static_cast<int32_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(row[i], cases[i].second) << std::hex << cases[i].first;
    EXPECT_EQ(row.back(), 0x1234);

    // A channel holds at most 31, so white needs exactly 31 steps, and a step too many would do no
    // harm because 0 stays 0.
    uint16_t white = 0x7FFF;
    for (int step = 0; step < 31; ++step) DarkenRow16(&white, 1);
    EXPECT_EQ(white, 0);  // a death fade's 31 steps reach black
}

// ---- palette, step frames ---------------------------------------------------------------------

TEST_F(GraphicTables, PaletteAndStepFramesComeFromTheirFilesOrStayAtTheirDefaults) {
    Start();
    std::string log = mvtest::LogDuring([] { GraphicManager::startup(); });
    EXPECT_NE(log.find("GraphicManager::startup: begin.\n"), std::string::npos);
    const std::vector<uint8_t> palette = forge::PaletteFile();
    // Compares as many bytes as the forged file has, so the palette table must be at least that
    // long.
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), GraphicManager::palette().begin()));
    for (int64_t body : {0, 1, 2, 400, 999}) {
        EXPECT_EQ(GraphicManager::stepFrames(body).walk, forge::ForgedWalkFrames(static_cast<uint32_t>(body)));
        EXPECT_EQ(GraphicManager::stepFrames(body).run, forge::ForgedRunFrames(static_cast<uint32_t>(body)));
    }
    // The low 32 bits of 1 << 40 are 0, so an id narrowed before the range check would wrongly
    // give the frames of body 0.
    for (int64_t body : {-1LL, 1000LL, 1LL << 40}) {  // outside the table: the defaults
        EXPECT_EQ(GraphicManager::stepFrames(body).walk, 4);
        EXPECT_EQ(GraphicManager::stepFrames(body).run, 2);
    }

    // Missing files: silent defaults. A short one: what it holds, then the defaults, with a warning.
    Remove("palette.mul");
    Remove("animinfo.mul");
    // This is a second startup in the same process. The tables still hold what the first one read,
    // so the defaults below appear only if startup puts them back before looking for the files.
    log = mvtest::LogDuring([] { GraphicManager::startup(); });
    EXPECT_EQ(log.find("ends after"), std::string::npos) << log;
    for (uint8_t b : GraphicManager::palette()) ASSERT_EQ(b, 0);
    EXPECT_EQ(GraphicManager::stepFrames(2).walk, 4);
    EXPECT_EQ(GraphicManager::stepFrames(2).run, 2);

    // A body takes two bytes, walk and then run. Three bytes hold body 0 whole and half of body 1;
    // the stray 9 is dropped, so body 1 keeps the default walk of 4.
    Put("animinfo.mul", {7, 5, 9});
    log = mvtest::LogDuring([] { GraphicManager::loadAnimInfo(); });
    EXPECT_NE(log.find("animinfo.mul ends after 1 of 1000"), std::string::npos) << log;
    EXPECT_EQ(GraphicManager::stepFrames(0).walk, 7);
    EXPECT_EQ(GraphicManager::stepFrames(0).run, 5);
    EXPECT_EQ(GraphicManager::stepFrames(1).walk, 4);
}

// ---- animation data ---------------------------------------------------------------------------

TEST_F(GraphicTables, AnimDataRecordsAreReadWithTheirLimitsAndPatchedInGroupsOfEight) {
    // The records are checked three times over: as read from animdata.mul, after the version file
    // has patched one group, and after direct calls to the patcher.
    Start();
    GraphicManager::LoadAnimData();
    const AnimDataRecord* r1 = GraphicManager::animData(1);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->frameCount, 4);
    EXPECT_EQ(r1->frameInterval, 2);
    EXPECT_EQ(r1->frames[3], 3);
    EXPECT_EQ(GraphicManager::animData(3)->currentFrame, 1);
    EXPECT_EQ(GraphicManager::animData(3)->startDelay, 1);
    // The limits protect later indexing: a count is held to the 64 frames a record has, and a
    // current frame to the last one in its count, so 90 with two frames becomes 1.
    EXPECT_EQ(GraphicManager::animData(5)->frameCount, 64);  // 200 in the file
    EXPECT_EQ(GraphicManager::animData(6)->currentFrame, 1);  // 90 in the file, two frames
    EXPECT_EQ(GraphicManager::animData(2)->frameInterval, 0);  // an all-zero record
    // Both ends just outside the 16384 records give a null pointer, which callers have to check
    // for.
    EXPECT_EQ(GraphicManager::animData(-1), nullptr);
    EXPECT_EQ(GraphicManager::animData(16384), nullptr);

    // A patch block covers eight records, so the block number times 8 is its first record.
    const int32_t firstPatched = static_cast<int32_t>(forge::kPatchedAnimDataBlock * 8);
    EXPECT_EQ(GraphicManager::animData(firstPatched)->frameCount, 2);
    // The patches are applied after LoadAnimData, over records that are already in the table. The
    // count of 2 checked above turning into 4 shows that the patch, and not the file, set it.
    g_settings.UseVerData = true;
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    for (int32_t n = firstPatched; n < firstPatched + 8; ++n) {
        EXPECT_EQ(GraphicManager::animData(n)->frameCount, 4) << n;
        EXPECT_EQ(GraphicManager::animData(n)->frameInterval, 1) << n;
    }
    // The record just below the group must stay as it was, which catches a group start that is off
    // by one.
    EXPECT_EQ(GraphicManager::animData(firstPatched - 1)->frameCount, 0);

    // The patcher keeps the limits; a short patch record changes nothing.
    forge::ForgedAnimRecord big{0, {1, 2}, 70, 99, 5, 0};
    // Its count and its current frame are both beyond the limits, so the patcher has to cut the
    // count to 64 and the current frame to 63, the last valid index.
    std::vector<uint8_t> bytes = forge::AnimDataRecordBytes(big);
    ByteReader whole(bytes.data(), bytes.size());
    GraphicManager::PatchAnimData(10, whole);
    EXPECT_EQ(GraphicManager::animData(10)->frameCount, 64);
    EXPECT_EQ(GraphicManager::animData(10)->currentFrame, 63);
    // A record is 68 bytes. With 67 the patcher must refuse the record as a whole, since a partial
    // copy would leave record 11 half changed.
    ByteReader shortOne(bytes.data(), 67);
    GraphicManager::PatchAnimData(11, shortOne);
    EXPECT_EQ(GraphicManager::animData(11)->frameInterval, 0);
}

TEST_F(GraphicTables, WithoutAnimDataEveryRecordWaitsAtIntervalEightAndAShortFileWarns) {
    Start();
    // Without the file, the loader gives every record an interval of 8 and a count of 0. A count
    // of 0 means that the record is not animated, whatever its interval.
    Remove("animdata.mul");
    std::string log = mvtest::LogDuring([] { GraphicManager::LoadAnimData(); });
    EXPECT_EQ(log.find("ends after"), std::string::npos) << log;
    for (int64_t n : {0, 1, 16383}) {
        EXPECT_EQ(GraphicManager::animData(n)->frameInterval, 8);
        EXPECT_EQ(GraphicManager::animData(n)->frameCount, 0);
    }

    std::vector<uint8_t> file = forge::AnimDataFile(forge::ForgedAnimRecords());
    // The file starts with a 4-byte group head, followed by records of 68 bytes. The size is 4 +
    // 204 + 10 = 218, so records 0 to 2 are whole and record 3 has only 10 bytes.
    file.resize(4 + 68 * 3 + 10);  // three whole records of the first group, then a broken one
    Put("animdata.mul", file);
    log = mvtest::LogDuring([] { GraphicManager::LoadAnimData(); });
    EXPECT_NE(log.find("animdata.mul ends after 3 of 16384 records"), std::string::npos) << log;
    EXPECT_EQ(GraphicManager::animData(1)->frameInterval, 2);
    // The broken record takes the default interval and not a mix of file bytes and defaults.
    EXPECT_EQ(GraphicManager::animData(3)->frameInterval, 8);
}

// ---- the animated-art step ----------------------------------------------------------------------

struct FakeObject : animCrap::AnimatedObject {
    // Stands for one drawn object and checks the order the step has to keep: out of the draw list,
    // new offset, back into the list.
    explicit FakeObject(int64_t g) : art(g) {}
    bool isCulled() const override { return culled; }
    int64_t graphic() const override { return art; }
    // Fails when an object is taken out twice without being put back in between.
    void removeFromDrawList() override {
        EXPECT_TRUE(listed);
        listed = false;
    }
    void setGraphicOffset(int8_t o) override {
        EXPECT_FALSE(listed);  // changed only while out of its cell's list
        offsets.push_back(o);
    }
    void addToDrawList() override { listed = true; }

    int64_t art;
    bool culled = false;
    // Starts as true because the step expects to find the object in its cell's list.
    bool listed = true;
    // Gets one entry for each change, so its length counts the changes and its last entry is the
    // frame now shown.
    std::vector<int> offsets;
};

// Hands over the entries in order, null ones included, and stops as soon as the step returns
// false. That lets a test see where the step broke off.
struct FakeList : animCrap::AnimatedObjects {
    void walk(const std::function<bool(animCrap::AnimatedObject*)>& step) override {
        for (animCrap::AnimatedObject* o : entries)
            if (!step(o)) return;
    }
    std::vector<animCrap::AnimatedObject*> entries;
};

// Overwrites the whole record in the shared table and applies no limits, so a test can set up
// states the loader would have corrected, such as a current frame beyond the count.
void SetRecord(int64_t graphic, std::vector<int8_t> frames, uint8_t count, uint8_t interval, uint8_t delay = 0,
               uint8_t current = 0) {
    AnimDataRecord* r = GraphicManager::animData(graphic);
    // In a helper this only leaves the helper; the calling test goes on after the failure is
    // recorded.
    ASSERT_NE(r, nullptr);
    *r = AnimDataRecord{};
    for (size_t i = 0; i < frames.size(); ++i) r->frames[i] = frames[i];
    r->frameCount = count;
    r->frameInterval = interval;
    r->startDelay = delay;
    r->currentFrame = current;
}

TEST(AnimCrap, ObjectsSharingAnArtAdvanceTogetherOncePerInterval) {
    GraphicManager::ResetForTest();
    // The frame moves on before it is shown. From current frame 0, tick 2 therefore shows
    // frames[1] = 11, tick 4 shows 12, tick 6 wraps to 10 and tick 8 shows 11 again.
    SetRecord(20, {10, 11, 12}, 3, 2);
    FakeObject a(20), b(20), c(20);
    FakeList list;
    list.entries = {&a, &b, &c};
    for (int tick = 1; tick <= 8; ++tick) animCrap::Update(list);
    // Due at ticks 2, 4, 6, 8: each due tick moves the shared record once, not once per object.
    const std::vector<int> want = {11, 12, 10, 11};
    EXPECT_EQ(a.offsets, want);
    EXPECT_EQ(b.offsets, want);
    EXPECT_EQ(c.offsets, want);
    EXPECT_TRUE(a.listed && b.listed && c.listed);
    EXPECT_EQ(animCrap::tickCount(), 8u);
    GraphicManager::ResetForTest();
}

// An idle client runs a tick only when the next frame is due and hands over the ticks it slept
// through: the frames shown match those of a tick-by-tick run, and the next due tick is named.
TEST(AnimCrap, TicksSleptThroughCountAndTheNextFrameIsNamed) {
    GraphicManager::ResetForTest();
    SetRecord(20, {10, 11, 12}, 3, 2);  // due at even ticks
    SetRecord(21, {0, 1, 2, 3, 4}, 5, 3, 1);  // due when (tick + 1) % 3 == 0: 2, 5, 8, ...
    // Shares record 21 with the delayed object but is culled, so it must get no offset even when
    // that record moves on.
    FakeObject even(20), delayed(21), culled(21);
    culled.culled = true;
    FakeList list;
    list.entries = {&even, &delayed, &culled};
    // This only asks and moves nothing. Record 20 is due at tick 2 as its interval is 2, and
    // record 21 because 2 + 1 is divisible by 3.
    EXPECT_EQ(animCrap::TicksUntilNextFrame(list), 2u);  // tick 2: both
    animCrap::Update(list, 2);
    EXPECT_EQ(even.offsets, (std::vector<int>{11}));
    EXPECT_EQ(delayed.offsets, (std::vector<int>{1}));
    EXPECT_EQ(animCrap::TicksUntilNextFrame(list), 2u);  // tick 4: the even one
    animCrap::Update(list, 2);
    EXPECT_EQ(animCrap::TicksUntilNextFrame(list), 1u);  // tick 5: the delayed one
    // Eight ticks at once (5..12): the even record is due 4 times (6, 8, 10, 12), the delayed one
    // 3 times (5, 8, 11): the frames a tick-by-tick run ends on (0 and 4).
    animCrap::Update(list, 8);
    // However many due ticks one Update covers, an object gets one offset, that of the last frame.
    // The even record goes from frame 2 on by 4, and 6 % 3 = 0 shows 10; the delayed one goes from
    // frame 1 on by 3 to frame 4.
    EXPECT_EQ(even.offsets, (std::vector<int>{11, 12, 10}));
    EXPECT_EQ(delayed.offsets, (std::vector<int>{1, 4}));
    EXPECT_EQ(animCrap::tickCount(), 12u);
    EXPECT_TRUE(culled.offsets.empty());
    FakeList none;
    none.entries = {&culled};
    // Zero means that no frame is due at all, not that one is due now, so a caller that sleeps by
    // this number has to treat it apart.
    EXPECT_EQ(animCrap::TicksUntilNextFrame(none), 0u);  // nothing shown animates
    GraphicManager::ResetForTest();
}

TEST(AnimCrap, RecordsThatAreNotAnimatedNeverTouchTheirObjects) {
    struct Case {
        const char* what;
        uint8_t count, interval, current;
    };
    // The defaults before animdata.mul (count 0, interval 8) made the frame climb past the 64
    // frames: a record without frames is not animated.
    for (const Case& c : {Case{"defaults", 0, 8, 0}, Case{"no interval", 4, 0, 0}, Case{"no frames", 0, 1, 0}}) {
        SCOPED_TRACE(c.what);
        GraphicManager::ResetForTest();
        SetRecord(30, {1, 2, 3, 4}, c.count, c.interval, 0, c.current);
        FakeObject o(30);
        FakeList list;
        list.entries = {&o};
        // At interval 8, 600 ticks contain 75 due ones, more than the 64 frames, so a frame number
        // that kept climbing would have left the array by then.
        for (int tick = 0; tick < 600; ++tick) animCrap::Update(list);
        EXPECT_TRUE(o.offsets.empty());
        EXPECT_TRUE(o.listed);
        // The record itself must stand still too, not only the objects that show it.
        EXPECT_EQ(GraphicManager::animData(30)->currentFrame, c.current);
    }
    GraphicManager::ResetForTest();
}

TEST(AnimCrap, FramesWrapWithinTheCountAndDelaysCullingAndBadEntriesAreHonoured) {
    GraphicManager::ResetForTest();
    // A current frame beyond the count (a record changed under it) wraps to the first frame.
    SetRecord(40, {5, 6, 7, 8}, 2, 1, 0, 9);
    // Interval 3, delay 1: due when (tick + 1) % 3 == 0, i.e. ticks 2, 5, 8.
    SetRecord(41, {0, 1, 2}, 3, 3, 1);
    // outside has an art number without a record. afterBad uses the same record as delayed, so if
    // it stays empty the walk ended early and the record was not merely idle.
    FakeObject wrap(40), delayed(41), culled(41), outside(70000), afterBad(41);
    culled.culled = true;
    FakeList list;
    list.entries = {&wrap, &delayed, &culled, &outside, nullptr, &afterBad};
    std::string log = mvtest::LogDuring([&] {
        for (int tick = 0; tick < 8; ++tick) animCrap::Update(list);
    });
    // Frame 9 moves on to 10, which is not below the count of 2, so it restarts at frame 0 and
    // shows 5. From there it swaps between 5 and 6 at every tick.
    EXPECT_EQ(wrap.offsets, (std::vector<int>{5, 6, 5, 6, 5, 6, 5, 6}));
    EXPECT_EQ(delayed.offsets, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(culled.offsets.empty());
    EXPECT_TRUE(outside.offsets.empty());
    EXPECT_TRUE(afterBad.offsets.empty());  // the walk ends at the bad entry
    EXPECT_NE(log.find("animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is not "
                       "valid. breaking out of loop.\n"),
              std::string::npos);
    GraphicManager::ResetForTest();
}

// ---- game view ----------------------------------------------------------------------------------

TEST(GameView, OnlyTheTwoSizesAreAcceptedFromCode) {
    GraphicManager::ResetForTest();
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 640);
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 480);
    // An empty text means that the call ended without a fatal error.
    EXPECT_EQ(mvtest::FatalTextOf([] { GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600); }), "");
    EXPECT_EQ(GraphicManager::getGameplayWindowHalfWidth(), 400);
    EXPECT_EQ(GraphicManager::getGameplayWindowHalfHeight(), 300);
    EXPECT_EQ(mvtest::FatalTextOf([] { GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480); }), "");
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 640);
    // Width and height must match as a pair: 640x600 mixes two valid numbers and is still refused.
    // The init captures are there because a lambda cannot capture structured bindings directly
    // before C++20.
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{640, 600}, std::pair{0, 0}, std::pair{-640, -480}})
        EXPECT_EQ(mvtest::FatalTextOf([w = w, h = h] { GraphicManager::setGameplayWindowPixelWidthAndHeight(w, h); }),
                  "GraphicManager::setGameplayWindowPixelWidthAndHeight: Currently only supports 640x480 & 800x600.\n");
    // A refused size leaves the last accepted one, 640x480, in place.
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 480);
}

// The same sizes that are fatal when set from code only log a warning when they come from the
// configuration, and the view stays at 640x480.
TEST_F(GraphicTables, AMistypedSizeInTheConfigurationWarnsAndKeepsTheView) {
    struct Case {
        const char* line;
        int w, h;
        bool warns;
    };
    // The refused values cover an unsupported size, a missing height, text without digits and a
    // width too large for 64 bits.
    for (const Case& c :
         {Case{"GamePlayWindowSize=800x600", 800, 600, false}, Case{"GamePlayWindowSize=1024x768", 640, 480, true},
          Case{"GamePlayWindowSize=800", 640, 480, true}, Case{"GamePlayWindowSize=big", 640, 480, true},
          Case{"GamePlayWindowSize=99999999999999999999x600", 640, 480, true},
          Case{"GamePlayWindowSize=640x480", 640, 480, false}}) {
        SCOPED_TRACE(c.line);
        // Puts the view back to 640x480 before each case; otherwise the 800x600 accepted in the
        // first one would show up in the cases that must keep the default.
        GraphicManager::ResetForTest();
        ResetConfigForTest();
        const std::string dir = mvtest::MakeTempDir("view");
        ASSERT_TRUE(mvtest::WriteFile(dir + "/mv.cfg", std::string(c.line) + "\n"));
        // The configuration is read by its bare name, so the case's folder has to be the current
        // one.
        std::filesystem::current_path(dir);
        std::string fatal;
        const std::string log = mvtest::LogDuring([&] {
            fatal = mvtest::FatalTextOf([] {
                CApp::readConfig("mv.cfg", true);
                GraphicManager::applyGameplayWindowSizeSetting();
            });
        });
        // Back to the shared work folder before anything is checked, so that later cases and tests
        // do not run in this case's folder.
        std::filesystem::current_path(mvtest::WorkFolder());
        EXPECT_EQ(fatal, "");
        EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), c.w);
        EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), c.h);
        // The warning is recognised by the setting's name, so an accepted size must not log that
        // name either.
        EXPECT_EQ(log.find("GamePlayWindowSize") != std::string::npos, c.warns) << log;
    }
}

TEST(GameView, WorldToScreenUsesTheMapWidthAndTheViewCorner) {
    struct Case {
        Point cell;
        int32_t mapWidth;
        Point corner;
        Point want;
    };
    // Screen x is (mapWidth + x - y) * 22 - corner x, and screen y is (x + y) * 22 - corner y +
    // 20. Cell (10, 5) on a map 6144 wide gives 6149 * 22 - 100 = 135178 and 15 * 22 - 50 + 20 =
    // 300.
    const Case cases[] = {
        {{0, 0}, 0, {0, 0}, {0, 20}},
        {{10, 5}, 6144, {100, 50}, {(6144 + 5) * 22 - 100, 15 * 22 - 50 + 20}},
        {{0, 7}, 7, {0, 0}, {0, 7 * 22 + 20}},
        {{-3, 2}, 0, {-10, -10}, {-5 * 22 + 10, -1 * 22 + 10 + 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphicManager::worldToScreen(c.cell, c.mapWidth, c.corner), c.want);
    // Server cells at the edges of 32 bits: defined arithmetic (the sanitizer build checks).
    (void)GraphicManager::worldToScreen({INT32_MAX, INT32_MIN}, INT32_MAX, {INT32_MIN, INT32_MAX});
}

// ---- art from the server ------------------------------------------------------------------------

TEST_F(GraphicTables, UpdateArtRefusesBadIdsAndItemsLongerThanTheMessage) {
    Start();
    CDHDCache::startup();
    CDHDCache::Init();
    {
        mvtest::ScopedMessageBoxRecorder boxes;
        // The ids lie just outside either end of 0 to 65535. The data is null, so the id has to be
        // refused before the data is read.
        GraphicManager::updateArt(nullptr, -1, -1, 0);
        GraphicManager::updateArt(nullptr, 65536, -1, 0);
        EXPECT_EQ(boxes.boxes, (std::vector<std::string>(
                                   2, "damn art bug: Tried to update art less than 0 or greater then 65535.")));
    }
    // Item art: run bytes (first word) + 2 x height (word at byte 6) + 8 must fit what came.
    ByteWriter w;
    // The item has an 8-byte head of run length, width and height, then a row table of two bytes a
    // row, then the runs.
    w.u32le(4);  // four bytes of runs
    w.u16le(1);  // width
    w.u16le(2);  // height
    w.u16le(0);  // row table
    w.u16le(1);
    w.u32le(0x00010001);
    std::vector<uint8_t> item = w.take();  // 16 bytes: 4 + 2 * 2 + 8
    const uint32_t art = forge::kItemArtFirst + 3;
    const std::string log = mvtest::LogDuring([&] {
        GraphicManager::updateArt(item.data(), art, 15, 0);  // one byte short
        // The height sits at bytes 6 and 7, so five bytes cannot even tell how long the item
        // should be.
        GraphicManager::updateArt(item.data(), art, 5, 0);  // not even the head
        // The buffer really holds 16 bytes, so the check against 2048 has to come before any copy.
        GraphicManager::updateArt(item.data(), 1, 2047, 0);  // land art is 2048 bytes
    });
    EXPECT_NE(log.find("art 16388 needs 16 bytes but 15 came"), std::string::npos) << log;
    EXPECT_NE(log.find("too short for its head"), std::string::npos) << log;
    EXPECT_NE(log.find("art 1 needs 2048 bytes but 2047 came"), std::string::npos) << log;
    uint32_t length = 0, extra = 0;
    // The forged art is the reference: after the three refusals the cache must still hand out
    // these bytes.
    const std::vector<uint8_t> before = forge::ForgedArt(art);
    const uint8_t* p = CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, art, &length, &extra);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + length), before);

    item.push_back(0xEE);  // a longer message keeps only the item's bytes
    GraphicManager::updateArt(item.data(), art, static_cast<int64_t>(item.size()), 7);
    p = CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, art, &length, &extra);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + length), std::vector<uint8_t>(item.begin(), item.end() - 1));
    // The last argument of updateArt is kept beside the bytes and comes back as the item's extra
    // value.
    EXPECT_EQ(extra, 7u);
}

// ---- pictures -----------------------------------------------------------------------------------

struct Tga {
    // The defaults describe an uncompressed 24-bit picture of 2 x 2, stored bottom-up. Image type
    // 10 is the run-length form, and descriptor bit 0x20 makes the rows run top-down.
    uint8_t colourMapType = 0, imageType = 2, depth = 24, descriptor = 0;
    uint16_t width = 2, height = 2;
    std::vector<uint8_t> id;
    std::vector<uint8_t> data;

    // Writes the 18-byte header, the ID field and the pixel data. The nine zeros stand for the
    // colour map fields and the picture's origin.
    std::vector<uint8_t> bytes() const {
        ByteWriter w;
        w.u8(static_cast<uint8_t>(id.size()));
        w.u8(colourMapType);
        w.u8(imageType);
        w.zeros(9);
        w.u16le(width);
        w.u16le(height);
        w.u8(depth);
        w.u8(descriptor);
        w.bytes(id.data(), id.size());
        w.bytes(data.data(), data.size());
        return w.take();
    }
};

// TGA stores 24-bit pixels as blue, green, red, so the arguments are turned round here.
void Bgr(std::vector<uint8_t>& v, uint8_t r, uint8_t g, uint8_t b) { v.insert(v.end(), {b, g, r}); }
void Le16(std::vector<uint8_t>& v, uint16_t p) { v.insert(v.end(), {uint8_t(p), uint8_t(p >> 8)}); }

TgaResult Decode(const Tga& t, Bitmap16& target) {
    const std::vector<uint8_t> b = t.bytes();
    ByteReader r(b.data(), b.size());
    return DecodeTGA(r, target);
}

TEST(Tga, PixelsRowsAndRunsDecodeIntoTheTarget) {
    struct Case {
        const char* what;
        Tga tga;
        std::vector<uint16_t> want;  // target rows top-down
    };
    std::vector<Case> cases;
    {
        Tga t;  // bottom-up: the file's first row is the picture's last
        // The three ID bytes lie between header and pixels; a decoder that did not skip them would
        // shift every colour.
        t.id = {1, 2, 3};
        Bgr(t.data, 255, 0, 0);
        Bgr(t.data, 0, 255, 0);
        // A pixel of 0 is transparent, so black is written as 0x0421. The near-black 4, 4, 4 also
        // loses all its bits in 5-bit channels, but becomes 0x0001 instead.
        Bgr(t.data, 0, 0, 0);
        Bgr(t.data, 4, 4, 4);
        cases.push_back({"24-bit bottom-up, black and near-black", t, {0x0421, 0x0001, 0x7C00, 0x03E0}});
        t.descriptor = 0x20;
        cases.push_back({"24-bit top-down", t, {0x7C00, 0x03E0, 0x0421, 0x0001}});
    }
    {
        Tga t;
        t.depth = 16;
        t.descriptor = 0x28;  // top-down, 8 alpha bits
        // Without bit 15, 0x8000 is 0 and so counts as black, giving 0x0421, while 0x0001 passes
        // unchanged.
        for (uint16_t p : {0xFFFF, 0x8000, 0x1234, 0x0001}) Le16(t.data, p);
        cases.push_back({"16-bit lose bit 15", t, {0x7FFF, 0x0421, 0x1234, 0x0001}});
    }
    {
        Tga t;
        // In a packet's first byte the top bit marks a repeat and the low seven bits hold the
        // count less one: 0x84 repeats one pixel 5 times and 0x03 brings 4 raw pixels.
        t.imageType = 10;
        t.width = 3;
        t.descriptor = 0x20;
        // Row 0: a repeat packet of 5 crosses the row end and is cut. Row 1: a raw packet of 4
        // whose last pixel lies past the row is read and dropped.
        t.data.push_back(0x84);
        Bgr(t.data, 0, 0, 255);
        t.data.push_back(0x03);
        Bgr(t.data, 8, 8, 8);
        Bgr(t.data, 16, 16, 16);
        Bgr(t.data, 24, 24, 24);
        Bgr(t.data, 255, 255, 255);
        cases.push_back({"run-length packets cut at the row end", t, {0x001F, 0x001F, 0x001F, 0x0421, 0x0842, 0x0C63}});
    }
    {
        Tga t;
        t.imageType = 10;
        t.depth = 16;
        // Bottom-up; one packet per row, a raw one and a repeat one.
        t.data.push_back(0x01);
        Le16(t.data, 0x0001);
        Le16(t.data, 0x0002);
        // Repeats 0x0000 twice, so black is replaced inside run-length packets as well.
        t.data.push_back(0x81);
        Le16(t.data, 0x0000);
        cases.push_back({"16-bit run-length", t, {0x0421, 0x0421, 0x0001, 0x0002}});
    }
    {
        Tga t;
        t.imageType = 10;
        t.depth = 16;
        // Bottom-up: the file's first row is the picture's last, where an uncut packet would
        // write past the picture (the sanitizer build sees it).
        t.data.push_back(0xFF);
        Le16(t.data, 0x7C00);
        // 0xFF was a repeat of 128 pixels, of which the row took two. The rest is dropped and not
        // carried over, so this packet starts the next row.
        t.data.push_back(0x81);
        Le16(t.data, 0x03E0);
        cases.push_back({"packet past the last row", t, {0x03E0, 0x03E0, 0x7C00, 0x7C00}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target has the picture's own size, because the decoder does not scale and refuses
        // any other.
        Bitmap16 target(c.tga.width, c.tga.height);
        ASSERT_EQ(Decode(c.tga, target), TgaResult::Read);
        EXPECT_EQ(target.pixels, c.want);
    }
}

TEST(Tga, WrongSizesKindsAndShortFilesAreRefusedAndLeaveTheTarget) {
    Tga good;
    for (int i = 0; i < 4; ++i) Bgr(good.data, 255, 255, 255);
    struct Case {
        const char* what;
        Tga tga;
        TgaResult want;
    };
    std::vector<Case> cases;
    Tga t = good;
    // Three columns would also need 18 bytes of pixels where 12 are there, so WrongSize shows that
    // the size is checked before the data.
    t.width = 3;
    cases.push_back({"one pixel wider", t, TgaResult::WrongSize});
    t = good;
    t.colourMapType = 1;
    cases.push_back({"colour map", t, TgaResult::Invalid});
    t = good;
    t.imageType = 1;
    cases.push_back({"colour-mapped kind", t, TgaResult::Invalid});
    t = good;
    t.depth = 32;
    cases.push_back({"32 bits", t, TgaResult::Invalid});
    t = good;
    // Three of the four pixels are complete, but nothing may reach the target unless the whole
    // picture can be read.
    t.data.resize(t.data.size() - 1);
    cases.push_back({"one byte short", t, TgaResult::Invalid});
    t = good;
    t.imageType = 10;
    t.data = {0x81};  // a repeat packet without its pixel
    cases.push_back({"run-length packet cut off", t, TgaResult::Invalid});
    t = good;
    // The 200 ID bytes are more than the 12 bytes of pixels needed, so the file is refused only if
    // they are not counted as pixels.
    t.id.assign(200, 0);
    t.data.clear();
    cases.push_back({"ID field but no pixels", t, TgaResult::Invalid});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap16 target(2, 2);
        // Marks the target so that any pixel written before a refusal shows up.
        target.pixels = {9, 9, 9, 9};
        EXPECT_EQ(Decode(c.tga, target), c.want);
        EXPECT_EQ(target.pixels, (std::vector<uint16_t>{9, 9, 9, 9}));
    }
    std::vector<uint8_t> header = good.bytes();
    // One byte short of the 18-byte header.
    header.resize(17);
    ByteReader r(header.data(), header.size());
    Bitmap16 target(2, 2);
    EXPECT_EQ(DecodeTGA(r, target), TgaResult::Invalid);
}

TEST_F(GraphicTables, LoadTgaReadsThroughTheFileManagerAndBoxesOnlyInvalidFiles) {
    Start();
    Tga black;
    black.width = 3;
    for (int i = 0; i < 6; ++i) Bgr(black.data, 0, 0, 0);
    Put("skill01.tga", black.bytes());
    Tga bad = black;
    // Eight bits a pixel is not a supported depth, so this file exists but cannot be decoded.
    bad.depth = 8;
    Put("bad.tga", bad.bytes());

    mvtest::ScopedMessageBoxRecorder boxes;
    Bitmap16 pic(3, 2);
    EXPECT_EQ(LoadTGA("skill01.tga", pic), 1);
    EXPECT_EQ(pic.pixels, std::vector<uint16_t>(6, 0x0421));  // pure black: no transparent pixel
    Bitmap16 other(2, 2);
    // A wrong size or a missing file just returns 0; only a file that cannot be decoded brings up
    // the box checked at the end.
    EXPECT_EQ(LoadTGA("skill01.tga", other), 0);
    EXPECT_EQ(LoadTGA("nothing.tga", pic), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(LoadTGA("bad.tga", pic), 0);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Error: Invalid TGA file."});
}

}  // namespace

TEST_F(GraphicTables, LoadTgaGivesAChangedFileItsNewPixelsAndKeepsFewPictures) {
    Start();
    // Builds a 2 x 2 picture in one colour. The files differ only in their pixel bytes, not in
    // name or length, so neither of these can tell a changed file from the old one.
    auto flat = [](uint8_t r, uint8_t g, uint8_t b) {
        Tga t;
        for (int i = 0; i < 4; ++i) Bgr(t.data, r, g, b);
        return t.bytes();
    };
    const uint16_t red = GraphicManager::makePixel(255, 0, 0), blue = GraphicManager::makePixel(0, 0, 255);
    Bitmap16 pic(2, 2);
    Put("page.tga", flat(255, 0, 0));
    ASSERT_EQ(LoadTGA("page.tga", pic), 1);
    EXPECT_EQ(pic.pixels, std::vector<uint16_t>(4, red));
    pic.pixels.assign(4, 7);  // drawing on the target leaves the kept picture as it was
    ASSERT_EQ(LoadTGA("page.tga", pic), 1);
    EXPECT_EQ(pic.pixels, std::vector<uint16_t>(4, red));

    Put("page.tga", flat(0, 0, 255));
    ASSERT_EQ(LoadTGA("page.tga", pic), 1);
    EXPECT_EQ(pic.pixels, std::vector<uint16_t>(4, blue));
    // Back to the first contents: whether decoded again or taken from a kept picture, the pixels
    // must be red, not the blue loaded last.
    Put("page.tga", flat(255, 0, 0));
    ASSERT_EQ(LoadTGA("page.tga", pic), 1);
    EXPECT_EQ(pic.pixels, std::vector<uint16_t>(4, red));
    Bitmap16 wider(3, 2);
    wider.pixels.assign(6, 9);
    // A kept picture must pass the same size check as a freshly decoded one, and the target stays
    // as it was.
    EXPECT_EQ(LoadTGA("page.tga", wider), 0);  // the same bytes, another size
    EXPECT_EQ(wider.pixels, std::vector<uint16_t>(6, 9));

    // Multiples of 8 up to 240 give 30 different 5-bit reds, so every round brings a picture not
    // seen before.
    for (uint8_t i = 1; i <= 30; ++i) {
        Put("page.tga", flat(uint8_t(8 * i), 0, 0));
        ASSERT_EQ(LoadTGA("page.tga", pic), 1);
        EXPECT_EQ(pic.pixels, std::vector<uint16_t>(4, GraphicManager::makePixel(8 * i, 0, 0)));
    }
    // After more than 30 different pictures at most 10 may remain, so older ones have to be
    // dropped.
    EXPECT_LE(KeptDecodedPictures(), 10u);
}
