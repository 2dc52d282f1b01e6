/*
 * Turns the server's item messages into windows, items and worn equipment. A handler reads its
 * fixed fields first and leaves through Cut when the message was too short, so a cut message
 * changes nothing. Serials become objects through ObjectOf, and the casts after it pass null
 * along. Releasing an object, emptying a container or opening a window may take other objects
 * away, so the handlers look them up again by serial or handle afterwards. Spellbook windows,
 * redraws and reject texts go through g_hooks, which can be replaced.
 */
#include "charwin/item_messages.h"

#include <vector>

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/spellbook_gump.h"
#include "core/app/mv_report.h"
#include "core/gfx/gump_art.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "input/screen_messages.h"
#include "net/message_reader.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/object_pools.h"
#include "world/tile_data.h"

const char* const kLiftRejectTexts[kLiftRejectTextCount] = {
    "You can not pick that up.",
    "That is too far away.",
    "That is out of sight.",
    "That item does not belong to you.  You'll have to steal it.",
    "You are already holding an item.",
};

void ItemMessageHooks::ShowText(const char* text) { ShowSystemLine(text); }

CGump* ItemMessageHooks::MakeSpellbookWindow(CContainerObj* book) { return OpenSpellbookWindow(book); }

void ItemMessageHooks::RedrawSpellbook(CGump* window) { RedrawSpellbookWindow(window); }

// The kind is tested before the cast, so null or another kind of window is left alone. The area
// runs from the window's own corner: a window of 120 by 80 is redrawn as 0, 0, 120, 80.
void ItemMessageHooks::RedrawContainerWindow(CGump* window) {
    if (window && window->IsContainerGump())
        CContainerGump::RedrawArea(static_cast<CContainerGump*>(window), {0, 0, window->width, window->height});
}

namespace {

// Set in the serial of an item: handleEquipItem lets 0x40000012 pass this test and refuses
// 0x00000012.
constexpr uint32_t kItemSerialBit = 0x40000000;
// In an open message, the serial of a window that belongs to no object.
constexpr uint32_t kNoObject = 0xFFFFFFFF;
constexpr uint16_t kStackWindowType = 49;  // the world's own window of a lift

ItemMessageHooks g_defaultHooks;
// Never null: SetItemMessageHooks puts the defaults back for null, so the handlers call through it
// unchecked.
ItemMessageHooks* g_hooks = &g_defaultHooks;

// Only logs. It returns void so that a handler can log and leave in one statement, as in return
// Cut(...).
void Cut(const char* handler, MessageView message) {
    MVReport::error("PacketManager::%s: message of %u bytes cut inside its fields; skipped.\n", handler,
                    unsigned(message.size));
}

// False for every serial while there is no player object.
bool IsPlayerSerial(uint32_t serial) { return pPlayerObject && serial == pPlayerObject->serial; }

// The player is answered from pPlayerObject before the manager is asked, so the player's serial
// leads to that object whatever the manager holds. Callers must expect null for an unknown serial.
CObj* ObjectOf(uint32_t serial) {
    if (IsPlayerSerial(serial)) return pPlayerObject;
    return CObjectManager::FindObject(serial);
}

// Null in gives null out, here and in AsContainer, so a lookup and a cast can be nested and one
// test covers both an unknown serial and the wrong kind.
CMobile* AsMobile(CObj* object) { return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr; }

CContainerObj* AsContainer(CObj* object) {
    return object && object->IsContainer() ? static_cast<CContainerObj*>(object) : nullptr;
}

// The types OpenGump builds a window class of its own for; every other type shows its gump art.
// The journal (7) and the options screen (5000) are windows of the dialogs above this module.
constexpr uint16_t kStatusWindowType = 8, kJournalWindowType = 7, kOptionsWindowType = 5000;
bool HasOwnWindowClass(uint16_t type) {
    return type == kJournalWindowType || type == kStatusWindowType || type == CPaperdollGump::kArt ||
           type == CShopGump::kArt || type == kOptionsWindowType || type == CRadarGump::kSmallArt ||
           type == CRadarGump::kLargeArt;
}

// The journal and the options screen belong to no object, and a status window only to a mobile:
// named for anything else they would become a window that it owns (a status window of a chest).
bool IsRefusedWindowFor(uint16_t type, CObj* object) {
    // AsMobile of null is null, so a status window for an unknown serial is refused too.
    if (type == kStatusWindowType) return !AsMobile(object);
    return type == kJournalWindowType || type == kOptionsWindowType;
}

// A window of a gump art of size 0 could be neither seen nor closed.
bool ArtIsVisible(uint16_t type) {
    // The number of such a type need not name an art with a size, so the art is not looked up.
    if (HasOwnWindowClass(type)) return true;
    if (!GetGumpSize(type).empty()) return true;
    MVReport::error("PacketManager::handleOpenContainer: gump art %u has no size; no window opened.\n", unsigned(type));
    return false;
}

// The saved placement of the desktop restore (a no-op for serials it does not wait for). A
// minimised look needs the second frame: without it the window stays open.
void ApplyPlacement(uint32_t serial, CGump* window, bool spellbook) {
    if (!window) return;
    // Taken before the placement, so that a window that does not outlive that call is found gone
    // instead of being touched.
    const GumpHandle h = window->handle();
    // The restore takes container windows and spellbook windows in separate arguments; the one
    // that does not apply is null.
    CGumpManager::ApplySavedContainerPlacement(serial, spellbook ? nullptr : window, spellbook ? window : nullptr);
    CGump* w = h.get();
    // Frame 1 is the minimised look, so a list with a single frame and an empty second entry both
    // put the window back to open.
    if (w && w->minimised && (w->frames.size() < 2 || !w->frames[1])) {
        MVReport::warning("PacketManager::handleOpenContainer: window of 0x%08x has no minimised frame; shown open.\n",
                          serial);
        w->minimised = 0;
    }
}

// Null when the book's window is of another kind; handleOpenContainer then has a spellbook window
// made.
CGump* SpellbookWindowOf(CContainerObj* book) {
    CGump* w = book ? book->containerGump.get() : nullptr;
    return w && w->IsSpellbookGump() ? w : nullptr;
}

// The window of a container that the contents messages redraw: a spellbook's pages, or a
// container window whole (exclusive corners).
void RedrawContainerWindow(CContainerObj* container) {
    CGump* w = container ? container->containerGump.get() : nullptr;
    if (!w) return;
    if (w->IsSpellbookGump())
        g_hooks->RedrawSpellbook(w);
    else if (w->IsContainerGump())
        g_hooks->RedrawContainerWindow(w);
}

// An item of a record, of the class its graphic (with its increment) calls for.
CItemObj* MakeItem(uint32_t serial, uint16_t graphic, int8_t graphicOffset) {
    // The order decides the class. A corpse is known by its graphic before the tile flags are
    // read, and a graphic with both the map and the container flag becomes a map. The caller gets
    // a new object and has to place it or release it.
    if (graphic == Graphics::kCorpse) return new CCorpse(serial, graphic);
    const uint32_t flags = TileData::ItemFlags(graphic, graphicOffset);
    if (flags & TileFlags::Map) return new CMapObj(serial, graphic, graphicOffset);
    if (flags & TileFlags::Container) return new CContainerObj(serial, graphic, graphicOffset);
    return NewDynamicObj(serial, graphic, graphicOffset);
}

// Whether the item holds the mobile at any depth (a wearer inside what it would wear).
bool HoldsWearer(CItemObj* item, CMobile* wearer) {
    // The walk starts at the wearer's parent, so the wearer itself is not compared with the item.
    // More than 1024 steps up count as holding it, which ends the walk should the parents form a
    // ring and makes the caller refuse the item.
    int32_t depth = 0;
    for (CItemObj* p = wearer->parent; p; p = p->parent)
        if (p == item || ++depth > 1024) return true;
    return false;
}

// Puts the item on the wearer with the wearer out of its draw list around it; false (the item
// untouched by the wearer) when the wearer refused it.
bool WearItem(CItemObj* item, CMobile* wearer, int32_t layer) {
    const bool wasInList = wearer->inList != 0;
    if (wasInList) wearer->RemoveFromDrawList();
    const bool worn = item->Equip(wearer, layer);
    // Done after a refusal as well, so the wearer is back in the list whichever way Equip went.
    if (wasInList) wearer->AddToDrawList();
    return worn;
}

}  // namespace

// The hooks are not owned: an object passed here has to live until another call replaces it.
void SetItemMessageHooks(ItemMessageHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }

namespace PacketManager {

// Sorts the request in this order: the lift's own type, no owner, a refused type, the spellbook,
// then a first pass for paperdoll, shop and radar and a second for plain windows and containers.
// The window held in last at the end gets its saved placement.
void handleOpenContainer(MessageView message, CClientSock&) {
    using namespace ContainerGumpTypes;
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t type = r.getShort();
    if (r.error()) return Cut("handleOpenContainer", message);
    if (type == kStackWindowType) {
        MVReport::error("PacketManager::handleOpenContainer: gump type 49 is the lift's own window; ignored.\n");
        return;
    }

    if (serial == kNoObject) {
        // A spellbook window needs its book, so without an object it is dropped before the art is
        // looked at.
        if (type == kSpellbook || !ArtIsVisible(type)) return;
        ApplyPlacement(serial, CGumpManager::OpenGump(nullptr, type, nullptr, false), false);
        return;
    }
    CObj* object = ObjectOf(serial);
    if (IsRefusedWindowFor(type, object)) {
        MVReport::error("PacketManager::handleOpenContainer: gump type %u is no window of 0x%08x; ignored.\n",
                        unsigned(type), serial);
        return;
    }

    if (type == kSpellbook) {
        CContainerObj* book = AsContainer(object);
        // A mobile that passes the container cast is turned away by its own test. An unknown
        // serial leaves without a log line, while a known object of the wrong kind is reported.
        if (!book || book->IsMobile()) {
            if (object) MVReport::warning("PacketManager::handleOpenContainer: 0x%08x is no book.\n", serial);
            return;
        }
        // A book that is already open keeps its window and has it repainted; no second one is
        // made.
        CGump* window = SpellbookWindowOf(book);
        if (window)
            g_hooks->RedrawSpellbook(window);
        else
            window = g_hooks->MakeSpellbookWindow(book);
        ApplyPlacement(serial, window, true);
        return;
    }

    // Stays empty when no branch opens a window, and ApplyPlacement then does nothing.
    GumpHandle last;
    if (type == kPaperdoll || type == kShop) {
        // Both windows show a mobile (its layers, its stock).
        if (!AsMobile(object)) {
            MVReport::warning("PacketManager::handleOpenContainer: %s 0x%08x for gump %u.\n",
                              object ? "no mobile" : "unknown object", serial, unsigned(type));
            return;
        }
        last = CGumpManager::OpenGump(object, type, nullptr, false);
    } else if (type == kRadarSmall || type == kRadarLarge) {
        // For a radar the serial works as a command: 1 opens it, 0 closes the open one and clears
        // its handle, and other values change nothing.
        if (serial == 1) {
            last = CGumpManager::OpenGump(object, type, nullptr, false);
        } else if (serial == 0) {
            if (CGump* radar = CGumpManager::Singles().radar.get()) CGumpManager::DeleteGump(radar);
            CGumpManager::Singles().radar.reset();
        }
    }
    // The plain windows and the containers; the paperdoll and the shop come this way too, where
    // OpenGump finds the window just opened.
    if (type == kPlainA || type == kPlainB) {
        // Opened even when the serial is unknown; the owner passed on is then null.
        if (ArtIsVisible(type)) last = CGumpManager::OpenGump(object, type, nullptr, false);
    } else if (type != kRadarSmall && type != kRadarLarge) {
        CObj* again = ObjectOf(serial);  // the window opened above may have changed the world
        if (again && again->IsContainer()) {
            if (ArtIsVisible(type)) last = CGumpManager::OpenGump(again, type, nullptr, true);
        } else if (type != kPaperdoll && type != kShop) {
            // Paperdoll and shop stay out of this warning, since their object was already tested
            // in the first pass.
            MVReport::warning("PacketManager::handleOpenContainer: 0x%08x is %s; gump %u not opened.\n", serial,
                              again ? "no container" : "unknown", unsigned(type));
        }
    }
    ApplyPlacement(serial, last.get(), false);
}

// The fields take 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2 = 19 bytes, the same layout as one record of
// handleContainerContents.
void handleContainerItem(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t graphic = r.getShort();
    const int8_t graphicOffset = r.getSignedByte();
    const uint16_t amount = r.getShort();
    const int16_t x = r.getSignedShort();
    const int16_t y = r.getSignedShort();
    const uint32_t containerSerial = r.getLong();
    const uint16_t hue = r.getShort();
    if (r.error()) return Cut("handleContainerItem", message);
    // The container is required before CreateObject, so no item is made for a container the client
    // does not know.
    if (!AsContainer(ObjectOf(containerSerial))) {
        MVReport::warning("PacketManager::handleContainerItem: 0x%08x of item 0x%08x is no known container; skipped.\n",
                          containerSerial, serial);
        return;
    }
    CObjectManager::CreateObject(serial, graphic, graphicOffset, amount, x, y, containerSerial, hue);
}

// Only the container of the first record is emptied. A record for another container adds to what
// that one already holds, and nothing is emptied when the first record's container is unknown.
void handleContainerContents(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint16_t announced = r.getShort();
    if (r.error()) return Cut("handleContainerContents", message);
    // Whole records only: 40 bytes left give 40 / 19 = 2, so with 5 announced two records are read
    // and the last 2 bytes are dropped.
    const size_t present = r.remaining() / size_t(kContainerRecordSize);
    if (announced > present)
        MVReport::warning("PacketManager::handleContainerContents: %u records announced, %zu present.\n",
                          unsigned(announced), present);
    const size_t count = std::min<size_t>(announced, present);
    // An empty list ends here, before any container is emptied.
    if (count == 0) return;

    std::vector<ObjHandle> touched;  // each container whose window is redrawn at the end, once
    {
        // Covers the whole loop and ends with this block, before the windows are redrawn.
        ScopedContainerFlag bulk(ContainerBatchAdding());
        for (size_t i = 0; i < count; ++i) {
            const uint32_t serial = r.getLong();
            const uint16_t graphic = r.getShort();
            const int8_t graphicOffset = r.getSignedByte();
            const uint16_t amount = r.getShort();
            const int16_t x = r.getSignedShort();
            const int16_t y = r.getSignedShort();
            const uint32_t containerSerial = r.getLong();
            const uint16_t hue = r.getShort();
            if (r.error()) break;  // cannot happen: the count is capped by what is present
            CContainerObj* container = AsContainer(ObjectOf(containerSerial));
            if (i == 0 && container) {
                // A vendor's stock changes under its shop window: the window goes first.
                if (CMobile* vendor = AsMobile(container->parent); vendor && container->IsEquipped()) {
                    // The shop window is looked up by the vendor who wears the container, not by
                    // the container itself.
                    if (CGump* shop = CGumpManager::FindGumpForObject(vendor, false, true, CGumpManager::TopGump()))
                        if (shop->IsShopGump()) CGumpManager::DeleteGump(shop);
                }
                // Covers the deletion alone: it ends with this inner block, so the items added
                // below are not under it.
                ScopedContainerFlag quiet(ContainerRedrawSuppressed());
                container->DeleteContents();
                // Looked up again by serial in case the deletion took the container as well; the
                // test below then skips the record.
                container = AsContainer(ObjectOf(containerSerial));
            }
            if (!container) {
                MVReport::warning(
                    "PacketManager::handleContainerContents: record %zu: 0x%08x of item 0x%08x is no known "
                    "container; skipped.\n",
                    i, containerSerial, serial);
                continue;
            }
            // Handles are kept instead of pointers: a container that goes away during a later
            // record comes out null at the end and is passed over.
            const ObjHandle h = container->handle();
            bool seen = false;
            for (const ObjHandle& t : touched) seen = seen || t == h;
            if (!seen) touched.push_back(h);
            CObjectManager::CreateObject(serial, graphic, graphicOffset, amount, x, y, containerSerial, hue);
        }
    }
    for (const ObjHandle& h : touched) RedrawContainerWindow(AsContainer(h.get()));
}

// Checks the message, finds or makes the item, frees the slot and then dresses the wearer. A
// refusal up to and including the HoldsWearer test leaves the item and the wearer as they were.
void handleEquipItem(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t graphic = r.getShort();
    const int8_t graphicOffset = r.getSignedByte();
    const uint8_t layer = r.getByte();
    const uint32_t wearerSerial = r.getLong();
    const uint16_t hue = r.getShort();
    if (r.error()) return Cut("handleEquipItem", message);

    auto refuse = [serial, wearerSerial](const char* why) {
        MVReport::warning("PacketManager::handleEquipItem: item 0x%08x on 0x%08x: %s; skipped.\n", serial, wearerSerial,
                          why);
    };
    CObj* found = ObjectOf(wearerSerial);
    if (!found) return refuse("unknown wearer");
    CMobile* wearer = AsMobile(found);
    if (!wearer) return refuse("the wearer is no mobile");
    if (layer >= CMobile::kLayers) return refuse("layer outside 0..29");
    // The item must carry the item bit and may be neither its own wearer nor the player.
    if (!(serial & kItemSerialBit) || serial == wearerSerial || IsPlayerSerial(serial)) return refuse("no item serial");

    CItemObj* item = nullptr;
    if (CObj* known = CObjectManager::FindObject(serial)) {
        // This test has to come before the cast to CItemObj, and the HoldsWearer test before the
        // removal from the world, so that a refused item stays where it is. Wearing an item that
        // holds the wearer would close a ring of parents.
        if (known->IsMobile() || !known->IsDynamic()) return refuse("the serial names no item");
        item = static_cast<CItemObj*>(known);
        if (HoldsWearer(item, wearer)) return refuse("the item holds its wearer");
        if (!item->notPlaced) item->RemoveFromWorld();
        if (wearer == pPlayerObject) {
            // The mask keeps the low 14 bits: 0x4001 becomes 0x0001. On any other wearer a known
            // item keeps the graphic it had.
            item->graphic = graphic & 0x3fff;
            item->graphicOffset = graphicOffset;
        }
    } else if (IsContainerGraphic(graphic)) {
        item = new CContainerObj(serial, graphic, graphicOffset);
    } else {
        item = NewDynamicObj(serial, graphic, graphicOffset);
    }
    // Releasing the slot's old item may take either object with it, so both are held by handle and
    // fetched again after the release.
    const ObjHandle itemHandle = item->handle();
    const ObjHandle wearerHandle = wearer->handle();

    // The slot's old item goes first: no item may claim a wearer that does not hold it.
    if (CItemObj* old = wearer->Layer(layer); old && old != item) {
        MVReport::warning("PacketManager::handleEquipItem: layer %u of 0x%08x held 0x%08x; released.\n",
                          unsigned(layer), wearerSerial, old->serial);
        CObjectManager::DeferRelease(old);
        item = static_cast<CItemObj*>(itemHandle.get());
        wearer = AsMobile(wearerHandle.get());
        if (!item || !wearer) return;
    }
    item->hue = NormalizeHue(hue);
    if (!WearItem(item, wearer, layer)) {
        // A refused item is released even when it was known before, as it may already have been
        // taken out of the world above.
        refuse("not worn");
        CObjectManager::DeferRelease(item);
        return;
    }
    // The held-item code hears of this serial only once the item is really worn.
    HeldItemPlaced(serial);
}

// Rebuilds the lifted item from the held record at the place it came from. The hold is ended and
// the reason shown even when there was nothing to put back.
void handleLiftReject(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t reason = r.getByte();
    if (r.error()) return Cut("handleLiftReject", message);

    const HeldItemRecord h = HeldItem;  // the end below empties the record
    // A serial alone is not enough: the item must be in hand or its lift under way, otherwise
    // nothing is rebuilt.
    const bool recorded = h.serial != 0 && (h.held || h.liftInProgress);
    if (recorded) {
        // Where it goes back to, by serial; a destination that is gone gets nothing (its window
        // pixels mean nothing in the world).
        auto destinationGone = [&h]() -> const char* {
            // A wearer goes before a container, as in the placing below. With neither, the item
            // returns to the world and no destination has to be looked up.
            if (h.wearerSerial) {
                CObj* w = ObjectOf(h.wearerSerial);
                return !w ? "its wearer is gone" : !w->IsMobile() ? "its wearer is no mobile" : nullptr;
            }
            if (h.containerSerial) {
                CObj* c = ObjectOf(h.containerSerial);
                return !c ? "its container is gone" : !c->IsContainer() ? "its container is no container" : nullptr;
            }
            return nullptr;
        };
        const char* gone = destinationGone();
        // An item that names itself as its destination must not get past this test: releasing the
        // old object of that serial would release the destination too.
        if (!gone && h.serial != h.wearerSerial && h.serial != h.containerSerial) {
            if (CObj* old = CObjectManager::FindObject(h.serial)) {
                MVReport::warning("PacketManager::handleLiftReject: 0x%08x exists already; the old one is released.\n",
                                  h.serial);
                CObjectManager::DeferRelease(old);
            }
            gone = destinationGone();  // the old object may have held the destination
        } else if (!gone) {
            gone = "it names its own destination";
        }
        if (gone) {
            MVReport::error("PacketManager::handleLiftReject: item 0x%08x not put back: %s.\n", h.serial, gone);
        } else {
            // Made only after the last destination test, so an item is not created when there is
            // nowhere to put it.
            CItemObj* item = MakeItem(h.serial, h.graphic, h.graphicOffset);
            item->hue = NormalizeHue(h.hue);
            item->amount = h.amount;
            SetServerFlags(item, h.serverFlags);
            if (h.wearerSerial) {
                // destinationGone has just found this wearer by the same lookup, so the cast does
                // not give null; the same holds for the container below.
                if (!WearItem(item, AsMobile(ObjectOf(h.wearerSerial)), h.layer)) CObjectManager::DeferRelease(item);
            } else if (h.containerSerial) {
                item->AddToContainer(AsContainer(ObjectOf(h.containerSerial)), h.x, h.y, h.z);
            } else {
                item->PlaceInWorld(h.x, h.y, h.z);
            }
        }
    }
    EndHeldItem("the lift was refused");
    // The bound keeps a reason of 5 or more from reading past the end of the table.
    if (reason < kLiftRejectTextCount) g_hooks->ShowText(kLiftRejectTexts[reason]);
}

void handleClearSquare(MessageView message, CClientSock&) {
    MessageReader r(message);
    // Both values are read only to prove that the message holds them; neither is used.
    r.getShort();
    r.getShort();
    if (r.error()) return Cut("handleClearSquare", message);
    EndHeldItem("the square was cleared");
}

// No field is read, so a message of any length ends the hold.
void handleDropAccept(MessageView, CClientSock&) { EndHeldItem("the drop was accepted"); }

}  // namespace PacketManager

// The handlers reach g_hooks only when a message arrives, so SetItemMessageHooks may be called
// before or after this.
void InstallItemMessages() {
    using namespace ItemMessageIds;
    PacketManager::SetHandler(kOpenContainer, &PacketManager::handleOpenContainer);
    PacketManager::SetHandler(kContainerItem, &PacketManager::handleContainerItem);
    PacketManager::SetHandler(kContainerContents, &PacketManager::handleContainerContents);
    PacketManager::SetHandler(kEquipItem, &PacketManager::handleEquipItem);
    PacketManager::SetHandler(kLiftReject, &PacketManager::handleLiftReject);
    PacketManager::SetHandler(kClearSquare, &PacketManager::handleClearSquare);
    PacketManager::SetHandler(kDropAccept, &PacketManager::handleDropAccept);
}
