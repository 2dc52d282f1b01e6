/*
 * Holds the login road's one State object and the helpers that clear its rows and show, hide or
 * close the gumps behind its handles.
 */
#include "login/login_state.h"

#include <cstring>
#include <memory>

namespace Login {

namespace {
State g_state;
}

State& state() { return g_state; }

void ResetStateForTest() {
    // State has reference members and so cannot be assigned; rebuilding it in place binds them to
    // the same settings again.
    std::destroy_at(&g_state);
    std::construct_at(&g_state);
}

void ClearServers() { state().servers.clear(); }

void ClearCharacters() {
    for (CharacterRow& row : state().characters) row = CharacterRow{};
    state().characterCount = 0;
}

CGump* WaitingGump() { return state().waiting.get(); }

void DeleteWaitingGump() { DeleteScreen(state().waiting); }

void ReplaceWaitingGump(CGump* box) {
    // The old box closes first, so box must not be the one already in the slot.
    DeleteWaitingGump();
    state().waiting = GumpHandle(box);
}

void DeleteScreen(GumpHandle& screen) {
    if (CGump* g = screen.get()) g->Close();
    screen.reset();
}

void HideScreen(const GumpHandle& screen) {
    if (CGump* g = screen.get()) g->visible = 0;
}

void ShowScreen(const GumpHandle& screen) {
    if (CGump* g = screen.get()) g->visible = 1;
}

std::string CappedText(const uint8_t* field, size_t width, size_t cap) {
    if (!field) return {};
    size_t n = 0;
    // With width 30 and cap 29, a field without a zero yields 29 characters.
    const size_t limit = width < cap ? width : cap;
    while (n < limit && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace Login
