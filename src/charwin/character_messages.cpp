/*
 * Each handler decodes its packet with a MessageReader and tests the reader for errors before any
 * value is stored, so a short message leaves the state as it was. The serial is then turned into
 * an object. Values go to the player object when the serial is the player's, to the target bar,
 * and to the record of each status window open on that mobile, which is then redrawn. War mode and
 * paperdolls act on the linked top-level windows instead. InstallCharacterMessages must run before
 * the dispatcher can reach the handlers.
 */
#include "charwin/character_messages.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "charwin/paperdoll_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/status_gump.h"
#include "charwin/target_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "input/screen_messages.h"
#include "net/feature_flags.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/war_mode.h"

namespace {

// Returns void so that a handler can log and leave in one statement, as in return Short(name,
// message).
void Short(const char* handler, MessageView message) {
    MVReport::error("PacketManager::%s: message of %u bytes too short for its fields; dropped.\n", handler,
                    unsigned(message.size));
}

// The player is compared first, so its serial resolves without a search of the object manager.
// IsMobile guards the downcast: an unknown serial and an item's serial both give null.
CMobile* MobileOf(uint32_t serial) {
    CObj* o = (pPlayerObject && serial == pPlayerObject->serial) ? pPlayerObject : CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// Serves as test and typed pointer in one: the player object when m is that very object, null for
// another mobile or a null m.
CPlayerMobile* PlayerIf(CMobile* m) { return m && m == pPlayerObject ? pPlayerObject : nullptr; }

// Sets all four change flags, because nothing was compared with earlier values here.
void RedrawAll(const std::vector<CStatusGump*>& windows) {
    for (CStatusGump* w : windows) CStatusGump::Redraw(w, 1, 1, 1, 1);
}

enum class Stat { Strength, Dexterity, Intelligence };

// Must be called before the player's stored stat is overwritten, since it works from the
// difference. A before of -1 counts as no earlier value, so it gives no line, and neither does an
// unchanged stat. Going from 50 to 52 reports a change of 2 and a value of 52; from 52 to 50 the
// change is -2.
void ReportStat(Stat stat, int32_t before, int32_t now) {
    if (before == -1 || before == now || !g_settings.StatReport) return;
    // The fixed words take fewer than 50 characters and two ints at most 22, so every line fits
    // with its terminator.
    char line[128];
    const int change = int(now - before), value = int(now);
    switch (stat) {
        case Stat::Strength:
            std::snprintf(line, sizeof line, "Your strength has changed by %d.  It is now %d.", change, value);
            break;
        case Stat::Dexterity:
            std::snprintf(line, sizeof line, "Your dexterity has changed by %d.  It is now %d.", change, value);
            break;
        default:
            std::snprintf(line, sizeof line, "Your intelligence has changed by %d.  It is now %d.", change, value);
            break;
    }
    ScreenMessagesInstalled().Show(CharacterTexts::kStatReportHue, CharacterTexts::kStatReportFont, line);
}

enum class Pair { Hits, Mana, Stamina };

// 0xA1-0xA3: the one pair of the message.
void HandlePair(const char* name, Pair pair, MessageView message) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    // The maximum comes before the current value here, the reverse of handleMobileStatus.
    // Declarators are initialised from left to right, so the reads keep the order of the message.
    const uint16_t maximum = r.getShort(), current = r.getShort();
    if (r.error()) return Short(name, message);
    CMobile* m = MobileOf(serial);
    if (!m) return;
    // The player object has its own copy of the values, so it is brought up to date even when no
    // status window is open.
    if (CPlayerMobile* p = PlayerIf(m)) {
        switch (pair) {
            case Pair::Hits: p->maxHits = maximum, p->hits = current; break;
            case Pair::Mana: p->maxMana = maximum, p->mana = current; break;
            case Pair::Stamina: p->maxStamina = maximum, p->stamina = current; break;
        }
    }
    // Of the three pairs only hits reach the target bar, which is found by serial and not through
    // the status windows.
    if (pair == Pair::Hits) CTargetGump::SetHits(serial, maximum, current);
    // Every window of the mobile, not only the first: a mobile may have two.
    for (CStatusGump* w : StatusWindowsOf(m)) {
        StatusRecord& rec = w->record;
        // The flags compare the old record with the message, so they must be taken before the
        // record is overwritten; afterwards they would be 0 every time. With a record of 80 of 100
        // and a message of 75 of 100, maxFlag is 0 and curFlag is 1.
        int32_t maxFlag = 0, curFlag = 0;
        switch (pair) {
            case Pair::Hits:
                maxFlag = rec.maxHits != maximum, curFlag = rec.hits != current;
                rec.maxHits = maximum, rec.hits = current;
                break;
            case Pair::Mana:
                maxFlag = rec.maxMana != maximum, curFlag = rec.mana != current;
                rec.maxMana = maximum, rec.mana = current;
                break;
            case Pair::Stamina:
                maxFlag = rec.maxStamina != maximum, curFlag = rec.stamina != current;
                rec.maxStamina = maximum, rec.stamina = current;
                break;
        }
        CStatusGump::Redraw(w, maxFlag, curFlag, 0, 0);
    }
}

}  // namespace

// The flag is applied first because everything after it shows the result. The dolls are given
// p->warMode and not mode, so they show what the player object holds after the change. Without a
// player there are no windows to update.
void ApplyWarMode(int mode) {
    ApplyPlayerWarFlag(mode);
    CPlayerMobile* p = pPlayerObject;
    if (!p) return;
    RedrawAll(StatusWindowsOf(p));
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsPaperdollGump() && g->owner() == p) CPaperdollGump::ShowWarMode(static_cast<CPaperdollGump*>(g), p->warMode);
}

namespace PacketManager {

// Gathers the whole message in a local record, then publishes it to the player, the target bar and
// the status windows. The short form ends after the two flag bytes; the extended form goes on with
// the stats, gold, armor and weight.
void handleMobileStatus(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint8_t* name = r.getBytes(30);
    // Current hits come before the maximum in this message, unlike in handleMobileAttributes and
    // the single-pair updates.
    const uint16_t hits = r.getShort(), maxHits = r.getShort();
    const uint8_t rename = r.getByte(), extended = r.getByte();
    if (r.error() || !name) return Short("handleMobileStatus", message);
    // The record stays local until the last field has been checked, so a message cut in its
    // extended part changes no window either.
    StatusRecord rec;
    // The name is kept within its field, terminated: at most 29 bytes.
    for (size_t i = 0; i + 1 < rec.name.size() && name[i]; ++i) rec.name[i] = char(name[i]);
    rec.hits = hits;
    rec.maxHits = maxHits;
    // These reads come after the first error check, so they need the second one below.
    if (extended) {
        rec.sex = r.getByte();
        rec.strength = r.getShort();
        rec.dexterity = r.getShort();
        rec.intelligence = r.getShort();
        rec.stamina = r.getShort();
        rec.maxStamina = r.getShort();
        rec.mana = r.getShort();
        rec.maxMana = r.getShort();
        rec.gold = r.getLong();
        rec.armor = r.getShort();
        rec.weight = r.getShort();
        if (r.error()) return Short("handleMobileStatus", message);
    }
    CMobile* m = MobileOf(serial);
    if (!m) return;
    CPlayerMobile* p = PlayerIf(m);
    // Only the extended form carries stats; the short form must leave the player's as they are.
    // The reports run before the assignments because they need the old values.
    if (extended && p) {
        ReportStat(Stat::Strength, p->strength, rec.strength);
        ReportStat(Stat::Dexterity, p->dexterity, rec.dexterity);
        ReportStat(Stat::Intelligence, p->intelligence, rec.intelligence);
        p->strength = rec.strength;
        p->dexterity = rec.dexterity;
        p->intelligence = rec.intelligence;
    }
    CTargetGump::SetHits(serial, maxHits, hits);
    for (CStatusGump* w : StatusWindowsOf(m)) {
        // The whole record is replaced, name included, so the redraw below sets every flag.
        // Renaming begins after this, when the window already holds the new name.
        w->record = rec;
        if (rename) CStatusGump::BeginRename(w);
        CStatusGump::Redraw(w, 1, 1, 1, 1);
    }
    if (p) SetShopGold(serial, rec.gold);
}

// Carries all three pairs in one message, so each status window is redrawn once instead of three
// times.
void handleMobileAttributes(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t maxHits = r.getShort(), hits = r.getShort();
    const uint16_t maxMana = r.getShort(), mana = r.getShort();
    const uint16_t maxStamina = r.getShort(), stamina = r.getShort();
    if (r.error()) return Short("handleMobileAttributes", message);
    CMobile* m = MobileOf(serial);
    if (!m) return;
    if (CPlayerMobile* p = PlayerIf(m)) {
        p->maxHits = maxHits, p->hits = hits;
        p->maxMana = maxMana, p->mana = mana;
        p->maxStamina = maxStamina, p->stamina = stamina;
    }
    CTargetGump::SetHits(serial, maxHits, hits);
    for (CStatusGump* w : StatusWindowsOf(m)) {
        StatusRecord& rec = w->record;
        // One flag covers the three maxima, while each current value has its own. If only hits
        // fall from 90 to 85, the flags are 0, 1, 0, 0. They are taken before the record is
        // overwritten.
        const int32_t maxima = rec.maxHits != maxHits || rec.maxMana != maxMana || rec.maxStamina != maxStamina;
        const int32_t h = rec.hits != hits, ma = rec.mana != mana, st = rec.stamina != stamina;
        rec.maxHits = maxHits, rec.hits = hits;
        rec.maxMana = maxMana, rec.mana = mana;
        rec.maxStamina = maxStamina, rec.stamina = stamina;
        CStatusGump::Redraw(w, maxima, h, ma, st);
    }
}

void handleHitsUpdate(MessageView message, CClientSock&) { HandlePair("handleHitsUpdate", Pair::Hits, message); }
void handleManaUpdate(MessageView message, CClientSock&) { HandlePair("handleManaUpdate", Pair::Mana, message); }
void handleStaminaUpdate(MessageView message, CClientSock&) {
    HandlePair("handleStaminaUpdate", Pair::Stamina, message);
}

void handleSwing(MessageView message, CClientSock&) {
    MessageReader r(message);
    // The byte and the first serial are read only to move the reader on to the defender, whose
    // serial is the one kept.
    r.getByte();
    r.getLong();
    const uint32_t defender = r.getLong();
    if (r.error()) return Short("handleSwing", message);
    SetFacingTargetSerial(defender);
}

void handleCombatantSet(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    if (r.error()) return Short("handleCombatantSet", message);
    if (!pPlayerObject) return;
    CObj* o = CObjectManager::FindObject(serial);
    // A serial that names no known object clears the field instead of leaving the former combatant
    // in it.
    pPlayerObject->combatantSerial = o ? serial : 0;
}

// Uses no field of the message, so there is no length to check.
void handleCombatantClear(MessageView, CClientSock&) {
    if (pPlayerObject) pPlayerObject->combatantSerial = 0;
}

// Marks the former combatant's place on screen before the serial changes, since it is found
// through the stored serial, and the new one's place afterwards. The serial is stored even when
// its object is not known; zero only clears it.
void handleCombatant(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    if (r.error()) return Short("handleCombatant", message);
    if (CObj* before = CombatantSerial() ? CObjectManager::FindObject(CombatantSerial()) : nullptr)
        before->DirtyScreenRect();
    SetCombatantSerial(serial);
    if (!serial) return;
    CObj* o = CObjectManager::FindObject(serial);
    if (!o) return;
    o->DirtyScreenRect();
    // An object that is no mobile is marked for redrawing but gets no target bar.
    if (o->IsMobile()) CTargetGump::ShowCombatant(static_cast<CMobile*>(o));
}

void handleWarMode(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t war = r.getByte();
    // A local copy takes the style bytes, so a message cut between them leaves the shared
    // FightingStyle() untouched.
    FightingStyleValues style;
    style.style = r.getByte();
    style.valueA = r.getByte();
    style.valueB = r.getByte();
    if (r.error()) return Short("handleWarMode", message);
    FightingStyle() = style;
    ApplyWarMode(war);
}

void handleOpenPaperdoll(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint8_t* title = r.getBytes(60);
    const uint8_t war = r.getByte();
    if (r.error() || !title) return Short("handleOpenPaperdoll", message);
    CMobile* m = MobileOf(serial);
    if (!m) return;
    // A doll already open for this mobile is restored if need be and raised, and no second one is
    // made. The title and the war byte serve only a new window.
    if (CGump* open = CGumpManager::FindGumpForObject(m, true, false, CGumpManager::TopGump())) {
        if (open->minimised) CGump::Restore(open);
        CGump::BringToFront(open, 0);
        return;
    }
    if (m != pPlayerObject) {
        // The walk runs from the top window down, which puts the bottom-most doll at the back.
        // Closing waits until the walk is over, because it changes the list being walked.
        std::vector<CGump*> others;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsPaperdollGump() && !g->IsClosed() && !static_cast<CPaperdollGump*>(g)->own) others.push_back(g);
        if (int32_t(others.size()) >= kMaxOtherPaperdolls)
            MVReport::message("PacketManager::handleOpenPaperdoll: %zu paperdolls of others are open, at most %d; the "
                              "oldest closes.\n",
                              others.size(), kMaxOtherPaperdolls);
        // Makes room for the one about to open: with 8 open one closes, 7 remain, and the new doll
        // brings them back to 8.
        while (int32_t(others.size()) >= kMaxOtherPaperdolls) {
            CGumpManager::DeleteGump(others.back());  // the bottom-most is the oldest
            others.pop_back();
        }
    }
    // The title is kept within its field, terminated: at most 59 bytes.
    char text[60] = {};
    for (size_t i = 0; i + 1 < sizeof text && title[i]; ++i) text[i] = char(title[i]);
    // Only the width is used, to set the window against the right edge of the frame: a frame 800
    // wide and art 260 wide give x = 540.
    const Size art = GetGumpSize(m == pPlayerObject ? 10 : 11);
    const Size doll = GetGumpSize(CPaperdollGump::kArt);
    auto* window = new CPaperdollGump(g_frame.size.width - art.width, 0, nullptr, m, 1, doll.width, doll.height, text,
                                      war);
    CGumpManager::AddGump(window);
}

void handleFeatureFlags(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint16_t flags = r.getShort();
    if (r.error()) return Short("handleFeatureFlags", message);
    // Only the lowest bit is passed on: flags of 3 give 1, flags of 2 give 0.
    SetFeatureFlags(flags & 1);
    CPaperdollGump::ShowChatFeatureOnEveryDoll();  // an open doll's chat button follows
}

}  // namespace PacketManager

void InstallCharacterMessages() {
    using namespace CharacterMessageIds;
    PacketManager::SetHandler(kMobileStatus, &PacketManager::handleMobileStatus);
    PacketManager::SetHandler(kMobileAttributes, &PacketManager::handleMobileAttributes);
    PacketManager::SetHandler(kHitsUpdate, &PacketManager::handleHitsUpdate);
    PacketManager::SetHandler(kManaUpdate, &PacketManager::handleManaUpdate);
    PacketManager::SetHandler(kStaminaUpdate, &PacketManager::handleStaminaUpdate);
    PacketManager::SetHandler(kSwing, &PacketManager::handleSwing);
    PacketManager::SetHandler(kCombatantSet, &PacketManager::handleCombatantSet);
    PacketManager::SetHandler(kCombatantClear, &PacketManager::handleCombatantClear);
    PacketManager::SetHandler(kCombatant, &PacketManager::handleCombatant);
    PacketManager::SetHandler(kWarMode, &PacketManager::handleWarMode);
    PacketManager::SetHandler(kOpenPaperdoll, &PacketManager::handleOpenPaperdoll);
    PacketManager::SetHandler(kFeatureFlags, &PacketManager::handleFeatureFlags);
    // The view is looked up at each call, so it need not exist yet when the handlers are
    // installed.
    SetForgetHighlightedMobile([] {
        if (CMapGump* view = GameViewGump()) view->ForgetHighlightedMobile();
    });
}
