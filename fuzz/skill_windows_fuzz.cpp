// Random sequences of the skills, sign and profile messages (0x3A, 0x8B, 0xB8) and of the
// player's steps into the skills window, its group window, the fighting style window and the own
// profile, on a forged install. Every input starts with the same three groups, the player's
// skills window open (groups 0 and 1 open), a fighting window and the own profile. After each
// step: 1 to 12 groups with terminated names of at most 16 characters, every lock state 0 to 2
// (the table's and each window's own), a skills window's line count is its lines, at most four
// windows of another's list, eight signs and eight profiles, and the windows' bound of
// fuzz_bounds.h.
//
// Input: records of a selector byte and its data.
//   0: 0x3A, a payload size byte, the payload. 1: 0x8B, the same. 2: 0xB8, the same (selector
//   byte / 16 odd: the player's serial first).
//   3: a press and release at (x, y) of the next two bytes in the skills window. 4: a drag from
//   (x, y) to (x2, y2) (four bytes), with idle calls between. 5: a key to the skills window
//   (next byte: 0 Delete, else the byte). 6: the new-group button. 7: scroll up/down (next byte
//   odd: down). 8: the thumb moved to the next byte. 9: the group window of the next byte's
//   group renamed to "G<byte>", deleted or cancelled (the byte after, % 3). 10: the next byte's
//   lock button clicked. 11: a key to the own profile (next byte; 0 Enter, 1 Backspace) after a
//   click. 12: a fighting window step (next byte: toggles, arrows, apply, select, OK). 13: a
//   tick of 1..256 ms. 14: the skills window resized to the next byte's height. 15: "Show Real".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charwin/character_desktop.h"
#include "charwin/fighting_gump.h"
#include "charwin/profile_gump.h"
#include "charwin/skill_group_gump.h"
#include "charwin/skill_groups.h"
#include "charwin/skill_gump.h"
#include "charwin/skill_profile_messages.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/fighting_style.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "forge/forge.h"
#include "forge/skill_window_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_quarantine.h"
#include "gumps/gump_manager.h"
#include "gumps/skill_request.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "world/mobile.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPlayer = 0x00000100;

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        platform::fs::SetSavesReachDisk(false);
        root = (fs::temp_directory_path() / ("mv-fuzz-skills-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        FontManager::LoadFonts();
        if (!UnicodeFontsLoaded()) UnicodeLoadFonts();
        CGumpManager::startup();
        InstallSkillAndProfileWindows();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::vector<uint8_t> Variable(uint8_t id, const uint8_t* payload, size_t n) {
    std::vector<uint8_t> m{id, uint8_t((n + 3) >> 8), uint8_t(n + 3)};
    m.insert(m.end(), payload, payload + n);
    return m;
}

void Dispatch(const std::vector<uint8_t>& m) {
    PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
    g_clientSock->clearPendingForTest();
}

void Build() {
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    const std::vector<uint8_t> groups = forge::SkillGroupsBytes(forge::DemoSkillGroups());
    g_skillGroups = SkillGroupTable{};
    ParseSkillGroups(groups.data(), groups.size(), g_skillGroups);
    g_skillValues = SkillValueTable{};
    FightingStyle() = FightingStyleValues{};
    LoadSkillNames();
    SetSkillGumpRequested(true);
    const uint8_t list[] = {0, 0, 4, 0, 100, 0, 120, 1, 0, 9, 0, 50, 0, 60, 2, 0, 0};
    Dispatch(Variable(0x3A, list, sizeof list));
    if (CSkillGump* w = CSkillGump::Player()) {
        w->open[0] = w->open[1] = 1;
        w->lineCount = w->CountLines();
        w->Redraw();
    }
    CGump* fighting = MakeFightingWindow(20, 20);
    CGumpManager::AddGump(fighting);
    const uint8_t profile[] = {0, 0, 1, 0, 'M', 'e', 0, 0, 0, 0, 'h', 0, 'i', 0, 0};
    Dispatch(Variable(0xB8, profile, sizeof profile));
}

void CheckLocks(const CSkillGump& w) {
    for (int16_t s : w.ownLock)
        if (s < 0 || s > 2) std::abort();
}

void Check() {
    const SkillGroupTable& t = g_skillGroups;
    if (t.count < 1 || t.count > kMaxSkillGroups) std::abort();
    for (const auto& name : t.name)
        if (!std::memchr(name.data(), 0, name.size()) || std::strlen(name.data()) > 16) std::abort();
    for (uint8_t s : g_skillValues.lock)
        if (s > 2) std::abort();
    int32_t others = 0, signs = 0, profiles = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed()) continue;
        if (g->IsSkillGump()) {
            auto* w = static_cast<CSkillGump*>(g);
            CheckLocks(*w);
            if (!w->dragging && w->lineCount != w->CountLines()) std::abort();
            if (w != CSkillGump::Player()) ++others;
        }
        signs += g->IsSignGump() ? 1 : 0;
        profiles += g->IsProfileGump() ? 1 : 0;
    }
    fuzzing::Bound("windows of another's skills", size_t(others), kMaxOtherSkillGumps);
    fuzzing::Bound("signs", size_t(signs), kMaxSignGumps);
    fuzzing::Bound("profiles", size_t(profiles), kMaxProfileGumps);
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), 64);
}

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

template <class T>
T* First(bool (CGump::*kind)()) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && (g->*kind)()) return static_cast<T*>(g);
    return nullptr;
}

void Step(Input& in) {
    const uint8_t selector = in.byte();
    CSkillGump* w = CSkillGump::Player();
    switch (selector % 16) {
        case 0:
        case 1:
        case 2: {
            const uint8_t ids[] = {0x3A, 0x8B, 0xB8};
            size_t size = in.byte();
            size = std::min(size, in.n);
            std::vector<uint8_t> payload(in.p, in.p + size);
            in.p += size;
            in.n -= size;
            if (selector % 16 == 2 && (selector / 16) % 2 == 1 && payload.size() >= 4)
                payload[0] = 0, payload[1] = 0, payload[2] = 1, payload[3] = 0;
            Dispatch(Variable(ids[selector % 16], payload.data(), payload.size()));
            break;
        }
        case 3:
            if (w) {
                const int32_t x = in.byte(), y = in.byte();
                w->HandleLButtonDown(x, y);
                w->HandleLButtonUp(x, y);
            }
            break;
        case 4:
            if (w) {
                const int32_t x = in.byte(), y = in.byte(), x2 = in.byte(), y2 = in.byte();
                w->HandleLButtonDown(x, y);
                w->HandleMouseDrag(x + 6, y + 6);
                w->HandleMouseIdle();
                w->HandleMouseDrag(x2, y2);
                w->HandleMouseIdle();
                w->HandleLButtonUp(x2, y2);
            }
            break;
        case 5:
            if (w) {
                const uint8_t k = in.byte();
                w->OnKey(k == 0 ? kDeleteKey : k);
            }
            break;
        case 6:
            if (w) BtnSkillsNewGroup(w);
            break;
        case 7:
            if (w) (in.byte() % 2 ? BtnSkillsScrollDown : BtnSkillsScrollUp)(w);
            break;
        case 8:
            if (w) w->OnThumbMoved(in.byte(), 255, nullptr);
            break;
        case 9: {
            const uint8_t g = in.byte(), what = in.byte();
            if (g % 16 < 1 || g % 16 >= g_skillGroups.count) break;
            auto* edit = new CEditGroupGump(g % 16);
            CGumpManager::AddGump(edit);
            if (what % 3 == 0) {
                if (auto* f = static_cast<CInputControlGump*>(edit->field.get()))
                    f->SetText(("G" + std::to_string(what)).c_str());
                BtnEditGroupOK(edit);
            } else if (what % 3 == 1) {
                BtnEditGroupDelete(edit);
            } else {
                edit->OnCancel();
            }
            break;
        }
        case 10:
            if (w) {
                int32_t nth = in.byte();
                for (CGump* c = w->firstChild; c; c = c->nextSibling)
                    if (!c->IsClosed() && c->IsSkillStateButton() && nth-- == 0) {
                        c->HandleLButtonDown(1, 1);
                        c->HandleLButtonUp(1, 1);
                        break;
                    }
            }
            break;
        case 11:
            if (CProfileGump* p = CProfileGump::Find(kPlayer)) {
                const uint8_t k = in.byte();
                p->HandleLButtonDown(10, 10);
                p->HandleLButtonUp(10, 10);
                p->OnKey(k == 0 ? InputControl::kEnter : k == 1 ? InputControl::kBackspace : k);
            }
            break;
        case 12:
            if (auto* f = First<CFightingGump>(&CGump::IsFightingGump)) {
                switch (in.byte() % 6) {
                    case 0:
                        if (CButtonGump* b = f->FirstToggle()) b->HandleLButtonDown(1, 1), b->HandleLButtonUp(1, 1);
                        break;
                    case 1:
                        if (CButtonGump* b = f->SecondToggle()) b->HandleLButtonDown(1, 1), b->HandleLButtonUp(1, 1);
                        break;
                    case 2: BtnFightingSliderARight(f); break;
                    case 3: BtnFightingApply(f); break;
                    case 4: BtnFightingSelect(f); break;
                    default: BtnFightingOK(f); break;
                }
            }
            break;
        case 13:  // the loop's tick
            break;
        case 14:
            if (w) w->Resize(w->width, 200 + in.byte() * 2, 0);
            break;
        default:
            if (w) w->OnChildClicked(w->showRealToggle.get());
            break;
    }
    g_clientSock->clearPendingForTest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    try {
        Build();
        Check();
        Input in{data, size};
        for (int steps = 0; in.n > 0 && steps < 64; ++steps) {
            if (in.p[0] % 16 == 13) {
                in.byte();
                setup.clock.Advance(1 + in.byte());
                if (CSkillGump* w = CSkillGump::Player()) w->HandleMouseIdle();
                if (auto* f = First<CFightingGump>(&CGump::IsFightingGump)) f->HandleMouseIdle();
            } else {
                Step(in);
            }
            CGumpManager::FlushClosedGumps();
            Check();
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    return 0;
}
