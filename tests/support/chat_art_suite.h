// The forged art suite (forged_art.h) with the unicode fonts loaded from the same install, for the
// chat windows and their controls, which measure and draw UTF-16 text. One per test suite.
#pragma once
#include "core/gfx/unicode_font.h"
#include "support/forged_art.h"

namespace mvtest {

class ChatArtSuite : public ForgedArtSuite {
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
