#include "testshard/shard_world.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "forge/shard_files.h"
#include "forge/speech_files.h"
#include "forge/world_files.h"
#include "testshard/commerce_book_model.h"
#include "testshard/item_model.h"
#include "testshard/login_replies.h"
#include "testshard/play_world.h"
#include "testshard/popup_help.h"
#include "testshard/shard_description.h"
#include "testshard/shard_character.h"
#include "testshard/commerce_model.h"
#include "testshard/shard_chat.h"
#include "testshard/shard_audio.h"
#include "testshard/shard_skills.h"
#include "testshard/shard_dialogs.h"
#include "testshard/shard_flood.h"
#include "testshard/spell_model.h"
#include "forge/item_files.h"
#include "forge/messenger_files.h"
#include "testshard/shard_speech.h"
#include "testshard/speech_decode.h"
#include "testshard/walk_model.h"

namespace testshard {

namespace {

constexpr uint8_t kWalkRequest = 0x02, kTalk = 0x03, kClick = 0x09, kUnicodeTalk = 0xAD;
constexpr uint8_t kWorldItem = 0x1A, kDeleteObject = 0x1D, kMoveReject = 0x21, kMoveAck = 0x22;
constexpr uint8_t kFollow = 0x15, kPathfind = 0x38, kPersonalLight = 0x4E, kTarget = 0x6C;
constexpr uint8_t kMobileMoving = 0x77, kMobileIncoming = 0x78, kCorpseEquipment = 0x89;
constexpr uint8_t kMovePlayer = 0x97, kMultiTarget = 0x99, kDeathAnimation = 0xAF, kTargetObjectList = 0xB4;
constexpr size_t kWalkBytes = 7, kResyncBytes = 3, kTargetBytes = 19;

constexpr int32_t kViewRange = 18;
constexpr uint8_t kPlayerNotoriety = 1;
constexpr uint32_t kPatrolStepMs = 750;
constexpr int32_t kPathfindRequests = 19;
constexpr uint32_t kTargetCursor = 0x00C0FFEE, kMultiCursor = 0x00C0FFEF, kListCursor = 0x00C0FFF0;
constexpr uint16_t kMultiId = 5;  // the forged house
constexpr uint8_t kPersonalLightLevel = 10;
// Where the course's teleporter stands and where it sends the player.
constexpr int32_t kTeleporterX = forge::kCourseLeft + forge::kCourseWidth - 1;
constexpr int32_t kTeleporterY = forge::kCourseTop + forge::kCourseHeight - 1;

// The parts of the test server that a world joins beside the walk of the course. Each subsystem
// that brings its own part adds a flag here, builds it in ShardWorld::State::compose and gives it
// its turn in Enter and Receive; the "play" world (what scripts/run serves) joins every part.
struct WorldPieces {
    bool items = false;  // item_model.h: the player dressed and carrying, chests, a stack, a mobile
    bool speech = false;  // shard_speech.h: speech echoed, the speaker by the player answers
    bool chat = false;  // shard_chat.h: the conference chat; a click on a mobile gets its popup help
    bool character = false;  // shard_character.h: status, paperdoll and war-mode answers, combat commands
    bool skills = false;  // shard_skills.h: the skill lists, lock changes, profiles and signs
    bool messenger = false;  // greeting cards (0xBB): the player's own at entering, a second later,
                             // and the answer to a card the player gives a mobile
    bool cardBeforeEntry = false;  // the player's own card answers the client's before 0x55, which
                                   // waits for the messenger link: the desktop's messenger windows open
    bool audio = false;  // shard_audio.h: the weather, light, time, music, sound and drag commands
    bool books = false;  // commerce_book_model.h: a read-only and a writable book, a bulletin board
    bool commerce = false;  // commerce_model.h: a vendor, a trade partner and a dye tub
    bool dialogs = false;  // shard_dialogs.h: the server's windows on typed commands, their answers
    bool spells = false;  // spell_model.h: the book, the map, the walk keys, the quest arrow
    bool play = false;  // play_world.h: the pieces placed apart, the typed help, the day and night
};

constexpr uint8_t kGreetingCard = 0xBB;
constexpr int32_t kOtherMessengerId = 7;  // the standing mobile's messenger id
constexpr uint32_t kSecondCardMs = 3000;

std::vector<uint8_t> GreetingCard(uint32_t serial, int32_t id) {
    const uint32_t u = static_cast<uint32_t>(id);
    return {kGreetingCard, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial),
            uint8_t(u >> 24),     uint8_t(u >> 16),      uint8_t(u >> 8),      uint8_t(u)};
}

// What a script's world does. A request count n counts the walk requests answered with an ack since
// the world began (1 is the first); 0: never.
struct WorldScript {
    const char* name;
    uint32_t delayMs;  // every ack this long after its request
    uint32_t holdMs;  // acks held until four wait or this long after the first held one
    int32_t dropAck;  // the n-th ack is never sent
    int32_t unsentAck;  // the n-th ack names a sequence never sent
    bool closedDoorway;  // steps into the course wall's doorway are rejected
    bool patrol;  // the patroller walks its loop
    bool teleporter;  // the course's south-east corner sends the player back to the start
    bool targetByStanding;  // a target request when the player comes next to the standing mobile
    // Timed events, ms after entering (0: none).
    uint32_t forcedAt, pathfindAt, followAt, targetAt, deathAt;
    // The doorway's 0x21 this long after the request (0: at once), so that the client shows the
    // step into the doorway before it is put back.
    uint32_t doorwayRejectMs = 0;
    WorldPieces pieces{};
};

constexpr WorldScript kScripts[] = {
    // name           delay hold drop unsent door  patrol tele  target  forced path follow target death
    {"walkabout", 0, 0, 12, 0, true, true, true, false, 0, 0, 0, 0, 0, 1000},
    {"at-once", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0},
    {"delayed", 250, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0},
    {"held", 0, 1000, 0, 0, false, false, false, false, 0, 0, 0, 0, 0},
    {"drop-ack", 0, 0, 2, 0, false, false, false, false, 0, 0, 0, 0, 0},
    {"unsent-sequence", 0, 0, 0, 2, false, false, false, false, 0, 0, 0, 0, 0},
    {"closed-doorway", 0, 0, 0, 0, true, false, false, false, 0, 0, 0, 0, 0},
    {"forced", 0, 0, 0, 0, false, false, false, false, 500, 0, 0, 0, 0},
    {"pathfind", 0, 0, 0, 0, false, false, false, false, 0, 100, 0, 0, 0},
    {"follow", 0, 0, 0, 0, false, false, false, false, 0, 0, 100, 0, 0},
    {"target", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 100, 0},
    {"death", 0, 0, 0, 0, false, true, false, false, 0, 0, 0, 0, 500},
    // The other columns: doorway reject delay, {items, speech}.
    {"items", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.items = true}},
    {"speech", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.speech = true}},
    {"chat", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.chat = true}},
    {"character", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.character = true}},
    {"skills", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.speech = true, .skills = true}},
    // The books and the board by the start, typed commands through the speech echo.
    {"books", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0,
     {.speech = true, .books = true}},
    // The play world with greeting cards: the player's own card (messenger id 4242) answers the
    // client's before the entry completes, which waits for the messenger link; the paperdoll
    // answers, for the mailbag's card; the spells part's typed "helpmail" sends a help mail.
    {"messenger", 0, 0, 0, 0, false, true, false, false, 0, 0, 0, 0, 0, 0,
     {.items = true, .speech = true, .character = true, .messenger = true, .cardBeforeEntry = true, .spells = true}},
    // A world to play in: every step acked, the patroller about, and every other world's pieces
    // placed apart round the start (play_world.h), with the typed help and a day and night.
    {"play", 0, 0, 0, 0, false, true, false, false, 0, 0, 0, 0, 0, 0,
     {.items = true, .speech = true, .chat = true, .character = true, .skills = true, .messenger = true,
      .audio = true, .books = true, .commerce = true, .dialogs = true, .spells = true, .play = true}},
    {"create", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.items = true, .speech = true}},
    // The surroundings: the patroller about, the items (the backpack's macro) and the audio commands.
    {"audio", 0, 0, 0, 0, false, true, false, false, 0, 0, 0, 0, 0, 0, {.items = true, .audio = true}},
    // The items and speech of play with the vendor, the trade partner and the dye tub.
    {"commerce", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.items = true, .speech = true, .commerce = true}},
    // The server's windows: layouts, menus, queries, tips (the speech part's) and a death.
    {"dialogs", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.speech = true, .dialogs = true}},
    // The play world with the spellbook and the map in the backpack (spell_model.h).
    {"spellbook", 0, 0, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, {.items = true, .speech = true, .spells = true}},
};

const WorldScript* FindScript(const std::string& name) {
    for (const WorldScript& s : kScripts)
        if (name == s.name) return &s;
    return nullptr;
}

uint8_t NextSequence(uint8_t s) {
    const uint8_t n = static_cast<uint8_t>(s + 1);
    return n == 0 ? 1 : n;
}

int32_t Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::max(std::abs(ax - bx), std::abs(ay - by));
}

uint8_t DirectionOf(int32_t dx, int32_t dy) {
    for (uint8_t d = 0; d < 8; ++d)
        if (WalkModel::Dx(d) == dx && WalkModel::Dy(d) == dy) return d;
    return 0;
}

using Message = std::vector<uint8_t>;
using Messages = std::vector<Message>;

ByteWriter Variable(uint8_t id) {
    ByteWriter w;
    w.u8(id);
    w.u16be(0);
    return w;
}

Message Finish(ByteWriter& w) {
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}

Message Ack(uint8_t sequence) { return {kMoveAck, sequence, kPlayerNotoriety}; }

}  // namespace

std::vector<std::string> ShardWorldScriptNames() {
    std::vector<std::string> names;
    for (const WorldScript& s : kScripts) names.push_back(s.name);
    return names;
}

bool IsShardWorldScript(const std::string& name) { return FindScript(name) != nullptr; }

std::vector<uint8_t> CardBeforeEntry(const std::string& script, uint32_t playerSerial) {
    const WorldScript* found = FindScript(script);
    if (!found || !found->pieces.cardBeforeEntry) return {};
    return GreetingCard(playerSerial, forge::kMessengerUserId);
}

struct ShardWorld::State {
    WorldScript script{};
    WalkModel model;
    bool modelOpen = false;
    std::vector<std::string> log;
    std::string logFile;
    std::string afterSend;  // the line for when the connection has taken the last answer whole

    // The player as the server has it.
    uint32_t serial = 0;
    uint16_t body = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t startX = forge::kCourseStartX, startY = forge::kCourseStartY;  // where Enter puts it
    uint8_t facing = 0;
    uint8_t expected = 0;
    bool waitingForZero = true;  // after login, 0x20 and 0x21: requests are dropped until one carries 0
    std::vector<uint32_t> keys;
    int32_t acks = 0;  // acks decided so far (sent, delayed, held or dropped)

    struct Pending {
        uint32_t due;
        Message message;
    };
    std::vector<Pending> delayed;
    std::vector<Message> held;
    uint32_t heldSince = 0;

    struct Mobile {
        forge::ShardWorldMobile m;
        bool dead = false;
    };
    std::vector<forge::ShardWorldItem> items;
    std::vector<Mobile> mobiles;
    std::set<uint32_t> known;  // what the client has been sent and not told to delete
    std::vector<std::pair<int16_t, int16_t>> loop;
    size_t loopAt = 0;
    uint32_t nextPatrol = 0;

    uint32_t enteredAt = 0;
    bool entered = false;
    bool secondCardSent = false;
    std::set<std::string> done;  // timed events already run
    bool standingTargetSent = false;
    int32_t targetReplies = 0;
    std::unique_ptr<ItemModel> itemModel;
    uint32_t lastNow = 0;
    std::unique_ptr<ShardSpeech> speech;  // the speech world's talk (shard_speech.h)
    std::unique_ptr<ShardDialogs> dialogs;  // the server's windows (shard_dialogs.h)
    std::unique_ptr<ShardSkills> skills;  // the skills world's lists and profiles (shard_skills.h)
    std::unique_ptr<ShardAudio> audio;  // the surroundings commands (shard_audio.h)
    std::unique_ptr<CommerceBookModel> books;  // the books and the board (commerce_book_model.h)
    std::unique_ptr<ShardSpells> spells;  // the book, the map and the walk keys (spell_model.h)
    std::unique_ptr<ShardChat> chat;  // the conference chat (shard_chat.h)
    std::unique_ptr<ShardCharacter> character;  // status, paperdoll, war mode (shard_character.h)
    std::unique_ptr<CommerceModel> commerce;  // vendor, trade, dye tub (commerce_model.h)
    std::unique_ptr<PlaySurroundings> surroundings;  // the play world's day (play_world.h)

    void note(uint32_t now, const char* fmt, ...) MV_PRINTF(3, 4) {
        char text[320];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
        MVReport::message("testshard: world: [%u] %s\n", unsigned(now), text);
        log.push_back(text);
        if (!logFile.empty()) {
            std::ofstream f(logFile, std::ios::app);
            f << '[' << now << "] " << text << '\n';
        }
    }

    bool ghost() const { return body == 402 || body == 403 || body == 987; }

    Message reject(uint8_t sequence) const {
        ByteWriter w;
        w.u8(kMoveReject);
        w.u8(sequence);
        w.u16be(static_cast<uint16_t>(x));
        w.u16be(static_cast<uint16_t>(y));
        w.u8(facing);
        w.u8(static_cast<uint8_t>(z));
        return w.take();
    }

    Message playerUpdate() const {
        PlayerUpdateFields f;
        f.serial = serial;
        f.body = body;
        f.x = static_cast<uint16_t>(x);
        f.y = static_cast<uint16_t>(y);
        f.direction = facing;
        f.z = static_cast<int8_t>(z);
        return BuildPlayerUpdate(f);
    }

    // A position the client is told: the walk starts again from sequence 0.
    void restartSequence() {
        expected = 0;
        waitingForZero = true;
        delayed.clear();
        held.clear();
    }

    Message worldItem(const forge::ShardWorldItem& i) const {
        ByteWriter w = Variable(kWorldItem);
        const bool amount = i.amount != 1;
        w.u32be(i.serial | (amount ? 0x80000000u : 0));
        w.u16be(i.graphic);
        if (amount) w.u16be(i.amount);
        w.u16be(static_cast<uint16_t>(i.x));
        w.u16be(static_cast<uint16_t>(i.y | (i.hue ? 0x8000 : 0)));
        w.u8(static_cast<uint8_t>(i.z));
        if (i.hue) w.u16be(i.hue);
        return Finish(w);
    }

    // The fields that 0x77 and 0x78 share, in their order (the flags byte is 0).
    static void PutMobileFields(ByteWriter& w, const forge::ShardWorldMobile& m) {
        w.u32be(m.serial);
        w.u16be(m.body);
        w.u16be(static_cast<uint16_t>(m.x));
        w.u16be(static_cast<uint16_t>(m.y));
        w.u8(static_cast<uint8_t>(m.z));
        w.u8(m.direction);
        w.u16be(m.hue);
        w.u8(0);
        w.u8(m.notoriety);
    }

    Message mobileIncoming(const forge::ShardWorldMobile& m) const {
        ByteWriter w = Variable(kMobileIncoming);
        PutMobileFields(w, m);
        for (const forge::ShardWornItem& worn : m.worn) {
            w.u32be(worn.serial);
            w.u16be(static_cast<uint16_t>(worn.graphic | (worn.hue ? 0x8000 : 0)));
            w.u8(worn.layer);
            if (worn.hue) w.u16be(worn.hue);
        }
        w.u32be(0);
        return Finish(w);
    }

    Message mobileMoving(const forge::ShardWorldMobile& m) const {
        ByteWriter w;
        w.u8(kMobileMoving);
        PutMobileFields(w, m);
        return w.take();
    }

    static Message serialMessage(uint8_t id, uint32_t serial) {
        ByteWriter w;
        w.u8(id);
        w.u32be(serial);
        return w.take();
    }

    // What comes into or goes out of the view after the player or a mobile moved.
    void updateView(uint32_t now, Messages& out) {
        for (const forge::ShardWorldItem& i : items) {
            const bool near = Distance(i.x, i.y, x, y) <= kViewRange;
            const bool isKnown = known.count(i.serial) != 0;
            if (near && !isKnown) {
                note(now, "item 0x%08X at %d,%d comes within %d tiles: 0x1A", unsigned(i.serial), i.x, i.y, kViewRange);
                out.push_back(worldItem(i));
                known.insert(i.serial);
            } else if (!near && isKnown) {
                note(now, "item 0x%08X leaves the view: 0x1D", unsigned(i.serial));
                out.push_back(serialMessage(kDeleteObject, i.serial));
                known.erase(i.serial);
            }
        }
        for (const Mobile& mob : mobiles) {
            if (mob.dead) continue;
            const forge::ShardWorldMobile& m = mob.m;
            const bool near = Distance(m.x, m.y, x, y) <= kViewRange;
            const bool isKnown = known.count(m.serial) != 0;
            if (near && !isKnown) {
                note(now, "mobile 0x%08X at %d,%d comes within %d tiles: 0x78 with %zu worn", unsigned(m.serial), m.x,
                     m.y, kViewRange, m.worn.size());
                out.push_back(mobileIncoming(m));
                known.insert(m.serial);
            } else if (!near && isKnown) {
                note(now, "mobile 0x%08X leaves the view: 0x1D", unsigned(m.serial));
                out.push_back(serialMessage(kDeleteObject, m.serial));
                known.erase(m.serial);
            }
        }
    }

    void setObstacles() {
        std::vector<WalkObstacle> obstacles;
        for (const Mobile& mob : mobiles)
            if (!mob.dead) obstacles.push_back({mob.m.x, mob.m.y, mob.m.z});
        // The client's stamina stays at its maximum here (no status is sent): mobiles do not block.
        model.SetObstacles(std::move(obstacles), false);
    }

    void teleport(uint32_t now, int32_t tx, int32_t ty, int32_t tz, const char* why, Messages& out) {
        x = tx, y = ty, z = tz;
        restartSequence();
        note(now, "teleport to %d,%d,%d (%s): 0x20; sequence 0 expected", x, y, z, why);
        out.push_back(playerUpdate());
        updateView(now, out);
    }

    // ---- the walk ----------------------------------------------------------------------------
    void sendAck(uint32_t now, uint8_t sequence, Messages& out) {
        ++acks;
        if (script.dropAck && acks == script.dropAck) {
            note(now, "ack of sequence %u dropped (the script: ack %d is lost)", unsigned(sequence), acks);
            return;
        }
        if (script.unsentAck && acks == script.unsentAck) {
            const uint8_t unsent = static_cast<uint8_t>(sequence + 128) ? static_cast<uint8_t>(sequence + 128) : 1;
            note(now, "ack names sequence %u in place of %u (the script: a sequence never sent)", unsigned(unsent),
                 unsigned(sequence));
            out.push_back(Ack(unsent));
            return;
        }
        if (script.delayMs) {
            note(now, "ack of sequence %u delayed to %u", unsigned(sequence), unsigned(now + script.delayMs));
            delayed.push_back({now + script.delayMs, Ack(sequence)});
            return;
        }
        if (script.holdMs) {
            if (held.empty()) heldSince = now;
            held.push_back(Ack(sequence));
            note(now, "ack of sequence %u held (%zu held)", unsigned(sequence), held.size());
            if (held.size() >= 4) releaseHeld(now, "four are held", out);
            return;
        }
        note(now, "ack of sequence %u sent", unsigned(sequence));
        out.push_back(Ack(sequence));
    }

    void releaseHeld(uint32_t now, const char* why, Messages& out) {
        note(now, "%zu held acks sent: %s", held.size(), why);
        for (Message& m : held) out.push_back(std::move(m));
        held.clear();
    }

    bool unanswered() const { return !delayed.empty() || !held.empty(); }

    // The acks of the steps taken before a rejected one go out first, in order: the client keeps
    // those steps through the 0x21 and would wait for their acks for ever.
    void rejectStep(uint32_t now, uint8_t sequence, Messages& out) {
        if (unanswered()) note(now, "%zu waiting acks sent before the 0x21", delayed.size() + held.size());
        for (Pending& p : delayed) out.push_back(std::move(p.message));
        for (Message& m : held) out.push_back(std::move(m));
        out.push_back(reject(sequence));
        restartSequence();
    }
    // The same, with the 0x21 itself going out after delayMs (the acks before it still at once).
    void rejectStepLater(uint32_t now, uint8_t sequence, uint32_t delayMs, Messages& out) {
        if (unanswered()) note(now, "%zu waiting acks sent before the 0x21", delayed.size() + held.size());
        for (Pending& p : delayed) out.push_back(std::move(p.message));
        for (Message& m : held) out.push_back(std::move(m));
        Message rejected = reject(sequence);
        restartSequence();
        note(now, "the 0x21 of sequence %u delayed to %u", unsigned(sequence), unsigned(now + delayMs));
        delayed.push_back({now + delayMs, std::move(rejected)});
    }

    void walk(uint32_t now, const uint8_t* data, size_t size, Messages& out) {
        if (size < kWalkBytes) {
            note(now, "a walk request cut at %zu bytes: skipped", size);
            return;
        }
        ByteReader r(data, size);
        r.skip(1);
        const uint8_t code = r.u8(), sequence = r.u8();
        const uint32_t key = r.u32be();
        keys.push_back(key);
        const uint8_t direction = code & 7;
        const bool run = (code & 0x80) != 0;
        if (waitingForZero) {
            if (sequence != 0) {
                note(now, "walk sequence %u direction %u dropped: sequence 0 expected after a position",
                     unsigned(sequence), unsigned(direction));
                return;
            }
            waitingForZero = false;
            expected = 0;
        }
        if (sequence != expected) {
            note(now, "walk sequence %u direction %u rejected: sequence %u expected; 0x21 at %d,%d,%d",
                 unsigned(sequence), unsigned(direction), unsigned(expected), x, y, z);
            rejectStep(now, sequence, out);
            return;
        }
        expected = NextSequence(sequence);
        if (direction != facing) {
            facing = direction;
            note(now, "walk sequence %u: a turn to %u", unsigned(sequence), unsigned(direction));
            sendAck(now, sequence, out);
            return;
        }
        int32_t nx = 0, ny = 0, nz = 0;
        const bool open = model.Step(x, y, z, direction, ghost(), &nx, &ny, &nz);
        const bool doorway = script.closedDoorway && nx == forge::kDoorwayX && ny == forge::kCourseWallY;
        if (!open || doorway) {
            note(now, "walk sequence %u direction %u from %d,%d,%d rejected: %s; 0x21", unsigned(sequence),
                 unsigned(direction), x, y, z,
                 doorway           ? "the doorway is closed (the script)"
                 : (direction & 1) ? "the cell or a side cell is blocked"
                                   : "the cell is blocked");
            if (doorway && script.doorwayRejectMs)
                rejectStepLater(now, sequence, script.doorwayRejectMs, out);
            else
                rejectStep(now, sequence, out);
            return;
        }
        x = nx, y = ny, z = nz;
        note(now, "walk sequence %u direction %u%s: moved to %d,%d,%d", unsigned(sequence), unsigned(direction),
             run ? " running" : "", x, y, z);
        sendAck(now, sequence, out);
        updateView(now, out);
        if (script.teleporter && x == kTeleporterX && y == kTeleporterY) {
            teleport(now, forge::kCourseStartX, forge::kCourseStartY, 0, "the teleporter", out);
            target(now, "after the teleporter", out);
        }
        if (script.targetByStanding && !standingTargetSent) {
            for (const Mobile& mob : mobiles)
                if (mob.m.role == forge::ShardMobileRole::Standing && Distance(mob.m.x, mob.m.y, x, y) <= 1) {
                    standingTargetSent = true;
                    target(now, "the player stands by the standing mobile", out);
                }
        }
    }

    void resync(uint32_t now, Messages& out) {
        restartSequence();
        note(now, "resync requested: 0x20 at %d,%d,%d; sequence 0 expected", x, y, z);
        out.push_back(playerUpdate());
    }

    // A step the server orders: the client takes the next sequence number for it without sending,
    // so the expected number moves on too.
    bool forcedStep(uint32_t now, uint8_t direction, Messages& out) {
        if (unanswered()) {
            note(now, "forced step %u put off: a walk is still unanswered", unsigned(direction));
            return false;
        }
        out.push_back({kMovePlayer, direction});
        // After a position the client's next number is 0: the forced step takes it.
        const uint8_t used = waitingForZero ? 0 : expected;
        waitingForZero = false;
        expected = NextSequence(used);
        if (direction != facing) {
            facing = direction;
            note(now, "forced step: 0x97 turns to %u (sequence %u used)", unsigned(direction), unsigned(used));
            return true;
        }
        int32_t nx = 0, ny = 0, nz = 0;
        if (!model.Step(x, y, z, direction, ghost(), &nx, &ny, &nz)) {
            note(now, "forced step: 0x97 direction %u blocked; 0x20 puts the client back", unsigned(direction));
            restartSequence();
            out.push_back(playerUpdate());
            return true;
        }
        x = nx, y = ny, z = nz;
        note(now, "forced step: 0x97 moves to %d,%d,%d (sequence %u used)", x, y, z, unsigned(used));
        updateView(now, out);
        return true;
    }

    // ---- the world's own messages --------------------------------------------------------------
    void target(uint32_t now, const char* why, Messages& out) {
        ByteWriter w;
        w.u8(kTarget);
        w.u8(0);
        w.u32be(kTargetCursor);
        w.u8(1);
        w.zeros(kTargetBytes - w.size());
        out.push_back(w.take());
        note(now, "target request 0x6C cursor 0x%08X flag 1 (%s)", unsigned(kTargetCursor), why);
    }

    void multiTarget(uint32_t now, Messages& out) {
        ByteWriter w;
        w.u8(kMultiTarget);
        w.u8(1);
        w.u32be(kMultiCursor);
        w.zeros(12);
        w.u16be(kMultiId);
        w.u16be(0);
        w.u16be(0);
        w.u16be(0);
        out.push_back(w.take());
        note(now, "multi target 0x99 cursor 0x%08X multi %u", unsigned(kMultiCursor), unsigned(kMultiId));
    }

    void objectList(uint32_t now, Messages& out) {
        ByteWriter w = Variable(kTargetObjectList);
        w.u8(1);
        w.u32be(kListCursor);
        w.u16be(0), w.u16be(0), w.u16be(0);
        const uint16_t entries[][5] = {{forge::kFloorGraphic, 0, 0, 0, 0}, {forge::kWallGraphic, 1, 0, 0, 0}};
        w.u16be(2);
        for (const auto& e : entries)
            for (uint16_t v : e) w.u16be(v);
        out.push_back(Finish(w));
        note(now, "object list target 0xB4 cursor 0x%08X with 2 entries", unsigned(kListCursor));
    }

    void targetReply(uint32_t now, const uint8_t* data, size_t size, Messages& out) {
        if (size < kTargetBytes) {
            note(now, "a target reply cut at %zu bytes: skipped", size);
            return;
        }
        ByteReader r(data, size);
        r.skip(1);
        const uint8_t type = r.u8();
        const uint32_t cursor = r.u32be();
        const uint8_t flag = r.u8();
        const uint32_t picked = r.u32be();
        const uint16_t tx = r.u16be(), ty = r.u16be(), tz = r.u16be(), graphic = r.u16be();
        if (tx == 0xFFFF && ty == 0xFFFF && picked == 0)
            note(now, "target reply: cancelled (cursor 0x%08X flag %u)", unsigned(cursor), unsigned(flag));
        else if (type == 0)
            note(now, "target reply: object 0x%08X at %u,%u,%d graphic %u (cursor 0x%08X flag %u)", unsigned(picked),
                 unsigned(tx), unsigned(ty), int(int16_t(tz)), unsigned(graphic), unsigned(cursor), unsigned(flag));
        else
            note(now, "target reply: %s at %u,%u,%d graphic %u (cursor 0x%08X flag %u)", graphic ? "static" : "land",
                 unsigned(tx), unsigned(ty), int(int16_t(tz)), unsigned(graphic), unsigned(cursor), unsigned(flag));
        // The target script goes on through its three requests.
        if (script.targetAt) {
            ++targetReplies;
            if (targetReplies == 1) multiTarget(now, out);
            if (targetReplies == 2) objectList(now, out);
        }
    }

    void follow(uint32_t now, bool on, Messages& out) {
        const Mobile* standing = nullptr;
        for (const Mobile& mob : mobiles)
            if (mob.m.role == forge::ShardMobileRole::Standing) standing = &mob;
        ByteWriter w;
        w.u8(kFollow);
        w.u32be(on ? serial : 0);
        w.u32be(on && standing ? standing->m.serial : 0);
        out.push_back(w.take());
        note(now, on ? "0x15: the player follows the standing mobile" : "0x15 with 0: following ends");
    }

    void pathfind(uint32_t now, Messages& out) {
        // Beyond the course's wall from the start.
        const int32_t gx = forge::kCourseLeft + 4, gy = forge::kCourseWallY - 2;
        for (int32_t i = 0; i < kPathfindRequests; ++i) {
            ByteWriter w;
            w.u8(kPathfind);
            w.u16be(static_cast<uint16_t>(gx));
            w.u16be(static_cast<uint16_t>(gy));
            w.u16be(0);
            out.push_back(w.take());
        }
        note(now, "%d path requests 0x38 to %d,%d,0 (one in 19 acts)", kPathfindRequests, gx, gy);
    }

    void death(uint32_t now, Messages& out) {
        for (Mobile& mob : mobiles) {
            if (mob.m.role != forge::ShardMobileRole::Dying || mob.dead) continue;
            mob.dead = true;
            const forge::ShardWorldMobile& m = mob.m;
            ByteWriter w;
            w.u8(kDeathAnimation);
            w.u32be(m.serial);
            w.u32be(forge::kCorpseSerial);
            w.u32be(0);
            out.push_back(w.take());
            forge::ShardWorldItem corpse;
            corpse.serial = forge::kCorpseSerial;
            corpse.graphic = forge::kCorpseGraphic;
            corpse.amount = m.body;
            corpse.x = m.x, corpse.y = m.y, corpse.z = m.z;
            out.push_back(worldItem(corpse));
            ByteWriter c = Variable(kCorpseEquipment);
            c.u32be(forge::kCorpseSerial);
            for (const forge::ShardWornItem& worn : m.worn) {
                c.u8(worn.layer);
                c.u32be(worn.serial);
            }
            c.u8(0);
            out.push_back(Finish(c));
            out.push_back(serialMessage(kDeleteObject, m.serial));
            known.erase(m.serial);
            known.insert(forge::kCorpseSerial);
            items.push_back(corpse);
            note(now, "mobile 0x%08X dies: 0xAF with corpse 0x%08X, the corpse 0x1A, 0x89 with %zu layers, 0x1D",
                 unsigned(m.serial), unsigned(forge::kCorpseSerial), m.worn.size());
            setObstacles();
        }
    }

    void light(uint32_t now, Messages& out) {
        out.push_back({kPersonalLight, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                       uint8_t(serial), kPersonalLightLevel});
        note(now, "0x4E: the player's personal light %u", unsigned(kPersonalLightLevel));
    }

    void patrol(uint32_t now, Messages& out) {
        for (Mobile& mob : mobiles) {
            if (mob.m.role != forge::ShardMobileRole::Patroller || mob.dead || loop.empty()) continue;
            const auto [nx, ny] = loop[loopAt];
            loopAt = (loopAt + 1) % loop.size();
            mob.m.direction = DirectionOf(nx - mob.m.x, ny - mob.m.y);
            mob.m.x = nx, mob.m.y = ny;
            const bool isKnown = known.count(mob.m.serial) != 0;
            if (isKnown && Distance(nx, ny, x, y) <= kViewRange) {
                out.push_back(mobileMoving(mob.m));
                note(now, "patroller steps to %d,%d facing %u: 0x77", nx, ny, unsigned(mob.m.direction));
            }
            updateView(now, out);
        }
        setObstacles();
    }

    // The world's parts (WorldPieces), built once the player's place is known.
    void compose(const forge::ShardDescription& shard) {
        if (script.pieces.items) {
            itemModel =
                std::make_unique<ItemModel>(serial, forge::kCourseStartX, forge::kCourseStartY,
                                            [this](const std::string& line) { note(lastNow, "%s", line.c_str()); });
        }
        if (script.pieces.speech) {
            ShardSpeaker player{serial, body, shard.characters.empty() ? "Player" : shard.characters[0].name};
            ShardSpeaker speaker;
            for (const Mobile& mob : mobiles)
                if (mob.m.role == forge::ShardMobileRole::Standing)
                    speaker = {mob.m.serial, mob.m.body, forge::kSpeakerName};
            speech = std::make_unique<ShardSpeech>(player, speaker);
        }
        if (script.pieces.chat) chat = std::make_unique<ShardChat>();
        if (script.pieces.character) {
            std::vector<uint32_t> others;
            for (const Mobile& mob : mobiles)
                if (mob.m.role == forge::ShardMobileRole::Standing) others.insert(others.begin(), mob.m.serial);
                else others.push_back(mob.m.serial);
            character = std::make_unique<ShardCharacter>(
                serial, shard.characters.empty() ? "Player" : shard.characters[0].name, others);
        }
        if (script.pieces.skills) skills = std::make_unique<ShardSkills>(serial);
        if (script.pieces.audio) {
            uint32_t patroller = 0;
            for (const Mobile& mob : mobiles)
                if (mob.m.role == forge::ShardMobileRole::Patroller) patroller = mob.m.serial;
            audio = std::make_unique<ShardAudio>(serial, patroller);
        }
        if (script.pieces.books)
            books = std::make_unique<CommerceBookModel>(
                serial, shard.characters.empty() ? "Player" : shard.characters[0].name,
                script.pieces.play ? BookSerials{PlayPlaces::kReadBook, PlayPlaces::kWriteBook,
                                                                PlayPlaces::kBoard, PlayPlaces::kPostOffset}
                                   : BookSerials{});
        if (script.pieces.commerce)
            commerce = std::make_unique<CommerceModel>(
                serial, ItemSerials::kBackpack,
                [this](uint32_t item) -> const ShardItem* {
                    if (!itemModel) return nullptr;
                    if (itemModel->held() == item) return itemModel->heldItem();  // lifted, then offered
                    return itemModel->Find(item);
                },
                [this](const std::string& line) { note(lastNow, "%s", line.c_str()); });
        if (script.pieces.dialogs) dialogs = std::make_unique<ShardDialogs>();
        if (script.pieces.play && audio) surroundings = std::make_unique<PlaySurroundings>();
        if (script.pieces.spells) {
            spells = std::make_unique<ShardSpells>(serial, ItemSerials::kBackpack);
            if (itemModel)
                for (const ShardSpells::Carried& c : ShardSpells::CarriedItems()) {
                    ShardItem item;
                    item.serial = c.serial;
                    item.graphic = c.graphic;
                    item.x = c.x;
                    item.y = c.y;
                    item.container = ItemSerials::kBackpack;
                    itemModel->Carry(item);
                }
        }
    }

    void characterLines(uint32_t now, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) note(now, "character: %s", line.c_str());
    }

    // The standing mobile's card, as the answer to the player's card given to it.
    void cardOfStanding(uint32_t now, Messages& out) {
        for (const Mobile& mob : mobiles) {
            if (mob.m.role != forge::ShardMobileRole::Standing) continue;
            out.push_back(GreetingCard(mob.m.serial, kOtherMessengerId));
            note(now, "greeting card of 0x%08X (messenger id %d): 0xBB", unsigned(mob.m.serial), kOtherMessengerId);
            return;
        }
    }

    // The typed "help": a system line per part of the world with its typed commands.
    void help(uint32_t now, Messages& out) {
        const WorldPieces& p = script.pieces;
        const std::vector<std::string> lines = HelpLines({.items = p.items, .speech = p.speech, .chat = p.chat,
                                                          .character = p.character, .skills = p.skills,
                                                          .messenger = p.messenger, .audio = p.audio, .books = p.books,
                                                          .commerce = p.commerce, .dialogs = p.dialogs,
                                                          .spells = p.spells});
        for (const std::string& line : lines)
            out.push_back(ShardSpeech::AsciiSpeech(0xFFFFFFFF, 0xFFFF, 1, forge::kSystemHue, 3, "System", line));
        note(now, "help: %zu lines of typed commands", lines.size());
    }

    // The surroundings commands of the play world's day, through the audio part.
    void surroundingsCommands(uint32_t now, const std::vector<std::string>& commands, Messages& out) {
        for (const std::string& text : commands) {
            std::vector<std::string> lines;
            audio->Command(text, x, y, z, out, lines);
            for (const std::string& line : lines) note(now, "the day: %s", line.c_str());
        }
    }

    // A click on the player or a mobile of the world is answered by its popup help (0xB7).
    void popupHelp(uint32_t now, const uint8_t* data, size_t size, Messages& out) {
        if (size < 5) return;
        const uint32_t clicked = uint32_t(data[1]) << 24 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 8 | data[4];
        bool known = clicked == serial;
        for (const Mobile& mob : mobiles) known = known || mob.m.serial == clicked;
        if (!known) {
            note(now, "name request (0x09) of 0x%08X: no such mobile", unsigned(clicked));
            return;
        }
        out.push_back(ShardChat::PopupHelp(clicked, u"A resident of this place. Click to talk."));
        note(now, "name request (0x09) of 0x%08X: popup help 0xB7 (%zu bytes)", unsigned(clicked), out.back().size());
    }

    // Typed commands: what a script's timed events do, on demand.
    void command(uint32_t now, const std::string& text, Messages& out) {
        if (text == "help") {
            help(now, out);
            return;
        }
        std::string flooded, written;
        if (FloodCommand(text, {serial, ItemSerials::kBackpack, x, y}, out, flooded, written)) {
            note(now, "%s", flooded.c_str());
            afterSend = written;
            return;
        }
        if (commerce && commerce->Command(text, out)) return;
        if (itemModel && itemModel->Command(text, out)) return;
        if (spells) {
            std::vector<std::string> lines;
            const bool taken = spells->Command(text, out, lines);
            for (const std::string& line : lines) note(now, "%s", line.c_str());
            if (taken) return;
        }
        if (character) {
            std::vector<std::string> lines;
            const bool taken = character->Command(text, out, lines);
            characterLines(now, lines);
            if (taken) return;
        }
        if (books) {
            std::vector<std::string> lines;
            const bool taken = books->Command(text, out, lines);
            for (const std::string& line : lines) note(now, "%s", line.c_str());
            if (taken) return;
        }
        if (dialogs) {
            std::vector<std::string> lines;
            const bool taken =
                dialogs->SequenceCommand(text, serial, x, y, z, out, lines) || dialogs->Command(text, out, lines);
            for (const std::string& line : lines) note(now, "dialogs: %s", line.c_str());
            if (taken) return;
        }
        if (skills) {
            std::vector<std::string> lines;
            const bool taken = skills->Command(text, out, lines);
            for (const std::string& line : lines) note(now, "%s", line.c_str());
            if (taken) return;
        }
        if (audio) {
            std::vector<std::string> lines;
            const bool taken = audio->Command(text, x, y, z, out, lines);
            for (const std::string& line : lines) note(now, "%s", line.c_str());
            if (taken) return;
        }
        if (text == "teleport") {
            teleport(now, forge::kCourseStartX, forge::kCourseStartY, 0, "asked for", out);
        } else if (text.rfind("push", 0) == 0) {
            const uint8_t d = text.size() > 5 ? uint8_t((text[5] - '0') & 7) : facing;
            forcedStep(now, d, out);
        } else if (text == "pathfind") {
            pathfind(now, out);
        } else if (text == "follow") {
            follow(now, true, out);
        } else if (text == "unfollow") {
            follow(now, false, out);
        } else if (text == "target") {
            target(now, "asked for", out);
        } else if (text == "multi") {
            multiTarget(now, out);
        } else if (text == "objects") {
            objectList(now, out);
        } else if (text == "die") {
            death(now, out);
        } else if (text == "light") {
            light(now, out);
        } else if (text == "card" && script.pieces.messenger) {
            cardOfStanding(now, out);
        } else {
            note(now, "speech \"%s\": no command", Printable(text).c_str());
        }
    }
};

ShardWorld::ShardWorld(const std::string& installDir, const std::string& script) : s_(std::make_unique<State>()) {
    if (const WorldScript* found = FindScript(script)) {
        s_->script = *found;
    } else {
        s_->script = kScripts[1];
        s_->note(0, "no script \"%s\": at-once", Printable(script).c_str());
    }
    std::string error;
    s_->modelOpen = s_->model.Open(installDir, &error);
    if (!s_->modelOpen) s_->note(0, "walk model: %s (every step is refused)", error.c_str());
    forge::ShardDescription shard;
    if (!LoadShardDescription(installDir + "/" + forge::kShardDescriptionFile, shard)) shard = forge::ForgedShard();
    s_->serial = shard.entry.serial;
    s_->body = shard.entry.body;
    s_->x = shard.entry.x, s_->y = shard.entry.y, s_->z = shard.entry.z;
    s_->facing = shard.entry.direction & 7;
    s_->items = forge::ForgedWorldItems();
    for (const forge::ShardWorldMobile& m : forge::ForgedWorldMobiles()) s_->mobiles.push_back({m, false});
    s_->loop = forge::PatrolLoop();
    s_->setObstacles();
    s_->compose(shard);
    s_->note(0, "script %s; the player 0x%08X at %d,%d,%d facing %u", s_->script.name, unsigned(s_->serial), s_->x,
             s_->y, s_->z, unsigned(s_->facing));
}

ShardWorld::~ShardWorld() = default;

void ShardWorld::SetStart(int32_t x, int32_t y) {
    s_->startX = x;
    s_->startY = y;
}

std::vector<std::vector<uint8_t>> ShardWorld::Enter(uint32_t now) {
    Messages out;
    s_->entered = true;
    s_->enteredAt = now;
    s_->nextPatrol = now + kPatrolStepMs;
    s_->teleport(now, s_->startX, s_->startY, 0, "onto the course after entering", out);
    if (s_->script.teleporter) s_->light(now, out);
    s_->lastNow = now;
    if (s_->itemModel)
        for (Message& m : s_->itemModel->Enter(s_->x, s_->y, static_cast<int8_t>(s_->z), s_->body, s_->facing))
            out.push_back(std::move(m));
    const bool play = s_->script.pieces.play;
    if (s_->commerce)
        for (Message& m : s_->commerce->Enter(play ? PlayPlaces::kMarketX : s_->x, play ? PlayPlaces::kMarketY : s_->y))
            out.push_back(std::move(m));
    if (s_->character) {
        // Beside the items part the player keeps its backpack: the character's satchel on the
        // same layer would take its place (and the backpack's macro would open the satchel).
        constexpr size_t kWornLayer = 8;  // of 0x2E
        for (Message& m : s_->character->Enter())
            if (!s_->itemModel || m.size() <= kWornLayer || m[kWornLayer] != forge::kBackpackLayer)
                out.push_back(std::move(m));
        s_->note(now, "character: the player dressed in the character wearables (0x2E)");
    }
    if (s_->books) {
        for (Message& m : s_->books->Enter(play ? PlayPlaces::kLibraryX : s_->x, play ? PlayPlaces::kLibraryY : s_->y))
            out.push_back(std::move(m));
        s_->note(now, "books: the read-only book, the writable book and the board on the ground (0x1A)");
    }
    if (s_->spells) {
        std::vector<std::string> lines;
        for (Message& m : s_->spells->Enter(lines)) out.push_back(std::move(m));
        for (const std::string& line : lines) s_->note(now, "%s", line.c_str());
    }
    if (s_->script.pieces.messenger && !s_->script.pieces.cardBeforeEntry) {
        out.push_back(GreetingCard(s_->serial, forge::kMessengerUserId));
        s_->note(now, "the player's greeting card (messenger id %d): 0xBB", forge::kMessengerUserId);
    }
    if (s_->surroundings) s_->surroundingsCommands(now, s_->surroundings->Enter(now), out);
    if (play && s_->speech) {
        std::vector<std::string> lines;
        for (Message& m : s_->speech->Answer("tip", lines)) out.push_back(std::move(m));
        for (const std::string& line : lines) s_->note(now, "a tip at entry: %s", line.c_str());
    }
    return out;
}

std::vector<std::vector<uint8_t>> ShardWorld::Receive(const uint8_t* data, size_t size, uint32_t now) {
    Messages out;
    if (!data || size == 0) return out;
    State& s = *s_;
    s.lastNow = now;
    if (s.books) {
        std::vector<std::string> lines;
        const bool taken = s.books->Receive(data, size, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
        if (taken) return out;
    }
    if (s.commerce && s.commerce->Receive(data, size, out)) return out;
    if (s.spells) {
        std::vector<std::string> lines;
        const bool taken = s.spells->Receive(data, size, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
        if (taken) return out;
    }
    if (s.itemModel && ItemModel::Handles(data[0])) return s.itemModel->Receive(data, size, s.x, s.y);
    if (s.skills) {
        std::vector<std::string> lines;
        const bool taken = s.skills->Receive(data, size, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
        if (taken) return out;
    }
    if (s.dialogs) {
        std::vector<std::string> lines;
        const bool taken = s.dialogs->Receive(data, size, out, lines);
        for (const std::string& line : lines) s.note(now, "dialogs: %s", line.c_str());
        if (taken) return out;
    }
    if (s.script.pieces.messenger && data[0] == kGreetingCard) {
        // The player gave a mobile its card: the mobile's card comes back.
        if (size < 9) {
            s.note(now, "a greeting card cut at %zu bytes: skipped", size);
            return out;
        }
        s.note(now, "the player gave a greeting card to 0x%02X%02X%02X%02X", data[1], data[2], data[3], data[4]);
        s.cardOfStanding(now, out);
        return out;
    }
    if (s.speech) {
        std::vector<std::string> lines;
        const bool taken = s.speech->Receive(data, size, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
        if (taken) {
            for (const Message& m : out) {
                const std::string sent = DescribeServerSpeech(m);
                if (!sent.empty()) s.note(now, "sent %s", sent.c_str());
            }
            // A typed line that the speaker does not answer (only its echo went out) goes on to
            // the commands of the world and its other parts.
            const bool typed = data[0] == kTalk || data[0] == kUnicodeTalk;
            if (!typed || out.size() != 1) return out;
        }
    }
    if (s.chat) {
        std::vector<std::string> lines;
        const bool taken = s.chat->Receive(data, size, now, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
        if (taken) return out;
        // The play world answers a click by the world's own name request answer (below).
        if (data[0] == kClick && !s.script.pieces.play) {
            s.popupHelp(now, data, size, out);
            return out;
        }
    }
    if (s.character) {
        std::vector<std::string> lines;
        const bool taken = s.character->Receive(data, size, out, lines);
        s.characterLines(now, lines);
        if (taken) return out;
    }
    switch (data[0]) {
        case kWalkRequest:
            s.walk(now, data, size, out);
            break;
        case kMoveAck:
            if (size < kResyncBytes) {
                s.note(now, "a resync request cut at %zu bytes: skipped", size);
                break;
            }
            s.resync(now, out);
            break;
        case kTarget:
            s.targetReply(now, data, size, out);
            break;
        case kTalk:
        case kUnicodeTalk: {
            SpeechMessage speech;
            if (!DecodeSpeechMessage(std::vector<uint8_t>(data, data + size), &speech)) {
                s.note(now, "speech 0x%02X cut short: skipped", data[0]);
                break;
            }
            std::string text = speech.text;
            if (data[0] == kUnicodeTalk) {
                text.clear();
                for (char16_t u : speech.units) text.push_back(u < 0x80 ? char(u) : '?');
            }
            s.command(now, text, out);
            break;
        }
        case kClick: {
            if (size < 5) {
                s.note(now, "name request (0x09) cut at %zu bytes: skipped", size);
                break;
            }
            std::vector<uint32_t> serials;
            for (const State::Mobile& mob : s.mobiles)
                if (!mob.dead) serials.push_back(mob.m.serial);
            std::string line;
            for (auto& m : AnswerNameRequest(uint32_t(data[1]) << 24 | data[2] << 16 | data[3] << 8 | data[4], serials,
                                             line))
                out.push_back(std::move(m));
            s.note(now, "%s", line.c_str());
            break;
        }
        default:
            break;
    }
    return out;
}

std::vector<std::vector<uint8_t>> ShardWorld::Tick(uint32_t now) {
    Messages out;
    State& s = *s_;
    if (!s.entered) return out;
    // Delayed acks in order of their requests (each is due no earlier than the one before).
    while (!s.delayed.empty() && int32_t(now - s.delayed.front().due) >= 0) {
        s.note(now, "delayed %s of sequence %u sent", s.delayed.front().message[0] == kMoveReject ? "0x21" : "ack",
               unsigned(s.delayed.front().message[1]));
        out.push_back(std::move(s.delayed.front().message));
        s.delayed.erase(s.delayed.begin());
    }
    if (!s.held.empty() && now - s.heldSince >= s.script.holdMs) s.releaseHeld(now, "the hold ended", out);
    if (s.script.patrol && int32_t(now - s.nextPatrol) >= 0) {
        s.nextPatrol = now + kPatrolStepMs;
        s.patrol(now, out);
    }
    const uint32_t since = now - s.enteredAt;
    auto due = [&](const char* event, uint32_t at) { return at && since >= at && !s.done.count(event); };
    auto run = [&](const char* event, uint32_t at, auto action) {
        if (due(event, at) && action()) s.done.insert(event);
    };
    // A forced step waits while a walk is unanswered, then goes at the next tick.
    run("forced turn", s.script.forcedAt, [&] { return s.forcedStep(now, uint8_t((s.facing + 2) & 7), out); });
    if (s.done.count("forced turn"))
        run("forced move", s.script.forcedAt * 2, [&] { return s.forcedStep(now, s.facing, out); });
    auto once = [&](const char* event, uint32_t at, auto action) {
        run(event, at, [&] {
            action();
            return true;
        });
    };
    once("pathfind", s.script.pathfindAt, [&] { s.pathfind(now, out); });
    once("follow", s.script.followAt, [&] { s.follow(now, true, out); });
    once("target", s.script.targetAt, [&] { s.target(now, "the script", out); });
    once("death", s.script.deathAt, [&] { s.death(now, out); });
    if (s.script.pieces.messenger && s.entered && !s.secondCardSent && now - s.enteredAt >= kSecondCardMs) {
        s.secondCardSent = true;
        out.push_back(GreetingCard(s.serial, forge::kMessengerUserId + 1));
        s.note(now, "a second greeting card of the player (messenger id %d): 0xBB", forge::kMessengerUserId + 1);
    }
    if (s.chat) {
        std::vector<std::string> lines;
        s.chat->Tick(now, out, lines);
        for (const std::string& line : lines) s.note(now, "%s", line.c_str());
    }
    if (s.surroundings) s.surroundingsCommands(now, s.surroundings->Tick(now), out);
    return out;
}

const std::vector<std::string>& ShardWorld::Log() const { return s_->log; }
void ShardWorld::SetLogFile(const std::string& path) { s_->logFile = path; }

std::string ShardWorld::TakeAfterSend() { return std::exchange(s_->afterSend, {}); }

void ShardWorld::Note(uint32_t now, const std::string& line) { s_->note(now, "%s", line.c_str()); }
int32_t ShardWorld::playerX() const { return s_->x; }
int32_t ShardWorld::playerY() const { return s_->y; }
int32_t ShardWorld::playerZ() const { return s_->z; }
uint8_t ShardWorld::facing() const { return s_->facing; }
uint8_t ShardWorld::expectedSequence() const { return s_->expected; }
const std::vector<uint32_t>& ShardWorld::walkKeys() const { return s_->keys; }
uint32_t ShardWorld::playerSerial() const { return s_->serial; }

}  // namespace testshard
