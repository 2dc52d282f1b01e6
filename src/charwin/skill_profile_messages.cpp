#include "charwin/skill_profile_messages.h"

#include <algorithm>
#include <vector>

#include "charwin/character_desktop.h"
#include "charwin/skill_groups.h"
#include "charwin/skill_gump.h"
#include "core/app/mv_report.h"
#include "core/files/skill_names.h"
#include "controls/input_control_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/skill_request.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

namespace {

SkillChangeReporter g_noReporter;
SkillChangeReporter* g_reporter = &g_noReporter;

// A lock state the server sends outside 0..2 is taken as 0 (up).
uint8_t LockOf(uint8_t state, const char* who) {
    if (state <= 2) return state;
    MVReport::warning("%s: lock state %u is none of 0, 1, 2; taken as 0.\n", who, unsigned(state));
    return 0;
}

void SortSkillNames() {
    SkillNames& s = g_skillNames;
    for (int i = 0; i < s.count; ++i) s.sorted[size_t(i)] = uint8_t(i);
    std::stable_sort(s.sorted.begin(), s.sorted.begin() + s.count,
                     [&](uint8_t a, uint8_t b) { return s.name[a].compare(s.name[b]) < 0; });
}

void ReadSkillNames(MessageReader& r) {
    const uint16_t count = r.getShort();
    int32_t taken = 0;
    for (; taken < int32_t(count) && taken < kSkillSlots; ++taken) {
        const uint8_t usable = r.getByte();
        const uint8_t length = r.getByte();
        const uint8_t* bytes = r.getBytes(length);
        if (r.error() || !bytes) break;
        size_t n = 0;
        while (n < length && bytes[n]) ++n;
        std::string name(reinterpret_cast<const char*>(bytes), std::min(n, kMaxSkillNameLength));
        g_skillNames.usable[size_t(taken)] = usable;
        g_skillNames.name[size_t(taken)] = std::move(name);
    }
    if (taken < int32_t(count))
        MVReport::warning("PacketManager::handleSkills: %d of %u skill names taken.\n", taken, unsigned(count));
    g_skillNames.count = taken;
    SortSkillNames();
    RedrawPlayerSkillGump();
}

void ReadOneSkill(MessageReader& r) {
    const uint16_t number = r.getShort();
    const uint16_t value = r.getShort();
    const uint16_t real = r.getShort();
    const uint8_t lock = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleSkills: short single-skill message.\n");
    if (number >= kSkillSlots) return;
    const uint8_t state = LockOf(lock, "PacketManager::handleSkills");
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
    while (int32_t(others.size()) >= kMaxOtherSkillGumps) {
        CGumpManager::DeleteGump(others.back());  // the bottom-most is the oldest
        others.pop_back();
    }
    auto* w = new CSkillGump(100, 100);
    CGumpManager::AddGump(w);
    for (int32_t s = 0; s < kSkillSlots; ++s) w->SetSkillValues(s, 0, 0, 0);
    w->SetOwnValuesFlag(true);
    return w;
}

void ReadList(MessageReader& r, uint8_t type) {
    if (IsSkillGumpRequested()) {
        if (CSkillGump* w = CSkillGump::Player()) {
            CGump::BringToFront(w, 0);
            if (w->minimised) CGump::Restore(w);
        } else {
            auto* made = new CSkillGump(100, 100);
            CGumpManager::AddGump(made);
            CGumpManager::Singles().skills = GumpHandle(made);
        }
        SetSkillGumpRequested(false);
    }
    CSkillGump* others = type == SkillMessageIds::kOthersList ? MakeOthersWindow() : nullptr;
    if (type == SkillMessageIds::kFullList) g_skillValues = SkillValueTable{};
    CSkillGump* player = others ? nullptr : CSkillGump::Player();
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
        if (number > kSkillSlots) continue;
        const int32_t skill = number - 1;
        const uint8_t state = LockOf(lock, "PacketManager::handleSkills");
        if (others) {
            others->SetSkillValues(skill, value, real, state);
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
        default:
            ReadList(r, type);
            break;
    }
}

void RequestSkillsWindowFromDesktop() { SetSkillGumpRequested(true); }

namespace {
// The skills window ends a rename when it loses the keyboard focus.
bool SkillsFocusLost(CGump* gump) {
    if (!gump || !gump->IsSkillGump()) return false;
    gump->OnOK();
    return true;
}
}  // namespace

void InstallSkillAndProfileWindows() {
    PacketManager::SetHandler(SkillMessageIds::kSkills, &PacketManager::handleSkills);
    InputControl::AddFocusLostHandler(&SkillsFocusLost);
    LoadSkillGroups();
}
