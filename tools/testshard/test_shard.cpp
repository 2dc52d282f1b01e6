/*
 * Runs a list of steps as a small server on its own thread: it accepts clients, reads and checks
 * their messages, sends answers and relays the client to a game connection. start opens both
 * listeners and launches the thread, where Runner takes the steps in order; reactive steps can put
 * further steps right after themselves. Incoming bytes pass through Connection, which takes the
 * seed and undoes the stream's transform, into a framer that yields whole messages. The script
 * thread owns sockets and connections, while messages, seeds, the release flag and the result are
 * shared under the shard's mutex.
 */
#include "testshard/test_shard.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "platform/tcp_socket.h"
#include "testshard/game_decipher.h"
#include "testshard/huffman_encoder.h"
#include "testshard/login_stream.h"
#include "testshard/message_framer.h"
#include "testshard/message_log.h"
#include "testshard/speech_decode.h"

namespace testshard {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest single wait, so that a stop request is seen soon.
constexpr int kSliceMs = 20;
constexpr uint8_t kPauseResume = 0x33;
constexpr uint8_t kRelay = 0x8C;
constexpr size_t kSeedBytes = 4;

std::string Format(const char* fmt, ...) MV_PRINTF(1, 2);
// Text beyond 255 characters is cut, so a long error arrives shortened.
std::string Format(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// One time budget for a whole operation, however many waits it takes. It uses the steady clock, so
// a change of the system time cannot stretch or shorten it, and a negative time counts as zero.
struct Deadline {
    explicit Deadline(int ms) : at(SteadyClock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms)) {}
    bool passed() const { return SteadyClock::now() >= at; }
    // The length of the next wait: 130 ms left gives 20, 7 ms left gives 7, and a passed deadline
    // gives 0. Loops test stop and deadline again after each slice.
    int slice() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - SteadyClock::now()).count();
        if (left <= 0) return 0;
        return left < kSliceMs ? static_cast<int>(left) : kSliceMs;
    }
    SteadyClock::time_point at;
};

const char* ModeName(StreamMode m) { return m == StreamMode::Game ? "game" : "login"; }

}  // namespace

// This and the functions below only fill in a step. Nothing touches the network until Runner::run
// reaches it on the script's thread.
ShardStep Accept(int timeoutMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::Accept;
    s.timeoutMs = timeoutMs;
    return s;
}

// The callback may be empty. It runs on the script's thread, after the message has been recorded
// and its id found right.
ShardStep Expect(uint8_t id, int timeoutMs, std::function<void(const ShardMessage&)> onMessage) {
    ShardStep s;
    s.kind = ShardStep::Kind::Expect;
    s.id = id;
    s.timeoutMs = timeoutMs;
    s.onMessage = std::move(onMessage);
    return s;
}

ShardStep Send(std::vector<uint8_t> bytes) {
    ShardStep s;
    s.kind = ShardStep::Kind::Send;
    s.bytes = std::move(bytes);
    return s;
}

ShardStep SendRaw(std::vector<uint8_t> bytes) {
    ShardStep s;
    s.kind = ShardStep::Kind::SendRaw;
    s.bytes = std::move(bytes);
    return s;
}

// splitAt counts bytes in wire form, which on a game connection means after the Huffman coding,
// not positions in the message given here. The hold time travels in timeoutMs.
ShardStep SendSplit(std::vector<uint8_t> bytes, size_t splitAt, int holdMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::SendSplit;
    s.bytes = std::move(bytes);
    s.splitAt = splitAt;
    s.timeoutMs = holdMs;
    return s;
}

// Both go through Send and not SendRaw, so on a game connection they are compressed like any other
// message.
ShardStep PauseStream() { return Send({kPauseResume, 1}); }
ShardStep ResumeStream() { return Send({kPauseResume, 0}); }

ShardStep Hold(int timeoutMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::Hold;
    s.timeoutMs = timeoutMs;
    return s;
}

ShardStep Close() {
    ShardStep s;
    s.kind = ShardStep::Kind::Close;
    return s;
}

ShardStep Relay(uint32_t key, int timeoutMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::Relay;
    s.key = key;
    s.timeoutMs = timeoutMs;
    return s;
}

ShardStep DrainUntilClosed(int timeoutMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::DrainUntilClosed;
    s.timeoutMs = timeoutMs;
    return s;
}

// The steps that react or onClosed returns run directly after this one, before the rest of the
// script. To go on listening, they must contain another React. With an empty onClosed, a client
// that closes fails the script.
ShardStep React(std::function<std::vector<ShardStep>(const ShardMessage&)> react,
                std::function<std::vector<ShardStep>()> onClosed, int timeoutMs) {
    ShardStep s;
    s.kind = ShardStep::Kind::React;
    s.react = std::move(react);
    s.onClosed = std::move(onClosed);
    s.timeoutMs = timeoutMs;
    return s;
}

// With onTimeout set, silence is no failure: its steps run instead, which gives the script a
// regular turn while no message comes.
ShardStep ReactOrTick(std::function<std::vector<ShardStep>(const ShardMessage&)> react,
                      std::function<std::vector<ShardStep>()> onClosed,
                      std::function<std::vector<ShardStep>()> onTimeout, int timeoutMs) {
    ShardStep s = React(std::move(react), std::move(onClosed), timeoutMs);
    s.onTimeout = std::move(onTimeout);
    return s;
}

// If no client comes in time, the script ends there as a success and the steps after it are not
// run.
ShardStep AcceptIfComes(int timeoutMs) {
    ShardStep s = Accept(timeoutMs);
    s.optional = true;
    return s;
}

ShardStep Fail(std::string why) {
    ShardStep s;
    s.kind = ShardStep::Kind::Fail;
    s.text = std::move(why);
    return s;
}

// Zero for the address or the port stands for the game listener's own. With toLoginListener the
// port given here is not used, since the login listener's port is announced instead.
ShardStep RelayTo(uint32_t address, uint16_t port, bool toLoginListener, uint32_t key, int timeoutMs) {
    ShardStep s = Relay(key, timeoutMs);
    s.address = address;
    s.port = port;
    s.toLoginListener = toLoginListener;
    return s;
}

ShardStep CloseListener() {
    ShardStep s;
    s.kind = ShardStep::Kind::CloseListener;
    return s;
}

// One accepted client. Only the script's thread touches it.
struct Connection {
    Connection(int index, StreamMode mode, platform::TcpSocket socket, const NetKeys& keys)
        : index(index), mode(mode), socket(std::move(socket)), keys(keys) {
        // The game stream is enciphered from the first byte after the seed, so the decipher has to
        // exist before anything is taken in.
        if (mode == StreamMode::Game) decipher = std::make_unique<GameDecipher>(keys);
    }

    // The client keeps its login connection for a relay to its own address: from then on what
    // it sends is enciphered, with no new seed.
    void switchToGame() {
        mode = StreamMode::Game;
        decipher = std::make_unique<GameDecipher>(keys);
    }

    bool seedComplete() const { return seedBytes.size() == kSeedBytes; }
    // First byte highest: 12 34 56 78 gives 0x12345678. Call it only when seedComplete() is true,
    // as it reads all four bytes.
    uint32_t seed() const {
        return (uint32_t(seedBytes[0]) << 24) | (uint32_t(seedBytes[1]) << 16) | (uint32_t(seedBytes[2]) << 8) |
               seedBytes[3];
    }

    // What came off the wire: the seed first, then the stream with its transform taken off.
    void take(uint8_t* data, size_t size) {
        // The seed may come in pieces or together with what follows. If 3 bytes came before and 10
        // come now, the first completes the seed and the other 9 go on as stream.
        while (size > 0 && !seedComplete()) {
            seedBytes.push_back(*data++);
            --size;
            // The login transform depends on the seed, so it must be started before the first
            // stream byte is undone, which may be in this same chunk.
            if (seedComplete() && mode == StreamMode::Login) loginStream.start(seed(), keys);
        }
        if (size == 0) return;
        if (mode == StreamMode::Login)
            loginStream.undo(data, size);
        else
            decipher->decipher(data, data, size);
        // The data is transformed in place, in the caller's buffer, and the framer only gets plain
        // bytes. Each byte may pass here once and in order, because both transforms are undone
        // along the stream.
        framer.append(data, size);
    }

    int index;
    StreamMode mode;
    platform::TcpSocket socket;
    // Refers to the keys in the shard's options, which must live as long as the connection does.
    const NetKeys& keys;
    std::vector<uint8_t> seedBytes;
    LoginStreamUndo loginStream;
    std::unique_ptr<GameDecipher> decipher;
    MessageFramer framer;
    bool peerClosed = false;
};

// The script's state on its own thread. Each step function returns true to go on and false,
// through fail, to end the script. It reaches into the shard for the options, the stop flag and
// the results it shares with other threads.
struct TestShard::Runner {
    Runner(TestShard& shard) : shard(shard) {}

    TestShard& shard;
    platform::TcpListener loginListener;
    platform::TcpListener gameListener;
    uint32_t gameAddress = platform::kLoopback;
    // Held by pointer so that current stays valid when the vector grows. A connection's index is
    // its place here, and closed ones stay so that the numbers do not shift.
    std::vector<std::unique_ptr<Connection>> connections;
    Connection* current = nullptr;
    std::string error;
    bool ended = false;  // an optional Accept saw no client: the script is over
    platform::TcpSocket waiting;  // a login client that came while React waited on another
    std::vector<ShardStep> inserted;  // what a React step returned, run next

    bool fail(std::string text) {
        // The first error is kept, since a later one is often just its consequence. It returns
        // false so that a caller can leave with "return fail(...)".
        if (error.empty()) error = std::move(text);
        return false;
    }
    bool stopping() const { return shard.stop_.load(std::memory_order_relaxed); }

    // One wait of at most sliceMs for the client, then whatever arrived is taken in.
    bool pump(Connection& c, int sliceMs) {
        // A closed peer is no error here, because the framer may still hold whole messages.
        // Callers first empty the framer, then look at peerClosed and decide for themselves what
        // closing means.
        if (c.peerClosed) return true;
        platform::Readiness r = c.socket.waitReadable(sliceMs);
        // A failed wait goes on to receive, whose status then tells an orderly close from an
        // error.
        if (!r.readable && !r.failed) return true;
        uint8_t chunk[16384];
        platform::IoResult got = c.socket.receive(chunk, sizeof chunk);
        switch (got.status) {
            case platform::IoStatus::Moved:
                c.take(chunk, got.bytes);
                return true;
            case platform::IoStatus::WouldBlock:
                return true;
            case platform::IoStatus::Closed:
                c.peerClosed = true;
                return true;
            case platform::IoStatus::Failed:
                break;
        }
        c.peerClosed = true;
        return fail(Format("receive failed on connection %d (error %d)", c.index, c.socket.lastError()));
    }

    // Sends everything or fails. The socket may take only part of the data at a time, so the loop
    // moves on by what was taken. When it takes nothing, stop and deadline are checked before
    // waiting for room.
    bool sendWire(Connection& c, const uint8_t* data, size_t size, const Deadline& deadline) {
        while (size > 0) {
            platform::IoResult sent = c.socket.send(data, size);
            if (sent.status == platform::IoStatus::Moved) {
                data += sent.bytes;
                size -= sent.bytes;
                continue;
            }
            if (sent.status == platform::IoStatus::Failed)
                return fail(Format("send failed on connection %d (error %d)", c.index, c.socket.lastError()));
            if (stopping()) return fail("stopped");
            if (deadline.passed()) return fail(Format("the client took no more bytes on connection %d", c.index));
            // Wait for room; the client may be waiting to send before it reads, so keep taking
            // its bytes meanwhile.
            if (c.socket.poll(deadline.slice()).readable && !pump(c, 0)) return false;
            if (c.peerClosed) return fail(Format("connection %d closed while sending", c.index));
        }
        return true;
    }

    std::vector<uint8_t> wireForm(const Connection& c, const std::vector<uint8_t>& bytes) {
        // Only the server's game stream is Huffman coded; login messages go out as they are. The
        // client's own direction is never handled here.
        if (c.mode == StreamMode::Game) return HuffmanEncode(bytes);
        return bytes;
    }

    // Needs a message of at least one byte. Logging comes first, because the bytes are moved into
    // the stored message afterwards.
    void record(const Connection& c, std::vector<uint8_t> bytes) {
        MVReport::message("testshard: connection %d received 0x%02X (%zu bytes)\n", c.index, bytes[0], bytes.size());
        if (const std::string speech = DescribeSpeechMessage(bytes); !speech.empty())
            MVReport::message("testshard:   %s\n", speech.c_str());
        ShardMessage m;
        m.connection = c.index;
        m.mode = c.mode;
        m.bytes = std::move(bytes);
        if (shard.options_.clock) m.time = shard.options_.clock();
        if (!shard.options_.messageLogPath.empty()) {
            // Opened for appending and closed again for each message, so the lines so far are in
            // the file even if the process dies later.
            if (std::FILE* f = std::fopen(shard.options_.messageLogPath.c_str(), "a")) {
                std::fprintf(f, "%s\n", DescribeClientMessage(m).c_str());
                std::fclose(f);
            }
        }
        // The lock covers only the append, which keeps file and log output from blocking a thread
        // that calls received().
        std::lock_guard<std::mutex> g(shard.mutex_);
        shard.received_.push_back(std::move(m));
    }

    // Takes a new client in and reads its seed.
    bool adopt(platform::TcpSocket socket, StreamMode mode, const Deadline& deadline) {
        auto c = std::make_unique<Connection>(static_cast<int>(connections.size()), mode, std::move(socket),
                                              shard.options_.keys);
        // The connection joins the list only once its seed is complete. Message bytes that came
        // along with the seed are already in its framer, where the next step finds them.
        while (!c->seedComplete()) {
            if (stopping()) return fail("stopped");
            if (c->peerClosed) return fail(Format("connection %d closed before its seed", c->index));
            if (deadline.passed()) return fail(Format("no seed on connection %d", c->index));
            if (!pump(*c, deadline.slice())) return false;
        }
        // The seed is a secret of the connection: only that it came is logged.
        MVReport::message("testshard: %s connection %d accepted, seed received\n", ModeName(mode), c->index);
        {
            std::lock_guard<std::mutex> g(shard.mutex_);
            shard.seeds_.push_back(c->seed());
        }
        // The pointer is taken before the move and stays good, since moving the unique_ptr does
        // not move the connection itself.
        current = c.get();
        connections.push_back(std::move(c));
        return true;
    }

    bool acceptOn(platform::TcpListener& listener, StreamMode mode, int timeoutMs, bool optional = false) {
        // A single deadline covers both the arrival of the client and its seed: if the client
        // comes after 900 of 1000 ms, 100 ms are left for the seed.
        Deadline deadline(timeoutMs);
        platform::TcpSocket socket;
        // A client that react has already accepted goes first; it will not show up at the listener
        // again.
        if (&listener == &loginListener && waiting.isOpen()) socket = std::move(waiting);
        while (!socket.isOpen()) {
            if (stopping()) return fail("stopped");
            if (deadline.passed()) {
                if (!optional) return fail(Format("no client came to the %s listener", ModeName(mode)));
                MVReport::message("testshard: no further client came\n");
                // Returning true with ended set stops the script without an error, so the result
                // is still ok.
                ended = true;
                return true;
            }
            socket = listener.accept(deadline.slice());
        }
        return adopt(std::move(socket), mode, deadline);
    }

    bool expect(const ShardStep& step) {
        Connection& c = *current;
        Deadline deadline(step.timeoutMs);
        std::vector<uint8_t> message;
        std::string frameError;
        for (;;) {
            // The framer is asked before the socket, because one receive can bring several
            // messages and a message that came before the client closed still counts.
            MessageFramer::Result r = c.framer.next(message, frameError);
            if (r == MessageFramer::Result::Error) return fail(frameError);
            if (r == MessageFramer::Result::Message) break;
            if (c.peerClosed) return fail(Format("connection %d closed while waiting for 0x%02X", c.index, step.id));
            if (stopping()) return fail("stopped");
            if (deadline.passed()) return fail(Format("no 0x%02X came on connection %d", step.id, c.index));
            if (!pump(c, deadline.slice())) return false;
        }
        const uint8_t id = message[0];
        // A copy for the callback, since record takes the bytes themselves.
        ShardMessage m{c.index, c.mode, message};
        record(c, std::move(message));
        // Checked after recording, so an unexpected message still appears in the log and in
        // received().
        if (id != step.id) return fail(Format("expected 0x%02X, got 0x%02X", step.id, id));
        if (step.onMessage) step.onMessage(m);
        return true;
    }

    // Waits like expect but takes any message. It can also end by the client closing, by the time
    // running out, or by a new login client; each of these leaves the steps to run next in
    // inserted.
    bool react(const ShardStep& step) {
        Connection& c = *current;
        Deadline deadline(step.timeoutMs);
        std::vector<uint8_t> message;
        std::string frameError;
        for (;;) {
            MessageFramer::Result r = c.framer.next(message, frameError);
            if (r == MessageFramer::Result::Error) return fail(frameError);
            if (r == MessageFramer::Result::Message) break;
            if (c.peerClosed) {
                if (!step.onClosed) return fail(Format("connection %d closed by the client", c.index));
                MVReport::message("testshard: connection %d closed by the client\n", c.index);
                inserted = step.onClosed();
                return true;
            }
            if (stopping()) return fail("stopped");
            if (deadline.passed()) {
                if (!step.onTimeout) return fail(Format("no message came on connection %d", c.index));
                inserted = step.onTimeout();
                return true;
            }
            // A client that comes back on the login port has left this connection, closed or not.
            if (c.mode == StreamMode::Login && step.onClosed && loginListener.isOpen() && !waiting.isOpen()) {
                // A zero wait only looks whether someone is there. The new client is kept in
                // waiting for the next Accept step, and the old socket is closed first so that its
                // steps cannot go on using it.
                waiting = loginListener.accept(0);
                if (waiting.isOpen()) {
                    MVReport::message("testshard: a new client came; connection %d is taken as closed\n", c.index);
                    c.socket.close();
                    inserted = step.onClosed();
                    return true;
                }
            }
            if (!pump(c, deadline.slice())) return false;
        }
        ShardMessage m{c.index, c.mode, message};
        if (shard.options_.clock) m.time = shard.options_.clock();
        record(c, std::move(message));
        // Called after recording, so the message already counts as received when the callback
        // runs. What it returns is put into the script once this step is over.
        inserted = step.react(m);
        return true;
    }

    // Waits for release() or for the time to run out; both are a success, and only a stop request
    // fails it. A release that came before the hold began ends it at once, because the flag stays
    // set until it is used.
    bool hold(int timeoutMs) {
        Deadline deadline(timeoutMs);
        std::unique_lock<std::mutex> g(shard.mutex_);
        while (!shard.releasePending_ && !deadline.passed() && !stopping())
            shard.released_.wait_for(g, std::chrono::milliseconds(kSliceMs));
        // One release ends one hold; without this the next hold would pass straight through.
        shard.releasePending_ = false;
        return !stopping() || fail("stopped");
    }

    // Tells the client where the game server is, then waits for it to arrive in either of two
    // ways. On success current is a connection in game mode.
    bool relay(const ShardStep& step) {
        Connection& login = *current;
        ByteWriter w;
        w.u8(kRelay);
        const uint32_t address = step.address ? step.address : gameAddress;
        // The login listener comes first, then a port named by the step, then the game listener's
        // own.
        const uint16_t port = step.toLoginListener ? loginListener.port() : step.port ? step.port : gameListener.port();
        w.u32be(address);
        w.u16be(port);
        w.u32be(step.key);
        platform::TcpListener& target = step.toLoginListener ? loginListener : gameListener;
        // The key is the next connection's secret: only the relay itself is logged.
        MVReport::message("testshard: relay to the %s port %u\n", step.toLoginListener ? "login" : "game",
                          unsigned(port));
        Deadline deadline(step.timeoutMs);
        const std::vector<uint8_t> wire = wireForm(login, w.buffer());
        // Sent in the form of the current mode, so this has to happen before any switch to the
        // game stream.
        if (!sendWire(login, wire.data(), wire.size(), deadline)) return false;
        // Either a new connection comes to the game listener, or (a client that takes the game
        // address for its own) the login connection goes on enciphered. Whatever the login
        // connection had sent before the relay went out counts as login stream.
        for (;;) {
            if (stopping()) return fail("stopped");
            if (deadline.passed()) return fail("no game connection came after the relay");
            // Half a slice for the listener and half for the old connection, about 10 ms each, so
            // one round over both still lasts no longer than a single slice.
            platform::TcpSocket socket = target.accept(deadline.slice() / 2);
            if (socket.isOpen()) {
                if (!adopt(std::move(socket), StreamMode::Game, deadline)) return false;
                // The client must open the game connection with the key from the relay message as
                // its seed; this shows that it took the relay up correctly.
                if (current->seed() != step.key) return fail("the game connection's seed is not the relay key");
                return true;
            }
            // Once the old connection is closed, only a new one can still come, so the loop just
            // watches the listener.
            if (login.peerClosed || !login.socket.waitReadable(deadline.slice() / 2).readable) continue;
            uint8_t chunk[16384];
            platform::IoResult got = login.socket.receive(chunk, sizeof chunk);
            if (got.status == platform::IoStatus::Closed) {
                login.peerClosed = true;  // the client left for the game listener
            } else if (got.status == platform::IoStatus::Failed) {
                return fail(
                    Format("receive failed on connection %d (error %d)", login.index, login.socket.lastError()));
            } else if (got.status == platform::IoStatus::Moved) {
                MVReport::message("testshard: connection %d stays as the game connection\n", login.index);
                // The switch must come before take, or this chunk would be undone as login stream.
                // The seed is complete by now, so the whole chunk goes to the decipher.
                login.switchToGame();
                login.take(chunk, got.bytes);
                return true;
            }
        }
    }

    // Records what still comes until the client closes. The ids are not checked, and the time
    // limit is for all of it, not for each message.
    bool drain(const ShardStep& step) {
        Connection& c = *current;
        Deadline deadline(step.timeoutMs);
        std::vector<uint8_t> message;
        std::string frameError;
        for (;;) {
            MessageFramer::Result r = c.framer.next(message, frameError);
            if (r == MessageFramer::Result::Error) return fail(frameError);
            if (r == MessageFramer::Result::Message) {
                record(c, std::move(message));
                // Empties the framer before peerClosed is looked at, so messages that came just
                // before the close are not lost.
                continue;
            }
            if (c.peerClosed) break;
            if (stopping()) return fail("stopped");
            if (deadline.passed()) return fail(Format("connection %d was not closed by the client", c.index));
            if (!pump(c, deadline.slice())) return false;
        }
        // An unfinished last message is only reported; the step still succeeds.
        if (c.framer.buffered() > 0)
            MVReport::message("testshard: connection %d closed with %zu bytes of an unfinished message\n", c.index,
                              c.framer.buffered());
        MVReport::message("testshard: connection %d closed by the client\n", c.index);
        return true;
    }

    // Steps that need no open connection are dealt with first. Past the check for a current
    // socket, the switch can rely on one.
    bool run(const ShardStep& step) {
        using K = ShardStep::Kind;
        if (step.kind == K::Accept) return acceptOn(loginListener, StreamMode::Login, step.timeoutMs, step.optional);
        if (step.kind == K::Hold) return hold(step.timeoutMs);
        if (step.kind == K::Fail) return fail(step.text);
        if (step.kind == K::CloseListener) {
            MVReport::message("testshard: the login listener is closed\n");
            loginListener.close();
            return true;
        }
        if (!current || !current->socket.isOpen()) return fail("no open connection");
        Connection& c = *current;
        switch (step.kind) {
            case K::Expect:
                return expect(step);
            case K::Send: {
                std::vector<uint8_t> wire = wireForm(c, step.bytes);
                // The step's own timeout is not used for sending; each send gets the default time.
                if (!sendWire(c, wire.data(), wire.size(), Deadline(kDefaultTimeoutMs))) return false;
                if (step.onSent) step.onSent();
                return true;
            }
            case K::SendRaw:
                return sendWire(c, step.bytes.data(), step.bytes.size(), Deadline(kDefaultTimeoutMs));
            case K::SendSplit: {
                std::vector<uint8_t> wire = wireForm(c, step.bytes);
                // A split point past the end is brought down to the size. All bytes then go out
                // before the hold and the second send has nothing to do.
                const size_t at = step.splitAt < wire.size() ? step.splitAt : wire.size();
                if (!sendWire(c, wire.data(), at, Deadline(kDefaultTimeoutMs))) return false;
                // The pause between the parts can be cut short by release(). Each part has its own
                // deadline, so the hold does not use up the time for the second one.
                if (!hold(step.timeoutMs)) return false;
                return sendWire(c, wire.data() + at, wire.size() - at, Deadline(kDefaultTimeoutMs));
            }
            case K::Close:
                MVReport::message("testshard: connection %d closed by the server\n", c.index);
                c.socket.close();
                return true;
            case K::Relay:
                return relay(step);
            case K::DrainUntilClosed:
                return drain(step);
            case K::React:
                return react(step);
            // Handled above the switch; they are listed so that the switch names each kind.
            case K::Accept:
            case K::Hold:
            case K::Fail:
            case K::CloseListener:
                break;
        }
        return true;
    }

    void runScript() {
        // A copy: React steps insert what they return after themselves.
        ShardScript script = shard.script_;
        bool ok = true;
        for (size_t i = 0; i < script.size() && ok && !ended; ++i) {
            ok = run(script[i]);
            // Numbers count from 1 and include inserted steps, so after a React they can differ
            // from the positions in the script as it was given.
            if (!ok) error = Format("step %zu: %s", i + 1, error.c_str());
            if (!inserted.empty()) {
                // If step 3 returned A and B, they become steps 4 and 5 and the old step 4 becomes
                // 6. Inserting is done after run has returned, because run holds a reference into
                // this vector.
                script.insert(script.begin() + static_cast<std::ptrdiff_t>(i + 1),
                              std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
                inserted.clear();
            }
        }
        if (!ok) MVReport::error("testshard: %s\n", error.c_str());
        // Everything about the outcome is written under one lock, so a reader cannot see finished
        // without the matching ok and error.
        std::lock_guard<std::mutex> g(shard.mutex_);
        shard.result_.finished = true;
        shard.result_.ok = ok;
        shard.result_.error = error;
    }
};

TestShard::TestShard(ShardScript script, ShardOptions options)
    : script_(std::move(script)), options_(std::move(options)) {}

// Asks the script to stop, wakes a hold and waits for the thread. The join has to come before the
// members go away, because the thread uses them to the end.
TestShard::~TestShard() {
    stop_.store(true);
    released_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Works once: after a success it returns false. After a failed listen runner_ is still empty, so
// it may be tried again.
bool TestShard::start() {
    if (runner_) return false;
    auto runner = std::make_unique<Runner>(*this);
    if (!runner->loginListener.listen({platform::kLoopback, options_.loginPort})) {
        MVReport::error("testshard: cannot listen on 127.0.0.1,%u\n", unsigned(options_.loginPort));
        return false;
    }
    runner->gameAddress = options_.gameAddress;
    // If the wanted game address cannot be listened on, loopback is tried. gameAddress has to
    // follow, because relay announces it to the client.
    if (!runner->gameListener.listen({runner->gameAddress, options_.gamePort})) {
        runner->gameAddress = platform::kLoopback;
        if (!runner->gameListener.listen({runner->gameAddress, options_.gamePort})) {
            MVReport::error("testshard: cannot listen for the game connection on port %u\n",
                            unsigned(options_.gamePort));
            return false;
        }
    }
    // Read back from the listeners, so that they are the ports in use even if 0 was asked for and
    // the system chose.
    loginPort_ = runner->loginListener.port();
    gamePort_ = runner->gameListener.port();
    gameAddress_ = runner->gameAddress;
    // Stored before the thread starts, since the thread goes through runner_ at once.
    runner_ = std::move(runner);
    thread_ = std::thread([this] { runner_->runScript(); });
    return true;
}

void TestShard::release() {
    std::lock_guard<std::mutex> g(mutex_);
    // Set under the mutex, so a hold cannot test the flag and begin to wait in between and miss
    // it.
    releasePending_ = true;
    released_.notify_all();
}

ShardResult TestShard::join() {
    // Waits for the script to end by itself and does not ask it to stop. Without a thread it
    // returns the result as it stands.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> g(mutex_);
    return result_;
}

std::vector<ShardMessage> TestShard::received() const {
    // Gives a copy, so it can be called while the script is still adding messages.
    std::lock_guard<std::mutex> g(mutex_);
    return received_;
}

std::vector<uint32_t> TestShard::seeds() const {
    std::lock_guard<std::mutex> g(mutex_);
    return seeds_;
}

}  // namespace testshard
