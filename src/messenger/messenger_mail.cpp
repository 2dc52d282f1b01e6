#include "messenger/messenger_mail.h"

#include "messenger/messenger_lines.h"
#include "messenger/messenger_windows.h"
#include "net/gms_sock.h"

namespace Messenger {
std::u16string CleanLine(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n' && c != 0) out.push_back(c);
    return out;
}

std::u16string CleanNamePart(const std::u16string& text) {
    std::u16string out = CleanLine(text);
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
    return u"To: " + AddressLine(toAddress, toName, description) + u"\r\nFrom: <" + CleanNamePart(fromAddress) +
           u"> \"" + CleanNamePart(senderText) + u"\"\r\nSubject: " + CleanLine(subject) + u"\r\n\r\n" +
           CleanBody(body);
}
}  // namespace Messenger

namespace PacketManager {
void sendMessengerMail(const Messenger::MailFields& f) {
    if (f.pickRecipient || f.subjectEditable || f.bodyEditable || f.askedByServer) {
        Messenger::OpenNewMessageWindow(f);
        return;
    }
    if (!g_gmsSock || !g_gmsSock->isConnected()) return;
    const int32_t sender = f.senderId >= 0 ? f.senderId : MessengerUserId();
    std::u16string from;
    for (char c : std::to_string(sender)) from.push_back(static_cast<char16_t>(c));
    from += u"@" + Messenger::HostUnits();
    const std::u16string senderText = f.signWithAccount ? Messenger::AccountName() : Messenger::PlayerFrom();
    sendMessengerCommand(7, Messenger::BuildMailText(f.recipientAddress, f.recipientName, u"dummy", from, senderText,
                                                     f.subject, f.body));
}
}  // namespace PacketManager
