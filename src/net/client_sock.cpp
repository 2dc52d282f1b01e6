#include "net/client_sock.h"

#include <algorithm>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/gfx/graphic_manager.h"
#include "net/huffman_decoder.h"
#include "net/message_dispatch.h"
#include "net/net_keys.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/signals.h"

std::unique_ptr<CClientSock> g_clientSock;
std::unique_ptr<CNetInfo> g_netInfo;
uint32_t g_connectionSeed = 0;
bool g_connected = false;
bool g_inGame = false;
bool g_quiet = false;
int32_t g_retryCountdown = 0;

namespace {

constexpr uint8_t kPauseResume = 0x33;
constexpr size_t kVariableHeader = 3;
constexpr uint32_t kLossPauseMs = 76;
constexpr int kRetryEvery = 13;

ConnectionLossSink* g_lossSink = nullptr;
// Connections replaced while a poll ran; freed once it has returned.
std::vector<std::unique_ptr<CClientSock>> g_replaced;

uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void RemoveFront(uint8_t* buffer, size_t& count, size_t n) {
    n = std::min(n, count);
    if (n == 0) return;
    std::memmove(buffer, buffer + n, count - n);
    count -= n;
}

}  // namespace

CSocket::~CSocket() = default;

CClientSock::CClientSock()
    : receive_(new uint8_t[kBufferSize]), send_(new uint8_t[kBufferSize]), decoded_(new uint8_t[kBufferSize]) {
    MVReport::outputText("CSocket::CSocket() begin.\n");
    MVReport::outputText("GroupedPackets::GroupedPackets(): begin.\n");
    MVReport::outputText("CClientSock::CClientSock(): begin.\n");
    BuildHuffmanTree();
    crypt_.Init(1, 1);
    grouped_.reserve(16);
}

CClientSock::~CClientSock() = default;

uint32_t CClientSock::localAddress() {
    // This machine's address does not change while the program runs: look it up once.
    static const uint32_t address = platform::LocalIPv4Address();
    return address;
}

void CClientSock::resetStreams() {
    received_ = pending_ = enciphered_ = decodedCount_ = 0;
    bitPosition_ = 0;
    holding_ = false;
    heldBytes_ = 0;
    grouped_.clear();
    crypt_.Init(1, 1);
    cipherCount_ = 0;
    rebuild_ = false;
    ++generation_;
}

int CClientSock::connect(uint32_t address, uint16_t port) { return connect(address, port, g_connectionSeed); }

int CClientSock::connect(uint32_t address, uint16_t port, uint32_t seed) {
    resetStreams();
    peerAddress_ = address;
    peerPort_ = port;
    loginStreamOn_ = false;
    if (!socket_.connect({address, port}, kConnectTimeoutMs)) {
        if (socket_.lastError() != 0 && !socket_.isOpen())
            MVReport::outputText("CClientSock::connect: no connection to %u.%u.%u.%u:%u (error %d).\n", address >> 24,
                                 (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF, unsigned(port),
                                 socket_.lastError());
        socket_.close();
        return 0;
    }
    loginStreamOn_ = true;
    if (seed == 0) seed = localAddress();
    g_connectionSeed = seed;
    loginStream_.setup(seed);
    // The seed goes ahead of anything queued and outside the login stream.
    const uint8_t wire[4] = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
    platform::IoResult r = socket_.send(wire, sizeof wire);
    if (r.status != platform::IoStatus::Moved || r.bytes != sizeof wire)
        MVReport::warning("CClientSock::connect: the seed did not go out whole.\n");
    return 1;
}

bool CClientSock::sendPacket(const uint8_t* message, size_t length) {
    if (!message || length == 0) return false;
    return queueBytes(message, length);
}

bool CClientSock::queueBytes(const uint8_t* bytes, size_t count) {
    if (!bytes || count == 0) return true;
    if (count > kBufferSize - pending_) {
        // A link that cannot take 64 KB is not moving: drop the message and the link.
        MVReport::warning(
            "CClientSock::queueBytes: send buffer full; message 0x%02x of %zu bytes dropped, the "
            "connection counts as lost.\n",
            bytes[0], count);
        close();
        return false;
    }
    uint8_t* at = send_.get() + pending_;
    std::memcpy(at, bytes, count);
    if (loginStreamOn_ && !loginStreamSuppressed_) loginStream_.apply(at, count);
    pending_ += count;
    return true;
}

void CClientSock::encipherPending() {
    uint8_t* p = send_.get() + enciphered_;
    size_t left = pending_ - enciphered_;
    while (left > 0) {
        if (cipherCount_ >= kCipherKeySpan) {
            crypt_.Init(0, NextCipherKeyIndex(crypt_.keyIndex()));
            cipherCount_ = 0;
        }
        const size_t n = std::min(left, size_t(kCipherKeySpan - cipherCount_));
        crypt_.Encrypt(p, p, n);
        cipherCount_ += static_cast<int32_t>(n);
        p += n;
        left -= n;
    }
    enciphered_ = pending_;
}

int CClientSock::sendPending() {
    if (!socket_.isOpen()) {
        if (!g_quiet) connectionLost();
        return 0;
    }
    if (pending_ == 0) return 0;
    // Each byte is enciphered once, in queue order; what the network does not take stays
    // enciphered for the next attempt.
    if (gameMode_) encipherPending();
    platform::IoResult r = socket_.send(send_.get(), pending_);
    if (r.status == platform::IoStatus::WouldBlock) return 1;
    if (r.status != platform::IoStatus::Moved) {
        MVReport::outputText("CClientSock::sendPending: send failed (error %d).\n", socket_.lastError());
        close();
        connectionLost();
        return 0;
    }
    const size_t sent = std::min(r.bytes, pending_);
    std::memmove(send_.get(), send_.get() + sent, pending_ - sent);
    pending_ -= sent;
    enciphered_ = enciphered_ > sent ? enciphered_ - sent : 0;
    return pending_ > 0;
}

void CClientSock::flush() {
    int idle = 0;
    while (sendPending()) {
        const size_t before = pending_;
        socket_.poll(100);
        if (pending_ == before && ++idle > 40) {
            MVReport::warning("CClientSock::flush: %zu bytes could not be sent.\n", pending_);
            return;
        }
    }
}

bool CClientSock::flushWithin(int timeoutMs) {
    constexpr int kStepMs = 50;
    int waited = 0;
    while (sendPending()) {
        if (waited >= timeoutMs) {
            MVReport::warning("CClientSock::flushWithin: %zu bytes not sent within %d ms.\n", pending_, timeoutMs);
            return false;
        }
        // A wait that returns early (the peer sent something) still counts whole: the bound
        // holds however the socket behaves.
        socket_.poll(kStepMs);
        waited += kStepMs;
    }
    return pending_ == 0;
}

void CClientSock::connectionLost() {
    if (!g_connected) return;
    if (g_lossSink) {
        g_lossSink->dropHeldPicture();
        g_lossSink->showConnectionLost();
    } else {
        MVReport::outputText("CClientSock::connectionLost: Connection lost\n");
    }
    if (--g_retryCountdown <= 0) {
        g_retryCountdown = kRetryEvery;
        // Until the login has completed (in the world or not) a fresh connection replaces this one
        // once its poll has returned; in the game the player leaves through the box.
        if (!g_inGame) rebuild_ = true;
    }
    GraphicManager::drawOverlay();
    platform::GetClock().SleepMs(kLossPauseMs);
}

void CClientSock::drop() {
    close();
    resetStreams();
}

void CClientSock::protocolError(const char* what, uint8_t id, size_t length) {
    MVReport::error("CClientSock: protocol error: %s (message 0x%02x, length %zu); the connection is dropped.\n", what,
                    id, length);
    drop();
    connectionLost();
}

void CClientSock::poll() {
    if (inPoll_) return;  // a handler cannot run a second network step inside this one
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(inPoll_);

    if (!socket_.isOpen()) {
        if (!g_quiet) connectionLost();
        return;
    }
    const platform::Readiness ready = socket_.poll(0);
    if (ready.failed && !ready.readable) {
        close();
        connectionLost();
        return;
    }
    bool peerClosed = false;
    if (ready.readable || ready.failed) {
        // Read until the socket is drained or the buffer is full; with no room left the rest
        // waits in the socket for the next pass.
        while (received_ < kBufferSize) {
            const size_t room = kBufferSize - received_;
            platform::IoResult r = socket_.receive(receive_.get() + received_, room);
            if (r.status == platform::IoStatus::Moved) {
                received_ += std::min(r.bytes, room);
                if (r.bytes < room) break;
                continue;
            }
            if (r.status == platform::IoStatus::WouldBlock) break;
            if (r.status == platform::IoStatus::Closed) {
                peerClosed = true;  // the peer's close; what it sent before is still handled
                break;
            }
            MVReport::outputText("CClientSock::poll: receive failed (error %d).\n", socket_.lastError());
            close();
            connectionLost();
            return;
        }
    }
    if (ready.writable && pending_ > 0) sendPending();
    const uint32_t generation = generation_;
    if (received_ > 0 || decodedCount_ > 0) processReceived();
    if (peerClosed && generation == generation_ && socket_.isOpen()) {
        MVReport::outputText("CClientSock::poll: the server closed the connection.\n");
        close();
        connectionLost();
    }
}

size_t CClientSock::injectReceivedForTest(const uint8_t* bytes, size_t count) {
    count = std::min(count, kBufferSize - received_);
    if (count) std::memcpy(receive_.get() + received_, bytes, count);
    received_ += count;
    processReceived();
    return count;
}

void CClientSock::processReceived() {
    if (!gameMode_) {
        frame(receive_.get(), received_);
        return;
    }
    if (received_ > 0 && decodedCount_ < kBufferSize) {
        HuffmanDecodeResult r = HuffmanDecode(receive_.get(), received_, bitPosition_, decoded_.get() + decodedCount_,
                                              kBufferSize - decodedCount_);
        RemoveFront(receive_.get(), received_, r.consumedBytes);
        bitPosition_ = received_ ? r.resumeBit : 0;
        decodedCount_ += r.produced;
    }
    frame(decoded_.get(), decodedCount_);
}

// Messages are cut from base + held bytes; base moves past what has been dispatched and the
// consumed bytes leave the front of the buffer once, at the end.
void CClientSock::frame(uint8_t* buffer, size_t& count) {
    const uint32_t generation = generation_;
    const bool mode = gameMode_;
    size_t base = 0;
    for (;;) {
        const size_t at = base + heldBytes_;
        if (count <= at) break;
        // A quit asked for (SIGTERM, Ctrl+C) is taken between two messages: the main loop closes
        // the window before the rest of a long burst, which stays in the buffer unread.
        if (platform::QuitSignalled()) break;
        const size_t available = count - at;
        const uint8_t id = buffer[at];
        const uint16_t tableLength = PacketLengthOf(id);
        if (tableLength == 0) return protocolError("no such message id", id, 0);
        size_t length = tableLength;
        if (tableLength == kVariableLength) {
            if (available < kVariableHeader) {
                // A held run that leaves no room for the length field replays now.
                if (holding_ && heldBytes_ + kVariableHeader > kBufferSize) {
                    holding_ = false;
                    if (!replayHeld(buffer, base)) return;
                    continue;
                }
                break;
            }
            length = BigEndian16(buffer + at + 1);
            if (length < kVariableHeader) return protocolError("length below its header", id, length);
        }
        if (holding_ && heldBytes_ + length > kBufferSize) {
            // The pause would hold more than the buffer: replay what is held and go on unheld.
            holding_ = false;
            if (!replayHeld(buffer, base)) return;
            continue;
        }
        if (available < length) break;
        // Unheld, the message (a pause too) is done with; held ones stay where they are.
        const bool wasHolding = holding_;
        if (!dispatchPacket(buffer, count, base, heldBytes_, length)) return;
        if (generation != generation_) return;
        if (!wasHolding) base += length;
        if (mode != gameMode_) break;  // the rest arrived under the other transform
    }
    RemoveFront(buffer, count, base);
}

bool CClientSock::dispatchPacket(uint8_t* buffer, size_t& count, size_t& base, size_t offset, size_t length) {
    uint8_t* message = buffer + base + offset;
    const uint32_t generation = generation_;
    if (holding_) {
        if (message[0] != kPauseResume) {
            grouped_.push_back({uint32_t(offset), uint32_t(length)});
            heldBytes_ += length;
            return true;
        }
        if (message[1] == 0) {
            heldBytes_ += length;
            holding_ = false;
            return replayHeld(buffer, base);
        }
        // A second pause inside the pause: cut it out where it lies.
        std::memmove(message, message + length, count - (base + offset + length));
        count -= length;
        return true;
    }
    if (message[0] == kPauseResume) {
        if (message[1] != 0) holding_ = true;
        return true;
    }
    behindCurrent_ = count - (base + offset + length);
    PacketManager::DispatchMessage({message, length}, *this);
    behindCurrent_ = 0;
    return generation == generation_;
}

size_t CClientSock::discardReceived() {
    const size_t behind = behindCurrent_ + (gameMode_ ? received_ : 0);
    close();
    resetStreams();
    behindCurrent_ = 0;
    return behind;
}

// Replays the held messages in order (holding is already off), then moves base past them and
// the closing resume. False when a handler reset or dropped the connection.
bool CClientSock::replayHeld(uint8_t* buffer, size_t& base) {
    const uint32_t generation = generation_;
    for (size_t i = 0; i < grouped_.size(); ++i) {
        const Held h = grouped_[i];
        PacketManager::DispatchMessage({buffer + base + h.offset, h.length}, *this);
        if (generation != generation_) return false;
    }
    grouped_.clear();
    base += heldBytes_;
    heldBytes_ = 0;
    return true;
}

void SetConnectionLossSink(ConnectionLossSink* sink) { g_lossSink = sink; }

void ReplaceClientSock(std::unique_ptr<CClientSock> next) {
    if (g_clientSock) g_replaced.push_back(std::move(g_clientSock));
    g_clientSock = std::move(next);
}

void PollClientConnection() {
    if (g_clientSock) g_clientSock->poll();
    g_replaced.clear();
    if (g_clientSock && g_clientSock->rebuildRequested()) {
        MVReport::outputText("PollClientConnection: the lost connection is rebuilt.\n");
        g_clientSock = std::make_unique<CClientSock>();
        if (g_lossSink) g_lossSink->reconnect(*g_clientSock);
    }
}

CNetInfo::CNetInfo() {
    MVReport::outputText("CNetInfo::CNetInfo(): begin.\n");
    LoadNetKeys(kNetKeysFileName);
}
