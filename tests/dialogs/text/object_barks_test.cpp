// The texts over world objects as the world reaches them (ObjectBarks): the texts the object
// manager keeps over an object that briefly leaves come back as they were.
#include "dialogs/text/object_barks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "forge/world_files.h"
#include "scene/item_painter.h"
#include "support/bark_fonts.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/world_sinks.h"

namespace {

constexpr int32_t kCentre = 1000;
constexpr uint32_t kItem = 0x40000000;

class ObjectBarksTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(WorldSinks::Map());
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    }
    void TearDown() override {
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        DrawManager::clearMap();
    }
    static void Move(uint32_t serial, uint16_t graphic, int32_t x, int32_t y) {
        CObjectManager::HandleMove(serial, graphic, 0, 1, x, y, 0, 0, 0, 0);
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // Texts in a font that is not loaded make no bark: the bark font is there.
    mvtest::ScopedBlockFont barkFont_{3};
};

TEST_F(ObjectBarksTest, KeptTextsComeBackUntilTheFifthAgeing) {
    const uint32_t serial = kItem | 40;
    for (int passes : {4, 5}) {
        SCOPED_TRACE(passes);
        Move(serial, forge::kFloorGraphic, kCentre + 1, kCentre);
        CObj* o = CObjectManager::FindObject(serial);
        ASSERT_TRUE(o);
        GumpHandle said = o->AddBark("hello", 5, 3, nullptr, false);
        ASSERT_TRUE(said.get());
        static_cast<CBarkGump*>(said.get())->lifetime = 7000;
        KeepBarks(o);
        o->Release();
        for (int i = 0; i < passes; ++i) AgeKeptBarks();
        Move(serial, forge::kFloorGraphic, kCentre + 1, kCentre);
        o = CObjectManager::FindObject(serial);
        ASSERT_TRUE(o);
        std::vector<CBarkGump*> shown;
        for (const GumpHandle& h : o->barks)
            if (h.get()) shown.push_back(static_cast<CBarkGump*>(h.get()));
        if (passes == 4) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0]->text, "hello");
            EXPECT_EQ(shown[0]->lifetime, 7000u);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        o->Release();
    }
}

// A unicode text comes back as a unicode text in its language, and the journal, which has the line
// from when it was said, gets no second one.
TEST_F(ObjectBarksTest, AKeptUnicodeTextComesBackInItsLanguageWithoutASecondJournalLine) {
    TextManager::startup();
    const uint32_t serial = kItem | 41;
    Move(serial, forge::kFloorGraphic, kCentre + 1, kCentre);
    CObj* o = CObjectManager::FindObject(serial);
    ASSERT_TRUE(o);
    ASSERT_TRUE(AttachUnicodeBark(o, u"gr\u00fc\u00df dich", 5, 0, "deu", nullptr).get());
    const size_t lines = TextManager::journalCount();
    ASSERT_GT(lines, 0u) << "the line of when it was said";
    KeepBarks(o);
    o->Release();
    Move(serial, forge::kFloorGraphic, kCentre + 1, kCentre);
    o = CObjectManager::FindObject(serial);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->barks.size(), 1u);
    auto* back = dynamic_cast<CUnicodeBarkGump*>(o->barks[0].get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->wideText, u"gr\u00fc\u00df dich");
    EXPECT_EQ(std::string(back->language), "deu");
    EXPECT_EQ(back->hue, 5);
    EXPECT_EQ(TextManager::journalCount(), lines);
    EXPECT_FALSE(TextManager::journalSuppressed());
    o->Release();
    TextManager::shutdown();
}

}  // namespace
