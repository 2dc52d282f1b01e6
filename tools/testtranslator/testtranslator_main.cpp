// The translation stand-in as a program, started by the client (or a demo script) with
// "-p=PORT" and "-d=INSTALL_FOLDER"; "-m=MODE" picks how it answers (see test_translator.h) and
// "-late=MS" how long the late mode holds a reply. It runs until it is ended or its starter ends.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/language_manager.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "testtranslator/test_translator.h"

namespace {
// The install's language list names the languages in the replies ("[deu] ...").
void LoadLanguageCodes(const std::string& folder) {
    std::ifstream in(folder + "/language/langcode.iff", std::ios::binary);
    if (!in) return;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LanguageManager::readLanguageCodes(bytes.data(), bytes.size(), "langcode.iff");
}

bool Value(const std::string& arg, const char* key, std::string& value) {
    const std::string k = key;
    if (arg.compare(0, k.size(), k) != 0) return false;
    value = arg.substr(k.size());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    testtranslator::TestTranslator::Options options;
    std::string folder, value;
    long lateMs = 1500;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (Value(arg, "-p=", value)) {
            const long port = std::strtol(value.c_str(), nullptr, 10);
            if (port < 1 || port > 65535) {
                std::fprintf(stderr, "testtranslator: bad port '%s'\n", value.c_str());
                return 2;
            }
            options.port = static_cast<uint16_t>(port);
        } else if (Value(arg, "-d=", value)) {
            folder = value;
        } else if (Value(arg, "-m=", value)) {
            if (!testtranslator::ParseMode(value, options.mode)) {
                std::fprintf(stderr, "testtranslator: unknown mode '%s'\n", value.c_str());
                return 2;
            }
        } else if (Value(arg, "-late=", value)) {
            lateMs = std::strtol(value.c_str(), nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: testtranslator -p=PORT [-d=FOLDER] [-m=MODE] [-late=MS]\n");
            return 2;
        }
    }
    if (!folder.empty()) LoadLanguageCodes(folder);
    testtranslator::TestTranslator server;
    if (!server.start(options)) {
        std::fprintf(stderr, "testtranslator: %s\n", server.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "testtranslator: listening on port %u\n", static_cast<unsigned>(server.port()));
    platform::Clock& clock = platform::GetClock();
    // A client that ended without ending its server leaves it to another parent: it ends too.
    const int parent = platform::ParentProcessId();
    size_t answered = 0;
    bool holding = false;
    uint32_t heldSince = 0;
    while (platform::ParentProcessId() == parent) {
        server.poll();
        if (options.mode == testtranslator::Mode::Late && server.requests().size() > answered) {
            if (!holding) heldSince = clock.TickCount();
            holding = true;
            if (clock.TickCount() - heldSince >= static_cast<uint32_t>(lateMs)) {
                server.release();
                answered = server.requests().size();
                holding = false;
            }
        }
        clock.SleepMs(5);
    }
    return 0;
}
