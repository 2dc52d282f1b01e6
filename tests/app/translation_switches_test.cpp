// The options screen's TranslationServerAutomatic row sets the program's two translation switches,
// which speech and the chat window both read.
#include <gtest/gtest.h>

#include <filesystem>

#include "chat/chat_gump.h"
#include "core/files/config.h"
#include "dialogs/options/option_items.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "support/test_env.h"

namespace {
struct Owner : OptionItemOwner {
    void RedrawFrame() override {}
};
}  // namespace

// At its default (on) the row turns automatic translation off and translation on click on; off,
// the other way round: for speech and chat alike.
TEST(TranslationSwitches, TheOptionsRowReachesSpeechAndChat) {
    std::filesystem::current_path(mvtest::MakeTempDir("switches"));
    g_settings = Settings{};
    Owner owner;
    CheckboxOptionItem row(0, u"Translate", u"TranslationServerAutomatic", &owner);
    struct Case {
        uint8_t value;
        bool automatic, onClick;
    };
    for (const Case c : {Case{1, false, true}, Case{0, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(int(c.value));
        row.value = c.value;
        row.Apply();
        EXPECT_EQ(TranslateSpeechAutomatically(), c.automatic);
        EXPECT_EQ(TranslateBarksOnClick(), c.onClick);
        EXPECT_EQ(ChatTranslateAutomatic(), c.automatic);
        EXPECT_EQ(ChatTranslateOnClick(), c.onClick);
    }
    SetTranslateSpeechAutomatically(true);
    SetTranslateBarksOnClick(true);
    ChatTranslateAutomatic() = ChatTranslateOnClick() = true;
    g_settings = Settings{};
    std::filesystem::current_path(mvtest::WorkFolder());
}
