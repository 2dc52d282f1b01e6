// "prof.txt" on arbitrary bytes: the records, their skills and children stay within their bounds,
// every parent names a record of the list, and every skill is -1 or a number of the table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "login/profession_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Profession::List list;
    Profession::Parse(std::string_view(reinterpret_cast<const char*>(data), size), list);
    Profession::Link(list);
    if (list.size() > Profession::kMaxRecords) std::abort();
    for (const Profession::Record& r : list) {
        if (r.name.size() > Profession::kNameLength || r.trueName.size() > Profession::kNameLength) std::abort();
        if (r.skills.size() > Profession::kMaxSkillsPerRecord) std::abort();
        if (r.children.size() > Profession::kMaxChildrenPerRecord) std::abort();
        for (const std::string& c : r.children)
            if (c.empty() || c.size() > Profession::kNameLength) std::abort();
        for (const auto& s : r.skills)
            if (s.number < -1 || s.number > 48) std::abort();
        if (r.parent < Profession::kNoParent || r.parent >= int32_t(list.size())) std::abort();
        if (r.isCategory > 1 || r.topLevel > 1) std::abort();
        if (r.parent >= 0 && Profession::Find(list, r.name) < 0) std::abort();
    }
    return 0;
}
