// The client's mirror of the messenger program's mail and address book: a table of mail headers
// (bodies fetched on demand) and a table of addresses, filled from the text after the link's
// "/s" (mail list), "/r" (one body) and "/b" (address book) lines, emptied at log-out and after
// the desktop is saved.
//
// Map of the messenger module (src/messenger):
//   the store, its parsers, RefreshMessengerWindows       messenger_store.h (here)
//   lines of the link, greeting cards, hooks, install      messenger_lines.h
//   the mail text and the cleaning of outgoing fields      messenger_mail.h
//   the windows' entry points (defined by the windows)     messenger_windows.h
//
// Windows never keep a table index across a change of the tables: they keep a message id or an
// address key and find the record again when they use it (FindMessage, FindAddress). A new list
// replaces every index.
//
// Main thread only. The store takes its one (re-entrant) lock for every table change and walk,
// as its design asks; no other thread uses it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace MessengerStore {
constexpr int32_t kTableSize = 2000;
constexpr int32_t kMaxRecords = 1999;  // a list or book past this is cut
constexpr size_t kMaxFieldUnits = 255;  // every field, without its terminator
constexpr char16_t kNewAddressSubject[] = u"NEW_ADDRESS";
constexpr char16_t kAbsentSender[] = u"\"0\"<0@0>(0)";

struct MailRecord {
    std::u16string toName, toAddress, fromName, fromAddress, subject;
    std::u16string dateText;  // "7/4/00"; "?" when the date did not parse
    int64_t sortTime = 0;  // 365-day years since 1900 in seconds; 0 when the date did not parse
    int32_t id = 0;
    uint8_t bodyLoaded = 0;
    std::u16string body;  // empty until loaded
    int32_t read = 0;  // 0 unread
};

struct MessengerAddress {
    std::u16string address, name, description;
    uint8_t flagged = 0;  // description not empty and its first unit 5 or less
};

// What names an address across changes of the table.
struct AddressKey {
    std::u16string address, name;
    bool empty() const { return address.empty() && name.empty(); }
    bool operator==(const AddressKey&) const = default;
};

// The action to finish when the requested body arrives: a window's request, by the message id it
// asked for (a new list does not move it to another mail).
struct BodyRequest {
    uint8_t fromMailbox = 0;
    uint8_t fromReadWindow = 0;
    int32_t pendingCommand = 0;  // 7 reply, 10 forward, 49 read; 0: none
    int32_t messageId = 0;
};

void startup();
void shutdown();

// ---- mail ----
// The text after a "/s" line (the line's fifth unit on). Called after ResetMessages.
void ParseMessageList(std::u16string_view text);
// Parses the header block at pos for message id; returns the position after it. A table that is
// full cuts the rest of the text: the text's end is returned.
size_t AddMessage(std::u16string_view text, size_t pos, int32_t id);
// The text after a "/r" line: the record that got its body, or -1.
int32_t SetMessageBody(std::u16string_view text);
void DeleteMessage(int32_t index);
// The record of that id, if any, removed; false when none has it.
bool DeleteMessageById(int32_t id);
void FreeMessages();
// Empties the table and marks the list as being processed.
void ResetMessages();
int32_t CountUnread();

int32_t MessageCount();
// Null outside 0..count-1.
const MailRecord* Message(int32_t index);
// The index of the record with that id, or -1.
int32_t FindMessage(int32_t id);
const MailRecord* MessageById(int32_t id);

// The mail list status (0 unavailable, 1 waiting, 2 received, 3 processing; MessengerLink's).
int32_t& ListStatus();
// Set while parsing a list that announced a new address.
bool NewAddressFlag();
BodyRequest& PendingBody();

// ---- addresses ----
// The text after a "/b" line, up to a line that begins with "."; called after ResetAddresses.
void ParseAddressBook(std::u16string_view text);
// One address line ('<' address '>' '"' name '"' '(' description ')'); false when refused.
bool AddAddress(std::u16string_view line);
void DeleteAddress(int32_t index);
void FreeAddresses();
void ResetAddresses();

int32_t AddressCount();
const MessengerAddress* Address(int32_t index);
AddressKey KeyOf(int32_t index);  // empty outside the table
// The index of the entry with that address and name, or -1.
int32_t FindAddress(const AddressKey& key);

// ---- parsing helpers (the fuzz target and the stand-in read the same forms) ----
// The part of line between opening and its partner, stopping at CR, LF or after 255 units;
// empty when the opening is missing.
std::u16string Delimited(std::u16string_view line, char16_t opening);
// dateText and sortTime of a "Date: " value: "?" and 0 when it does not parse.
void ParseDate(std::u16string_view value, std::u16string& dateText, int64_t& sortTime);
// The tables' orders, for tests and fuzz invariants: true when sorted.
bool MessagesSorted();
bool AddressesSorted();
}  // namespace MessengerStore

// Every window that shows messenger state brought up to date after a change: the top-level
// paperdolls invalidated, then the mailbox, read, compose and new-message windows relaid.
void RefreshMessengerWindows();
