// The gump manager: drawing every gump over the ring frame buffer (pieces at the wrap point,
// save-under, present, restore), the hit walk (modal, barks), the per-tick update and its walks.
#include "gumps/gump_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "core/text/language_manager.h"
#include "forge/window_files.h"
#include "gumps/tool_tip_gump.h"
#include "platform/video_headless.h"
#include "scene/animated_mobiles.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

// A window of one solid colour with a see-through pixel at (1, 1).
class SolidGump : public CGump {
  public:
    // The size check keeps a 1 x 1 gump, as the restore list test uses, from writing outside its
    // bitmap; such a gump is solid all over.
    SolidGump(int32_t x_, int32_t y_, int32_t w, int32_t h, uint16_t colour)
        : CGump(x_, y_, nullptr, nullptr, 1, w, h) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
        for (auto& p : frames[0]->pixels) p = colour;
        if (w > 1 && h > 1) frames[0]->row(1)[1] = 0;
    }
    // The count goes up before the callback, which may close this gump or others while the manager
    // is still walking its list.
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(this);
    }
    void OnClose() override {
        if (onClose) onClose(this);
    }
    int updates = 0;
    std::function<void(SolidGump*)> onUpdate, onClose;
};

// A text over a head: expired or not, as the test says.
class FakeBark : public SolidGump {
  public:
    // The clock value handed to BarkExpired is ignored, so expiry depends on the flag alone and
    // not on time.
    FakeBark(int32_t x_, int32_t y_, bool exp) : SolidGump(x_, y_, 4, 4, 0x1111), expired(exp) {}
    bool IsBarkGump() override { return true; }
    bool BarkExpired(uint32_t) override { return expired; }
    bool expired;
};

// Gives the manager a mouse position and cursor size chosen by the test, and notes the areas it
// wants redrawn and the radar ticks it makes.
class CountingHooks : public GumpManagerHooks {
  public:
    Point MouseHotSpot() override { return mouse; }
    Size CursorSize() override { return cursor; }
    Point mouse;
    Size cursor{32, 32};
    void InvalidateArea(const Rect& r) override { invalidated.push_back(r); }
    void RadarTick(CGump*) override { ++radarTicks; }
    std::vector<Rect> invalidated;
    int radarTicks = 0;
};

class GumpManagerTest : public ::testing::Test {
  protected:
    // Settings, presentation state, video backend and hooks are globals that outlive a test, so
    // they are put in a known state here. The backend and the hooks point at members of the
    // fixture.
    void SetUp() override {
        g_settings = Settings{};
        g_settings.MouseThread = false;
        g_settings.UseToolTips = false;
        ResetPresentationForTest();
        SetFillTestPattern(false);
        platform::SetVideoBackend(&video);
        CGumpManager::SetHooks(&hooks);
    }
    // The gumps go first, while the hooks and the backend are still in place; both pointers are
    // cleared before the fixture's members die.
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::SetHooks(nullptr);
        g_gameAreaOffset = {};
        ResetPresentationForTest();
        platform::SetVideoBackend(nullptr);
    }
    // A frame of the given size holding a scene in which no two pixels are alike.
    void MakeScene(int32_t w, int32_t h) {
        ASSERT_TRUE(video.CreateWindow("t", w, h, true));
        g_frame.size = {w, h};
        CGumpManager::RecreateDrawContext();
        ASSERT_TRUE(CGumpManager::DrawContextReady());
        // The pixel at index 5 holds 0x4005, and none is 0, so a pixel that comes back from the
        // wrong place in the ring differs from its neighbours.
        for (size_t i = 0; i < g_frame.surface.count(); ++i) g_frame.surface.data()[i] = uint16_t(0x4000 | i);
        MarkFrameChanged();
    }
    std::vector<uint16_t> Buffer() const {
        return std::vector<uint16_t>(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count());
    }
    // Hands the gump to the manager, which owns it from then on, and returns it so a test can add
    // and keep it in one line. With a parent, its position counts from that parent.
    static SolidGump* Add(SolidGump* g, CGump* parent = nullptr) {
        CGumpManager::AddGump(g, parent);
        return g;
    }
    platform::HeadlessVideo video;
    CountingHooks hooks;
};

// The picture the screen should show: the scene read from the ring, and inside the dirty
// rectangle the top-most gump pixel that is not see-through.
std::vector<uint16_t> Expected(const std::vector<uint16_t>& scene, Size size, int64_t start, const Rect& dirty,
                               const std::vector<SolidGump*>& bottomToTop) {
    // The frame is a ring of n pixels, and a read past its end goes on at index 0. For 64 x 48, n
    // is 3072; from a start of 657 the pixel at (47, 37) is 657 + 37 * 64 + 47 = 3072, which wraps
    // to scene[0].
    const int64_t n = int64_t(size.width) * size.height;
    std::vector<uint16_t> out(static_cast<size_t>(n));
    for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            uint16_t v = scene[size_t((start + int64_t(y) * size.width + x) % n)];
            if (dirty.contains({x, y})) {
                // A later gump overwrites an earlier one, so the list must run from bottom to top.
                // A pixel of 0 leaves what lies beneath.
                for (SolidGump* g : bottomToTop) {
                    int32_t gx = x, gy = y;
                    // Changes gx and gy in place, which is why they are fresh copies for each
                    // gump. The child at (-20, 5) in a parent at (30, 10) begins at (10, 15) on
                    // the screen.
                    CGump::ScreenToGumpCoords(g, gx, gy);
                    if (gx >= 0 && gy >= 0 && gx < g->width && gy < g->height && g->frames[0]->row(gy)[gx])
                        v = g->frames[0]->row(gy)[gx];
                }
            }
            out[size_t(int64_t(y) * size.width + x)] = v;
        }
    }
    return out;
}

TEST_F(GumpManagerTest, RingPiecesDrawTheGumpsAndPutTheSceneBack) {
    struct Case {
        const char* what;
        int32_t ringStart;
        Point offset;
        Rect dirty;
    };
    const int32_t W = 64, H = 48;
    // With a start of 640 there are 38 whole rows before the wrap, so a rectangle from row 40 lies
    // wholly beyond it and a full one splits at row 38. With 17 more the wrap falls inside row 37,
    // at column 47: a full-width rectangle needs four pieces, while one of columns 0 to 19 stays
    // left of that column and needs two.
    const Case cases[] = {
        {"no wrap", 0, {0, 0}, {0, 0, W, H}},
        {"no wrap, beyond the wrap point", W * 10, {0, 0}, {0, 40, W, H}},
        {"two pieces split at the row", W * 10, {0, 0}, {0, 0, W, H}},
        {"four pieces", W * 10 + 17, {0, 0}, {0, 0, W, H}},
        {"two pieces split below the row", W * 10 + 17, {0, 0}, {0, 0, 20, H}},
        {"four pieces with a game-area offset", W * 20 + 5, {7, 3}, {2, 1, W - 3, H - 2}},
        {"empty rectangle", W * 10 + 17, {0, 0}, {10, 10, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeScene(W, H);
        g_frame.ringStart = c.ringStart;
        g_gameAreaOffset = c.offset;
        const std::vector<uint16_t> scene = Buffer();
        SolidGump* a = Add(new SolidGump(-5, 20, 40, 25, 0x7c00));
        SolidGump* b = Add(new SolidGump(30, 10, 40, 30, 0x03e0));
        SolidGump* child = Add(new SolidGump(-20, 5, 10, 10, 0x001f), b);  // outside its parent
        const int before = video.presents;

        // a and b overlap, so putting back what was under b must not leave a's colour behind: the
        // buffer has to equal the scene copied before the gumps were drawn.
        CGumpManager::DrawAllGumps(c.dirty, 1);
        EXPECT_EQ(Buffer(), scene) << "the frame holds the scene again";
        EXPECT_EQ(CGumpManager::RestorePending(), 0u);
        // For the empty rectangle just the buffer and the restore list are checked, not the
        // picture or the number of presents.
        if (!c.dirty.empty()) {
            EXPECT_EQ(video.presents, before + 1) << "presented once";
            const int64_t start = PictureRingStart(c.ringStart, g_frame.size, c.offset);
            EXPECT_EQ(video.Picture(), Expected(scene, g_frame.size, start, c.dirty, {a, b, child}));
        }
        CGumpManager::DeleteAllGumps();
    }
}

TEST_F(GumpManagerTest, FullRestoreListIsMarkedForTheScene) {
    MakeScene(200, 200);
    const std::vector<uint16_t> scene = Buffer();
    // With the larger gump below, that is two more than the list holds. The column is i % 200, and
    // the last of this loop lands on 168, the first of the two areas reported as left over.
    for (int i = 0; i < CGumpManager::kRestoreListCapacity + 1; ++i) Add(new SolidGump(i % 200, 100, 1, 1, 0x7fff));
    Add(new SolidGump(5, 7, 3, 2, 0x7fff));  // the bottom-most are saved first: the last two are left over
    hooks.invalidated.clear();
    CGumpManager::DrawAllGumps({0, 0, 200, 200}, 0);
    EXPECT_EQ(hooks.invalidated, (std::vector<Rect>{{168, 100, 169, 101}, {5, 7, 8, 9}}));
    EXPECT_EQ(CGumpManager::RestorePending(), size_t(CGumpManager::kRestoreListCapacity));
    // The gumps drawn by the pass before are still in the frame, since it did not present; this
    // pass has nothing to draw and takes them out.
    CGumpManager::DrawAllGumps({}, 1);  // presents and restores
    EXPECT_EQ(CGumpManager::RestorePending(), 0u);
    EXPECT_NE(Buffer(), scene);  // what was not saved stays for the scene to repair
}

// low covers 0 to 49 and high 20 to 69 on both axes, so (30, 30) is in both. hidden lies over
// everything but is passed by because visible is 0. Giving high as the third argument yields the
// gump beneath it. The see-through pixel of high, (1, 1), is (21, 21) on the screen.
TEST_F(GumpManagerTest, HitWalkTopMostFirstAndModal) {
    MakeScene(100, 100);
    SolidGump* low = Add(new SolidGump(0, 0, 50, 50, 0x7fff));
    SolidGump* high = Add(new SolidGump(20, 20, 50, 50, 0x7fff));
    SolidGump* hidden = Add(new SolidGump(0, 0, 100, 100, 0x7fff));
    hidden->visible = 0;
    EXPECT_EQ(CGumpManager::GetGumpAt(30, 30, nullptr, true), high);
    EXPECT_EQ(CGumpManager::GetGumpAt(30, 30, high, true), low);
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, true), low);
    EXPECT_EQ(CGumpManager::GetGumpAt(21, 21, nullptr, true), low) << "through the see-through pixel";
    EXPECT_EQ(CGumpManager::GetGumpAt(90, 10, nullptr, true), nullptr);

    // While low is modal it is hit even where high covers it, and (60, 60), which is in high
    // alone, hits nothing.
    CGumpManager::SetModal(low);
    EXPECT_EQ(CGumpManager::GetGumpAt(30, 30, nullptr, true), low);
    EXPECT_EQ(CGumpManager::GetGumpAt(60, 60, nullptr, true), nullptr) << "beside the modal gump";
    CGumpManager::SetModal(nullptr);

    // A bark without a mobile speaker is not hit by the left button, but by the hover.
    FakeBark* bark = static_cast<FakeBark*>(Add(new FakeBark(5, 5, false)));
    // (7, 7) is pixel (2, 2) of the bark, a solid one; its see-through pixel would be at (6, 6)
    // and could not tell the two calls apart.
    EXPECT_EQ(CGumpManager::GetGumpAt(7, 7, nullptr, true), low);
    EXPECT_EQ(CGumpManager::GetGumpAt(7, 7, nullptr, false), bark);
}

// The present step steps the animated-object list once per presented pass.
TEST_F(GumpManagerTest, ThePresentStepStepsTheAnimatedObjects) {
    AnimatedObjects::ResetForTest();
    AnimatedObjects::Install();
    auto* m = new CMobile(2, 400, 0);
    m->PlayAnimation(5, 5, 0, 1, 0, 0);
    MakeScene(40, 30);
    CGumpManager::DrawAllGumps({}, 1);
    CGumpManager::DrawAllGumps({}, 1);
    // With these animation arguments the frame moves on once in two steps: two presented passes
    // give 1, two more give 2.
    EXPECT_EQ(m->anim.frame, 1);
    CGumpManager::DrawAllGumps({0, 0, 10, 10}, 0);  // drawn without presenting: no step
    CGumpManager::DrawAllGumps({}, 1);
    CGumpManager::DrawAllGumps({}, 1);
    EXPECT_EQ(m->anim.frame, 2);
    m->Release();
    AnimatedObjects::ResetForTest();
    SetAnimatedObjectHooks(nullptr);
}

TEST_F(GumpManagerTest, UpdateWalkSurvivesClosingTheNextGump) {
    SolidGump* c = Add(new SolidGump(0, 0, 4, 4, 1));
    SolidGump* b = Add(new SolidGump(0, 0, 4, 4, 1));
    SolidGump* a = Add(new SolidGump(0, 0, 4, 4, 1));  // walk order: a b c
    // b is the gump the walk would visit next, so the walk must not go on from a pointer to b
    // taken before the callback ran. c still has to get its update.
    a->onUpdate = [b](SolidGump*) { CGumpManager::DeleteGump(b); };
    CGumpManager::Update();
    EXPECT_EQ(a->updates, 1);
    // b is closed but not yet flushed, which is what makes reading its counter possible here.
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(c->updates, 1);
    // Null after the walk, so no pointer to a gump that may be freed is left behind.
    EXPECT_EQ(CGumpManager::UpdateWalkNext(), nullptr);

    // A gump that closes itself and the next one in its update.
    c->onUpdate = [](SolidGump* self) { CGumpManager::DeleteGump(self); };
    // Neither the current gump nor its old successor is left when this returns, so the walk has to
    // end without touching either.
    a->onUpdate = [c](SolidGump* self) {
        CGumpManager::DeleteGump(self);
        CGumpManager::DeleteGump(c);
    };
    CGumpManager::Update();
    EXPECT_EQ(CGumpManager::TopGump(), nullptr);
    CGumpManager::FlushClosedGumps();
}

TEST_F(GumpManagerTest, ExpiredBarksGoEvenWhenOneClosesTheNext) {
    FakeBark* last = new FakeBark(0, 0, true);
    CGumpManager::AddGump(last);
    FakeBark* middle = new FakeBark(0, 0, false);
    CGumpManager::AddGump(middle);
    FakeBark* first = new FakeBark(0, 0, true);
    CGumpManager::AddGump(first);  // order: first middle last
    SolidGump* window = Add(new SolidGump(0, 0, 4, 4, 1));
    // Closing first takes middle with it, although middle has not expired and is next in the walk.
    // last can only be reached if the walk finds its way on after that.
    first->onClose = [middle](SolidGump*) { CGumpManager::DeleteGump(middle); };  // a speaker's list going
    GumpHandle hl(last), hw(window);
    // Registers the window as the radar, which is what the single RadarTick below comes from. The
    // window is no bark, so it survives and gets its one update.
    CGumpManager::Singles().radar = GumpHandle(window);
    CGumpManager::Update();
    EXPECT_FALSE(hl) << "the walk went on past the bark closed by another";
    EXPECT_TRUE(hw);
    EXPECT_EQ(hooks.radarTicks, 1);
    EXPECT_EQ(window->updates, 1);
    CGumpManager::Singles().radar.reset();
}

TEST_F(GumpManagerTest, RectangleHelpers) {
    // Right and bottom edges are outside a rectangle: the first two share the pixel (9, 9), while
    // the next two merely touch at x = 10.
    EXPECT_TRUE(RectsIntersect({0, 0, 10, 10}, {9, 9, 20, 20}));
    EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {10, 0, 20, 10}));
    EXPECT_EQ(ClipScreenRect({-5, 2, 30, 40}, {0, 0, 20, 20}), (Rect{0, 2, 20, 20}));
    uint16_t src[6] = {1, 0, 3, 4, 0, 6}, dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Copies 2 x 2 pixels with a row step of 4 in the target and 3 in the source. The zeros at
    // src[1] and src[4] are skipped, so dst[1] and dst[5] keep their 9; src[2] and src[5] are
    // beyond the width.
    CopyRows16(2, 2, dst, src, 4, 3);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 8), (std::vector<uint16_t>{1, 9, 9, 9, 4, 9, 9, 9}));
}

class TipGump : public SolidGump {
  public:
    using SolidGump::SolidGump;
    // Notes the point it is asked about; the test looks at that point, not at the number returned.
    int32_t GetTooltipNumber(int32_t px, int32_t py) override {
        asked.push_back({px, py});
        return 1000;
    }
    std::vector<Point> asked;
};

// tip is at (5, 5) in a window at (20, 30), so its corner is (25, 35) on the screen and the mouse
// at (30, 40) is (5, 5) within it. Window coordinates would have given (10, 10).
TEST_F(GumpManagerTest, TooltipAsksInTheGumpsCoordinates) {
    mvtest::ScopedSteppedClock clock;
    g_settings.UseToolTips = true;
    MakeScene(100, 100);
    auto* win = new SolidGump(20, 30, 60, 60, 0x7fff);
    CGumpManager::AddGump(win);
    auto* tip = new TipGump(5, 5, 20, 20, 0x7fff);
    CGumpManager::AddGump(tip, win);
    hooks.mouse = {30, 40};
    CGumpManager::DrawAllGumps({0, 0, 100, 100}, 1);
    ASSERT_EQ(tip->asked.size(), 1u);
    EXPECT_EQ(tip->asked[0], (Point{5, 5}));
}

// Where this pass's tooltip stood while the hovered window was drawn.
class HoverGump : public SolidGump {
  public:
    HoverGump(int32_t w, int32_t h) : SolidGump(0, 0, w, h, 0x7fff) { tooltipNumber = 1010; }
    // The tooltip is gone again when DrawAllGumps returns, so its place is copied here, during the
    // pass, as a plain rectangle.
    void Draw(const Rect& dirty) override {
        SolidGump::Draw(dirty);
        CGump* t = CGumpManager::PassTooltip();
        tip = t ? Rect::FromPointSize({t->x, t->y}, {t->width, t->height}) : Rect{};
        shown = t != nullptr;
    }
    Rect tip;
    bool shown = false;
};

TEST_F(GumpManagerTest, TooltipStandsBesideTheCursorAfterTheDelay) {
    mvtest::ForgedGumpArt art;
    ASSERT_TRUE(art.ok());
    LanguageManager::startup();
    mvtest::ScopedSteppedClock clock;
    g_settings.UseToolTips = true;
    MakeScene(400, 300);
    // Without a text for 1010 the cases that expect no tooltip would pass for the wrong reason.
    ASSERT_NE(CGumpManager::GetTooltipText(1010), nullptr);

    struct Case {
        Point mouse;
        int32_t cursorWidth;
        const char* name;
        bool shown;
        Point at;  // -1: mouse minus the tooltip's size
    };
    // The first four cases sit on either side of a limit. At x = 320 the tooltip stands right of
    // the cursor, at 320 + 32 = 352; one pixel further it flips to the left of the mouse. At y =
    // 240 it starts at the mouse's row; at 241 it goes above. The axes flip independently. The
    // last case differs from a shown one in the gump's name, which alone keeps the tooltip away.
    const Case cases[] = {
        {{320, 100}, 32, "normal gump", true, {352, 100}},  {{321, 100}, 32, "normal gump", true, {-1, 100}},
        {{100, 240}, 32, "normal gump", true, {132, 240}},  {{100, 241}, 32, "normal gump", true, {132, -1}},
        {{100, 100}, 260, "normal gump", true, {100, 100}}, {{320, 10}, 100, "normal gump", false, {}},
        {{100, 100}, 32, "tutorial gump", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));
        auto* g = new HoverGump(400, 300);
        g->debugName = c.name;
        CGumpManager::AddGump(g);
        hooks.mouse = c.mouse;
        hooks.cursor = {c.cursorWidth, 32};
        CGumpManager::DrawAllGumps({0, 0, 400, 300}, 1);  // hovering starts
        EXPECT_FALSE(g->shown);
        // Exactly the delay is still too early and one more tick is enough: the time hovered must
        // be greater than ToolTipPreDelay, not equal to it.
        clock.clock.Advance(uint32_t(g_settings.ToolTipPreDelay));
        CGumpManager::DrawAllGumps({0, 0, 400, 300}, 1);
        EXPECT_FALSE(g->shown) << "not before the delay has passed";
        clock.clock.Advance(1);
        CGumpManager::DrawAllGumps({0, 0, 400, 300}, 1);
        EXPECT_EQ(g->shown, c.shown);
        if (c.shown) {
            // The flipped position is worked out from the size the tooltip really had, since the
            // table cannot know how large the text comes out.
            EXPECT_EQ(g->tip.left, c.at.x < 0 ? c.mouse.x - g->tip.width() : c.at.x);
            EXPECT_EQ(g->tip.top, c.at.y < 0 ? c.mouse.y - g->tip.height() : c.at.y);
        }
        EXPECT_EQ(CGumpManager::PassTooltip(), nullptr) << "it lives for one pass";
        // The next case adds a new gump, so its hover time starts from nothing.
        CGumpManager::DeleteAllGumps();
    }
    LanguageManager::shutdown();
}

}  // namespace
