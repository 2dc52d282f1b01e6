// The messenger store's parsers alone: a mail list, a body, an address book, one address line or
// a date, as UTF-16 little-endian text. After each: at most 1999 records and entries, both tables
// in their order, every field within 255 units, a date either parsed or "?" with sort time 0.
//
// Input: byte 0 = which parser (mod 5), then the text's units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "messenger/messenger_store.h"
#include "net/gms_sock.h"

namespace {
using namespace MessengerStore;

void CheckTables() {
    fuzzing::Bound("mail records", size_t(MessageCount()), size_t(kMaxRecords));
    fuzzing::Bound("address entries", size_t(AddressCount()), size_t(kMaxRecords));
    if (!MessagesSorted() || !AddressesSorted()) {
        std::fprintf(stderr, "a table is out of order\n");
        std::abort();
    }
    for (int32_t i = 0; i < MessageCount(); ++i) {
        const MailRecord* r = Message(i);
        for (const std::u16string* f : {&r->toName, &r->toAddress, &r->fromName, &r->fromAddress, &r->subject,
                                        &r->dateText})
            fuzzing::Bound("a mail field's units", f->size(), kMaxFieldUnits);
        if (r->dateText == u"?" && r->sortTime != 0) std::abort();
    }
    for (int32_t i = 0; i < AddressCount(); ++i) {
        const MessengerAddress* a = Address(i);
        for (const std::u16string* f : {&a->address, &a->name, &a->description})
            fuzzing::Bound("an address field's units", f->size(), kMaxFieldUnits);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (fuzzing::InstallThrowingFatalHandler(), true);
    (void)ready;
    if (size < 1) return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    g_gmsSock.reset();  // the commands a list sends go nowhere
    FreeMessages();
    FreeAddresses();
    switch (data[0] % 5) {
        case 0:
            ParseMessageList(text);
            break;
        case 1:
            ParseMessageList(u"1\r\nTo: <a@b> \"A\"\r\n2\r\nTo: <c@d> \"C\"\r\n");
            SetMessageBody(text);
            break;
        case 2:
            ParseAddressBook(text);
            break;
        case 3:
            AddAddress(text);
            break;
        default: {
            std::u16string shown;
            int64_t sort = -1;
            ParseDate(text, shown, sort);
            fuzzing::Bound("a date's units", shown.size(), kMaxFieldUnits);
            if (shown == u"?" && sort != 0) std::abort();
            break;
        }
    }
    CheckTables();
    return 0;
}
