// The effect sequence replay through its messages: recording and playing effects, actions and
// sounds in turn, records of vanished objects, bad records, the refusals, the bounds, and the
// ends that cut a replay short (a released mobile, a view reset, every window closing, a world
// reset).
#include "dialogs/sequence/effect_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "dialogs/sequence/sequence_messages.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/audio_files.h"
#include "gumps/gump_manager.h"
#include "gumps/missile_gump.h"
#include "gumps/object_window_gumps.h"
#include "net/client_sock.h"
#include "net/effect_messages.h"
#include "net/packet_manager.h"
#include "platform/audio_device.h"
#include "scene/animated_mobiles.h"
#include "scene/view_buffer.h"
#include "support/forged_gump_art.h"
#include "support/gump_installers.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "support/world_hooks.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Cell 1000,1000 has x - y = 0 and x + y = 2000, the two numbers used here, so the corner comes to
// 134848,43803. The messages below place their effects and sounds within a few cells of it.
constexpr Point kCorner{(0 + 6144) * 22 - 320, 2000 * 22 + 43 - 240};
constexpr uint32_t kMobileA = 0x00000201, kMobileB = 0x00000202;
constexpr uint16_t kGraphicA = 3000, kGraphicB = 3001, kGraphicC = 3002;
constexpr uint16_t kSound = forge::kLoopSound;

// A fixed listener: with the player always at 1000,1000, whether a placed sound is near enough to
// hear depends on the message alone.
struct Listener : SoundListener {
    bool PlayerCell(int32_t* x, int32_t* y) override {
        *x = 1000, *y = 1000;
        return true;
    }
    // The larger of the two axis distances: a sound at 1001,1000 lies 1 tile from the player.
    int32_t TileDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
    }
    bool WarMode() override { return false; }
};

// High byte first, as the messages carry their numbers; bits above the low 16 are lost. 1003
// becomes 03 EB.
void Be16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void Be32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// 0x70 (or 0xC0 with a hue): speed 1, duration, no bounce, fixed 1, no explosion.
Bytes EffectMessage(uint8_t type, uint32_t source, uint32_t target, uint16_t graphic, uint8_t duration = 3,
                    bool hued = false, uint32_t hue = 0, uint32_t mode = 0) {
    // The hue flag picks the message id as well as the tail below: 28 bytes without a hue, 36 with
    // one.
    Bytes b{hued ? kHuedEffect : kGraphicEffect, type};
    Be32(b, source);
    Be32(b, target);
    Be16(b, graphic);
    Be16(b, 1000), Be16(b, 1000), b.push_back(0);
    Be16(b, 1003), Be16(b, 1001), b.push_back(0xFB);  // z -5
    b.insert(b.end(), {1, duration, 0, 0, 1, 0});
    // Without the hued flag both values are ignored, so a caller may pass them for either form.
    if (hued) Be32(b, hue), Be32(b, mode);
    return b;
}
// Mode 0 sets the ambient sound and mode 1 plays a sound at 1001,1000. The word after the sound
// number is not kept when the message is recorded.
Bytes SoundMessage(uint8_t mode, uint16_t sound) {
    Bytes b{kSoundEffect, mode};
    Be16(b, sound), Be16(b, 0), Be16(b, 1001), Be16(b, 1000), Be16(b, 0);
    return b;
}
// The delay is the last byte, so a message cut by one byte loses just that.
Bytes AnimationMessage(uint32_t serial, uint16_t action, uint16_t frames, uint8_t delay) {
    Bytes b{kAnimation};
    Be32(b, serial);
    Be16(b, action), Be16(b, frames), Be16(b, 1);
    b.insert(b.end(), {0, 0, delay});
    return b;
}
// Value 0 starts a recording; another value ends it and plays it that many times. Either is
// refused with a box when it does not fit the current state.
Bytes SequenceMessage(uint8_t value) { return {kSequence, value}; }

class SequenceTest : public testing::Test {
  protected:
    // The forged art is built once and shared by the tests of the suite; SetUp checks that it
    // worked before a test relies on it.
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedGumpArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    static inline std::unique_ptr<mvtest::ForgedGumpArt> art_;

    ObjectWindowGumps objectWindows_;
    // Refers to objectWindows_, so it must be declared after it: it is then built later and
    // destroyed earlier.
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedMissileEffects effects_;
    mvtest::ScopedTextWindows textWindows_;
    Listener listener_;
    // Never connected. The handlers take a socket reference, and this one only fills that place.
    std::unique_ptr<CClientSock> sock_ = std::make_unique<CClientSock>();

    // A failed assertion here skips the test's body, but TearDown still runs, so TearDown has to
    // cope with a set-up that stopped early.
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        DrawManager::SetViewCorner(kCorner);
        AnimatedObjects::Install();
        InstallSequenceMessages();
        platform::manual_audio::Reset();
        g_settings.Sound = true;
        SetSoundListener(&listener_);
        SoundManager::CSoundManager();
        SoundManager::Init();
    }
    void TearDown() override {
        SequenceReplay::Uninstall();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::ClearModal();
        // Slots that Release() cleared are null and skipped, so no mobile is released twice.
        for (CMobile*& m : mobiles_)
            if (m) m->Release(), m = nullptr;
        // Checked after the windows and the mobiles are gone: an effect or a mobile can hold a
        // sequence, and none may outlive them.
        EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
        SetAnimatedObjectHooks(nullptr);
        AnimatedObjects::ResetForTest();
        SoundManager::Shutdown();
        SetSoundListener(nullptr);
        platform::manual_audio::Reset();
        DrawManager::SetViewCorner({});
    }

    // Hands the bytes straight to the dispatcher, which picks the handler by the first byte.
    // Nothing goes through a connection, so the effect of a message is there when this returns.
    void Send(const Bytes& b) { PacketManager::DispatchMessage({b.data(), b.size()}, *sock_); }
    // The fixture keeps the pointer and releases it in TearDown unless a test calls Release()
    // first. Tests must not release the mobile by themselves, or TearDown would do it again.
    CMobile* Mobile(uint32_t serial) {
        auto* m = new CMobile(serial, 400, 0);
        m->locX = 1001, m->locY = 1000;
        mobiles_.push_back(m);
        return m;
    }
    // Clears the fixture's slot before letting the mobile go. The caller's own pointer is not
    // cleared and must not be used afterwards.
    void Release(CMobile* m) {
        for (CMobile*& p : mobiles_)
            if (p == m) p = nullptr;
        m->Release();
    }
    // One game tick as the program runs it: the windows, the replay, the animations, the flush.
    static void Tick() {
        CGumpManager::Update();
        // An effect or action that ends only queues its sequence; the next record starts here.
        // Running after the window update, it replaces an effect that ended in this tick within
        // the same tick. An action that ends in UpdateAnimations below waits for the next tick.
        SequenceReplay::PlayFinished();
        AnimatedObjects::UpdateAnimations();
        CGumpManager::FlushClosedGumps();
    }
    // Top window first. The cast is valid because IsMissileGump() was asked before it.
    static std::vector<CMissileGump*> Effects() {
        std::vector<CMissileGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsMissileGump()) out.push_back(static_cast<CMissileGump*>(g));
        return out;
    }
    // The graphics of the effects that appear, tick by tick, until none is left (at most limit).
    static std::vector<uint16_t> WatchEffects(int limit = 400) {
        // Watches the first effect only, so it suits replays that show one at a time. The limit
        // keeps a replay that never ends from hanging the test.
        std::vector<uint16_t> seen;
        GumpHandle last;
        for (int i = 0; i < limit; ++i) {
            const std::vector<CMissileGump*> now = Effects();
            // No window on screen is not enough to stop: after an action the sequence may still
            // wait in the queue, with its next effect yet to appear.
            if (now.empty() && SequenceReplay::QueuedCount() == 0) break;
            // Compared by handle and not by graphic, so that two effects in a row with the same
            // picture count as two.
            if (!now.empty() && !(GumpHandle(now[0]) == last)) {
                last = now[0];
                seen.push_back(now[0]->graphic);
            }
            Tick();
        }
        return seen;
    }
    static bool SoundPlaying(int sound) {
        for (int c = 0; c < SoundManager::kChannels; ++c)
            if (SoundManager::ChannelSound(c) == sound) return true;
        return false;
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsWaitingGump()) out.push_back(static_cast<CWaitingGump*>(g)->text);
        return out;
    }

    std::vector<CMobile*> mobiles_;
};

TEST_F(SequenceTest, ThreeEffectsPlayInTurnForEachRepeatThenTheSequenceGoes) {
    Send(SequenceMessage(0));
    for (uint16_t g : {kGraphicA, kGraphicB, kGraphicC}) Send(EffectMessage(EffectType::kAtLocation, 0, 0, g));
    EXPECT_TRUE(Effects().empty()) << "recorded, not shown";
    EXPECT_EQ(SequenceReplay::LiveCount(), 1u);
    // Two repeats of three records give six effects: A, B, C, A, B, C. The first one appears
    // inside this call, before any tick.
    Send(SequenceMessage(2));
    EXPECT_FALSE(SequenceReplay::Recording());
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(WatchEffects(), (std::vector<uint16_t>{kGraphicA, kGraphicB, kGraphicC, kGraphicA, kGraphicB, kGraphicC}));
    // The last effect's end also removes the sequence; nobody has to delete it.
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(SequenceTest, ASoundBetweenTwoEffectsStartsWithTheSecond) {
    Send(SequenceMessage(0));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicA));
    // A sound record holds nothing up: it is played and the replay goes straight on to the next
    // record, which is why the sound and effect B begin together.
    Send(SoundMessage(1, kSound));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB));
    EXPECT_FALSE(SoundPlaying(kSound)) << "recorded, not played";
    Send(SequenceMessage(1));
    // A handle turns null once its window is gone, so the loop below can ask it after each tick,
    // where a plain pointer would dangle.
    const GumpHandle first = Effects().at(0);
    while (first.get()) {
        EXPECT_FALSE(SoundPlaying(kSound));
        Tick();
    }
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->graphic, kGraphicB);
    EXPECT_TRUE(SoundPlaying(kSound));
    WatchEffects();
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
}

TEST_F(SequenceTest, RecordsOfObjectsThatLeftAreSkippedAndTheNextPlaysAtOnce) {
    CMobile* a = Mobile(kMobileA);
    // The records name the mobile by its serial, so the test first makes sure that the serial
    // leads to it.
    ASSERT_EQ(CObjectManager::FindObject(kMobileA), a);
    Send(SequenceMessage(0));
    Send(EffectMessage(EffectType::kOnObject, kMobileA, 0, kGraphicA));
    Send(EffectMessage(EffectType::kLightning, kMobileA, 0, kGraphicA));
    Send(AnimationMessage(kMobileA, 12, 5, 0));
    Send(EffectMessage(EffectType::kMoving, kMobileA, 0, kGraphicA));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB));
    // While a recording runs, the animation handler stores the action and leaves the mobile as it
    // was.
    EXPECT_EQ(a->anim.playing, 0) << "the action is recorded";
    Release(a);
    // Four of the five records name the released mobile. They are passed over inside this one
    // call, so effect B is up before any tick.
    Send(SequenceMessage(1));
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->graphic, kGraphicB);
    WatchEffects();
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
}

TEST_F(SequenceTest, AllRepeatsOfVanishedObjectsPassAtOnceWithoutDepth) {
    CMobile* a = Mobile(kMobileA);
    Send(SequenceMessage(0));
    // 2,000 messages and 255 repeats make up to 510,000 records to pass over in a single call. A
    // replay that called itself once per skipped record would run out of stack.
    for (int i = 0; i < 1000; ++i) {
        Send(EffectMessage(EffectType::kOnObject, kMobileA, 0, kGraphicA));
        Send(AnimationMessage(kMobileA, 12, 5, 0));
    }
    Release(a);
    Send(SequenceMessage(255));
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(SequenceTest, RecordedActionsPlayOnTheMobileAndTheirEndPlaysTheNextRecord) {
    CMobile* a = Mobile(kMobileA);
    Send(SequenceMessage(0));
    Send(AnimationMessage(kMobileA, 12, 3, 0));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicA));
    Send(SequenceMessage(1));
    EXPECT_EQ(a->anim.playing, 1);
    EXPECT_EQ(a->anim.action, 12);
    EXPECT_EQ(a->anim.frameCount, 3);
    // While the action runs, the mobile holds the sequence, as an effect window does for an effect
    // record.
    EXPECT_NE(a->sequence, nullptr);
    EXPECT_NE(a->animIndex, -1);
    EXPECT_TRUE(Effects().empty());
    int ticks = 0;
    while (a->sequence && ticks < 100) Tick(), ++ticks;
    EXPECT_EQ(a->sequence, nullptr);
    EXPECT_EQ(a->anim.playing, 0);
    // Three frames with delay 0 take at least one tick each, so an earlier end would mean that
    // frames were left out.
    EXPECT_GE(ticks, 3) << "three frames";
    EXPECT_EQ(WatchEffects(), (std::vector<uint16_t>{kGraphicA}));
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
}

TEST_F(SequenceTest, AMobileReleasedOrStoppedDuringItsActionHandsTheSequenceOn) {
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "stopped");
        CMobile* a = Mobile(kMobileA);
        Send(SequenceMessage(0));
        // 50 frames with delay 5 are far too many to finish by themselves, so only the release or
        // the stop can end the action.
        Send(AnimationMessage(kMobileA, 12, 50, 5));
        Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB));
        Send(SequenceMessage(1));
        ASSERT_NE(a->sequence, nullptr);
        if (release)
            Release(a);
        else
            a->StopAction();
        // The end only puts the sequence in the queue. Starting the next record right there would
        // open windows in the middle of a mobile's release.
        EXPECT_EQ(SequenceReplay::QueuedCount(), 1u);
        EXPECT_TRUE(Effects().empty()) << "nothing plays inside the release";
        // Called directly and not through Tick(), to show that this step alone starts the next
        // record.
        SequenceReplay::PlayFinished();
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(Effects()[0]->graphic, kGraphicB);
        WatchEffects();
        EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
        // In the stopped round the mobile is still alive; the other round has already released it.
        if (!release) Release(a);
    }
}

TEST_F(SequenceTest, AViewResetOrEveryWindowClosingMovesTheReplayOnAWorldResetEndsIt) {
    enum Cut { kViewReset, kCloseAll, kDeleteAll, kWorldReset };
    for (const Cut cut : {kViewReset, kCloseAll, kDeleteAll, kWorldReset}) {
        SCOPED_TRACE(int(cut));
        CMobile* a = Mobile(kMobileA);
        Send(SequenceMessage(0));
        Send(EffectMessage(EffectType::kOnObject, kMobileA, 0, kGraphicA, 50));
        Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB, 50));
        // 200 repeats of effects with duration 50 leave plenty to play, so an empty screen below
        // comes from the cut and not from a replay that ran out.
        Send(SequenceMessage(200));
        ASSERT_EQ(Effects().size(), 1u);
        switch (cut) {
            case kViewReset:
                DeleteAllEffects();
                break;
            case kCloseAll:
                CGumpManager::CloseAllGumps();
                break;
            case kDeleteAll:
                CGumpManager::DeleteAllGumps();
                break;
            case kWorldReset:
                Send(SequenceMessage(0));  // a recording under way goes too
                // Comes before the mobile and the effects go: with the sequences already ended,
                // their going has nothing to hand on.
                SequenceReplay::EndAll();
                Release(a), a = nullptr;
                DeleteAllEffects();
                break;
        }
        Tick();
        // Only these two cuts let the replay go on to effect B. Deleting the windows outright ends
        // the sequence, just as the world reset does, and leaves nothing for the tick to play.
        if (cut == kViewReset || cut == kCloseAll) {
            ASSERT_EQ(Effects().size(), 1u) << "the next record plays";
            EXPECT_EQ(Effects()[0]->graphic, kGraphicB);
            // First the sequence, then its effect: the other way round, the next tick would bring
            // up another record.
            SequenceReplay::EndAll();
            DeleteAllEffects();
            Tick();
        }
        EXPECT_TRUE(Effects().empty());
        EXPECT_FALSE(SequenceReplay::Recording());
        EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
        EXPECT_EQ(SequenceReplay::QueuedCount(), 0u);
        // Null after the world reset, which released the mobile itself.
        if (a) Release(a);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::ClearModal();
    }
}

TEST_F(SequenceTest, TheRefusalsShowOneBoxAtATimeAndKeepTheRecording) {
    Send(SequenceMessage(3));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNotSequencing}));
    Send(SequenceMessage(0));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicA));
    // The box from the first refusal is still open, so this second refusal goes to the log only,
    // and the box count stays at one.
    const std::string log = mvtest::LogDuring([&] { Send(SequenceMessage(0)); });
    EXPECT_NE(log.find("already sequencing! (a box says so already)"), std::string::npos) << log;
    EXPECT_EQ(Boxes().size(), 1u);
    // The top window is the box, since effect A is only recorded and has no window.
    CGumpManager::DeleteGump(CGumpManager::TopGump());
    CGumpManager::FlushClosedGumps();
    Send(SequenceMessage(0));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kAlreadySequencing}));
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB));
    Send(SequenceMessage(1));
    // Two refused starts lie between A and B. Had either begun a new recording, A would be
    // missing.
    EXPECT_EQ(WatchEffects(), (std::vector<uint16_t>{kGraphicA, kGraphicB})) << "the first recording went on";
}

TEST_F(SequenceTest, AnEmptyRecordingIsDeletedAtOnce) {
    Send(SequenceMessage(0));
    EXPECT_EQ(SequenceReplay::LiveCount(), 1u);
    // With no record there is no effect or action whose end could remove the sequence later, so it
    // must go here.
    Send(SequenceMessage(1));
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SequenceTest, EveryEffectKindPlaysBackAsTheMessageWouldHaveMadeIt) {
    Mobile(kMobileA);
    Mobile(kMobileB);
    struct Case {
        uint8_t type;
        uint32_t source, target;
        bool hued;
    } cases[] = {
        {EffectType::kAtLocation, 0, 0, false}, {EffectType::kOnObject, kMobileA, 0, false},
        {EffectType::kLightning, kMobileA, 0, false}, {EffectType::kMoving, 0, 0, false},
        {EffectType::kMoving, 0, kMobileB, false}, {EffectType::kMoving, kMobileA, 0, false},
        {EffectType::kMoving, kMobileA, kMobileB, false}, {EffectType::kAtLocation, 0, 0, true},
        {EffectType::kOnObject, kMobileA, 0, true}, {EffectType::kLightning, kMobileA, 0, true},
        {EffectType::kMoving, 0, 0, true}, {EffectType::kMoving, 0, kMobileB, true},
        {EffectType::kMoving, kMobileA, 0, true}, {EffectType::kMoving, kMobileA, kMobileB, true},
    };
    // Flattens the fields to one list, so that a single comparison covers them. The sequence
    // pointer is left out because it has to differ: only the replayed effect has one.
    auto fields = [](const CMissileGump* e) {
        return std::vector<int64_t>{e->graphic,   e->hue,        e->renderMode, e->targetX,    e->targetY,
                                    e->targetZ,   e->targetSerial, e->x,        e->y,          e->remaining,
                                    e->stationary, e->lightning, e->homing,     e->onObject,   e->rotate,
                                    e->speed,     e->frameInterval};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.source << " " << c.target << " " << c.hued);
        const Bytes m = EffectMessage(c.type, c.source, c.target, kGraphicC, 4, c.hued, 0x21, 0x3);
        Send(m);
        ASSERT_EQ(Effects().size(), 1u);
        // Copied out before the window is deleted. No tick passes in either round, so both lists
        // show the effect as it was created, at its starting place.
        const std::vector<int64_t> direct = fields(Effects()[0]);
        CGumpManager::DeleteAllGumps();
        Send(SequenceMessage(0));
        Send(m);
        Send(SequenceMessage(1));
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(fields(Effects()[0]), direct);
        EXPECT_NE(Effects()[0]->sequence, nullptr);
        // Deleting the window that holds the sequence ends the replay, so the next case starts
        // with none.
        CGumpManager::DeleteAllGumps();
        EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
    }
}

TEST_F(SequenceTest, ShortUnknownAndActionRecordsOfAnyMaker) {
    CMobile* a = Mobile(kMobileA);
    // Recording is started without a message, so that records no handler would write can be
    // appended by hand.
    ASSERT_TRUE(SequenceReplay::BeginRecording());
    CSequence* s = RecordingSequence();
    const uint8_t junk[20] = {};
    s->Append(17, junk, sizeof junk);  // above the last kind: skipped, the sequence goes on
    s->Append(EffectRecord::kLocToLoc, junk, 16);  // one byte short
    // A whole sound record has 8 bytes, so this one is a byte short.
    s->Append(SequenceReplay::kSoundRecord, junk, 7);
    // A kind below the first is skipped just like one above the last.
    s->Append(-1, junk, 4);
    MobileActionRecord action;
    action.serial = kMobileA, action.action = 9, action.frameCount = 2, action.repeatCount = 1;
    ByteWriter w;
    action.Write(w);
    s->Append(SequenceReplay::kActionRecord, w.buffer().data(), w.size());
    const std::string log = mvtest::LogDuring([] { SequenceReplay::PlayRecording(1); });
    // The four bad records are counted in one line; the good one after them still plays.
    EXPECT_NE(log.find("4 records skipped"), std::string::npos) << log;
    EXPECT_EQ(a->anim.action, 9) << "kind 16 plays as kind 7";
    EXPECT_EQ(a->anim.playing, 1);
    for (int i = 0; i < 20 && a->sequence; ++i) Tick();
    // The action ends after PlayFinished in its tick, so one more tick is needed for the sequence
    // to find its end and go.
    Tick();
    EXPECT_EQ(SequenceReplay::LiveCount(), 0u);
}

TEST_F(SequenceTest, ARecordingKeepsAtMostItsLimitAndAtMostSoManyPlayAtOnce) {
    Send(SequenceMessage(0));
    const std::string log = mvtest::LogDuring([&] {
        // Three messages more than fit: the last three are dropped and the count stops at the
        // limit.
        for (size_t i = 0; i < SequenceReplay::kRecordLimit + 3; ++i)
            Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicA));
    });
    EXPECT_EQ(RecordingSequence()->count(), SequenceReplay::kRecordLimit);
    EXPECT_NE(log.find("further records dropped"), std::string::npos);
    SequenceReplay::EndAll();

    // Replays held by long effects: a recording past the limit is refused.
    for (size_t i = 0; i < SequenceReplay::kLiveLimit; ++i) {
        // Each round turns a recording into a replay held by one long effect. No tick runs in this
        // loop, so none of them ends and the count reaches the limit.
        Send(SequenceMessage(0));
        Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicA, 200));
        Send(SequenceMessage(1));
    }
    EXPECT_EQ(SequenceReplay::LiveCount(), SequenceReplay::kLiveLimit);
    Send(SequenceMessage(0));
    EXPECT_FALSE(SequenceReplay::Recording());
    Send(EffectMessage(EffectType::kAtLocation, 0, 0, kGraphicB, 200));
    // The held effects plus B, which is shown at once because the refused start left no recording
    // to take it.
    EXPECT_EQ(Effects().size(), SequenceReplay::kLiveLimit + 1) << "not recording: the effect shows";
}

TEST_F(SequenceTest, TheSoundHandlerSetsTheAmbientPlaysPlacedSoundsAndRecordsThem) {
    Send(SoundMessage(0, forge::kAmbientA));
    EXPECT_EQ(SoundManager::AmbientSound(), int(forge::kAmbientA));
    Send(SoundMessage(1, 655));
    Send(SoundMessage(1, kSound));
    EXPECT_TRUE(SoundPlaying(kSound));
    EXPECT_FALSE(SoundPlaying(655));

    Send(SequenceMessage(0));
    // The two bytes differ, so a wrong byte order would show in the record below.
    Send(SoundMessage(1, 0x0102));
    Send(SoundMessage(1, 655));  // nothing, not even a record
    Send(SoundMessage(0, forge::kAmbientB));  // the ambient is never recorded
    EXPECT_EQ(SoundManager::AmbientSound(), int(forge::kAmbientB));
    const CSequence::Node* n = RecordingSequence()->first();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->key, SequenceReplay::kSoundRecord);
    // The message carries its numbers high byte first, the record low byte first: 0x0102 is kept
    // as 02 01, 1001 (0x03E9) as E9 03, 1000 (0x03E8) as E8 03, and the last word as 0 0.
    EXPECT_EQ(Bytes(n->data.get(), n->data.get() + n->length), (Bytes{0x02, 0x01, 0xE9, 0x03, 0xE8, 0x03, 0, 0}));
    // A single record: neither sound 655 nor the ambient change left one.
    EXPECT_EQ(n->next, nullptr);
}

TEST_F(SequenceTest, TheAnimationHandlerPlaysOnMobilesOnlyAndShortMessagesAreSkipped) {
    CMobile* a = Mobile(kMobileA);
    Send(AnimationMessage(kMobileA, 7, 4, 2));
    EXPECT_EQ(a->anim.playing, 1);
    EXPECT_EQ(a->anim.action, 7);
    EXPECT_EQ(a->anim.frameCount, 4);
    EXPECT_EQ(a->anim.delay, 2);
    Send(AnimationMessage(0x40000001, 7, 4, 2));  // no such mobile: nothing

    // Each handler met with a message one byte short logs it and does nothing.
    const std::vector<Bytes> whole = {SoundMessage(1, kSound), EffectMessage(2, 0, 0, kGraphicA),
                                      EffectMessage(2, 0, 0, kGraphicA, 3, true), AnimationMessage(kMobileA, 1, 1, 0),
                                      SequenceMessage(0)};
    for (const Bytes& m : whole) {
        const Bytes cut(m.begin(), m.end() - 1);
        // The handler is fetched and called directly, so that it is the handler's own length check
        // that meets the short message.
        const MessageHandler h = PacketManager::HandlerFor(m[0]);
        ASSERT_NE(h, nullptr);
        const std::string log = mvtest::LogDuring([&] { h({cut.data(), cut.size()}, *sock_); });
        EXPECT_NE(log.find("short message; skipped"), std::string::npos) << int(m[0]);
    }
    EXPECT_TRUE(Effects().empty());
    // The cut start message is only its id byte; without its value it must not begin a recording.
    EXPECT_FALSE(SequenceReplay::Recording());
}

}  // namespace
