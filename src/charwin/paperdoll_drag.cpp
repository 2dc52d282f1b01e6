// The paperdoll's drag: the worn item lifted off the player's own doll, or the mailbag's greeting
// card. Kept apart from the doll's other operations, since the drag picture knows the doll too.
#include "charwin/drag_gump.h"
#include "charwin/paperdoll_gump.h"
#include "core/files/config.h"
#include "input/screen_messages.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/object_manager.h"

void CPaperdollGump::StartDrag() {
    if (pressedLayer == -1) return;
    CMobile* m = Mobile();
    if (pressedLayer == kMailbagLayer) {
        if (!(own && g_settings.EnableMessenger) || !mailbagPressed) return;
        mailbagDrag = DragGump::BeginCardDrag(mailbagArt, this)->handle();
        // The picture holds the capture from here on: the doll never sees this press's release.
        buttonDown = 0;
        dragStarted = 0;
        clickState = 0;
        ScreenMessagesInstalled().Show(0, 3, kCardText);
        return;
    }
    mailbagPressed = 0;
    if (!m || pressedLayer < 0 || pressedLayer >= CMobile::kLayers) return;
    CItemObj* item = m->layers[pressedLayer];
    if (!item || !own || (pPlayerObject && pPlayerObject->IsGhost())) return;
    const GumpHandle me = handle();
    CObjectManager::GetObject(item, 0);
    if (!me.get()) return;
    CGump* picture = HeldItem.dragWindow.get();
    if (picture && picture->IsDragGump()) {
        static_cast<CDragGump*>(picture)->highlightedPaperdoll = handle();
        needsRedraw = true;
        buttonDown = 0;
        dragStarted = 0;
        clickState = 0;
    }
}

