// The library order of cmake/layers.txt as the layering tests read it: which library a file of the
// tree belongs to and which libraries it may use. CMake builds and links the libraries from the same
// file (cmake/MvLayers.cmake); the link test compares the two readings, so they cannot drift.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace layering {

struct LayerTable {
    std::vector<std::string> clientLibraries;  // low to high
    std::vector<std::string> toolLibraries;
    std::map<std::string, std::set<std::string>> uses;  // what a library may use, without `allow`
    std::set<std::pair<std::string, std::string>> allowed;  // `allow` lines: calls up still being taken apart
    std::map<std::string, std::vector<std::string>> externs;  // `extern` lines: outside headers by prefix
    std::vector<std::string> errors;                          // lines the table could not read

    bool isClient(const std::string& lib) const { return uses.count(lib) && !isTool(lib); }
    bool isTool(const std::string& lib) const {
        for (const std::string& t : toolLibraries)
            if (t == lib) return true;
        return false;
    }
    // May `from` include or call `to`? A library may use itself.
    bool mayUse(const std::string& from, const std::string& to) const {
        if (from == to) return true;
        auto it = uses.find(from);
        return it != uses.end() && it->second.count(to) > 0;
    }
};

inline std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Reads the text of cmake/layers.txt. Unknown lines and names are reported in `errors`.
inline LayerTable ParseLayerTable(std::string_view text) {
    LayerTable t;
    std::vector<std::string> lowerTiers;  // every library of the tiers read so far
    std::vector<std::pair<std::string, std::string>> edges;
    std::istringstream in{std::string(text)};
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        const std::string where = "layers.txt:" + std::to_string(lineNo) + ": ";
        if (w[0] == "tier" && w.size() > 1) {
            std::vector<std::string> tier(w.begin() + 1, w.end());
            for (const std::string& lib : tier) {
                t.uses[lib] = std::set<std::string>(lowerTiers.begin(), lowerTiers.end());
                t.clientLibraries.push_back(lib);
            }
            lowerTiers.insert(lowerTiers.end(), tier.begin(), tier.end());
        } else if ((w[0] == "edge" || w[0] == "allow") && w.size() == 3) {
            if (!t.uses.count(w[1]) || !t.uses.count(w[2])) {
                t.errors.push_back(where + "names a library no tier holds");
                continue;
            }
            if (w[0] == "edge")
                edges.emplace_back(w[1], w[2]);
            else
                t.allowed.emplace(w[1], w[2]);
        } else if (w[0] == "extern" && w.size() > 2) {
            if (!t.uses.count(w[1])) {
                t.errors.push_back(where + "names a library no tier holds");
                continue;
            }
            t.externs[w[1]].insert(t.externs[w[1]].end(), w.begin() + 2, w.end());
        } else if (w[0] == "tool" && w.size() > 2) {
            std::set<std::string> uses;
            for (size_t i = 2; i < w.size(); ++i) {
                if (!t.uses.count(w[i])) {
                    t.errors.push_back(where + "tool " + w[1] + " uses an unknown library " + w[i]);
                    continue;
                }
                uses.insert(w[i]);
                uses.insert(t.uses[w[i]].begin(), t.uses[w[i]].end());
            }
            t.uses[w[1]] = uses;
            t.toolLibraries.push_back(w[1]);
        } else {
            t.errors.push_back(where + "cannot read '" + line + "'");
        }
    }
    // An edge gives its source the target and what the target may use; repeat until nothing grows,
    // so that chains of edges and the tiers above them see it too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [from, to] : edges) {
            std::set<std::string>& u = t.uses[from];
            size_t before = u.size();
            u.insert(to);
            u.insert(t.uses[to].begin(), t.uses[to].end());
            grew |= u.size() != before;
        }
        for (auto& [lib, u] : t.uses) {
            size_t before = u.size();
            std::set<std::string> more;
            for (const std::string& low : u) more.insert(t.uses[low].begin(), t.uses[low].end());
            u.insert(more.begin(), more.end());
            grew |= u.size() != before;
        }
    }
    for (const auto& [lib, u] : t.uses)
        if (u.count(lib)) t.errors.push_back("layers.txt: " + lib + " uses itself through a circle of edges");
    return t;
}

inline bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The library of a file by its path from the top of the tree: src/NAME/... is mv_NAME (src/main.cpp
// is the program's, above app), tools/NAME/... is the tool's. Nothing for tests/ and for a folder no
// line of the table names.
inline std::optional<std::string> LibraryOf(const LayerTable& t, std::string_view path) {
    std::string_view rest;
    if (StartsWith(path, "src/")) {
        rest = path.substr(4);
        if (rest == "main.cpp") return std::string("main");
    } else if (StartsWith(path, "tools/")) {
        rest = path.substr(6);
    } else {
        return std::nullopt;
    }
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string top(rest.substr(0, slash));
    bool isTool = StartsWith(path, "tools/");
    if (!t.uses.count(top) || t.isTool(top) != isTool) return std::nullopt;
    return top;
}

}  // namespace layering
