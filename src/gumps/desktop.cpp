/*
 * Keeps a character's window layout in a file: the player's serial, then tagged records of
 * fixed-width fields. LoadDesktop finds the file and RestoreDesktop applies its records in file
 * order; some windows are made at once, while those the server must open get a placement row and a
 * request. Containers and spellbooks wait in a queue that UpdateDesktopRestore works from, until
 * ApplySavedContainerPlacement takes out the entry and places the window; TakePlacementRow hands
 * out rows by tag. SaveDesktop goes the other way, from open windows to records to bytes. Rows,
 * queue and remembered places live in g_desktop, and g_made holds what the current load has done.
 */
#include "gumps/desktop.h"

#include <algorithm>
#include <limits>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/file_manager.h"
#include "core/files/login_servers.h"
#include "core/files/safe_path.h"
#include "core/files/save_config_options.h"
#include "core/files/skill_names.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"
#include "gumps/window_factory.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "net/window_builders.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

// Field widths per tag, in file order.
constexpr uint8_t kPlace[] = {4, 4, 1};  // x, y, minimised
constexpr uint8_t kSized[] = {4, 4, 1, 2, 2};  // ... width, height
constexpr uint8_t kContainer[] = {4, 4, 4, 1};  // x, y, serial, minimised
constexpr uint8_t kSpellbook[] = {4, 4, 1, 1, 4};  // x, y, minimised, page, serial
constexpr uint8_t kSpellIcon[] = {4, 4, 1};  // x, y, spell
constexpr uint8_t kPoint[] = {4, 4};
// The chat record uses all eight: x, y, width, height, the pane's x and y, minimised, and whether
// the window was open.
constexpr uint8_t kEight[] = {4, 4, 4, 4, 4, 4, 4, 4};
// Two meanings share this shape. The old main window record holds the game area's offset, the
// window's position and the frame size; the GM chat, web page and mailbox records hold x, y,
// width, height, minimised and open.
constexpr uint8_t kSix[] = {4, 4, 4, 4, 4, 4};
// The old main window record's six values, then a byte that is 1 when the window was maximised.
constexpr uint8_t kMainWindow[] = {4, 4, 4, 4, 4, 4, 1};

// Indexed by tag, so the order must follow the tag numbers. Reader and writer both go by this
// table, and a changed width would shift every later record of files already saved. A container
// record, for example, takes 1 byte of tag and 4 + 4 + 4 + 1 of fields, 14 in all.
const std::span<const uint8_t> kFields[DSK_TAG_COUNT] = {
    kPlace, kPlace, kSized, kContainer, kSized, kSpellbook, kPlace, kPlace,      kSpellIcon,
    kPoint, kEight, kSix,   kSix,       kSix,   kSix,       kPlace, kMainWindow,
};

DesktopState g_desktop;
DesktopHooks g_noHooks;
// Not null at any time, since SetDesktopHooks swaps a null for g_noHooks; the calls below
// therefore go through it untested.
DesktopHooks* g_hooks = &g_noHooks;

// What the current load made or asked for: a later record of the same kind (and spell) moves
// the window the first one made and asks the server nothing more.
struct LoadMade {
    GumpHandle status, journal, options, fighting, radar;
    std::array<GumpHandle, kSpellCount> spellIcons;
    // Kept apart from the handles because a request can go out without a window to show for it: if
    // no status window could be made, a second status record tries again to make one but must not
    // ask the server again.
    bool paperdollAsked = false, statusAsked = false, skillsAsked = false, chatAsked = false;
    bool tableFullLogged = false;
};
LoadMade g_made;

// A saved window size: at least 1 and at most the screen's (never less than 640 x 480), as a
// resize outline leaves it; a damaged or hostile file cannot make frames of any size.
int32_t SavedWidth(int64_t v) { return int32_t(std::clamp<int64_t>(v, 1, std::max(g_frame.size.width, 640))); }
// A saved height of 0 becomes 1, and 5000 with a frame 768 high becomes 768. The limit is the
// frame size at the moment of the call, so a main window record applied earlier in the same load
// counts.
int32_t SavedHeight(int64_t v) { return int32_t(std::clamp<int64_t>(v, 1, std::max(g_frame.size.height, 480))); }

// Record fields are 64 bits wide; a value beyond the 32-bit range lands on the nearest limit
// instead of wrapping to the other sign.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A length of 0, or no socket, sends nothing, so callers need not test either.
void Send(size_t length, const uint8_t* buffer) {
    if (length && g_clientSock) g_clientSock->sendPacket(buffer, length);
}

void SendUseObject(uint32_t serial) {
    uint8_t b[16];
    Send(PacketManager::buildUseObject(b, sizeof b, serial), b);
}

// The callers here use type 4 to ask for the status and type 5 for the skills.
void SendStatusRequest(uint8_t type, uint32_t serial) {
    uint8_t b[16];
    Send(PacketManager::buildStatusRequest(b, sizeof b, type, serial), b);
}

uint32_t PlayerSerial() { return pPlayerObject ? pPlayerObject->serial : 0; }

// 0 stands for no player or no backpack, which is why ApplySavedContainerPlacement rules out
// serial 0 before it compares.
uint32_t BackpackSerial() {
    if (!pPlayerObject) return 0;
    const CItemObj* pack = pPlayerObject->Layer(kBackpackLayer);
    return pack ? pack->serial : 0;
}

bool PlayerIsGhost() { return pPlayerObject && pPlayerObject->IsGhost(); }

// Accepts null, so the result of a lookup by serial can be passed straight in.
bool InsidePlayer(CObj* object) { return object && pPlayerObject && object->IsInside(pPlayerObject); }

// A window's saved position through Move's clamp, as a drag would leave it.
void Place(CGump* g, int64_t x, int64_t y) {
    // Starting from 0, 0 makes the result depend on the saved position alone, wherever the window
    // was made.
    g->x = 0;
    g->y = 0;
    g->Move(Clamp32(x), Clamp32(y));
}

// A row of the load: a later record of the same tag and serial replaces the row it stored.
void AddRow(const PlacementRow& row) {
    // Tag and serial together are the key. Paperdoll and skills rows carry serial 0, so there is
    // at most one of each.
    for (int32_t i = 0; i < g_desktop.rowCount; ++i) {
        PlacementRow& stored = g_desktop.rows[size_t(i)];
        if (stored.tag == row.tag && stored.serial == row.serial) {
            stored = row;
            return;
        }
    }
    // Tested after the search, so a full table still lets a later record replace its own row.
    if (g_desktop.rowCount >= kMaxPlacementRows) {
        if (!g_made.tableFullLogged)
            MVReport::warning("CGumpManager::LoadDesktop: placement table full; a row of tag %u and those after it "
                              "dropped.\n",
                              unsigned(row.tag));
        g_made.tableFullLogged = true;
        return;
    }
    g_desktop.rows[size_t(g_desktop.rowCount++)] = row;
}

// Each serial is asked for once, whatever number of records name it.
void QueueRestore(uint32_t serial) {
    // A ghost gets no queue entry, though the caller has already stored the placement row.
    if (PlayerIsGhost()) return;
    for (const RestoreEntry& e : g_desktop.queue)
        if (e.serial == serial) return;
    g_desktop.queue.push_back(RestoreEntry{serial, 0});
    // A new entry restarts the per-tick calls. The backpack counts as unopened again, which keeps
    // UpdateDesktopRestore from dropping entries whose items are not yet known.
    CApp::state().desktopRestoreFinished = 0;
    g_desktop.backpackOpened = false;
}

// Erasing keeps the order of the rest but invalidates references into the queue, so a caller must
// be done with its entry by then and must not go on looping with the old index.
void RemoveEntry(size_t index) {
    g_desktop.queue.erase(g_desktop.queue.begin() + ptrdiff_t(index));
    // The per-tick calls stop only with this flag: an emptied queue must set it, whoever emptied it.
    if (g_desktop.queue.empty()) CApp::state().desktopRestoreFinished = 1;
}

// Reads at most kMaxDesktopFileBytes of a regular file; false when it cannot be opened.
bool ReadWhole(const std::string& localName, std::vector<uint8_t>& out) {
    out.clear();
    int error = 0;
    std::FILE* f = platform::fs::OpenRegularFile(localName, "rb", &error);
    if (!f) return false;
    uint8_t buf[8192];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n == 0) break;
        // Tested before the bytes are added, so the buffer does not pass the limit; a file of
        // exactly the limit is accepted.
        if (out.size() + n > kMaxDesktopFileBytes) {
            MVReport::error("CGumpManager::LoadDesktop: '%s' is larger than %zu bytes; not read.\n", localName.c_str(),
                            kMaxDesktopFileBytes);
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// Slots count from 0 and file names from 1: DefaultChar 0 gives desktop.mv1. A slot outside the
// range gives an empty name, which callers take as no file.
std::string SlotFileName() {
    const int32_t slot = g_settings.DefaultChar;
    if (slot < 0 || slot >= kDesktopSlotFiles) return {};
    return "desktop.mv" + std::to_string(slot + 1);
}

// Where a system name lives: the per-character files in the install folder, the slot files in
// the working folder.
std::string LocalName(const std::string& name, bool perCharacter) {
    return perCharacter ? CharacterFolderLocalName(name) : FileManager::NativeName(name);
}

bool OpenDesktopFile(std::vector<uint8_t>& bytes) {
    bool perCharacter = false;
    const std::string name = DesktopFileName(perCharacter);
    if (!name.empty() && ReadWhole(LocalName(name, perCharacter), bytes)) return true;
    // The slot file is a second choice for a character whose own file cannot be read. Without a
    // per-character name, the name tried above was already the slot's.
    if (perCharacter) {
        const std::string slot = SlotFileName();
        if (!slot.empty() && ReadWhole(LocalName(slot, false), bytes)) return true;
    }
    return false;
}

// ---- the records of the load -------------------------------------------------------------------

void MainWindowRecord(const DesktopRecord& r) {
    // The saved size goes through the current size rule first, so the frame takes what the rule
    // allows and not simply what the file says.
    ClientSizeRule rule = CurrentClientSizeRule();
    const Size frame = ApplyClientSizeRule(rule, Size{Clamp32(r.field[4]), Clamp32(r.field[5])});
    if (g_frame.size != frame) {
        g_frame.size = frame;
        // Everything that draws reads the buffer at the frame size: never leave the two apart.
        if (g_frame.exists()) CGumpManager::RecreateDrawContext();
    }
    // Full screen has no window to place: the offset is zeroed and the saved position unused, and
    // windowRecordMissing is left as it was.
    if (GetDisplayState().fullScreen) {
        g_gameAreaOffset = {0, 0};
        return;
    }
    g_gameAreaOffset = {Clamp32(r.field[0]), Clamp32(r.field[1])};
    SetMainWindowRect(Point{Clamp32(r.field[2]), Clamp32(r.field[3])}, frame);
    // Field 6 exists in the newer record alone, hence the test of the tag. The normal rectangle is
    // set before the window is maximised.
    if (r.tag == DSK_MAINWINDOW && r.field[6] == 1) g_hooks->ShowMainWindowMaximized();
    g_desktop.windowRecordMissing = false;
}

void ApplyRecord(const DesktopRecord& r) {
    const auto& f = r.field;
    // Worked out for every tag, but it has this meaning only where the third field is the
    // minimised flag. Containers keep that flag in field 3, and spell icons and the radar use
    // field 2 for something else. Values other than 1 count as 0.
    const int32_t minimised = f[2] == 1 ? 1 : 0;
    switch (r.tag) {
        case DSK_PAPERDOLL:
            if (PlayerIsGhost()) break;
            // Row values run tag, serial, minimised, page, width, height, x, y. The row is stored
            // before the request goes out, so it is there when the window comes.
            AddRow(PlacementRow{0, 0, minimised, 0, 0, 0, Clamp32(f[0]), Clamp32(f[1])});
            if (!g_made.paperdollAsked) SendUseObject(PlayerSerial() | 0x80000000u);
            g_made.paperdollAsked = true;
            break;
        case DSK_STATUS: {
            // A window made earlier in this load is moved, and the break skips the request as
            // well.
            if (CGump* made = g_made.status.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            const WindowFactory::StatusMaker make = WindowFactory::GetStatusMaker();
            if (CGump* g = make ? make(pPlayerObject, minimised) : nullptr) {
                CGumpManager::AddGump(g);
                Place(g, f[0], f[1]);
                g_made.status = g->handle();
            }
            if (!g_made.statusAsked) SendStatusRequest(4, PlayerSerial());
            g_made.statusAsked = true;
            break;
        }
        case DSK_TEXT: {
            if (CGump* made = g_made.journal.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            CGump* g = CGumpManager::OpenGump(nullptr, OpenGumpArt::kJournal, nullptr, false);
            if (!g) {
                MVReport::warning(
                    "CGumpManager::LoadDesktop, case 'DSK_TEXT': Prevented client crash by testing for return value "
                    "from 'CGumpManager::OpenGump(NULL,7,NULL,FALSE);'. It is NULL!\n");
                break;
            }
            // Both sizes were read as unsigned 16-bit fields, so they are 0 to 65535 and fit the
            // casts.
            g->Resize(int32_t(f[3]), int32_t(f[4]), 0);
            if (minimised) CGump::Minimize(g);
            Place(g, f[0], f[1]);
            g_made.journal = g->handle();
            break;
        }
        case DSK_CONTAINER:
            AddRow(
                PlacementRow{DSK_CONTAINER, uint32_t(f[2]), f[3] == 1 ? 1 : 0, 0, 0, 0, Clamp32(f[0]), Clamp32(f[1])});
            // Four-byte fields are read as signed, so serial 0x80000001 arrives as -2147483647;
            // the cast to uint32_t gives the original serial back.
            QueueRestore(uint32_t(f[2]));
            break;
        case DSK_SKILLS:
            AddRow(PlacementRow{DSK_SKILLS, 0, minimised, 0, uint16_t(f[3]), uint16_t(f[4]), Clamp32(f[0]),
                                Clamp32(f[1])});
            // The row above is replaced by each skills record, but the request and the hook's
            // notice go out once per load.
            if (!g_made.skillsAsked) {
                SendStatusRequest(5, PlayerSerial());
                g_hooks->SkillsRequested();
            }
            g_made.skillsAsked = true;
            break;
        case DSK_SPELLBOOK:
            // The page is stored as read; ApplySavedContainerPlacement checks it against the
            // book's page count, which is not known before the book opens.
            AddRow(PlacementRow{DSK_SPELLBOOK, uint32_t(f[4]), minimised, uint8_t(f[3]), 0, 0, Clamp32(f[0]),
                                Clamp32(f[1])});
            QueueRestore(uint32_t(f[4]));
            break;
        case DSK_CLIENTCFG: {
            if (CGump* made = g_made.options.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            CGump* g = CGumpManager::OpenGump(nullptr, OpenGumpArt::kOptions, nullptr, false);
            if (!g) {
                MVReport::warning(
                    "CGumpManager::LoadDesktop, case 'DSK_CLIENTCFG': Prevented client crash by testing for return "
                    "value from 'CGumpManager::OpenGump(NULL,5000,NULL,FALSE);'. It is NULL!\n");
                break;
            }
            if (minimised) CGump::Minimize(g);
            Place(g, f[0], f[1]);
            g_made.options = g->handle();
            break;
        }
        case DSK_FIGHTING: {
            if (CGump* made = g_made.fighting.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            // A window that will be minimised is made at 0, 0; Place below gives either kind its
            // saved position.
            CGump* g = g_hooks->MakeFighting(minimised ? 0 : Clamp32(f[0]), minimised ? 0 : Clamp32(f[1]));
            if (!g) break;
            g_made.fighting = g->handle();
            CGumpManager::Singles().fighting = g->handle();
            CGumpManager::AddGump(g);
            if (minimised) CGump::Minimize(g);
            Place(g, f[0], f[1]);
            break;
        }
        case DSK_SPELLICON: {
            // The field comes from one unsigned byte and cannot be negative, so the upper bound
            // alone protects the array index below.
            if (f[2] >= kSpellCount) {
                MVReport::warning("CGumpManager::LoadDesktop: spell icon of spell %lld outside the table; skipped.\n",
                                  static_cast<long long>(f[2]));
                break;
            }
            // A reference into the table, so the assignment at the end of the case records the new
            // window under its spell. Icons of different spells stay separate windows; a second
            // record of one spell moves the first icon.
            GumpHandle& icon = g_made.spellIcons[size_t(f[2])];
            if (CGump* made = icon.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            CGump* g = g_hooks->MakeSpellIcon(Clamp32(f[0]), Clamp32(f[1]), int32_t(f[2]));
            if (!g) break;
            CGumpManager::AddGump(g);
            Place(g, f[0], f[1]);
            icon = g->handle();
            break;
        }
        case DSK_POPUPHELP:
            g_desktop.popupHelp = {Clamp32(f[0]), Clamp32(f[1])};
            break;
        case DSK_CHAT: {
            ChatPlacement& c = g_desktop.chat;
            // Remembered even if the chat was closed when saved. It is set before OpenChat so that
            // the placement is in place by the time the window is made.
            c = ChatPlacement{Clamp32(f[0]), Clamp32(f[1]), SavedWidth(f[2]), SavedHeight(f[3]),
                              Clamp32(f[4]), Clamp32(f[5]), f[6] == 1 ? 1 : 0};
            if (f[7] != 0 && !g_made.chatAsked && !CGumpManager::Singles().chat && g_clientSock &&
                g_clientSock->isConnected()) {
                g_hooks->OpenChat();
                g_made.chatAsked = true;
            }
            break;
        }
        case DSK_MAINWINDOW_OLD:
        case DSK_MAINWINDOW:
            MainWindowRecord(r);
            break;
        case DSK_GMCHAT:
        case DSK_WEBPAGE:
        case DSK_MAILBOX: {
            // A reference to the gump manager's own placement, so the assignment below updates it
            // whether or not the window is reopened.
            RememberedPlacement& p = r.tag == DSK_GMCHAT    ? CGumpManager::GMChatPlacement()
                                     : r.tag == DSK_WEBPAGE ? CGumpManager::WebPagePlacement()
                                                            : CGumpManager::MailboxPlacement();
            p = RememberedPlacement{Clamp32(f[0]), Clamp32(f[1]), SavedWidth(f[2]), SavedHeight(f[3]),
                                    f[4] == 1 ? 1 : 0};
            // Field 5 tells whether the window was open when saved. The GM chat has no reopening
            // line below: its record restores the placement alone.
            if (f[5] == 0 || !CGumpManager::MessengerConnected()) break;
            if (r.tag == DSK_WEBPAGE && !CGumpManager::Singles().webPage) CGumpManager::OpenWebPageWindow();
            if (r.tag == DSK_MAILBOX && !CGumpManager::Singles().mailbox) CGumpManager::OpenMessengerMailbox();
            break;
        }
        case DSK_RADAR: {
            if (CGump* made = g_made.radar.get()) {
                Place(made, f[0], f[1]);
                break;
            }
            // The radar's third field is its size, 1 for small, matching what WindowRecords
            // writes; its minimised state is not kept.
            const int32_t art = f[2] == 1 ? OpenGumpArt::kSmallRadar : OpenGumpArt::kLargeRadar;
            if (CGump* g = CGumpManager::OpenGump(nullptr, art, nullptr, false)) {
                Place(g, f[0], f[1]);
                g_made.radar = g->handle();
            }
            break;
        }
        default:
            break;  // tags from DSK_TAG_COUNT on: only the byte
    }
}

// ---- the records of the save -------------------------------------------------------------------

DesktopRecord Rec(uint8_t tag, std::initializer_list<int64_t> values) {
    // Values must come in the tag's field order from the width table, and there must be no more of
    // them than the record has fields. Fields not given keep their defaults.
    DesktopRecord r;
    r.tag = tag;
    size_t i = 0;
    for (int64_t v : values) r.field[i++] = v;
    return r;
}

int32_t Mini(const CGump* g) { return g->minimised ? 1 : 0; }

// Ancestors of an object through its holders (64 at most: deeper is a loop).
int32_t Depth(CObj* object) {
    auto* item = dynamic_cast<CItemObj*>(object);
    int32_t d = 0;
    // Something that is not an item, or has no parent, gives 0; an item whose parent has none
    // gives 1. A loop stops at 65, a depth no pass of ContainerRecords asks for, so its windows
    // are left out instead of hanging the save.
    for (CItemObj* p = item ? item->parent : nullptr; p && d <= 64; p = p->parent) ++d;
    return d;
}

void WindowRecords(std::vector<DesktopRecord>& out, bool& chatOpen) {
    auto& s = CGumpManager::Singles();
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        // Paperdolls and status windows of others are not saved; they match none of these two
        // branches and fall through to the later tests.
        const bool mine = pPlayerObject && g->owner() == pPlayerObject;
        if (g->IsPaperdollGump() && mine) {
            out.push_back(Rec(DSK_PAPERDOLL, {g->x, g->y, Mini(g)}));
        } else if (g->IsStatusGump() && mine) {
            out.push_back(Rec(DSK_STATUS, {g->x, g->y, Mini(g)}));
        } else if (g->IsTextGump()) {
            out.push_back(Rec(DSK_TEXT, {g->x, g->y, Mini(g), uint16_t(g->width), uint16_t(g->height)}));
        } else if (g->IsSpellIconGump()) {
            out.push_back(Rec(DSK_SPELLICON, {g->x, g->y, uint8_t(g_hooks->SpellIconSpell(g))}));
        } else if (g == s.skills.get()) {
            out.push_back(Rec(DSK_SKILLS, {g->x, g->y, Mini(g), uint16_t(g->width), uint16_t(g->height)}));
        } else if (g == s.options.get()) {
            out.push_back(Rec(DSK_CLIENTCFG, {g->x, g->y, Mini(g)}));
        } else if (g == s.fighting.get()) {
            out.push_back(Rec(DSK_FIGHTING, {g->x, g->y, Mini(g)}));
        } else if (g->IsGMChatGump() || g == s.webPage.get() || g == s.mailbox.get()) {
            const uint8_t tag = g->IsGMChatGump() ? DSK_GMCHAT : g == s.webPage.get() ? DSK_WEBPAGE : DSK_MAILBOX;
            RememberedPlacement& p = tag == DSK_GMCHAT    ? CGumpManager::GMChatPlacement()
                                     : tag == DSK_WEBPAGE ? CGumpManager::WebPagePlacement()
                                                          : CGumpManager::MailboxPlacement();
            // The live placement is refreshed along with the file. The final 1 in the record marks
            // the window as open; a closed one gets no record here.
            p = RememberedPlacement{g->x, g->y, g->width, g->height, Mini(g)};
            out.push_back(Rec(tag, {p.x, p.y, p.width, p.height, p.minimised, 1}));
        } else if (g->IsChatGump()) {
            // No record is added here. SaveDesktop writes the chat record itself from
            // g_desktop.chat, open or closed, so a closed chat keeps its last place.
            const Point pane = g_hooks->ChatPaneOffset(g);
            g_desktop.chat = ChatPlacement{g->x, g->y, g->width, g->height, pane.x, pane.y, Mini(g)};
            chatOpen = true;
        } else if (g->IsRadarGump()) {
            out.push_back(Rec(DSK_RADAR, {g->x, g->y, g->gumpArt == OpenGumpArt::kSmallRadar ? 1 : 0}));
        }
    }
}

void ContainerRecords(std::vector<DesktopRecord>& out) {
    // One pass over the windows for each depth puts outer containers before those inside them. The
    // load queues them in file order, so an outer container is asked for before its contents.
    for (int32_t d = 1; d <= 64; ++d) {
        bool wrote = false;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
            const bool container = g->IsContainerGump(), book = g->IsSpellbookGump();
            if (!container && !book) continue;
            auto* owner = dynamic_cast<CItemObj*>(g->owner());
            if (!owner || !InsidePlayer(owner) || Depth(owner) != d) continue;
            if (container) {
                out.push_back(Rec(DSK_CONTAINER, {g->x, g->y, owner->serial, Mini(g)}));
                wrote = true;
            } else {
                out.push_back(
                    Rec(DSK_SPELLBOOK, {g->x, g->y, Mini(g), uint8_t(g_hooks->SpellbookPage(g)), owner->serial}));
            }
        }
        // The first depth without a container window ends the search: with windows at depths 1 and
        // 3 and none at 2, the one at 3 is not saved. Spellbooks do not set the flag, but those
        // found in this last pass are already written.
        if (!wrote) break;
    }
}

bool MakePrivateFolders(const std::string& name) {
    // name: "Desktop\a\s\c\desktop.mvs"; each folder up to the character's, mode 0700.
    size_t at = 0;
    // Each round cuts the name at the next backslash: "Desktop", "Desktop\a", "Desktop\a\s", then
    // "Desktop\a\s\c", so a parent exists before its child. A name with fewer than four
    // backslashes fails.
    for (int i = 0; i < 4; ++i) {
        at = name.find('\\', at);
        if (at == std::string::npos) return false;
        const std::string folder = CharacterFolderLocalName(name.substr(0, at));
        if (!platform::fs::MakePrivateDirectory(folder)) {
            MVReport::error("Could not create directory: %s\n:", folder.c_str());
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace

// An unknown tag gives an empty span, so reader and writer both treat it as a lone tag byte.
std::span<const uint8_t> DesktopFieldWidths(uint8_t tag) {
    return tag < DSK_TAG_COUNT ? kFields[tag] : std::span<const uint8_t>{};
}

// False means that not even the serial could be read. A file that ends inside a record still gives
// true, with cutShort set and the complete records before the break kept.
bool ParseDesktopFile(const uint8_t* data, size_t size, DesktopFile& out) {
    out = DesktopFile{};
    ByteReader in(data, size);
    out.serial = in.u32le();
    if (in.error()) return false;
    while (!in.atEnd()) {
        DesktopRecord r;
        r.tag = in.u8();
        const auto widths = DesktopFieldWidths(r.tag);
        for (size_t i = 0; i < widths.size(); ++i) {
            switch (widths[i]) {
                case 1:
                    r.field[i] = in.u8();
                    break;
                case 2:
                    r.field[i] = in.u16le();
                    break;
                default:
                    r.field[i] = in.s32le();
                    break;
            }
        }
        // One test after all the fields is enough as long as the reader keeps its error once set;
        // the half-read record is dropped.
        if (in.error()) {
            out.cutShort = true;
            break;
        }
        // A tag without fields does nothing; a file of them must not grow the list.
        if (r.tag < DSK_TAG_COUNT) out.records.push_back(r);
    }
    return true;
}

std::vector<uint8_t> FormatDesktopFile(const DesktopFile& file) {
    ByteWriter w;
    w.u32le(file.serial);
    for (const DesktopRecord& r : file.records) {
        w.u8(r.tag);
        const auto widths = DesktopFieldWidths(r.tag);
        for (size_t i = 0; i < widths.size(); ++i) {
            // Going through unsigned keeps the low bytes of a negative value: an x of -5 is
            // written as FB FF FF FF, which the parser's signed read turns back into -5.
            const uint64_t v = uint64_t(r.field[i]);
            if (widths[i] == 1)
                w.u8(uint8_t(v));
            else if (widths[i] == 2)
                w.u16le(uint16_t(v));
            else
                w.u32le(uint32_t(v));
        }
    }
    return w.take();
}

DesktopState& Desktop() { return g_desktop; }
// The hooks are not owned: the caller's object must outlive its use here, or be taken out first by
// passing null.
void SetDesktopHooks(DesktopHooks* hooks) { g_hooks = hooks ? hooks : &g_noHooks; }

// The flag tells the caller which folder the name belongs to and must go to LocalName with it.
// When no per-character name can be made, the slot name is returned with the flag false.
std::string DesktopFileName(bool& perCharacter) {
    perCharacter = false;
    if (!g_login.serverName.empty() && !g_settings.PlayerName.empty()) {
        std::string name;
        if (MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kDesktopFileName, name)) {
            perCharacter = true;
            return name;
        }
        MVReport::warning("DesktopFileName: the account, server or character name makes no file name.\n");
    }
    return SlotFileName();
}

namespace CGumpManager {

// Ends a restore under way: the queue is dropped and the finished flag stops the per-tick calls.
// The remembered chat and popup help places are kept.
void ResetDesktop() {
    g_desktop.rowCount = 0;
    g_desktop.pending = false;
    g_desktop.queue.clear();
    g_desktop.backpackOpened = false;
    g_desktop.windowRecordMissing = false;
    CApp::state().desktopRestoreFinished = 1;
}

void LoadDesktop() {
    // Starts the waiting time now, so the first queued container is asked for a full interval
    // after the load.
    g_desktop.lastRequest = platform::GetClock().CalendarSeconds();
    g_desktop.windowRecordMissing = true;
    g_hooks->LoadMacros();
    g_hooks->LoadSkillGroups();
    LoadSkillNames();
    CApp::LoadCharData();
    // Puts the choice made at login into the config file: remembering is turned off and the stored
    // password entry emptied.
    if (g_login.dontRememberPassword) {
        saveConfigDirectives(
            {{ConfigKey::RememberAcctPW, "no"}, {ConfigKey::AcctPassword, ""}, {ConfigKey::NumPassTries, "-1"}});
    }
    MusicManager::SetMusicOn(g_settings.Music);
    SoundManager::SetSoundOn(g_settings.Sound);
    if (g_settings.Sound) SoundManager::SetVolume(g_settings.SoundVol);

    std::vector<uint8_t> bytes;
    if (OpenDesktopFile(bytes)) RestoreDesktop(bytes.data(), bytes.size());
}

void RestoreDesktop(const uint8_t* data, size_t size) {
    DesktopFile file;
    // A file of another character is refused here, before any desktop state is changed.
    if (!ParseDesktopFile(data, size, file) || !pPlayerObject || file.serial != PlayerSerial()) return;
    if (file.cutShort)
        MVReport::warning("CGumpManager::LoadDesktop: the file ends inside a record; the rest is dropped.\n");

    g_desktop.pending = true;
    g_desktop.rowCount = 0;
    g_made = LoadMade{};
    size_t applied = 0;
    for (const DesktopRecord& r : file.records) {
        // Counts every record, including those that only move a window, so the work of one load
        // has a fixed limit however long the file is.
        if (applied == kMaxDesktopRecordsPerLoad) {
            MVReport::warning("CGumpManager::LoadDesktop: the record budget of %zu is spent; %zu more record(s) "
                              "skipped.\n",
                              kMaxDesktopRecordsPerLoad, file.records.size() - applied);
            break;
        }
        ApplyRecord(r);
        ++applied;
    }
    g_made = LoadMade{};  // the windows are the gump manager's from here on
    // With no rows stored there is nothing for TakePlacementRow to hand out, so the load is over
    // as far as it is concerned.
    if (g_desktop.rowCount == 0) g_desktop.pending = false;
}

void SaveDesktop() {
    if (!CApp::state().inWorld) return;
    bool perCharacter = false;
    const std::string name = DesktopFileName(perCharacter);
    // Slot files need no folders. If the folders cannot be made, only the layout is skipped;
    // macros, skill groups and options are still saved below.
    const bool folders = !perCharacter || MakePrivateFolders(name);

    // The related files first; each failure is logged by its writer and the others go on.
    g_hooks->SaveMacros();
    g_hooks->SaveSkillGroups();
    g_hooks->SaveConfigOptions();

    if (!name.empty() && folders && pPlayerObject) {
        DesktopFile file;
        file.serial = PlayerSerial();
        bool chatOpen = false;
        // Must run before the chat record is built, as it refreshes g_desktop.chat and sets
        // chatOpen.
        WindowRecords(file.records, chatOpen);
        const ChatPlacement& c = g_desktop.chat;
        file.records.push_back(Rec(DSK_CHAT, {c.x, c.y, c.width, c.height, c.paneX, c.paneY, c.minimised, chatOpen}));
        const Point pos = GetMainWindowPos();
        file.records.push_back(
            Rec(DSK_MAINWINDOW, {g_gameAreaOffset.x, g_gameAreaOffset.y, pos.x, pos.y, g_frame.size.width,
                                 g_frame.size.height, g_hooks->MainWindowMaximized() ? 1 : 0}));
        ContainerRecords(file.records);
        file.records.push_back(Rec(DSK_POPUPHELP, {g_desktop.popupHelp.x, g_desktop.popupHelp.y}));
        const std::vector<uint8_t> bytes = FormatDesktopFile(file);
        const std::string local = LocalName(name, perCharacter);
        int error = 0;
        // One whole file replaces the old one: a failed write leaves the last layout as it was.
        if (!platform::fs::WriteFileAtomic(local, std::string(bytes.begin(), bytes.end()), false, &error))
            MVReport::error("Could not open file for writing: %s: %s; the last layout stays.\n", local.c_str(),
                            platform::fs::ErrorText(error).c_str());
    } else if (!name.empty() && !pPlayerObject) {
        MVReport::warning("CGumpManager::SaveDesktop: no player; no layout written.\n");
    }
    MessengerResetStores();
}

void UpdateDesktopRestore() {
    const int64_t now = platform::GetClock().CalendarSeconds();
    // At most one request or removal per interval. The time is renewed even when nothing in the
    // queue can be acted on.
    if (now - g_desktop.lastRequest < kRestoreRequestSeconds) return;
    g_desktop.lastRequest = now;
    const uint32_t backpack = BackpackSerial();
    for (size_t i = 0; i < g_desktop.queue.size(); ++i) {
        RestoreEntry& e = g_desktop.queue[i];
        CObj* object = CObjectManager::FindObject(e.serial);
        // Once the backpack is open, an entry not found on the player is taken as gone and
        // dropped. Before that it may simply be unknown yet, so it is passed over. The backpack's
        // own entry is exempt.
        if (g_desktop.backpackOpened && e.serial != backpack && !InsidePlayer(object)) {
            RemoveEntry(i);
            return;
        }
        // The first entry found on the player takes the turn, and it stays in the queue until its
        // window opens or it is given up. Were the limit 3, it would be asked for on three turns
        // and dropped on the fourth.
        if (InsidePlayer(object)) {
            if (e.requests >= kMaxRestoreRequests) {
                // The server does not open it; the ones behind it would wait for ever.
                MVReport::warning(
                    "CGumpManager::UpdateDesktopRestore: 0x%08x not opened after %d requests; given up.\n", e.serial,
                    e.requests);
                RemoveEntry(i);
                return;
            }
            ++e.requests;
            SendUseObject(e.serial);
            return;
        }
    }
}

void ApplySavedContainerPlacement(uint32_t serial, CGump* container, CGump* spellbook) {
    size_t found = g_desktop.queue.size();
    for (size_t i = 0; i < g_desktop.queue.size(); ++i)
        if (g_desktop.queue[i].serial == serial) {
            found = i;
            break;
        }
    // Done before the queue is consulted, so a backpack that was not in the saved layout counts as
    // opened too.
    if (serial != 0 && serial == BackpackSerial()) g_desktop.backpackOpened = true;
    if (found == g_desktop.queue.size()) {
        if (g_desktop.queue.empty()) CApp::state().desktopRestoreFinished = 1;
        return;
    }
    // Taking the entry out makes the saved place apply once: when the same container is opened
    // again later, no entry is found and the function returns above.
    RemoveEntry(found);
    for (int32_t i = 0; i < g_desktop.rowCount; ++i) {
        const PlacementRow& row = g_desktop.rows[size_t(i)];
        if (row.serial != serial) continue;
        if (spellbook) {
            const int32_t pages = g_hooks->SpellbookPageCount(spellbook);
            // Pages count from 1; a saved 0 or a page past the end leaves the book where it
            // opened.
            if (row.page >= 1 && row.page <= pages) g_hooks->SetSpellbookPage(spellbook, row.page);
            spellbook->minimised = row.minimised;
            Place(spellbook, row.x, row.y);
        } else if (container) {
            container->minimised = row.minimised;
            Place(container, row.x, row.y);
        }
    }
}

bool TakePlacementRow(uint8_t tag, PlacementRow& out) {
    if (!g_desktop.pending) return false;
    for (int32_t i = 0; i < g_desktop.rowCount; ++i) {
        if (g_desktop.rows[size_t(i)].tag != tag) continue;
        out = g_desktop.rows[size_t(i)];
        // Closes the gap and keeps the order: taking row 1 of 5 copies rows 2 to 4 onto 1 to 3.
        // The ranges overlap, which std::copy allows because the destination starts before the
        // source.
        std::copy(g_desktop.rows.begin() + i + 1, g_desktop.rows.begin() + g_desktop.rowCount,
                  g_desktop.rows.begin() + i);
        // Compares the count before the decrement, so 1 means that the last row has just been
        // taken.
        if (g_desktop.rowCount-- == 1) g_desktop.pending = false;
        return true;
    }
    return false;
}

}  // namespace CGumpManager
