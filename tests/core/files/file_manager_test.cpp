/*
 * Exercises the file layer against real folders made for each test: name lookup, stream
 * bookkeeping, whole-file loads, memory mapping and the refusal of things that are not regular
 * files. A test sets up an install folder or registry file and shuts the file manager down, so
 * that the next use starts from the new registry rather than from paths held earlier. Some tests
 * then call startup themselves, others go straight to open or load. Fatal reports arrive as
 * exceptions, message boxes and log lines as captured strings, so their wording is part of what is
 * checked.
 */
#include "core/files/file_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/mmf.h"
#include "forge/forge.h"
#include "support/forged_install.h"
#include "support/shared_install.h"
#include "support/test_env.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Makes a single read of at most 256 bytes, so it suits only the short files written here. It
// starts at the stream's current position and leaves the stream open; the caller closes it.
std::string ReadStream(FileManager::Stream s) {
    char buf[256];
    // With an item size of 1 the returned count is a number of bytes, which then serves directly
    // as the string length.
    size_t n = FileManager::read(buf, 1, sizeof buf, s);
    return std::string(buf, n);
}

class Files : public ::testing::Test {
  protected:
    // The file manager is reached through static calls, so its entries and search paths would
    // outlive the test. This runs before the fixture's members are destroyed, while the install
    // and the environment override still exist.
    void TearDown() override { FileManager::shutdown(); }
    // An install folder with only a registry (the data files do not matter here).
    void Install(bool cd) {
        forge::Options o;
        o.cdLayout = cd;
        // A test may call Install twice: emplace destroys the previous install before it builds
        // the next one.
        install_.emplace(o, mvtest::ForgedInstall::Contents::RegistryOnly);
        // A failed ASSERT in a helper returns only from the helper, so the test body goes on after
        // it.
        ASSERT_TRUE(install_->ok());
        dir_ = install_->dir();
        // Drops the search paths of an earlier startup; without this a second Install in one test
        // would still be seen through the first one's folders.
        FileManager::shutdown();
    }
    void UseRegistry(const std::string& path) {
        env_.Set("MORAVEL_REGISTRY", path);
        FileManager::shutdown();
    }
    // The path is taken relative to dir_, so Install, or whatever else sets dir_, has to come
    // first.
    void Put(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(forge::WriteText(dir_ + "/" + relative, text, nullptr));
    }
    mvtest::ScopedMessageBoxRecorder recorder_;
    mvtest::ScopedEnv env_;
    std::optional<mvtest::ForgedInstall> install_;
    std::string dir_;
    // Must stay below recorder_: members are initialised in the order of their declaration, and
    // this reference binds to one of its fields.
    std::vector<std::string>& boxes_ = recorder_.boxes;
};

TEST_F(Files, SearchPathsComeFromTheRegistryInTheirOrder) {
    Install(true);
    FileManager::startup();
    EXPECT_EQ(FileManager::getHDPath(), dir_ + "/");
    EXPECT_EQ(FileManager::getCDPath(), dir_ + "/cd/client/");
    // Both roots come first and their tutorial folders after them, so a file in either root hides
    // one of the same name in a tutorial folder.
    const std::vector<std::string> expected = {dir_ + "/", dir_ + "/cd/client/", dir_ + "/tutorial/",
                                               dir_ + "/cd/client/tutorial/"};
    EXPECT_EQ(FileManager::searchPaths(), expected);
    EXPECT_EQ(CApp::get_HDpath("Desktop\\a\\desktop.mvs"), dir_ + "/Desktop/a/desktop.mvs");
    EXPECT_EQ(CApp::get_CDpath("map0.mul"), dir_ + "/cd/client/map0.mul");

    // The install folder wins over the CD; a file only on the CD is found there.
    Put("both.txt", "hd");
    Put("cd/client/both.txt", "cd");
    Put("cd/client/only.txt", "cd only");
    // The file exists in both roots with different text, so the content read tells which root was
    // searched first.
    FileManager::Stream s = FileManager::open("both.txt", "rb");
    EXPECT_EQ(ReadStream(s), "hd");
    FileManager::close(s);
    s = FileManager::open("only.txt", "rb");
    EXPECT_EQ(ReadStream(s), "cd only");
    FileManager::close(s);

    Install(false);
    FileManager::startup();
    EXPECT_EQ(FileManager::getCDPath(), "");
    // Without a CD its root is left out of the list, but its tutorial entry remains and becomes a
    // path relative to the working folder. That makes three entries, the number the table test
    // below counts from.
    EXPECT_EQ(FileManager::searchPaths(), (std::vector<std::string>{dir_ + "/", dir_ + "/tutorial/", "tutorial/"}));
    EXPECT_EQ(CApp::get_CDpath("x.mul"), "x.mul") << "no CD: the working folder";
}

TEST_F(Files, AnInstallFolderThatIsMissingOrUnsetIsFatal) {
    struct Case {
        const char* what;
        std::string registry;  // file text; "" for no file at all
        const char* expect;
    };
    // The temporary folder exists but the two levels below it do not. The name is absolute, so
    // where the registry file lies has no influence on the result.
    std::string missing = fs::absolute(mvtest::MakeTempDir("gone")).string() + "/nothere/moravel";
    const Case cases[] = {
        {"no registry file", "", "does not appear to be installed"},
        {"no key", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\nExePath=/x/y\n", "does not appear to be installed"},
        {"no value", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tremholt\\Moravel\\1.0]\nInstCDPath=/cd/\n",
         "does not appear to be installed"},
        {"empty value", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tremholt\\Moravel\\1.0]\nExePath=\n",
         "does not appear to be installed"},
        {"folder missing", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tremholt\\Moravel\\1.0]\nExePath=" + missing + "\n",
         "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = fs::absolute(mvtest::MakeTempDir("reg")).string() + "/registry.txt";
        if (!c.registry.empty()) {
            ASSERT_TRUE(forge::WriteText(path, c.registry, nullptr));
        }
        UseRegistry(path);
        // Caught by hand instead of with EXPECT_THROW because the message is examined: an unset
        // folder and a missing one must give different texts.
        try {
            FileManager::startup();
            ADD_FAILURE() << "started without an install folder";
        } catch (const mvtest::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        FileManager::shutdown();
    }
}

// The forge names the install folder relative to the registry file, which is taken from the
// file's own folder: a copied install reads its own files, not the original's. An absolute
// name (the fixtures' registry) keeps working.
TEST_F(Files, ACopiedInstallReadsItsOwnFilesThroughItsRelativeRegistry) {
    for (bool cdLayout : {false, true}) {
        SCOPED_TRACE(cdLayout ? "cd" : "hd");
        // The original: the install the build forged for the tests of this layout, read only.
        const std::string original = std::string(mvtest::SharedInstallsDir()) + "/" +
                                     (cdLayout ? mvtest::kSharedInstallCd : mvtest::kSharedInstallPlain);
        const std::string copy = fs::absolute(mvtest::MakeTempDir("copy")).string() + "/install";
        ASSERT_TRUE(fs::is_regular_file(original + "/registry.txt")) << original;
        fs::copy(original, copy, fs::copy_options::recursive);
        // A precondition for the rest: if the registry named the original folder, the copy would
        // be read through the original's files.
        EXPECT_EQ(mvtest::ReadFile(copy + "/registry.txt").find(original), std::string::npos)
            << "the registry names no folder absolutely";
        UseRegistry(copy + "/registry.txt");
        FileManager::startup();
        EXPECT_EQ(FileManager::getHDPath(), copy + "/");
        if (cdLayout) {
            EXPECT_EQ(FileManager::getCDPath(), copy + "/cd/client/");
        }
        // Goes over the whole list, so the tutorial entries are covered as well as the two roots
        // compared above.
        for (const std::string& p : FileManager::searchPaths()) EXPECT_EQ(p.find(original), std::string::npos) << p;
        FileManager::shutdown();
    }
}

TEST_F(Files, SecondPassMatchesEveryComponentIgnoringCase) {
    Install(false);
    Put("Language/Chat.ENU", "chat");
    Put("MixedCase/SubDir/File.TXT", "deep");
    // These two names are separate files only on a file system that distinguishes case; elsewhere
    // the second Put would overwrite the first.
    Put("exact.txt", "lower");
    Put("EXACT.TXT", "upper");
    FileManager::startup();
    struct Case {
        const char* name;
        const char* content;  // nullptr: not found
    };
    const Case cases[] = {
        {"language\\chat.enu", "chat"},
        {"LANGUAGE\\CHAT.ENU", "chat"},
        {"mixedcase\\SUBDIR\\file.txt", "deep"},
        {"mixedcase/subdir/file.txt", "deep"},
        {"EXACT.TXT", "upper"},
        {"exact.txt", "lower"},
        {"Exact.Txt", nullptr},  // some match; which one is not specified, only that it opens
        {"mixedcase\\nothere.txt", nullptr},
        {"nosuchdir\\file.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileManager::Stream s = FileManager::open(c.name, "rb");
        // This row is picked out by name before its content is looked at, since its nullptr would
        // otherwise demand that the open fails.
        if (std::string(c.name) == "Exact.Txt") {
            ASSERT_NE(s, nullptr);
        } else if (c.content) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(ReadStream(s), c.content);
        } else {
            EXPECT_EQ(s, nullptr);
        }
        // Reached with a null stream in the rows where nothing is found, so close has to accept
        // one.
        FileManager::close(s);
    }
    // A file to be written goes into the folder that matches ignoring case.
    FileManager::Stream w = FileManager::open("mixedcase\\subdir\\new.txt", "wb");
    ASSERT_NE(w, nullptr);
    FileManager::write("made", 1, 4, w);
    FileManager::close(w);
    EXPECT_EQ(mvtest::ReadFile(dir_ + "/MixedCase/SubDir/new.txt"), "made");
    // The entry is still found after the close, under the name that was asked for, and reports the
    // path actually used.
    EXPECT_EQ(FileManager::fileInfo("mixedcase\\subdir\\new.txt").actualName, dir_ + "/MixedCase/SubDir/new.txt");
}

TEST_F(Files, EachOpenStreamHasItsOwnEntry) {
    Install(false);
    Put("data.bin", "0123456789");
    // No startup call comes before this: open has to work straight after the shutdown in Install.
    FileManager::Stream a = FileManager::open("data.bin", "rb");
    FileManager::Stream b = FileManager::open("data.bin", "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    char x[4] = {}, y[4] = {};
    EXPECT_EQ(FileManager::read(x, 1, 4, a), 4u) << "the first stream stays open";
    EXPECT_EQ(FileManager::read(y, 1, 4, b), 4u);
    EXPECT_EQ(std::string(x, 4), "0123");
    EXPECT_EQ(FileManager::openFileCount(), 2);
    EXPECT_EQ(FileManager::close(a), 0);
    // The handle has to be recognised as closed, not passed on to the C library a second time,
    // where closing it again would be undefined behaviour.
    EXPECT_EQ(FileManager::close(a), EOF) << "a second close is refused";
    EXPECT_EQ(FileManager::close(b), 0);

    FileManager::Stream c = FileManager::open("data.bin", "rb");
    ASSERT_NE(c, nullptr);
    FileManager::OpenFileInfo info = FileManager::fileInfo("data.bin");
    // Three opens but two entries: the count covers entries in the table, closed ones included,
    // not streams that are open at the moment.
    EXPECT_EQ(FileManager::openFileCount(), 2) << "a closed entry is reused";
    // One open before the close and one after it fell on the same entry, which gives 2; the entry
    // that was not reused has seen a single open.
    EXPECT_EQ(info.timesOpened, 2);
    EXPECT_EQ(info.size, 10u);
    EXPECT_TRUE(info.open);
    EXPECT_EQ(FileManager::seek(c, 5, SEEK_SET), 0);
    EXPECT_EQ(ReadStream(c), "56789");
    FileManager::close(c);
    EXPECT_FALSE(FileManager::fileInfo("data.bin").open);
}

TEST_F(Files, LoadReturnsAnOwnedBufferOfTheWholeFile) {
    Install(false);
    // 70000 + 3 = 70003 bytes, more than 65536, so a size held in 16 bits would cut the result to
    // 4467. The last six bytes, from offset 69997, are three q and "end".
    Put("whole.bin", std::string(70000, 'q') + "end");
    Put("empty.bin", "");
    std::vector<uint8_t> v = FileManager::load("whole.bin");
    EXPECT_EQ(v.size(), 70003u);
    EXPECT_EQ(Text(v).substr(69997), "qqqend");
    EXPECT_FALSE(FileManager::fileInfo("whole.bin").open);
    // An empty file and a missing one both give an empty vector, so a caller cannot tell them
    // apart by the result alone.
    EXPECT_TRUE(FileManager::load("empty.bin").empty());
    EXPECT_FALSE(FileManager::fileInfo("empty.bin").open) << "an empty file is not left open";
    EXPECT_TRUE(FileManager::load("missing.bin").empty());
}

TEST_F(Files, TablesFillUpWithAFatalReport) {
    Install(false);
    FileManager::startup();  // three search paths so far
    // Three paths from startup and six from this loop make nine, all accepted; the next call
    // brings the tenth.
    for (int i = 0; i < 6; ++i) FileManager::addSearchPath(dir_ + "/p" + std::to_string(i), 1, 0);
    EXPECT_THROW(FileManager::addSearchPath(dir_ + "/last", 1, 0), mvtest::FatalError) << "the tenth fills the table";
    EXPECT_THROW(FileManager::addSearchPath(std::string(600, 'a'), 1, 0), mvtest::FatalError);
    // The file exists, so the exception below is caused by the mode and not by a failed lookup.
    Put("x.bin", "x");
    EXPECT_THROW(FileManager::open("x.bin", "rbbbbbbbbb"), mvtest::FatalError) << "mode of 8 or more";
}

TEST_F(Files, MappedFilesCheckTheirBounds) {
    Install(false);
    Put("m.bin", "abcdefgh");
    CMMF m((dir_ + "/m.bin").c_str());
    const uint8_t* v = m.Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(m.size(), 8u);
    // Zeroed and one byte longer than the file, so whatever Read copies in is followed by a
    // terminator when it is turned into a string.
    char out[9] = {};
    // 2 + 6 = 8 equals the size, so a read may end exactly at the end of the file. One byte
    // further, 3 + 6 = 9, copies nothing rather than a shortened piece.
    EXPECT_EQ(m.Read(2, 6, out), 6u);
    EXPECT_EQ(std::string(out), "cdefgh");
    EXPECT_EQ(m.Read(3, 6, out), 0u);
    EXPECT_EQ(m.Read(9, 0, out), 0u);
    // 4 + (UINT64_MAX - 2) wraps round to 1, which would pass a plain test of offset plus length
    // against the size of 8.
    EXPECT_EQ(m.Read(4, UINT64_MAX - 2, out), 0u) << "a length that wraps";

    CMMF missing((dir_ + "/missing.bin").c_str());
    EXPECT_EQ(missing.Open(), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    // Error 2 is ENOENT, no such file; the number is the system's own, so the text is tied to the
    // platform.
    EXPECT_EQ(boxes_[0], "MMF Error: Failed to open mmf " + dir_ + "/missing.bin: Error 2.");

    {
        // The enclosing block destroys the writer before the file is read back. The first and last
        // bytes are set; with 4096-byte pages they lie on different pages.
        CMMF_Wr w((dir_ + "/w.bin").c_str(), 5000);
        uint8_t* p = w.Open();
        ASSERT_NE(p, nullptr);
        p[0] = 'A';
        p[4999] = 'Z';
    }
    std::string written = mvtest::ReadFile(dir_ + "/w.bin");
    ASSERT_EQ(written.size(), 5000u);
    EXPECT_EQ(written[0], 'A');
    EXPECT_EQ(written[4999], 'Z');
    // Bytes that were never written read as zero.
    EXPECT_EQ(written[100], '\0');
    EXPECT_THROW(CMMF(nullptr), mvtest::FatalError);
}

// --- folders and pipes named like files ---

TEST_F(Files, FoldersPipesAndEmptyFilesNamedLikeFilesAreRefusedWithTheirCause) {
    Install(false);
    fs::create_directory(dir_ + "/art.mul");
    ASSERT_EQ(std::system(("mkfifo '" + dir_ + "/hues.mul'").c_str()), 0);  // a plain open would wait for ever
    FileManager::startup();
    std::string log = mvtest::LogDuring([&] {
        // The calls take different routes, by search path, by load and by absolute name, and each
        // has to refuse before a blocking open of the pipe.
        EXPECT_EQ(FileManager::open("art.mul", "rb"), nullptr);
        EXPECT_EQ(FileManager::open("hues.mul", "rb"), nullptr);
        EXPECT_TRUE(FileManager::load("hues.mul").empty());
        EXPECT_EQ(FileManager::openAbsolute(dir_ + "/hues.mul", "rb"), nullptr);
        EXPECT_FALSE(FileManager::IsReadableDataFile(dir_ + "/art.mul"));
    });
    EXPECT_NE(log.find("cannot open '" + dir_ + "/art.mul': it is a folder, not a file."), std::string::npos) << log;
    EXPECT_NE(log.find("cannot open '" + dir_ + "/hues.mul': it is not a regular file"), std::string::npos);
    EXPECT_NE(log.find("cannot use '" + dir_ + "/art.mul' as a data file: it is a folder, not a file."),
              std::string::npos);

    // An emptied file maps nothing: its error number alone would read as a fault of the system.
    Put("gumpidx.mul", "");
    CMMF folder((dir_ + "/art.mul").c_str());
    CMMF pipe((dir_ + "/hues.mul").c_str());
    CMMF empty((dir_ + "/gumpidx.mul").c_str());
    // The order of these three calls fixes which message lands at which index of boxes_ below.
    EXPECT_EQ(folder.Open(), nullptr);
    EXPECT_EQ(pipe.Open(), nullptr);
    EXPECT_EQ(empty.Open(), nullptr);
    ASSERT_EQ(boxes_.size(), 3u);
    // 21 is EISDIR and 22, further down, is EINVAL, which mmap gives for a length of zero. The
    // empty file opens well and fails only at the mapping step, hence the different wording.
    EXPECT_EQ(boxes_[0], "MMF Error: Failed to open mmf " + dir_ + "/art.mul: Error 21. It is a folder, not a file.");
    EXPECT_NE(boxes_[1].find("It is not a regular file"), std::string::npos) << boxes_[1];
    EXPECT_EQ(boxes_[2], "MMF Error: Failed to create mapping for mmf " + dir_ + "/gumpidx.mul: Error 22. The file " +
                             dir_ + "/gumpidx.mul is empty (0 bytes).");
}

TEST_F(Files, AFolderNamedLikeADataFileFailsTheInstallCheckByName) {
    // Not made with Install, which forges a registry without data files: here the data files must
    // be present, and one of them is replaced.
    install_.emplace(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(install_->ok());
    dir_ = install_->dir();
    FileManager::shutdown();
    // The file has to go first, because create_directory does not replace an existing file.
    fs::remove(dir_ + "/art.mul");
    fs::create_directory(dir_ + "/art.mul");
    // The settings are global; they are reset here and again after the run, so that no other test
    // sees the value set below.
    g_settings = Settings{};
    g_settings.HdUsage = 1;
    FileManager::startup();
    CDHDCache::startup();
    std::string fatal;
    // FatalTextOf sits inside LogDuring, so one run of Init yields both the fatal text and the
    // log, and the shutdown after it is still reached.
    std::string log = mvtest::LogDuring([&] { fatal = mvtest::FatalTextOf([] { CDHDCache::Init(); }); });
    CDHDCache::shutdown();
    g_settings = Settings{};
    EXPECT_NE(fatal.find(dir_ + "/art.mul"), std::string::npos) << fatal;
    EXPECT_NE(log.find("'" + dir_ + "/art.mul' as a data file: it is a folder, not a file."), std::string::npos) << log;
    // The message is evaluated only when the check fails, so boxes_[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(boxes_.empty()) << "no MMF box with a stale error number: " << boxes_[0];
}

}  // namespace
