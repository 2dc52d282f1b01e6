/*
 * Writes client messages into a caller's buffer and reads single fields out of received ones. A
 * builder wraps the buffer in a MessageBuffer, lets beginMessage store the id, appends fields with
 * the put functions and returns messageLength. The cursor and the overflow flag are the state
 * shared by these steps: the first write that does not fit sets the flag, later writes then do
 * nothing, and the result is 0 instead of a partial length. Builders can therefore ignore what the
 * put functions return. On the reading side the caller's position is all that is kept between
 * calls.
 */
#include "net/packet_manager.h"

#include <algorithm>
#include <cstring>

#include "core/app/hardware_profile.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "net/client_sock.h"
#include "net/message_reader.h"
#include "net/packet_length_table.h"

namespace PacketManager {

// ---- writer ----------------------------------------------------------------------------------

namespace {
// The length field of a variable message is 16 bits wide, and so is every length on the wire.
constexpr size_t kMaxMessage = 0xFFFF;

// Takes the id from data[0], so the answer has meaning only once beginMessage has stored the id
// there.
bool isVariable(const MessageBuffer& b) { return b.capacity > 0 && IsVariableLength(b.data[0]); }

// Keeps the length field equal to the cursor after every change, so a variable message needs no
// closing step. A cursor of 300 (0x012C) is stored as 0x01, 0x2C. Fixed messages have payload in
// these bytes and are left alone.
void storeCursor(MessageBuffer& b) {
    if (isVariable(b)) {
        b.data[1] = static_cast<uint8_t>(b.cursor >> 8);
        b.data[2] = static_cast<uint8_t>(b.cursor);
    }
}

// Room for count more bytes at the cursor; otherwise the message is marked as failed.
bool reserve(MessageBuffer& b, size_t count) {
    // A cursor of 0 means that no message was begun successfully, since even the shortest header
    // puts it at 1. Once set, the flag stays until the next beginMessage.
    if (b.overflow || b.cursor == 0) {
        b.overflow = true;
        return false;
    }
    size_t limit = b.capacity < kMaxMessage ? b.capacity : kMaxMessage;
    // The cursor is kept at or below the limit, so this subtraction can not wrap, while cursor +
    // count could for a huge count.
    if (count > limit - b.cursor) {
        b.overflow = true;
        return false;
    }
    return true;
}

// The length of text, cut at width. The search stops at width, so a text that fills its field
// needs no zero: "abc" in a width of 30 gives 3, a text of 40 characters gives 30. Null counts as
// empty.
size_t textLength(const char* text, size_t width) {
    if (!text) return 0;
    const void* end = std::memchr(text, 0, width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : width;
}
}  // namespace

// Starts a message and clears what an earlier one left in the buffer's state. An id without a
// length in the table, or a buffer too small for the header, leaves the cursor at 0, which makes
// every later write fail.
bool beginMessage(MessageBuffer& buffer, uint8_t id) {
    buffer.cursor = 0;
    buffer.overflow = false;
    size_t header = headerSize(id);
    if (PacketLengthOf(id) == 0 || buffer.capacity < header) {
        buffer.overflow = true;
        return false;
    }
    // The id must be in place before storeCursor, which looks at it to decide whether there is a
    // length field to fill.
    buffer.data[0] = id;
    buffer.cursor = header;
    storeCursor(buffer);
    return true;
}

// The base of the other writers. It copies all count bytes or none, and returns the cursor, which
// has not moved on failure.
size_t putBytes(MessageBuffer& buffer, const void* source, size_t count) {
    if (!reserve(buffer, count)) return buffer.cursor;
    // memcpy must not be given a null source even for 0 bytes, and putString passes one for a null
    // text.
    if (count) std::memcpy(buffer.data + buffer.cursor, source, count);
    buffer.cursor += count;
    storeCursor(buffer);
    return buffer.cursor;
}

size_t putZeros(MessageBuffer& buffer, size_t count) {
    if (!reserve(buffer, count)) return buffer.cursor;
    std::memset(buffer.data + buffer.cursor, 0, count);
    buffer.cursor += count;
    storeCursor(buffer);
    return buffer.cursor;
}

size_t putByte(MessageBuffer& buffer, uint8_t value) { return putBytes(buffer, &value, 1); }

size_t putShort(MessageBuffer& buffer, uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return putBytes(buffer, b, 2);
}

size_t putLong(MessageBuffer& buffer, uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return putBytes(buffer, b, 4);
}

// Writes a field of exactly width bytes: the text, then zeros. A text of width characters or more
// fills the field and has no zero after it.
size_t putText(MessageBuffer& buffer, const char* text, size_t width) {
    // Room for the whole field is checked first, so a field that does not fit leaves no
    // half-written text behind.
    if (!reserve(buffer, width)) return buffer.cursor;
    size_t n = textLength(text, width);
    putBytes(buffer, text, n);
    return putZeros(buffer, width - n);
}

// Writes length bytes of text and a closing zero. The bytes are not searched for a zero, so length
// must not exceed what text holds.
size_t putString(MessageBuffer& buffer, const char* text, size_t length) {
    // SIZE_MAX is refused by itself because length + 1 would wrap to 0 and pass the check for
    // room.
    if (length == SIZE_MAX || !reserve(buffer, length + 1)) return buffer.cursor;
    // A null text becomes the closing zero alone, although the room was checked for the length
    // that was asked for.
    if (!text) length = 0;
    putBytes(buffer, text, length);
    return putByte(buffer, 0);
}

// Moves the cursor to fill in a field written earlier. The length field follows the cursor, so
// after going back the caller must return to the old end, or the message is cut off there.
bool setWriteCursor(MessageBuffer& buffer, size_t value) {
    size_t limit = buffer.capacity < kMaxMessage ? buffer.capacity : kMaxMessage;
    // A position inside the header is refused, since a write there would destroy the id or the
    // length field. A refused move fails the whole message.
    if (buffer.cursor == 0 || value < headerSize(buffer) || value > limit) {
        buffer.overflow = true;
        return false;
    }
    buffer.cursor = value;
    storeCursor(buffer);
    return true;
}

size_t getWriteCursor(const MessageBuffer& buffer) { return buffer.cursor; }

// An id without a row in the length table also gets 1, so this does not tell whether the id is
// known; beginMessage checks that separately.
size_t headerSize(uint8_t id) { return IsVariableLength(id) ? 3 : 1; }

// With a capacity of 0 there is no id byte to look at, so the shorter header is assumed.
size_t headerSize(const MessageBuffer& buffer) { return buffer.capacity ? headerSize(buffer.data[0]) : 1; }

// The number of bytes to send, or 0 for a failed message. A caller must take 0 as "nothing was
// built", whatever bytes the buffer holds.
size_t messageLength(const MessageBuffer& buffer) { return buffer.overflow ? 0 : buffer.cursor; }

// ---- reader ----------------------------------------------------------------------------------

namespace {
// Reads one field at position with a reader made for this call alone. Success moves position past
// the field, so calls can be chained; failure leaves position where it was and sets out to zero or
// null.
template <typename T, typename Read>
bool readAt(MessageView message, size_t& position, T& out, Read read) {
    MessageReader r(message);
    r.seek(position);
    T v = read(r);
    // One check after the read is enough, because the reader keeps its error flag; it also covers
    // a message that is empty or shorter than its header.
    if (r.error()) {
        out = T{};
        return false;
    }
    out = v;
    position = r.position();
    return true;
}
}  // namespace

bool getByte(MessageView message, size_t& position, uint8_t& out) {
    return readAt(message, position, out, [](MessageReader& r) { return r.getByte(); });
}
bool getShort(MessageView message, size_t& position, uint16_t& out) {
    return readAt(message, position, out, [](MessageReader& r) { return r.getShort(); });
}
bool getLong(MessageView message, size_t& position, uint32_t& out) {
    return readAt(message, position, out, [](MessageReader& r) { return r.getLong(); });
}
// On success out points into the message itself and is valid only as long as the message's bytes
// are.
bool getBytes(MessageView message, size_t& position, const uint8_t*& out, size_t count) {
    return readAt(message, position, out, [count](MessageReader& r) { return r.getBytes(count); });
}

// ---- module ----------------------------------------------------------------------------------

void startup() { MVReport::outputText("PacketManager::startup: begin.\n"); }

// ---- builders: login phase ---------------------------------------------------------------------

size_t buildAccountLogin(uint8_t* buffer, size_t capacity, const char* account, const char* password, uint8_t keyByte) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kAccountLogin);
    putText(m, account, kNameWidth);
    putText(m, password, kNameWidth);
    putByte(m, keyByte);
    return messageLength(m);
}

size_t buildSelectServer(uint8_t* buffer, size_t capacity, uint16_t serverId) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kSelectServer);
    putShort(m, serverId);
    return messageLength(m);
}

size_t buildGameLogin(uint8_t* buffer, size_t capacity, uint32_t key, const char* account, const char* password) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kGameLogin);
    putLong(m, key);
    putText(m, account, kNameWidth);
    putText(m, password, kNameWidth);
    return messageLength(m);
}

size_t buildPlayCharacter(uint8_t* buffer, size_t capacity, const char* name, const char* /*password: not sent*/,
                          uint32_t slot, const char* languageCode, uint32_t localAddress) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kPlayCharacter);
    // The message opens with this constant where other logins have a key; the slot is sent further
    // on, after the two text fields.
    putLong(m, kUnusedKey);
    putText(m, name, kNameWidth);
    putText(m, languageCode, kNameWidth);
    putLong(m, slot);
    putLong(m, localAddress);
    return messageLength(m);
}

size_t buildCreateCharacter(uint8_t* buffer, size_t capacity, const CharacterCreation& c, const char* languageCode,
                            uint32_t localAddress) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kCreateCharacter);
    putLong(m, kUnusedKey);
    putShort(m, 0xFFFF);
    putShort(m, 0xFFFF);
    putByte(m, 0);
    putText(m, c.name, kNameWidth);
    putText(m, languageCode, kNameWidth);
    putByte(m, c.sex);
    putByte(m, c.strength);
    putByte(m, c.dexterity);
    putByte(m, c.intelligence);
    // Each skill is followed directly by its value: the pairs are interleaved, not sent as two
    // lists.
    for (int i = 0; i < 3; ++i) {
        putByte(m, c.skills[i]);
        putByte(m, c.skillValues[i]);
    }
    putShort(m, c.skinHue);
    putShort(m, c.hairStyle);
    putShort(m, c.hairHue);
    // For sex 1 the facial hair style is forced to 0, whatever the caller chose. The hue after it
    // is still sent unchanged, so the layout stays the same.
    putShort(m, c.sex == 1 ? 0 : c.facialHairStyle);
    putShort(m, c.facialHairHue);
    // Only the low byte of the server id fits here: an id of 0x0102 would go out as 0x02.
    putByte(m, static_cast<uint8_t>(c.serverId));
    putByte(m, c.startingCity);
    putLong(m, c.slot);
    putLong(m, localAddress);
    putShort(m, c.shirtHue);
    putShort(m, c.pantsHue);
    return messageLength(m);
}

size_t buildDeleteCharacter(uint8_t* buffer, size_t capacity, uint32_t slot, const char* password,
                            uint32_t localAddress) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kDeleteCharacter);
    putText(m, password, kNameWidth);
    putLong(m, slot);
    putLong(m, localAddress);
    return messageLength(m);
}

// Writes the profile in a fixed layout. The four texts take 128 bytes and start at byte 5, which
// puts the memory size at byte 133. A text longer than 32 bytes is cut, so it can not shift what
// follows.
size_t buildSystemInfo(uint8_t* buffer, size_t capacity, const HardwareProfile& p) {
    constexpr size_t kTextWidth = 32;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kSystemInfo);
    putByte(m, p.processorType);
    // A clock above 750 is reported as 0: 750 is sent as it is, 751 is not.
    putShort(m, p.processorClock > 750 ? 0 : p.processorClock);
    putByte(m, p.processors);
    putText(m, p.videoCard1, kTextWidth);
    putText(m, p.videoCard2, kTextWidth);
    putText(m, p.modemManufacturer, kTextWidth);
    putText(m, p.modemModel, kTextWidth);
    putShort(m, p.totalRAMInMB);  // 133
    putShort(m, p.largestPartitionInMB);  // 135
    // The cast keeps the bits of a negative bias: -60 would go out as 0xFFFFFFC4.
    putLong(m, static_cast<uint32_t>(p.timeZoneBias));  // 137
    putLong(m, 0);
    putLong(m, 0);
    return messageLength(m);
}

// Gathers a new profile on each call. The overload above takes a ready one, so its bytes depend on
// the arguments alone.
size_t buildSystemInfo(uint8_t* buffer, size_t capacity) {
    HardwareProfile profile;
    GatherHardwareProfile(profile);
    return buildSystemInfo(buffer, capacity, profile);
}

size_t buildDisconnect(uint8_t* buffer, size_t capacity) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kDisconnect);
    putLong(m, 0xFFFFFFFF);
    return messageLength(m);
}

size_t buildClientVersion(uint8_t* buffer, size_t capacity, const char* version) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kClientVersion);
    // strlen must not see null, so a null version is given length 0 and goes out as its closing
    // zero.
    putString(m, version, version ? std::strlen(version) : 0);
    return messageLength(m);
}

size_t buildAssistVersion(uint8_t* buffer, size_t capacity, uint32_t echoed, const char* version) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kAssistVersion);
    putLong(m, echoed);
    putString(m, version, version ? std::strlen(version) : 0);
    return messageLength(m);
}

// ---- builders: game phase, fixed length ----------------------------------------------------------

namespace {
// The shared body of the messages that carry one serial and nothing else. beginMessage chooses the
// header by id, so it serves both kinds of message: 5 bytes for a fixed id, 7 for a variable one.
size_t serialOnly(uint8_t* buffer, size_t capacity, uint8_t id, uint32_t serial) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, id);
    putLong(m, serial);
    return messageLength(m);
}
}  // namespace

size_t buildWalk(uint8_t* buffer, size_t capacity, uint8_t direction, uint8_t sequence, uint32_t key) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kWalk);
    putByte(m, direction);
    putByte(m, sequence);
    putLong(m, key);
    return messageLength(m);
}

size_t buildAttack(uint8_t* buffer, size_t capacity, uint32_t serial) {
    return serialOnly(buffer, capacity, kAttack, serial);
}

size_t buildUseObject(uint8_t* buffer, size_t capacity, uint32_t serial) {
    return serialOnly(buffer, capacity, kUseObject, serial);
}

size_t buildLiftItem(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t amount) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kLiftItem);
    putLong(m, serial);
    putShort(m, amount);
    return messageLength(m);
}

size_t buildDropItem(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t x, uint16_t y, uint8_t z,
                     uint32_t container) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kDropItem);
    putLong(m, serial);
    putShort(m, x);
    putShort(m, y);
    putByte(m, z);
    putLong(m, container);
    return messageLength(m);
}

size_t buildClickObject(uint8_t* buffer, size_t capacity, uint32_t serial) {
    return serialOnly(buffer, capacity, kClickObject, serial);
}

size_t buildEquipRequest(uint8_t* buffer, size_t capacity, uint32_t item, uint8_t layer, uint32_t wearer) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kEquipRequest);
    putLong(m, item);
    putByte(m, layer);
    putLong(m, wearer);
    return messageLength(m);
}

size_t buildMoveAck(uint8_t* buffer, size_t capacity) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kMoveAck);
    putByte(m, 0);
    putByte(m, 0);
    return messageLength(m);
}

size_t buildDeathStatus(uint8_t* buffer, size_t capacity, uint8_t choice) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kDeathStatus);
    putByte(m, choice);
    return messageLength(m);
}

size_t buildStatusRequest(uint8_t* buffer, size_t capacity, uint8_t type, uint32_t serial) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kStatusRequest);
    // The constant comes before the type, so the serial starts four bytes later than it would in a
    // message without it.
    putLong(m, kUnusedKey);
    putByte(m, type);
    putLong(m, serial);
    return messageLength(m);
}

// The same bytes as the overload with int32_t coordinates, for callers that hold 16-bit ones.
size_t buildMapPin(uint8_t* buffer, size_t capacity, uint32_t map, uint8_t command, uint8_t pin, uint16_t x,
                   uint16_t y) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kMapPin);
    putLong(m, map);
    putByte(m, command);
    putByte(m, pin);
    // x is widened to int before the subtraction, and the cast then wraps a negative result: 20 -
    // 24 goes out as 0xFFFC.
    putShort(m, static_cast<uint16_t>(x - 24));
    putShort(m, static_cast<uint16_t>(y - 31));
    return messageLength(m);
}

size_t buildWarMode(uint8_t* buffer, size_t capacity, uint8_t warMode, uint8_t style1, uint8_t style2, uint8_t style3) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kWarMode);
    putByte(m, warMode);
    putByte(m, style1);
    putByte(m, style2);
    putByte(m, style3);
    return messageLength(m);
}

size_t buildPing(uint8_t* buffer, size_t capacity, uint8_t value) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kPing);
    putByte(m, value);
    return messageLength(m);
}

size_t buildRenameMobile(uint8_t* buffer, size_t capacity, uint32_t serial, const char* name) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kRenameMobile);
    putLong(m, serial);
    putText(m, name, kNameWidth);
    return messageLength(m);
}

size_t buildMenuChoice(uint8_t* buffer, size_t capacity, uint32_t owner, uint16_t menu, uint16_t index,
                       uint16_t graphic, uint16_t hue) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kMenuChoice);
    putLong(m, owner);
    putShort(m, menu);
    putShort(m, index);
    putShort(m, graphic);
    putShort(m, hue);
    return messageLength(m);
}

// The title is a reference to an array, so the compiler refuses one of another width. All its
// bytes are sent as they are, including those after a zero, while the author is cut at its first
// zero and padded.
size_t buildBookHeader(uint8_t* buffer, size_t capacity, uint32_t book, const uint8_t (&title)[kBookTitleWidth],
                       const char* author) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBookHeader);
    putLong(m, book);
    putByte(m, 0);
    putByte(m, 0);
    putShort(m, 0);
    putBytes(m, title, kBookTitleWidth);
    putText(m, author, kNameWidth);
    return messageLength(m);
}

size_t buildDye(uint8_t* buffer, size_t capacity, uint32_t tub, uint16_t graphic, uint16_t hue) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kDye);
    putLong(m, tub);
    putShort(m, graphic);
    putShort(m, hue);
    return messageLength(m);
}

size_t buildHelpRequest(uint8_t* buffer, size_t capacity, uint8_t type, const char* text) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kHelpRequest);
    putByte(m, type);
    putText(m, text, kHelpTextWidth);
    return messageLength(m);
}

size_t buildTipRequest(uint8_t* buffer, size_t capacity, uint16_t tip, uint8_t direction) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kTipRequest);
    putShort(m, tip);
    putByte(m, direction);
    return messageLength(m);
}

size_t buildGreetingCard(uint8_t* buffer, size_t capacity, uint32_t serial) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kGreetingCard);
    // The same serial fills both fields of the message.
    putLong(m, serial);
    putLong(m, serial);
    return messageLength(m);
}

size_t buildTarget(uint8_t* buffer, size_t capacity, uint8_t type, uint32_t serial, uint16_t x, uint16_t y, uint16_t z,
                   uint16_t graphic) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kTarget);
    putByte(m, type);
    // The cursor id and the flag are not parameters: they come from the target request stored at
    // this moment. The answer must be built before that request is replaced, or it would carry the
    // values of another one.
    putLong(m, CurrentTargetRequest().cursorId);
    putByte(m, CurrentTargetRequest().flag);
    putLong(m, serial);
    putShort(m, x);
    putShort(m, y);
    putShort(m, z);
    putShort(m, graphic);
    return messageLength(m);
}

// ---- builders: game phase, variable length -----------------------------------------------------

size_t buildAsciiSpeechRequest(uint8_t* buffer, size_t capacity, const char* text, size_t textLength, uint8_t type) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kAsciiSpeechRequest);
    putByte(m, type);
    // Type 2 alone uses the emote hue and font; all other types use the speech pair.
    bool emote = type == 2;
    putShort(m, emote ? g_playerSpeech.emoteHue : g_playerSpeech.speechHue);
    putShort(m, emote ? g_playerSpeech.emoteFont : g_playerSpeech.speechFont);
    putString(m, text, textLength);
    return messageLength(m);
}

size_t buildTextCommand(uint8_t* buffer, size_t capacity, uint8_t type, const char* text, size_t textLength) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kTextCommand);
    putByte(m, type);
    putString(m, text, textLength);
    return messageLength(m);
}

size_t buildSkills(uint8_t* buffer, size_t capacity, uint16_t skill, uint8_t lock) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kSkills);
    putShort(m, skill);
    putByte(m, lock);
    return messageLength(m);
}

size_t buildBuyItems(uint8_t* buffer, size_t capacity, uint32_t vendor, uint8_t flag, const BoughtItem* items,
                     size_t count) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBuyItems);
    putLong(m, vendor);
    putByte(m, flag);
    // Each item takes 7 bytes, so two items make a message of 3 + 5 + 14 = 22 bytes. The message
    // has no count field: its length tells where the list ends. Null items give an empty list, and
    // the loop stops at the first item that does not fit.
    for (size_t i = 0; items && i < count && !m.overflow; ++i) {
        putByte(m, items[i].layer);
        putLong(m, items[i].serial);
        putShort(m, items[i].amount);
    }
    return messageLength(m);
}

size_t buildBookPagesRequest(uint8_t* buffer, size_t capacity, uint32_t book, uint16_t page) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBookPages);
    putLong(m, book);
    putShort(m, 1);
    putShort(m, page);
    // The request has the layout of buildBookPages, with 0xFFFF where that one puts its line
    // count. A real count is at most 20, so the two can not be confused.
    putShort(m, 0xFFFF);
    return messageLength(m);
}

// Sends the lines of one page, each with its closing zero. Lines after the twentieth are dropped
// and longer lines are cut without a failure: a line of 100 characters takes 81 bytes.
size_t buildBookPages(uint8_t* buffer, size_t capacity, uint32_t book, uint16_t page, const char* const* lines,
                      size_t lineCount) {
    constexpr size_t kMaxLines = 20, kLineWidth = 80;
    if (!lines) lineCount = 0;
    if (lineCount > kMaxLines) lineCount = kMaxLines;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBookPages);
    putLong(m, book);
    putShort(m, 1);
    putShort(m, page);
    putShort(m, static_cast<uint16_t>(lineCount));
    // A null entry in lines is sent as an empty line, so the count written before stays true.
    for (size_t i = 0; i < lineCount; ++i) putString(m, lines[i], textLength(lines[i], kLineWidth));
    return messageLength(m);
}

size_t buildSecureTrade(uint8_t* buffer, size_t capacity, uint8_t action, uint32_t value1, uint32_t value2,
                        uint32_t value3) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kSecureTrade);
    putByte(m, action);
    putLong(m, value1);
    putLong(m, value2);
    putLong(m, value3);
    // This zero byte closes the message for every action; no text follows it.
    putByte(m, 0);
    return messageLength(m);
}

size_t buildBulletinBoardRequest(uint8_t* buffer, size_t capacity, uint8_t subCommand, uint32_t board,
                                 uint32_t message) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBulletinBoard);
    putByte(m, subCommand);
    putLong(m, board);
    putLong(m, message);
    return messageLength(m);
}

size_t buildBulletinBoardPost(uint8_t* buffer, size_t capacity, uint8_t subCommand, const BulletinPost& post) {
    // A length byte counts the text and its zero, so a text may hold 254 bytes at most.
    constexpr size_t kMaxText = 254;
    // "abc" is sent as 4, the three letters and a zero. A null or empty text is sent as 1 and a
    // zero, so the length byte is never 0.
    auto putCounted = [](MessageBuffer& m, const char* text) {
        size_t n = textLength(text, kMaxText);
        putByte(m, static_cast<uint8_t>(n + 1));
        putString(m, text, n);
    };
    size_t lineCount = post.lines ? post.lineCount : 0;
    // The count is a single byte, so lines after the 255th are dropped. The cap must come before
    // the count is written, or the count and the lines sent would disagree.
    if (lineCount > 255) lineCount = 255;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kBulletinBoard);
    putByte(m, subCommand);
    putLong(m, post.boardSerial);
    putLong(m, post.replyTo);
    putCounted(m, post.subject);
    putByte(m, static_cast<uint8_t>(lineCount));
    for (size_t i = 0; i < lineCount && !m.overflow; ++i) putCounted(m, post.lines[i]);
    return messageLength(m);
}

size_t buildMobileName(uint8_t* buffer, size_t capacity, uint32_t serial) {
    return serialOnly(buffer, capacity, kMobileName, serial);
}

size_t buildAsciiPrompt(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t promptId, uint32_t type,
                        const char* text) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kAsciiPrompt);
    putLong(m, serial);
    putLong(m, promptId);
    putLong(m, type);
    putString(m, text, text ? std::strlen(text) : 0);
    return messageLength(m);
}

size_t buildSellItems(uint8_t* buffer, size_t capacity, uint32_t vendor, const SoldItem* items, size_t count) {
    if (!items) count = 0;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kSellItems);
    putLong(m, vendor);
    // Cutting the count to 16 bits would turn 65537 items into 1, so the message is failed
    // instead. The flag also keeps the loop below from running.
    if (count > 0xFFFF) m.overflow = true;  // the count field could not say it
    putShort(m, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count && !m.overflow; ++i) {
        putLong(m, items[i].serial);
        putShort(m, items[i].amount);
    }
    return messageLength(m);
}

size_t buildTextEntryReply(uint8_t* buffer, size_t capacity, uint32_t serial, uint16_t type, uint8_t answer,
                           const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kTextEntryReply);
    putLong(m, serial);
    putShort(m, type);
    putByte(m, answer);
    // The length field counts the closing zero, so n + 1 must fit in 16 bits: 65534 gives 65535,
    // while 65535 would wrap to 0.
    if (n >= 0xFFFF) m.overflow = true;
    putShort(m, static_cast<uint16_t>(n + 1));
    putString(m, text, n);
    return messageLength(m);
}

// Writes the pressed button, the switches that are on and the text entries. The number of entries
// is known only after the loop, so a 0 is written in its place and filled in at the end. Entries
// past the 65535-byte limit are left out and entriesWritten tells how many went in; a buffer too
// small for the rest fails the whole message.
size_t buildGumpReply(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t gumpId, uint32_t button,
                      const uint32_t* switches, size_t switchCount, const GumpReplyEntry* entries, size_t entryCount,
                      size_t* entriesWritten) {
    if (entriesWritten) *entriesWritten = 0;
    if (!switches) switchCount = 0;
    if (!entries) entryCount = 0;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kGumpReply);
    putLong(m, serial);
    putLong(m, gumpId);
    putLong(m, button);
    // 23 bytes are the fixed part: a header of 3, three values of 4 and two counts of 4. At most
    // 16378 switches of 4 bytes fit beside it. The test divides instead of multiplying, so a huge
    // count can not wrap.
    if (switchCount > (0xFFFF - 23) / 4) m.overflow = true;
    putLong(m, static_cast<uint32_t>(switchCount));
    for (size_t i = 0; i < switchCount && !m.overflow; ++i) putLong(m, switches[i]);
    // Remembers where the entry count stands: at byte 19 without switches, 4 bytes further for
    // each switch.
    const size_t countAt = getWriteCursor(m);
    putLong(m, 0);
    uint32_t written = 0;
    for (size_t i = 0; i < entryCount && !m.overflow; ++i) {
        // An entry without text is still sent, with 0 units, so its id reaches the server. A
        // longer text is cut to kGumpReplyEntryUnits.
        const size_t units = std::min(entries[i].text ? entries[i].units : 0, kGumpReplyEntryUnits);
        // Tested before anything of the entry is written: 4 bytes of id and length and 2 for each
        // unit. The message thus ends after a whole entry and stays valid, where a failed put
        // would lose all of it.
        if (getWriteCursor(m) + 4 + 2 * units > 0xFFFF) break;
        putShort(m, entries[i].id);
        putShort(m, static_cast<uint16_t>(units));
        for (size_t k = 0; k < units; ++k) putShort(m, static_cast<uint16_t>(entries[i].text[k]));
        ++written;
    }
    const size_t end = getWriteCursor(m);
    // Going back shortens the length field for a moment; the second setWriteCursor restores it to
    // the full message. Without that the message would end right after the count.
    if (!m.overflow && setWriteCursor(m, countAt)) {
        putLong(m, written);
        setWriteCursor(m, end);
    }
    if (entriesWritten && !m.overflow) *entriesWritten = written;
    return messageLength(m);
}

size_t buildUnicodePrompt(uint8_t* buffer, size_t capacity, uint32_t serial, uint32_t promptId, uint32_t type,
                          const char* language, const char16_t* text, size_t units) {
    if (!text) units = 0;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kUnicodePrompt);
    putLong(m, serial);
    putLong(m, promptId);
    putLong(m, type);
    // noop
    putText(m, language, 4);
    for (size_t i = 0; i < units && !m.overflow; ++i) {
        // The units go out low byte first, unlike every other number here: 0x0041 is sent as 0x41,
        // 0x00. putShort would swap them. No zero follows the text; the message length marks its
        // end.
        uint8_t b[2] = {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i] >> 8)};
        putBytes(m, b, 2);
    }
    return messageLength(m);
}

size_t buildUnicodeSpeechRequest(uint8_t* buffer, size_t capacity, uint8_t type, const char* language,
                                 const char16_t* text, size_t units) {
    if (!text) units = 0;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kUnicodeSpeechRequest);
    putByte(m, type);
    const bool emote = type == 2;
    putShort(m, emote ? g_playerSpeech.emoteHue : g_playerSpeech.speechHue);
    putShort(m, emote ? g_playerSpeech.emoteFont : g_playerSpeech.speechFont);
    // The language code is a field of four bytes: three letters leave one zero, and null gives
    // four zeros.
    putText(m, language, 4);
    // Here the units are sent high byte first, the reverse of buildUnicodePrompt, and a 16-bit
    // zero closes the text.
    for (size_t i = 0; i < units && !m.overflow; ++i) putShort(m, static_cast<uint16_t>(text[i]));
    putShort(m, 0);
    return messageLength(m);
}

}  // namespace PacketManager
