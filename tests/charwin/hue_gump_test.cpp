// The hue picker in both forms: the palette's hue under a click, the slider and the shade arrows,
// the dye window's answer (and its loss outside the world), and the options form's answer to its
// sink, -1 after a right click.
#include "charwin/hue_gump.h"

#include <gtest/gtest.h>

#include "charwin/commerce_world.h"
#include "charwin/hue_picker_sink.h"
#include "controls/thumb_gump.h"
#include "core/gfx/hue_manager.h"

namespace {

using namespace commercetest;

struct RecordingSink : HuePickerSink {
    std::vector<int> hues;
    void OptionHuePicked(int hue) override { hues.push_back(hue); }
};

class HueGumpTest : public CommerceWorld {
  protected:
    void SetUp() override {
        CommerceWorld::SetUp();
        HuePickerSink::Install(&sink_);
    }
    void TearDown() override {
        HuePickerSink::Install(nullptr);
        CommerceWorld::TearDown();
    }
    static CHueGump* Picker() {
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsHueGump() && !g->IsClosed()) return static_cast<CHueGump*>(g);
        return nullptr;
    }
    static CGump* OkButton(CHueGump* p) {
        for (CGump* c = p->firstChild; c; c = c->nextSibling)
            if (c->IsButtonGump() && c->x == 208 && c->y == 138) return c;
        return nullptr;
    }
    RecordingSink sink_;
};

TEST_F(HueGumpTest, APaletteClickPicksTheHueOfItsSwatchAndShade) {
    Dispatch(DyeRequest(0x40004000, 0x1234, forge::kDyeTubGraphic));
    CHueGump* p = Picker();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->hue, 3);
    EXPECT_EQ(p->shade, 1);
    struct Case {
        int32_t x, y, shade, hue;
    } cases[] = {{34, 34, 1, 3}, {186, 106, 4, 1001}, {41, 41, 0, 2}, {42, 34, 2, 9}, {193, 113, 0, 997}};
    for (const Case& c : cases) {
        p->shade = uint16_t(c.shade);
        p->HandleLButtonDown(c.x, c.y);
        p->HandleLButtonUp(c.x, c.y);
        EXPECT_EQ(p->hue, c.hue) << c.x << "," << c.y;
    }
    // Outside the palette the press moves the window and keeps the hue.
    p->HandleLButtonDown(10, 150);
    p->HandleMouseDrag(20, 160);
    p->HandleLButtonUp(20, 160);
    EXPECT_EQ(p->hue, 997);
    // The swatch of hue 2 + 100 row + 5 col + shade shows colour 16 of that hue; the marker is white.
    p->shade = 1;
    p->hue = 3;
    p->Redraw();
    const HueManager::HueEntry* e = HueManager::Hue(2 + 100 * 1 + 5 * 2 + 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(p->currentBitmap()->row(34 + 8 + 4)[34 + 16 + 4], e->colours[16]);
    EXPECT_EQ(p->currentBitmap()->row(37 + 1)[37], 0x7fff);
}

TEST_F(HueGumpTest, TheSliderAndTheArrowsMoveShadeAndHueTogether) {
    Dispatch(DyeRequest(0x40004000, 7, forge::kDyeTubGraphic));
    CHueGump* p = Picker();
    ASSERT_TRUE(p);
    p->HandleLButtonDown(34 + 8 * 3, 34 + 8 * 2);  // hue 2 + 200 + 15 + 1 = 218
    p->HandleLButtonUp(0, 0);
    EXPECT_EQ(p->hue, 218);
    CThumbGump* t = p->Slider();
    ASSERT_TRUE(t);
    p->OnThumbMoved(t->Range(), t->Range(), t);  // the right end adds 4 - shade
    EXPECT_EQ(p->shade, 4);
    EXPECT_EQ(p->hue, 221);
    p->OnThumbMoved(0, 0, t);  // an empty track keeps the shade
    EXPECT_EQ(p->shade, 4);
    struct Step {
        void (*button)(CGump*);
        int shade, hue;
    } steps[] = {{BtnHueShadeUp, 4, 221},   {BtnHueShadeDown, 3, 220}, {BtnHueShadeDown, 2, 219},
                 {BtnHueShadeDown, 1, 218}, {BtnHueShadeDown, 0, 217}, {BtnHueShadeDown, 0, 217},
                 {BtnHueShadeUp, 1, 218}};
    for (const Step& s : steps) {
        s.button(p);
        EXPECT_EQ(p->shade, s.shade);
        EXPECT_EQ(p->hue, s.hue);
        EXPECT_NEAR(t->Position(), s.shade * t->Range() / 4, 1);
    }
}

TEST_F(HueGumpTest, TheDyeWindowIgnoresRightClicksAndOkEchoes) {
    Dispatch(DyeRequest(0x40004000, 0x0FAB, forge::kDyeTubGraphic));
    CHueGump* p = Picker();
    ASSERT_TRUE(p);
    const GumpHandle h = p->handle();
    p->HandleRButtonUp(50, 50);
    EXPECT_TRUE(h.get());
    EXPECT_TRUE(Sent().empty());
    // A second request while one is open waits its turn.
    Dispatch(DyeRequest(0x40004001, 1, 2));
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsHueGump(); }), 1);
    p->HandleLButtonDown(186, 106);
    p->HandleLButtonUp(186, 106);
    CGump* ok = OkButton(p);
    ASSERT_TRUE(ok);
    Click(ok, 2, 2);
    EXPECT_FALSE(h.get());
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x95, 0x40, 0x00, 0x40, 0x00, 0x0F, 0xAB, 0x03, 0xE6}));
    EXPECT_TRUE(sink_.hues.empty());
    // Its turn: the waiting request opens once the first is answered, and answers in its turn.
    CHueGump* next = Picker();
    ASSERT_TRUE(next) << "the second request was dropped unanswered";
    EXPECT_EQ(next->itemSerial, 0x40004001u);
    Click(OkButton(next), 2, 2);
    const std::vector<Bytes> second = Sent();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(second[0].begin(), second[0].begin() + 7),
              (Bytes{0x95, 0x40, 0x00, 0x40, 0x01, 0x00, 0x01}));
    EXPECT_EQ(Picker(), nullptr);
}

TEST_F(HueGumpTest, TheDyeReplyOutsideTheWorldIsLoggedNotSent) {
    Dispatch(DyeRequest(0x40004000, 1, forge::kDyeTubGraphic));
    CHueGump* p = Picker();
    ASSERT_TRUE(p);
    g_inGame = false;
    const std::string log = mvtest::LogDuring([&] { CGumpManager::DeleteGump(p); });
    EXPECT_NE(log.find("lost"), std::string::npos) << log;
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HueGumpTest, TheOptionFormAnswersItsSinkAndMinusOneAfterARightClick) {
    GumpHandle h = OpenOptionHuePicker(100, 100, 120, 0, nullptr, 3);
    ASSERT_TRUE(h.get());
    auto* p = static_cast<CHueGump*>(h.get());
    EXPECT_EQ(p->x, 100);
    EXPECT_TRUE(p->artPreview);
    p->HandleRButtonUp(5, 5);
    EXPECT_FALSE(h.get());
    EXPECT_EQ(sink_.hues, std::vector<int>{-1});
    EXPECT_FALSE(HuePickerCancelled());
    EXPECT_TRUE(Sent().empty());

    h = OpenOptionHuePicker(100, 100, 0, 1, "Sample text", 1000);
    p = static_cast<CHueGump*>(h.get());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->textPreview);
    EXPECT_EQ(p->shade, (1000 - 2) % 5);
    Click(OkButton(p), 2, 2);
    EXPECT_EQ(sink_.hues, (std::vector<int>{-1, 1000}));
    // A stored hue outside the palette starts at its nearest end.
    h = OpenOptionHuePicker(0, 0, 120, 0, nullptr, 0);
    EXPECT_EQ(static_cast<CHueGump*>(h.get())->hue, 2);
}

}  // namespace
