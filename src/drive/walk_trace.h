// The walk's trace in an unattended run: one log line per walk request and resync the client
// sends, per position message the server sends (0x20, 0x21, 0x22, 0x97, 0x38) with the player's
// place after its handler, and per change of the player's cell. The input script turns it on
// when the world first shows, so that a run's log tells its walk without a debugger.
//
// Main thread only. Incoming messages are seen by standing in front of the installed handlers
// (each is called as before); outgoing ones by the step queue's changes after each tick.
#pragma once

namespace WalkTrace {

void Start();  // idempotent; the handlers installed at start-up must be in place
void Stop();  // the handlers as they were
bool Active();
// After a game tick: requests queued and resyncs sent since the last look, and the player's cell.
void Look();

}  // namespace WalkTrace
