// The library order at the link: every symbol a library of the client or of a tool leaves undefined
// is defined by itself, by a library it may use (cmake/layers.txt), or outside the project (the
// system, the standard and third-party libraries). Read with `nm` from the static libraries of the
// build; the rule is a pure function over the symbol tables, so made-up tables show it fire.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layering/layer_table.h"
#include "support/test_paths.h"

namespace {

using layering::LayerTable;

// What one static library defines and needs, by mangled name; weak definitions (inline functions,
// templates, vtables without a key function) do not count as definitions: every user has its own.
struct LibrarySymbols {
    std::string name;
    std::set<std::string> defined;
    std::map<std::string, std::string> undefined;  // symbol -> the first member that needs it
};

std::string Demangle(const std::string& s) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(s.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : s;
}

struct LinkReport {
    std::vector<std::string> faults;                              // calls no line of the table allows
    std::map<std::pair<std::string, std::string>, int> allowedCalls;  // calls along `allow` lines, by pair
};

// The calls between libraries that the table does not give, one text each (the first few per pair).
LinkReport CheckLinks(const LayerTable& t, const std::vector<LibrarySymbols>& libs) {
    std::map<std::string, std::vector<std::string>> definers;  // symbol -> libraries defining it
    for (const LibrarySymbols& l : libs)
        for (const std::string& s : l.defined) definers[s].push_back(l.name);
    LinkReport r;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> byPair;
    for (const LibrarySymbols& l : libs) {
        for (const auto& [sym, member] : l.undefined) {
            if (l.defined.count(sym)) continue;
            auto it = definers.find(sym);
            if (it == definers.end()) continue;  // outside the project
            bool ok = false;
            for (const std::string& d : it->second) ok |= d == l.name || t.mayUse(l.name, d);
            if (ok) continue;
            const std::string& to = it->second.front();
            if (t.allowed.count({l.name, to})) {
                ++r.allowedCalls[{l.name, to}];
                continue;
            }
            byPair[{l.name, to}].push_back(member + ": " + Demangle(sym));
        }
    }
    for (const auto& [pair, calls] : byPair) {
        std::string text = pair.first + " -> " + pair.second + " (" + std::to_string(calls.size()) + " symbols):";
        for (size_t i = 0; i < calls.size() && i < 12; ++i) text += "\n      " + calls[i];
        if (calls.size() > 12) text += "\n      ...";
        r.faults.push_back(text);
    }
    return r;
}

// ---- Made-up tables ---------------------------------------------------------------------------

TEST(LinkLayeringRules, ACallUpTheOrderIsAFaultAndACallDownIsNot) {
    LayerTable t = layering::ParseLayerTable(
        "tier core\ntier world\ntier gumps\ntier charwin login\nedge login charwin\nallow gumps charwin\n"
        "tool forge core\n");
    ASSERT_TRUE(t.errors.empty());
    std::vector<LibrarySymbols> libs = {
        {"core", {"_Z4Readv"}, {{"memcpy", "a.o"}}},
        // The planted call: the world reaches a window's constructor.
        {"world", {"_Z5Placev"}, {{"_Z4Readv", "obj.o"}, {"_ZN14CContainerGumpC1Ev", "obj.o"}}},
        {"gumps", {"_Z4Openv"}, {{"_Z5Placev", "g.o"}, {"_ZN14CContainerGumpC1Ev", "open.o"}}},
        {"charwin", {"_ZN14CContainerGumpC1Ev"}, {{"_Z4Openv", "c.o"}, {"_Z5Loginv", "c.o"}}},
        {"login", {"_Z5Loginv"}, {{"_ZN14CContainerGumpC1Ev", "l.o"}}},
        {"forge", {}, {{"_Z5Placev", "f.o"}}},
    };
    LinkReport r = CheckLinks(t, libs);
    ASSERT_EQ(r.faults.size(), 3u);
    EXPECT_EQ(r.faults[0].find("charwin -> login (1 symbols):"), 0u) << r.faults[0];  // sideways, no edge
    EXPECT_EQ(r.faults[1], "forge -> world (1 symbols):\n      f.o: Place()");
    EXPECT_EQ(r.faults[2], "world -> charwin (1 symbols):\n      obj.o: CContainerGump::CContainerGump()");
    EXPECT_EQ(r.allowedCalls.at({"gumps", "charwin"}), 1);  // known, still used
}

// ---- The build --------------------------------------------------------------------------------

// Reads every archive with one run of nm (one process is several times faster than one per
// archive); its lines are "archive:member: value type name", or "archive:member:  U name".
std::map<std::string, LibrarySymbols> ReadArchives(const std::map<std::string, std::string>& nameOfArchive) {
    std::map<std::string, LibrarySymbols> out;
    std::string cmd = "nm -A -g -p";
    for (const auto& [archive, name] : nameOfArchive) {
        cmd += " '" + archive + "'";
        out[name].name = name;
    }
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    std::string line;
    char buf[8192];
    while (fgets(buf, sizeof buf, p)) {
        line += buf;
        if (line.back() != '\n') continue;
        line.pop_back();
        size_t colon = line.rfind(':');
        size_t start = colon == std::string::npos || colon == 0 ? std::string::npos : line.rfind(':', colon - 1);
        auto lib = start == std::string::npos ? nameOfArchive.end() : nameOfArchive.find(line.substr(0, start));
        if (lib != nameOfArchive.end()) {
            LibrarySymbols& l = out[lib->second];
            std::vector<std::string> w = layering::Words(std::string_view(line).substr(colon + 1));
            if (w.size() == 2 && (w[0] == "U" || w[0] == "w"))
                l.undefined.emplace(w[1], line.substr(start + 1, colon - start - 1));
            else if (w.size() == 3 && w[1] != "W" && w[1] != "V" && w[1] != "w" && w[1] != "v")
                l.defined.insert(w[2]);
        }
        line.clear();
    }
    pclose(p);
    return out;
}

struct BuiltLibrary {
    std::string name, archive;
    std::set<std::string> uses;  // as CMake read cmake/layers.txt
};

std::vector<BuiltLibrary> ReadLinkTable() {
    std::vector<BuiltLibrary> out;
    std::ifstream in(mvtest::LinkTablePath());
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> w = layering::Words(line);
        if (w.size() < 2) continue;
        out.push_back({w[0], w[1], std::set<std::string>(w.begin() + 2, w.end())});
    }
    return out;
}

const LayerTable& SourceTable() {
    static const LayerTable t = [] {
        std::ifstream in(std::filesystem::path(mvtest::SourceDir()) / "cmake" / "layers.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return layering::ParseLayerTable(ss.str());
    }();
    return t;
}

TEST(LinkLayering, CMakeReadsTheTableAsTheTestsDo) {
    const LayerTable& t = SourceTable();
    ASSERT_FALSE(t.clientLibraries.empty());
    std::vector<BuiltLibrary> built = ReadLinkTable();
    ASSERT_FALSE(built.empty()) << "no link table at " << mvtest::LinkTablePath();
    std::set<std::string> seen;
    for (const BuiltLibrary& b : built) {
        seen.insert(b.name);
        ASSERT_TRUE(t.uses.count(b.name)) << b.name << " is built but not in cmake/layers.txt";
        EXPECT_EQ(b.uses, t.uses.at(b.name)) << "CMake and the tests read " << b.name << "'s line apart";
    }
    for (const std::string& lib : t.clientLibraries) EXPECT_TRUE(seen.count(lib)) << lib << " is not built";
}

TEST(LinkLayering, NoLibraryCallsALibraryItMayNotUse) {
    const LayerTable& t = SourceTable();
    std::map<std::string, std::string> nameOfArchive;
    for (const BuiltLibrary& b : ReadLinkTable()) {
        ASSERT_TRUE(std::filesystem::exists(b.archive)) << b.archive << ": build every library first";
        nameOfArchive[b.archive] = b.name;
    }
    std::vector<LibrarySymbols> libs;
    for (auto& [name, symbols] : ReadArchives(nameOfArchive)) libs.push_back(std::move(symbols));
    ASSERT_EQ(libs.size(), nameOfArchive.size());
    LinkReport r = CheckLinks(t, libs);
    std::string report;
    for (const std::string& f : r.faults) report += "\n  " + f;
    for (const auto& pair : t.allowed)
        if (!r.allowedCalls.count(pair))
            report += "\n  'allow " + pair.first + " " + pair.second +
                      "' is no longer needed by any call: take it out of cmake/layers.txt";
    EXPECT_TRUE(report.empty()) << "calls up the library order:" << report;
}

}  // namespace
