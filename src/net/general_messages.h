// The general messages of the game phase: GeneralInfo (0xBF) with its walk keys (sub-commands 1
// and 2) and its help mail (3), QuestArrow (0xBA), the twelve editor messages (read and dropped:
// this client has no editor mode), and SystemInfoEqual, by which the login road decides whether
// this machine's SystemInfo (0xA4) must go out again. The bytes live here; the windows and the
// player act on them (charwin/spell_messages.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/message_dispatch.h"

constexpr uint8_t kGeneralInfo = 0xBF, kQuestArrow = 0xBA;
constexpr size_t kQuestArrowLength = 6;
constexpr uint16_t kGeneralWalkKeys = 1, kGeneralAddWalkKey = 2, kGeneralHelpMail = 3;
constexpr size_t kWalkKeysLength = 25, kAddWalkKeyLength = 9;
constexpr size_t kHelpMailTextWidth = 32;
constexpr size_t kSystemInfoLength = 149;

// The editor messages' ids, in the order of their table.
constexpr uint8_t kEditorIds[] = {0x5C, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x57, 0x92, 0x94};

// A help mail of 0xBF 3: each text a bounded copy (the first three end at 32 bytes, their zero or
// the message's end; the body at its zero or the end).
struct HelpMail {
    std::string address, name, subject, body;
};

// Where a help mail goes. Sending a server's text to a server's address in the player's name
// needs the player's consent, so the default only logs the mail and sends nothing; the messenger
// installs the sink that asks.
class HelpMailSink {
  public:
    virtual ~HelpMailSink() = default;
    virtual void HelpMailArrived(const HelpMail& mail);
};
void SetHelpMailSink(HelpMailSink* sink);  // null: the default
HelpMailSink& HelpMails();

struct GeneralInfoFields {
    uint16_t sub = 0;
    uint32_t keys[5] = {};  // sub 1: five keys; sub 2: keys[0]
    HelpMail mail;  // sub 3
};
// False (logged) when the sub-command lacks its fields: 1 needs 25 bytes, 2 needs 9, 3 needs its
// header and the address at least. Unknown sub-commands decode with only `sub` set.
bool DecodeGeneralInfo(MessageView message, GeneralInfoFields& out);

struct QuestArrowFields {
    uint8_t active = 0;
    uint16_t x = 0, y = 0;
};
bool DecodeQuestArrow(MessageView message, QuestArrowFields& out);

// The editor messages' handlers: each message is taken and dropped, nothing changes.
void InstallEditorMessages();
void HandleEditorMessage(MessageView message, CClientSock& connection);

// Two 149-byte SystemInfo records (as buildSystemInfo writes them) describe the same machine: the
// processor type, the clock within a quarter (of the high bytes), the memory, the largest disk
// and the time-zone bias, and the four texts. The processor count is not compared.
bool SystemInfoEqual(const uint8_t* a, const uint8_t* b);
