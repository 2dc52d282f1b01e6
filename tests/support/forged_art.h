// The forged gump art (forged_gump_art.h) with the hues and the 8-bit fonts started over the same
// install, for the controls, which hue their disabled art and draw labels. One per test suite.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/unicode_font.h"
#include "support/forged_gump_art.h"

namespace mvtest {

class ForgedArt {
  public:
    explicit ForgedArt(ForgedInstall::Access access = ForgedInstall::Access::ReadOnly) : art_(access) {
        if (!art_.ok()) return;
        HueManager::ResetForTest();
        HueManager::startup();
        FontManager::startup();
    }
    ~ForgedArt() {
        if (!art_.ok()) return;
        FontManager::shutdown();
        HueManager::ResetForTest();
    }
    ForgedArt(const ForgedArt&) = delete;
    ForgedArt& operator=(const ForgedArt&) = delete;
    bool ok() const { return art_.ok(); }

  private:
    ForgedGumpArt art_;
};

// A test suite over one ForgedArt, made before its first test and gone after its last.
class ForgedArtSuite : public testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    static bool ArtOk() { return art_ && art_->ok(); }

  private:
    static inline std::unique_ptr<ForgedArt> art_;
};

// The same with the install's unicode fonts loaded, for the controls that draw UTF-16 text.
class ForgedArtUnicodeSuite : public ForgedArtSuite {
  protected:
    static void SetUpTestSuite() {
        ForgedArtSuite::SetUpTestSuite();
        UnicodeResetForTest();
        UnicodeLoadFonts();
    }
    static void TearDownTestSuite() {
        UnicodeResetForTest();
        ForgedArtSuite::TearDownTestSuite();
    }
};

}  // namespace mvtest
