// The text boxes' picture: the welcome page's heading and link in their colours, its frame's
// corner, the typed subject line and the row cut with dots.
#include "demo/demo_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "forge/html_page_files.h"
#include "support/forged_install.h"

namespace {

// The demo runs once for the suite, and the tests look up rectangles in the run by name and
// examine the colours inside them. If the run fails, each test fails in SetUp with its error.
class DemoHtml : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto install = std::make_unique<mvtest::ForgedInstall>();
        ASSERT_TRUE(install->ok());
        run_ = std::make_unique<demo::DemoHtmlRun>();
        ok_ = demo::RunDemoHtml(*run_, &error_);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override { ASSERT_TRUE(ok_) << error_; }

    static uint16_t At(int32_t x, int32_t y) {
        return run_->picture[size_t(y) * size_t(demo::kDemoHtmlSize.width) + size_t(x)];
    }
    // The rectangle is clipped to the picture first, because At does no bounds check. An empty or
    // outlying rectangle gives an empty set.
    static std::set<uint16_t> Colours(const Rect& r) {
        std::set<uint16_t> c;
        const Rect in = r.intersect({0, 0, demo::kDemoHtmlSize.width, demo::kDemoHtmlSize.height});
        for (int32_t y = in.top; y < in.bottom; ++y)
            for (int32_t x = in.left; x < in.right; ++x) c.insert(At(x, y));
        return c;
    }
    static inline std::unique_ptr<demo::DemoHtmlRun> run_;
    static inline bool ok_ = false;
    static inline std::string error_;
};

TEST_F(DemoHtml, HeadingLinkAndFrameShowWhereTheyWereLaidOut) {
    ASSERT_EQ(run_->picture.size(), size_t(demo::kDemoHtmlSize.width) * size_t(demo::kDemoHtmlSize.height));
    const Rect heading = run_->Find("heading"), link = run_->Find("link"), box = run_->Find("box welcome.htm");
    // The checks that a colour is absent would pass on an empty rectangle, so a name that was not
    // laid out has to stop the test here.
    ASSERT_FALSE(heading.empty());
    ASSERT_FALSE(link.empty());
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(Colours(heading).count(forge::kHtmlWelcomeHeadingColour));
    EXPECT_FALSE(Colours(heading).count(forge::kHtmlWelcomeLinkColour));
    EXPECT_TRUE(Colours(link).count(forge::kHtmlWelcomeLinkColour));
    EXPECT_FALSE(Colours(link).count(forge::kHtmlWelcomeHeadingColour));
    // A corner colour of 0 would also match a plain black pixel and prove nothing about the frame.
    ASSERT_NE(run_->cornerArtColour, 0);
    EXPECT_EQ(At(box.left + 1, box.top + 1), run_->cornerArtColour);
}

TEST_F(DemoHtml, EveryBoxDrewItsText) {
    // The page table drives the loop, so a page added there needs a box named "box " plus the
    // page's name.
    for (const auto& page : forge::HtmlPages()) {
        const Rect r = run_->Find(std::string("box ") + page.name);
        ASSERT_FALSE(r.empty()) << page.name;
        // Something besides the backdrop: a frame, glyphs (the list row has only its text).
        EXPECT_GE(Colours(r).size(), 2u) << page.name;
    }
}

}  // namespace
