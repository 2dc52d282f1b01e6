// The scoped installers give back what was in force before, also when an assertion fails inside
// their scope and leaves it early.
#include "support/test_env.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "support/forged_install.h"
#include "support/shared_install.h"

namespace {

// The marker keeps an unset variable apart from one set to an empty value.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
}

// Installs one of each, checks that each is in force, then fails an assertion.
void FailInsideEveryInstaller() {
    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedRandom random({7, 9});
    mvtest::ScopedSystemInfo info;
    info.info.processorMHz = 12345;
    mvtest::ScopedMessageBoxRecorder boxes;
    // The calling test sets both variables beforehand, so one checks that a replaced value comes
    // back and the other that a removed one does.
    mvtest::ScopedEnv env{{"MV_INSTALLER_SET", "inside"}, {"MV_INSTALLER_UNSET", nullptr}};
    mvtest::ForgedInstall install({}, mvtest::ForgedInstall::Contents::RegistryOnly);

    EXPECT_EQ(&platform::GetClock(), &clock.clock);
    EXPECT_EQ(platform::GetRandom().Next(), 7u);
    EXPECT_EQ(platform::GetRandom().Next(), 9u);
    // Two values were given, so the third call takes index 2 % 2 = 0.
    EXPECT_EQ(platform::GetRandom().Next(), 7u) << "from the first again";
    platform::GetRandom().Seed(5);
    EXPECT_EQ(random.seeds, std::vector<uint32_t>{5});
    EXPECT_EQ(platform::ReadSystemInfo().processorMHz, 12345u);
    platform::ShowMessageBox("Caption", "Text", platform::BoxIcon::Error);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Caption: Text"});
    EXPECT_EQ(Env("MV_INSTALLER_SET"), "inside");
    EXPECT_EQ(Env("MV_INSTALLER_UNSET"), "(unset)");
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), install.registry());
    // A failed ASSERT returns from the function at once, which is why this must be a void
    // function. The return destroys the installers in reverse order of declaration, and that
    // unwinding is what the caller tests.
    ASSERT_TRUE(false) << "leaves the scope early";
}

// Records what is in force, runs the failing function and compares afterwards.
// EXPECT_FATAL_FAILURE accepts exactly one failure, the fatal one with the given text, so an
// EXPECT that fails inside the function makes this test fail as well. Its statement cannot use
// local variables, hence the separate function.
TEST(Installers, AFailedAssertionLeavesNothingInstalled) {
    ::setenv("MV_INSTALLER_SET", "before", 1);
    ::setenv("MV_INSTALLER_UNSET", "was set", 1);
    platform::Clock* clock = &platform::GetClock();
    platform::Random* random = &platform::GetRandom();
    uint32_t mhz = platform::ReadSystemInfo().processorMHz;
    std::string registry = Env("MORAVEL_REGISTRY");

    EXPECT_FATAL_FAILURE(FailInsideEveryInstaller(), "leaves the scope early");

    EXPECT_EQ(&platform::GetClock(), clock);
    EXPECT_EQ(&platform::GetRandom(), random);
    EXPECT_EQ(platform::ReadSystemInfo().processorMHz, mhz);
    // With the recorder removed, the box's text is expected on stderr, so that is captured around
    // the call.
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("After", "the recorder is gone", platform::BoxIcon::Error);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the recorder is gone"), std::string::npos);
    EXPECT_EQ(Env("MV_INSTALLER_SET"), "before");
    EXPECT_EQ(Env("MV_INSTALLER_UNSET"), "was set");
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), registry);
    ::unsetenv("MV_INSTALLER_SET");
    ::unsetenv("MV_INSTALLER_UNSET");
}

TEST(Installers, ForgedInstallWritesTheWholeInstallOrOnlyTheRegistry) {
    forge::Options cd;
    cd.cdLayout = true;
    mvtest::ForgedInstall full(cd);
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(mvtest::ReadFile(full.dir() + "/mv.cfg").empty());
    EXPECT_NE(mvtest::ReadFile(full.registry()).find("InstCDPath"), std::string::npos);
    // In the CD layout the files are split between two folders: this one is looked up in the
    // install folder, the next in the CD folder.
    EXPECT_EQ(full.where("verdata.mul"), full.dir() + "/verdata.mul");
    EXPECT_EQ(full.where("art.mul"), full.cd() + "/art.mul");
    EXPECT_FALSE(mvtest::ReadFile(full.where("art.mul")).empty());

    mvtest::ForgedInstall bare({}, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(bare.ok());
    EXPECT_NE(bare.dir(), full.dir());
    // ReadFile returns an empty string for a file it cannot open, so this holds when there is no
    // mv.cfg at all.
    EXPECT_TRUE(mvtest::ReadFile(bare.dir() + "/mv.cfg").empty());
    EXPECT_EQ(mvtest::ReadFile(bare.registry()).find("InstCDPath"), std::string::npos);
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), bare.registry()) << "the newest is in force";
}

// The paths of every file below dir.
std::vector<std::string> Files(const std::string& dir) {
    // Directory iteration has no fixed order, so the names are sorted to let two lists be compared
    // directly.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Compares block by block and ends true only when both streams reach their end together. A file
// that cannot be opened skips the loop without eof set, so the result is false, even when both are
// missing.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream in[2] = {std::ifstream(a, std::ios::binary), std::ifstream(b, std::ios::binary)};
    std::vector<char> chunk[2] = {std::vector<char>(1 << 16), std::vector<char>(1 << 16)};
    while (in[0] && in[1]) {
        in[0].read(chunk[0].data(), std::streamsize(chunk[0].size()));
        in[1].read(chunk[1].data(), std::streamsize(chunk[1].size()));
        // Whole buffers can be compared after a short last read, because the bytes behind it are
        // left from the previous block, already found equal. With 100000 bytes, the second read
        // fills 34464 and leaves 31072 old ones.
        if (in[0].gcount() != in[1].gcount() || chunk[0] != chunk[1]) return false;
    }
    return in[0].eof() && in[1].eof();
}

// Two installs alive at once must name the same folder but different registry files, with the
// newer one's registry in force.
TEST(Installers, ReadOnlyInstallsShareTheBuildsFolderWithARegistryOfTheirOwn) {
    mvtest::ForgedInstall first;
    mvtest::ForgedInstall second;
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(first.shared());
    EXPECT_EQ(first.dir(), second.dir());
    EXPECT_NE(first.registry(), second.registry());
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), second.registry());
    // The newline in the searched text pins the end of the path, so a longer path that merely
    // starts this way does not match.
    EXPECT_NE(mvtest::ReadFile(first.registry()).find("ExePath=" + first.dir() + "/moravel\n"), std::string::npos);
}

// A writable install holds what forging afresh into its folder writes, byte for byte; the CD
// layout's holes (the sparse map) and extra configuration lines included.
TEST(Installers, AWritableInstallIsWhatTheForgeWritesIntoItsFolder) {
    forge::Options options;
    options.cdLayout = true;
    options.extraConfig = {"ShowIntro=1", "Music=0"};
    mvtest::ForgedInstall copy(options, mvtest::ForgedInstall::Contents::Everything,
                               mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(copy.ok());
    EXPECT_FALSE(copy.shared());
    EXPECT_EQ(copy.registry(), copy.dir() + "/registry.txt");
    EXPECT_EQ(Env("MORAVEL_REGISTRY"), copy.registry());

    // Forged afresh into the same folder name, after the copy has moved away.
    const std::string moved = mvtest::MakeTempDir("moved") + "/copy";
    // The folder name has to be free again because the registry text holds the install's path:
    // forging under another name would give different bytes.
    std::filesystem::rename(copy.dir(), moved);
    std::string error;
    ASSERT_TRUE(forge::WriteInstall(copy.dir(), options, &error)) << error;
    // The lists must match before the loop below, which walks only one of them and would miss a
    // file found only in the other.
    ASSERT_EQ(Files(copy.dir()), Files(moved));
    for (const std::string& name : Files(copy.dir()))
        EXPECT_TRUE(SameBytes(copy.dir() + "/" + name, moved + "/" + name)) << name;
    EXPECT_NE(mvtest::ReadFile(moved + "/mv.cfg").find("ShowIntro=1\nMusic=0\n"), std::string::npos);

    mvtest::ForgedInstall configured(options);
    EXPECT_FALSE(configured.shared()) << "extra configuration lines make a folder of its own";
}

// Makes one change at a time, expects a different listing, undoes it and expects the first listing
// back, so each change starts from the same state.
TEST(Installers, AnInstallsManifestChangesWithEveryWriteInto) {
    namespace fs = std::filesystem;
    const std::string dir = mvtest::MakeTempDir("manifest");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/a.mul", "abc"));
    fs::create_directories(dir + "/cd/client");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/cd/client/b.mul", "de"));
    const std::string before = mvtest::InstallManifest(dir);
    EXPECT_EQ(mvtest::InstallManifest(dir), before);
    // The path is relative to dir, 2 is the length of "de", and the closing space separates it
    // from the time, which the test cannot know beforehand.
    EXPECT_NE(before.find("cd/client/b.mul 2 "), std::string::npos) << before;

    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const auto a = dir + "/a.mul";
    // Kept so that an undo can put the exact time back. Without it the listing would still differ
    // after the content was restored.
    const auto when = fs::last_write_time(a);
    // The last entry renames the file instead of deleting it, since a rename keeps its size and
    // time and can be undone without a trace.
    const Change changes[] = {
        {"a file written to, same size", [&] { fs::last_write_time(a, when + std::chrono::seconds(1)); },
         [&] { fs::last_write_time(a, when); }},
        {"a file grown", [&] { fs::resize_file(a, 4); },
         [&] {
             // Shrinking from 4 bytes back to 3 changes the modification time again, so the time
             // is restored after the size.
             fs::resize_file(a, 3);
             fs::last_write_time(a, when);
         }},
        {"a file added below", [&] { mvtest::WriteFile(dir + "/cd/new.txt", ""); },
         [&] { fs::remove(dir + "/cd/new.txt"); }},
        {"a file removed", [&] { fs::rename(a, dir + "/gone"); }, [&] { fs::rename(dir + "/gone", a); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(mvtest::InstallManifest(dir), before) << c.what;
        c.undo();
        // Also guards the next round: a change left behind would make its listing differ whatever
        // that change did.
        EXPECT_EQ(mvtest::InstallManifest(dir), before) << c.what << ", undone";
    }
}

}  // namespace
