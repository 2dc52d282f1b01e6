// The messenger's mail list of 1,999 records parsed into the store (header lines, dates, the
// sorted insertion), beside the reference of the same text only split into its header fields.
// The list comes in two orders: as the table sorts it (each record goes last) and reversed (each
// goes first, shifting every pointer already in the table).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "messenger/messenger_store.h"
#include "net/gms_sock.h"

namespace {

std::u16string List(bool reversed) {
    std::u16string text;
    for (int k = 0; k < 1999; ++k) {
        const int i = reversed ? 1998 - k : k;
        const std::string n = std::to_string(i);
        const std::string rec = std::to_string(k + 1) + "\r\nTo: <" + n + "@m> \"Recipient " +
                                std::string(1, char('A' + i / 100)) + std::to_string(i % 100 + 100) +
                                "\" (dummy)\r\nFrom: <9@m> \"Sender\"\r\nDate: Tue Mar  3 10:00:00 2026 +0100\r\n"
                                "Subject: Message number " + n + "\r\nRead: 1\r\n";
        text.append(rec.begin(), rec.end());
    }
    return text;
}

void Parse(benchmark::State& state, bool reversed) {
    const std::u16string text = List(reversed);
    g_gmsSock.reset();
    for (auto _ : state) {
        MessengerStore::FreeMessages();
        MessengerStore::ParseMessageList(text);
        benchmark::DoNotOptimize(MessengerStore::MessageCount());
    }
    MessengerStore::FreeMessages();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
void BM_MessengerParseList1999(benchmark::State& state) { Parse(state, false); }
void BM_MessengerParseList1999Reversed(benchmark::State& state) { Parse(state, true); }

// Reference: each line cut off and each header's value copied out, nothing parsed or stored.
void BM_MessengerSplitHeaders1999(benchmark::State& state) {
    const std::u16string text = List(false);
    for (auto _ : state) {
        std::vector<std::u16string> fields;
        fields.reserve(1999 * 6);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find(u'\n', pos);
            if (end == std::u16string::npos) end = text.size();
            const size_t colon = text.find(u": ", pos);
            const size_t from = colon != std::u16string::npos && colon < end ? colon + 2 : pos;
            fields.emplace_back(text, from, end - from);
            pos = end + 1;
        }
        benchmark::DoNotOptimize(fields.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

}  // namespace

BENCHMARK(BM_MessengerParseList1999);
BENCHMARK(BM_MessengerParseList1999Reversed);
BENCHMARK(BM_MessengerSplitHeaders1999);
