/*
 * Holds one table of function pointers, so that code can open windows without knowing their
 * classes. Setters fill the table and getters hand the pointer back, null when nothing was set, so
 * a caller has to test it before the call. Nothing here locks.
 */
#include "gumps/window_factory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace WindowFactory {
namespace {

struct Table {
    std::vector<std::pair<int32_t, Maker>> byArt;  // a handful of entries: a search is enough
    Maker container = nullptr;
    StatusMaker status = nullptr;
    MessageBoxMaker messageBox = nullptr;
    QuestionMaker question = nullptr;
    PointerShower pointer = nullptr;
};

// Built on the first call, so an entry can be set at any point of start-up, even from a static
// initialiser.
Table& TheTable() {
    static Table t;
    return t;
}

// The iterator is good only until byArt next grows or shrinks.
auto FindEntry(int32_t art) {
    auto& entries = TheTable().byArt;
    return std::find_if(entries.begin(), entries.end(), [art](const auto& e) { return e.first == art; });
}

}  // namespace

void SetMaker(int32_t art, Maker maker) {
    auto& entries = TheTable().byArt;
    auto it = FindEntry(art);
    // One entry per art: a second maker replaces the first, and null erases the entry, so
    // FindMaker never meets a stored null.
    if (it != entries.end()) {
        if (maker)
            it->second = maker;
        else
            entries.erase(it);
    } else if (maker) {
        entries.emplace_back(art, maker);
    }
}

Maker FindMaker(int32_t art) {
    auto it = FindEntry(art);
    return it == TheTable().byArt.end() ? nullptr : it->second;
}

void SetContainerMaker(Maker maker) { TheTable().container = maker; }
Maker ContainerMaker() { return TheTable().container; }
void SetStatusMaker(StatusMaker maker) { TheTable().status = maker; }
StatusMaker GetStatusMaker() { return TheTable().status; }
void SetMessageBoxMaker(MessageBoxMaker maker) { TheTable().messageBox = maker; }
MessageBoxMaker GetMessageBoxMaker() { return TheTable().messageBox; }
void SetQuestionMaker(QuestionMaker maker) { TheTable().question = maker; }
QuestionMaker GetQuestionMaker() { return TheTable().question; }
void SetPointerShower(PointerShower shower) { TheTable().pointer = shower; }
PointerShower GetPointerShower() { return TheTable().pointer; }

void Clear() { TheTable() = Table{}; }

}  // namespace WindowFactory
