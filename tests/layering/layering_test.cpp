// The layering rules of the tree, read from the includes of every source: only src/platform
// includes SDL, POSIX or other system headers; an include never points up a layer (platform <
// core < game < drive < app), and nothing in src includes tools/ or tests/; and no two modules (a
// header/source pair) of src include each other in a circle. The rules are pure functions over
// (path, text) so that a table of made-up files shows each one fire; the tree tests then apply
// them to the checkout named by MV_SOURCE_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Circles allowed for a while (none now). Each entry is the set of modules
// (paths under src/ without extension) of one circle; an entry that no longer occurs fails too,
// so the table is emptied as soon as the circles are gone.
const std::vector<std::set<std::string>> kKnownCycles = {};

enum class Layer { Platform, Core, Game, Drive, App, Tools, Tests };

const char* LayerName(Layer l) {
    switch (l) {
        case Layer::Platform:
            return "platform";
        case Layer::Core:
            return "core";
        case Layer::Game:
            return "game";
        case Layer::Drive:
            return "drive";
        case Layer::App:
            return "app";
        case Layer::Tools:
            return "tools";
        case Layer::Tests:
            return "tests";
    }
    return "?";
}

// The folders of each library, as the top CMakeLists.txt cuts them.
const char* const kGameFolders[] = {"world",   "scene",   "net",  "gumps",     "controls", "input", "login",
                                    "charwin", "dialogs", "chat", "messenger", "html",     "audio", "movie"};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The layer of a file by its path from the top of the tree; nothing for a folder of src that no
// library claims (a new subsystem must be given its layer here and in CMakeLists.txt).
std::optional<Layer> LayerOf(std::string_view path) {
    if (StartsWith(path, "tools/")) return Layer::Tools;
    if (StartsWith(path, "tests/")) return Layer::Tests;
    if (!StartsWith(path, "src/")) return std::nullopt;
    std::string_view rest = path.substr(4);
    if (rest == "main.cpp" || StartsWith(rest, "app/")) return Layer::App;
    if (StartsWith(rest, "platform/")) return Layer::Platform;
    if (StartsWith(rest, "core/")) return Layer::Core;
    if (StartsWith(rest, "drive/")) return Layer::Drive;
    for (const char* g : kGameFolders)
        if (StartsWith(rest, std::string(g) + "/")) return Layer::Game;
    return std::nullopt;
}

// Outside src/platform an angled include names the C++ standard library; C headers come in their
// <cxxx> form, because the .h forms are where POSIX extends them (sigaction, localtime_r, ...).
const std::set<std::string, std::less<>> kStandardHeaders = [] {
    std::istringstream names(
        "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono "
        "cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine "
        "csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque "
        "exception execution filesystem format forward_list fstream functional future initializer_list "
        "iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource "
        "mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator "
        "semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string "
        "string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map "
        "unordered_set utility valarray variant vector version ");
    std::set<std::string, std::less<>> set;
    for (std::string n; names >> n;) set.insert(n);
    return set;
}();

// Libraries other than the platform's that a layer links (CMakeLists.txt), by include prefix.
bool ThirdPartyAllowed(Layer layer, std::string_view header) {
    return (layer == Layer::Game || layer == Layer::Drive || layer == Layer::App) && StartsWith(header, "openssl/");
}

struct Include {
    int line = 0;
    bool angled = false;
    std::string name;
};

// Every #include of a text, also those under #if (a platform-only include in core is wrong
// whatever guards it); includes inside comments do not count.
std::vector<Include> ReadIncludes(std::string_view text) {
    std::vector<Include> out;
    bool inComment = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Drop comments, keeping what stands outside them.
        std::string line;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (inComment) {
                if (raw.compare(i, 2, "*/") == 0) {
                    inComment = false;
                    ++i;
                }
            } else if (raw.compare(i, 2, "/*") == 0) {
                inComment = true;
                ++i;
            } else if (raw.compare(i, 2, "//") == 0) {
                break;
            } else {
                line += raw[i];
            }
        }
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        i = line.find_first_not_of(" \t", i + 7);
        if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) continue;  // a macro: not ours
        char close = line[i] == '<' ? '>' : '"';
        size_t stop = line.find(close, i + 1);
        if (stop == std::string::npos) continue;
        out.push_back({lineNo, line[i] == '<', line.substr(i + 1, stop - i - 1)});
    }
    return out;
}

// Where a quoted include lands, as the compiler searches: the including file's folder, then the
// include folders of the libraries and the tests. Empty when it names no file of the tree.
using FileExists = std::function<bool(const std::string&)>;
std::string Resolve(const std::string& from, const std::string& name, const FileExists& exists) {
    std::string dir = fs::path(from).parent_path().generic_string();
    for (const std::string& base : {dir, std::string("src"), std::string("tools"), std::string("tests")}) {
        std::string p = fs::path(base + "/" + name).lexically_normal().generic_string();
        if (exists(p)) return p;
    }
    return "";
}

// The broken rules of one file, one text per include.
std::vector<std::string> CheckFile(const std::string& path, std::string_view text, const FileExists& exists) {
    std::vector<std::string> faults;
    std::optional<Layer> layer = LayerOf(path);
    if (!layer) {
        if (StartsWith(path, "src/")) faults.push_back(path + ": in a folder of src that no layer claims");
        return faults;
    }
    if (*layer == Layer::Tools || *layer == Layer::Tests) return faults;  // not layered
    for (const Include& inc : ReadIncludes(text)) {
        std::string where = path + ":" + std::to_string(inc.line) + ": ";
        if (inc.angled) {
            if (*layer == Layer::Platform || kStandardHeaders.count(inc.name) || ThirdPartyAllowed(*layer, inc.name))
                continue;
            bool sdl = StartsWith(inc.name, "SDL");
            faults.push_back(where + "<" + inc.name + "> is " +
                             (sdl ? "an SDL header" : "no standard C++ header (POSIX or system)") +
                             ": only src/platform includes those");
            continue;
        }
        std::string target = Resolve(path, inc.name, exists);
        if (target.empty()) continue;  // not a file of ours: the compiler says so
        std::optional<Layer> to = LayerOf(target);
        if (!to) continue;  // reported for that file itself
        if (*to == Layer::Tools || *to == Layer::Tests || *to > *layer)
            faults.push_back(where + "\"" + inc.name + "\" points up from " + LayerName(*layer) + " to " +
                             LayerName(*to) + " (" + target + ")");
    }
    return faults;
}

// The module of a file: its path without extension (a header and its source are one module).
std::string ModuleOf(const std::string& path) {
    fs::path p(path);
    return (p.parent_path() / p.stem()).generic_string();
}

// Circles of modules, as the strongly connected components of more than one module of the include
// graph (Tarjan). Edges keep the first include that made them, to name it in the report.
struct Graph {
    std::map<std::string, std::map<std::string, std::string>> edges;  // from -> to -> "file:line"
};

std::vector<std::set<std::string>> Cycles(const Graph& g) {
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::set<std::string>> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (auto it = g.edges.find(v); it != g.edges.end()) {
            for (const auto& [w, via] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v]) return;
        std::set<std::string> scc;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            scc.insert(w);
        } while (w != v);
        if (scc.size() > 1) out.push_back(scc);
    };
    for (const auto& [v, to] : g.edges)
        if (!index.count(v)) visit(v);
    return out;
}

std::string Describe(const Graph& g, const std::set<std::string>& scc) {
    std::string s;
    for (const std::string& from : scc)
        for (const auto& [to, via] : g.edges.at(from))
            if (scc.count(to)) s += "\n    " + from + " -> " + to + " (" + via + ")";
    return s;
}

// Strips "src/" so that the table of known circles reads like the include lines.
std::string ShortModule(const std::string& m) { return StartsWith(m, "src/") ? m.substr(4) : m; }

// ---- The tree ---------------------------------------------------------------------------------

struct Tree {
    fs::path root;
    std::map<std::string, std::string> files;  // path from the root -> text
};

const Tree& SourceTree() {
    static const Tree tree = [] {
        Tree t;
        const char* dir = std::getenv("MV_SOURCE_DIR");
        if (!dir || !*dir) return t;
        t.root = dir;
        for (const char* top : {"src", "tools", "tests"}) {
            if (!fs::is_directory(t.root / top)) continue;
            for (const auto& e : fs::recursive_directory_iterator(t.root / top)) {
                std::string ext = e.path().extension().string();
                if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inc")) continue;
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                t.files[fs::relative(e.path(), t.root).generic_string()] = ss.str();
            }
        }
        return t;
    }();
    return tree;
}

FileExists InTree(const Tree& t) {
    return [&t](const std::string& p) { return t.files.count(p) > 0; };
}

// ---- Rules on made-up files -------------------------------------------------------------------

TEST(LayeringRules, EachRuleFiresOnAMadeUpFile) {
    const std::set<std::string> tree = {"src/core/app/app.h",   "src/input/macros.h",    "src/app/win_main.h",
                                        "src/platform/clock.h", "tools/forge/forge.h",   "tests/support/test_env.h",
                                        "src/core/gfx/local.h", "src/drive/auto_login.h"};
    FileExists exists = [&](const std::string& p) { return tree.count(p) > 0; };
    struct Case {
        const char* path;
        const char* text;
        const char* fault;  // a piece of the one expected fault, or null for none
    } cases[] = {
        {"src/core/gfx/a.cpp", "#include <SDL2/SDL.h>\n", "<SDL2/SDL.h> is an SDL header"},
        {"src/core/gfx/a.cpp", "#include <SDL.h>\n", "an SDL header"},
        {"src/input/a.cpp", "  #  include <unistd.h>\n", "<unistd.h> is no standard C++ header"},
        {"src/core/a.cpp", "#include <sys/stat.h>\n", "<sys/stat.h>"},
        {"src/world/a.cpp", "#include <signal.h>\n", "<signal.h>"},
        {"src/app/a.cpp", "#include <pthread.h>\n", "<pthread.h>"},
        {"src/main.cpp", "#include <dlfcn.h>\n", "<dlfcn.h>"},
        {"src/core/a.cpp", "#include <openssl/md5.h>\n", "<openssl/md5.h>"},
        {"src/net/a.cpp", "#include <openssl/md5.h>\n", nullptr},
        {"src/core/a.cpp", "#if 0\n#include <fcntl.h>\n#endif\n", "a.cpp:2: <fcntl.h>"},
        {"src/core/a.cpp", "// #include <fcntl.h>\n/* #include <fcntl.h>\n#include <dirent.h> */\n", nullptr},
        {"src/platform/a.cpp", "#include <SDL.h>\n#include <sys/mman.h>\n#include \"core/app/app.h\"\n",
         "points up from platform to core"},
        {"src/core/a.cpp", "#include <cstdio>\n#include <string>\n#include \"platform/clock.h\"\n", nullptr},
        {"src/core/a.cpp", "#include \"input/macros.h\"\n", "points up from core to game (src/input/macros.h)"},
        {"src/core/a.cpp", "#include \"app/win_main.h\"\n", "from core to app"},
        {"src/input/a.cpp", "#include \"app/win_main.h\"\n", "from game to app"},
        {"src/input/a.cpp", "#include \"core/app/app.h\"\n", nullptr},
        {"src/dialogs/a.cpp", "#include \"drive/auto_login.h\"\n", "from game to drive"},
        {"src/drive/a.cpp", "#include \"app/win_main.h\"\n", "from drive to app"},
        {"src/drive/a.cpp", "#include \"input/macros.h\"\n", nullptr},
        {"src/app/a.cpp", "#include \"drive/auto_login.h\"\n", nullptr},
        {"src/app/a.cpp", "#include \"forge/forge.h\"\n", "from app to tools"},
        {"src/core/a.cpp", "#include \"support/test_env.h\"\n", "from core to tests"},
        {"src/core/gfx/a.cpp", "#include \"local.h\"\n", nullptr},  // beside the file
        {"src/core/a.cpp", "#include \"no/such.h\"\n", nullptr},
        {"src/newthing/a.cpp", "", "no layer claims"},
        {"tools/forge/a.cpp", "#include <unistd.h>\n#include \"app/win_main.h\"\n", nullptr},
        {"tests/core/a_test.cpp", "#include <unistd.h>\n", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = CheckFile(c.path, c.text, exists);
        SCOPED_TRACE(std::string(c.path) + ": " + c.text);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

TEST(LayeringRules, CirclesAreFoundWithTheIncludesThatCloseThem) {
    Graph g;
    g.edges["a"]["b"] = "a.cpp:1";
    g.edges["b"]["c"] = "b.cpp:2";
    g.edges["c"]["a"] = "c.h:3";
    g.edges["c"]["d"] = "c.h:4";
    g.edges["d"]["e"] = "d.cpp:1";
    g.edges["e"]["d"] = "e.cpp:1";
    g.edges["f"]["a"] = "f.cpp:1";
    std::vector<std::set<std::string>> found = Cycles(g);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(found[1], (std::set<std::string>{"d", "e"}));
    EXPECT_EQ(Describe(g, found[1]), "\n    d -> e (d.cpp:1)\n    e -> d (e.cpp:1)");
}

// ---- Rules on the tree ------------------------------------------------------------------------

TEST(Layering, NoSystemHeaderOutsidePlatformAndNoIncludePointsUp) {
    const Tree& t = SourceTree();
    ASSERT_FALSE(t.root.empty()) << "MV_SOURCE_DIR names the checkout to read";
    ASSERT_TRUE(t.files.count("src/main.cpp")) << "no sources under " << t.root;
    std::string report;
    size_t read = 0;
    for (const auto& [path, text] : t.files) {
        for (const std::string& f : CheckFile(path, text, InTree(t))) report += "\n  " + f;
        read += StartsWith(path, "src/");
    }
    EXPECT_GT(read, 100u);
    EXPECT_TRUE(report.empty()) << "layering broken:" << report;
}

TEST(Layering, NoTwoModulesIncludeEachOtherInACircle) {
    const Tree& t = SourceTree();
    ASSERT_FALSE(t.root.empty()) << "MV_SOURCE_DIR names the checkout to read";
    Graph g;
    for (const auto& [path, text] : t.files) {
        if (!StartsWith(path, "src/")) continue;
        std::string from = ModuleOf(path);
        for (const Include& inc : ReadIncludes(text)) {
            if (inc.angled) continue;
            std::string target = Resolve(path, inc.name, InTree(t));
            if (!StartsWith(target, "src/")) continue;
            std::string to = ModuleOf(target);
            if (to != from) g.edges[from].emplace(to, path + ":" + std::to_string(inc.line));
        }
    }
    std::set<std::set<std::string>> known;
    for (const auto& k : kKnownCycles) known.insert(k);
    std::string report;
    for (const std::set<std::string>& scc : Cycles(g)) {
        std::set<std::string> names;
        for (const std::string& m : scc) names.insert(ShortModule(m));
        if (known.erase(names)) continue;
        report += "\n  circle of " + std::to_string(scc.size()) + " modules:" + Describe(g, scc);
    }
    for (const auto& k : known) {
        std::string list;
        for (const std::string& m : k) list += (list.empty() ? "" : ", ") + m;
        report += "\n  the known circle {" + list + "} is gone: take it out of kKnownCycles";
    }
    EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
