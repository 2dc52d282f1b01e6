/*
 * Turns the server's skill, text gump and profile messages into table updates and windows. One
 * handler takes the skill messages and branches on their type byte: names, a single skill, or a
 * list. Names and values go into shared global tables first or alongside the window, and the
 * player's skills window is then redrawn, while another's list goes only to a window made for it.
 * Text gumps and profiles each get a window unless one for the same owner is open, and the oldest
 * windows are deleted to stay within a bound. The install function must run before these messages
 * can reach the handlers.
 */
#include "charwin/skill_profile_messages.h"

#include <algorithm>
#include <vector>

#include "charwin/character_desktop.h"
#include "charwin/profile_gump.h"
#include "charwin/skill_groups.h"
#include "charwin/skill_gump.h"
#include "core/app/mv_report.h"
#include "core/files/skill_names.h"
#include "controls/input_control_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/skill_request.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {

// Stands in when no reporter is set, so g_reporter is never null and callers need no check.
SkillChangeReporter g_noReporter;
SkillChangeReporter* g_reporter = &g_noReporter;

// A lock state the server sends outside 0..2 is taken as 0 (up).
uint8_t LockOf(uint8_t state, const char* who) {
    if (state <= 2) return state;
    MVReport::warning("%s: lock state %u is none of 0, 1, 2; taken as 0.\n", who, unsigned(state));
    return 0;
}

// Fills sorted with skill numbers in name order and leaves the names where they are. With two
// names, "Magery" at 0 and "Alchemy" at 1, sorted becomes 1, 0. Equal names keep their number
// order because the sort is stable.
void SortSkillNames() {
    SkillNames& s = g_skillNames;
    for (int i = 0; i < s.count; ++i) s.sorted[size_t(i)] = uint8_t(i);
    std::stable_sort(s.sorted.begin(), s.sorted.begin() + s.count,
                     [&](uint8_t a, uint8_t b) { return s.name[a].compare(s.name[b]) < 0; });
}

void ReadSkillNames(MessageReader& r) {
    const uint16_t count = r.getShort();
    int32_t taken = 0;
    // Bounded by both the announced count and the table size; a larger count is cut and reported
    // below.
    for (; taken < int32_t(count) && taken < kSkillSlots; ++taken) {
        const uint8_t usable = r.getByte();
        const uint8_t length = r.getByte();
        const uint8_t* bytes = r.getBytes(length);
        // Leaves before the slot is written, so a truncated entry keeps its old name and falls
        // outside the new count.
        if (r.error() || !bytes) break;
        size_t n = 0;
        while (n < length && bytes[n]) ++n;
        // The whole announced length has already been read, so cutting the name at a zero or at
        // the limit does not shift the next entry.
        std::string name(reinterpret_cast<const char*>(bytes), std::min(n, kMaxSkillNameLength));
        g_skillNames.usable[size_t(taken)] = usable;
        g_skillNames.name[size_t(taken)] = std::move(name);
    }
    if (taken < int32_t(count))
        MVReport::warning("PacketManager::handleSkills: %d of %u skill names taken.\n", taken, unsigned(count));
    // Must be set before the sort, which orders exactly count entries.
    g_skillNames.count = taken;
    SortSkillNames();
    RedrawPlayerSkillGump();
}

// Reads every field before changing anything, so a short message leaves table and window as they
// were. The skill number here counts from 0, unlike in a list, where it counts from 1.
void ReadOneSkill(MessageReader& r) {
    const uint16_t number = r.getShort();
    const uint16_t value = r.getShort();
    const uint16_t real = r.getShort();
    const uint8_t lock = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleSkills: short single-skill message.\n");
    if (number >= kSkillSlots) return;
    const uint8_t state = LockOf(lock, "PacketManager::handleSkills");
    // Has to come before the table is written, since it passes the old value along with the new
    // one.
    g_reporter->Report(number, g_skillValues.value[number], value);
    g_skillValues.value[number] = value;
    g_skillValues.realValue[number] = real;
    g_skillValues.lock[number] = state;
    if (CSkillGump* w = CSkillGump::Player()) {
        w->SetSkillValues(number, value, real, state);
        w->Redraw();
    }
}

// Another's list: a window of its own, the oldest such window giving way past the bound.
CSkillGump* MakeOthersWindow() {
    std::vector<CGump*> others;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsSkillGump() && !g->IsClosed() && g != CSkillGump::Player()) others.push_back(g);
    // Stops one below the bound to make room for the new window: with a bound of 3 and 3 open, one
    // is deleted and the new one makes 3 again.
    while (int32_t(others.size()) >= kMaxOtherSkillGumps) {
        CGumpManager::DeleteGump(others.back());  // the bottom-most is the oldest
        others.pop_back();
    }
    auto* w = new CSkillGump(100, 100);
    CGumpManager::AddGump(w);
    // Clears every slot first, so skills the list leaves out show as 0 here.
    for (int32_t s = 0; s < kSkillSlots; ++s) w->SetSkillValues(s, 0, 0, 0);
    w->SetOwnValuesFlag(true);
    return w;
}

void ReadList(MessageReader& r, uint8_t type) {
    // The request flag decides whether a list may open or raise the player's window; without it a
    // list just updates values.
    if (IsSkillGumpRequested()) {
        if (CSkillGump* w = CSkillGump::Player()) {
            CGump::BringToFront(w, 0);
            if (w->minimised) CGump::Restore(w);
        } else {
            auto* made = new CSkillGump(100, 100);
            CGumpManager::AddGump(made);
            // Registering the window is what lets Player() find it below, and keeps
            // MakeOthersWindow from counting it among the others.
            CGumpManager::Singles().skills = GumpHandle(made);
        }
        SetSkillGumpRequested(false);
    }
    CSkillGump* others = type == SkillMessageIds::kOthersList ? MakeOthersWindow() : nullptr;
    // Only the full list resets the table; other types that reach this point overwrite just the
    // skills they name.
    if (type == SkillMessageIds::kFullList) g_skillValues = SkillValueTable{};
    CSkillGump* player = others ? nullptr : CSkillGump::Player();
    // Ends at a zero number, the message's end or kSkillSlots entries, whichever comes first;
    // skipped entries count too.
    for (int32_t entries = 0; entries < kSkillSlots && r.remaining() > 0; ++entries) {
        const uint16_t number = r.getShort();
        if (number == 0) break;
        const uint16_t value = r.getShort();
        const uint16_t real = r.getShort();
        const uint8_t lock = r.getByte();
        if (r.error()) {
            MVReport::warning("PacketManager::handleSkills: the list ends inside an entry.\n");
            break;
        }
        // The entry has been read in full by now, so skipping it keeps the reader aligned. The
        // highest number accepted, kSkillSlots, maps to the last slot, kSkillSlots - 1.
        if (number > kSkillSlots) continue;
        const int32_t skill = number - 1;
        const uint8_t state = LockOf(lock, "PacketManager::handleSkills");
        if (others) {
            others->SetSkillValues(skill, value, real, state);
            // Keeps another's values out of the shared table, which holds the player's.
            continue;
        }
        if (player) {
            player->SetOwnValuesFlag(true);
            player->SetSkillValues(skill, value, real, state);
        }
        g_skillValues.value[size_t(skill)] = value;
        g_skillValues.realValue[size_t(skill)] = real;
        g_skillValues.lock[size_t(skill)] = state;
    }
    if (others) others->Redraw();
    if (CSkillGump* w = CSkillGump::Player()) w->Redraw();
}

}  // namespace

void SetSkillChangeReporter(SkillChangeReporter* reporter) { g_reporter = reporter ? reporter : &g_noReporter; }

void PacketManager::handleSkills(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t type = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleSkills: short message.\n");
    switch (type) {
        case SkillMessageIds::kNames:
            ReadSkillNames(r);
            break;
        case SkillMessageIds::kOneSkill:
            ReadOneSkill(r);
            break;
        // Any type byte other than the two above is read as a list.
        default:
            ReadList(r, type);
            break;
    }
}

void PacketManager::handleTextGump(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t art = r.getShort();
    if (r.error()) return MVReport::error("PacketManager::handleTextGump: short message.\n");
    // Each text by its length, no further than the message, cut at a zero.
    auto text = [&r]() {
        const uint16_t length = r.getShort();
        if (r.error()) return std::string();
        // A length beyond the message is cut to what remains: a length of 50 with 12 bytes left
        // takes 12.
        const size_t n = std::min<size_t>(length, r.remaining());
        const uint8_t* bytes = r.getBytes(n);
        size_t used = 0;
        while (bytes && used < n && bytes[used]) ++used;
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), used) : std::string();
    };
    // The two calls advance the same reader, so their order must follow the message.
    const std::string first = text();
    const std::string second = text();
    std::vector<CGump*> signs;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (!g->IsSignGump() || g->IsClosed()) continue;
        // A repeat for the same owner is dropped before any window is deleted. Serial 0 means no
        // owner, so such signs are not matched against each other.
        if (serial != 0 && static_cast<CSignGump*>(g)->ownerSerial == serial) return;
        signs.push_back(g);
    }
    while (int32_t(signs.size()) >= kMaxSignGumps) {
        CGumpManager::DeleteGump(signs.back());  // the bottom-most is the oldest
        signs.pop_back();
    }
    auto* sign = new CSignGump(100, 100, art, first, second, serial ? CObjectManager::FindObject(serial) : nullptr);
    sign->ownerSerial = serial;
    CGumpManager::AddGump(sign);
}

void HandleProfile(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    if (r.error()) return MVReport::error("HandleProfile: short message.\n");
    // Each field to its terminator, the message's end or the room of the window's texts.
    std::u16string title;
    while (r.remaining() > 0) {
        const uint8_t c = r.getByte();
        if (c == 0) break;
        // Characters past the room are still read and thrown away, so the next field starts at the
        // right place.
        if (title.size() < kProfileTextRoom - 1) title.push_back(char16_t(c));
    }
    auto wide = [&r]() {
        std::u16string s;
        // Needs two bytes per character; an odd last byte is left unread.
        while (r.remaining() >= 2) {
            const uint16_t u = r.getShort();
            if (u == 0) break;
            if (s.size() < kProfileTextRoom - 1) s.push_back(char16_t(u));
        }
        return s;
    };
    const std::u16string first = wide();
    const std::u16string second = wide();
    // Checked before the loop below, so a repeated profile neither replaces the open window nor
    // pushes out another one.
    if (CProfileGump::Find(serial)) return;
    std::vector<CGump*> open;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsProfileGump() && !g->IsClosed()) open.push_back(g);
    while (int32_t(open.size()) >= kMaxProfileGumps) {
        CGumpManager::DeleteGump(open.back());  // the oldest gives way (its changed text is sent)
        open.pop_back();
    }
    new CProfileGump(title, first, second, pPlayerObject && serial == pPlayerObject->serial, serial);  // links itself
}

// Sets just the flag; the window appears when the next skill list arrives and ReadList clears the
// flag.
void RequestSkillsWindowFromDesktop() { SetSkillGumpRequested(true); }

namespace {
// The skills window ends a rename when it loses the keyboard focus.
bool SkillsFocusLost(CGump* gump) {
    if (gump && gump->IsSkillGump()) {
        gump->OnOK();
        return true;
    }
    if (gump && gump->IsProfileGump()) {
        static_cast<CProfileGump*>(gump)->OnKillFocus();
        return true;
    }
    return false;
}
}  // namespace

void InstallSkillAndProfileWindows() {
    PacketManager::SetHandler(SkillMessageIds::kSkills, &PacketManager::handleSkills);
    PacketManager::SetHandler(SkillMessageIds::kTextGump, &PacketManager::handleTextGump);
    PacketManager::SetHandler(SkillMessageIds::kProfile, &HandleProfile);
    InputControl::AddFocusLostHandler(&SkillsFocusLost);
    LoadSkillGroups();
}
