/*
 * Decodes four server messages and passes their fields to the course map windows, the player's
 * walk keys, the help mail sink and the quest pointer. Each handler stops at once when its decoder
 * refuses the message. The map messages name a map item by serial, and the item holds a handle to
 * its one course window, through which later pin messages find the window that an earlier display
 * message opened.
 */
#include "charwin/spell_messages.h"

#include "charwin/course_gump.h"
#include "core/app/mv_report.h"
#include "gumps/gump_manager.h"
#include "input/screen_messages.h"
#include "net/general_messages.h"
#include "net/map_messages.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/obj.h"

namespace {
constexpr int32_t kMaxWirePins = 255;  // a byte numbers them

// Serials come from the server and may name nothing or an item of another kind; both give null,
// and the cast rests on IsMap.
CMapObj* MapItem(uint32_t serial) {
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMap() ? static_cast<CMapObj*>(o) : nullptr;
}

// Accepts a null map and then returns null, so a window found here also proves that the map
// exists. A window already closed counts as none.
CCourseGump* CourseWindowOf(CMapObj* map) {
    CGump* g = map ? map->courseGump.get() : nullptr;
    return g && g->IsCourseGump() && !g->IsClosed() ? static_cast<CCourseGump*>(g) : nullptr;
}
}  // namespace

namespace PacketManager {

void handleMapDisplay(MessageView message, CClientSock&) {
    MapDisplayFields f;
    if (!DecodeMapDisplay(message, f)) return;
    CMapObj* map = MapItem(f.serial);
    if (!map || f.art < CourseArt::kDensityPicture) {
        CObj* o = CObjectManager::FindObject(f.serial);
        MVReport::message("PacketManager::handleMapDisplay: 0x%08X (graphic %d) with art %u is no map to open.\n",
                          unsigned(f.serial), o ? int(o->graphic) : -1, unsigned(f.art));
        return;
    }
    // The size limit is checked for this one art number only, before a window of that picture size
    // is made.
    if (f.art == CourseArt::kDensityPicture &&
        (f.width > CCourseGump::kMaxPicture || f.height > CCourseGump::kMaxPicture)) {
        MVReport::error("PacketManager::handleMapDisplay: a map picture of %u x %u is larger than %d x %d; refused.\n",
                        unsigned(f.width), unsigned(f.height), CCourseGump::kMaxPicture, CCourseGump::kMaxPicture);
        return;
    }
    if (CCourseGump* open = CourseWindowOf(map)) {
        // The same map again leaves its window as it is; another part or picture replaces it.
        if (open->Art() == f.art && open->x1 == f.x1 && open->y1 == f.y1 && open->x2 == f.x2 && open->y2 == f.y2 &&
            open->pictureWidth == f.width && open->pictureHeight == f.height)
            return;
        // The old window goes before the new one is made, so the map item does not have two course
        // windows at a time.
        CGumpManager::DeleteGump(open);
    }
    CGumpManager::AddGump(new CCourseGump(0, 0, f.art, map, f.x1, f.y1, f.x2, f.y2, f.width, f.height));
}

void handleMapPin(MessageView message, CClientSock&) {
    MapPinFields f;
    if (!DecodeMapPin(message, f)) return;
    CMapObj* map = MapItem(f.serial);
    CCourseGump* w = CourseWindowOf(map);
    // Pins are edited only while the map's window is open; otherwise the message is dropped. Past
    // this line map is not null either, so the cases below use it unchecked.
    if (!w) return;
    // Picture coordinates on the wire, signed (0xFFE8 is the window's left edge).
    const int32_t x = int16_t(f.x) + CCourseGump::kPictureX, y = int16_t(f.y) + CCourseGump::kPictureY;
    switch (f.command) {
        case MapPinCommand::kAppend:
        case MapPinCommand::kInsert:
            // Only the two commands that add a pin are limited. A course of 255 pins refuses the
            // next append or insert but can still be moved, deleted from or cleared.
            if (map->pinCount() >= kMaxWirePins) {
                MVReport::warning("PacketManager::handleMapPin: the course holds %d pins; no more.\n", map->pinCount());
                return;
            }
            [[fallthrough]];
        case MapPinCommand::kMove:
        case MapPinCommand::kDelete:
        case MapPinCommand::kClear:
            map->EditPin(f.command, f.pin, x, y);
            CCourseGump::Redraw(w);
            break;
        case MapPinCommand::kEditMode:
            // Here the pin field is a switch and not a pin number: 1 turns editing on, any other
            // value turns it off.
            w->SetEditMode(f.pin == 1);
            break;
        case MapPinCommand::kEditDenied:
            ShowSystemLine("Request to edit denied.");
            break;
        default:
            break;
    }
}

void handleGeneralInfo(MessageView message, CClientSock&) {
    GeneralInfoFields f;
    if (!DecodeGeneralInfo(message, f)) return;
    switch (f.sub) {
        case kGeneralWalkKeys:
            // While there is no player object, the keys are dropped and not kept for later.
            if (pPlayerObject)
                for (int32_t i = 0; i < CPlayerMobile::kWalkKeys; ++i) pPlayerObject->SetWalkKey(f.keys[i], i);
            break;
        case kGeneralAddWalkKey:
            // A single added key arrives in the first slot of the same array that carries the full
            // set.
            if (pPlayerObject) pPlayerObject->AddWalkKey(f.keys[0]);
            break;
        case kGeneralHelpMail:
            HelpMails().HelpMailArrived(f.mail);
            break;
        default:
            break;
    }
}

void handleQuestArrow(MessageView message, CClientSock&) {
    QuestArrowFields f;
    if (!DecodeQuestArrow(message, f)) return;
    CGumpManager::ShowPointerGump(f.x, f.y, f.active);
}

}  // namespace PacketManager

void InstallSpellWindowMessages() {
    PacketManager::SetHandler(kMapDisplay, &PacketManager::handleMapDisplay);
    PacketManager::SetHandler(kMapPin, &PacketManager::handleMapPin);
    PacketManager::SetHandler(kGeneralInfo, &PacketManager::handleGeneralInfo);
    PacketManager::SetHandler(kQuestArrow, &PacketManager::handleQuestArrow);
    InstallEditorMessages();
}
