// Parses arbitrary bytes as a text section file or, when the first byte is odd, as the language
// code file, then looks strings up. A fatal report is the normal end of a malformed file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/app/mv_report.h"
#include "core/text/language_manager.h"
#include "core/text/language_section.h"
#include "fuzz_fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    if (size < 1) return 0;
    std::vector<uint8_t> copy(data + 1, data + size);
    try {
        if (data[0] & 1) {
            LanguageManager::readLanguageCodes(copy.data(), copy.size(), "langcode.iff");
        } else {
            LanguageSection section;
            if (section.read(copy.data(), copy.size(), "fuzz.enu")) {
                for (int n = -1; n <= section.getStringCount() && n < 64; ++n) section.getStr(n, true);
                section.getStr(1000, true);
                int index = 0;
                if (!section.getFrameStarts().empty()) section.getStrForFrame(data[0], &index);
            }
        }
    } catch (const fuzzing::FatalReport&) {}
    LanguageManager::shutdown();
    return 0;
}
