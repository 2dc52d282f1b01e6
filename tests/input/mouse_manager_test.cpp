// The mouse manager: direction sectors and the near ellipse, the cursor kinds (requests, the
// wait count, the shown kind in war and peace), the capture across presses (the right-click
// regression) and the hover walk.
#include "input/mouse_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "world/mobile.h"

namespace {

using namespace MouseManager;

TEST(MouseDirection, SectorsFollowTheViewsTwoToOneSlopes) {
    struct Case {
        int dx, dy, direction;
    };
    const Case cases[] = {
        {0, 0, 0},     {10, 0, 2},    {10, 5, 3},  {0, 1, 4},  // the centre and the edges named in the rules
        {1, -3, 0},    {1, -2, 1},    {4, -3, 1},  {4, -2, 2},  // up / up-right / right borders (dx > 0)
        {10, 19, 3},   {10, 20, 4},   {-1, 3, 4},  {-1, 2, 5},  // right-down / down; down-left
        {-4, 3, 5},    {-4, 2, 6},    {-4, -1, 6}, {-4, -2, 7},  // left and its borders
        {-10, -20, 0}, {-10, -19, 7}, {0, -1, 0},  {-30000, 0, 6},  // up-left border, straight up, far left
    };
    for (const Case& c : cases) EXPECT_EQ(DirectionSector(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
}

TEST(MouseDirection, NearEllipseHasHalfAxes213And160) {
    EXPECT_TRUE(InsideNearEllipse(213, 0));  // 9 x 45369 = 408321
    EXPECT_FALSE(InsideNearEllipse(214, 0));
    EXPECT_TRUE(InsideNearEllipse(0, -160));  // 16 x 25600 = 409600, on the border
    EXPECT_FALSE(InsideNearEllipse(0, 161));
    EXPECT_FALSE(InsideNearEllipse(INT32_MAX, INT32_MIN));  // no overflow into "near"
}

// The manager started afresh, in the world, the game view at an offset; no cursor art loaded, so
// positions carry no hot spot.
class MouseKinds : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        CApp::state().inWorld = 1;
        g_gameAreaOffset = {100, 50};
        startup();
        PublishViewState();
    }
    void TearDown() override {
        shutdown();
        CApp::state().inWorld = 0;
        g_gameAreaOffset = {};
        pPlayerObject = nullptr;
    }
    // The game view is 640 x 480: its centre is at (420, 290).
    static constexpr Point kCentre{420, 290};
};

TEST_F(MouseKinds, RequestsWithWaitCountAndTheInGameFlag) {
    struct Step {
        const char* what;
        enum { Request, Begin, End, LeaveWorld } op;
        int kind;
        int requested, wait;
    };
    const Step steps[] = {
        {"target", Step::Request, kCursorTarget, kCursorTarget, 0},
        {"wait raises 0 to 1", Step::Request, kCursorWait, kCursorWait, 1},
        {"while waiting", Step::Request, kCursorPointer, kCursorWait, 1},
        {"a second wait request", Step::Request, kCursorWait, kCursorWait, 1},
        {"one end", Step::End, 0, kCursorWait, 0},
        {"requests work again", Step::Request, kCursorArrow, kCursorArrow, 0},
        {"end below 0", Step::End, 0, kCursorArrow, 0},
        {"begin twice", Step::Begin, 0, kCursorArrow, 1},
        {"", Step::Begin, 0, kCursorArrow, 2},
        {"then a request", Step::Request, kCursorTarget, kCursorWait, 2},
        {"", Step::End, 0, kCursorWait, 1},
        {"", Step::End, 0, kCursorWait, 0},
        {"out of the world", Step::LeaveWorld, 0, kCursorWait, 0},
        {"only the pointer", Step::Request, kCursorTarget, kCursorPointer, 0},
        {"a wait request too", Step::Request, kCursorWait, kCursorPointer, 0},
        {"or the wait cursor while waiting", Step::Begin, 0, kCursorPointer, 1},
        {"", Step::Request, kCursorArrow, kCursorWait, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.op) {
            case Step::Request:
                SetCursorKind(s.kind);
                break;
            case Step::Begin:
                BeginWait();
                break;
            case Step::End:
                EndWait();
                break;
            case Step::LeaveWorld:
                CApp::state().inWorld = 0;
                break;
        }
        EXPECT_EQ(GetCursorKind(), s.requested);
        EXPECT_EQ(WaitCount(), s.wait);
    }
}

TEST_F(MouseKinds, ChangedFlagOnlyWhenTheRequestDiffers) {
    SetCursorKind(kCursorTarget);
    EXPECT_TRUE(IsCursorChanged());
    MoveTo(kCentre.x, kCentre.y);  // the shown kind follows
    const int shown = ShownKind();
    EndFrame();  // the present step clears the flag
    EXPECT_FALSE(IsCursorChanged());
    SetCursorKind(kCursorTarget);
    EXPECT_FALSE(IsCursorChanged());
    MoveTo(kCentre.x + 1, kCentre.y);
    EXPECT_FALSE(IsCursorChanged());  // same kind shown: nothing to redraw
    EXPECT_EQ(ShownKind(), shown);
}

TEST_F(MouseKinds, ShownKindFromThePositionInWarAndPeace) {
    CPlayerMobile player(0x1234, 400, 0);
    pPlayerObject = &player;
    struct Case {
        const char* what;
        int requested;
        int dx, dy;  // from the centre
        bool war;
        int shown;
    };
    const Case cases[] = {
        {"centre: near arrow up", kCursorArrow, 0, 0, true, 8},
        {"right, near", kCursorArrow, 10, 0, true, 10},
        {"right-down", kCursorArrow, 10, 5, true, 11},
        {"down", kCursorArrow, 0, 1, true, 12},
        {"inside the ellipse", kCursorArrow, 213, 0, true, 10},
        {"outside the ellipse: far arrow", kCursorArrow, 214, 0, true, 2},
        {"far up-left", kCursorArrow, -300, -239, true, 7},
        {"outside the game view: pointer", kCursorArrow, 320, 0, true, kCursorPointer},
        {"left of the view", kCursorArrow, -321, 0, true, kCursorPointer},
        {"peace set", kCursorArrow, 0, 0, false, 8 + kPeaceKindOffset},
        {"peace pointer", kCursorPointer, 0, 0, false, kCursorPointer + kPeaceKindOffset},
        {"target", kCursorTarget, 0, 0, true, kCursorTarget},
        {"wait in peace", kCursorWait, 5, 5, false, kCursorWait + kPeaceKindOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (WaitCount() > 0) EndWait();
        player.warMode = c.war ? 1 : 0;
        PublishViewState();
        SetCursorKind(c.requested);
        MoveTo(kCentre.x + c.dx, kCentre.y + c.dy);
        EXPECT_EQ(ShownKind(), c.shown);
    }
    // Without a player object the peace set shows.
    EndWait();
    pPlayerObject = nullptr;
    PublishViewState();
    SetCursorKind(kCursorTarget);
    MoveTo(kCentre.x, kCentre.y);
    EXPECT_EQ(ShownKind(), kCursorTarget + kPeaceKindOffset);
}

// The cursor thread reads war mode and the view from what the main thread published, not from
// the live globals (which it must not touch).
TEST_F(MouseKinds, ShapeUsesThePublishedView) {
    g_gameAreaOffset = {2000, 2000};  // not yet published
    MoveTo(kCentre.x, kCentre.y);
    EXPECT_EQ(ShownKind(), 8 + kPeaceKindOffset);
    PublishViewState();
    MoveTo(kCentre.x + 1, kCentre.y);
    EXPECT_EQ(ShownKind(), kCursorPointer + kPeaceKindOffset);  // now outside the view
    EXPECT_EQ(GetDirectionFromCenter(0), -1);
    EXPECT_EQ(GetDirectionFromCenter(1), 7);
}

TEST_F(MouseKinds, TableArtRanges) {
    struct Case {
        int kind;
        int32_t first, last;
    };
    const Case cases[] = {{0, 24659, 24659},  {7, 24666, 24666},  {8, 24659, 24659},  {15, 24666, 24666},
                          {16, 24667, 24667}, {17, 24668, 24669}, {18, 24670, 24670}, {22, 24674, 24674},
                          {23, 24682, 24682}, {40, 24691, 24692}, {45, 24697, 24697}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetCursorEntry(c.kind).firstArt, c.first) << c.kind;
        EXPECT_EQ(GetCursorEntry(c.kind).lastArt, c.last) << c.kind;
    }
    EXPECT_EQ(GetCursorEntry(46).firstArt, -1);
    EXPECT_EQ(GetCursorEntry(-1).firstArt, -1);
}

// ---- capture and hover ----

// A solid window that records what reaches it, and can take the capture for another gump when
// pressed (as a list box or a drag picture does).
class RecordingGump : public CGump {
  public:
    RecordingGump(std::string n, int32_t x_, int32_t y_, int32_t w, int32_t h, std::vector<std::string>* log)
        : CGump(x_, y_, nullptr, nullptr, 1, w, h), name(std::move(n)), log_(log) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
        for (auto& p : frames[0]->pixels) p = 0x1234;
    }
    void HandleLButtonDown(int32_t x_, int32_t y_) override {
        Log("ldown", x_, y_);
        if (takeCaptureFor) MouseManager::SetCapture(takeCaptureFor);
    }
    void HandleLButtonUp(int32_t x_, int32_t y_) override { Log("lup", x_, y_); }
    void HandleRButtonDown(int32_t x_, int32_t y_) override { Log("rdown", x_, y_); }
    void HandleRButtonUp(int32_t x_, int32_t y_) override { Log("rup", x_, y_); }
    void HandleMouseMoveAway() override { log_->push_back(name + " away"); }
    void HandleMouseDrag(int32_t, int32_t) override { log_->push_back(name + " drag"); }
    bool IsBarkGump() override { return bark; }
    std::string name;
    CGump* takeCaptureFor = nullptr;
    bool bark = false;

  private:
    void Log(const char* what, int32_t x_, int32_t y_) {
        log_->push_back(name + " " + what + " " + std::to_string(x_) + "," + std::to_string(y_));
    }
    std::vector<std::string>* log_;
};

class MouseCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        startup();
        // a at (10, 10), b at (200, 10), both 50 x 50; b lies on top where they would meet.
        a = Add("a", 10, 10);
        b = Add("b", 200, 10);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        shutdown();
    }
    RecordingGump* Add(const char* name, int32_t x, int32_t y, int32_t w = 50, int32_t h = 50) {
        auto* g = new RecordingGump(name, x, y, w, h, &log);
        CGumpManager::AddGump(g);
        return g;
    }
    std::vector<std::string> log;
    RecordingGump* a = nullptr;
    RecordingGump* b = nullptr;
};

// A right click used to leave its gump captured for good, so the next left press anywhere went to
// it. After the button-up the capture the press set goes.
TEST_F(MouseCapture, RightClickLetsGoSoTheNextLeftPressGoesWhereItIs) {
    OnRButtonDown(20, 20);
    EXPECT_EQ(GetCapture(), a);
    OnRButtonUp(21, 22);
    EXPECT_EQ(GetCapture(), nullptr);
    OnLButtonDown(210, 15);
    OnLButtonUp(210, 15);
    const std::vector<std::string> want = {"a rdown 10,10", "a rup 11,12", "b ldown 10,5", "b lup 10,5"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseCapture, PressedGumpKeepsEverythingUntilTheButtonUp) {
    OnLButtonDown(20, 20);
    Update();  // the capture drags, wherever the mouse is
    OnLButtonUp(230, 40);  // released over b: still a's
    const std::vector<std::string> want = {"a ldown 10,10", "a drag", "a lup 220,30"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseCapture, CaptureTakenMeanwhileStays) {
    RecordingGump* picture = Add("picture", 400, 400, 10, 10);
    a->takeCaptureFor = picture;  // a drag picture takes over on the press
    OnLButtonDown(20, 20);
    OnLButtonUp(20, 20);
    EXPECT_EQ(GetCapture(), picture);
    EXPECT_EQ(log.back(), "picture lup -380,-380");
    // A capture held before a press is the holder's to release, too.
    OnLButtonDown(210, 15);
    OnLButtonUp(210, 15);
    EXPECT_EQ(GetCapture(), picture);
    ReleaseCaptureOf(b);
    EXPECT_EQ(GetCapture(), picture);
    ReleaseCaptureOf(picture);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseCapture, ClosedOrInvalidCaptureIsDropped) {
    OnLButtonDown(20, 20);
    CGumpManager::DeleteGump(a);  // closed while held: the handle goes null, nothing reaches it
    OnLButtonUp(20, 20);
    EXPECT_EQ(log.size(), 1u);
    CGumpManager::FlushClosedGumps();
    SetCapture(b);
    b->valid = 0;  // fails validation: reported, not taken
    SetCapture(b);
    EXPECT_EQ(GetCapture(), nullptr);
    b->valid = MemoryManager::VALID_OBJECT_BIT_PATTERN;
}

TEST_F(MouseCapture, RightPressPassesThroughTextsOverHeadsLeftOnlyThroughItemTexts) {
    RecordingGump* bark = Add("bark", 10, 10, 20, 20);  // on top of a
    bark->bark = true;
    OnRButtonDown(15, 15);
    OnRButtonUp(15, 15);
    // A text with no mobile owner (an item's) lets the left press through as well.
    OnLButtonDown(15, 15);
    OnLButtonUp(15, 15);
    const std::vector<std::string> want = {"a rdown 5,5", "a rup 5,5", "a ldown 5,5", "a lup 5,5"};
    EXPECT_EQ(log, want);
    // A modal window takes the right press only where it is hit.
    CGumpManager::SetModal(b);
    EXPECT_EQ(GetGumpAtForRButton(15, 15), nullptr);
    EXPECT_EQ(GetGumpAtForRButton(210, 15), b);
    CGumpManager::SetModal(nullptr);
}

TEST_F(MouseCapture, GumpHearsMoveAwayOnceWhenTheMouseLeaves) {
    MoveTo(20, 20);
    Update();
    EXPECT_EQ(CGumpManager::MouseOnGump(), a);
    MoveTo(25, 20);
    Update();
    MoveTo(300, 300);
    Update();
    Update();
    MoveTo(210, 20);
    Update();
    const std::vector<std::string> want = {"a away"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(CGumpManager::MouseOnGump(), b);
}

}  // namespace
