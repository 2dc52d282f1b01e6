// Screens that a target builds once per process and resets for each input: their construction
// (frames, pictures, controls) costs more than most inputs do.
#pragma once
#include "gumps/gump.h"
#include "gumps/gump_manager.h"
#include "login/login_gump.h"

namespace fuzzing {

// Every top-level window but the kept one closed and freed.
inline void CloseAllBut(const CGump* kept) {
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (g != kept) g->Close();
        g = next;
    }
    CGumpManager::FlushClosedGumps();
}

// The kept selection window, made again when an input closed it, back at its place with no
// characters and the field of the login state's chosen slot selected.
inline CLoginGump* KeptSelection(GumpHandle& kept) {
    auto* selection = static_cast<CLoginGump*>(kept.get());
    if (!selection) {
        selection = new CLoginGump();
        CGumpManager::AddGump(selection);
        kept = GumpHandle(selection);
    }
    selection->x = 0, selection->y = 0;
    selection->ResetForNewList();
    return selection;
}

}  // namespace fuzzing
