/*
 * Keeps the one global record of a lifted item until the server settles it. Beginning a lift fills
 * the record, and setting the picture afterwards marks the lift in progress. A drop request closes
 * the picture but leaves held set, and ending the state empties the whole record.
 */
#include "world/held_item.h"

#include "core/app/mv_report.h"
#include "world/obj.h"

HeldItemRecord HeldItem;

namespace {

// The picture is deleted through its handle: once closed elsewhere it resolves to nothing.
void DropPicture() {
    if (HeldItem.dragWindow.get()) ObjectWindows().CloseWindow(HeldItem.dragWindow);
    HeldItem.dragWindow.reset();
    HeldItem.liftInProgress = 0;
}

bool Active() { return HeldItem.held || HeldItem.liftInProgress; }

}  // namespace

bool HeldItemBusy() {
    if (HeldItem.liftInProgress && !HeldItem.dragWindow.get()) HeldItem.liftInProgress = 0;
    return Active();
}

void BeginHeldItem(const HeldItemRecord& record) {
    if (Active())
        MVReport::error("BeginHeldItem: item 0x%08x lifted while 0x%08x is still held; the old lift is dropped.\n",
                        record.serial, HeldItem.serial);
    DropPicture();
    HeldItem = record;
    // The copied record may bring its own handle and flags, so they are set afresh; SetHeldPicture
    // has to come after this.
    HeldItem.dragWindow.reset();
    HeldItem.liftInProgress = 0;
    HeldItem.held = 1;
    HeldItem.dropSent = 0;
}

void SetHeldPicture(const GumpHandle& picture) {
    HeldItem.dragWindow = picture;
    HeldItem.liftInProgress = picture.get() ? 1 : 0;
}

void EndHeldItem(const char* why) {
    if (Active())
        MVReport::outputText("EndHeldItem: item 0x%08x no longer held (%s).\n", HeldItem.serial, why ? why : "");
    // Close the window first: emptying the record loses the handle to it.
    DropPicture();
    HeldItem = HeldItemRecord{};
}

void DeleteHeldPicture() { DropPicture(); }

void HeldItemDropped() {
    DropPicture();
    if (HeldItem.held) HeldItem.dropSent = 1;
}

void HeldItemPlaced(uint32_t serial) {
    // Until dropSent is set, a placement of the held serial does not end the state.
    if (HeldItem.held && HeldItem.dropSent && serial == HeldItem.serial) EndHeldItem("placed by the server");
}

void HeldItemDeleted(uint32_t serial) {
    if (Active() && serial != 0 && serial == HeldItem.serial) EndHeldItem("deleted by the server");
}
