// The mailbox list rebuilt over a full mail table (1,999 records in groups of 40, one group open
// with its anchor in the middle) in a 400 x 300 list: the status line, the walk over every record
// into groups and the rows made for the visible lines only. The reference is the list's own frame
// painted alone (the first step of the same rebuild) at the same size.
#include <benchmark/benchmark.h>

#include <string>

#include "started_install.h"
#include "core/gfx/gump_art.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "html/html_frame.h"
#include "messenger/message_list_box.h"
#include "messenger/messages_gump.h"
#include "messenger/messenger_store.h"
#include "net/gms_sock.h"

namespace {

struct LinkUp : MessengerWindowHooks {
    bool Connected() override { return true; }
};

std::u16string FullList() {
    std::string t;
    for (int i = 0; i < MessengerStore::kMaxRecords; ++i) {
        t += std::to_string(i + 1) + "\r\nTo: <a@x> \"Name" + std::to_string(i / 40) + "\" ()\r\nFrom: <b@x> \"Sender\" ()\r\n";
        t += "Date: Tue Mar  3 10:" + std::to_string(10 + i % 50) + ":00 2026\r\nSubject: subject " + std::to_string(i) +
             "\r\nRead: " + std::to_string(i % 2) + "\r\n";
    }
    return std::u16string(t.begin(), t.end());
}

struct ListFixture {
    bench::StartedInstall install{"mv-bench-mail"};
    LinkUp hooks;
    MessagesGump* window = nullptr;
    ListFixture() {
        if (!install.ready()) return;
        CGumpManager::SetMessengerHooks(&hooks);
        MessengerStore::ResetMessages();
        MessengerStore::ParseMessageList(FullList());
        MessengerStore::ListStatus() = MessengerLink::kListReceived;
        window = new MessagesGump(0, 0, 440, 380);
        window->messageList->Select(1000, 1000);
        window->messageList->Refresh();
    }
    ~ListFixture() {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        MessengerStore::FreeMessages();
        CGumpManager::SetMessengerHooks(nullptr);
    }
};

void BM_MessageListRefresh1999(benchmark::State& state) {
    ListFixture f;
    if (!f.window) return state.SkipWithError("no forged install");
    MessageListBox* list = f.window->messageList;
    for (auto _ : state) {
        list->Refresh();
        CGumpManager::FlushClosedGumps();  // the rows of the last rebuild
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = double(list->openRows.size() + list->captionsAbove.size() + list->captionsBelow.size());
}

void BM_MessageListFrameOnly(benchmark::State& state) {
    ListFixture f;
    if (!f.window) return state.SkipWithError("no forged install");
    MessageListBox* list = f.window->messageList;
    const int32_t bar = GetGumpSize(HTMLBoxArt::kScrollBarWidth).width;
    for (auto _ : state) {
        PaintTiledFrame(*list->frames[0], list->frameArt, list->width - bar, list->height);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_MessageListRefresh1999);
BENCHMARK(BM_MessageListFrameOnly);
