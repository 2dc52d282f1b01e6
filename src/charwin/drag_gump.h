// The picture that follows the mouse while the player carries something: the lifted item (made
// from the held-item record, world/held_item.h) or a plain gump-art picture (the paperdoll's
// greeting card). It holds the mouse capture for the whole drag, previews a wearable on a free
// paperdoll layer, passes the right button to the game view (walking while carrying) and, on the
// left release, sends the drop that fits what lies under the mouse: DropItem (0x08),
// EquipRequest (0x13) or GreetingCard (0xBB). A refused drop plays sound 81 and keeps the item
// in hand; the server decides every move.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CContainerGump;
class CObj;
class CPaperdollGump;

class CDragGump : public CGump {
  public:
    static constexpr int32_t kRefuseSound = 81;
    static constexpr int32_t kPileOffset = 5;  // the second copy of a pile, right and down
    static constexpr int32_t kFallbackArt = 0x4000;
    static constexpr int32_t kCensoredFleshArt = 24871;  // an art id
    static constexpr int32_t kFirstGumpArtItem = 13700, kLastGumpArtItem = 13729;
    static constexpr int32_t kGumpArtItemBase = 11369;  // gump art = graphic - this
    static constexpr int32_t kGroundReach = 3;  // cells from the view centre
    static constexpr int32_t kMaxGroundZ = 127;

    // The item picture from the held-item record: centred on the mouse, top-most, holding the
    // capture. Links itself (AddGump).
    CDragGump();
    // A plain gump-art picture (the greeting card): no hue, centred on the mouse.
    explicit CDragGump(int32_t art);
    ~CDragGump() override;

    void OnClose() override;  // capture released, paperdoll highlight cleared
    void HandleLButtonUp(int32_t x, int32_t y) override;  // the drop
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    bool IsDisposable() override { return false; }
    bool IsDragGump() override { return true; }

    // The paperdoll previewing the held item, or null.
    CPaperdollGump* HighlightedPaperdoll() const;

    GumpHandle highlightedPaperdoll;
    int32_t cardDrag = 0;  // the picture is the mailbag's greeting card (with EnableMessenger on)
    int32_t rightButtonHeld = 0;
    int32_t artId = -1;  // the item art shown (0x4000 + ...), -1 for a gump-art picture
    int32_t pile = 0;  // drawn twice, the frame 5 pixels larger
};

namespace DragGump {
// The item picture of the current lift (made, linked and given the capture), or null.
CDragGump* BeginItemDrag();
// The greeting card of a paperdoll's mailbag: the art's picture, marked as a card, made, linked
// and given the capture; the doll is its highlighted paperdoll, so that its pressed mailbag is
// cleared when the drag ends.
CDragGump* BeginCardDrag(int32_t art, CPaperdollGump* doll);
// The drop height on ground item `item` (land or a surface under it in the same cell): 127 at
// most; false when an impassable item comes first.
bool GroundDropZ(CObj* item, int32_t& z);
}  // namespace DragGump
