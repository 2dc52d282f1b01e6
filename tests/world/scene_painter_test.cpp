// The draw items' scene operations: each class forwards to the painter operation of its kind, an
// unlisted item is culled without asking, and with no painter installed nothing is drawn, every
// rectangle is empty and a listed item is not culled.
#include "world/scene_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/preview_obj.h"

namespace {

// Which painter operation each call reached.
class RecordingPainter : public NoPainter {
  public:
    // Kept in call order, because the tests compare the whole sequence and not just which names
    // occur.
    std::vector<std::string> calls;
    void ObjectScreenRect(CObj*) override { calls.push_back("object rect"); }
    void DrawObject(CObj*, const Rect&) override { calls.push_back("object draw"); }
    // The comma operator records the call first and then yields the answer. Answering true differs
    // from the false given when no painter is installed, so a test can tell that the reply came
    // from here.
    bool IsObjectCulled(CObj*) override { return calls.push_back("object culled"), true; }
    void DrawPreview(CPreviewObj*, const Rect&) override { calls.push_back("preview draw"); }
    void CorpseScreenRect(CCorpse*) override { calls.push_back("corpse rect"); }
    void DrawCorpse(CCorpse*, const Rect&) override { calls.push_back("corpse draw"); }
    void MobileScreenRect(CMobile*) override { calls.push_back("mobile rect"); }
    void DrawMobile(CMobile*, const Rect&) override { calls.push_back("mobile draw"); }
    bool IsMobileCulled(CMobile*) override { return calls.push_back("mobile culled"), true; }
    bool DrawSitting(CMobile*, const Rect* clip, int32_t, int32_t) override {
        // The clip pointer alone separates the two uses: non-null is recorded as drawing, null as
        // a hit test.
        return calls.push_back(clip ? "sitting draw" : "sitting hit"), false;
    }
    void LandScreenRect(CLandTile*) override { calls.push_back("land rect"); }
    void DrawLand(CLandTile*, const Rect&) override { calls.push_back("land draw"); }
    bool IsLandCulled(CLandTile*) override { return calls.push_back("land culled"), true; }
    void StretchedLandScreenRect(CStretchedLandTile*) override { calls.push_back("stretched rect"); }
    void DrawStretchedLand(CStretchedLandTile*, const Rect&) override { calls.push_back("stretched draw"); }
};

// Unlinks an item before freeing it, so that the draw list never keeps a pointer to a deleted
// item. The inList check is needed because a test may already have taken the item off the list
// itself.
struct Deleter {
    void operator()(CDrawItem* item) const {
        if (item->inList) item->RemoveFromDrawList();
        delete item;
    }
};
using Item = std::unique_ptr<CDrawItem, Deleter>;

class ScenePainterTest : public ::testing::Test {
  protected:
    // The draw map is static and shared by the tests, so it is emptied on both sides of each one.
    void SetUp() override { DrawManager::clearMap(); }
    void TearDown() override { DrawManager::clearMap(); }
    // At (x, y), listed in its cell.
    static Item Listed(CDrawItem* item) {
        // The position is set before listing, because the cell is chosen from it. The returned
        // Item owns the object from then on.
        item->locX = 10, item->locY = 20;
        item->AddToDrawList();
        return Item(item);
    }
};

TEST_F(ScenePainterTest, EachKindReachesItsOwnOperations) {
    struct Case {
        const char* what;
        // A factory and not an object, so each item is created inside the loop, with the recording
        // painter already installed.
        std::function<CDrawItem*()> make;
        // The length carries meaning too: three entries mean that the painter was asked about
        // culling and said yes, two mean that it was not asked.
        std::vector<std::string> calls;  // rectangle, drawing, culling of a listed item
    };
    // Some kinds share operations. A corpse has its own rectangle and drawing but is culled as an
    // object, and stretched land is culled as land.
    const Case cases[] = {
        {"static", [] { return new CObj; }, {"object rect", "object draw", "object culled"}},
        {"container",
         [] { return new CContainerObj(0x40000001, 0x0E75, 0); },
         {"object rect", "object draw", "object culled"}},
        {"corpse", [] { return new CCorpse(0x40000002, 8198); }, {"corpse rect", "corpse draw", "object culled"}},
        {"mobile", [] { return new CMobile(3, 400, 0); }, {"mobile rect", "mobile draw", "mobile culled"}},
        {"player", [] { return new CPlayerMobile(4, 400, 0); }, {"mobile rect", "mobile draw"}},  // never culled
        {"land", [] { return new CLandTile; }, {"land rect", "land draw", "land culled"}},
        {"stretched land", [] { return new CStretchedLandTile; }, {"stretched rect", "stretched draw", "land culled"}},
    };
    RecordingPainter painter;
    // Declared after the painter, so it is destroyed first and the painter outlives its
    // installation.
    mvtest::ScopedScenePainter installed(painter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item item = Listed(c.make());
        // Drops whatever creating and listing the item may have recorded, leaving just the three
        // calls below.
        painter.calls.clear();
        item->ComputeScreenRect();
        item->DrawClip({0, 0, 10, 10});
        // Stored before the comparison, since this call has to add the third entry to the record.
        const bool culled = item->IsCulled();
        EXPECT_EQ(painter.calls, c.calls);
        // For a static the list has 3 entries, so true is expected; for a player it has 2, so a
        // listed player must report false.
        EXPECT_EQ(culled, c.calls.size() == 3) << "the painter's answer (the player's is its listing)";
        // From here the item is off the list, which the deleter notices at the end of the round.
        item->RemoveFromDrawList();
        painter.calls.clear();
        EXPECT_TRUE(item->IsCulled()) << "unlisted";
        EXPECT_TRUE(painter.calls.empty()) << "an unlisted item is culled without asking";
    }

    // The seated picture: drawn with a clip, hit-tested without; a mobile's animation rectangle
    // is its screen rectangle.
    CMobile sitter(5, 400, 0);
    // This mobile lives on the stack and is not put in the draw list here, so it needs no Item to
    // unlink it.
    painter.calls.clear();
    const Rect clip{0, 0, 5, 5};
    sitter.DrawSitting(&clip, 0, 0);
    sitter.DrawSitting(nullptr, 1, 2);
    sitter.ComputeAnimRect();
    EXPECT_EQ(painter.calls, (std::vector<std::string>{"sitting draw", "sitting hit", "mobile rect"}));

    // The preview's objects draw translucent, through their own operation.
    painter.calls.clear();
    CPreviewObj preview(100, 0, 10, 20, 0);
    preview.DrawClip(clip);
    // Only the last call is checked, so anything recorded while the preview was being built does
    // not matter.
    EXPECT_EQ(painter.calls.back(), "preview draw");
    // The preview is a local object, so it is taken out of the world before it goes out of scope.
    preview.RemoveFromWorld();
}

TEST_F(ScenePainterTest, WithoutAPainterNothingIsDrawnAndListedItemsAreNotCulled) {
    Item tile = Listed(new CStretchedLandTile);
    // Starts from a rectangle that is not empty, so the check below proves that ComputeScreenRect
    // overwrote it.
    tile->screenRect = {1, 2, 3, 4};
    tile->ComputeScreenRect();
    EXPECT_EQ(tile->screenRect, Rect{});
    EXPECT_FALSE(tile->IsCulled());
    // Unlike the tile, this mobile is not listed. It is therefore culled although no painter is
    // there to answer, which shows that listing is decided first.
    CMobile mobile(6, 400, 0);
    EXPECT_FALSE(mobile.DrawSitting(nullptr, 0, 0));
    EXPECT_TRUE(mobile.IsCulled()) << "unlisted";
}

}  // namespace
