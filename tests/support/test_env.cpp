#include "support/test_env.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app/mv_report.h"

namespace fs = std::filesystem;

namespace mvtest {
namespace {
std::string g_root;
[[noreturn]] void ThrowFatal(const char* text) { throw FatalError(text ? text : ""); }
}  // namespace

void EnterTempWorkFolder() {
    std::string tmpl = (fs::temp_directory_path() / "mvtest-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    g_root = made;
    ::setenv("MORAVEL_RUNTIME_DIR", g_root.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs::current_path(g_root);
}

void LeaveTempWorkFolder() {
    MVReport::resetForTest();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    if (!std::getenv("MV_KEEP_TEST_FILES")) fs::remove_all(g_root, ec);
}

const std::string& WorkFolder() { return g_root; }

std::string MakeTempDir(const std::string& stem) {
    static std::atomic<int> n{0};
    fs::path p = fs::path(g_root) / (stem + "-" + std::to_string(n++));
    fs::create_directories(p);
    return p.string();
}

void InstallThrowingFatalHandler() { MVReport::setFatalHandler(&ThrowFatal); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FatalTextOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "";
}

const std::string& LogPath() {
    static const std::string path = [] {
        MVReport::start();
        return fs::absolute(MVReport::logFileName()).string();
    }();
    return path;
}

std::string LogDuring(const std::function<void()>& f) {
    size_t before = ReadFile(LogPath()).size();
    f();
    return ReadFile(LogPath()).substr(before);
}

}  // namespace mvtest
