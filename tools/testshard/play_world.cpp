/*
 * Everything here is produced as text: help lines for the parts a world joins, and surroundings
 * commands that the caller has to carry out. PlaySurroundings remembers the entry time and the
 * number of the last phase it handed out. Enter must be called first, because Tick returns nothing
 * until then. Both get their commands from phase, which wraps a growing phase number round a fixed
 * table.
 */
#include "testshard/play_world.h"

#include <iterator>

namespace testshard {

namespace {

// One row of the day. The strings use the spelling that ShardAudio::Command parses, so a reworded
// entry has to match a command there.
struct DayPhase {
    const char* light;
    const char* weather;
    const char* sound;
};
// Noon, afternoon rain, evening, a snowy night, the small hours, dawn; then noon again.
constexpr DayPhase kDay[] = {
    {"daylight 0", "calm", "ambient 610"},   {"daylight 6", "rain 30", "ambient 611"},
    {"daylight 14", "calm", "ambient 612"},  {"daylight 26", "snow 25", "ambient 610"},
    {"daylight 26", "calm", "ambient 611"},  {"daylight 10", "calm", "ambient 612"},
};
constexpr const char* kEntryMusic = "music 8";

}  // namespace

// The conditional pieces keep a shared command from showing twice: burst stands under talk when
// speech is joined and otherwise under character, and die moves from the world line to the windows
// line when dialogs are joined.
std::vector<std::string> HelpLines(const HelpParts& p) {
    std::vector<std::string> lines{"help: the typed commands of this world, by part (N, D, X Y: numbers):"};
    if (p.speech)
        lines.push_back("talk: any line with hello, label, replace, persist, localized, prompt, uprompt, tip, notice, "
                        "web, badweb, hostile, burst");
    lines.push_back(std::string("world: teleport, push, push D, pathfind, follow, unfollow, target, multi, objects, "
                                "light") +
                    (p.dialogs ? "" : ", die") + (p.messenger ? ", card" : ""));
    if (p.commerce)
        lines.push_back("commerce: sell, trade, partner-ticks, refuse, lower, remove, close-trade, ignored-trade, "
                        "hostile buy-list|sell-list|answer|trade|dye");
    if (p.items)
        lines.push_back("items: refuse N, bounce, delete held, delete chest, refill, thousand, accept, answered, "
                        "unanswered, bank");
    if (p.spells)
        lines.push_back("spells: map, pins, quest X Y, quest off, edit grant, edit deny, helpmail, hostile "
                        "map-huge|map-flat|map-notmap|pin-far|general-short|editor|spell-amounts|quest-active");
    if (p.character)
        lines.push_back(std::string("character: hits, mana, stamina, attributes, swing, combatant, death, names, "
                                    "features") +
                        (p.speech ? "" : ", burst"));
    if (p.books) lines.push_back("books: book cut, book many, board cut, board orphan, board long, board raise");
    if (p.dialogs)
        lines.push_back(std::string("windows: gump, gumps, menu, textmenu, query, numquery, plainquery, forcedquery, "
                                    "die, sequence, badsequence") +
                        (p.speech ? "" : ", hostile"));
    if (p.skills) lines.push_back("skills: skills other, skill one, profile, profile other, profile long, sign");
    if (p.audio)
        lines.push_back(std::string("surroundings: rain N, snow N, weather T N, calm, season N, daylight N, time H M S, "
                                    "music N, ambient N, sound N, drag") +
                        (p.speech || p.dialogs ? "" : ", hostile"));
    if (p.chat)
        lines.push_back("chat (typed into the chat window, Alt+K): systems, few, alert, close, reopen, translate, "
                        "hostile");
    return lines;
}

std::vector<std::string> PlaySurroundings::phase(size_t n) const {
    // Six rows of 30 seconds make a day of three minutes; phase 7 is row 1 again.
    const DayPhase& d = kDay[n % std::size(kDay)];
    return {d.light, d.weather, d.sound};
}

std::vector<std::string> PlaySurroundings::Enter(uint32_t now) {
    entered_ = true;
    enteredAt_ = now;
    // Entering again restarts the day. Phase 0 is handed out here, so Tick stays quiet for the
    // first 30 seconds.
    phase_ = 0;
    std::vector<std::string> lines{kEntryMusic};
    for (std::string& line : phase(0)) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> PlaySurroundings::Tick(uint32_t now) {
    if (!entered_) return {};
    // Entered at 5000 and called at 66000, this gives 61000 / 30000 = 2. If no call fell within
    // phase 1, its commands are skipped, not caught up. The unsigned difference also holds when
    // the clock wraps past zero.
    const size_t due = (now - enteredAt_) / kPhaseMs;
    if (due == phase_) return {};
    phase_ = due;
    return phase(due);
}

}  // namespace testshard
