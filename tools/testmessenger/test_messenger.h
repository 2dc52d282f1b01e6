// A stand-in for the local messenger program: it listens on a loopback port, keeps a mail store
// in a folder (a file per mail under mail/, addresses.txt of address lines, pages/ of web pages,
// script.txt of timed lines and hostile modes) and answers every command line of the client's
// link. Its first line to a client is the token it was given; every line it reads or writes is
// logged decoded. It is polled (by its program's loop or by a test) and never blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/tcp_socket.h"

namespace testmessenger {

// UTF-16 little-endian lines, each ended by a zero unit.
class LineCodec {
  public:
    static constexpr size_t kMaxLineBytes = 256 * 1024;
    void feed(const uint8_t* data, size_t size, std::vector<std::u16string>& lines);
    static std::vector<uint8_t> Encode(const std::u16string& line, bool terminated = true);

  private:
    std::vector<uint8_t> buffer_;
};

std::u16string Widen(const std::string& s);
std::string Narrow(const std::u16string& s);  // units above 0x7F as '?'

enum class Hostile {
    None,
    LongLine,  // a 70,000-byte line after each list
    Unterminated,  // 64 KiB without a zero unit after the first list
    ManyRecords,  // lists of 2,000 records after the store's own (ids from 100001), about 480 KB a line
    LongFields,  // fields of 300 units
    BadDates,  // dates and zones that do not parse
    DeepPage,  // pages nested 10,000 deep
    UnknownBodies,  // bodies for ids no list had
    Dead,  // every body answer is DEAD
    ReplaceList,  // after each body a new list with other ids
};
bool ParseHostile(const std::string& word, Hostile& mode);

struct Options {
    uint16_t port = 0;  // 0: any free port
    std::string folder;  // the store (created when missing)
    std::string user;  // the -U: address, "id@host"
    int32_t language = 8818;
    bool quiet = false;  // -Q:
    std::string password;  // from standard input; never logged
    std::string token;  // the first line sent to a client
};

// The program's argument vector: "-U:id@host", "-O:port", "-D:language", optional "-Q:". A
// password argument ("-P:") is refused: it would stand where every local user can read it.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

struct Mail {
    int32_t id = 0;
    std::string to, from, date, subject;  // header values as stored (8-bit)
    int read = 0;
    std::string body;
};

class TestMessenger {
  public:
    bool start(const Options& options);
    uint16_t port() const { return listener_.port(); }
    const std::string& error() const { return error_; }
    // Accepts a client, reads its lines and answers, runs the script; elapsedMs since start.
    void poll(uint32_t elapsedMs);
    bool clientConnected() const { return client_.isOpen(); }

    // Every line read, decoded; every log line ("< " read, "> " written).
    const std::vector<std::u16string>& received() const { return received_; }
    const std::vector<std::string>& log() const { return log_; }
    const std::map<int32_t, Mail>& mail() const { return mail_; }
    Hostile hostile() const { return hostile_; }
    void setHostile(Hostile h) { hostile_ = h; }

    // The store's files (the forge writes the same forms).
    static std::string FormatMail(const Mail& m);
    static bool ParseMail(const std::string& text, Mail& m);

    // Sends one line now (tests).
    void sendLine(const std::u16string& line);
    // The token and password of a launch that comes after start (tests: the fake launcher).
    void setLaunch(const std::string& password, const std::string& token) {
        options_.password = password;
        options_.token = token;
    }
    const Options& options() const { return options_; }

  private:
    void load();
    void saveMail(const Mail& m);
    void saveAddresses();
    void handle(const std::u16string& line);
    void sendList();
    void sendBook();
    void sendBody(int32_t id);
    void sendPage(const std::string& url);
    void flush();
    void note(const std::string& line);
    std::string ownAddress() const;

    Options options_;
    platform::TcpListener listener_;
    platform::TcpSocket client_;
    LineCodec codec_;
    std::vector<uint8_t> out_;
    std::vector<std::u16string> received_;
    std::vector<std::string> log_;
    std::string error_;
    std::map<int32_t, Mail> mail_;
    std::vector<std::string> addresses_;
    int32_t nextId_ = 1;
    Hostile hostile_ = Hostile::None;
    bool sentUnterminated_ = false;
    bool inGMChat_ = false;
    struct Timed {
        uint32_t atMs = 0;
        std::string line;
        bool sent = false;
    };
    std::vector<Timed> script_;
    uint32_t connectedAt_ = 0;
    uint32_t now_ = 0;
};

}  // namespace testmessenger
