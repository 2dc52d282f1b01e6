// The application's start on a forged install: what it takes over from the configuration.
#include "app/app_startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/file_manager.h"
#include "core/gfx/span_handlers.h"
#include "support/forged_install.h"

namespace {

// The censored blood colour is read with the configuration's colour parser (#rrggbb, or a
// 0xRRGGBB number in decimal) and reaches the blood recolouring as 5-5-5.
TEST(AppStartup, HandsTheCensoredBloodColourToTheSpanHandlers) {
    struct Case {
        const char* value;
        uint16_t colour;
    };
    const Case cases[] = {{"#ff0000", 0x7C00}, {"#0000ff", 0x001F}, {"65280", 0x03E0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        forge::Options options;
        options.extraConfig = {std::string("CensoredBloodColor=") + c.value};
        mvtest::ForgedInstall install(options);
        ASSERT_TRUE(install.ok());
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(install.dir());  // the client reads mv.cfg from its folder
        SetBloodColour(0x1234);
        FileManager::startup();
        CApp::startup();
        EXPECT_EQ(BloodColour(), c.colour);
        CApp::shutdown();
        FileManager::shutdown();
        std::filesystem::current_path(before);
    }
    SetBloodColour(kDefaultBloodColour);
}

}  // namespace
