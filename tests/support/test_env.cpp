// The helpers that need only the platform layer: the work folder, files and the installers.
#include "support/test_env.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio_device.h"
#include "platform/message_box.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace mvtest {
namespace {
std::string g_root;
}  // namespace

void EnterTempWorkFolder() {
    std::string tmpl = (fs::temp_directory_path() / "mvtest-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) std::abort();
    g_root = made;
    ::setenv("MORAVEL_RUNTIME_DIR", g_root.c_str(), 1);
    // A test that reads or writes the registry without a forged install of its own must not reach
    // the user's real one; a ScopedEnv that unsets the variable restores this one at its end.
    ::setenv("MORAVEL_REGISTRY", (g_root + "/registry.txt").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Tests drive the audio device by hand: no device thread, cursors moved by Advance.
    platform::SetAudioBackend(platform::AudioBackendKind::Manual);
    ::setenv("MV_SOURCE_DIR", SourceDir(), 0);
    fs::current_path(g_root);
}

void LeaveTempWorkFolder() {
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

ScopedRandom::ScopedRandom(std::vector<uint32_t> v) : values(std::move(v)) {
    if (values.empty()) values.push_back(0);
    platform::SetRandom(this);
}
ScopedRandom::~ScopedRandom() { platform::SetRandom(nullptr); }
uint32_t ScopedRandom::Next() {
    uint32_t v = values[next_ % values.size()];
    ++next_;
    return v;
}

ScopedSystemInfo::ScopedSystemInfo(const platform::SystemInfo& i) : info(i) { platform::SetSystemInfoSource(this); }
ScopedSystemInfo::~ScopedSystemInfo() { platform::SetSystemInfoSource(nullptr); }

ScopedMessageBoxRecorder::ScopedMessageBoxRecorder() {
    platform::SetMessageBoxRecorder(
        [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + ": " + text); });
}
ScopedMessageBoxRecorder::~ScopedMessageBoxRecorder() { platform::SetMessageBoxRecorder(nullptr); }

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) Set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : before_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ScopedEnv::Set(const std::string& name, const char* value) {
    if (!before_.count(name)) {
        const char* old = std::getenv(name.c_str());
        before_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace mvtest
