/*
 * Plays the messenger's side of a line-based link over loopback TCP, backed by a folder of plain
 * text files. start() must run first: it creates the folder, loads the stored mail, address lines
 * and script, and opens the listener. After that poll() does the work: it takes one client, turns
 * received bytes into lines through LineCodec and passes them to handle(), which picks an action
 * by the line's prefix. Answers are encoded into out_ by sendLine() and leave when poll() ends
 * with flush(). Changes to mail_ and addresses_ are written back to the folder as commands arrive,
 * and hostile_ bends some answers into difficult ones.
 */
#include "testmessenger/test_messenger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testmessenger {
namespace fs = std::filesystem;

namespace {
// compare() clamps its length to the text, so a line shorter than the key is a plain mismatch and
// needs no length check first.
bool StartsWith(const std::u16string& s, const char16_t* key) {
    const std::u16string k = key;
    return s.compare(0, k.size(), k) == 0;
}

// A file that cannot be opened reads as an empty string. load() relies on this: without
// addresses.txt or script.txt its loops simply have nothing to do.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. Binary mode keeps line ends exactly as given, so a body with bare '\n'
// reads back unchanged.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Carriage returns and line feeds are cut from the end alone, spaces from both ends; tabs stay.
// Text of nothing but spaces becomes empty.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The part between opening and closing (the whole text when there is none).
std::string Between(const std::string& s, char opening, char closing) {
    const size_t a = s.find(opening);
    // Without the opening character the result is empty. Without the closing one it is everything
    // after the opening. For <a@x> "A" with '<' and '>', a is 0 and b is 4, so the three
    // characters a@x come back.
    if (a == std::string::npos) return {};
    const size_t b = s.find(closing, a + 1);
    return s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

std::string NowDate() {
    const std::time_t t = std::time(nullptr);
    const std::tm tm = *std::gmtime(&t);
    char text[64];
    // The time comes from gmtime, which is why the zone can be the fixed text +0000. %e pads a
    // one-digit day with a space, as in "Mar  3".
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y +0000", &tm);
    return text;
}

// A page file's name from a link: the part after the last '/' (or "://"), letters, digits, '-', '_'.
std::string PageName(const std::string& url) {
    std::string tail = url;
    const size_t slash = tail.find_last_of('/');
    if (slash != std::string::npos) tail = tail.substr(slash + 1);
    std::string name;
    for (char c : tail)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            name.push_back(c);
    return name.empty() ? "home" : name;
}
}  // namespace

// One unit per byte with the same value. The cast through unsigned char matters where char is
// signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string w;
    for (char c : s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return w;
}

// One character per unit, so lengths and positions match the wide text. The change is lossy; code
// that must echo text unchanged has to keep the wide form, as the "/m " branch of handle() does.
std::string Narrow(const std::u16string& s) {
    std::string n;
    for (char16_t c : s) n.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return n;
}

// Input may hold part of a line or several lines. Complete ones are appended to lines and the
// unfinished tail waits in buffer_ for the next call. The bytes 41 00 00 00 42 yield the line "A"
// and leave 42 behind.
void LineCodec::feed(const uint8_t* data, size_t size, std::vector<std::u16string>& lines) {
    buffer_.insert(buffer_.end(), data, data + size);
    size_t start = 0;
    // Steps by whole units, because two zero bytes in a row may belong to neighbouring units: in
    // 00 41 42 00 00 43 the zeros in the middle end nothing. An odd last byte is left until its
    // partner arrives.
    for (size_t i = 0; i + 1 < buffer_.size(); i += 2) {
        if (buffer_[i] == 0 && buffer_[i + 1] == 0) {
            std::u16string line;
            for (size_t j = start; j + 1 < i; j += 2) line.push_back(char16_t(buffer_[j] | buffer_[j + 1] << 8));
            lines.push_back(std::move(line));
            start = i + 2;
        }
    }
    // start is even, so what remains still begins on a unit boundary and the next scan can start
    // at 0.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
    // Tested after the complete lines are taken out, so many short lines in one delivery do not
    // count towards the limit.
    if (buffer_.size() > kMaxLineBytes) buffer_.clear();  // a client gone wrong; its line is dropped
}

// Writes the low byte first, matching how feed() joins the pairs. Passing false for terminated
// leaves the receiver waiting for the end of the line, which sendList() uses on purpose.
std::vector<uint8_t> LineCodec::Encode(const std::u16string& line, bool terminated) {
    std::vector<uint8_t> out;
    out.reserve(line.size() * 2 + 2);
    for (char16_t c : line) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminated) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// An unknown word returns false and leaves mode as it was. load() ignores the result, so such a
// script line keeps the mode set before it.
bool ParseHostile(const std::string& word, Hostile& mode) {
    static const std::pair<const char*, Hostile> kModes[] = {
        {"none", Hostile::None},          {"long-line", Hostile::LongLine},     {"unterminated", Hostile::Unterminated},
        {"many-records", Hostile::ManyRecords}, {"long-fields", Hostile::LongFields}, {"bad-dates", Hostile::BadDates},
        {"deep-page", Hostile::DeepPage}, {"unknown-bodies", Hostile::UnknownBodies}, {"dead", Hostile::Dead},
        {"replace-list", Hostile::ReplaceList},
    };
    for (const auto& [name, m] : kModes)
        if (word == name) {
            mode = m;
            return true;
        }
    return false;
}

// Options are filled in while the arguments are read, so after a false return o may hold some of
// them already.
bool ParseArguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool user = false, port = false, language = false;
    for (const std::string& a : args) {
        // An address without '@' fails this test and ends up reported as an unknown argument.
        if (a.rfind("-U:", 0) == 0 && a.find('@') != std::string::npos) {
            o.user = a.substr(3);
            user = true;
        } else if (a.rfind("-O:", 0) == 0) {
            // Text that is not a number reads as 0 and is refused by the range check. Port 0,
            // which Options allows for a free port, is therefore not available from the command
            // line.
            const long p = std::strtol(a.c_str() + 3, nullptr, 10);
            if (p < 1 || p > 65535) return error = "bad port " + a, false;
            o.port = static_cast<uint16_t>(p);
            port = true;
        } else if (a.rfind("-D:", 0) == 0) {
            o.language = static_cast<int32_t>(std::strtol(a.c_str() + 3, nullptr, 10));
            language = true;
        } else if (a == "-Q:") {
            o.quiet = true;
        } else if (a.rfind("-P:", 0) == 0) {
            return error = "a password on the command line is refused", false;
        } else {
            return error = "unknown argument " + a, false;
        }
    }
    if (!user || !port || !language) return error = "-U:, -O: and -D: are needed", false;
    return true;
}

// The id is not part of the text; the file's name carries it. The empty line before the body is
// what ParseMail() looks for to end the headers.
std::string TestMessenger::FormatMail(const Mail& m) {
    return "To: " + m.to + "\nFrom: " + m.from + "\nDate: " + m.date + "\nSubject: " + m.subject +
           "\nRead: " + std::to_string(m.read) + "\n\n" + m.body;
}

// Returns true when at least one non-empty line comes before the blank one, even if its header is
// unknown. Fields whose header is absent keep the values m came in with.
bool TestMessenger::ParseMail(const std::string& text, Mail& m) {
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        // Accepts "\r\n" as well as "\n", since the same parser reads stored files and the mail a
        // client sends with "/x".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        any = true;
        if (line.rfind("To: ", 0) == 0) m.to = line.substr(4);
        else if (line.rfind("From: ", 0) == 0) m.from = line.substr(6);
        else if (line.rfind("Date: ", 0) == 0) m.date = line.substr(6);
        else if (line.rfind("Subject: ", 0) == 0) m.subject = line.substr(9);
        else if (line.rfind("Read: ", 0) == 0) m.read = std::atoi(line.c_str() + 6);
    }
    // The stream now stands just after the blank line, so the body is copied as it is, its own
    // blank lines included. If no blank line came, the body is empty.
    m.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return any;
}

std::string TestMessenger::ownAddress() const { return options_.user; }

// The folders are created before anything else because load() reads from them and note() appends
// its log there. Failing to create them is not reported here; failing to listen is the one case
// that returns false.
bool TestMessenger::start(const Options& options) {
    options_ = options;
    std::error_code ec;
    fs::create_directories(fs::path(options_.folder) / "mail", ec);
    fs::create_directories(fs::path(options_.folder) / "pages", ec);
    load();
    if (!listener_.listen({platform::kLoopback, options_.port})) {
        error_ = "cannot listen on port " + std::to_string(options_.port);
        return false;
    }
    // The port is asked from the listener, since options_.port may be 0 and the system then picks
    // the number.
    note("listening on 127.0.0.1:" + std::to_string(listener_.port()) + " for " + options_.user + " (language " +
         std::to_string(options_.language) + (options_.quiet ? ", quiet" : "") + "; password of " +
         std::to_string(options_.password.size()) + " characters)");
    return true;
}

void TestMessenger::load() {
    const fs::path root = options_.folder;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& e : fs::directory_iterator(root / "mail", ec)) {
        if (e.path().extension() != ".mail") continue;
        Mail m;
        // The file name supplies the id: "12.mail" is mail 12, while "x.mail" reads as 0 and is
        // skipped.
        m.id = std::atoi(e.path().stem().string().c_str());
        if (m.id <= 0 || !ParseMail(ReadFile(e.path()), m)) continue;
        mail_[m.id] = m;
        // Keeps the counter above the highest stored id, so new mail does not overwrite a loaded
        // file. With 3.mail and 7.mail the next id is 8.
        nextId_ = std::max(nextId_, m.id + 1);
    }
    std::istringstream book(ReadFile(root / "addresses.txt"));
    for (std::string line; std::getline(book, line);)
        if (!Trim(line).empty()) addresses_.push_back(Trim(line));
    std::istringstream script(ReadFile(root / "script.txt"));
    for (std::string line; std::getline(script, line);) {
        line = Trim(line);
        if (line.rfind("at ", 0) == 0) {
            char* end = nullptr;
            // strtoul leaves end just behind the digits, and the rest is the line to send: "at
            // 1500 /m hi" becomes 1500 ms and "/m hi".
            const unsigned long ms = std::strtoul(line.c_str() + 3, &end, 10);
            std::string rest = end ? Trim(end) : "";
            script_.push_back({static_cast<uint32_t>(ms), rest, false});
        } else if (line.rfind("hostile ", 0) == 0) {
            ParseHostile(Trim(line.substr(8)), hostile_);
        }
    }
}

void TestMessenger::saveMail(const Mail& m) {
    WriteFile(fs::path(options_.folder) / "mail" / (std::to_string(m.id) + ".mail"), FormatMail(m));
}

void TestMessenger::saveAddresses() {
    std::string text;
    for (const std::string& a : addresses_) text += a + "\n";
    WriteFile(fs::path(options_.folder) / "addresses.txt", text);
}

// The log file is opened and closed for one line at a time, so the text is on its way to disk when
// the call returns. Append mode keeps the lines of earlier runs.
void TestMessenger::note(const std::string& line) {
    log_.push_back(line);
    std::fprintf(stderr, "testmessenger: %s\n", line.c_str());
    std::ofstream out(fs::path(options_.folder) / "messenger.log", std::ios::app);
    out << line << "\n";
}

// Queues the line in out_; the bytes go out at the end of a poll(). Lines queued while no client
// is connected are lost, because accepting one clears the queue.
void TestMessenger::sendLine(const std::u16string& line) {
    std::string shown = Narrow(line.substr(0, 400));
    // Line ends inside a message are shown as '|' and '/', so one message stays one log line. The
    // log shows at most 400 units; the full line is still sent.
    for (char& c : shown)
        if (c == '\r') c = '|';
        else if (c == '\n') c = '/';
    note("> " + shown + (line.size() > 400 ? "... (" + std::to_string(line.size()) + " units)" : ""));
    const std::vector<uint8_t> bytes = LineCodec::Encode(line);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// A send may take part of the queue: those bytes are removed and the loop tries again. WouldBlock
// keeps the rest for the next poll(), and any other failure closes the client.
void TestMessenger::flush() {
    while (!out_.empty() && client_.isOpen()) {
        const platform::IoResult r = client_.send(out_.data(), out_.size());
        if (r.status == platform::IoStatus::Moved) {
            out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(r.bytes));
            continue;
        }
        if (r.status != platform::IoStatus::WouldBlock) client_.close();
        return;
    }
}

void TestMessenger::poll(uint32_t elapsedMs) {
    now_ = elapsedMs;
    // One client is served at a time; a new one is accepted after the current socket has closed.
    if (!client_.isOpen()) {
        platform::TcpSocket s = listener_.accept(0);
        if (!s.isOpen()) return;
        client_ = std::move(s);
        // Half a line or unsent answers of the previous client must not mix with this one's, so
        // both buffers start empty.
        codec_ = LineCodec{};
        out_.clear();
        connectedAt_ = elapsedMs;
        sentUnterminated_ = false;
        note("a client connected");
        // Must be queued before anything is read or scripted, as the token has to be the first
        // line the client sees.
        sendLine(Widen(options_.token));
        // The script runs again for a new client, with its times counted from connectedAt_.
        for (Timed& t : script_) t.sent = false;
    }
    uint8_t buffer[8192];
    // At most 16 reads of 8192 bytes, 131072 in all, so a client that keeps sending cannot hold up
    // the caller's loop.
    for (int n = 0; n < 16 && client_.isOpen(); ++n) {
        const platform::IoResult r = client_.receive(buffer, sizeof buffer);
        if (r.status == platform::IoStatus::Moved) {
            std::vector<std::u16string> lines;
            codec_.feed(buffer, r.bytes, lines);
            for (const std::u16string& l : lines) handle(l);
            continue;
        }
        if (r.status == platform::IoStatus::Closed || r.status == platform::IoStatus::Failed) {
            note("the client left");
            client_.close();
            return;
        }
        break;
    }
    for (Timed& t : script_) {
        // Times are relative to the connection: with connectedAt_ 200 and atMs 1500 the line goes
        // out at the first poll from 1700 on. The unsigned subtraction stays right when the
        // millisecond counter wraps.
        if (t.sent || elapsedMs - connectedAt_ < t.atMs) continue;
        t.sent = true;
        std::string line = t.line;
        // "\r\n" in a script line stands for the two units.
        for (size_t p; (p = line.find("\\r\\n")) != std::string::npos;) line.replace(p, 4, "\r\n");
        // A script line can open the chat from this side; without the flag handle() would ignore
        // the client's "/m " replies.
        if (line.rfind("/i ", 0) == 0) inGMChat_ = true;
        sendLine(Widen(line));
    }
    // Comes last so that answers from handle() and script lines leave in the same poll.
    flush();
}

void TestMessenger::handle(const std::u16string& line) {
    received_.push_back(line);
    std::string shown = Narrow(line.substr(0, 400));
    for (char& c : shown)
        if (c == '\r') c = '|';
        else if (c == '\n') c = '/';
    note("< " + shown);
    // The argument is what follows the three-unit prefix, without trailing line ends. The wide
    // form is kept beside the narrow one for the chat echo.
    std::u16string arg = line.size() > 3 ? line.substr(3) : std::u16string();
    while (!arg.empty() && (arg.back() == u'\n' || arg.back() == u'\r')) arg.pop_back();
    const std::string a = Narrow(arg);
    if (StartsWith(line, u"/s ")) {
        sendList();
    } else if (StartsWith(line, u"/b ")) {
        sendBook();
    } else if (StartsWith(line, u"/r ")) {
        // Text that is not a number gives id 0, which no stored mail has, so the answer is DEAD.
        sendBody(std::atoi(a.c_str()));
    } else if (StartsWith(line, u"/x\r\n")) {
        // Skips "/x\r\n"; what follows has the same header and body form as a stored mail. The
        // date and read state are then set here, whatever the client sent.
        const std::string text = Narrow(line.substr(4));
        Mail m;
        ParseMail(text, m);
        const std::string to = Between(m.to, '<', '>');
        m.date = NowDate();
        m.read = 0;
        while (!m.body.empty() && (m.body.back() == '\n' || m.body.back() == '\r')) m.body.pop_back();
        note("mail for <" + to + ">: subject \"" + m.subject + "\", " + std::to_string(m.body.size()) + " bytes of body");
        // Mail to the own address enters the mailbox and shows up in the next list the client asks
        // for; none is pushed. Other mail is just written to outbox, which load() does not read.
        if (to == ownAddress()) {
            m.id = nextId_++;
            mail_[m.id] = m;
            saveMail(m);
        } else {
            std::error_code ec;
            fs::create_directories(fs::path(options_.folder) / "outbox", ec);
            WriteFile(fs::path(options_.folder) / "outbox" / (std::to_string(nextId_++) + ".mail"), FormatMail(m));
        }
    } else if (StartsWith(line, u"/o ")) {
        const int32_t id = std::atoi(a.c_str());
        mail_.erase(id);
        std::error_code ec;
        fs::remove(fs::path(options_.folder) / "mail" / (std::to_string(id) + ".mail"), ec);
    } else if (StartsWith(line, u"/j ")) {
        int id = 0, read = 0;
        // "/j 12 1" marks mail 12 as read. If the id is absent it stays 0 and matches nothing.
        std::sscanf(a.c_str(), "%d %d", &id, &read);
        auto it = mail_.find(id);
        if (it != mail_.end()) {
            it->second.read = read;
            saveMail(it->second);
        }
    } else if (StartsWith(line, u"/a ")) {
        // The player's own address first, then the entry's line with its new description.
        const size_t after = a.find('>');
        // From <me@x> <bob@x> "Bob" the text after the first '>' is kept, giving the entry <bob@x>
        // "Bob". Entries are matched by address alone, so a new description replaces the old line.
        const std::string entry = Trim(after == std::string::npos ? a : a.substr(after + 1));
        const std::string address = Between(entry, '<', '>');
        bool replaced = false;
        for (std::string& e : addresses_)
            if (Between(e, '<', '>') == address) e = entry, replaced = true;
        if (!replaced) addresses_.push_back(entry);
        saveAddresses();
    } else if (StartsWith(line, u"/v ") || StartsWith(line, u"/d ")) {
        const std::string address = Between(a, '<', '>');
        addresses_.erase(std::remove_if(addresses_.begin(), addresses_.end(),
                                        [&](const std::string& e) { return Between(e, '<', '>') == address; }),
                         addresses_.end());
        saveAddresses();
    } else if (StartsWith(line, u"/q ")) {
        // "Unknown"<receiver> "sender of server"<sender>: the receiver gets the sender's card.
        const std::string receiver = Between(a, '<', '>');
        // Both searches start from the first '>', past the receiver. For "Unknown"<r@x> "Ann"<s@x>
        // the receiver is r@x, the sender s@x and the name Ann.
        const size_t second = a.find('<', a.find('>') + 1);
        const std::string sender = second == std::string::npos ? "" : Between(a.substr(second), '<', '>');
        const size_t q = a.find('"', a.find('>'));
        const std::string name = q == std::string::npos ? "" : Between(a.substr(q), '"', '"');
        std::error_code ec;
        fs::create_directories(fs::path(options_.folder) / "cards", ec);
        // Cards for one receiver collect in one file; r@x is stored in rx.txt, as PageName() drops
        // the '@'.
        std::ofstream out(fs::path(options_.folder) / "cards" / (PageName(receiver) + ".txt"), std::ios::app);
        out << "<" << sender << "> \"" << name << "\" (a greeting card)\n";
        note("card of <" + sender + "> for <" + receiver + ">");
    } else if (StartsWith(line, u"/g ")) {
        sendPage(a);
    } else if (StartsWith(line, u"/i ")) {
        inGMChat_ = true;
        sendLine(u"/m Hello, this is GM One. How can I help?");
    } else if (StartsWith(line, u"/m ")) {
        if (!inGMChat_) return;
        // The GM window sends its id and name before the typed text.
        if (a == "bye" || (a.size() > 4 && a.compare(a.size() - 4, 4, " bye") == 0)) {
            sendLine(u"/e ");
            inGMChat_ = false;
        } else {
            sendLine(u"/m GM One: I hear you: " + arg);
        }
    } else if (StartsWith(line, u"/e ")) {
        inGMChat_ = false;
    }
    // "/y " (the mailbox closed) and "ECHO: " are only logged.
}

void TestMessenger::sendList() {
    // The whole list is one line of the link: "\r\n" separates its parts and the zero unit comes
    // after the last record.
    std::u16string text = u"/s\r\n";
    auto record = [&](int32_t id, const std::string& to, const std::string& from, const std::string& date,
                      const std::string& subject, int read) {
        text += Widen(std::to_string(id) + "\r\nTo: " + to + "\r\nFrom: " + from + "\r\nDate: " + date +
                      "\r\nSubject: " + subject + "\r\nRead: " + std::to_string(read) + "\r\n");
    };
    // The store's own mail first: a list that the client cuts keeps it.
    for (const auto& [id, m] : mail_) record(id, m.to, m.from, m.date, m.subject, m.read);
    if (hostile_ == Hostile::ManyRecords) {
        // Adds ids 100001 to 102000, with seven repeating receivers and alternating read states.
        for (int i = 1; i <= 2000; ++i)
            record(100000 + i, "<r" + std::to_string(i % 7) + "@x> \"R" + std::to_string(i % 7) + "\"", "<s@x> \"S\"",
                   "Tue Mar  3 10:00:00 2026 +0100", "number " + std::to_string(i), i % 2);
    } else if (hostile_ == Hostile::LongFields) {
        const std::string longText(300, 'W');
        record(1, "<" + longText + "> \"" + longText + "\"", "<" + longText + "> \"" + longText + "\"",
               "Tue Mar  3 10:00:00 2026 " + longText, longText, 0);
    } else if (hostile_ == Hostile::BadDates) {
        record(1, "<a@x> \"A\"", "<b@x> \"B\"", "yesterday", "no date", 0);
        record(2, "<a@x> \"A\"", "<b@x> \"B\"", "Tue Mar  3 10:00:00 2026 +9x99", "bad zone", 0);
        record(3, "<a@x> \"A\"", "<b@x> \"B\"", "Tue Xyz  3 10:00:00 2026", "bad month", 0);
    }
    sendLine(text);
    // 35003 units with the prefix, which makes 70008 bytes with the terminator.
    if (hostile_ == Hostile::LongLine) sendLine(u"/K " + std::u16string(35000, u'L'));
    if (hostile_ == Hostile::Unterminated && !sentUnterminated_) {
        sentUnterminated_ = true;
        // Goes straight into out_ because sendLine() would terminate it. 32768 units are 65536
        // bytes, and the next queued line runs on from them until its own zero unit.
        // sentUnterminated_ limits this to once per connection.
        const std::vector<uint8_t> bytes = LineCodec::Encode(std::u16string(32768, u'U'), false);
        note("> 65536 bytes without a zero unit");
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
}

void TestMessenger::sendBook() {
    std::u16string text = u"/b\r\n";
    for (const std::string& a : addresses_) text += Widen(a) + u"\r\n";
    // A lone "." closes the list, so an empty book is still a complete answer.
    text += u".\r\n";
    sendLine(text);
}

void TestMessenger::sendBody(int32_t id) {
    auto it = mail_.find(id);
    if (hostile_ == Hostile::Dead || it == mail_.end()) {
        sendLine(Widen("/r\r\n" + std::to_string(id) + "\r\nDEAD\r\n"));
        return;
    }
    Mail& m = it->second;
    // Sent ahead of the real answer, so the client meets a body it did not ask for first.
    if (hostile_ == Hostile::UnknownBodies) sendLine(u"/r\r\n987654\r\nTo: <a@x>\r\n\r\nnobody's\r\n.\r\n");
    // Line ends are changed in a copy; the stored mail keeps its own.
    std::string body = m.body;
    for (size_t p = 0; (p = body.find('\n', p)) != std::string::npos; p += 2)
        if (p == 0 || body[p - 1] != '\r') body.insert(p, "\r");
    sendLine(Widen("/r\r\n" + std::to_string(id) + "\r\nTo: " + m.to + "\r\nFrom: " + m.from + "\r\nDate: " + m.date +
                   "\r\nSubject: " + m.subject + "\r\n\r\n" + body + "\r\n.\r\n"));
    if (hostile_ == Hostile::ReplaceList) {
        // The same mail under other ids: windows that kept an index now point elsewhere.
        std::map<int32_t, Mail> moved;
        // Runs after the body went out under the id that was asked for. Mail 3 becomes 1003, and
        // 2003 after another body. The change is made in memory; the files keep their names.
        for (auto& [oldId, mail] : mail_) {
            Mail copy = mail;
            copy.id = oldId + 1000;
            moved[copy.id] = copy;
        }
        // Invalidates it and m, which point into the old map, so neither may be used below.
        mail_ = moved;
        sendList();
    }
}

void TestMessenger::sendPage(const std::string& url) {
    if (hostile_ == Hostile::DeepPage) {
        std::u16string page = u"/h\r\n";
        // The tags are never closed. With prefix and text the line has 30008 units, whatever link
        // was asked for.
        for (int i = 0; i < 10000; ++i) page += u"<b>";
        page += u"deep";
        sendLine(page);
        return;
    }
    const std::string name = PageName(url);
    const fs::path p = fs::path(options_.folder) / "pages" / (name + ".html");
    std::error_code ec;
    // A page without a file is answered with "/f " in place of "/h", so the client still gets a
    // reply.
    if (!fs::is_regular_file(p, ec)) {
        sendLine(u"/f ");
        return;
    }
    std::string page = ReadFile(p);
    while (!page.empty() && (page.back() == '\n' || page.back() == '\r')) page.pop_back();
    sendLine(u"/h\r\n" + Widen(page));
}

}  // namespace testmessenger
