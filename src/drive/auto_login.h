// Unattended runs: the command line that asks for one, the password file it reads, and the driver
// that works the login screens as a player would (it types into the panel's fields and runs their
// actions, chooses a row of the server list, selects a character and plays; it never builds or
// sends a message itself). With a pictures folder it writes a PNG of the window as each screen or
// message box first shows.
//
//   moravel --auto-login ACCOUNT --password-file FILE [--shard N] [--character N]
//           [--dismiss-after TICKS] [--give-up-after SECONDS] [--shots DIR] [--input-script FILE]
//
// N counts from 1 in the order the list shows; both default to 1. Without --password-file the
// stored password is used when the account-login panel remembers one. The password file must be
// the user's own regular file that no one else may read (mode 0600): it is refused otherwise.
// The password is never logged and never put on a command line. An input script (input_script.h)
// plays its lines once the world has shown and its picture is taken, or from the first
// character-creation screen on (and from the selection with --character new): those screens are
// the script's, the driver takes no pictures of them. A road that cannot go on
// (no login server answers, a box without a button) ends the run: when one screen has stood
// --give-up-after seconds (default 120, by the injected clock) before the world, the driver logs
// the screen it waited on and closes the window; the program then exits with code 3.
//
// Main thread only: the driver runs from the game tick.
#pragma once
#include <cstdint>
#include <string>

namespace AutoLogin {

// The longest password the account-login message carries (a 32-byte field with its terminator).
constexpr size_t kMaxPassword = 31;
// A password file larger than this is no password file.
constexpr size_t kMaxPasswordFileBytes = 4096;
// How long one screen of the road may stand before the run gives up, and the exit code then.
constexpr uint32_t kDefaultGiveUpSeconds = 120;
constexpr uint32_t kMaxGiveUpSeconds = 86400;
constexpr int kExitGaveUp = 3;
// --character new: the selection is left to the input script (its new button).
constexpr int32_t kNewCharacter = 0;

struct Options {
    bool autoLogin = false;  // --auto-login was given (everything below needs it)
    std::string account;
    std::string passwordFile;  // empty: the stored password, when remembered
    int32_t shard = 1;  // the server list's row, from 1, in the order shown
    int32_t character = 1;  // the character list's row, from 1; kNewCharacter: "new"
    uint32_t dismissAfter = 0;  // 0: message boxes stand; else pressed after that many ticks
    uint32_t giveUpAfter = kDefaultGiveUpSeconds;  // seconds a screen may stand; 0: for ever
    std::string shotsDir;  // empty: no pictures
    std::string inputScript;  // empty: none
};

// Reads the program's arguments (argv[0] is the program). False with the reason in error for an
// unknown argument, a missing or bad value, or a driver option without --auto-login.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
std::string Usage();

// The password a file holds: its first line without the line end. False with the reason (which
// names the file but never its contents) when the file is refused or the password is empty or
// too long.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

// Takes the command line at the program's start: nothing without --auto-login; a bad command
// line or a refused password file shows the reason and ends the program (exit code 2). Else the
// driver is armed and runs from the first game tick on.
void StartFromCommandLine(int argc, char** argv);

// Arms the driver (the password may be empty: the remembered one is used). Replaces any earlier.
void Start(const Options& options, const std::string& password);
void Stop();
bool Active();
// The driver works at every tick: it is active and not yet done with the world (its picture
// written, the world worked, an input script played to its end).
bool Busy();

// One step of the driver, at the end of a game tick (after its drawing when it drew).
void Tick(bool drewFrame);
// A frame was just shown and the frame buffer still holds it (the windows drawn over the scene,
// the cursor taken out again): a picture the driver asked for is written now.
void FramePresented();
// The same moment with the software cursor still in the frame: the input script's pictures are
// taken here (a target cursor over a mobile is part of what they show).
void FramePresentedWithCursor();

// The window as shown, into DIR/name.png (a name used before gets "-2", "-3", ...); the file's
// name, or "" when no folder was given or the write failed (logged).
std::string TakeShot(const std::string& name);

}  // namespace AutoLogin
