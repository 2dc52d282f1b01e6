// The bulletin board's message 0x71 from the server: sub 0 opens (or raises) a board's window,
// sub 1 adds a summary line to an open board, sub 2 opens a message window. Decoded by
// net/commerce_book_messages.h; the windows are bb_gump.h and bb_msg_gump.h.
#pragma once
#include "net/message_dispatch.h"

class CClientSock;

void HandleBulletinBoard(MessageView message, CClientSock& connection);  // 0x71
// 0x71 into the dispatch table.
void InstallBoardMessages();
