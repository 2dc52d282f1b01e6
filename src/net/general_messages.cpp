/*
 * Turns the raw bytes of general server messages into plain structs and leaves acting on them to
 * the caller. The decoders check the message's length before they read its fields, and return
 * false when it is too short or a read fails. Decoded help mails have a replaceable sink to go to,
 * and SystemInfoEqual stands apart, comparing two records of one fixed layout.
 */
#include "net/general_messages.h"

#include <algorithm>
#include <cstdlib>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "net/message_reader.h"

namespace {
HelpMailSink g_defaultSink;
HelpMailSink* g_sink = &g_defaultSink;

// A text of at most width bytes, ending at its zero or the message's end.
std::string BoundedText(MessageReader& r, size_t width) {
    // A zero at index i skips the rest of the field, so the next text starts at its own offset:
    // with width 32 and a zero at index 4, 27 more bytes go, 32 in all.
    std::string s;
    for (size_t i = 0; i < width && r.remaining(); ++i) {
        const uint8_t c = r.getByte();
        if (c == 0) {
            r.skip(std::min(width - i - 1, r.remaining()));
            break;
        }
        s.push_back(static_cast<char>(c));
    }
    return s;
}
}  // namespace

void HelpMailSink::HelpMailArrived(const HelpMail& mail) {
    MVReport::message("PacketManager::handleGeneralInfo: help mail to \"%s\" (%zu bytes of body) not sent: no "
                      "messenger to ask the player.\n",
                      mail.address.c_str(), mail.body.size());
}

// The pointer is kept, not owned, so a sink must be replaced before it is destroyed.
void SetHelpMailSink(HelpMailSink* sink) { g_sink = sink ? sink : &g_defaultSink; }
HelpMailSink& HelpMails() { return *g_sink; }

bool DecodeGeneralInfo(MessageView message, GeneralInfoFields& out) {
    out = GeneralInfoFields{};
    MessageReader r(message);
    out.sub = r.getShort();
    if (r.error()) {
        MVReport::warning("PacketManager::handleGeneralInfo: a message of %zu bytes without its sub-command; skipped.\n",
                          message.size);
        return false;
    }
    // Lengths count the whole message: 25 is 5 bytes up to the keys plus five keys of 4, 9 is 5
    // plus one key, and a help mail needs 5 + 32 = 37.
    const size_t need = out.sub == kGeneralWalkKeys ? kWalkKeysLength : out.sub == kGeneralAddWalkKey ? kAddWalkKeyLength
                        : out.sub == kGeneralHelpMail                   ? 5 + kHelpMailTextWidth
                                                                        : 0;
    if (message.size < need) {
        MVReport::warning("PacketManager::handleGeneralInfo: sub-command %u needs %zu bytes, got %zu; skipped.\n",
                          unsigned(out.sub), need, message.size);
        return false;
    }
    if (out.sub == kGeneralWalkKeys) {
        for (uint32_t& k : out.keys) k = r.getLong();
    } else if (out.sub == kGeneralAddWalkKey) {
        out.keys[0] = r.getLong();
    } else if (out.sub == kGeneralHelpMail) {
        out.mail.address = BoundedText(r, kHelpMailTextWidth);
        out.mail.name = BoundedText(r, kHelpMailTextWidth);
        out.mail.subject = BoundedText(r, kHelpMailTextWidth);
        out.mail.body = BoundedText(r, r.remaining());
    }
    return !r.error();
}

bool DecodeQuestArrow(MessageView message, QuestArrowFields& out) {
    // On a short message out keeps its old values, unlike in DecodeGeneralInfo, which clears it
    // first.
    if (message.size < kQuestArrowLength) return false;
    MessageReader r(message);
    out.active = r.getByte();
    out.x = r.getShort();
    out.y = r.getShort();
    return !r.error();
}

void HandleEditorMessage(MessageView message, CClientSock& connection) {
    (void)message, (void)connection;  // no editor mode: the framing already kept the stream in step
}

void InstallEditorMessages() {
    for (uint8_t id : kEditorIds) PacketManager::SetHandler(id, &HandleEditorMessage);
}

bool SystemInfoEqual(const uint8_t* a, const uint8_t* b) {
    if (!a || !b) return false;
    ByteReader ra(a, kSystemInfoLength), rb(b, kSystemInfoLength);
    if (a[1] != b[1]) return false;
    // The clock (big-endian at 2): its high bytes within a quarter of the smaller.
    const int32_t ha = a[2], hb = b[2];
    // The product is cut to a whole number: 200 against 160 differs by 40, the limit is 40, and
    // they match; 201 does not.
    if (std::abs(ha - hb) > int32_t(std::min(ha, hb) * 0.25)) return false;
    // Memory (133), largest disk (135) and the time-zone bias (137), where the builder puts them.
    ra.seek(133);
    rb.seek(133);
    if (ra.u16be() != rb.u16be() || ra.u16be() != rb.u16be() || ra.u32be() != rb.u32be()) return false;
    // Each text fills 32 bytes, so the four run from 5 up to 133, where the memory field starts.
    for (size_t at : {size_t(5), size_t(37), size_t(69), size_t(101)}) {
        ra.seek(at);
        rb.seek(at);
        if (ra.fixedString(32) != rb.fixedString(32)) return false;
    }
    return true;
}
