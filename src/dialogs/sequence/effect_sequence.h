// The effect sequence replay. The server has the client record effects, mobile actions and sounds
// (the recorders append records to the recording instead of acting) and then play them back a
// number of times. PlayRecord turns one record into its effect, action or sound; a record whose
// objects have gone (each serial is looked up again), whose bytes are short or whose kind is
// unknown is skipped. While an effect or a mobile's action plays, it holds the sequence; when it
// ends, the sequence moves on.
//
// Advancing is a loop, never a recursion: records that are skipped or finish at once (sounds) are
// walked through in place, at most every record of every repetition. The end of a holder (an
// effect closing, an action ending, a mobile going away) is queued and played by PlayFinished
// once a tick, so that no record is ever played inside a window's or an object's release.
//
// Bounds: a recording keeps at most kRecordLimit records (more are dropped, logged once) and at
// most kLiveLimit sequences are alive at once (a replay beyond that is dropped, logged).
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/text/sequence.h"

namespace SequenceReplay {

constexpr size_t kRecordLimit = 4096;
constexpr size_t kLiveLimit = 64;
// Record kinds besides the effects' (gumps/missile_gump.h) and the action's (world/mobile.h).
constexpr int32_t kSoundRecord = 8, kActionRecord = 16, kLastKind = 16;
constexpr size_t kSoundRecordBytes = 8;

// A new recording; false (nothing changed) while one is recorded already or too many sequences
// are alive.
bool BeginRecording();
bool Recording();
// Recording stops; the recording plays repeats times from its first record. False when nothing
// was being recorded; an empty recording is deleted at once.
bool PlayRecording(uint8_t repeats);

// Plays node's record of sequence (the current record from now on), and on from there while
// records are skipped or finish at once. The sequence may be deleted when this returns.
void PlayRecord(CSequence* sequence, const CSequence::Node* node);
// Moves on from the current record: the next one, else the next repetition, else the sequence
// is deleted.
void PlayNext(CSequence* sequence);

// The sequences whose holders ended since the last call move on. Once a tick.
void PlayFinished();
// Recording and every replay end: the recording and the queued sequences are deleted, and a
// sequence still held is deleted when its holder ends instead of moving on (a world reset,
// shutdown).
void EndAll();

// Alive: the recording, the held and the queued sequences (tests and the fuzz target).
size_t LiveCount();
size_t QueuedCount();

// The effects' and the animated list's sequence hooks (start-up); Uninstall puts the defaults
// back and ends everything.
void Install();
void Uninstall();

}  // namespace SequenceReplay
