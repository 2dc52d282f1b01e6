// The test server's world in process: the walk's sequence rules, the answer policies of the
// scripts, the world's own messages, the replies it decodes, and the log's reasons.
#include "testshard/shard_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "forge/shard_files.h"
#include "forge/world_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "testshard/item_model.h"
#include "testshard/messenger_wait.h"
#include "testshard/popup_help.h"

namespace {

using testshard::ShardWorld;
using Messages = std::vector<std::vector<uint8_t>>;

// Builds the seven-byte walk request: the id, the direction, the sequence number and a key with
// its high byte first. The direction byte may also carry 0x80 for running, as one test below does.
std::vector<uint8_t> Walk(uint8_t direction, uint8_t sequence, uint32_t key = 0x01020304) {
    return {0x02, direction, sequence, uint8_t(key >> 24), uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
}

// The length is written last because it counts the whole message: eight bytes of head, the text
// and its closing zero. For "light" that is 8 + 5 + 1 = 14, stored as 0 and 14.
std::vector<uint8_t> Speech(const std::string& text) {
    std::vector<uint8_t> m{0x03, 0, 0, 0, 0x02, 0xB2, 0, 3};
    for (char c : text) m.push_back(uint8_t(c));
    m.push_back(0);
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

// Builds the 19-byte reply to a target request, high bytes first. The tests use type 0 with a
// serial for an object, type 1 with serial 0 for land, and serial 0 with both coordinates 0xFFFF
// for a cancel.
std::vector<uint8_t> TargetReply(uint8_t type, uint32_t cursor, uint32_t serial, uint16_t x, uint16_t y) {
    return {0x6C,
            type,
            uint8_t(cursor >> 24),
            uint8_t(cursor >> 16),
            uint8_t(cursor >> 8),
            uint8_t(cursor),
            1,
            uint8_t(serial >> 24),
            uint8_t(serial >> 16),
            uint8_t(serial >> 8),
            uint8_t(serial),
            uint8_t(x >> 8),
            uint8_t(x),
            uint8_t(y >> 8),
            uint8_t(y),
            0,
            0,
            0,
            0};
}

// Reduces messages to their first bytes so that a whole answer can be compared in order. An empty
// message becomes 0, which keeps its place in the list and avoids reading a byte that is not
// there.
std::vector<uint8_t> Ids(const Messages& ms) {
    std::vector<uint8_t> ids;
    for (const auto& m : ms) ids.push_back(m.empty() ? 0 : m[0]);
    return ids;
}

// Searches the whole log, not just its last line, so a match may stem from any earlier step of the
// same world. Tests therefore look for wording that belongs to the step they check.
bool Logged(const ShardWorld& w, const std::string& part) {
    for (const std::string& line : w.Log())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Each test gets a fresh fixture and with it a forged install of its own. Entered builds a world
// for one script and Send passes it a message; the time is always an argument, so the tests step
// through delays without waiting.
class ShardWorldTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no world is built on an install
    // that failed.
    void SetUp() override { ASSERT_TRUE(install_.ok()); }
    // A world entered at time 0 with the player at the course's start.
    std::unique_ptr<ShardWorld> Entered(const char* script) {
        auto w = std::make_unique<ShardWorld>(install_.dir(), script);
        // Keeps the messages of the latest entry; a second call in the same test replaces them.
        entry_ = w->Enter(0);
        return w;
    }
    // The default time of 10 ms lies before the first timed event the tests tick for, at 100 ms.
    Messages Send(ShardWorld& w, const std::vector<uint8_t>& m, uint32_t now = 10) {
        return w.Receive(m.data(), m.size(), now);
    }
    // Outlives the worlds, which are locals of the test bodies and were given this folder.
    mvtest::ForgedInstall install_;
    Messages entry_;
};

TEST_F(ShardWorldTest, EnteringPutsThePlayerOnTheCourseAndShowsWhatIsNear) {
    auto w = Entered("at-once");
    ASSERT_FALSE(entry_.empty());
    EXPECT_EQ(entry_[0][0], 0x20);
    EXPECT_EQ(w->playerX(), forge::kCourseStartX);
    EXPECT_EQ(w->playerY(), forge::kCourseStartY);
    const std::vector<uint8_t> ids = Ids(entry_);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x1A), 3) << "every item lies within 18 tiles";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x78), 3) << "and every mobile";
    // A dressed mobile: its equipment list ends with a zero serial, the shirt's hue flagged.
    for (const auto& m : entry_)
        if (m[0] == 0x78) {
            // Bytes 1 and 2 hold the message's own length, high byte first.
            EXPECT_EQ(size_t(m[1] << 8 | m[2]), m.size());
            EXPECT_EQ(std::vector<uint8_t>(m.end() - 4, m.end()), std::vector<uint8_t>(4, 0));
        }
}

// A name request on a mobile is answered with its popup help; on anything else, or cut, with nothing.
TEST_F(ShardWorldTest, NameRequestsOfMobilesGetTheirPopupHelp) {
    auto w = Entered("at-once");
    const uint32_t mobile = forge::ForgedWorldMobiles().at(0).serial;
    // The name request: its id and the serial, five bytes in all.
    auto click = [](uint32_t serial) {
        return std::vector<uint8_t>{0x09, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                                    uint8_t(serial)};
    };
    const Messages help = Send(*w, click(mobile));
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], testshard::BuildPopupHelp(mobile, testshard::PopupHelpText(mobile)));
    EXPECT_EQ(size_t(help[0][1] << 8 | help[0][2]), help[0].size());
    // Seven bytes of head (the id, two of length, four of serial) and two for each unit of text,
    // with no terminator: a text of 10 units makes 27 bytes.
    EXPECT_EQ(help[0].size(), 7 + 2 * testshard::PopupHelpText(mobile).size());
    EXPECT_TRUE(Send(*w, click(0x40000010)).empty());
    // Three bytes where five are needed: the serial must not be read from a message this short.
    EXPECT_TRUE(Send(*w, {0x09, 0, 0}).empty());
    EXPECT_TRUE(Logged(*w, "0xB7 with"));
    EXPECT_TRUE(Logged(*w, "no mobile"));
    EXPECT_TRUE(Logged(*w, "cut at 3 bytes"));
    // The hostile forms: one cut inside its serial, one of an unknown serial.
    const Messages hostile = testshard::HostilePopupHelps(0x00ABCDEF);
    ASSERT_EQ(hostile.size(), 2u);
    // The length field says 6 and the message has 6 bytes, so it frames correctly; yet just three
    // of the serial's four bytes are there.
    EXPECT_EQ(hostile[0], (std::vector<uint8_t>{0xB7, 0, 6, 0, 0, 0}));
    EXPECT_EQ(hostile[1][3], 0x00);
    // The serial 0x00ABCDEF fills bytes 3 to 6, high byte first, so the last of them is 0xEF.
    EXPECT_EQ(hostile[1][6], 0xEF);
}

TEST_F(ShardWorldTest, SequencesTurnsMovesAndRejects) {
    auto w = Entered("at-once");
    const uint8_t east = w->facing() == 2 ? 6 : 2;  // whichever way the player does not face
    // The variable above holds 6, west, when the player already faces east, and the step then goes
    // to smaller x.
    const int32_t dx = east == 2 ? 1 : -1;
    const int32_t x0 = w->playerX();
    EXPECT_TRUE(Send(*w, Walk(east, 3)).empty()) << "dropped until a request carries 0";
    EXPECT_TRUE(Logged(*w, "dropped: sequence 0 expected"));

    Messages r = Send(*w, Walk(east, 0));
    ASSERT_EQ(r.size(), 1u);
    // The acknowledgement repeats the request's sequence number in its second byte.
    EXPECT_EQ(r[0], (std::vector<uint8_t>{0x22, 0, 1}));
    EXPECT_EQ(w->playerX(), x0) << "a new direction turns without moving";
    EXPECT_EQ(w->facing(), east);

    // 0x80 marks running and is no part of the direction. The player already faces this way since
    // the turn, so this request moves one cell.
    r = Send(*w, Walk(east | 0x80, 1));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], (std::vector<uint8_t>{0x22, 1, 1}));
    EXPECT_EQ(w->playerX(), x0 + dx);
    EXPECT_TRUE(Logged(*w, "running: moved to"));

    // After 0 and 1 the world expects 2, so 7 is out of order. Unlike the first request of this
    // test, which was dropped in silence, it is answered with a reject that names the refused
    // number.
    r = Send(*w, Walk(east, 7));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 0x21);
    EXPECT_EQ(r[0][1], 7);
    EXPECT_EQ((r[0][2] << 8 | r[0][3]), x0 + dx) << "back at the server's cell";
    // Even 2, the number due before the reject, gets no answer now.
    EXPECT_TRUE(Send(*w, Walk(east, 2)).empty()) << "after 0x21 only 0 is taken";
    EXPECT_FALSE(Send(*w, Walk(east, 0)).empty());
    // The reject left the facing alone, so the request with 0 is a step at once and not a turn:
    // one cell from before the reject and one from now.
    EXPECT_EQ(w->playerX(), x0 + 2 * dx);
    // One key for each request sent: 3, 0, 1, 7, 2 and 0. The dropped and the rejected ones count
    // too.
    EXPECT_EQ(w->walkKeys().size(), 6u);
}

TEST_F(ShardWorldTest, SequencesRunFrom255To1) {
    auto w = Entered("at-once");
    uint8_t sequence = 0;
    // Enough requests to pass the wrap once. The first 256 carry 0 to 255, the other 44 carry 1 to
    // 44, and the number expected at the end is 45.
    for (int i = 0; i < 300; ++i) {
        // Turns back and forth: each is acknowledged without a move.
        const Messages r = Send(*w, Walk(i % 2 ? 6 : 2, sequence));
        ASSERT_EQ(r.size(), 1u) << i;
        ASSERT_EQ(r[0][0], 0x22) << i;
        // After 255 the byte would become 0, and 1 is taken instead: 0 belongs to the first
        // request after a start or a reset.
        sequence = uint8_t(sequence + 1) ? uint8_t(sequence + 1) : 1;
    }
    EXPECT_EQ(w->expectedSequence(), sequence);
    EXPECT_FALSE(Logged(*w, "rejected"));
}

TEST_F(ShardWorldTest, ABlockedStepIsRejectedWithItsReason) {
    // North of the start lies the wall (its doorway a cell west). An unknown name plays at-once.
    auto w = Entered("teleport-free");
    EXPECT_TRUE(Logged(*w, "no script \"teleport-free\""));
    // The loop below counts rows from the start's, so it needs the player to stand in that row
    // after the teleport, with the sequence beginning at 0.
    Send(*w, Speech("teleport"));
    uint8_t seq = 0;
    // Sends one request and advances the number whatever the answer is. The plain increment serves
    // a walk of fewer than 256 requests.
    auto step = [&](uint8_t d) {
        const Messages r = Send(*w, Walk(d, seq));
        seq = uint8_t(seq + 1);
        return r;
    };
    step(0);  // turn north
    // Stops in the row just south of the wall. With a start row of 10 and a wall row of 7, y takes
    // 9 and 8: two steps, and the one after the loop would enter row 7.
    for (int y = forge::kCourseStartY - 1; y > forge::kCourseWallY; --y) ASSERT_EQ(step(0)[0][0], 0x22);
    const Messages r = step(0);
    ASSERT_EQ(r[0][0], 0x21);
    EXPECT_TRUE(Logged(*w, "the cell is blocked"));
}

// Each block enters its own world, because a policy depends on the requests and times seen so far.
TEST_F(ShardWorldTest, AckPolicies) {
    {
        SCOPED_TRACE("delayed");
        auto w = Entered("delayed");
        EXPECT_TRUE(Send(*w, Walk(2, 0), 100).empty());
        // The request came at 100 and its answer is due 250 ms later: nothing yet at 349, the
        // acknowledgement at 350.
        EXPECT_TRUE(w->Tick(349).empty());
        EXPECT_EQ(Ids(w->Tick(350)), std::vector<uint8_t>{0x22});
    }
    {
        SCOPED_TRACE("held: four at once");
        auto w = Entered("held");
        // Alternating directions make each request a turn, so walls and cells play no part in the
        // count.
        const uint8_t dirs[] = {2, 6, 2};
        for (uint8_t s = 0; s < 3; ++s) EXPECT_TRUE(Send(*w, Walk(dirs[s], s), 100).empty());
        EXPECT_TRUE(w->Tick(500).empty());
        // The fourth held acknowledgement releases all four in the answer to its own request.
        EXPECT_EQ(Ids(Send(*w, Walk(6, 3), 600)), std::vector<uint8_t>(4, 0x22));
        EXPECT_TRUE(Send(*w, Walk(2, 4), 700).empty());
        // The fifth was held alone from 700 and is let go 1000 ms later, so 1699 is the last
        // millisecond without it.
        EXPECT_TRUE(w->Tick(1699).empty());
        EXPECT_EQ(Ids(w->Tick(1700)), std::vector<uint8_t>{0x22}) << "or when the hold ends";
        EXPECT_TRUE(Send(*w, Walk(6, 5), 1800).empty());
        // 6 was due, so 7 is rejected. The held acknowledgement of 5 must leave first, or the
        // client would see a step it was granted fall behind the reject.
        EXPECT_EQ(Ids(Send(*w, Walk(2, 7), 1900)), (std::vector<uint8_t>{0x22, 0x21}))
            << "a reject goes after the acks of the steps before it";
    }
    {
        SCOPED_TRACE("one ack dropped");
        auto w = Entered("drop-ack");
        EXPECT_EQ(Ids(Send(*w, Walk(2, 0))), std::vector<uint8_t>{0x22});
        EXPECT_TRUE(Send(*w, Walk(6, 1)).empty());
        EXPECT_EQ(w->facing(), 6) << "the step is taken, only its ack is lost";
        // The request with 2 is accepted, which shows that the world counted sequence 1 although
        // its acknowledgement was never sent.
        EXPECT_EQ(Ids(Send(*w, Walk(2, 2))), std::vector<uint8_t>{0x22});
        EXPECT_TRUE(Logged(*w, "ack of sequence 1 dropped"));
    }
    {
        SCOPED_TRACE("an unsent sequence");
        auto w = Entered("unsent-sequence");
        Send(*w, Walk(2, 0));
        const Messages r = Send(*w, Walk(6, 1));
        ASSERT_EQ(r.size(), 1u);
        // The answer to sequence 1 names 129, a number no request here has carried.
        EXPECT_EQ(r[0], (std::vector<uint8_t>{0x22, 129, 1}));
    }
}

TEST_F(ShardWorldTest, TheClosedDoorwayRejectsAndTheResyncIsAnsweredWithThePosition) {
    auto w = Entered("closed-doorway");
    // From the start, west to the doorway's column, then north to the wall row.
    uint8_t seq = 0;
    // Advances the number as the client does, skipping 0 after 255, so the walk may be of any
    // length.
    auto step = [&](uint8_t d) {
        Messages r = Send(*w, Walk(d, seq));
        seq = uint8_t(seq + 1) ? uint8_t(seq + 1) : 1;
        return r;
    };
    // Turns west; the steps that follow bring the player to the doorway's column before the turn
    // north.
    step(6);
    while (w->playerX() > forge::kDoorwayX) ASSERT_EQ(step(6)[0][0], 0x22);
    step(0);
    while (w->playerY() > forge::kCourseWallY + 1) ASSERT_EQ(step(0)[0][0], 0x22);
    // The player now stands right below the doorway, and this step would enter it.
    const Messages r = step(0);
    ASSERT_EQ(Ids(r), std::vector<uint8_t>{0x21});
    EXPECT_EQ(w->playerY(), forge::kCourseWallY + 1);
    EXPECT_TRUE(Logged(*w, "the doorway is closed"));

    const std::vector<uint8_t> resync{0x22, 0, 0};
    // The client's resync has the same id, 0x22, as the server's acknowledgement. It is answered
    // with 0x20, whose bytes 11 and 12 hold x.
    const Messages p = Send(*w, resync);
    ASSERT_EQ(Ids(p), std::vector<uint8_t>{0x20});
    EXPECT_EQ((p[0][11] << 8 | p[0][12]), forge::kDoorwayX);
    EXPECT_EQ(w->expectedSequence(), 0);
    // The resync set the expected number back to 0, so a request with 1 is dropped like any other
    // that comes before a 0.
    EXPECT_TRUE(Send(*w, Walk(0, 1)).empty());
    EXPECT_TRUE(Logged(*w, "resync requested: 0x20"));
}

TEST_F(ShardWorldTest, ForcedStepsTakeASequenceNumberAndWaitForUnansweredWalks) {
    auto w = Entered("forced");
    const uint8_t facing = w->facing();
    Messages r = w->Tick(500);
    ASSERT_EQ(r.size(), 1u);
    // A quarter turn clockwise, wrapped into the eight directions: from 7 it gives 9 & 7 = 1.
    EXPECT_EQ(r[0], (std::vector<uint8_t>{0x97, uint8_t((facing + 2) & 7)}));
    EXPECT_EQ(w->expectedSequence(), 1) << "the client used 0 for it";
    const int32_t y = w->playerY(), x = w->playerX();
    r = w->Tick(1000);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0][0], 0x97);
    EXPECT_EQ(w->expectedSequence(), 2);
    // Compares the cells as pairs, so a change in either coordinate is enough.
    EXPECT_NE(std::make_pair(x, y), std::make_pair(w->playerX(), w->playerY()));
    // The two forced steps used up 0 and 1 although the client sent no request for them. A request
    // that began at 0 would be out of order here.
    EXPECT_FALSE(Send(*w, Walk(w->facing(), 2)).empty()) << "the client's next request carries 2";
}

TEST_F(ShardWorldTest, TheWorldsOwnMessages) {
    {
        SCOPED_TRACE("death");
        auto w = Entered("death");
        const Messages r = w->Tick(500);
        const std::vector<uint8_t> ids = Ids(r);
        const std::vector<uint8_t> death{0xAF, 0x1A, 0x89, 0x1D};
        // The four must follow one another directly but may stand anywhere in the batch, hence a
        // search and not a comparison of the whole list.
        ASSERT_TRUE(std::search(ids.begin(), ids.end(), death.begin(), death.end()) != ids.end());
        for (const auto& m : r) {
            if (m[0] == 0x89) {
                // The id and length take 3 bytes, the serial 4, each layer 5 and the end mark 1:
                // 18 in all.
                EXPECT_EQ(m.size(), 3u + 4u + 2u * 5u + 1u) << "two layers and the end";
            }
        }
    }
    {
        SCOPED_TRACE("the patroller");
        auto w = Entered("walkabout");
        const Messages r = w->Tick(750);
        ASSERT_EQ(Ids(r), std::vector<uint8_t>{0x77});
        // Bytes 7 and 8 of the move message hold x, which must be that of the first cell on the
        // patrol loop.
        EXPECT_EQ((r[0][7] << 8 | r[0][8]), forge::PatrolLoop()[0].first);
        EXPECT_EQ(r[0].size(), 17u);
    }
    {
        SCOPED_TRACE("path requests");
        auto w = Entered("pathfind");
        EXPECT_EQ(Ids(w->Tick(100)), std::vector<uint8_t>(19, 0x38));
        // A later tick must not repeat the set.
        EXPECT_TRUE(w->Tick(200).empty()) << "once";
    }
    {
        SCOPED_TRACE("follow");
        auto w = Entered("follow");
        const Messages r = w->Tick(100);
        ASSERT_EQ(Ids(r), std::vector<uint8_t>{0x15});
        EXPECT_EQ(r[0].size(), 9u);
    }
}

TEST_F(ShardWorldTest, TargetRepliesAreDecodedAndTheRequestsGoOn) {
    auto w = Entered("target");
    const Messages r = w->Tick(100);
    ASSERT_EQ(Ids(r), std::vector<uint8_t>{0x6C});
    ASSERT_EQ(r[0].size(), 19u);
    // The cursor's number is read from bytes 2 to 5 of the request and sent back in each reply, as
    // a client would do.
    const uint32_t cursor = uint32_t(r[0][2]) << 24 | r[0][3] << 16 | r[0][4] << 8 | r[0][5];
    const uint32_t mobile = forge::ForgedWorldMobiles()[1].serial;
    // Each reply brings on the next kind of request: the object reply the 0x99, the cancel after
    // it the 0xB4 list.
    EXPECT_EQ(Ids(Send(*w, TargetReply(0, cursor, mobile, 1038, 983))), std::vector<uint8_t>{0x99});
    EXPECT_TRUE(Logged(*w, "target reply: object 0x00002002 at 1038,983"));
    const Messages list = Send(*w, TargetReply(0, cursor, 0, 0xFFFF, 0xFFFF));
    EXPECT_TRUE(Logged(*w, "target reply: cancelled"));
    ASSERT_EQ(Ids(list), std::vector<uint8_t>{0xB4});
    // A head of 16 bytes and two entries of 10 each, 36 bytes in all.
    EXPECT_EQ(size_t(list[0][1] << 8 | list[0][2]), 16u + 2u * 10u);
    Send(*w, TargetReply(1, cursor, 0, 1034, 990));
    EXPECT_TRUE(Logged(*w, "target reply: land at 1034,990"));
}

TEST_F(ShardWorldTest, TypedCommandsDoTheEventsOnDemand) {
    struct Case {
        const char* text;
        std::vector<uint8_t> ids;
    };
    const Case cases[] = {
        {"teleport", {0x20}}, {"push 4", {0x97}},   {"pathfind", std::vector<uint8_t>(19, 0x38)},
        {"follow", {0x15}},   {"unfollow", {0x15}}, {"target", {0x6C}},
        {"multi", {0x99}},    {"objects", {0xB4}},  {"die", {0xAF, 0x1A, 0x89, 0x1D}},
        {"light", {0x4E}},    {"hello", {}},
    };
    // A new world for each command, so that a death or a teleport cannot change what the next one
    // answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto w = Entered("at-once");
        // This script does not echo speech, so the ids are those of the command's own messages,
        // and a line that is no command gives an empty list.
        EXPECT_EQ(Ids(Send(*w, Speech(c.text))), c.ids);
        if (c.ids.empty()) {
            EXPECT_TRUE(Logged(*w, "no command"));
        }
    }
    // The same typed as UTF-16 (0xAD).
    auto w = Entered("at-once");
    // Twelve bytes of head: the eight of the 8-bit form and four for the language. The text
    // follows with two bytes a character, high byte first.
    std::vector<uint8_t> unicode{0xAD, 0, 0, 0, 0x02, 0xB2, 0, 3, 'E', 'N', 'U', 0};
    for (char ch : std::string("light")) {
        unicode.push_back(0);
        unicode.push_back(uint8_t(ch));
    }
    unicode.push_back(0);
    unicode.push_back(0);
    // The low byte of the length is enough: 12 + 10 + 2 = 24 for this text.
    unicode[2] = uint8_t(unicode.size());
    EXPECT_EQ(Ids(Send(*w, unicode)), std::vector<uint8_t>{0x4E});
}

// The world scripts/run serves: the walk answered at once, the item world, and the speaker's
// talk joined in one; a typed line that no piece answers is echoed and goes on to the others'
// commands.
TEST_F(ShardWorldTest, ThePlayWorldJoinsTheWalkTheItemsAndTheSpeech) {
    ASSERT_TRUE(testshard::IsShardWorldScript("play"));
    auto w = Entered("play");
    ASSERT_FALSE(entry_.empty());
    EXPECT_EQ(entry_[0][0], 0x20);
    // Collects the serial of each 0x78 message, bytes 3 to 6, so that the player and the speaker
    // can be looked for whatever their order.
    auto dressedSerials = [](const Messages& ms) {
        std::vector<uint32_t> serials;
        for (const auto& m : ms)
            if (m[0] == 0x78 && m.size() > 7) serials.push_back(uint32_t(m[3] << 24 | m[4] << 16 | m[5] << 8 | m[6]));
        return serials;
    };
    const std::vector<uint32_t> mobiles = dressedSerials(entry_);
    EXPECT_NE(std::find(mobiles.begin(), mobiles.end(), w->playerSerial()), mobiles.end()) << "the player dressed";
    EXPECT_NE(std::find(mobiles.begin(), mobiles.end(), 0x2002u), mobiles.end()) << "the speaker";

    // Picks a direction the player does not face, so the first request is surely a turn and the
    // second a step.
    const uint8_t dir = w->facing() == 2 ? 6 : 2;
    EXPECT_EQ(Ids(Send(*w, Walk(dir, 0))), std::vector<uint8_t>{0x22}) << "a turn";
    EXPECT_EQ(Ids(Send(*w, Walk(dir, 1))), std::vector<uint8_t>{0x22}) << "a step";
    EXPECT_TRUE(Logged(*w, "walk sequence 1 direction"));
    const std::vector<uint8_t> use = {0x06, 0x40, 0x00, 0x02, 0x00};
    // The request above spells the backpack's serial out byte by byte; this check ties those bytes
    // to the constant, so a changed serial fails here and not as a missing answer.
    ASSERT_EQ(testshard::ItemSerials::kBackpack, 0x40000200u);
    EXPECT_EQ(Ids(Send(*w, use)), (std::vector<uint8_t>{0x24, 0x3C})) << "the backpack opens";

    struct Case {
        const char* text;
        std::vector<uint8_t> after;  // what follows the echo (0x1C)
    };
    const Case cases[] = {
        {"hello there", {0xAE, 0x1C, 0xAE, 0xAE, 0x1C, 0xAE, 0xC1}},  // the speaker and the shard answer
        {"accept", {0x29}},  // an item command
        {"teleport", {0x20}},  // a world command
        {"nothing to do", {}},
    };
    // All the lines go to one world in turn, unlike the typed commands above, so each must be
    // answered correctly after the ones before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // This world echoes every line first, so even one that nobody answers gives a single 0x1C.
        std::vector<uint8_t> want{0x1C};
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Ids(Send(*w, Speech(c.text))), want);
    }
    EXPECT_TRUE(Logged(*w, "no command"));
    EXPECT_EQ(Ids(w->Tick(750)), std::vector<uint8_t>{0x77}) << "the patroller walks";
}

TEST_F(ShardWorldTest, CutMessagesAreLoggedAndSkipped) {
    auto w = Entered("at-once");
    // A whole walk request has 7 bytes, a resync 3 and a target reply 19; these have 3, 2 and 4.
    const std::vector<uint8_t> cut[] = {{0x02, 2, 0}, {0x22, 0}, {0x6C, 0, 0, 0}};
    for (const auto& m : cut) EXPECT_TRUE(Send(*w, m).empty());
    EXPECT_TRUE(Logged(*w, "a walk request cut at 3 bytes"));
    EXPECT_TRUE(Logged(*w, "a resync request cut"));
    EXPECT_TRUE(Logged(*w, "a target reply cut"));
    // The cut walk request carried sequence 0 but must not use it up.
    EXPECT_EQ(w->expectedSequence(), 0);
}

}  // namespace

// The messenger world: the player's card before the entry completes (none at entering), a second
// one later, and the standing mobile's card for the one the player gives.
TEST(ShardWorldMessengerTest, GreetingCards) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    testshard::ShardWorld world(install.dir(), "messenger");
    // Recognises a greeting card by its id and its nine bytes and reads the two numbers. On any
    // other message the outputs stay as they were, so after a loop they hold the last card seen.
    auto card = [](const std::vector<uint8_t>& m, uint32_t& serial, int32_t& id) {
        if (m.size() != 9 || m[0] != 0xBB) return false;
        serial = uint32_t(m[1]) << 24 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 8 | m[4];
        id = int32_t(uint32_t(m[5]) << 24 | uint32_t(m[6]) << 16 | uint32_t(m[7]) << 8 | m[8]);
        return true;
    };
    uint32_t serial = 0;
    int32_t id = 0;
    int cards = 0;
    // Asked for before Enter is called: this card belongs ahead of the entry, which itself must
    // bring none.
    ASSERT_TRUE(card(testshard::CardBeforeEntry("messenger", world.playerSerial()), serial, id));
    EXPECT_EQ(serial, world.playerSerial());
    EXPECT_EQ(id, 4242);
    EXPECT_TRUE(testshard::CardBeforeEntry("play", world.playerSerial()).empty());
    for (const auto& m : world.Enter(0))
        if (card(m, serial, id)) ++cards;
    EXPECT_EQ(cards, 0);
    cards = 0;
    // Ticks through four seconds in steps of 100 ms and counts every card, so that one sent again
    // on each tick would show.
    for (uint32_t t = 100; t <= 4000; t += 100)
        for (const auto& m : world.Tick(t))
            if (card(m, serial, id)) ++cards;
    EXPECT_EQ(cards, 1);
    // Left over from the one card the loop met; its number differs from the 4242 of the card
    // before the entry.
    EXPECT_EQ(id, 4243);
    const std::vector<uint8_t> given = {0xBB, 0, 0, 0, 5, 0, 0, 0, 5};
    const auto answer = world.Receive(given.data(), given.size(), 4100);
    ASSERT_EQ(answer.size(), 1u);
    ASSERT_TRUE(card(answer[0], serial, id));
    // The answer must carry another's serial: it is the mobile's card, not the player's own sent
    // back.
    EXPECT_NE(serial, world.playerSerial());
    EXPECT_EQ(id, 7);
}

// The entry's hold for the messenger link: a connection noted since the hold began ends it after
// the settling time; an older note (another run's) does not; without one the limit ends it.
TEST(MessengerLinkWaitTest, EndsAfterTheConnectionOrAtTheLimit) {
    const std::string dir = mvtest::MakeTempDir("link-wait");
    std::filesystem::create_directories(dir + "/messenger");
    const std::string log = dir + "/messenger/messenger.log";
    // The stream is a temporary that closes at the end of the statement, so the line is in the
    // file before the next Ready looks for it.
    auto append = [&](const char* line) { std::ofstream(log, std::ios::app) << line << "\n"; };

    testshard::MessengerLinkWait none(dir, 1000);  // no log at all
    // The limit counts from the 1000 given at the start, not from zero: one millisecond short of
    // it the hold still stands.
    EXPECT_FALSE(none.Ready(1000 + testshard::kLinkWaitLimitMs - 1));
    EXPECT_TRUE(none.Ready(1000 + testshard::kLinkWaitLimitMs));
    EXPECT_TRUE(none.timedOut());

    append("a client connected");  // before the next hold: not this run's link
    // Made after the first line was written, so that line must count as old even though the file
    // is read for the first time now.
    testshard::MessengerLinkWait stale(dir, 0);
    EXPECT_FALSE(stale.Ready(5000));
    append("listening on 127.0.0.1:5300");
    // A new line, but not one about a connection, so the hold goes on.
    EXPECT_FALSE(stale.Ready(5100));
    append("a client connected");
    // The connection is first seen by this call, so the settling time runs from 5200 and ends at
    // 5200 + kLinkSettleMs.
    EXPECT_FALSE(stale.Ready(5200));
    EXPECT_FALSE(stale.Ready(5200 + testshard::kLinkSettleMs - 1));
    EXPECT_TRUE(stale.Ready(5200 + testshard::kLinkSettleMs));
    // Tells the two endings apart: this hold ended by the connection, the first one by its limit.
    EXPECT_FALSE(stale.timedOut());
}
