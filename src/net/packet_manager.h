// PacketManager: the message writer and the reader's getters, the builders of every client
// message, and the module's start-up.
//
// Builders write into a buffer of the caller and return the message's length, ready for
// CClientSock::sendPacket, or 0 when it does not fit (nothing is ever written past capacity).
// Every multi-byte field is big-endian, bytes 1-2 of a variable message included: the writer
// keeps them equal to the write cursor in wire order, so nothing converts them before sending.
// A builder of a fixed id writes exactly its id's table length.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message_dispatch.h"
#include "net/target_request.h"

struct HardwareProfile;

namespace PacketManager {

// ---- writer ----------------------------------------------------------------------------------

// A message under construction in a buffer of the caller. The cursor is kept here for both kinds
// of id (so two messages may be built at once); for a variable id bytes 1-2 mirror it.
struct MessageBuffer {
    MessageBuffer(uint8_t* data_, size_t capacity_) : data(data_), capacity(data_ ? capacity_ : 0) {}
    uint8_t* data;
    size_t capacity;
    size_t cursor = 0;
    bool overflow = false;  // a write did not fit (or the message cannot be built)
};

// Byte 0 = id; cursor = 3 for a variable id, else 1. An id without a length-table row, or a
// buffer too small for the header, marks the message as failed.
bool beginMessage(MessageBuffer& buffer, uint8_t id);
// Write at the cursor (big-endian) and advance it; each returns the new cursor. A write that
// would pass the capacity (or 65,535 bytes) writes nothing and marks the message as failed.
size_t putByte(MessageBuffer& buffer, uint8_t value);
size_t putShort(MessageBuffer& buffer, uint16_t value);
size_t putLong(MessageBuffer& buffer, uint32_t value);
size_t putBytes(MessageBuffer& buffer, const void* source, size_t count);
size_t putZeros(MessageBuffer& buffer, size_t count);
// A fixed-width 8-bit text field: text (null = empty) cut at width, zero-padded.
size_t putText(MessageBuffer& buffer, const char* text, size_t width);
// A zero-terminated 8-bit text of length bytes, followed by its zero.
size_t putString(MessageBuffer& buffer, const char* text, size_t length);
// Move the cursor (back to patch a count, or forward); below the header or past the capacity
// marks the message as failed.
bool setWriteCursor(MessageBuffer& buffer, size_t value);
size_t getWriteCursor(const MessageBuffer& buffer);
// 3 for a variable id, else 1.
size_t headerSize(uint8_t id);
size_t headerSize(const MessageBuffer& buffer);
// The length to send: the cursor, or 0 when any write failed.
size_t messageLength(const MessageBuffer& buffer);

// ---- reader ----------------------------------------------------------------------------------
// Read at header size + position of message (big-endian) and advance position; a read past the
// message yields 0 (a null pointer for getBytes), leaves position alone and returns false.
bool getByte(MessageView message, size_t& position, uint8_t& out);
bool getShort(MessageView message, size_t& position, uint16_t& out);
bool getLong(MessageView message, size_t& position, uint32_t& out);
// No copy: out points at the field inside the message.
bool getBytes(MessageView message, size_t& position, const uint8_t*& out, size_t count);

// ---- module ----------------------------------------------------------------------------------

// Only logs its start: the ignored ids are in the handler table from the beginning, and every
// subsystem installs its own handlers at its start-up.
void startup();

// ---- ids of the client messages ---------------------------------------------------------------
constexpr uint8_t kCreateCharacter = 0x00;
constexpr uint8_t kDisconnect = 0x01;
constexpr uint8_t kWalk = 0x02;
constexpr uint8_t kAsciiSpeechRequest = 0x03;
constexpr uint8_t kAttack = 0x05;
constexpr uint8_t kUseObject = 0x06;
constexpr uint8_t kLiftItem = 0x07;
constexpr uint8_t kDropItem = 0x08;
constexpr uint8_t kClickObject = 0x09;
constexpr uint8_t kTextCommand = 0x12;
constexpr uint8_t kEquipRequest = 0x13;
constexpr uint8_t kMoveAck = 0x22;
constexpr uint8_t kDeathStatus = 0x2C;
constexpr uint8_t kPauseResume = 0x33;
constexpr uint8_t kStatusRequest = 0x34;
constexpr uint8_t kSkills = 0x3A;
constexpr uint8_t kBuyItems = 0x3B;
constexpr uint8_t kMapPin = 0x56;
constexpr uint8_t kPlayCharacter = 0x5D;
constexpr uint8_t kBookPages = 0x66;
constexpr uint8_t kTarget = 0x6C;
constexpr uint8_t kSecureTrade = 0x6F;
constexpr uint8_t kBulletinBoard = 0x71;
constexpr uint8_t kWarMode = 0x72;
constexpr uint8_t kPing = 0x73;
constexpr uint8_t kRenameMobile = 0x75;
constexpr uint8_t kMenuChoice = 0x7D;
constexpr uint8_t kAccountLogin = 0x80;
constexpr uint8_t kDeleteCharacter = 0x83;
constexpr uint8_t kGameLogin = 0x91;
constexpr uint8_t kBookHeader = 0x93;
constexpr uint8_t kDye = 0x95;
constexpr uint8_t kMobileName = 0x98;
constexpr uint8_t kAsciiPrompt = 0x9A;
constexpr uint8_t kHelpRequest = 0x9B;
constexpr uint8_t kSellItems = 0x9F;
constexpr uint8_t kSelectServer = 0xA0;
constexpr uint8_t kSystemInfo = 0xA4;
constexpr uint8_t kTipRequest = 0xA7;
constexpr uint8_t kTextEntryReply = 0xAC;
constexpr uint8_t kGumpReply = 0xB1;
constexpr uint8_t kGreetingCard = 0xBB;
constexpr uint8_t kClientVersion = 0xBD;
constexpr uint8_t kAssistVersion = 0xBE;
constexpr uint8_t kUnicodePrompt = 0xC2;
constexpr uint8_t kUnicodeSpeechRequest = 0xAD;

// Field widths shared by several messages.
constexpr size_t kNameWidth = 30;  // account, password and character names
constexpr size_t kBookTitleWidth = 60;
constexpr size_t kHelpTextWidth = 256;
constexpr uint32_t kUnusedKey = 0xEDEDEDED;

// ---- values the builders take from other modules' state -------------------------------------

// The target cursor of the last target request (net/target_request.h): buildTarget reads its
// cursor id and flag.

// The choices of the character-creation windows.
struct CharacterCreation {
    const char* name = nullptr;
    uint8_t sex = 0;  // 0 male, 1 female
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skills[3] = {}, skillValues[3] = {};
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, facialHairStyle = 0, facialHairHue = 0;
    uint16_t serverId = 0;  // only its low byte is sent
    uint8_t startingCity = 0;
    uint32_t slot = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
};

struct BoughtItem {
    uint8_t layer;
    uint32_t serial;
    uint16_t amount;
};
struct SoldItem {
    uint32_t serial;
    uint16_t amount;
};

// A bulletin-board post as the post window holds it.
struct BulletinPost {
    uint32_t boardSerial = 0;  // 0 when the window has no board
    uint32_t replyTo = 0;  // 0 for a new thread
    const char* subject = nullptr;
    const char* const* lines = nullptr;
    size_t lineCount = 0;
};

// ---- builders: login phase ---------------------------------------------------------------------
// Texts are zero-terminated (null = empty). Secrets in them are never logged.
size_t buildAccountLogin(uint8_t* buffer, size_t capacity, const char* account, const char* password, uint8_t keyByte);
size_t buildSelectServer(uint8_t* buffer, size_t capacity, uint16_t serverId);
size_t buildGameLogin(uint8_t* buffer, size_t capacity, uint32_t key, const char* account, const char* password);
// languageCode: the user's 3-letter code; localAddress: the connection's own IPv4 address.
size_t buildPlayCharacter(uint8_t* buffer, size_t capacity, const char* name, const char* password, uint32_t slot,
                          const char* languageCode, uint32_t localAddress);
size_t buildCreateCharacter(uint8_t* buffer, size_t capacity, const CharacterCreation& c, const char* languageCode,
                            uint32_t localAddress);
size_t buildDeleteCharacter(uint8_t* buffer, size_t capacity, uint32_t slot, const char* password,
                            uint32_t localAddress);
size_t buildSystemInfo(uint8_t* buffer, size_t capacity, const HardwareProfile& profile);
// The profile gathered at this moment.
size_t buildSystemInfo(uint8_t* buffer, size_t capacity);
size_t buildDisconnect(uint8_t* buffer, size_t capacity);
size_t buildClientVersion(uint8_t* buffer, size_t capacity, const char* version);
size_t buildAssistVersion(uint8_t* buffer, size_t capacity, uint32_t echoed, const char* version);

// ---- builders: game phase, fixed length ----------------------------------------------------------
// sequence goes out as given: 0 is the first request after a reset, then 1 to 255.
size_t buildWalk(uint8_t* buffer, size_t capacity, uint8_t direction, uint8_t sequence, uint32_t key);
size_t buildAttack(uint8_t* buffer, size_t capacity, uint32_t serial);
size_t buildUseObject(uint8_t* buffer, size_t capacity, uint32_t serial);
size_t buildLiftItem(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t amount);
size_t buildDropItem(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t x, uint16_t y, uint8_t z,
                     uint32_t container);
size_t buildClickObject(uint8_t* buffer, size_t capacity, uint32_t serial);
size_t buildEquipRequest(uint8_t* buffer, size_t capacity, uint32_t item, uint8_t layer, uint32_t wearer);
size_t buildMoveAck(uint8_t* buffer, size_t capacity);
size_t buildDeathStatus(uint8_t* buffer, size_t capacity, uint8_t choice);
size_t buildStatusRequest(uint8_t* buffer, size_t capacity, uint8_t type, uint32_t serial);
// x and y are window coordinates; the message carries x - 24 and y - 31 (wrapping in 16 bits).
size_t buildMapPin(uint8_t* buffer, size_t capacity, uint32_t map, uint8_t command, uint8_t pin, uint16_t x,
                   uint16_t y);
size_t buildWarMode(uint8_t* buffer, size_t capacity, uint8_t warMode, uint8_t style1, uint8_t style2, uint8_t style3);
size_t buildPing(uint8_t* buffer, size_t capacity, uint8_t value);
size_t buildRenameMobile(uint8_t* buffer, size_t capacity, uint32_t serial, const char* name);
size_t buildMenuChoice(uint8_t* buffer, size_t capacity, uint32_t owner, uint16_t menu, uint16_t index,
                       uint16_t graphic, uint16_t hue);
// title: the book window's 60-byte title buffer, sent as it is.
size_t buildBookHeader(uint8_t* buffer, size_t capacity, uint32_t book, const uint8_t (&title)[kBookTitleWidth],
                       const char* author);
size_t buildDye(uint8_t* buffer, size_t capacity, uint32_t tub, uint16_t graphic, uint16_t hue);
size_t buildHelpRequest(uint8_t* buffer, size_t capacity, uint8_t type, const char* text);
size_t buildTipRequest(uint8_t* buffer, size_t capacity, uint16_t tip, uint8_t direction);
size_t buildGreetingCard(uint8_t* buffer, size_t capacity, uint32_t serial);
// The cursor id and flag come from CurrentTargetRequest().
size_t buildTarget(uint8_t* buffer, size_t capacity, uint8_t type, uint32_t serial, uint16_t x, uint16_t y, uint16_t z,
                   uint16_t graphic);

// ---- builders: game phase, variable length -----------------------------------------------------
// text of textLength bytes (without terminator); type 2 (emote) takes the emote hue and font.
size_t buildAsciiSpeechRequest(uint8_t* buffer, size_t capacity, const char* text, size_t textLength, uint8_t type);
size_t buildTextCommand(uint8_t* buffer, size_t capacity, uint8_t type, const char* text, size_t textLength);
size_t buildSkills(uint8_t* buffer, size_t capacity, uint16_t skill, uint8_t lock);
size_t buildBuyItems(uint8_t* buffer, size_t capacity, uint32_t vendor, uint8_t flag, const BoughtItem* items,
                     size_t count);
size_t buildBookPagesRequest(uint8_t* buffer, size_t capacity, uint32_t book, uint16_t page);
// At most 20 lines of at most 80 bytes each are sent (longer lines are cut).
size_t buildBookPages(uint8_t* buffer, size_t capacity, uint32_t book, uint16_t page, const char* const* lines,
                      size_t lineCount);
size_t buildSecureTrade(uint8_t* buffer, size_t capacity, uint8_t action, uint32_t value1, uint32_t value2,
                        uint32_t value3);
size_t buildBulletinBoardRequest(uint8_t* buffer, size_t capacity, uint8_t subCommand, uint32_t board,
                                 uint32_t message);
// Subject and lines are cut to 254 bytes so that their length byte (which counts the zero) holds.
size_t buildBulletinBoardPost(uint8_t* buffer, size_t capacity, uint8_t subCommand, const BulletinPost& post);
size_t buildMobileName(uint8_t* buffer, size_t capacity, uint32_t serial);
size_t buildAsciiPrompt(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t promptId, uint32_t type,
                        const char* text);
size_t buildSellItems(uint8_t* buffer, size_t capacity, uint32_t vendor, const SoldItem* items, size_t count);
size_t buildTextEntryReply(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t type, uint8_t answer,
                           const char* text);
// 0xB1, the answer of a server layout window: the switches that are on, then the entry fields,
// each cut to kGumpReplyEntryUnits units. An entry that would take the message past 65,535 bytes
// is left out with every one after it; entriesWritten (when not null) says how many went in.
constexpr size_t kGumpReplyEntryUnits = 239;
struct GumpReplyEntry {
    uint16_t id = 0;
    const char16_t* text = nullptr;
    size_t units = 0;
};
size_t buildGumpReply(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t gumpId, uint32_t button,
                      const uint32_t* switches, size_t switchCount, const GumpReplyEntry* entries, size_t entryCount,
                      size_t* entriesWritten);
// language: the 4-byte language identifier (three letters and a zero); text goes in the client's
// own (little-endian) unit order, without a terminator.
size_t buildUnicodePrompt(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t promptId, uint32_t type,
                          const char* language, const char16_t* text, size_t units);
// 0xAD: type 2 (emote) takes the emote hue and font; the units go big-endian with a zero unit
// after them. language: the 4-byte language identifier.
size_t buildUnicodeSpeechRequest(uint8_t* buffer, size_t capacity, uint8_t type, const char* language,
                                 const char16_t* text, size_t units);

// The target replies (sendTargetObject, sendTargetCancel) are in world/target_messages.h.

}  // namespace PacketManager
