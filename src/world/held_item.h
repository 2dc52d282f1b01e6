// The held item: the one item the player lifted, kept by serial across the round trip to the
// server. Two flags say where a lift stands: liftInProgress while its picture (the window that
// follows the mouse) exists, held from the lift until the server answers it. A new lift is
// refused while either is set, so a second lift can never overwrite a record the server has not
// settled yet.
//
// Every end of the state goes through EndHeldItem: the lift reject (after it rebuilt the item),
// clear square, drop accept, the deletion of the held serial, the world reset, and the world
// placing the held serial again after a drop (a server that never sends the drop accept cannot
// lock lifting). A lost connection and the player's death take only the picture away.
// Main thread only.
#pragma once
#include <cstdint>

#include "world/gump_handle.h"

// The item the player lifted and where it came from.
struct HeldItemRecord {
    int32_t x = 0, y = 0, z = 0;
    uint16_t graphic = 0;
    int8_t graphicOffset = 0;
    uint8_t serverFlags = 0;
    uint32_t serial = 0;
    uint16_t hue = 0;  // normalised
    uint16_t amount = 0;  // the amount lifted
    uint32_t tileFlags = 0;
    uint32_t containerSerial = 0;  // 0: not in a container
    uint32_t wearerSerial = 0;  // 0: not worn
    uint8_t layer = 0;
    GumpHandle dragWindow;  // the picture that follows the mouse
    int32_t liftInProgress = 0;  // 1 while the picture exists
    int32_t held = 0;  // 1 until the server answers the lift
    int32_t dropSent = 0;  // 1 once the drop (or equip) request for it went out
};
extern HeldItemRecord HeldItem;

// Either flag set: no new lift may start. A picture closed by someone else (all windows closed)
// clears the lift flag here.
bool HeldItemBusy();

// A lift begins: the record is taken (held set, no picture yet).
void BeginHeldItem(const HeldItemRecord& record);
// The picture made for the lift in progress; an empty handle leaves the lift flag clear.
void SetHeldPicture(const GumpHandle& picture);

// The one end operation: the picture deleted, both flags cleared, the record emptied. why goes
// to the log.
void EndHeldItem(const char* why);
// Connection lost and death: the picture goes, the server's answer is still awaited.
void DeleteHeldPicture();
// The picture sent its drop (or equip) request: the picture goes, held stays until the answer.
void HeldItemDropped();
// The world placed an object with this serial (a world item, a container record, an equip):
// after the drop of the held serial this is the server's answer, and the state ends.
void HeldItemPlaced(uint32_t serial);
// The server deleted the object with this serial: the held serial ends the state (the held
// item is in no list of the world, so nothing else would).
void HeldItemDeleted(uint32_t serial);
