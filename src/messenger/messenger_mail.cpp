/*
 * Turns login state, configuration and a caller's fields into one mail text, then either sends it
 * as command 7 or opens the new-message window with it. The identity strings are widened from
 * 8-bit text and cleaned here, and BuildMailText cleans each field again as it places it, so
 * callers may pass raw text. Cleaning text twice changes nothing more.
 */
#include "messenger/messenger_mail.h"

#include "core/files/config.h"
#include "login/login_state.h"
#include "messenger/messenger_windows.h"
#include "net/gms_sock.h"

namespace Messenger {
namespace {
// Each byte becomes one unit, with no UTF-8 decoding. The step through unsigned char matters where
// char is signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string w;
    for (char c : s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return w;
}
std::u16string Decimal(int64_t v) { return Widen(std::to_string(v)); }
}  // namespace

std::string Host() { return g_settings.MessengerHost; }
std::u16string HostUnits() { return CleanNamePart(Widen(Host())); }
std::u16string OwnAddress() { return Decimal(MessengerUserId()) + u"@" + HostUnits(); }

std::u16string PlayerFrom() {
    const Login::State& s = Login::state();
    std::string name = s.playerName;
    const int32_t slot = s.selectedSlot;
    // The slot may be negative or past the list, so both ends are checked; an unnamed slot also
    // falls back to playerName.
    if (slot >= 0 && static_cast<size_t>(slot) < s.characters.size() && !s.characters[size_t(slot)].name.empty())
        name = s.characters[size_t(slot)].name;
    const std::string server = s.chosenServerName.empty() ? std::string("Nowhere") : s.chosenServerName;
    return CleanNamePart(Widen(name + " of " + server));
}

std::u16string AccountName() { return CleanLine(Widen(Login::state().account)); }

// Units are dropped, not replaced: "a", CR, LF, "b" comes out as "ab".
std::u16string CleanLine(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n' && c != 0) out.push_back(c);
    return out;
}

std::u16string CleanNamePart(const std::u16string& text) {
    std::u16string out = CleanLine(text);
    // Replaced one for one, so the length stays that of CleanLine's result.
    for (char16_t& c : out)
        if (c == u'"' || c == u'<' || c == u'>' || c == u'(' || c == u')') c = u' ';
    return out;
}

std::u16string CleanBody(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != 0) out.push_back(c);
    return out;
}

std::u16string AddressLine(const std::u16string& address, const std::u16string& name,
                           const std::u16string& description) {
    return u"<" + CleanNamePart(address) + u"> \"" + CleanNamePart(name) + u"\" (" + CleanNamePart(description) + u")";
}

std::u16string BuildMailText(const std::u16string& toAddress, const std::u16string& toName,
                             const std::u16string& description, const std::u16string& fromAddress,
                             const std::u16string& senderText, const std::u16string& subject,
                             const std::u16string& body) {
    // The empty line after the subject parts the headers from the body. The subject gets CleanLine
    // only: it runs to the line's end, so quotes and brackets in it can stay.
    return u"To: " + AddressLine(toAddress, toName, description) + u"\r\nFrom: <" + CleanNamePart(fromAddress) +
           u"> \"" + CleanNamePart(senderText) + u"\"\r\nSubject: " + CleanLine(subject) + u"\r\n\r\n" +
           CleanBody(body);
}
}  // namespace Messenger

namespace PacketManager {
void sendMessengerMail(const Messenger::MailFields& f) {
    // Tested before the link, so the window opens even while the link is down.
    if (f.pickRecipient || f.subjectEditable || f.bodyEditable || f.askedByServer) {
        Messenger::OpenNewMessageWindow(f);
        return;
    }
    if (!g_gmsSock || !g_gmsSock->isConnected()) return;
    // Any negative id means the player's own; 0 is taken as a real sender id.
    const int32_t sender = f.senderId >= 0 ? f.senderId : MessengerUserId();
    std::u16string from;
    for (char c : std::to_string(sender)) from.push_back(static_cast<char16_t>(c));
    from += u"@" + Messenger::HostUnits();
    const std::u16string senderText = f.signWithAccount ? Messenger::AccountName() : Messenger::PlayerFrom();
    sendMessengerCommand(7, Messenger::BuildMailText(f.recipientAddress, f.recipientName, u"dummy", from, senderText,
                                                     f.subject, f.body));
}
}  // namespace PacketManager
