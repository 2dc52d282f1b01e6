#include "dialogs/text/bark_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/draw_item.h"
#include "world/obj.h"

namespace {

class BarkTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        FontManager::startup();
        CGumpManager::startup();
        DrawManager::SetViewCorner({0, 0});
        g_gameAreaOffset = {0, 0};
        speaker_ = std::make_unique<CObj>();
        speaker_->screenRect = {100, 200, 140, 260};
    }
    void TearDown() override {
        speaker_->DeleteAllBarks();
        speaker_.reset();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        FontManager::shutdown();
    }
    GumpHandle Add(const char* text, bool persistent = false) {
        return speaker_->AddBark(text, 0, 3, nullptr, persistent);
    }
    // Which of the handles still name a live bark, as a string of 0 and 1.
    static std::string Alive(const std::vector<GumpHandle>& hs) {
        std::string s;
        for (const GumpHandle& h : hs) s += h.get() ? '1' : '0';
        return s;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
    std::unique_ptr<CObj> speaker_;
};

TEST_F(BarkTest, AnObjectKeepsThreeTrimmableTextsAndDropsTheOldest) {
    std::vector<GumpHandle> hs;
    hs.push_back(Add("ONE"));
    hs.push_back(Add("TWO"));
    hs.push_back(Add("THREE"));
    EXPECT_EQ(Alive(hs), "111");
    hs.push_back(Add("FOUR"));
    EXPECT_EQ(Alive(hs), "0111");
    hs.push_back(Add("FIVE"));
    EXPECT_EQ(Alive(hs), "00111");
    EXPECT_EQ(speaker_->barks.size(), 3u);
    for (const GumpHandle& h : hs) {
        if (CGump* g = h.get()) {
            EXPECT_TRUE(g->IsBarkGump());
        }
    }
}

TEST_F(BarkTest, PersistentTextsAreNeverTrimmed) {
    std::vector<GumpHandle> hs;
    hs.push_back(Add("P1", true));
    hs.push_back(Add("P2", true));
    hs.push_back(Add("P3", true));
    hs.push_back(Add("T1"));
    EXPECT_EQ(Alive(hs), "1111");  // nothing trimmable to drop: four texts
    hs.push_back(Add("T2"));
    EXPECT_EQ(Alive(hs), "11101");
    EXPECT_EQ(speaker_->barks.size(), 4u);

    speaker_->ClearBarks();
    EXPECT_EQ(Alive(hs), "11100");
    hs.push_back(speaker_->ReplaceBark("R", 0, 3, nullptr));
    EXPECT_EQ(Alive(hs), "111001");
    auto* r = static_cast<CBarkGump*>(hs.back().get());
    EXPECT_FALSE(r->IsPersistent());

    speaker_->DeleteAllBarks();
    EXPECT_EQ(Alive(hs), "000000");
    EXPECT_TRUE(speaker_->barks.empty());
}

TEST_F(BarkTest, AClosedTextLeavesItsSpeakersList) {
    const GumpHandle a = Add("A"), b = Add("B");
    CGumpManager::DeleteGump(a.get());
    ASSERT_EQ(speaker_->barks.size(), 1u);
    EXPECT_EQ(speaker_->barks[0], b);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(static_cast<CBarkGump*>(b.get())->speaker.get(), speaker_.get());
}

TEST_F(BarkTest, TextsStandOverTheSpeakerNewestLowestInsideTheGameArea) {
    const Size view = GetGameViewSize();
    CGump* older = Add("OLDER TEXT").get();
    CGump* newer = Add("NEW").get();
    ASSERT_TRUE(older && newer);
    ASSERT_GT(newer->width, 0);
    ASSERT_GT(newer->height, 0);
    // Anchor: the top centre of the speaker's picture (120, 200).
    EXPECT_EQ(newer->x, 120 - newer->width / 2);
    EXPECT_EQ(newer->y + newer->height, 200);
    EXPECT_EQ(older->y + older->height, newer->y);

    // A speaker at the right edge: the text stays inside the view.
    speaker_->screenRect = {view.width - 4, 200, view.width + 40, 260};
    static_cast<CBarkGump*>(newer)->FollowSpeaker();
    EXPECT_EQ(newer->x, view.width - newer->width);

    // A speaker near the top: the older text no longer fits above and goes.
    speaker_->screenRect = {100, newer->height + 2, 140, 100};
    const GumpHandle olderHandle = older->handle();
    CBarkGump::RestackBarks(speaker_.get());
    EXPECT_FALSE(olderHandle.get());
    EXPECT_EQ(newer->y, 2);
    EXPECT_EQ(speaker_->barks.size(), 1u);

    // At the very top of the view the newest text still stands, at the top edge.
    speaker_->screenRect = {100, 0, 140, 40};
    CBarkGump::RestackBarks(speaker_.get());
    ASSERT_EQ(speaker_->barks.size(), 1u);
    EXPECT_EQ(newer->y, 0);
}

TEST_F(BarkTest, BarkOwnerIsMobileOrCorpseAsksTheSpeaker) {
    auto corpse = std::make_unique<CCorpse>(0x40000010, Graphics::kCorpse);
    CGump* overCorpse = corpse->AddBark("X", 0, 3, nullptr, false).get();
    CGump* overStatic = Add("Y").get();
    auto* screenLine = new CBarkGump(nullptr, "Z", 0, 3, nullptr, false);
    EXPECT_TRUE(BarkOwnerIsMobileOrCorpse(overCorpse));
    EXPECT_FALSE(BarkOwnerIsMobileOrCorpse(overStatic));
    EXPECT_FALSE(BarkOwnerIsMobileOrCorpse(screenLine));
    corpse->DeleteAllBarks();
}

}  // namespace
