/*
 * Handles the server's bulletin-board packet and the Reply button. HandleBulletinBoard decodes the
 * packet and picks a step by its sub value: Open shows the board window, Summary adds a line to
 * it, and Body opens a message in its own window. The steps meet through the object manager: a
 * summary needs an open board window and a known message, while a body needs only the message.
 */
#include "dialogs/board/board_messages.h"

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "dialogs/board/bb_gump.h"
#include "dialogs/board/bb_msg_gump.h"
#include "gumps/gump_manager.h"
#include "net/commerce_book_messages.h"
#include "net/packet_manager.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

CBBGump* OpenBoardWindow(CObj* board) {
    if (!board || !board->IsContainer()) return nullptr;
    // containerGump may hold a window of another kind or a closed one, so both are checked before
    // the cast.
    CGump* g = static_cast<CContainerObj*>(board)->containerGump.get();
    return g && g->IsBBGump() && !g->IsClosed() ? static_cast<CBBGump*>(g) : nullptr;
}

void Open(const BoardMessage& m) {
    CObj* board = CObjectManager::FindObject(m.board);
    if (!board || !board->IsContainer()) {
        MVReport::message("handleBulletinBoard: 0x%08x is no known board; nothing opens.\n", unsigned(m.board));
        return;
    }
    // A board that is already open is raised instead of opened twice.
    if (CBBGump* open = OpenBoardWindow(board)) {
        CGump::BringToFront(open, 0);
        return;
    }
    CGumpManager::AddGump(new CBBGump(static_cast<CContainerObj*>(board), m.name));
}

void Summary(const BoardMessage& m) {
    CBBGump* window = OpenBoardWindow(CObjectManager::FindObject(m.board));
    CObj* message = CObjectManager::FindObject(m.message);
    if (!window || !message || !message->IsDynamic()) {
        MVReport::message("handleBulletinBoard: summary of 0x%08x on 0x%08x: no open board or no message; ignored.\n",
                          unsigned(m.message), unsigned(m.board));
        return;
    }
    // A line stands for a message on this board: one lying elsewhere would keep a line its board
    // never takes back.
    if (static_cast<CItemObj*>(message)->parent != window->owner()) {
        MVReport::message("handleBulletinBoard: summary of 0x%08x, which is not on board 0x%08x; ignored.\n",
                          unsigned(m.message), unsigned(m.board));
        return;
    }
    // A parent serial of 0, an unknown one and one that is no dynamic object come out the same:
    // the line is added with a null parent.
    CObj* parent = m.parent ? CObjectManager::FindObject(m.parent) : nullptr;
    window->AddMessageLine(static_cast<CItemObj*>(message),
                           parent && parent->IsDynamic() ? static_cast<CItemObj*>(parent) : nullptr, m.poster,
                           m.subject, m.time);
}

void Body(const BoardMessage& m) {
    CObj* o = CObjectManager::FindObject(m.message);
    if (!o || !o->IsDynamic()) {
        MVReport::message("handleBulletinBoard: the body of unknown message 0x%08x; nothing opens.\n",
                          unsigned(m.message));
        return;
    }
    auto* message = static_cast<CItemObj*>(o);
    // The board window that asked for it gives the thread and stops waiting.
    uint32_t thread = 0;
    // Without an open board window thread stays 0, and a later Reply then uses the message's own
    // serial.
    if (CBBGump* board = OpenBoardWindow(message->parent)) {
        thread = board->threadSerial;
        board->requestPending = 0;
    }
    auto* window = new CBBMsgGump(message, thread, m.poster, m.subject, m.time, m.body, m.hue, m.layers, false);
    // Only the player's own message without replies may be taken back (exact comparison).
    CGump* line = message->window1.get();
    // A message without a line in a board window counts as having no replies.
    const bool replies = line && line->IsBBLineGump() && static_cast<CBBLineGump*>(line)->replyState >= 0;
    if (window->poster == g_settings.PlayerName && !replies) window->AddRemoveButton();
    for (const std::string& line : m.lines) window->AddBodyLine(line);
    // AddBodyLine does not paint, so one redraw follows the last line.
    window->RedrawBody();
    CGumpManager::AddGump(window);
}

}  // namespace

void HandleBulletinBoard(MessageView message, CClientSock& connection) {
    (void)connection;
    BoardMessage m;
    // A packet that does not decode is dropped whole, and an unknown sub does nothing.
    if (!DecodeBulletinBoard(message, m)) return;
    switch (m.sub) {
        case BoardWire::kOpen: Open(m); break;
        case BoardWire::kSummary: Summary(m); break;
        case BoardWire::kBody: Body(m); break;
        default: break;
    }
}

void BtnBBMsgReply(CGump* parent) {
    if (!parent || !parent->IsBBMsgGump() || parent->IsClosed()) return;
    auto* m = static_cast<CBBMsgGump*>(parent);
    if (m->compose) return;
    CObj* o = m->owner();
    CItemObj* message = o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr;
    CBBGump* board = message ? OpenBoardWindow(message->parent) : nullptr;
    // The board window creates the compose window, so with the board closed the button does
    // nothing.
    if (!board) return;
    // Every reply attaches to the thread's top message.
    board->ComposeMessage(m->replyTo ? m->replyTo : m->objectSerial, "RE: " + m->subject);
}

void InstallBoardMessages() { PacketManager::SetHandler(PacketManager::kBulletinBoard, &HandleBulletinBoard); }
