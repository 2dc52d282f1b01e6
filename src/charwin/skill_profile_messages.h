// The server messages of the skills, profile and sign windows and what the program installs for
// those windows: Skills 0x3A (the skill names, one skill, the player's list, another's list),
// Profile 0xB8 and TextGump 0x8B, the focus clean-ups of the skills and profile windows, and the
// first read of the skill groups. Each handler reads through MessageReader, never past the
// message: lists end at their terminator or the message's end and take at most 50 entries.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

namespace SkillMessageIds {
constexpr uint8_t kSkills = 0x3A;
constexpr uint8_t kTextGump = 0x8B;
constexpr uint8_t kProfile = 0xB8;
constexpr uint8_t kNames = 0xFE, kOneSkill = 0xFF;
constexpr uint8_t kFullList = 0, kOthersList = 1;
}  // namespace SkillMessageIds

// Further skills windows of another's list open at most this many at a time; the oldest gives
// way to a new one.
constexpr int32_t kMaxOtherSkillGumps = 4;
// Signs of no object (serial 0) open anew each time; at most this many stand at once.
constexpr int32_t kMaxSignGumps = 8;
// Profiles of different characters stand side by side, at most this many.
constexpr int32_t kMaxProfileGumps = 8;

namespace PacketManager {
void handleSkills(MessageView message, CClientSock& connection);  // 0x3A
void handleTextGump(MessageView message, CClientSock& connection);  // 0x8B
}  // namespace PacketManager
void HandleProfile(MessageView message, CClientSock& connection);  // 0xB8

// How a single skill's change is told to the player (the text services, above these windows).
class SkillChangeReporter {
  public:
    virtual ~SkillChangeReporter() = default;
    virtual void Report(int32_t skill, int32_t oldValue, int32_t newValue) { (void)skill, (void)oldValue, (void)newValue; }
};
void SetSkillChangeReporter(SkillChangeReporter* reporter);  // null: nothing is told

// Installs the three handlers and the focus clean-ups, and reads the skill groups (the gump
// manager's start). Once at start-up, after the gump manager has started.
void InstallSkillAndProfileWindows();
