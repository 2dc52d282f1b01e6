// What the main thread's wait watches beside the window's events: the connections' sockets (for
// bytes, a close or an error, and for room to send while a send waits), and a wake-up that any
// thread may ring (the cursor timer's drawn cursor, a song's end). The video backend's WaitEvent
// takes a watch and returns as soon as any of it is ready.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

class TcpSocket;

class SocketWatch {
  public:
    struct Entry {
        int handle = -1;
        bool readable = true;  // wake for bytes, a close or an error
        bool writable = false;  // wake when the socket can take bytes (a send is waiting)
    };
    void Clear() { entries_.clear(); }
    // A closed socket, or one watched for nothing, adds nothing.
    void Add(const TcpSocket& socket, bool readable, bool writable);
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};

// Waits at most timeoutMs (0: only looks) until a watched socket is ready, the wake-up was rung
// or extraHandle (a display connection; -1 for none) has input. True when one of them is ready;
// a ring is taken with it.
bool WaitWatched(const SocketWatch& watch, int extraHandle, uint32_t timeoutMs);
// A watched socket is ready now (no wait, the wake-up left alone).
bool AnyWatchedReady(const SocketWatch& watch);

// Any thread: the main thread's current or next wait returns at once.
void WakeMainThread();
// The same from a signal handler (async-signal-safe): it rings only once the wake-up exists, which
// PrepareMainThreadWake (called where the handlers are installed) makes sure of.
void WakeMainThreadFromSignal();
void PrepareMainThreadWake();
// How many times WakeMainThread was called (tests wait on it).
uint64_t MainThreadWakeCount();

}  // namespace platform
