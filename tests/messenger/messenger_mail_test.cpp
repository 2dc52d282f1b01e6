#include "messenger/messenger_mail.h"

#include <gtest/gtest.h>

#include "core/files/config.h"
#include "login/login_state.h"
#include "gumps/gump_manager.h"
#include "messenger/html_gump.h"
#include "messenger/link_lines.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_windows.h"
#include "net/general_messages.h"
#include "platform/tcp_socket.h"
#include "support/forged_art.h"

namespace {

// The mail text as it goes in command 7, byte for byte.
TEST(MessengerMail, MailTextGolden) {
    const std::u16string text = Messenger::BuildMailText(u"7@mail.test", u"Bo of Nowhere", u"dummy", u"42@mail.test",
                                                         u"Rin of Aldmere", u"Hello", u"Line one\r\nLine two");
    EXPECT_EQ(text, u"To: <7@mail.test> \"Bo of Nowhere\" (dummy)\r\n"
                    u"From: <42@mail.test> \"Rin of Aldmere\"\r\n"
                    u"Subject: Hello\r\n"
                    u"\r\n"
                    u"Line one\r\nLine two");
}

// One-line fields lose CR, LF and zero units; names and descriptions lose the address line's
// delimiters, so a typed ")" cannot make a line that names another entry.
TEST(MessengerMail, OutgoingFieldsAreCleaned) {
    const std::u16string evil = std::u16string(u"a\r\n/o 5\r\nb") + char16_t(0) + u"c";
    EXPECT_EQ(Messenger::CleanLine(evil), u"a/o 5bc");
    EXPECT_EQ(Messenger::CleanNamePart(u"x) <y@z> \"w\" (q"), u"x   y@z   w   q");
    EXPECT_EQ(Messenger::AddressLine(u"a@b>", u"N\"", u"d)\r\n<o@p>"), u"<a@b > \"N \" (d  o@p )");
    const std::u16string text =
        Messenger::BuildMailText(u"a", u"b", u"c", u"d", u"e", u"subject\r\n/x\r\nTo: <z>", std::u16string(u"x\0y", 3));
    EXPECT_EQ(text.find(u"\r\n/x"), std::u16string::npos);
    EXPECT_NE(text.find(u"Subject: subject/xTo: <z>\r\n"), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), u"xy");
}

// Nothing goes while the link is down; a mode flag or a server's ask never sends unseen.
TEST(MessengerMail, SendOnlyOverALiveLinkAndNeverUnseenForTheServer) {
    mvtest::ForgedArt art;  // the server's mail opens a window
    ASSERT_TRUE(art.ok());
    mvtest::ScopedLink link;
    Messenger::MailFields f;
    f.recipientAddress = u"gm@mail.test";
    f.subject = u"Help";
    f.body = u"text";
    PacketManager::sendMessengerMail(f);  // not connected
    EXPECT_TRUE(mvtest::QueuedLines().empty());
    f.askedByServer = true;
    PacketManager::sendMessengerMail(f);
    EXPECT_TRUE(mvtest::QueuedLines().empty());
    EXPECT_NE(MessengerWindows::Compose(), nullptr);  // shown to the player instead
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}
// The server's help mail (0xBF 3) reaches the player: with the messenger installed and its link
// up, the compose window opens with the mail's fields, unsent; with the link down nothing opens.
TEST(MessengerMail, TheServersHelpMailOpensTheComposeWindow) {
    mvtest::ForgedArt art;
    ASSERT_TRUE(art.ok());
    mvtest::ScopedLink link;
    Messenger::Install();
    HelpMail mail{"gm@mail.test", "Game Master", "Your report", "We read it.\nThanks."};
    HelpMails().HelpMailArrived(mail);
    EXPECT_EQ(MessengerWindows::Compose(), nullptr) << "no link: nothing to send it with";

    platform::TcpListener messenger;
    ASSERT_TRUE(messenger.listen({platform::kLoopback, 0}));
    g_gmsSock->connect(platform::kLoopback, messenger.port());
    for (int i = 0; i < 20000 && !g_gmsSock->isConnected(); ++i) g_gmsSock->poll();
    ASSERT_TRUE(g_gmsSock->isConnected());
    HelpMails().HelpMailArrived(mail);
    HTMLGump* compose = MessengerWindows::Compose();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->title, u"Help Email");
    EXPECT_TRUE(mvtest::QueuedLines().empty()) << "never sent unseen";
    Messenger::Uninstall();
    SetHelpMailSink(nullptr);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}
}  // namespace
