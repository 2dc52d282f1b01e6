// The test server's conference chat: it reads the client's chat name (0xB5) and typed chat
// commands (0xB3), and answers with numbered chat messages (0xB2) and chat text (0xB3) in every
// form the client shows. Single-threaded; each decision and message goes to the log decoded.
//
//   0xB5, empty name        1003 (the client asks for a chat name)
//   0xB5 with a name        1005 (open), conferences "Lobby" (no password) and "Secret"
//                           (password "sesame"), 1009 "Lobby", the users "0" + own name, "1Op",
//                           "2Mute", "0Guest", lines 37 and 38 in "enu" and "deu", 0xB3 kinds 1-5
//   letter a                echoed as 38 from the user; these lines do more:
//     "systems"             numbers 1-36, 40, 41, 0 and 999 with two arguments each; "few":
//                           10, 40 and 41
//     "alert"               39 from Guest, 1500 ms later (time to minimise the window)
//     "close"               1004; "reopen": a second 1005 under the name "Again"
//     "translate"           38 from Guest in "deu" (for the translation link)
//     "hostile"             unterminated, 5,000-unit, cut and empty-argument messages, ten 1003,
//                           a 0xB7 of six bytes and one of an unknown serial
//   letter b                join: "NAME" then the password; a wrong password is refused (4)
//   letter c                a new conference: NAME or NAME{PASSWORD}; 1000, then joined
//   letter X                the user left chat (logged)
// Other letters are logged and answered by a system line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

class ShardChat {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    // True when the message is one of the chat's ids (then out and log hold answers and lines).
    bool Receive(const uint8_t* data, size_t size, uint32_t now, std::vector<Message>& out, Log& log);
    // What is due at time now (the delayed alert).
    void Tick(uint32_t now, std::vector<Message>& out, Log& log);

    const std::u16string& name() const { return name_; }
    int32_t leaves() const { return leaves_; }

    static Message ChatMessage(uint16_t number, const char* language, const std::u16string& first,
                               const std::u16string& second);
    static Message ChatText(uint16_t kind, const std::u16string& text);
    // The popup help of an object (0xB7): serial, text, zero.
    static Message PopupHelp(uint32_t serial, const std::u16string& text);
    // Including a 0xB7 of six bytes and one of an unknown serial.
    static std::vector<Message> HostileMessages();

  private:
    void open(std::vector<Message>& out);
    void join(const std::u16string& conference, std::vector<Message>& out);
    void command(char16_t letter, const std::u16string& argument, uint32_t now, std::vector<Message>& out, Log& log);

    struct Conference {
        std::u16string name, password;
    };
    std::vector<Conference> conferences_{{u"Lobby", u""}, {u"Secret", u"sesame"}};
    std::u16string name_;
    uint32_t alertAt_ = 0;
    bool alertPending_ = false;
    int32_t leaves_ = 0;
};

// The fields of a chat message in words, for logs ("" for another id).
std::string DescribeChatMessage(const uint8_t* data, size_t size);

}  // namespace testshard
