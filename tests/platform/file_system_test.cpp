// The file layer's safe opens: regular files only, the program's own files never through a
// planted link, and atomic saves that keep a link and its target's mode.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/mapped_file.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Runs the file layer against real files, folders, links and FIFOs in a temporary folder. SetUp
// stores that folder in dir_ as an absolute path ending in a slash, so the helpers and tests form
// a path by appending a bare name. Each test lays out its files, calls platform::fs or MappedFile,
// then checks the returned error and what is left on disk. Inside this file fs alone means
// std::filesystem; the layer under test is spelled platform::fs.
class FileSystem : public testing::Test {
  protected:
    void SetUp() override { dir_ = fs::absolute(mvtest::MakeTempDir("fs")).string() + "/"; }
    void Put(const std::string& name, const std::string& text) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(mvtest::WriteFile(dir_ + name, text));
    }
    // The single quotes keep a path with spaces one shell argument.
    void Fifo(const std::string& name) { ASSERT_EQ(std::system(("mkfifo '" + dir_ + name + "'").c_str()), 0); }
    std::string Read(const std::string& name) { return mvtest::ReadFile(dir_ + name); }
    std::string dir_;
};

TEST_F(FileSystem, OnlyRegularFilesOpenAndNothingBlocks) {
    Put("file.txt", "abc");
    fs::create_directory(dir_ + "folder");
    Fifo("pipe");  // no writer and no reader: a blocking open would wait for ever
    struct Case {
        const char* name;
        const char* mode;
        int error;  // 0: opens
    };
    // POSIX lets a folder be opened for reading, and Linux lets a FIFO be opened for both reading
    // and writing, so those rows pass only if the file's type is checked too. No row opens
    // file.txt with "wb", because that would truncate it and spoil the "abc" check after the loop.
    const Case cases[] = {
        {"file.txt", "rb", 0},
        {"file.txt", "r+b", 0},
        {"file.txt", "ab", 0},
        {"missing.txt", "rb", ENOENT},
        {"folder", "rb", EISDIR},
        {"folder", "wb", EISDIR},
        {"pipe", "rb", platform::fs::kNotRegularFile},
        {"pipe", "r+b", platform::fs::kNotRegularFile},
        {"pipe", "wb", ENXIO},  // no reader: refused at once
        {"file.txt", "z", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        int error = 0;
        std::FILE* f = platform::fs::OpenRegularFile(dir_ + c.name, c.mode, &error);
        EXPECT_EQ(f != nullptr, c.error == 0);
        if (f) std::fclose(f);
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        // The predicate must agree with a real "rb" open, so it is compared on the same rows: true
        // for file.txt, false for the missing file, the folder and the pipe.
        if (std::string(c.mode) == "rb") {
            EXPECT_EQ(platform::fs::IsReadableRegularFile(dir_ + c.name), c.error == 0);
        }
    }
    EXPECT_EQ(Read("file.txt"), "abc") << "no open changed the file";
    std::FILE* w = platform::fs::OpenRegularFile(dir_ + "file.txt", "wb");
    ASSERT_NE(w, nullptr);
    std::fputs("new", w);
    std::fclose(w);
    EXPECT_EQ(Read("file.txt"), "new") << "\"wb\" truncates as fopen does";
    EXPECT_EQ(platform::fs::ErrorText(EISDIR), "it is a folder, not a file");
}

// The whole-file read refuses what the opens refuse, and a file over its limit, leaving nothing
// half read; a file larger than one read's first guess is read whole.
TEST_F(FileSystem, WholeFileReadsTakeOnlyRegularFilesWithinTheLimit) {
    Put("file.txt", "NextLoginKey=3\r\n");
    Put("empty.txt", "");
    Put("big.txt", std::string(10000, 'x'));
    fs::create_directory(dir_ + "folder");
    Fifo("pipe");
    struct Case {
        const char* name;
        size_t limit;
        int error;  // 0: read
        size_t size;
    };
    // The limit is inclusive: file.txt has 16 bytes, so 16 reads it and 15 gives EFBIG. An empty
    // file fits even a limit of 0.
    const Case cases[] = {
        {"file.txt", 100, 0, 16},   {"file.txt", 16, 0, 16},         {"file.txt", 15, EFBIG, 0},
        {"empty.txt", 0, 0, 0},     {"big.txt", 1 << 20, 0, 10000},  {"big.txt", 9999, EFBIG, 0},
        {"missing.txt", 100, ENOENT, 0}, {"folder", 100, EISDIR, 0}, {"pipe", 100, platform::fs::kNotRegularFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        // The old content must go in either case: a refused read has to leave size 0, not these
        // five bytes.
        std::string out = "stale";
        int error = 0;
        EXPECT_EQ(platform::fs::ReadRegularFile(dir_ + c.name, c.limit, out, &error), c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(out.size(), c.size);
    }
    std::string out;
    // With the largest possible limit, arithmetic such as limit + 1 would wrap to 0 and refuse or
    // cut the file.
    ASSERT_TRUE(platform::fs::ReadRegularFile(dir_ + "file.txt", SIZE_MAX, out));
    EXPECT_EQ(out, "NextLoginKey=3\r\n");
}

TEST_F(FileSystem, OwnFilesAreNeverWrittenThroughAPlantedLink) {
    Put("victim.txt", "keep me");
    fs::create_symlink(dir_ + "victim.txt", dir_ + "MVReport0.log");
    int error = 0;
    // ELOOP is what open gives for a link under O_NOFOLLOW. The target exists and is writable, so
    // following the link would have succeeded and emptied it.
    EXPECT_EQ(platform::fs::CreateOwnFile(dir_ + "MVReport0.log", false, &error), nullptr);
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(platform::fs::CreateOwnFile(dir_ + "MVReport0.log", true, &error), nullptr);
    // A FIFO under the log's name must give null at once; a plain blocking open for writing would
    // wait here for a reader.
    Fifo("MVErrata0.log");
    EXPECT_EQ(platform::fs::CreateOwnFile(dir_ + "MVErrata0.log", false, &error), nullptr);

    platform::MappedFile::Failure failure;
    fs::create_symlink(dir_ + "victim.txt", dir_ + "cache0.mv");
    EXPECT_EQ(platform::MappedFile::OpenReadWrite(dir_ + "cache0.mv", 4096, failure), nullptr);
    EXPECT_EQ(failure.stage, platform::MappedFile::Stage::OpenFile);
    EXPECT_EQ(failure.error, ELOOP);
    // Read after all the refused opens, so a truncation, append or resize done before the refusal
    // would show.
    EXPECT_EQ(Read("victim.txt"), "keep me");

    Put("old.log", "old text");
    std::FILE* f = platform::fs::CreateOwnFile(dir_ + "old.log");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(Read("old.log"), "new");
    // The second argument chooses appending: without it "old text" became "new", with it the text
    // grows to "new+more".
    f = platform::fs::CreateOwnFile(dir_ + "old.log", true);
    ASSERT_NE(f, nullptr);
    std::fputs("+more", f);
    std::fclose(f);
    EXPECT_EQ(Read("old.log"), "new+more");
}

TEST_F(FileSystem, ReadOnlyMappingsRefuseFoldersAndPipesWithTheRealCause) {
    fs::create_directory(dir_ + "art.mul");
    Fifo("map0.mul");
    errno = ENOENT;  // a stale error number must not show through
    platform::MappedFile::Failure failure;
    EXPECT_EQ(platform::MappedFile::OpenRead(dir_ + "art.mul", failure), nullptr);
    EXPECT_EQ(failure.stage, platform::MappedFile::Stage::OpenFile);
    EXPECT_EQ(failure.error, EISDIR);
    // The same failure object is used again, so this call must overwrite the EISDIR left by the
    // one before.
    EXPECT_EQ(platform::MappedFile::OpenRead(dir_ + "map0.mul", failure), nullptr);
    EXPECT_EQ(failure.error, platform::fs::kNotRegularFile);
}

TEST_F(FileSystem, AtomicSaveFollowsTheLinkKeepsTheModeAndLeavesNoTemporary) {
    fs::create_directories(dir_ + "real");
    Put("real/mv.cfg", "old");
    fs::permissions(dir_ + "real/mv.cfg", fs::perms(0640), fs::perm_options::replace);
    // The target is relative to the link's own folder, not to the working directory, so resolving
    // it must give dir_ + "real/mv.cfg".
    fs::create_symlink("real/mv.cfg", dir_ + "mv.cfg");  // relative, as users make them
    fs::create_symlink("mv.cfg", dir_ + "link2.cfg");  // a link to a link
    EXPECT_EQ(platform::fs::ResolveLinks(dir_ + "link2.cfg"), dir_ + "real/mv.cfg");

    // Renaming a temporary onto link2.cfg itself would replace the link with a plain file and
    // leave real/mv.cfg old. The save must therefore land on the end of the chain, two links away.
    ASSERT_TRUE(platform::fs::WriteFileAtomic(dir_ + "link2.cfg", "new", false));
    EXPECT_TRUE(fs::is_symlink(dir_ + "mv.cfg"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "link2.cfg"));
    EXPECT_EQ(Read("real/mv.cfg"), "new");
    // A newly created file gets its mode from the process's umask, so 0640 survives only if the
    // save carries it over.
    EXPECT_EQ(fs::status(dir_ + "real/mv.cfg").permissions() & fs::perms::mask, fs::perms(0640));

    // The last argument overrides the kept mode: 0640 becomes 0600, for the owner alone.
    ASSERT_TRUE(platform::fs::WriteFileAtomic(dir_ + "mv.cfg", "secret", true));
    EXPECT_EQ(fs::status(dir_ + "real/mv.cfg").permissions() & fs::perms::mask, fs::perms(0600));

    fs::create_directory(dir_ + "folder.cfg");
    int error = 0;
    EXPECT_FALSE(platform::fs::WriteFileAtomic(dir_ + "folder.cfg", "x", false, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(platform::fs::WriteFileAtomic(dir_ + "nofolder/x.cfg", "x", false, &error));
    EXPECT_EQ(error, ENOENT);
    // Looks both beside the links and beside their target, since a temporary could have been left
    // in either folder, also by the failed save onto folder.cfg.
    for (const char* folder : {"", "real"})
        for (const auto& e : fs::directory_iterator(dir_ + folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// Without the wait for the disk (a fuzz target's saves) a save is still a whole replacement that
// keeps the mode and leaves no temporary.
TEST_F(FileSystem, SaveThatNeedNotReachTheDiskStillReplacesTheFileWhole) {
    // The switch outlives this test, so a destructor sets it back even when an ASSERT returns
    // early.
    struct Restore {
        ~Restore() { platform::fs::SetSavesReachDisk(true); }
    } restore;
    platform::fs::SetSavesReachDisk(false);
    // Longer than the new text on purpose: writing in place without truncating would leave "new
    // text that is longer".
    Put("mv.cfg", "old text that is longer");
    fs::permissions(dir_ + "mv.cfg", fs::perms(0640), fs::perm_options::replace);
    ASSERT_TRUE(platform::fs::WriteFileAtomic(dir_ + "mv.cfg", "new", false));
    EXPECT_EQ(Read("mv.cfg"), "new");
    EXPECT_EQ(fs::status(dir_ + "mv.cfg").permissions() & fs::perms::mask, fs::perms(0640));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// What a killed save left goes at the first save of its file in this process; later saves do not
// list the folder again.
TEST_F(FileSystem, TheFirstSaveOfAFileRemovesWhatAKilledSaveLeft) {
    // The number 999999999 is above the highest process id Linux allows, so the name belongs to no
    // running process.
    const std::string first = platform::fs::TemporaryNameFor(dir_ + "kept.cfg", 999999999, 0x0badcafe);
    const std::string later = platform::fs::TemporaryNameFor(dir_ + "kept.cfg", 999999999, 0x0badf00d);
    ASSERT_TRUE(mvtest::WriteFile(first, "t"));
    ASSERT_TRUE(platform::fs::WriteFileAtomic(dir_ + "kept.cfg", "one", false));
    EXPECT_FALSE(fs::exists(first));
    // Also from an ended process, so a second clean-up would remove it; that it stays shows the
    // folder was not searched again.
    ASSERT_TRUE(mvtest::WriteFile(later, "t"));
    ASSERT_TRUE(platform::fs::WriteFileAtomic(dir_ + "kept.cfg", "two", false));
    EXPECT_TRUE(fs::exists(later));
    EXPECT_EQ(Read("kept.cfg"), "two");
}

TEST_F(FileSystem, OnlyTemporariesOfEndedProcessesAreRemoved) {
    Put("mv.cfg", "x");
    const std::string ended = platform::fs::TemporaryNameFor(dir_ + "mv.cfg", 999999999, 0x1234abcd);
    // Process 1 runs as long as the system does. An ordinary user who probes it with kill gets
    // EPERM, which still means that it exists.
    const std::string running = platform::fs::TemporaryNameFor(dir_ + "mv.cfg", 1, 0x1234abcd);
    // Of these five names only the first may go. The others differ by a running process, a missing
    // last part, an extra character at the end, or another file's name in front.
    for (const std::string& name : {ended, running, dir_ + "mv.cfg.tmp-5", dir_ + "mv.cfg.tmp-999999999-12345678x",
                                    dir_ + "other.cfg.tmp-999999999-1234abcd"})
        ASSERT_TRUE(mvtest::WriteFile(name, "t"));
    EXPECT_EQ(platform::fs::RemoveStaleTemporaries(dir_ + "mv.cfg"), 1);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(dir_ + "mv.cfg.tmp-5"));
    EXPECT_TRUE(fs::exists(dir_ + "mv.cfg.tmp-999999999-12345678x"));
    EXPECT_TRUE(fs::exists(dir_ + "other.cfg.tmp-999999999-1234abcd"));
}

}  // namespace
