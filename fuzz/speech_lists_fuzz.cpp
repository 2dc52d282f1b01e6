// Arbitrary bytes as one of the player's speech lists: the first byte picks "ignore.lst" (even)
// or "mvobscene.lst" (odd), the rest is the file, in an allocation of its exact size. What is
// read must stay within the lists' capacities, write back to bytes that read the same, and (for
// the words) go through the obscenity filter over a sample text. A broken rule aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/app/speech_lists.h"
#include "core/text/obscenity_filter.h"
#include "fuzz_fatal.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Ignore(const uint8_t* data, size_t size) {
    const auto entries = ParseIgnoreList(data, size);
    Check(entries.size() <= kIgnoreCapacity);
    for (const IgnoreEntry& e : entries) Check(e.name.size() < kIgnoreNameBytes);
    const auto bytes = WriteIgnoreList(entries);
    const auto again = ParseIgnoreList(bytes.data(), bytes.size());
    Check(again.size() == entries.size());
    for (size_t i = 0; i < again.size(); ++i)
        // A name with a zero inside reads back cut at it; the serial always survives.
        Check(again[i].serial == entries[i].serial &&
              again[i].name == entries[i].name.substr(0, std::strlen(entries[i].name.c_str())));
}

void Obscene(const uint8_t* data, size_t size) {
    const auto words = ParseObsceneList(data, size);
    Check(words.size() <= kObsceneCapacity);
    for (const auto& w : words) Check(!w.empty() && w.size() <= kObsceneWordUnits);
    const auto bytes = WriteObsceneList(words);
    // Words holding a line-end unit read back split; others read back the same.
    bool plain = true;
    for (const auto& w : words)
        for (char16_t u : w) plain &= u != u'\n' && u != u'\r';
    if (plain) Check(ParseObsceneList(bytes.data(), bytes.size()) == words);
    std::vector<const char16_t*> pointers;
    for (const auto& w : words) pointers.push_back(w.c_str());
    ObscenityFilter::setWords(pointers.data(), int(pointers.size()));
    char16_t sample[] = u"the quick brown fox says drat and blast";
    ObscenityFilter::apply(sample);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    if (size == 0) return 0;
    const bool obscene = data[0] & 1;
    const size_t n = size - 1;
    std::unique_ptr<uint8_t[]> file(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(file.get(), data + 1, n);
    try {
        if (obscene)
            Obscene(file.get(), n);
        else
            Ignore(file.get(), n);
    } catch (const fuzzing::FatalReport&) {}
    return 0;
}
