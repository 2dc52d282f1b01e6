/*
 * Plays the login server and then the game server of a test shard as one state machine: onMessage
 * hands a client message to a handler, and the handler returns the steps to run, normally ending
 * in next(), which arms the wait for the following message. A phase flag, set at the relay and
 * cleared at a close, decides which half answers. After the entry the game half expects a status
 * request, then the client version; complete() then ends the login and may start a ShardWorld,
 * which receives the messages not settled here. The chosen variant and the accounts' states select
 * the answers, and input that breaks a checked rule becomes a Fail step. The step log, key byte
 * and character tables are shared with reading threads under one mutex.
 */
#include "testshard/login_road_server.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "forge/world_files.h"
#include "platform/tcp_socket.h"
#include "testshard/login_replies.h"
#include "testshard/shard_description.h"

namespace testshard {

namespace {

constexpr const char* kLanguageCode = "enu";
// The request type that the first status request after an entry must carry.
constexpr uint8_t kSkillListStatus = 5;
constexpr uint8_t kUnknownServerError = 3;  // 0x53: "could not attach to the game server"
// The refusal reason for a deletion that names a slot without a character.
constexpr uint8_t kNoSuchCharacter = 1;  // 0x85

// One row of the name table. With takesValue the name must be followed by "-N"; with closes it may
// also end in "-unlistened".
struct NamedScript {
    const char* name;
    RoadScript script;
    bool takesValue;
    bool closes;
};

// ParseRoadScript tries the rows in order and gives up at the first valued row whose name fits but
// whose number does not. A valued name that extends another one by a dash must therefore stand
// before it: "refuse-all-3" would be read by the "refuse" row as the bad number "all-3".
constexpr NamedScript kScripts[] = {
    {"road", RoadScript::Road, false, false},
    {"refuse", RoadScript::Refuse, true, false},
    {"no-servers", RoadScript::NoServers, false, false},
    {"error-login", RoadScript::ErrorAtLogin, true, false},
    {"error-play", RoadScript::ErrorAtPlay, true, false},
    {"delete-refused", RoadScript::DeleteRefused, true, false},
    {"old-list", RoadScript::OldList, false, false},
    {"relay-self", RoadScript::RelaySelf, false, false},
    {"close-after-login", RoadScript::CloseAfterLogin, false, true},
    {"close-after-list", RoadScript::CloseAfterList, false, true},
    {"close-at-relay", RoadScript::CloseAtRelay, false, true},
    {"close-at-play", RoadScript::CloseAtPlay, false, true},
};

constexpr std::string_view kUnlistened = "-unlistened";

// Turns a loose character list into a table indexed by slot, always kCharacterSlots long. A
// character with a slot outside the table is left out, a vacant slot keeps an empty name (the play
// request is checked against that), and of two characters in one slot the later one wins.
std::vector<CharacterEntry> Slots(const std::vector<forge::ShardCharacter>& characters) {
    std::vector<CharacterEntry> slots(kCharacterSlots);
    for (const forge::ShardCharacter& c : characters)
        if (c.slot >= 0 && c.slot < kCharacterSlots) slots[c.slot] = {c.name, c.password};
    return slots;
}

std::vector<CityEntry> Cities(const std::vector<forge::ShardCity>& cities) {
    std::vector<CityEntry> out;
    for (const forge::ShardCity& c : cities) out.push_back({c.index, c.name, c.area});
    return out;
}

// A port on the game address that nothing listens on: opened, read, closed.
uint16_t ClosedPort() {
    platform::TcpListener probe;
    // Port 0 lets the system pick a free port. If even that fails, port 1 stands in for the closed
    // port.
    if (!probe.listen({platform::kLoopback, 0})) return 1;
    const uint16_t port = probe.port();
    probe.close();
    return port;
}

}  // namespace

// Strips the "-unlistened" ending first, then matches the rest against the table:
// "close-at-play-unlistened" gives CloseAtPlay with closeListener set, "refuse-3" gives Refuse
// with value 3. Any name that fits no row gives nullopt.
std::optional<RoadVariant> ParseRoadScript(std::string_view name) {
    RoadVariant v;
    // The strict size comparison keeps a bare "-unlistened" from being cut down to an empty name.
    if (name.size() > kUnlistened.size() && name.substr(name.size() - kUnlistened.size()) == kUnlistened) {
        v.closeListener = true;
        name.remove_suffix(kUnlistened.size());
    }
    for (const NamedScript& s : kScripts) {
        const std::string_view base = s.name;
        // Only the closing scripts accept the ending, so "road-unlistened" matches nothing.
        if (v.closeListener && !s.closes) continue;
        if (!s.takesValue) {
            if (name != base) continue;
            v.script = s.script;
            return v;
        }
        // At least one character must follow the dash: "refuse-" has 7 characters, which is 6 + 1,
        // and is passed over. The size test comes first because it also keeps the index of the
        // dash inside the name.
        if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '-') continue;
        const std::string_view digits = name.substr(base.size() + 1);
        int value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is no digit, so the end must be compared as
        // well: "refuse-3x" parses 3 but is rejected. It also accepts a minus sign, hence the
        // lower bound. The upper bound is 255 because the value is sent as a single byte.
        if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 255) return std::nullopt;
        v.script = s.script;
        v.value = value;
        return v;
    }
    return std::nullopt;
}

// A valued script is listed with a literal "-N", which is a pattern and does not parse until a
// number replaces the N. A closing script gives two names, without and with the "-unlistened"
// ending.
std::vector<std::string> RoadScriptNames() {
    std::vector<std::string> names;
    for (const NamedScript& s : kScripts) {
        names.push_back(std::string(s.name) + (s.takesValue ? "-N" : ""));
        if (s.closes) names.push_back(std::string(s.name) + std::string(kUnlistened));
    }
    return names;
}

// Draws the run's values from the seeded generator and, for a creation run, extends the shard's
// data before any client comes.
LoginRoadServer::LoginRoadServer(forge::ShardDescription shard, RoadOptions options)
    : shard_(std::move(shard)), options_(options), random_(options.randomSeed) {
    // The order of the draws matters: relay key, assist value, then one key byte for each server
    // list. Moving or adding a draw changes what a given seed produces. Setting the low bit keeps
    // the relay key from being 0.
    relayKey_ = static_cast<uint32_t>(random_()) | 1u;
    assistValue_ = static_cast<uint32_t>(random_());
    closedPort_ = ClosedPort();
    // Deletions work on this copy, so shard_.characters stays as the description gave it.
    characters_ = shard_.characters;
    if (options_.creation) {
        for (const forge::ShardAccount& a : CreationAccounts()) {
            shard_.accounts.push_back(a);
            // Each creation account gets a character list of its own; accountCharacters() prefers
            // it to the shared one.
            creationCharacters_[a.name] = CreationCharacters(a.name);
        }
        // The creation cities replace the shard's list rather than extend it. create() later looks
        // up the start cell by a city's position in this list, so its order counts.
        shard_.cities = CreationCities(options_.creation->twoCities);
    }
}

// Returns a copy taken under the lock, so a caller may keep it and call step() freely. An account
// without its own list sees the shared characters_.
std::vector<forge::ShardCharacter> LoginRoadServer::accountCharacters() const {
    std::lock_guard<std::mutex> g(mutex_);
    if (auto it = creationCharacters_.find(account_); it != creationCharacters_.end()) return it->second;
    return characters_;
}

// Only the first accept and the first wait are fixed here; the rest of the run comes from the
// steps the handlers return. Those handlers hold a pointer to this object.
ShardScript LoginRoadServer::script() {
    ShardScript s;
    s.push_back(Accept(options_.acceptTimeoutMs));
    s.push_back(next());
    return s;
}

std::vector<std::string> LoginRoadServer::steps() const {
    std::lock_guard<std::mutex> g(mutex_);
    return steps_;
}

std::optional<uint8_t> LoginRoadServer::lastKeyByte() const {
    std::lock_guard<std::mutex> g(mutex_);
    return keyByte_;
}

std::vector<forge::ShardCharacter> LoginRoadServer::characters() const {
    std::lock_guard<std::mutex> g(mutex_);
    return characters_;
}

// Formats into a fixed buffer, so a line longer than 255 characters is cut, in the report log and
// in steps_ alike.
void LoginRoadServer::step(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    MVReport::message("testshard: road: %s\n", text);
    // The mutex is not recursive: a caller that already holds mutex_ must release it before it
    // logs a step.
    std::lock_guard<std::mutex> g(mutex_);
    steps_.push_back(text);
}

// Chooses the kind of wait from the state at the moment of the call, so a handler must create or
// reset world_ and linkWait_ before calling it. With either one present the wait also ticks every
// kWorldTickMs; without them it is a plain wait limited by idleTimeoutMs.
ShardStep LoginRoadServer::next() {
    if (world_ || linkWait_)
        return ReactOrTick([this](const ShardMessage& m) { return onMessage(m); }, [this] { return onClosed(); },
                           [this] { return tick(); }, kWorldTickMs);
    return React([this](const ShardMessage& m) { return onMessage(m); }, [this] { return onClosed(); },
                 options_.idleTimeoutMs);
}

uint32_t LoginRoadServer::now() const {
    if (options_.clock) return options_.clock();
    // Counted from this object's construction. The 32-bit value wraps after about 49.7 days.
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
}

void LoginRoadServer::AddSend(std::vector<ShardStep>& steps, const std::vector<std::vector<uint8_t>>& messages) {
    // Sized once: a flood's tens of megabytes are copied once, not again at each growth.
    size_t total = 0;
    for (const std::vector<uint8_t>& m : messages) total += m.size();
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    for (const std::vector<uint8_t>& m : messages) bytes.insert(bytes.end(), m.begin(), m.end());
    // Leaving the step list untouched when there are no bytes is what lets SendWorldAnswer tell
    // that nothing was sent.
    if (!bytes.empty()) steps.push_back(Send(std::move(bytes)));
}

void LoginRoadServer::SendWorldAnswer(std::vector<ShardStep>& steps, const ShardMessage& m) {
    // The size before the world answers shows afterwards whether a Send was added.
    const size_t before = steps.size();
    AddSend(steps, world_->Receive(m.bytes.data(), m.bytes.size(), now()));
    std::string line = world_->TakeAfterSend();
    // Without a Send there is no completion to hang the line on, so the line is dropped.
    if (line.empty() || steps.size() == before) return;
    // The last step is the Send just added. Its callback runs later, when onClosed() may already
    // have destroyed the world, so it tests world_ again and holds its own copy of the line.
    steps.back().onSent = [this, line] {
        if (world_) world_->Note(now(), line);
    };
}

// Reached either straight from the client version or from tick() once the link wait is over. The
// completion and both version requests are queued ahead of the world's first messages.
std::vector<ShardStep> LoginRoadServer::complete() {
    step("login complete; asking for both versions");
    std::vector<ShardStep> steps{Send(BuildLoginComplete()), Send(BuildClientVersionRequest()),
                                 Send(BuildAssistVersionRequest(assistValue_))};
    if (!options_.worldScript.empty()) {
        step("the world \"%s\" begins", Printable(options_.worldScript).c_str());
        world_ = std::make_unique<ShardWorld>(options_.installDir, options_.worldScript);
        // The log file and the start cell are set before Enter(), which produces the world's
        // opening messages.
        if (!options_.worldLogPath.empty()) world_->SetLogFile(options_.worldLogPath);
        // Set only by a character creation; otherwise the world keeps its own start.
        if (worldStart_) world_->SetStart(worldStart_->first, worldStart_->second);
        AddSend(steps, world_->Enter(now()));
    }
    // Called last, because a world created above makes this wait a ticking one.
    steps.push_back(next());
    return steps;
}

// Serves two uses of the ticking wait: polling for the messenger link before the login completes,
// and driving the world after it. They do not overlap on the way in, since the world is created by
// complete(), which runs only when the link wait has ended.
std::vector<ShardStep> LoginRoadServer::tick() {
    // Ready() also turns true when the time limit has passed; timedOut() tells the two cases apart
    // for the log.
    if (linkWait_ && linkWait_->Ready(now())) {
        step(linkWait_->timedOut() ? "no messenger link within the limit: the login completes without it"
                                   : "the messenger link is up");
        // Cleared before complete(), whose next() would otherwise go on ticking for a wait that is
        // over.
        linkWait_.reset();
        return complete();
    }
    std::vector<ShardStep> steps;
    if (world_) AddSend(steps, world_->Tick(now()));
    steps.push_back(next());
    return steps;
}

// Drops what belongs to the connection and waits for another client. The accepted account, the
// chosen server, the character lists and a creation's start cell are kept for the rest of the run.
std::vector<ShardStep> LoginRoadServer::onClosed() {
    step("the client closed the %s connection", gamePhase_ ? "game" : "login");
    gamePhase_ = false;
    // With these cleared, the status and version checks stay off until the next entry.
    entered_ = statusSeen_ = versionSeen_ = cardBeforeEntry_ = false;
    linkWait_.reset();
    world_.reset();
    return {AcceptIfComes(options_.reconnectTimeoutMs), next()};
}

// Closes the connection from the server's side. closedOnce_ makes the close variants act a single
// time, so a client that connects again gets past that point.
std::vector<ShardStep> LoginRoadServer::closeHere(const char* where) {
    closedOnce_ = true;
    step("closing the connection %s%s", where, options_.variant.closeListener ? ", and the login listener" : "");
    gamePhase_ = false;
    // No next() follows here: with the login listener closed there is no further client to wait
    // for.
    if (options_.variant.closeListener) return {Close(), CloseListener()};
    return {Close(), AcceptIfComes(options_.reconnectTimeoutMs), next()};
}

std::vector<ShardStep> LoginRoadServer::onMessage(const ShardMessage& m) {
    std::vector<ShardStep> steps = common(m);
    // An empty list from common() means "not handled". A message that needs no answer must still
    // return next() there, or it would be handled a second time below.
    if (!steps.empty()) return steps;
    return gamePhase_ ? game(m) : login(m);
}

// What either server answers at any time.
std::vector<ShardStep> LoginRoadServer::common(const ShardMessage& m) {
    switch (m.id()) {
        case kMsgPing:
            // A ping without its second byte is echoed as 0.
            step("ping 0x%02X echoed", m.bytes.size() > 1 ? m.bytes[1] : 0);
            return {Send(BuildPingReply(m.bytes.size() > 1 ? m.bytes[1] : 0)), next()};
        case kMsgDisconnect:
            step(IsDisconnect(m.bytes) ? "disconnect received" : "a malformed disconnect received");
            // Only recorded; the connection's state is reset when the close itself arrives in
            // onClosed().
            return {next()};
        case kMsgSystemInfo:
            step("system information received (%zu bytes)", m.bytes.size());
            return {next()};
        case kMsgAssistVersion: {
            auto v = ReadAssistVersion(m.bytes);
            // The value was drawn once for the run and sent by complete(), so a reply with another
            // value does not belong to that request.
            if (!v || v->value != assistValue_) return {Fail("the assist version does not echo the request's value")};
            step("assist version \"%s\"", Printable(v->version).c_str());
            return {next()};
        }
        default:
            break;
    }
    return {};
}

std::vector<uint8_t> LoginRoadServer::serverList() {
    // A fresh key byte, never the one of the last list.
    uint8_t key = static_cast<uint8_t>(random_());
    {
        // The lock covers only the key byte and ends before step() and characters(), which take
        // the same mutex.
        std::lock_guard<std::mutex> g(mutex_);
        // A repeated draw moves on by one and wraps from 255 to 0, so two lists in a row always
        // differ and a login that carries an outdated byte shows up.
        if (keyByte_ && key == *keyByte_) key = static_cast<uint8_t>(key + 1);
        keyByte_ = key;
    }
    if (options_.variant.script == RoadScript::OldList) {
        std::vector<OldServerEntry> servers;
        // The older list has room for one byte of the id: 0x0102 goes out as 0x02. login() undoes
        // this when the choice comes back.
        for (const forge::ShardServer& v : shard_.servers) servers.push_back({static_cast<uint8_t>(v.id), v.name});
        step("sending the combined list 0x81 with %zu servers", servers.size());
        return BuildCharacterServerList(key, Slots(characters()), servers, Cities(shard_.cities));
    }
    std::vector<ServerListEntry> servers;
    // With NoServers the vector stays empty and a list of 0 servers is still sent.
    if (options_.variant.script != RoadScript::NoServers)
        for (const forge::ShardServer& v : shard_.servers) servers.push_back({v.id, v.name, v.load, v.zone, v.address});
    step("sending the server list with %zu servers", servers.size());
    return BuildServerList(key, servers);
}

// Handles the account login and the server choice; other messages are logged and left unanswered.
// The variants are tested at fixed points between the checks, and their place decides which checks
// still run.
std::vector<ShardStep> LoginRoadServer::login(const ShardMessage& m) {
    const RoadVariant& variant = options_.variant;
    if (m.id() == kMsgAccountLogin) {
        auto f = ReadAccountLogin(m.bytes);
        if (!f) return {Fail("a short account login")};
        step("account login of \"%s\", key byte %u", Printable(f->account).c_str(), unsigned(f->key));
        // Before the first list there is no byte to compare, so any key passes. A refused login
        // sends no list, which leaves the expected byte as it was.
        if (const std::optional<uint8_t> expected = lastKeyByte(); expected && f->key != *expected)
            return {Fail("the account login does not carry the last server list's key byte")};
        if (variant.script == RoadScript::CloseAfterLogin && !closedOnce_) return closeHere("after the account login");
        // The scripted refusal and error come before the account lookup, so they apply to unknown
        // accounts and wrong passwords too.
        if (variant.script == RoadScript::Refuse) {
            step("refused with reason %d (the script)", variant.value);
            return {Send(BuildLoginRefused(static_cast<uint8_t>(variant.value))), next()};
        }
        if (variant.script == RoadScript::ErrorAtLogin) {
            step("error message %d (the script)", variant.value);
            return {Send(BuildErrorMessage(static_cast<uint8_t>(variant.value))), next()};
        }
        const forge::ShardAccount* account = FindAccount(shard_, f->account);
        // Both cases give the client reason 0; only the step log tells them apart.
        if (!account || !f->password.matches(account->password)) {
            step("refused with reason 0: %s", account ? "the password does not match" : "no such account");
            return {Send(BuildLoginRefused(0)), next()};
        }
        // Tested after the password, so a wrong password on a blocked account is answered with
        // reason 0 and not with the account's state.
        if (account->state != forge::kAccountGood) {
            step("refused with reason %d: the account's state", account->state);
            return {Send(BuildLoginRefused(static_cast<uint8_t>(account->state))), next()};
        }
        // Keeps the name as the shard spells it; the account name in the game login must equal it
        // exactly.
        account_ = account->name;
        std::vector<ShardStep> steps{Send(serverList())};
        if (variant.script == RoadScript::CloseAfterList && !closedOnce_) {
            std::vector<ShardStep> close = closeHere("after the server list");
            // The close steps go after the Send, so the list is queued before the connection ends.
            steps.insert(steps.end(), close.begin(), close.end());
            return steps;
        }
        steps.push_back(next());
        return steps;
    }
    if (m.id() == kMsgSelectServer) {
        auto id = ReadSelectServer(m.bytes);
        if (!id) return {Fail("a short server choice")};
        const forge::ShardServer* server = FindServer(shard_, *id);
        // Under the older list the client knows just the low byte: a choice of 0x02 finds server
        // 0x0102. If several ids share that byte, the last one in the list is taken.
        if (!server && variant.script == RoadScript::OldList)
            for (const forge::ShardServer& v : shard_.servers)
                if ((v.id & 0xFF) == *id) server = &v;
        // account_ is empty until an account login has passed the password and state checks.
        if (account_.empty()) return {Fail("a server chosen before an account login was accepted")};
        if (!server) {
            step("server %u chosen: not listed, error %u", unsigned(*id), unsigned(kUnknownServerError));
            // The connection stays in the login phase, so the client may choose again.
            return {Send(BuildErrorMessage(kUnknownServerError)), next()};
        }
        step("server %u \"%s\" chosen", unsigned(server->id), Printable(server->name).c_str());
        // A creation request is later checked against the low byte of this id.
        chosenServer_ = server->id;
        // Stands before the tests of the server's kind, so the close also replaces the relay of a
        // full or a dead server.
        if (variant.script == RoadScript::CloseAtRelay && !closedOnce_) return closeHere("in place of the relay");
        // For a full or a dead server gamePhase_ stays false, and whatever comes next on the
        // connection is still read as login traffic.
        if (server->kind == forge::ShardServerKind::Full) {
            step("relay with address 0: the server is full");
            return {Send(BuildRelay(0, 0, relayKey_)), next()};
        }
        if (server->kind == forge::ShardServerKind::Dead) {
            step("relay to the closed port %u: the server is down", unsigned(closedPort_));
            return {Send(BuildRelay(platform::kLoopback, closedPort_, relayKey_)), next()};
        }
        // From here on onMessage() passes messages to game(). Both forms of the relay carry
        // relayKey_, which the game login must return.
        gamePhase_ = true;
        if (variant.script == RoadScript::RelaySelf) {
            step("relay to the login connection's own peer");
            return {RelayTo(platform::kLoopback, 0, true, relayKey_, options_.idleTimeoutMs), next()};
        }
        step("relay to the game server");
        return {Relay(relayKey_, options_.idleTimeoutMs), next()};
    }
    step("0x%02X ignored on the login server", m.id());
    return {next()};
}

// Handles the game connection. A case that leaves the switch with break needs no answer and just
// waits for the next message; a case that answers returns its own steps.
std::vector<ShardStep> LoginRoadServer::game(const ShardMessage& m) {
    const RoadVariant& variant = options_.variant;
    switch (m.id()) {
        case kMsgGameLogin: {
            auto f = ReadGameLogin(m.bytes);
            if (!f) return {Fail("a short game login")};
            // Proves that the client came through this run's relay.
            if (f->key != relayKey_) return {Fail("the game login does not carry the relay key")};
            const forge::ShardAccount* account = FindAccount(shard_, f->account);
            if (f->account != account_ || !account)
                return {Fail("the game login's account is not the account login's")};
            if (!f->password.matches(account->password))
                return {Fail("the game login's password is not the account's")};
            step("game login of \"%s\" with the relay key; sending the characters", Printable(f->account).c_str());
            return {Send(BuildCharacterList(Slots(accountCharacters()), Cities(shard_.cities))), next()};
        }
        case kMsgPlayCharacter: {
            auto f = ReadPlayCharacter(m.bytes);
            if (!f) return {Fail("a short play request")};
            const std::vector<CharacterEntry> slots = Slots(accountCharacters());
            if (f->pattern != kPlayPattern) return {Fail("the play request lacks 0xEDEDEDED")};
            // The range test must come first, since the slot indexes the table right after it. A
            // vacant slot has an empty name and is refused even if the request's name is empty as
            // well.
            if (f->slot >= static_cast<uint32_t>(kCharacterSlots) || slots[f->slot].name.empty() ||
                slots[f->slot].name != f->name)
                return {Fail("the play request's name is not its slot's character")};
            if (f->language != kLanguageCode) return {Fail("the play request's language is not \"enu\"")};
            const uint32_t local = platform::LocalIPv4Address();
            // A local address of 0 turns this comparison off.
            if (local != 0 && f->localAddress != local) return {Fail("the play request's local address is not ours")};
            step("play \"%s\" in slot %u", Printable(f->name).c_str(), unsigned(f->slot));
            // The variants act after the checks, so a faulty play request fails under them too.
            if (variant.script == RoadScript::CloseAtPlay && !closedOnce_)
                return closeHere("in place of the answer to the play request");
            if (variant.script == RoadScript::ErrorAtPlay) {
                step("error message %d (the script)", variant.value);
                return {Send(BuildErrorMessage(static_cast<uint8_t>(variant.value))), next()};
            }
            return enter(shard_.entry.x, shard_.entry.y, shard_.entry.z);
        }
        case kMsgCreateCharacter:
            // Without a creation script the request is passed over with no answer and no log line.
            if (options_.creation) return create(m);
            break;
        case kMsgStatusRequest: {
            auto f = ReadStatusRequest(m.bytes);
            if (!f) return {Fail("a short status request")};
            step("status request type %u for 0x%08X", unsigned(f->type), unsigned(f->serial));
            // Only the first status request after an entry is held to the skill list of the
            // entered player; later ones may have any type and serial.
            if (entered_ && !statusSeen_) {
                if (f->pattern != kPlayPattern || f->type != kSkillListStatus || f->serial != shard_.entry.serial)
                    return {Fail("the entry's status request is not the player's skill list")};
                statusSeen_ = true;
            }
            // Once the world runs, its parts answer the status requests too (the skill list, a status).
            if (world_) {
                std::vector<ShardStep> steps;
                SendWorldAnswer(steps, m);
                steps.push_back(next());
                return steps;
            }
            break;
        }
        case kMsgClientVersion: {
            auto f = ReadClientVersion(m.bytes);
            if (!f) return {Fail("a short client version")};
            step("client version \"%s\"", Printable(f->version).c_str());
            // Completes the login once per entry. complete() asks for the version itself, and the
            // reply to that request arrives here with versionSeen_ set, so it is only logged.
            if (entered_ && !versionSeen_) {
                if (!statusSeen_) return {Fail("the client version came before the status request")};
                versionSeen_ = true;
                // When the player's card has already gone out, the completion is put off: the wait
                // is created before next(), which therefore ticks, and tick() calls complete()
                // when it ends.
                if (cardBeforeEntry_) {
                    step("the login completion waits for the messenger link");
                    linkWait_.emplace(options_.installDir, now());
                    return {next()};
                }
                return complete();
            }
            break;
        }
        case kMsgDeleteCharacter: {
            auto f = ReadDeleteCharacter(m.bytes);
            if (!f) return {Fail("a short deletion")};
            // Answers without touching the character table.
            if (variant.script == RoadScript::DeleteRefused) {
                step("deletion of slot %u refused with reason %d (the script)", unsigned(f->slot), variant.value);
                return {Send(BuildDeleteRefused(static_cast<uint8_t>(variant.value))), next()};
            }
            // The run's table changes under the lock; the steps are logged after it.
            enum { Deleted, Refused, Empty } outcome = Empty;
            // Stays in force when no character is found in the slot.
            int reason = kNoSuchCharacter;
            std::vector<CharacterEntry> slots;
            {
                std::lock_guard<std::mutex> g(mutex_);
                for (auto it = characters_.begin(); it != characters_.end(); ++it) {
                    // The sign is tested before the cast: a slot of -1 would become 0xFFFFFFFF and
                    // could equal the client's value.
                    if (it->slot < 0 || static_cast<uint32_t>(it->slot) != f->slot) continue;
                    // A value of 0 or more is the reason to refuse with; a negative one allows the
                    // deletion.
                    if (it->refuseDelete >= 0) {
                        outcome = Refused;
                        reason = it->refuseDelete;
                    } else {
                        outcome = Deleted;
                        // erase() invalidates the iterator, so the loop must end without using it
                        // again. The new table is built here while the lock is still held.
                        characters_.erase(it);
                        slots = Slots(characters_);
                    }
                    break;
                }
            }
            if (outcome == Deleted) {
                step("slot %u deleted; sending the new list", unsigned(f->slot));
                return {Send(BuildCharacterListUpdate(slots)), next()};
            }
            step("deletion of slot %u refused with reason %d%s", unsigned(f->slot), reason,
                 outcome == Empty ? ": the slot is empty" : "");
            return {Send(BuildDeleteRefused(static_cast<uint8_t>(reason))), next()};
        }
        case kMsgTipRequest:
            step("tip request");
            // In the world a tip window's buttons ask for the next tip: the world's speaker answers.
            if (world_) {
                std::vector<ShardStep> steps;
                SendWorldAnswer(steps, m);
                steps.push_back(next());
                return steps;
            }
            break;
        case kMsgGreetingCard:
            step("greeting card");
            // Possible only between the entry and the start of the world, and at most once on a
            // connection. CardBeforeEntry() returns an empty message when the world script has no
            // such card; the flag then stays unset and the login completes without a wait.
            if (entered_ && !world_ && !cardBeforeEntry_) {
                std::vector<uint8_t> card = CardBeforeEntry(options_.worldScript, shard_.entry.serial);
                if (!card.empty()) {
                    cardBeforeEntry_ = true;
                    step("the player's greeting card before the login completes");
                    return {Send(std::move(card)), next()};
                }
            }
            if (world_) {  // a card the player gives in the world is the world's
                std::vector<ShardStep> steps;
                SendWorldAnswer(steps, m);
                steps.push_back(next());
                return steps;
            }
            break;
        default:
            // Messages without a case of their own belong to the world once it runs; before that
            // they are only logged.
            if (world_) {
                std::vector<ShardStep> steps;
                SendWorldAnswer(steps, m);
                steps.push_back(next());
                return steps;
            }
            step("0x%02X received on the game server", m.id());
            break;
    }
    return {next()};
}

// Takes the position from the caller, because a created character starts in its city, and
// everything else from the shard's entry.
std::vector<ShardStep> LoginRoadServer::enter(uint16_t x, uint16_t y, int16_t z) {
    const forge::ShardEntry& e = shard_.entry;
    EnterWorldFields w;
    w.serial = e.serial;
    w.body = e.body;
    w.x = x;
    w.y = y;
    w.z = z;
    w.direction = e.direction;
    w.mapId = e.map;
    w.areaX = e.areaX;
    w.areaY = e.areaY;
    w.areaWidth = e.areaWidth;
    w.areaHeight = e.areaHeight;
    step("entering the world at %u,%u,%d", unsigned(x), unsigned(y), int(z));
    // Opens the checks in game(): the status request must come next, then the client version.
    entered_ = true;
    statusSeen_ = versionSeen_ = false;
    return {Send(BuildEnterWorld(w)), next()};
}

// The creation request: each field's verdict logged, then the script's answer.
std::vector<ShardStep> LoginRoadServer::create(const ShardMessage& m) {
    const std::optional<CreateCharacterFields> f = ReadCreateCharacter(m.bytes);
    if (!f) {
        step("0x00 of %zu bytes: not a creation request", m.bytes.size());
        return {Fail("a malformed creation request")};
    }
    // Gathers what the request is judged against: the slots already taken, the offered cities, the
    // chosen server and this machine's address.
    CreationContext context;
    for (const forge::ShardCharacter& c : accountCharacters()) context.usedSlots.push_back(c.slot);
    for (const forge::ShardCity& c : shard_.cities) context.cityIndexes.push_back(c.index);
    // Cut to the low byte, and 0 when no server was chosen.
    context.serverIndex = uint8_t(chosenServer_.value_or(0) & 0xFF);
    context.localAddress = platform::LocalIPv4Address();
    step("0x00 creation request of \"%s\" for slot %u, city %u", Printable(f->name).c_str(), unsigned(f->slot),
         unsigned(f->city));
    bool allOk = true;
    // The loop goes on after a failed check, so the log shows every verdict. The verdicts do not
    // alter the answer, which the script alone decides.
    for (const CreationVerdict& v : CheckCreateCharacter(*f, context)) {
        step("0x00 check %s: %s (%s)", v.field.c_str(), v.ok ? "ok" : "FAILED", Printable(v.detail).c_str());
        allOk = allOk && v.ok;
    }
    step("0x00 %s", allOk ? "accepted by every check" : "FAILED a check");
    const CreationScript& script = *options_.creation;
    switch (script.answer) {
        case CreationAnswer::Error:
            step("error message %u (the script)", unsigned(script.code));
            return {Send(BuildErrorMessage(script.code)), next()};
        case CreationAnswer::Close:
            // Does not look at closedOnce_, so each creation request under this script is closed
            // on.
            return closeHere("in place of the answer to the creation");
        case CreationAnswer::Silent:
            step("no answer to the creation (the script)");
            return {next()};
        case CreationAnswer::Enter:
            break;
    }
    size_t position = 0;
    // Turns the city's index into its position: with indexes 3 and 7, city 7 gives position 1. An
    // index that is not listed leaves position 0, the first city.
    for (size_t i = 0; i < shard_.cities.size(); ++i)
        if (shard_.cities[i].index == f->city) position = i;
    const auto [x, y] = CreationCityCell(position);
    {
        std::lock_guard<std::mutex> g(mutex_);
        // An account without its own list first receives a copy of the shared one, so the new
        // character shows up for this account and characters_ stays unchanged.
        if (!creationCharacters_.count(account_)) creationCharacters_[account_] = characters_;
        std::vector<forge::ShardCharacter>& list = creationCharacters_[account_];
        // Appended at the end, so Slots() lets the new character win if its slot was already
        // taken.
        list.push_back({int(f->slot), f->name, "", -1});
    }
    step("\"%s\" put in slot %u; the world begins at city %u, %u,%u", Printable(f->name).c_str(), unsigned(f->slot),
         unsigned(f->city), unsigned(x), unsigned(y));
    // Stored for complete(), which starts the world at the same cell that enter() now sends to the
    // client.
    worldStart_ = std::make_pair(x, y);
    return enter(x, y, forge::ForgedCellAt(x, y).z);
}

}  // namespace testshard
