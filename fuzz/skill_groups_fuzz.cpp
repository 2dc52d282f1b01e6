// A "skillgrp.mul" of any bytes: the table read from it keeps 1 to 12 groups with terminated
// names of at most 16 characters, and writing it and reading it back gives the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "charwin/skill_groups.h"
#include "fuzz_fatal.h"

namespace {
void CheckTable(const SkillGroupTable& t) {
    if (t.count < 1 || t.count > kMaxSkillGroups) std::abort();
    for (const auto& name : t.name)
        if (std::memchr(name.data(), 0, name.size()) == nullptr || std::strlen(name.data()) > 16) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzzing::InstallThrowingFatalHandler(), true);
    (void)ready;
    std::vector<uint8_t> bytes(data, data + size);  // exactly the input: a read past it is caught
    SkillGroupTable t;
    ParseSkillGroups(bytes.data(), bytes.size(), t);
    CheckTable(t);
    const std::vector<uint8_t> saved = FormatSkillGroups(t);
    SkillGroupTable back;
    if (!ParseSkillGroups(saved.data(), saved.size(), back)) std::abort();
    CheckTable(back);
    if (back.count != t.count || back.group != t.group) std::abort();
    for (int32_t g = 0; g < t.count; ++g)
        if (std::strcmp(back.Name(g), t.Name(g)) != 0) std::abort();
    if (FormatSkillGroups(back) != saved) std::abort();
    return 0;
}
