// The status, combat, war-mode and paperdoll messages over a forged world, with the windows they
// feed: what each handler stores into the status windows, target bars and paperdolls, what the
// war-mode request sends, and the bars' and the doll's pictures.
#include "charwin/character_messages.h"

#include <gtest/gtest.h>

#include "charwin/item_world.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/status_gump.h"
#include "charwin/target_gump.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "forge/character_art_files.h"
#include "forge/window_files.h"
#include "net/feature_flags.h"
#include "platform/tcp_socket.h"
#include "support/screen_messages.h"
#include "world/targeting.h"
#include "world/war_mode.h"

namespace {

using namespace itemtest;

// Serial of the second mobile that SetUp places in the world. In the expected outgoing packets it
// shows up big-endian as the bytes 0, 0, 3, 0.
constexpr uint32_t kOther = 0x00000300;

// Builds the 0x11 status message. The name sits in a fixed 30-byte field: a shorter one is padded
// with zeros, a longer one is cut, and one of exactly 30 characters leaves no terminating zero,
// which the handler has to cope with.
Bytes Status(uint32_t serial, const std::string& name, uint16_t hits, uint16_t maxHits, bool rename, bool extended,
             uint16_t str = 0, uint16_t dex = 0, uint16_t intel = 0) {
    Msg m(0x11, true);
    m.u32(serial);
    for (size_t i = 0; i < 30; ++i) m.u8(i < name.size() ? uint8_t(name[i]) : 0);
    m.u16(hits).u16(maxHits).u8(rename).u8(extended);
    // The stats follow only when the extended byte is set, 23 bytes in this order. The tests rely
    // on strength coming first, on the 32-bit value landing in gold and on the last 16-bit value,
    // 90, landing in weight.
    if (extended) m.u8(1).u16(str).u16(dex).u16(intel).u16(40).u16(50).u16(20).u16(30).u32(0x12345).u16(7).u16(90);
    return m.Var();
}
// The maximum goes before the current value, the reverse of the order in the status message.
// Pair(0xA1, kOther, 80, 40) therefore means 40 hits out of 80.
Bytes Pair(uint8_t id, uint32_t serial, uint16_t maximum, uint16_t current) {
    return Msg(id).u32(serial).u16(maximum).u16(current).b;
}

// Fixture for the window tests. It connects a real client socket to a loopback listener, so
// whatever the code under test sends is queued there and can be compared byte by byte through
// Sent(). War mode and feature flags are process-wide state, so they are reset for each test.
class CharacterTest : public ItemWorld {
  protected:
    void SetUp() override {
        ItemWorld::SetUp();
        HueManager::startup();
        FontManager::startup();
        InstallCharacterMessages();
        ResetWarModeForTest();
        SetFeatureFlags(0);
        // Port 0 lets the system choose a free port, and the connect below asks the listener which
        // one it got. Runs side by side then don't compete for a fixed number.
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        // Drops anything that connecting has queued, so that the first Sent() of a test reports
        // just the test's own packets.
        g_clientSock->clearPendingForTest();
        // A second mobile beside the player.
        CObjectManager::HandleMove(kOther, kBody, 0, 0, kCentre + 1, kCentre, 0, 0, 0, 0);
        // Most tests dereference this mobile or hang windows on it without a further check, so
        // setup stops here if the move message did not create it.
        ASSERT_NE(MobileOf(kOther), nullptr);
    }
    // The windows are closed and flushed first, while the mobiles they show and the socket they
    // may send on still exist. ItemWorld takes the world down last.
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_clientSock.reset();
        ResetWarModeForTest();
        ItemWorld::TearDown();
    }
    // Cuts the queued bytes into single packets and empties the queue. Each call thus reports what
    // was sent since the previous call, which is what lets a test check Sent() step by step, and
    // an empty result means that nothing was sent in between.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        const auto pending = g_clientSock->pendingSend();
        for (size_t at = 0; at < pending.size();) {
            size_t n = PacketLengthOf(pending[at]);
            // A variable-length packet carries its whole length, header included, big-endian in
            // bytes 1 and 2: 0x00 0x12 gives 18. The bounds check keeps a packet cut off after its
            // id from being read past the end.
            if (n == kVariableLength && at + 3 <= pending.size()) n = size_t(pending[at + 1]) << 8 | pending[at + 2];
            // A length of zero would keep the loop on the same byte forever, and a length past the
            // end would copy bytes that are not there. Either one ends the split, and the
            // remainder is left out of the result.
            if (n == 0 || at + n > pending.size()) break;
            out.emplace_back(pending.begin() + at, pending.begin() + at + n);
            at += n;
        }
        // Cleared only after the packets have been copied into the result.
        g_clientSock->clearPendingForTest();
        return out;
    }
    // Opens a status window as the small bar (small is 1) or in its large form (0). The gump
    // manager holds the window from here on, so tests close it through the manager and never
    // delete it themselves.
    static CStatusGump* OpenStatus(CObj* mobile, int32_t small) {
        auto* w = new CStatusGump(mobile, small);
        CGumpManager::AddGump(w);
        return w;
    }
    // Reads one pixel of a picture, or 0 when there is no picture. The coordinates are not
    // checked, so they must lie inside the bitmap.
    static uint16_t Pixel(Bitmap16* b, int32_t x, int32_t y) { return b ? b->row(y)[x] : 0; }
    // The colour the forged art files use for this art number. Comparing a pixel with it tells
    // which art was drawn there.
    static uint16_t Inner(uint32_t art) { return forge::CharacterArtColour(art); }

    platform::TcpListener listener_;
    mvtest::ScopedScreenMessages lines_;
};

// ---- status messages ----------------------------------------------------------------------------

TEST_F(CharacterTest, MobileStatusFillsEveryWindowOfTheMobile) {
    // Two windows of different form on the same mobile show that an update reaches each of them,
    // and the player's window serves as the control that must stay untouched.
    CStatusGump* a = OpenStatus(Find(kOther), 1);
    CStatusGump* b = OpenStatus(Find(kOther), 0);
    CStatusGump* mine = OpenStatus(pPlayerObject, 0);
    const std::string name30(30, 'N');
    // The name fills the whole 30-byte field without a zero. The record keeps 29 characters so
    // that its own terminator still fits.
    Dispatch(Status(kOther, name30, 30, 60, false, true, 10, 20, 30));
    for (CStatusGump* w : {a, b}) {
        EXPECT_EQ(std::string(w->record.name.data()), std::string(29, 'N'));  // 29 of 30 kept
        EXPECT_EQ(w->record.hits, 30);
        EXPECT_EQ(w->record.maxHits, 60);
        EXPECT_EQ(w->record.strength, 10);
        EXPECT_EQ(w->record.gold, 0x12345u);
        EXPECT_EQ(w->record.weight, 90);
    }
    // The message is matched by serial, so a window on another mobile keeps its empty name.
    EXPECT_EQ(mine->record.name[0], 0);
    // Without the extended block the stats are zeroed; the rename flag puts the field up.
    Dispatch(Status(kOther, "Rex", 5, 9, true, false));
    EXPECT_EQ(a->record.strength, 0);
    EXPECT_EQ(a->record.gold, 0u);
    ASSERT_NE(a->RenameField(), nullptr);
    EXPECT_STREQ(a->RenameField()->text(), "Rex");
    // Once the rename field is up the name lives there, and the record's copy is emptied.
    EXPECT_EQ(a->record.name[0], 0) << "the name moved into the field";
    // Short, unknown: nothing.
    const std::string log = Dispatch(Head(Status(kOther, "Zed", 1, 1, false, true), 50));
    // The full message has 66 bytes: 43 up to the extended flag and 23 of stats. The first 50
    // still contain hits and maximum complete, yet the message must be dropped as a whole, so the
    // hits stay at 5 and don't become 1.
    EXPECT_NE(log.find("too short"), std::string::npos) << log;
    EXPECT_EQ(b->record.hits, 5);
    Dispatch(Status(0x00000999, "Nobody", 1, 1, false, true));
    // No mobile has the serial 0x999, so its status must not leak into a window of another mobile.
    EXPECT_EQ(b->record.hits, 5);
}

TEST_F(CharacterTest, PlayerStatsReportChangesAfterTheFirst) {
    Dispatch(Status(kPlayer, "Me", 10, 10, false, true, 50, 40, 30));
    EXPECT_TRUE(lines_.lines.empty()) << "the first status after entering reports nothing";
    // Each stat is compared with the previous status: strength 50 to 52 gives +2, dexterity stays
    // at 40 and gives no line, intelligence 30 to 29 gives -1. That makes two lines, strength
    // first.
    Dispatch(Status(kPlayer, "Me", 10, 10, false, true, 52, 40, 29));
    ASSERT_EQ(lines_.lines.size(), 2u);
    EXPECT_EQ(lines_.lines[0].text, "Your strength has changed by 2.  It is now 52.");
    EXPECT_EQ(lines_.lines[1].text, "Your intelligence has changed by -1.  It is now 29.");
    EXPECT_EQ(lines_.lines[0].hue, 368);
    // A message without the extended block zeroes the stats in the status windows, as the previous
    // test shows. That must not be announced as a loss of 52 strength.
    Dispatch(Status(kPlayer, "Me", 10, 10, false, false));
    EXPECT_EQ(lines_.lines.size(), 2u) << "no extended block: no report";
}

TEST_F(CharacterTest, SingleValueMessagesReachEveryWindowAndTheBars) {
    CStatusGump* a = OpenStatus(Find(kOther), 1);
    CStatusGump* b = OpenStatus(Find(kOther), 1);
    CTargetGump* bar = CTargetGump::ShowTarget(MobileOf(kOther));
    ASSERT_NE(bar, nullptr);
    // The rows build on each other: each one lists the whole state expected after its message, so
    // a value that the message does not carry must keep what an earlier row set. Reordering the
    // rows changes the expected numbers.
    struct Case {
        Bytes message;
        uint16_t hits, maxHits, mana, stamina;
    } cases[] = {
        {Pair(0xA1, kOther, 80, 40), 40, 80, 0, 0},
        {Pair(0xA2, kOther, 70, 35), 40, 80, 35, 0},
        {Pair(0xA3, kOther, 60, 30), 40, 80, 35, 30},
        {Msg(0x2D).u32(kOther).u16(90).u16(45).u16(20).u16(10).u16(30).u16(15).b, 45, 90, 10, 15},
        {Pair(0xA1, 0x00000999, 1, 1), 45, 90, 10, 15},
    };
    // 0xA1 changes hits, 0xA2 mana and 0xA3 stamina. 0x2D brings the three pairs at once, again
    // maximum before current: 90/45, 20/10, 30/15. The last row names an unknown serial and must
    // leave everything as it was.
    for (const Case& c : cases) {
        Dispatch(c.message);
        for (CStatusGump* w : {a, b}) {
            EXPECT_EQ(w->record.hits, c.hits);
            EXPECT_EQ(w->record.maxHits, c.maxHits);
            EXPECT_EQ(w->record.mana, c.mana);
            EXPECT_EQ(w->record.stamina, c.stamina);
        }
        // The target bar has to follow the hits in step with the status windows; mana and stamina
        // are checked on the windows alone.
        EXPECT_EQ(bar->hits, c.hits);
        EXPECT_EQ(bar->maxHits, c.maxHits);
    }
    // The player's own values are kept in the player.
    Dispatch(Pair(0xA2, kPlayer, 12, 6));
    // No status window of the player is open in this test, so the values have to be stored in the
    // player object itself.
    EXPECT_EQ(pPlayerObject->mana, 6);
    EXPECT_EQ(pPlayerObject->maxMana, 12);
}

// ---- war mode -----------------------------------------------------------------------------------

TEST_F(CharacterTest, WarModeRequestsAndAnswers) {
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    CStatusGump* bar = OpenStatus(pPlayerObject, 1);
    Dispatch(Status(kPlayer, "Me", 10, 10, false, false));
    ASSERT_NE(doll->WarButton(), nullptr);
    // Art 2021 is the button's face in peace. It serves as the starting point for the change to
    // 2024 below.
    EXPECT_EQ(doll->WarButton()->gumpArt, 2021);

    // An argument of -1 asks for the opposite of the current mode. The player is at peace, so the
    // packet asks for 1, and before any answer has arrived the style bytes go out as 4, 0, 0.
    RequestWarMode(-1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{Bytes({0x72, 1, 4, 0, 0})});
    // The request is only remembered as pending; the mode changes when the server's answer
    // arrives. The answer below also clears the pending value back to -1, meaning none.
    EXPECT_EQ(PendingWarModeRequest(), 1);
    // The answer carries the mode, the fighting style and two values that belong to the style.
    // They are stored and sent back with later requests, as the 2, 30, 70 in the next packet
    // shows.
    Dispatch(Msg(0x72).u8(1).u8(2).u8(30).u8(70).b);
    EXPECT_EQ(PendingWarModeRequest(), -1);
    EXPECT_EQ(pPlayerObject->warMode, 1);
    EXPECT_EQ(FightingStyle().style, 2);
    EXPECT_EQ(FightingStyle().valueB, 70);
    EXPECT_EQ(doll->WarButton()->gumpArt, 2024);
    EXPECT_EQ(doll->WarButton()->downArt, 2025);
    // The open status bar is redrawn by the answer itself: no redraw is asked for here, yet its
    // panel now comes from art 2055.
    EXPECT_EQ(Pixel(bar->frames[1].get(), 5, 5), Inner(2055)) << "the war bar";
    // The style goes with the next request; -1 at war asks for peace.
    RequestWarMode(-1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{Bytes({0x72, 0, 2, 30, 70})});
    // A ghost first says it plays on as a ghost.
    pPlayerObject->graphic = 402;
    // The peace request above was never answered, so the player still counts as at war. An
    // explicit 1 is sent nevertheless, and with the ghost graphic 402 the 0x2C packet has to go
    // out ahead of it.
    RequestWarMode(1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Bytes({0x2C, 0}), Bytes({0x72, 1, 2, 30, 70})}));
    pPlayerObject->graphic = kBody;
    // Short: dropped, nothing applied.
    const std::string log = Dispatch(Bytes({0x72, 0}));
    // Two of the message's five bytes arrived. The mode byte among them says peace, but since the
    // message is dropped whole the player stays at war.
    EXPECT_NE(log.find("too short"), std::string::npos);
    EXPECT_EQ(pPlayerObject->warMode, 1);
}

// ---- combat -------------------------------------------------------------------------------------

TEST_F(CharacterTest, SwingCombatantAndFeatureMessages) {
    Dispatch(Msg(0x2F).u8(0).u32(kOther).u32(kPlayer + 7).b);
    // The message holds two serials, and it is the second one that becomes the facing target.
    EXPECT_EQ(FacingTargetSerial(), kPlayer + 7);
    Dispatch(Msg(0x30).u32(kOther).b);
    EXPECT_EQ(pPlayerObject->combatantSerial, kOther);
    Dispatch(Msg(0x30).u32(0x00000999).b);
    // An unknown serial clears the combatant. Keeping the earlier one would leave the player
    // fighting a mobile the server no longer means.
    EXPECT_EQ(pPlayerObject->combatantSerial, 0u) << "unknown: none";
    // Sets the combatant again, so that the 0x31 after it has something to clear.
    Dispatch(Msg(0x30).u32(kOther).b);
    Dispatch(Msg(0x31).b);
    EXPECT_EQ(pPlayerObject->combatantSerial, 0u);

    CTargetGump* target = CTargetGump::ShowTarget(MobileOf(kOther));
    Dispatch(Msg(0xAA).u32(kOther).b);
    EXPECT_EQ(CombatantSerial(), kOther);
    CTargetGump* combatant = CTargetGump::BarOfKind(CTargetGump::kKindCombatant);
    ASSERT_NE(combatant, nullptr);
    // Both bars show the same mobile. They are told apart by kind, so opening the combatant's bar
    // must not replace the target's.
    EXPECT_EQ(CTargetGump::BarOfKind(CTargetGump::kKindTarget), target) << "the target bar stays";
    Dispatch(Msg(0xAA).u32(0).b);
    EXPECT_EQ(CombatantSerial(), 0u);

    Dispatch(Msg(0xB9).u16(0x8003).b);
    // 0x8003 has bits 15, 1 and 0 set and leaves 1, while 0x0002 leaves 0: of these words just bit
    // 0 is kept.
    EXPECT_EQ(GetFeatureFlags(), 1);
    Dispatch(Msg(0xB9).u16(0x0002).b);
    EXPECT_EQ(GetFeatureFlags(), 0);
}

// ---- target bars --------------------------------------------------------------------------------

TEST_F(CharacterTest, TargetBarsReplaceFollowAndClose) {
    CTargetGump* first = CTargetGump::ShowTarget(MobileOf(kOther));
    // Showing a target also queues a request about that mobile, with its serial in the last four
    // bytes.
    EXPECT_EQ(Sent(), std::vector<Bytes>{Bytes({0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 3, 0})});
    EXPECT_EQ(LastTargetState().serial, kOther);
    CTargetGump::ShowCombatant(MobileOf(kOther));
    // A second target replaces the first bar, while the combatant's bar is of another kind and
    // stays. After the flush the first pointer may refer to a deleted window and must not be used
    // again.
    CTargetGump* second = CTargetGump::ShowTarget(pPlayerObject);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CTargetGump::Bars().size(), 2u) << "one bar per kind";
    EXPECT_NE(CTargetGump::BarOfKind(CTargetGump::kKindTarget), nullptr);
    EXPECT_EQ(CTargetGump::BarOfKind(CTargetGump::kKindTarget), second);
    (void)first;

    // Half hits: 16 columns of the bar (floor(34 x 0.5) - 1); hue 89, 63 when poisoned.
    CTargetGump* bar = CTargetGump::BarOfKind(CTargetGump::kKindCombatant);
    // With 50 of 100 hits, 34 x 0.5 is 17, less one is 16 columns, numbered 0 to 15. Column 15 is
    // therefore filled and column 16 shows the same bare frame as column 20.
    Dispatch(Pair(0xA1, kOther, 100, 50));
    Bitmap16* f = bar->frames[0].get();
    const uint16_t frameOnly = Pixel(f, 20, 3);
    EXPECT_NE(Pixel(f, 15, 3), frameOnly);
    EXPECT_EQ(Pixel(f, 16, 3), frameOnly);
    const uint16_t healthy = Pixel(f, 10, 3);
    // The flag is set directly on the mobile, without a message that would update the bar, so the
    // test has to redraw it. The picture is repainted in place, which keeps the pointer f valid.
    MobileOf(kOther)->serverFlags |= 0x04;
    CTargetGump::Redraw(bar);
    EXPECT_NE(Pixel(f, 10, 3), healthy);
    // Works out the expected colour the way the bar gets it: the art's own pixel at (10, 3) is
    // passed through the span handler with hue 63. The hue is shared state of the span handlers
    // and has to be set before the call.
    SetSpanHue(63);
    uint16_t expect = 0;
    const uint16_t grey = GetGumpPixel(CTargetGump::kBarArt, {10, 3});
    SpanHueSkipZero(&expect, &grey, 1);
    EXPECT_EQ(Pixel(f, 10, 3), expect);

    // The mobile leaves the world: its bars close at the next tick.
    Dispatch(DeleteObject(kOther));
    // Losing the mobile does not close a bar at once; each bar notices it in its own Update, and
    // the flush then removes it. The target bar, which shows the player, remains.
    for (CTargetGump* b : CTargetGump::Bars()) b->Update();
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CTargetGump::Bars().size(), 1u);
    EXPECT_EQ(CTargetGump::BarOfKind(CTargetGump::kKindCombatant), nullptr);
}

// ---- the status window --------------------------------------------------------------------------

TEST_F(CharacterTest, StatusBarsAndArts) {
    CStatusGump* mine = OpenStatus(pPlayerObject, 1);
    Bitmap16* f = mine->frames[1].get();
    ASSERT_NE(f, nullptr);
    // lastColumn counts from 0 at x 34. Half hits end at column 52 and a full bar at 107. A
    // maximum of 0 and hits above the maximum (70 of 60) both draw the full bar, so neither a
    // division by zero nor an overrun may happen. Flag 0x04 selects art 2056, 0x08 selects 2057,
    // and no flag 2054.
    struct Case {
        uint16_t hits, maxHits;
        int32_t lastColumn;  // of the hits bar
        uint8_t flags;
        uint32_t art;
    } cases[] = {
        {30, 60, 52, 0, 2054}, {0, 0, 107, 0, 2054}, {70, 60, 107, 0, 2054}, {60, 60, 107, 0x04, 2056},
        {60, 60, 107, 0x08, 2057},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        // Set before the message, because the redraw it causes picks the bar's art from these
        // flags.
        pPlayerObject->serverFlags = c.flags;
        Dispatch(Status(kPlayer, "Me", c.hits, c.maxHits, false, false));
        // The last column must carry the bar's colour and the one after it must not, which pins
        // the length exactly. The third check looks at row 10 of the bar, which begins at y 12,
        // and finds it unpainted.
        EXPECT_EQ(Pixel(f, 34 + c.lastColumn, 12 + 5), Inner(c.art));
        EXPECT_NE(Pixel(f, 34 + c.lastColumn + 1, 12 + 5), Inner(c.art));
        EXPECT_NE(Pixel(f, 34 + 5, 12 + 10), Inner(c.art)) << "height - 1 rows";
        EXPECT_EQ(Pixel(f, 5, 5), forge::WindowPanelColour(CStatusGump::kPlayerBarArt)) << "the player's bar in peace";
    }
    pPlayerObject->serverFlags = 0;
    // Another's bar in its notoriety hue; notoriety 3 and 4 unhued.
    CStatusGump* other = OpenStatus(Find(kOther), 1);
    Dispatch(Status(kOther, "Rex", 1, 1, false, false));
    MobileOf(kOther)->SetNotoriety(3);
    CStatusGump::Redraw(other, 1, 1, 1, 1);
    // The pixel at notoriety 3 is the unhued reference. At notoriety 6 the same pixel must come
    // out different after a redraw.
    const uint16_t plain = Pixel(other->frames[1].get(), 5, 30);
    MobileOf(kOther)->SetNotoriety(6);
    CStatusGump::Redraw(other, 1, 1, 1, 1);
    EXPECT_NE(Pixel(other->frames[1].get(), 5, 30), plain);
    // The large form's width is rounded up to 8.
    EXPECT_EQ(mine->width % 8, 0);
}

TEST_F(CharacterTest, ANinthForeignWindowClosesTheOldest) {
    // These mobiles belong to the test and are not in the world. The windows are kept as handles
    // because one of them gets closed: a handle then yields null where a plain pointer would
    // dangle.
    std::vector<std::unique_ptr<CMobile>> mobiles;
    std::vector<GumpHandle> windows;
    OpenStatus(pPlayerObject, 0);  // the player's own never counts
    for (uint32_t i = 0; i < 9; ++i) {
        mobiles.push_back(std::make_unique<CMobile>(0x1000 + i, kBody, 0));
        windows.push_back(OpenStatus(mobiles.back().get(), 1)->handle());
    }
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CStatusGump::ForeignWindows().size(), CStatusGump::kMaxForeign);
    EXPECT_EQ(windows[0].get(), nullptr);
    EXPECT_NE(windows[1].get(), nullptr);
    // The player's window was opened before the nine others and is still there, so the limit did
    // not pick it as the oldest.
    EXPECT_EQ(StatusWindowsOf(pPlayerObject).size(), 1u);
    // The windows refer to mobiles that are destroyed when this function returns, before TearDown
    // runs. They have to be closed here.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(CharacterTest, SnappingGroupsAndCloses) {
    CStatusGump* a = OpenStatus(Find(kOther), 1);
    CStatusGump* b = OpenStatus(pPlayerObject, 1);
    a->x = 200, a->y = 200;
    b->x = 400, b->y = 400;
    const int32_t w = a->minimisedWidth;
    // Each row places b relative to a and names the side it should snap to. With an overlap of 10
    // columns it snaps left or right, 20 rows lower or higher it snaps below or above, and one
    // column past a's right edge gives 0, no side.
    struct Side {
        int32_t dx, dy;
        uint8_t side;
    } sides[] = {{-w + 10, 3, CStatusGump::kSideLeft}, {w - 10, -3, CStatusGump::kSideRight},
                 {2, 20, CStatusGump::kSideBelow},     {2, -20, CStatusGump::kSideAbove},
                 {w + 1, 0, 0}};
    for (const Side& s : sides) {
        b->x = a->x + s.dx, b->y = a->y + s.dy;
        EXPECT_EQ(CStatusGump::GetSnapSide(b, a), s.side) << s.dx << "," << s.dy;
    }
    // Dragging b near a's left side places it flush; the release joins the group.
    b->x = 400, b->y = 400;
    b->HandleLButtonDown(5, 5);
    // The mouse moves by the distance from b's place at (400, 400) to a spot that overlaps a's
    // left edge by 6 columns and lies 2 rows too low. Snapping corrects both, so b ends flush and
    // level with a.
    b->HandleMouseDrag(5 + (a->x - w + 6) - 400, 5 + (a->y + 2) - 400);
    EXPECT_EQ(b->x, a->x - b->minimisedWidth);
    EXPECT_EQ(b->y, a->y);
    // The drag only positions the bar; the group is formed on release. Both bars then share one
    // group and name each other as neighbours.
    b->HandleLButtonUp(5, 5);
    ASSERT_NE(b->group(), nullptr);
    EXPECT_EQ(b->group(), a->group());
    EXPECT_EQ(b->Neighbour(CStatusGump::kRight), a);
    EXPECT_EQ(a->Neighbour(CStatusGump::kLeft), b);
    // A side taken refuses a second bar.
    CStatusGump* c = OpenStatus(pPlayerObject, 1);
    // At this spot c would snap to a's left side if b were not already there.
    c->x = a->x - w + 5, c->y = a->y;
    EXPECT_EQ(CStatusGump::GetSnapSide(c, a), 0);
    // Deleted so that c, which also shows the player, does not turn up in the later count of the
    // player's windows.
    CGumpManager::DeleteGump(c);
    // Dragging one moves both.
    const int32_t ax = a->x;
    a->HandleLButtonDown(5, 5);
    // The pointer goes from 5 to 25, so a moves 20 to the right, and b has to follow to stay flush
    // at its left.
    a->HandleMouseDrag(25, 5);
    a->HandleLButtonUp(25, 5);
    EXPECT_EQ(a->x, ax + 20);
    EXPECT_EQ(b->x, a->x - b->minimisedWidth);
    // A right release closes the group.
    a->HandleRButtonUp(5, 5);
    CGumpManager::FlushClosedGumps();
    EXPECT_TRUE(StatusWindowsOf(Find(kOther)).empty());
    EXPECT_TRUE(StatusWindowsOf(pPlayerObject).empty());
}

TEST_F(CharacterTest, RestoringOneBarLeavesTheGroup) {
    CStatusGump* a = OpenStatus(Find(kOther), 1);
    CStatusGump* b = OpenStatus(pPlayerObject, 1);
    a->x = 200, a->y = 200;
    // Puts b flush against a's right edge, where a drag would have left it, so that JoinGroup can
    // be called directly.
    b->x = a->x + a->minimisedWidth, b->y = 200;
    b->JoinGroup(a, CStatusGump::kSideRight);
    ASSERT_NE(a->group(), nullptr);
    // Two clicks with no clock advance between them count as a double click, which restores the
    // bar to its large form.
    b->HandleLButtonDown(3, 3);
    b->HandleLButtonUp(3, 3);
    b->HandleLButtonDown(3, 3);
    b->HandleLButtonUp(3, 3);  // the player's bar restores and leaves
    EXPECT_FALSE(b->minimised);
    EXPECT_EQ(b->group(), nullptr);
    EXPECT_EQ(a->group(), nullptr) << "one member left: no group";
    // The neighbour link has to go along with the group, or a would still point at a window that
    // moves on its own.
    EXPECT_EQ(a->Neighbour(CStatusGump::kRight), nullptr);
}

TEST_F(CharacterTest, RenameRefusedAndSent) {
    CStatusGump* w = OpenStatus(Find(kOther), 1);
    Dispatch(Status(kOther, "Rex", 1, 1, true, false));
    ASSERT_NE(w->RenameField(), nullptr);
    // The field exists because the status message had its rename flag set. A refused name must
    // neither be sent nor wipe what the player typed.
    w->RenameField()->SetText("Lord Rex");  // the name rules refuse it
    w->OnOK();
    EXPECT_TRUE(Sent().empty());
    EXPECT_STREQ(w->RenameField()->text(), "Lord Rex") << "the field keeps its text";
    w->RenameField()->SetText("Rover");
    w->OnOK();
    Bytes expect = {0x75, 0, 0, 3, 0};
    for (char ch : std::string("Rover")) expect.push_back(uint8_t(ch));
    // The packet has a fixed 35 bytes: the id, four of serial and 30 of name. Rover takes bytes 5
    // to 9 and the rest stays zero.
    expect.resize(35, 0);
    EXPECT_EQ(Sent(), std::vector<Bytes>{expect});
}

// ---- the paperdoll ------------------------------------------------------------------------------

class PaperdollTest : public CharacterTest {
  protected:
    // Puts an item on a mobile through the equip message, as the server would. Using a serial
    // again updates that item, which the hue check in the layer test depends on.
    CItemObj* Wear(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t wearer, uint16_t hue = 0) {
        Dispatch(EquipItem(serial, graphic, layer, wearer, hue));
        return ItemOf(serial);
    }
    // Finds a forged wearable for the layer; graphic 0 accepts the first one listed. With no match
    // it returns the table's first entry instead of failing, so a wrong layer number would quietly
    // test another item.
    static const forge::CharacterWearable& W(uint8_t layer, uint16_t graphic = 0) {
        for (const forge::CharacterWearable& w : forge::kCharacterWearables)
            if (w.layer == layer && (!graphic || w.graphic == graphic)) return w;
        return forge::kCharacterWearables[0];
    }
    // Whether the doll shows layer art n + base at a pixel only that art has.
    static bool Shows(CPaperdollGump* doll, uint32_t art) {
        CPaperdollGump::Redraw(doll);
        Bitmap16* f = doll->frames[0].get();
        // Takes the first opaque pixel in the right half of the art, row by row, and compares it
        // with the doll, where pictures are drawn 8 to the right and 19 down. That one pixel
        // decides. An art without any gives false, and so does an item that is drawn in a hue.
        const Size s = GetGumpSize(int32_t(art));
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = s.width / 2; x < s.width; ++x) {
                const uint16_t p = GetGumpPixel(int32_t(art), {x, y});
                if (p) return f->row(y + 19)[x + 8] == p;
            }
        return false;
    }
};

TEST_F(PaperdollTest, LayersOrderHiddenFemaleAndBodies) {
    CMobile* m = MobileOf(kOther);
    auto* doll = new CPaperdollGump(0, 0, nullptr, m, 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    // Position 5 of the drawing order tells the two orders apart: 19 in the usual one, 13 once
    // paperdoll number 538 is worn on layer 13.
    EXPECT_EQ(CPaperdollGump::LayerOrder(m)[5], 19);
    Wear(0x40001001, W(13).graphic, 13, kOther);
    EXPECT_EQ(CPaperdollGump::LayerOrder(m)[5], 13) << "n 538 on layer 13: the alternative order";
    Wear(0x40001002, W(4).graphic, 4, kOther);
    Wear(0x40001003, W(11).graphic, 11, kOther);
    EXPECT_TRUE(Shows(doll, 50000 + W(4).paperdoll));
    EXPECT_TRUE(Shows(doll, 50000 + W(11).paperdoll));
    EXPECT_TRUE(Shows(doll, 50000 + 538));
    // Hidden: layers 3 and 4 under 24, 11 under 22's graphic 8270, 13 and 19 under any 22.
    Wear(0x40001004, W(24).graphic, 24, kOther);
    EXPECT_FALSE(Shows(doll, 50000 + W(4).paperdoll));
    Wear(0x40001005, 8270, 22, kOther);
    EXPECT_FALSE(Shows(doll, 50000 + W(11).paperdoll));
    EXPECT_FALSE(Shows(doll, 50000 + 538));
    Dispatch(DeleteObject(0x40001005));
    Wear(0x40001006, W(22, 7009).graphic, 22, kOther);
    EXPECT_TRUE(Shows(doll, 50000 + W(11).paperdoll)) << "another robe leaves the hair";
    // Layer 24 has to go before the body checks below, since it would keep hiding layer 4, which
    // one of them expects to see.
    Dispatch(DeleteObject(0x40001004));
    // Female bodies take the 60000 picture when there is one.
    m->graphic = 401;
    EXPECT_TRUE(Shows(doll, 60000 + forge::kFemaleVariantPaperdoll));
    m->graphic = 400;
    EXPECT_TRUE(Shows(doll, 50000 + W(4).paperdoll));
    // A non-human body shows only layer 21.
    Wear(0x40001007, W(21).graphic, 21, kOther);
    m->graphic = 200;
    EXPECT_FALSE(Shows(doll, 50000 + W(4).paperdoll));
    EXPECT_TRUE(Shows(doll, 50000 + W(21).paperdoll));
    m->graphic = 987;
    // The body graphic 987 has a picture of its own, drawn as 50000 + 987.
    EXPECT_TRUE(Shows(doll, 50987));
    m->graphic = 400;
    // A hued item without the partial-hue flag is hued whole.
    Wear(0x40001008, W(20).graphic, 20, kOther);
    EXPECT_TRUE(Shows(doll, 50000 + W(20).paperdoll));
    Wear(0x40001008, W(20).graphic, 20, kOther, 33);
    // The item is still drawn, but its pixel no longer equals the raw art colour, and so Shows
    // reports false.
    EXPECT_FALSE(Shows(doll, 50000 + W(20).paperdoll));
}

TEST_F(PaperdollTest, PreviewOfTheCarriedItem) {
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    // The carried item is faked by filling the global record, and pressedLayer 3 makes the doll
    // treat the pointer as being over that layer.
    HeldItem.serial = 0x40002000;
    HeldItem.graphic = W(3).graphic;
    doll->pressedLayer = 3;
    CPaperdollGump::Redraw(doll);
    Bitmap16* f = doll->frames[0].get();
    const uint32_t art = 50000 + W(3).paperdoll;
    // Find an opaque pixel of the art: the doll shows a blend there, neither the art nor nothing.
    Point at{};
    const Size s = GetGumpSize(int32_t(art));
    // The scan stays right of the middle, so a found x is never 0 and at.x == 0 can stand for
    // nothing found yet.
    for (int32_t y = 0; y < s.height && !at.x; ++y)
        for (int32_t x = s.width - 1; x > s.width / 2; --x)
            if (GetGumpPixel(int32_t(art), {x, y})) {
                at = {x, y};
                break;
            }
    const uint16_t blended = f->row(at.y + 19)[at.x + 8];
    EXPECT_NE(blended, GetGumpPixel(int32_t(art), at));
    doll->pressedLayer = -1;
    CPaperdollGump::Redraw(doll);
    EXPECT_NE(f->row(at.y + 19)[at.x + 8], blended) << "carried away: no preview";
    // The held item is global and would otherwise still be carried in the next test.
    HeldItem = HeldItemRecord{};
}

TEST_F(PaperdollTest, ClicksLookUseAndLift) {
    CItemObj* gloves = Wear(0x40003001, W(3).graphic, 3, kOther);
    Wear(0x40003002, W(21).graphic, 21, kOther);
    ASSERT_NE(gloves, nullptr);
    auto* doll = new CPaperdollGump(0, 0, nullptr, MobileOf(kOther), 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    // Points on the gloves' and on the satchel's pictures.
    auto pointOf = [](uint16_t paperdoll) {
        // Gives a window position on the picture: the first opaque pixel, plus the doll's offset
        // of (8, 19), plus 2 each way to get off the very edge.
        const int32_t art = 50000 + paperdoll;
        const Size s = GetGumpSize(art);
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                if (GetGumpPixel(art, {x, y})) return Point{x + 8 + 2, y + 19 + 2};
        return Point{};
    };
    const Point g = pointOf(W(3).paperdoll), pack = pointOf(W(21).paperdoll);
    EXPECT_EQ(CPaperdollGump::GetLayerAt(doll, g.x, g.y, false), 3);
    // The backpack's layer 21 is reported only when the last argument asks for it; without that
    // the point counts as empty, -1.
    EXPECT_EQ(CPaperdollGump::GetLayerAt(doll, pack.x, pack.y, false), -1);
    EXPECT_EQ(CPaperdollGump::GetLayerAt(doll, pack.x, pack.y, true), 21);
    // A single click: ClickObject once the double-click time passed.
    doll->HandleLButtonDown(g.x, g.y);
    // The click is held back because it could be the first half of a double click. The look goes
    // out from the idle handler, once the clock is past the double-click time.
    doll->HandleLButtonUp(g.x, g.y);
    doll->HandleMouseIdle();
    EXPECT_TRUE(Sent().empty());
    clock_.clock.Advance(InputControl::DoubleClickTime() + 1);
    doll->HandleMouseIdle();
    EXPECT_EQ(Sent(), std::vector<Bytes>{Msg(0x09).u32(0x40003001).b});
    // The backpack picture: looked at, never lifted.
    doll->HandleLButtonDown(pack.x, pack.y);
    doll->HandleLButtonUp(pack.x, pack.y);
    clock_.clock.Advance(InputControl::DoubleClickTime() + 1);
    doll->HandleMouseIdle();
    EXPECT_EQ(Sent(), std::vector<Bytes>{Msg(0x09).u32(0x40003002).b});
    // A double click uses.
    clock_.clock.Advance(10);
    doll->HandleLButtonDown(g.x, g.y);
    doll->HandleLButtonUp(g.x, g.y);
    doll->HandleLButtonDown(g.x, g.y);
    doll->HandleLButtonUp(g.x, g.y);
    // The second click cancels the waiting look, so no 0x09 is queued. The use itself is seen in
    // the last used serial.
    EXPECT_TRUE(Sent().empty()) << "no second look";
    EXPECT_EQ(CObjectManager::LastUsedSerial(), 0x40003001u);
    // Another's doll: a drag lifts nothing.
    doll->HandleLButtonDown(g.x, g.y);
    doll->HandleMouseDrag(g.x + 10, g.y);
    doll->HandleLButtonUp(g.x + 10, g.y);
    // The same 10-pixel drag on the player's own doll does lift the item, as a later test shows.
    EXPECT_TRUE(actions_.lifts.empty());
    // Only the status button on another's doll; the own doll has eight and the minimise rectangle.
    int buttons = 0;
    for (CGump* c = doll->firstChild; c; c = c->nextSibling) buttons += c->IsButtonGump();
    EXPECT_EQ(buttons, 1);
}

// A later 0xB9 reaches the chat button of the open doll: enabled by bit 0 of the feature word,
// disabled (drawn in the disabled hue) again when the bit goes.
TEST_F(PaperdollTest, TheChatButtonFollowsALaterFeatureWord) {
    SetFeatureFlags(0);
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    CButtonGump* chat = nullptr;
    for (CGump* c = doll->firstChild; c; c = c->nextSibling)
        if (c->IsButtonGump() && c->gumpArt == 2018) chat = static_cast<CButtonGump*>(c);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->disabled);
    // The words alternate on, off, on, so each step has to change the button that is already
    // there. 0xFFFE sets everything but bit 0 and must disable it, while 3 shows that a further
    // bit does no harm.
    for (const auto& [flags, disabled] : {std::pair<uint16_t, bool>{1, false}, {0xFFFE, true}, {3, false}}) {
        SCOPED_TRACE(flags);
        Dispatch(Msg(0xB9).u16(flags).b);
        EXPECT_EQ(bool(chat->disabled), disabled);
        EXPECT_EQ(chat->CurrentFace().disabledHue, disabled);
    }
    SetFeatureFlags(0);
}

// The doll is art 2000 (its number and its frame's size); art 10 only names the window type and,
// with 11, places it.
TEST_F(PaperdollTest, TheDollIsArt2000) {
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    CGumpManager::AddGump(doll);
    EXPECT_EQ(doll->gumpArt, CPaperdollGump::kOwnArt);
    EXPECT_EQ((Size{doll->width, doll->height}), GetGumpSize(CPaperdollGump::kOwnArt));
    ASSERT_NE(doll->frames[0], nullptr);
    EXPECT_EQ((Size{doll->frames[0]->width, doll->frames[0]->height}), GetGumpSize(CPaperdollGump::kOwnArt));
}

TEST_F(PaperdollTest, OwnDollLiftsButtonsAndMailbag) {
    Wear(0x40004001, W(3).graphic, 3, kPlayer);
    auto* doll = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "A title", 0);
    CGumpManager::AddGump(doll);
    int buttons = 0;
    CButtonGump* chat = nullptr;
    for (CGump* c = doll->firstChild; c; c = c->nextSibling)
        if (c->IsButtonGump()) {
            ++buttons;
            if (c->gumpArt == 2018) chat = static_cast<CButtonGump*>(c);
        }
    EXPECT_EQ(buttons, 9);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->disabled) << "no feature word: chat drawn in hue 960";
    SetFeatureFlags(1);
    // This doll reads the feature word while being built. It is never given to the gump manager,
    // so the test deletes it itself.
    auto* second = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    for (CGump* c = second->firstChild; c; c = c->nextSibling)
        if (c->gumpArt == 2018) {
            EXPECT_FALSE(static_cast<CButtonGump*>(c)->disabled);
        }
    delete second;
    // A drag off the own doll lifts the item.
    const int32_t art = 50000 + W(3).paperdoll;
    Point g{};
    for (int32_t y = 0; y < 300 && !g.x; ++y)
        for (int32_t x = 0; x < 240; ++x)
            if (GetGumpPixel(art, {x, y})) {
                // The picture's offset of (8, 19) plus 2 each way. A found point has x of at least
                // 10, which is what ends the outer loop.
                g = {x + 10, y + 21};
                break;
            }
    doll->HandleLButtonDown(g.x, g.y);
    doll->HandleMouseDrag(g.x + 10, g.y);
    // The lift happens during the drag, before the button is released.
    ASSERT_EQ(actions_.lifts.size(), 1u);
    EXPECT_EQ(actions_.lifts[0].first, 0x40004001u);
    doll->HandleLButtonUp(g.x + 10, g.y);
    // The mailbag: a click on it barks "Mailbag" only with the messenger on.
    g_settings.EnableMessenger = false;
    auto* plain = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 0, 0, "", 0);
    CGumpManager::AddGump(plain);
    // With the messenger off, a newly built doll gets no mailbag art, and the press below at the
    // same spot has no effect.
    EXPECT_EQ(plain->mailbagArt, 0);
    plain->HandleLButtonDown(85, 8);
    EXPECT_EQ(plain->mailbagPressed, 0);
    plain->HandleLButtonUp(85, 8);
    g_settings.EnableMessenger = true;
    doll->HandleLButtonDown(85, 8);
    EXPECT_EQ(doll->mailbagPressed, 1);
    // The mailbag shares pressedLayer with the worn items, under a number of its own.
    EXPECT_EQ(doll->pressedLayer, CPaperdollGump::kMailbagLayer);
    doll->HandleLButtonUp(85, 8);
}

TEST_F(CharacterTest, OpenPaperdollMessage) {
    // Builds the open-paperdoll message: the serial, a title field of 60 bytes padded with zeros,
    // and the war byte. A title of 60 characters has no terminator, so the window keeps 59.
    auto doll = [](const std::string& title, uint32_t serial, uint8_t war) {
        Msg m(0x88);
        m.u32(serial);
        for (size_t i = 0; i < 60; ++i) m.u8(i < title.size() ? uint8_t(title[i]) : 0);
        return m.u8(war).b;
    };
    auto dolls = [] { return CountWindows([](CGump* g) { return g->IsPaperdollGump(); }); };
    Dispatch(doll(std::string(60, 'T'), kOther, 0));
    ASSERT_EQ(dolls(), 1);
    auto* d = static_cast<CPaperdollGump*>(CGumpManager::FindGumpForObject(Find(kOther), true, false, CGumpManager::TopGump()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, std::string(59, 'T'));
    // The doll of another mobile stands flush with the right edge of the frame, placed by the
    // width of art 11; the player's own uses art 10.
    EXPECT_EQ(d->x, g_frame.size.width - GetGumpSize(11).width);
    d->minimised = 1;
    // A second message for the same mobile reuses its doll and restores it from the minimised
    // state; it does not open another.
    Dispatch(doll("again", kOther, 0));
    EXPECT_EQ(dolls(), 1);
    EXPECT_EQ(d->minimised, 0);
    // The serial has to name a mobile. An item and an unknown serial both open nothing.
    Dispatch(doll("item", kPack, 0));
    Dispatch(doll("nobody", 0x999, 0));
    EXPECT_EQ(dolls(), 1);
    Dispatch(doll("mine", kPlayer, 1));
    ASSERT_EQ(dolls(), 2);
    auto* mine = static_cast<CPaperdollGump*>(CGumpManager::FindGumpForObject(pPlayerObject, true, false, CGumpManager::TopGump()));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->WarButton()->gumpArt, 2024);
    EXPECT_EQ(mine->x, g_frame.size.width - GetGumpSize(10).width);
}

// The dolls of other mobiles stand at most kMaxOtherPaperdolls at once, the oldest giving way and
// the player's own never; a doll closes with its mobile, and none is left showing a mobile gone.
TEST_F(CharacterTest, PaperdollsOfOthersAreBoundedAndGoWithTheirMobile) {
    auto doll = [](uint32_t serial) {
        Msg m(0x88);
        m.u32(serial);
        for (int i = 0; i < 60; ++i) m.u8('T');
        return m.u8(0).b;
    };
    auto dolls = [] {
        std::vector<CPaperdollGump*> found;
        // Walks from the top window down, so newer dolls come first and the oldest is last. Closed
        // ones are skipped because they stay in the list until the next flush, and this test does
        // not flush between messages.
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsPaperdollGump() && !g->IsClosed()) found.push_back(static_cast<CPaperdollGump*>(g));
        return found;
    };
    Dispatch(doll(kPlayer));
    constexpr uint32_t kFirst = 0x00000500, kMobiles = 12;
    std::string log;
    for (uint32_t i = 0; i < kMobiles; ++i) {
        CObjectManager::HandleMove(kFirst + i, kBody, 0, 0, kCentre + 2, kCentre + int32_t(i % 5), 0, 0, 0, 0);
        log += Dispatch(doll(kFirst + i));
        // Checked after each message, not just at the end, so the bound may not be exceeded in
        // between either. The extra one is the player's doll.
        ASSERT_LE(dolls().size(), size_t(kMaxOtherPaperdolls) + 1) << "after " << i + 1;
    }
    std::vector<CPaperdollGump*> open = dolls();
    ASSERT_EQ(open.size(), size_t(kMaxOtherPaperdolls) + 1);
    EXPECT_EQ(open.back()->owner(), pPlayerObject) << "the player's doll, the oldest, stays";
    // The survivors are the most recent mobiles, newest first: index 0 belongs to kFirst + 11,
    // index 1 to kFirst + 10, and so on.
    for (int32_t i = 0; i < kMaxOtherPaperdolls; ++i)
        EXPECT_EQ(open[size_t(i)]->owner(), Find(kFirst + kMobiles - 1 - uint32_t(i)));
    EXPECT_NE(log.find("the oldest closes"), std::string::npos) << log;
    // Each mobile that leaves the world takes its doll along.
    for (uint32_t i = 0; i < kMobiles; ++i) Dispatch(DeleteObject(kFirst + i));
    CGumpManager::FlushClosedGumps();
    open = dolls();
    // All twelve mobiles are deleted, including those whose doll had already given way, and just
    // the player's doll may be left.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->owner(), pPlayerObject);
}

}  // namespace
