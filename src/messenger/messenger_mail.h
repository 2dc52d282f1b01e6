// The mail text the client sends (command 7, "/x"), the address line, and the cleaning of every
// field that goes out on one line: a CR, LF or zero unit in a subject, a name or an address would
// start another line of the messenger's protocol, and a '"', '<', '>', '(' or ')' in a name or a
// description would move the parts of an address line.
#pragma once
#include <cstdint>
#include <string>

namespace Messenger {
// The messenger host of the configuration (addresses, cards, mail).
std::string Host();
std::u16string HostUnits();
// The player's own address ("<id>@<host>").
std::u16string OwnAddress();
// The player's name (the character of the selected slot, or the player name) + " of " + server.
std::u16string PlayerFrom();
// The account name (8-bit, widened).
std::u16string AccountName();

// CR, LF and zero units removed.
std::u16string CleanLine(const std::u16string& text);
// CleanLine, and '"', '<', '>', '(', ')' replaced by blanks (names and descriptions).
std::u16string CleanNamePart(const std::u16string& text);
// A body keeps its lines; only zero units go (the line's end on the link).
std::u16string CleanBody(const std::u16string& text);

// '<' address '>' ' ' '"' name '"' ' ' '(' description ')', each part cleaned.
std::u16string AddressLine(const std::u16string& address, const std::u16string& name,
                           const std::u16string& description);

// "To: <address> \"name\" (description)\r\nFrom: <fromAddress> \"sender\"\r\nSubject: subject\r\n\r\n"
// + body; every one-line field cleaned.
std::u16string BuildMailText(const std::u16string& toAddress, const std::u16string& toName,
                             const std::u16string& description, const std::u16string& fromAddress,
                             const std::u16string& senderText, const std::u16string& subject,
                             const std::u16string& body);

// The fields of a mail asked for by a caller (a server's help mail, a macro).
struct MailFields {
    bool pickRecipient = false;
    std::u16string recipientAddress, recipientName;
    bool signWithAccount = false;
    bool subjectEditable = false;
    std::u16string subject;
    bool bodyEditable = false;
    std::u16string body;
    std::u16string title;
    int32_t senderId = -1;  // -1: the messenger user id
    // Asked for by the game server: always shown to the player first, never sent unseen.
    bool askedByServer = false;
};
}  // namespace Messenger

namespace PacketManager {
// With a mode flag set (or asked by the server): the new-message window with the fields.
// Otherwise the mail text goes as command 7. Nothing is sent while the link is down.
void sendMessengerMail(const Messenger::MailFields& fields);
}  // namespace PacketManager
