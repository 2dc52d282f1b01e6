// The test server's speech: it reads what the client says (0x03, 0xAD), its text commands (0x12),
// its prompt replies (0x9A, 0xC2) and tip requests (0xA7), echoes speech back from the player, and
// lets the mobile by the player and the shard itself talk in every form the client shows.
//
// Typed lines the server acts on (any other line is only echoed):
//   a line with "hello"  the speaker answers: 0xAE "deu", 0x1C in font 6 and hue 1150, 0xAE "jpn"
//                        and 0xAE "kor" (its fourth bark pushes out the first), then the shard's
//                        lines: 0x1C type 1 and 0xAE type 0 from 0xFFFFFFFF, 0xC1 500000
//   "label"              0x1C type 6 of the speaker (the "You see: " line)
//   "replace"            0x1C type 7 of the speaker (its earlier barks replaced)
//   "persist"            0x1C type 10 of the speaker (a bark that stays)
//   "localized"          0xC1 of 500000, 500002 (deu falls back to enu), 500003 (1023 characters),
//                        500004 (1024: an error text), 500050 (none), 1002003
//   "prompt" | "uprompt" the speaker asks (0x1C), then 0x9A | 0xC2; the reply is checked against
//                        the prompt's serial, id and kind
//   "tip" | "notice"     0xA6 of a tip | of a notice (a tip request 0xA7 after a tip is answered by
//                        the next tip; the one of the world's entry, before any, is only logged)
//   "web" | "badweb"     0xA5 of an http address | of addresses the client must refuse
//   "hostile"            cut, unterminated, over-long and control-laden messages of each kind
//   "burst"              1,000 lines from the speaker in one write
// Every message read and sent goes to the log with its decoded fields. Single-threaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

struct ShardSpeaker {
    uint32_t serial = 0;
    uint16_t body = 0;
    std::string name;
};

class ShardSpeech {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    ShardSpeech(ShardSpeaker player, ShardSpeaker speaker);

    // True when the message is one of the speech ids (then out and log hold the answers and lines).
    bool Receive(const uint8_t* data, size_t size, std::vector<Message>& out, Log& log);

    // What a command sends, for tests and for a world that says things of its own.
    std::vector<Message> Answer(const std::string& text, Log& log);

    // The prompt the client has not answered yet (id 0: none).
    uint32_t pendingPromptId() const { return promptId_; }
    int32_t goodReplies() const { return goodReplies_; }
    int32_t badReplies() const { return badReplies_; }

    // Builders of the server's speech messages (bounded fields as the client reads them).
    static Message AsciiSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                               const std::string& name, const std::string& text);
    static Message UnicodeSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                                 const std::string& language, const std::string& name, const std::u16string& text);
    static Message Localized(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                             uint32_t number, const std::string& name);
    static Message AsciiPrompt(uint32_t serial, uint32_t id, const std::string& text);
    static Message UnicodePrompt(uint32_t serial, uint32_t id, const std::u16string& text);
    static Message Tip(uint8_t kind, uint32_t number, const std::string& text);
    static Message WebPage(const std::string& address);
    // The hostile set of "hostile".
    static std::vector<Message> HostileMessages(uint32_t speaker);

  private:
    void replyToPrompt(uint8_t id, const std::vector<uint8_t>& bytes, Log& log);

    ShardSpeaker player_, speaker_;
    uint32_t promptSerial_ = 0, promptId_ = 0, nextPromptId_ = 1;
    bool promptUnicode_ = false;
    int32_t goodReplies_ = 0, badReplies_ = 0;
    uint32_t nextTip_ = 1;
    bool tipShown_ = false;  // a tip went out: its window's buttons ask for the next one
};

// The fields of a server speech message in words, for logs and tests ("" for another id).
std::string DescribeServerSpeech(const std::vector<uint8_t>& bytes);

}  // namespace testshard
