/*
 * Parses the messenger's text into two sorted tables, mail and addresses, and answers lookups on
 * them. ParseMessageList hands each header block to AddMessage, which returns where the next one
 * starts; SetMessageBody later fills in the body of a record found by its id. Parsing adds to what
 * a table holds, so a reset has to come before a new list or book. Records are inserted in sorted
 * position, which shifts the indices behind them.
 */
#include "messenger/messenger_store.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <vector>

#include "charwin/paperdoll_gump.h"
#include "core/app/mv_report.h"
#include "gumps/gump_manager.h"
#include "html/html_document.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_windows.h"
#include "net/gms_sock.h"

namespace MessengerStore {
namespace {
// Re-entrant because the lock can be held across calls that leave the store: SetMessageBody still
// holds it while it sends command 9.
std::recursive_mutex g_lock;
// Held by pointer, so inserting or erasing other records does not move a record: what Message()
// returned stays valid until that record itself is removed.
std::vector<std::unique_ptr<MailRecord>> g_messages;
std::vector<std::unique_ptr<MessengerAddress>> g_addresses;
// Cleared when a list starts to parse and set by AddMessage; it keeps its value until the next
// list.
bool g_newAddress = false;
BodyRequest g_body;

using Guard = std::lock_guard<std::recursive_mutex>;

// Folds ASCII letters only, which is enough for the header names compared here.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view key) {
    if (text.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Lower(text[i]) != Lower(key[i])) return false;
    return true;
}

// The line that starts at pos, without its CR LF (or lone LF); next is the start of the next one.
std::u16string_view LineAt(std::u16string_view text, size_t pos, size_t& next) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string_view::npos) {
        // Without a line feed the rest of the text is the line, and next lands on the text's end,
        // which stops the callers' loops.
        next = text.size();
        end = text.size();
    } else {
        next = end + 1;
    }
    std::u16string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    return line;
}

// The decimal number at the start (optional signs, then digits; anything else ends it), held in
// 32 bits; 0 when there is none.
int32_t LeadingNumber(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    // Each minus flips the sign: "-5" gives -5, "--5" gives 5.
    while (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') negative = !negative;
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Clamped after every digit, so the 64-bit value cannot overflow however long the number
        // is: "99999999999" gives 2147483647.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// The rest of a line (up to CR or LF), at most 255 units.
std::u16string Rest(std::u16string_view line) {
    size_t n = 0;
    while (n < line.size() && n < kMaxFieldUnits && line[n] != u'\r' && line[n] != u'\n') ++n;
    return std::u16string(line.substr(0, n));
}

int CompareUnits(const std::u16string& a, const std::u16string& b) { return a.compare(b); }

// Recipient name first, then time. A mail whose date did not parse has time 0 and so comes before
// mails to the same name dated after 1900.
bool MailBefore(const MailRecord& a, const MailRecord& b) {
    const int c = CompareUnits(a.toName, b.toName);
    return c < 0 || (c == 0 && a.sortTime < b.sortTime);
}

// Flagged entries come first, then name, then description. Equal entries must compare false both
// ways, as std::upper_bound and AddressesSorted rely on it.
bool AddressBefore(const MessengerAddress& a, const MessengerAddress& b) {
    if (a.flagged != b.flagged) return a.flagged > b.flagged;
    const int c = CompareUnits(a.name, b.name);
    return c < 0 || (c == 0 && CompareUnits(a.description, b.description) < 0);
}

std::u16string Account() { return Messenger::AccountName(); }
}  // namespace

void startup() {}
void shutdown() {
    FreeMessages();
    FreeAddresses();
}

// A reference into the link's own state: assigning through it changes the status there, and the
// store keeps no copy.
int32_t& ListStatus() { return MessengerLink::state().listStatus; }
bool NewAddressFlag() { return g_newAddress; }
// Kept apart from the mail table, so emptying or refilling that table leaves a pending request in
// place.
BodyRequest& PendingBody() { return g_body; }

// A quote is its own partner, so the same search serves names: from <7> "Ann" (x) the opening '"'
// yields Ann. If the partner is missing, the part runs to the line's end or the 255-unit limit.
std::u16string Delimited(std::u16string_view line, char16_t opening) {
    const char16_t closing = opening == u'<'   ? u'>'
                             : opening == u'(' ? u')'
                             : opening == u'{' ? u'}'
                             : opening == u'[' ? u']'
                                               : opening;
    const size_t start = line.find(opening);
    if (start == std::u16string_view::npos) return {};
    size_t end = start + 1;
    // Counted from the unit after the opening, so the limit applies to the part itself, wherever
    // it stands in the line.
    const size_t limit = std::min(line.size(), start + 1 + kMaxFieldUnits);
    while (end < limit && line[end] != closing && line[end] != u'\r' && line[end] != u'\n') ++end;
    return std::u16string(line.substr(start + 1, end - start - 1));
}

void ParseDate(std::u16string_view value, std::u16string& dateText, int64_t& sortTime) {
    char narrow[kMaxFieldUnits + 1];
    size_t n = 0;
    for (char16_t c : value) {
        if (c == 0 || c == u'\r' || c == u'\n' || n >= kMaxFieldUnits) break;
        // Units outside ASCII are skipped and do not count towards the limit. At most 255
        // characters are stored, which leaves the last place of the buffer for the terminator.
        if (c < 128) narrow[n++] = static_cast<char>(c);
    }
    narrow[n] = 0;
    std::tm tm{};
    if (ParseMailDate(&tm, narrow) != 0) {
        dateText.assign(1, u'?');
        sortTime = 0;
        return;
    }
    // month + 1 "/" day "/" two-digit year.
    auto decimal = [&](int v) {
        char16_t digits[12];
        int k = 0;
        unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
        // Digits are collected lowest first and then written out in reverse; the do loop makes 0
        // come out as "0" and not as nothing.
        do {
            digits[k++] = static_cast<char16_t>(u'0' + u % 10);
            u /= 10;
        } while (u && k < 12);
        while (k > 0) dateText.push_back(digits[--k]);
    };
    // The added 100 keeps the remainder from being negative for years below 0. For 4 July 2000,
    // tm_year is 100, so 2000 % 100 gives 0 and the text becomes "7/4/00" with the padding zero
    // below.
    const int year = int(((int64_t(tm.tm_year) + 1900) % 100 + 100) % 100);
    dateText.clear();
    decimal(tm.tm_mon + 1);
    dateText.push_back(u'/');
    decimal(tm.tm_mday);
    dateText.push_back(u'/');
    if (year < 10) dateText.push_back(u'0');
    decimal(year);
    // 365-day years as the mailbox has always sorted them, in 64 bits: 32 overflow after 1968.
    sortTime = int64_t(tm.tm_sec) + 60 * int64_t(tm.tm_min) + 3600 * int64_t(tm.tm_hour) +
               86400 * int64_t(tm.tm_yday) + 31536000 * int64_t(tm.tm_year);
}

// ---- mail -------------------------------------------------------------------------------------

void ParseMessageList(std::u16string_view text) {
    g_newAddress = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const std::u16string_view line = LineAt(text, pos, next);
        const int32_t id = LeadingNumber(line);
        pos = next;
        // A line without a positive number is skipped. After an id, the position jumps to where
        // AddMessage stopped: the next id line or the text's end.
        if (id > 0) pos = AddMessage(text, pos, id);
    }
    // Sent once after the whole list, however many mails in it announced a new address.
    if (g_newAddress) PacketManager::sendMessengerCommand(2, Account());
    Messenger::RebuildMailboxList();
}

size_t AddMessage(std::u16string_view text, size_t pos, int32_t id) {
    if (MessageCount() >= kMaxRecords) {
        MVReport::warning("MessengerStore::AddMessage: the mail table is full; the rest of the list is dropped.\n");
        // Returning the text's end also ends the loop in ParseMessageList.
        return text.size();
    }
    auto record = std::make_unique<MailRecord>();
    record->id = id;
    std::u16string dateValue;
    bool absentSender = false;
    while (pos < text.size()) {
        size_t next = pos;
        const std::u16string_view line = LineAt(text, pos, next);
        // Leaves pos at this line, so that ParseMessageList reads the id again. Any line that
        // starts with a positive number therefore ends the block.
        if (LeadingNumber(line) > 0) break;  // the next message
        pos = next;
        // A blank line does not end the block; skipping it also keeps line[0] below valid.
        if (line.empty()) continue;
        // One header name can start with each letter: the rest of the name is looked at once.
        switch (Lower(line[0])) {
            case u't': case u'f': case u'd': case u's': case u'r': break;
            default: continue;
        }
        if (StartsWithNoCase(line, u"To: ")) {
            const std::u16string_view v = line.substr(4);
            record->toAddress = Delimited(v, u'<');
            record->toName = Delimited(v, u'"');
        } else if (StartsWithNoCase(line, u"From: ")) {
            const std::u16string_view v = line.substr(6);
            // Compared with the raw text, exactly and from its first unit, before the address and
            // name are cut out of it.
            if (v.substr(0, std::char_traits<char16_t>::length(kAbsentSender)) == kAbsentSender) absentSender = true;
            record->fromAddress = Delimited(v, u'<');
            record->fromName = Delimited(v, u'"');
        } else if (StartsWithNoCase(line, u"Date: ")) {
            dateValue = Rest(line.substr(6));
        } else if (StartsWithNoCase(line, u"Subject: ")) {
            record->subject = Rest(line.substr(9));
        } else if (StartsWithNoCase(line, u"Read: ")) {
            // The digit's unit less '0': "Read: 0" gives 0, "Read: 1" gives 1. A block without
            // this line keeps the default 0 and counts as unread.
            record->read = (line.size() > 6 ? int32_t(line[6]) : 0) - '0';
        }
    }
    // Needs both the absent sender and a subject that starts with the 11 units of NEW_ADDRESS.
    // Such a mail is an announcement: its id goes out with command 8, the record is dropped and
    // never reaches the table.
    if (absentSender && record->subject.compare(0, 11, kNewAddressSubject) == 0) {
        g_newAddress = true;
        PacketManager::sendMessengerCommand(8, [&] {
            std::u16string s;
            for (char c : std::to_string(id)) s.push_back(static_cast<char16_t>(c));
            return s;
        }());
        return pos;
    }
    ParseDate(dateValue, record->dateText, record->sortTime);
    Guard guard(g_lock);
    // The first record that sorts after the new one: the table is in order, so a binary search;
    // a list that comes in order appends.
    if (g_messages.empty() || !MailBefore(*record, *g_messages.back())) {
        g_messages.push_back(std::move(record));
        return pos;
    }
    // upper_bound puts a record behind those equal to it, so mails with the same name and time
    // keep the order they arrived in.
    auto at = std::upper_bound(g_messages.begin(), g_messages.end(), record,
                               [](const std::unique_ptr<MailRecord>& a, const std::unique_ptr<MailRecord>& b) {
                                   return MailBefore(*a, *b);
                               });
    g_messages.insert(at, std::move(record));
    return pos;
}

int32_t SetMessageBody(std::u16string_view text) {
    Guard guard(g_lock);
    // The text starts with the mail's id. An id no longer in the table ends the call here, before
    // the DEAD answer is looked at, so nothing is sent for it.
    const int32_t index = FindMessage(LeadingNumber(text));
    if (index < 0) return -1;
    size_t point = text.find(u"\r\n");
    if (point == std::u16string_view::npos) point = text.size();
    // Everything after the id must be exactly this for the answer to count as DEAD; the record is
    // then left as it was and command 9 goes out.
    if (text.substr(point) == u"\r\nDEAD\r\n") {
        PacketManager::sendMessengerCommand(9, Account());
        return -1;
    }
    // Searched from the end of the id line, so an empty line directly after the id counts too.
    // With "5\r\n\r\nHi\r\n.\r\n" the body starts at "Hi", and the closing "\r\n.\r\n" is cut off
    // below, leaving "Hi".
    const size_t blank = text.find(u"\r\n\r\n", point);
    std::u16string body = blank == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(blank + 4));
    if (body.size() >= 5 && body.compare(body.size() - 5, 5, u"\r\n.\r\n") == 0) body.resize(body.size() - 5);
    MailRecord& r = *g_messages[static_cast<size_t>(index)];
    // Set even when the body is empty, which tells an empty mail from one not fetched yet.
    r.bodyLoaded = 1;
    r.body = std::move(body);
    return index;
}

void DeleteMessage(int32_t index) {
    Guard guard(g_lock);
    if (index < 0 || index >= MessageCount()) return;
    // Every later record moves down by one index.
    g_messages.erase(g_messages.begin() + index);
}

bool DeleteMessageById(int32_t id) {
    const int32_t index = FindMessage(id);
    if (index < 0) return false;
    DeleteMessage(index);
    return true;
}

void FreeMessages() {
    Guard guard(g_lock);
    g_messages.clear();
}

void ResetMessages() {
    // The status changes along with the emptying, so an empty table after a reset can be told from
    // a received list with no mail.
    ListStatus() = MessengerLink::kListProcessing;
    FreeMessages();
}

int32_t CountUnread() {
    Guard guard(g_lock);
    int32_t n = 0;
    // Any value other than 0 counts as read.
    for (const auto& r : g_messages) n += r->read == 0 ? 1 : 0;
    return n;
}

int32_t MessageCount() { return static_cast<int32_t>(g_messages.size()); }

const MailRecord* Message(int32_t index) {
    if (index < 0 || index >= MessageCount()) return nullptr;
    return g_messages[static_cast<size_t>(index)].get();
}

// A plain walk, since the table is ordered by name and time, not by id.
int32_t FindMessage(int32_t id) {
    for (size_t i = 0; i < g_messages.size(); ++i)
        if (g_messages[i]->id == id) return static_cast<int32_t>(i);
    return -1;
}

// An unknown id gives index -1, which Message() turns into null.
const MailRecord* MessageById(int32_t id) { return Message(FindMessage(id)); }

bool MessagesSorted() {
    // Asks whether a record belongs before its predecessor, so equal neighbours count as sorted.
    for (size_t i = 1; i < g_messages.size(); ++i)
        if (MailBefore(*g_messages[i], *g_messages[i - 1])) return false;
    return true;
}

// ---- addresses --------------------------------------------------------------------------------

void ParseAddressBook(std::u16string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const std::u16string_view line = LineAt(text, pos, next);
        // A leading "." closes the book; whatever follows it is not read.
        if (!line.empty() && line[0] == u'.') break;
        // The result is ignored on purpose of the loop: a refused line adds nothing and the next
        // one is still tried.
        AddAddress(line);
        pos = next;
    }
    Messenger::RedrawAddressLists();
}

bool AddAddress(std::u16string_view line) {
    if (AddressCount() >= kMaxRecords) return false;
    // A line with no part at all (a blank line between the command and the entries) adds nothing.
    if (line.find_first_of(u"<\"(") == std::u16string_view::npos) return false;
    auto entry = std::make_unique<MessengerAddress>();
    entry->address = Delimited(line, u'<');
    entry->name = Delimited(line, u'"');
    entry->description = Delimited(line, u'(');
    // Tests the unit's value, not a digit: the character '3' is 51 and does not flag the entry,
    // while a control unit of 3 does.
    entry->flagged = !entry->description.empty() && entry->description[0] <= 5 ? 1 : 0;
    Guard guard(g_lock);
    // Entries are not checked for duplicates: one equal to an existing entry goes in right behind
    // it.
    auto at = std::upper_bound(
        g_addresses.begin(), g_addresses.end(), entry,
        [](const std::unique_ptr<MessengerAddress>& a, const std::unique_ptr<MessengerAddress>& b) {
            return AddressBefore(*a, *b);
        });
    g_addresses.insert(at, std::move(entry));
    return true;
}

void DeleteAddress(int32_t index) {
    Guard guard(g_lock);
    if (index < 0 || index >= AddressCount()) return;
    g_addresses.erase(g_addresses.begin() + index);
}

void FreeAddresses() {
    Guard guard(g_lock);
    g_addresses.clear();
}

void ResetAddresses() { FreeAddresses(); }

int32_t AddressCount() { return static_cast<int32_t>(g_addresses.size()); }

const MessengerAddress* Address(int32_t index) {
    if (index < 0 || index >= AddressCount()) return nullptr;
    return g_addresses[static_cast<size_t>(index)].get();
}

AddressKey KeyOf(int32_t index) {
    const MessengerAddress* a = Address(index);
    // The strings are copied, so the key outlives the entry and any change of the table.
    return a ? AddressKey{a->address, a->name} : AddressKey{};
}

int32_t FindAddress(const AddressKey& key) {
    // Both parts must match exactly, case included. The description is not compared, and of
    // several matches the first in table order wins.
    for (size_t i = 0; i < g_addresses.size(); ++i)
        if (g_addresses[i]->address == key.address && g_addresses[i]->name == key.name) return static_cast<int32_t>(i);
    return -1;
}

bool AddressesSorted() {
    for (size_t i = 1; i < g_addresses.size(); ++i)
        if (AddressBefore(*g_addresses[i], *g_addresses[i - 1])) return false;
    return true;
}
}  // namespace MessengerStore

void RefreshMessengerWindows() {
    // Walks the top-level chain only; children of those gumps are not visited. The type test has
    // to come before the cast.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsPaperdollGump()) CPaperdollGump::Invalidate(static_cast<CPaperdollGump*>(g));
    Messenger::RelayoutMailWindows();
}
