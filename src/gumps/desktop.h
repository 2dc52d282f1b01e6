// The desktop layout file: which of the player's windows were open, where they stood, whether
// they were minimised, and the main window's place, per account, server and character. Saved when
// the player leaves the world, read once when the player enters it; windows the client can make
// come back at once, the others through the placement table (paperdoll, skills) and the paced
// restore queue (containers and spellbooks, asked for one at a time).
//
// The file is outside input: read whole through ByteReader, each record by the field table below;
// a record cut short is dropped and ends the load. A load makes one window of each kind (one
// icon a spell) and asks the server once for each; a later record of the kind only moves that
// window or replaces its row, and at most kMaxDesktopRecordsPerLoad records are applied. Saves
// build the whole file in memory and replace the old one atomically, so a failed save leaves the
// previous layout untouched.
// Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

class CGump;

// The record tags.
enum DesktopTag : uint8_t {
    DSK_PAPERDOLL = 0,
    DSK_STATUS = 1,
    DSK_TEXT = 2,
    DSK_CONTAINER = 3,
    DSK_SKILLS = 4,
    DSK_SPELLBOOK = 5,
    DSK_CLIENTCFG = 6,
    DSK_FIGHTING = 7,
    DSK_SPELLICON = 8,
    DSK_POPUPHELP = 9,
    DSK_CHAT = 10,
    DSK_MAINWINDOW_OLD = 11,
    DSK_GMCHAT = 12,
    DSK_WEBPAGE = 13,
    DSK_MAILBOX = 14,
    DSK_RADAR = 15,
    DSK_MAINWINDOW = 16,
    DSK_TAG_COUNT = 17,  // from here a tag is one byte with no fields
};

constexpr const char* kDesktopFileName = "desktop.mvs";
constexpr int32_t kDesktopSlotFiles = 5;  // "desktop.mv1" .. "desktop.mv5" for slots 0..4
constexpr size_t kMaxDesktopFileBytes = 1u << 20;  // larger is no layout of ours
constexpr int32_t kMaxPlacementRows = 50;
// Records applied per load: a layout of ours has a few dozen; the rest of a larger file is
// skipped (a file of repeated records once made a window for each).
constexpr size_t kMaxDesktopRecordsPerLoad = 256;
constexpr int64_t kRestoreRequestSeconds = 3;
// A container asked for this many times without the server opening it is given up.
constexpr int32_t kMaxRestoreRequests = 3;
constexpr uint8_t kBackpackLayer = 21;
constexpr int32_t kSpellCount = 64;  // spell icons hold 0..63
constexpr int32_t kChatPaneDefaultX = 200, kChatPaneDefaultY = 120;

// One record as stored: the tag and its fields in file order (32-bit fields signed, 8- and
// 16-bit ones unsigned).
struct DesktopRecord {
    uint8_t tag = 0;
    std::array<int64_t, 8> field{};
};

struct DesktopFile {
    uint32_t serial = 0;
    std::vector<DesktopRecord> records;  // tags from DSK_TAG_COUNT on are skipped, not kept
    bool cutShort = false;  // the last record ended inside its fields and was dropped
};

// The byte widths (1, 2 or 4) of the fields of a tag; empty from DSK_TAG_COUNT on.
std::span<const uint8_t> DesktopFieldWidths(uint8_t tag);
// False when the file has no whole serial.
bool ParseDesktopFile(const uint8_t* data, size_t size, DesktopFile& out);
std::vector<uint8_t> FormatDesktopFile(const DesktopFile& file);

// A row of the placement table.
struct PlacementRow {
    uint8_t tag = 0;
    uint32_t serial = 0;
    int32_t minimised = 0;
    uint8_t page = 0;
    uint16_t width = 0, height = 0;
    int32_t x = 0, y = 0;
};

struct RestoreEntry {
    uint32_t serial = 0;
    int32_t requests = 0;  // UseObject sent for it without an answer
};

struct ChatPlacement {
    int32_t x = -1, y = 0, width = 0, height = 0, paneX = 0, paneY = 0, minimised = 0;
};

// Everything the load leaves behind for later ticks.
struct DesktopState {
    std::array<PlacementRow, kMaxPlacementRows> rows{};
    int32_t rowCount = 0;
    bool pending = false;
    std::vector<RestoreEntry> queue;
    bool backpackOpened = false;
    int64_t lastRequest = 0;  // calendar seconds
    bool windowRecordMissing = false;
    ChatPlacement chat;
    Point popupHelp;
};
DesktopState& Desktop();

// What the layout needs of windows and files that live with other modules. The defaults make
// nothing and save nothing; the program installs its answers at start-up (the status window,
// the journal and the options screen come through the window factory instead).
class DesktopHooks {
  public:
    virtual ~DesktopHooks() = default;
    virtual CGump* MakeFighting(int32_t x, int32_t y) { return (void)x, (void)y, nullptr; }
    virtual CGump* MakeSpellIcon(int32_t x, int32_t y, int32_t spell) { return (void)x, (void)y, (void)spell, nullptr; }
    virtual int32_t SpellIconSpell(CGump* icon) { return (void)icon, 0; }
    // A spellbook window's current page and its page count.
    virtual int32_t SpellbookPage(CGump* book) { return (void)book, 1; }
    virtual int32_t SpellbookPageCount(CGump* book) { return (void)book, 0; }
    virtual void SetSpellbookPage(CGump* book, int32_t page) { (void)book, (void)page; }
    virtual Point ChatPaneOffset(CGump* chat) { return (void)chat, Point{}; }
    virtual void SkillsRequested() {}
    virtual bool MainWindowMaximized() { return false; }
    virtual void ShowMainWindowMaximized() {}
    // The chat window asked of the server (ChatOpen with an empty name): record 10 found it open.
    virtual void OpenChat() {}
    // The per-character files saved and read with the layout; each logs its own failure.
    virtual void LoadMacros() {}
    virtual void SaveMacros() {}
    virtual void LoadSkillGroups() {}
    virtual void SaveSkillGroups() {}
    // The settings that the options screen owns, into the global and the character's "mv.cfg".
    virtual void SaveConfigOptions() {}
};
void SetDesktopHooks(DesktopHooks* hooks);  // null: the defaults

// The file for the current account, server and character (system name, "\" separators), or the
// slot file; empty when there is none. perCharacter tells which.
std::string DesktopFileName(bool& perCharacter);

namespace CGumpManager {
void LoadDesktop();
// The file's part of the load: the records of a file whose serial is the player's.
void RestoreDesktop(const uint8_t* data, size_t size);
// SaveDesktop and UpdateDesktopRestore: gump_manager.h.
void ApplySavedContainerPlacement(uint32_t serial, CGump* container, CGump* spellbook);
// The paperdoll (tag 0) and skills (tag 4) constructors: the first waiting row of the tag, taken
// out of the table; false when none waits.
bool TakePlacementRow(uint8_t tag, PlacementRow& out);
// The placement table and the queue emptied, the restore finished (the state at program start).
void ResetDesktop();
}  // namespace CGumpManager
