// The input script of an unattended run (--input-script FILE): once the world shows, lines of
// actions play a player's keys and clicks through the platform's event queue, each after the
// client's state allows it (never after a time), and ask for pictures of the window.
//
//   # a comment; blank lines are skipped
//   wait walk-idle              every queued step shown and acknowledged, no resync, no path walk
//   wait at X Y                 the player stands on cell (X, Y)
//   wait stepping               the player is between two cells (a step shown part of the way)
//   wait mobile-near SERIAL [N] that mobile is known and within N cells of the player (18)
//   wait mobile-moving SERIAL   that mobile is between two cells
//   wait target-cursor          the server asked for a target
//   wait bark TEXT              a text over the player's head contains TEXT
//   wait frames N               N more frames have been shown (a settle before a picture)
//   wait question               a yes / no question stands (it takes every click)
//   wait container SERIAL       the container's window is open
//   wait held | wait not-held   an item is on the cursor (its picture shows) / none is
//   wait stack-window | wait no-stack-window | wait paperdoll
//                               the stack amount window stands (or none does); the player's
//                               paperdoll is open
//   wait item SERIAL in SERIAL  the item lies in that container (a wearer: worn by it)
//   wait no-item SERIAL         the world has no object of that serial
//   wait journal TEXT           a line of the journal contains TEXT (UTF-8)
//   wait chat STATE             the chat window: "window" (open, shown), "minimised", "alerted"
//                               (minimised with its new-message mark), "menu" (a drop-down open),
//                               "dialog" (a chat prompt dialog open), "none" (no window)
//   wait chat-line TEXT         a line of the chat log contains TEXT (UTF-8)
//   wait popup-help TEXT        the popup-help window is open and its text contains TEXT (ASCII)
//   wait status SERIAL | wait status-small SERIAL | wait snapped SERIAL
//                               a status window of the mobile shows its name (large; as a small
//                               bar; as a small bar snapped into a group)
//   wait target-bar SERIAL [HITS]
//                               a target or combatant bar shows the mobile (with HITS as its hits)
//   wait war on|off             the player's war flag
//   wait screen selection|profession|appearance|city-map|tutorial|world
//                               that front-end screen stands (world: the player is in the world)
//   wait box TEXT | wait no-box the message box slot holds a box whose text contains TEXT / none
//   wait tutorial-page N        the tutorial shows page N
//   wait profession top|category|sliders|advanced|list|none
//   wait appearance [shown|list|hidden]
//                               the profession screen's level or choice; the appearance screen
//   wait window KIND            a window of that kind is open and not minimised: "skills" (the
//                               player's), "fighting", "profile", "sign", "editgroup", "shop",
//                               "bill", "trade", "hue" (the hue picker), "book", "board", "bbmsg"
//                               (the top-most book, board or board message), the server's windows
//                               "gump" (the newest layout window), "objpicker", "stringpicker" (its
//                               "menu-ok" button and "menu-box", the first entry's box), "query",
//                               "tips", "deathmenu",
//                               "course" (a map), "radar", "pointer" (the quest arrow, shown),
//                               "spellicon N" (the icon of spell N, 0 to 63), "spellbook"
//   wait no-window KIND         no window of that kind is open (a server's close has taken it)
//   wait pins N                 the open map's course holds N pins
//   wait spellbook minimised | wait spellbook spread N
//                               the spellbook window stands minimised / open at spread N
//   wait messenger STATE        a messenger window: "mailbox" (open, shown), "minimised" (the
//                               mailbox as its icon), "unread" (its icon shows unread mail),
//                               "group-open", "listed", "read", "compose", "book", "picker", "web", "box"
//                               (a confirmation, notice or editor), "no-box", "gm-chat", "no-gm-chat"
//   wait mail TEXT              the mail table holds a mail whose subject contains TEXT (ASCII)
//   wait web-title TEXT         the web page window's title contains TEXT (ASCII)
//   wait gm-line TEXT           a line of the GM chat window's log contains TEXT (UTF-8)
//   wait avi-frame N            the intro's fall-back movie has shown N pictures; a script that
//                               opens with it starts at once, and the movie's loop runs it
//   wait movie-frame N          the intro movie plays and has shown N frames
//   wait movie-ended            an intro movie has ended and none plays
//                               (a script that opens with a movie step, or "key space", starts at
//                               once and runs from the movie's pump while the intro plays)
//   key KEY | ctrl-key KEY | repeat-key KEY
//                               a walking key pressed and let go (with Ctrl; as a held key's
//                               repeat): up, down, left, right, home, end, pageup, pagedown,
//                               space (the key that ends the intro)
//   alt-key LETTER              a letter key pressed and let go with Alt held (a macro's key)
//   type TEXT                   the characters of TEXT (UTF-8, sent as Windows-1252) typed into
//                               the focused window or the speech line
//   enter                       the Enter key pressed and let go (its character 13 between)
//   escape | backspace | tab    those keys pressed and let go (their characters 27, 8, 9 between)
//   move WHERE | click WHERE | rclick WHERE | rdouble WHERE | double WHERE | press WHERE |
//   release WHERE
//                               the mouse moved there (and the left button clicked, the right one
//                               clicked, the right one double-clicked, the left one double-clicked,
//                               pressed, let go); WHERE is a game-view pixel "X Y", a map cell
//                               "cell X Y" (the middle of its land), a mobile "mobile SERIAL" (the
//                               middle of its figure), "player", an item "item SERIAL" (the drawn
//                               pixel nearest the middle of its picture in its container's window,
//                               or of its picture in the world) or a window point "window SERIAL X Y" (the container's
//                               window), "window paperdoll X Y", "window stack X Y", "window
//                               chat X Y", "window chat-dialog X Y" (the newest chat dialog),
//                               "window appearance-list X Y" (the appearance screen's open style
//                               list), a front-end screen's point "window selection|profession|
//                               appearance|city-map|tutorial|box X Y", "window status X Y" (the
//                               player's status window), a window of a kind "wait window" names
//                               ("window skills X Y"), or a
//                               client pixel "screen X Y" (windows, not the view); the messenger's
//                               "window NAME X Y" (NAME mailbox, read, compose, book, picker, web,
//                               box, gm-chat), "row NAME N" (the middle of the Nth line shown in the
//                               mailbox, book or picker list, from 0) and "button NAME KIND" (the
//                               middle of the window's frame button of that kind)
//   shift-click WHERE           a left click with Shift held
//   answer yes | answer no      the standing question's button clicked
//   setting unicode-speech on|off
//                               the speech line's UTF-16 setting, as the options screen sets it
//   shot NAME                   a picture of the window as shown, into the --shots folder
//   say TEXT                    a line into the log (marks the parts of a run)
//
// Main thread only: the script runs from the game tick and the presentation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace InputScript {

enum class Op {
    WaitWalkIdle,
    WaitAt,
    WaitStepping,
    WaitMobileNear,
    WaitMobileMoving,
    WaitTargetCursor,
    WaitBark,
    WaitFrames,
    WaitQuestion,
    WaitContainer,
    WaitHeld,
    WaitNotHeld,
    WaitStackWindow,
    WaitNoStackWindow,
    WaitPaperdoll,
    WaitItemIn,
    WaitNoItem,
    WaitPopupHelp,
    WaitScreen,
    WaitBox,
    WaitNoBox,
    WaitTutorialPage,
    WaitProfession,
    WaitAppearance,
    WaitWindow,
    WaitNoWindow,
    WaitPins,
    WaitSpellbook,
    Key,
    AltKey,
    Type,
    WaitJournal,
    WaitChat,
    WaitMessenger,
    Enter,
    Escape,
    Backspace,
    Tab,
    Setting,
    Move,
    Click,
    Press,
    Release,
    RightClick,
    RightDouble,
    Double,
    ShiftClick,
    Answer,
    Shot,
    Say,
    WaitCharacter,  // word: status, status-small, snapped, target-bar, war (serial 1 on, 0 off)
    WaitAviFrame,
    WaitMovieFrame,
    WaitMovieEnded,
};

// Where a mouse action points.
enum class Where { Pixel, Cell, Mobile, Player, Item, Window, Screen };

struct Step {
    Op op = Op::Say;
    int32_t line = 0;  // in the file, from 1
    std::string text;  // the line as written (for the log)
    Where where = Where::Pixel;
    int32_t x = 0, y = 0;  // a pixel or a cell; a count (frames, distance); 1 for "yes"
    uint32_t serial = 0;
    uint32_t other = 0;  // the container of "wait item ... in"
    uint32_t virtualKey = 0;
    bool ctrl = false, repeat = false;
    std::string word;  // a picture's name, a text to wait for or to log
};

// The steps of a script's text. False with "line N: why" in error at the first bad line.
bool Parse(const std::string& text, std::vector<Step>& out, std::string& error);
// Reads and parses a script file (at most kMaxFileBytes).
constexpr size_t kMaxFileBytes = 64 * 1024;
bool Load(const std::string& path, std::vector<Step>& out, std::string& error);

// What writes a picture of the window as shown (the unattended driver's): the file's name, or ""
// when none was written.
using ShotWriter = std::string (*)(const std::string& name);

// Arms the script (replacing any earlier); it starts when Run first sees the world or the
// appearance screen of character creation. Without a
// writer the pictures are only logged.
void Start(std::vector<Step> steps, ShotWriter writeShot = nullptr);
// The script may start before the world: the unattended driver hands the creation screens over.
void AllowBeforeWorld();
void Stop();
bool Active();
bool Done();  // every step has been played
// The step the script stands at (its index), for tests.
size_t Position();

// Plays steps until one must wait. atPresent: a frame was just shown and the frame buffer still
// holds it (a picture is taken only then); else the end of a game tick.
void Run(bool atPresent);

// The fall-back movie's loop after each picture it shows (the frame buffer holds it): the count
// shown so far; the script plays its pictures and its input here while the movie runs.
void OnAviFrame(uint32_t framesShown);

}  // namespace InputScript
