/*
 * Supplies a fixed set of messenger mails, addresses and pages, and writes them as the folder tree
 * of a forged messenger store together with a chat script. The data functions each build their
 * list on first use and hand out a reference to it, so WriteMessengerStore and other callers see
 * the same content. Two further functions give the configuration lines for the messenger program
 * and a saved desktop on which the web page window is open.
 */
#include "forge/messenger_files.h"

#include <filesystem>

#include "core/files/file_manager.h"
#include "core/files/safe_path.h"
#include "forge/desktop_files.h"
#include "forge/forge.h"
#include "forge/shard_files.h"

namespace forge {
namespace {
// Initialised with the file's other statics, while the mail list that copies it is built on the
// first call of MessengerMail; that call must therefore not come from the static initialiser of
// another source file, which may run earlier.
const std::string kMe = "<4242@messenger.moravel.test> \"Brannoc of Aldmere\"";
}

const std::vector<ForgedMail>& MessengerMail() {
    static const std::vector<ForgedMail> mail = {
        // Three for one recipient, one of them unread.
        {1, kMe, "<7@messenger.moravel.test> \"Ysolde of Aldmere\"", "Mon Jan  5 09:15:00 2026 +0000",
         "Welcome to the guild", 1, "Brannoc,\nwelcome to the weavers' guild.\nYsolde\n"},
        {2, kMe, "<8@messenger.moravel.test> \"Bram of Aldmere\"", "Tue Feb 10 18:40:00 2026 +0100", "Fishing trip", 0,
         "Shall we fish at the harbour on Sunday?\n"},
        {3, kMe, "<7@messenger.moravel.test> \"Ysolde of Aldmere\"", "Wed Mar  4 12:00:00 2026 -0500",
         "Cloth order", 1, "The blue cloth is ready.\n"},
        // Two more recipients.
        {4, "<7@messenger.moravel.test> \"Ysolde of Aldmere\"", kMe, "Thu Mar  5 08:00:00 2026 +0000",
         "Re: Cloth order", 1, "Thank you, I will fetch it.\n"},
        {5, "<8@messenger.moravel.test> \"Bram of Aldmere\"", kMe, "Fri Mar  6 08:00:00 2026 +0000", "Sunday", 1,
         "Sunday it is.\n"},
        // Two without a recipient name, from one sender.
        {6, "<4242@messenger.moravel.test>", "<9@messenger.moravel.test> \"Old Tom\"", "Sat Mar  7 10:00:00 2026 +0000",
         "News from the mill", 1, "The mill turns again.\n"},
        {7, "<4242@messenger.moravel.test>", "<9@messenger.moravel.test> \"Old Tom\"", "Sun Mar  8 10:00:00 2026 +0000",
         "More news", 1, "Flour for everyone.\n"},
        // A new address announced: the client deletes it and asks for the book again.
        {8, kMe, "\"0\"<0@0>(0)", "Mon Mar  9 10:00:00 2026 +0000", "NEW_ADDRESS Old Tom", 0, ""},
    };
    return mail;
}

const std::vector<std::string>& MessengerAddresses() {
    // In the flagged entry the escape \x01 ends at the s, which is no hex digit. A description
    // starting with a to f would be drawn into the escape and change the unit, so such a text
    // needs a split literal.
    static const std::vector<std::string> book = {
        "<7@messenger.moravel.test> \"Ysolde of Aldmere\" (weaver)",
        "<8@messenger.moravel.test> \"Bram of Aldmere\" (fisher)",
        "<9@messenger.moravel.test> \"Old Tom\" (miller)",
        // Flagged: its description starts with a unit of 5 or less and is never shown.
        "<1@messenger.moravel.test> \"Moravel Staff\" (\x01staff)",
    };
    return book;
}

const std::vector<std::pair<std::string, std::string>>& MessengerPages() {
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"home",
         "<HTML><HEAD><TITLE>Moravel Messenger</TITLE></HEAD>"
         "<BODY BGCOLOR=\"#102040\" TEXT=\"#f0f0e0\" LINK=\"#80c0ff\">"
         "<H1>Messenger home</H1>Read the <A INT HREF=\"moravel://pages/news\">news</A> or "
         "<A HREF=\"#help\">jump to the help</A>.<BR><BR><BR><BR><BR><BR><BR><BR>"
         "<A NAME=\"help\"><B>Help</B></A>: mail, an address book and GM chat.</BODY></HTML>"},
        {"news",
         "<HTML><HEAD><TITLE>News</TITLE></HEAD><BODY BGCOLOR=\"#203010\" TEXT=\"#ffffc0\">"
         "<H2>News</H2>The mill turns again. Back to the <A INT HREF=\"moravel://pages/home\">home page</A>."
         "</BODY></HTML>"},
    };
    return pages;
}

// One header per line, then an empty line, then the body as it stands. A header value must hold no
// line break, or the rest of it would start a line of its own and an empty line would end the
// headers early. Mail 2 gives "Read: 0", being unread.
std::string MailFileText(const ForgedMail& m) {
    return "To: " + m.to + "\nFrom: " + m.from + "\nDate: " + m.date + "\nSubject: " + m.subject +
           "\nRead: " + std::to_string(m.read) + "\n\n" + m.body;
}

bool WriteMessengerStore(const std::string& installDir, std::string* error) {
    const std::string root = Join(installDir, "messenger");
    std::error_code ec;
    // These overloads report through ec instead of throwing. The value is not examined, so the
    // function's result rests on the WriteText calls that follow.
    std::filesystem::create_directories(Join(root, "mail"), ec);
    std::filesystem::create_directories(Join(root, "pages"), ec);
    // The id is the file name, as in 3.mail, so ids must stay distinct or two mails would share
    // one path.
    for (const ForgedMail& m : MessengerMail())
        if (!WriteText(Join(Join(root, "mail"), std::to_string(m.id) + ".mail"), MailFileText(m), error)) return false;
    std::string book;
    for (const std::string& a : MessengerAddresses()) book += a + "\n";
    if (!WriteText(Join(root, "addresses.txt"), book, error)) return false;
    for (const auto& [name, text] : MessengerPages())
        if (!WriteText(Join(Join(root, "pages"), name + ".html"), text, error)) return false;
    // The scripted GM asks for a chat some seconds after the link is up; a notice goes first.
    const std::string script = "# at MS LINE: a line sent MS milliseconds after the client connected\n"
                               "at 1500 /K Welcome to the Moravel messenger.\n"
                               "at 20000 /i 7 GM One\n";
    // Written last, so true means that every write of the store succeeded; after an earlier
    // failure the files already written stay.
    return WriteText(Join(root, "script.txt"), script, error);
}

std::vector<std::string> MessengerConfigLines(const std::string& program, uint16_t port) {
    // The explicit std::string makes + join text even where the constant is a plain C string,
    // since two C strings cannot be added.
    return {"EnableMessenger=on", "MessengerProgram=" + program, "MessengerPort=" + std::to_string(port),
            std::string("MessengerHost=") + kMessengerHost, std::string("MessengerHomePage=") + kMessengerHomePage};
}

bool WriteWebPageDesktop(const std::string& installDir, std::string* error) {
    const ShardDescription shard = ForgedShard();
    std::string system;
    // The test for an empty list must come first, because the path is built from characters[0].
    // MakeCharacterPath fills system, which is used only once it has returned true.
    if (shard.characters.empty() ||
        !MakeCharacterPath(kDemoAccount, DemoServer(shard).name, shard.characters[0].name, "desktop.mvs", system)) {
        // Callers may pass a null error, and then learn of the failure from the result alone.
        if (error) *error = "no per-character folder for the demo character";
        return false;
    }
    // Record 13: x, y, width, height, minimised, open.
    DesktopFileWriter w(shard.entry.serial);
    // The last two values, 0 and 1, save the window as not minimised and open.
    w.six(13, {kSavedWebPageX, kSavedWebPageY, kSavedWebPageWidth, kSavedWebPageHeight, 0, 1});
    return w.write(Join(installDir, FileManager::NativeName(system)), error);
}

}  // namespace forge
