// The layering rules of the tree, read from the includes of every source: only src/platform
// includes SDL, POSIX or other system headers (and a library the outside libraries of
// cmake/layers.txt's `extern` lines); an include never points up the library order of
// cmake/layers.txt (a file of src/X includes only X's headers and those of the libraries X may use;
// a tool's file only those of the libraries its `tool` line names), nothing in src includes tools/
// or tests/; and no two modules (a header/source pair) of src include each other in a circle. The rules are pure functions over
// (path, text) so that a table of made-up files shows each one fire; the tree tests then apply
// them to the checkout named by MV_SOURCE_DIR.
#include <gtest/gtest.h>

#include "layering/layer_table.h"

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

using layering::LayerTable;
using layering::LibraryOf;
using layering::StartsWith;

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

// Outside libraries a library links (the `extern` lines of cmake/layers.txt), by include prefix.
bool ThirdPartyAllowed(const LayerTable& t, const std::string& lib, std::string_view header) {
    auto it = t.externs.find(lib);
    if (it == t.externs.end()) return false;
    for (const std::string& prefix : it->second)
        if (StartsWith(header, prefix)) return true;
    return false;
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

// The broken rules of one file, one text per include. Includes along an `allow` line of the table
// are accepted (the link test follows those lines out).
std::vector<std::string> CheckFile(const LayerTable& t, const std::string& path, std::string_view text,
                                   const FileExists& exists) {
    std::vector<std::string> faults;
    if (StartsWith(path, "tests/")) return faults;  // tests may include what they test
    std::optional<std::string> lib = LibraryOf(t, path);
    if (!lib) {
        if (StartsWith(path, "src/") || StartsWith(path, "tools/"))
            faults.push_back(path + ": in a folder that no library of cmake/layers.txt claims");
        return faults;
    }
    const bool tool = t.isTool(*lib);
    for (const Include& inc : ReadIncludes(text)) {
        std::string where = path + ":" + std::to_string(inc.line) + ": ";
        if (inc.angled) {
            if (tool || *lib == "platform" || kStandardHeaders.count(inc.name) || ThirdPartyAllowed(t, *lib, inc.name))
                continue;
            bool sdl = StartsWith(inc.name, "SDL");
            faults.push_back(where + "<" + inc.name + "> is " +
                             (sdl ? "an SDL header" : "no standard C++ header (POSIX or system)") +
                             ": only src/platform includes those");
            continue;
        }
        std::string target = Resolve(path, inc.name, exists);
        if (target.empty()) continue;  // not a file of ours: the compiler says so
        if (StartsWith(target, "tests/")) {
            faults.push_back(where + "\"" + inc.name + "\" points from " + *lib + " into the tests (" + target + ")");
            continue;
        }
        std::optional<std::string> to = LibraryOf(t, target);
        if (!to) continue;  // reported for that file itself
        if (*lib == "main" && !t.isTool(*to)) continue;  // the program's entry sees every client library
        if (t.mayUse(*lib, *to) || t.allowed.count({*lib, *to})) continue;
        faults.push_back(where + "\"" + inc.name + "\" points up from " + *lib + " to " + *to + " (" + target + ")");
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

// cmake/layers.txt of the checkout, as CMake reads it.
const LayerTable& TreeTable() {
    static const LayerTable table = [] {
        const Tree& t = SourceTree();
        std::ifstream in(t.root / "cmake" / "layers.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return layering::ParseLayerTable(ss.str());
    }();
    return table;
}

FileExists InTree(const Tree& t) {
    return [&t](const std::string& p) { return t.files.count(p) > 0; };
}

// ---- Rules on made-up files -------------------------------------------------------------------

// A small table in the form of cmake/layers.txt, for the made-up files.
const char kMadeUpTable[] =
    "tier platform\n"
    "tier core\n"
    "tier net   # a comment\n"
    "tier world\n"
    "tier input\n"
    "tier dialogs login movie\n"
    "tier app\n"
    "edge login movie\n"
    "allow world input\n"
    "extern net openssl/\n"
    "tool forge net\n"
    "tool shard net forge\n";

TEST(LayeringRules, TheTableGivesEachLibraryWhatLiesBelowItsTierAndAlongItsEdges) {
    LayerTable t = layering::ParseLayerTable(kMadeUpTable);
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    EXPECT_EQ(t.clientLibraries, (std::vector<std::string>{"platform", "core", "net", "world", "input", "dialogs",
                                                           "login", "movie", "app"}));
    EXPECT_EQ(t.uses["world"], (std::set<std::string>{"platform", "core", "net"}));
    EXPECT_EQ(t.uses["login"], (std::set<std::string>{"platform", "core", "net", "world", "input", "movie"}));
    EXPECT_TRUE(t.mayUse("app", "movie"));
    EXPECT_FALSE(t.mayUse("movie", "login"));
    EXPECT_FALSE(t.mayUse("dialogs", "login"));
    EXPECT_FALSE(t.mayUse("world", "input"));  // an allow line is no use
    EXPECT_EQ(t.allowed.count({"world", "input"}), 1u);
    EXPECT_EQ(t.uses["shard"], (std::set<std::string>{"platform", "core", "net", "forge"}));

    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"tier a\nedge a b\n", "names a library no tier holds"},
        {"tier a\ntool t b\n", "unknown library b"},
        {"tier a b\nedge a b\nedge b a\n", "uses itself through a circle"},
        {"tier a\nlevel a\n", "cannot read"},
    };
    for (const Bad& b : bad) {
        LayerTable w = layering::ParseLayerTable(b.text);
        ASSERT_FALSE(w.errors.empty()) << b.text;
        EXPECT_NE(w.errors.front().find(b.error), std::string::npos) << w.errors.front();
    }
}

TEST(LayeringRules, EachRuleFiresOnAMadeUpFile) {
    const LayerTable table = layering::ParseLayerTable(kMadeUpTable);
    const std::set<std::string> tree = {"src/core/app/app.h",  "src/input/macros.h",       "src/app/win_main.h",
                                        "src/platform/clock.h", "tools/forge/forge.h",      "tests/support/test_env.h",
                                        "src/core/gfx/local.h", "src/movie/intro_movie.h", "src/login/login.h",
                                        "tools/shard/shard.h"};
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
        {"src/world/a.cpp", "#include <openssl/md5.h>\n", "<openssl/md5.h>"},
        {"src/net/a.cpp", "#include <openssl/md5.h>\n", nullptr},
        {"src/core/a.cpp", "#if 0\n#include <fcntl.h>\n#endif\n", "a.cpp:2: <fcntl.h>"},
        {"src/core/a.cpp", "// #include <fcntl.h>\n/* #include <fcntl.h>\n#include <dirent.h> */\n", nullptr},
        {"src/platform/a.cpp", "#include <SDL.h>\n#include <sys/mman.h>\n#include \"core/app/app.h\"\n",
         "points up from platform to core"},
        {"src/core/a.cpp", "#include <cstdio>\n#include <string>\n#include \"platform/clock.h\"\n", nullptr},
        {"src/core/a.cpp", "#include \"input/macros.h\"\n", "points up from core to input (src/input/macros.h)"},
        {"src/core/a.cpp", "#include \"app/win_main.h\"\n", "from core to app"},
        {"src/input/a.cpp", "#include \"app/win_main.h\"\n", "from input to app"},
        {"src/input/a.cpp", "#include \"core/app/app.h\"\n", nullptr},
        {"src/world/a.cpp", "#include \"input/macros.h\"\n", nullptr},  // an allow line
        {"src/net/a.cpp", "#include \"input/macros.h\"\n", "from net to input"},
        {"src/login/a.cpp", "#include \"movie/intro_movie.h\"\n", nullptr},  // an edge
        {"src/movie/a.cpp", "#include \"login/login.h\"\n", "from movie to login"},
        {"src/dialogs/a.cpp", "#include \"login/login.h\"\n", "from dialogs to login"},
        {"src/main.cpp", "#include \"app/win_main.h\"\n", nullptr},
        {"src/app/a.cpp", "#include \"forge/forge.h\"\n", "from app to forge"},
        {"src/core/a.cpp", "#include \"support/test_env.h\"\n", "into the tests"},
        {"src/core/gfx/a.cpp", "#include \"local.h\"\n", nullptr},  // beside the file
        {"src/core/a.cpp", "#include \"no/such.h\"\n", nullptr},
        {"src/newthing/a.cpp", "", "no library of cmake/layers.txt claims"},
        {"tools/newtool/a.cpp", "", "no library of cmake/layers.txt claims"},
        {"tools/forge/a.cpp", "#include <unistd.h>\n#include \"core/app/app.h\"\n", nullptr},
        {"tools/forge/a.cpp", "#include \"input/macros.h\"\n", "from forge to input"},
        {"tools/forge/a.cpp", "#include \"shard/shard.h\"\n", "from forge to shard"},
        {"tools/shard/a.cpp", "#include \"forge/forge.h\"\n", nullptr},
        {"tests/core/a_test.cpp", "#include <unistd.h>\n#include \"app/win_main.h\"\n", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = CheckFile(table, c.path, c.text, exists);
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
    ASSERT_FALSE(TreeTable().clientLibraries.empty()) << "no cmake/layers.txt under " << t.root;
    for (const std::string& e : TreeTable().errors) ADD_FAILURE() << e;
    std::string report;
    size_t read = 0;
    for (const auto& [path, text] : t.files) {
        for (const std::string& f : CheckFile(TreeTable(), path, text, InTree(t))) report += "\n  " + f;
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
