// Opening windows by gump art number, finding the window that shows an object, closing groups of
// windows, the message box, the tooltip texts and the container tables. The window classes live
// in the window modules above; OpenGump makes them through the window factory that those modules
// fill at start-up.
#include <array>
#include <unordered_map>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/text/language_manager.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "gumps/window_factory.h"
#include "platform/message_box.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

// Until the frame has a size, 640 by 480 stands in, so a window placed from the screen's width
// still lands at a usable position.
Size Screen() { return g_frame.size.empty() ? Size{640, 480} : g_frame.size; }

// Raised and restored: what asking again for an open one-of-a-kind window gives.
CGump* Raise(CGump* g) {
    CGump::BringToFront(g, 0);
    // Raising alone would leave a minimised window minimised, and the caller asked to see it.
    if (g->minimised) CGump::Restore(g);
    return g;
}

// Deletes the top-level gumps that pick answers true for; a gump deleting others while it goes
// does not break the walk (the deleting-walk pointer moves past every gump that unlinks).
template <class Pick>
void DeleteTopLevel(Pick pick) {
    // This is a reference to the manager's own walk pointer, not a copy. Unlinking a gump moves it
    // along, which is how the loop survives a deletion that takes other gumps with it.
    CGump*& next = CGumpManager::DeleteWalkNext();
    CGump* const outer = next;
    for (CGump* g = CGumpManager::TopGump(); g; g = next) {
        // Set before pick and DeleteGump run, because g may be gone afterwards and its nextSibling
        // can no longer be read.
        next = g->nextSibling;
        if (pick(g)) CGumpManager::DeleteGump(g);
    }
    // Walks can nest when a closing gump starts another one, so the pointer gets back the value it
    // had on entry.
    next = outer;
}

// Decides whether g counts as the window asked for. Course and stack gumps match whatever the
// flags say, so asking for a paperdoll can yield the object's open amount window. A container
// window matches only with both flags clear. For a mobile, paperdoll is tested before shop, and
// with neither flag any other gump it owns will do. The object must not be null.
bool Matches(CGump* g, CObj* object, bool paperdoll, bool shop) {
    if (g->owner() != object) return false;
    if (g->IsCourseGump() || g->IsStackGump()) return true;
    if (object->IsContainer() && !paperdoll && !shop && g->IsContainerGump()) return true;
    if (object->IsMobile()) {
        if (paperdoll) return g->IsPaperdollGump();
        if (shop) return g->IsShopGump();
        return !g->IsPaperdollGump() && !g->IsShopGump();
    }
    return false;
}

// Depth-first search: a gump is tested before its children, and its whole subtree before the next
// sibling. The first match wins, so windows nearer the top are preferred. A null first finds
// nothing.
CGump* FindIn(CGump* first, CObj* object, bool paperdoll, bool shop, int depth) {
    // The count starts at 0, so levels 0 to 64 are searched. Giving up here ends only this branch;
    // the callers go on with their remaining siblings.
    if (depth > 64) return nullptr;  // a tree this deep is a broken one
    for (CGump* g = first; g; g = g->nextSibling) {
        if (Matches(g, object, paperdoll, shop)) return g;
        if (CGump* c = FindIn(g->firstChild, object, paperdoll, shop, depth + 1)) return c;
    }
    return nullptr;
}

// A gump art without a class of its own: a window of the art's size showing the art.
CGump* MakePlain(CObj* owner, CGump* parent, int32_t art, Size size) {
    // Placed against the right edge at the top: on a screen 800 wide, art 200 wide starts at x
    // 600.
    auto* g = new CGump(Screen().width - size.width, 0, parent, owner, 1, size.width, size.height);
    WindowArt::MakeFrame(*g, art);
    return g;
}

}  // namespace

namespace CGumpManager {

// Works in three stages: raise a window that already answers the request, refuse what cannot be
// built, then make a new one and link it with AddGump. The result may therefore be an old window,
// or null for a shop without an owner or for missing options art.
CGump* OpenGump(CObj* owner, int32_t art, CGump* parent, bool isContainer) {
    if (owner) {
        const bool paperdoll = art == OpenGumpArt::kPaperdoll, shop = art == OpenGumpArt::kShop;
        // The art serves here only to set the two flags. A request with any other art raises the
        // owner's matching window even if that window was opened with different art.
        if (CGump* g = FindGumpForObject(owner, paperdoll, shop, TopGump())) return Raise(g);
    }
    if (art == OpenGumpArt::kOptions) {
        if (CGump* g = Singles().options.get()) return Raise(g);
    }
    // Asking while a radar is open replaces it with the large one, whichever of the two was asked
    // for. The small radar comes up only when none is open. Since art is rewritten here, the size
    // lookup and maker choice below follow the large art.
    if (art == OpenGumpArt::kSmallRadar || art == OpenGumpArt::kLargeRadar) {
        if (CGump* g = Singles().radar.get()) {
            DeleteGump(g);
            Singles().radar.reset();
            art = OpenGumpArt::kLargeRadar;
        }
    }
    if (art == OpenGumpArt::kJournal) {
        // Looks through the top-level list only and ignores the owner.
        for (CGump* g = TopGump(); g; g = g->nextSibling)
            if (g->IsTextGump()) return Raise(g);
    }
    if (art == OpenGumpArt::kShop) {
        // An owner whose shop was found has returned already, so this clears top-level shops left
        // from other requests. It runs before the owner check, so a request without an owner
        // closes them too.
        DeleteTopLevel([](CGump* g) { return g->IsShopGump(); });
        if (!owner) {
            MVReport::warning(
                "CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW CShopGump(150, 5, "
                "pObj);' when pObj==NULL. Return value will also be NULL.\n");
            return nullptr;
        }
    }
    // The options window needs both pieces of art. An empty size for either one stops the request
    // before anything is built.
    if (art == OpenGumpArt::kOptions &&
        (GetGumpSize(OpenGumpArt::kOptions).empty() || GetGumpSize(OpenGumpArt::kOptionsSecond).empty())) {
        platform::ShowMessageBox("Error", "Missing ClientCfg GUMP art!", platform::BoxIcon::Error);
        return nullptr;
    }

    // Filled in only now because the radar case may have changed art.
    const OpenRequest request{owner, art, parent, GetGumpSize(art), Screen()};
    CGump* made = nullptr;
    // The status window has a maker with its own signature: it is passed 0 when the owner is the
    // player, and 1 for any other owner or none. Without that maker, the status art goes through
    // the same choices as other art: its registered maker, then the container maker if isContainer
    // is set, then a plain window. A registered maker thus takes precedence over isContainer.
    const WindowFactory::StatusMaker status = WindowFactory::GetStatusMaker();
    if (art == OpenGumpArt::kStatus && status)
        made = status(owner, owner && owner->IsPlayer() ? 0 : 1);
    else if (const WindowFactory::Maker make = WindowFactory::FindMaker(art))
        made = make(request);
    else if (isContainer && WindowFactory::ContainerMaker())
        made = WindowFactory::ContainerMaker()(request);
    else
        made = MakePlain(owner, parent, art, request.size);
    AddGump(made, parent);
    return made;
}

// Null is turned away here because a gump without an owner would compare equal to it in Matches,
// which then calls methods on the object. The search covers first, its later siblings and their
// children.
CGump* FindGumpForObject(CObj* object, bool paperdollWanted, bool shopWanted, CGump* first) {
    if (!object) return nullptr;
    return FindIn(first, object, paperdollWanted, shopWanted, 0);
}

// An item equipped on a mobile is looked for in that mobile's paperdoll; anything else in a
// container window of its parent. Only top-level gumps are examined, and null is returned for an
// item without a parent.
CGump* FindGumpShowingItem(CItemObj* item) {
    if (!item || !item->parent) return nullptr;
    CItemObj* holder = item->parent;
    const bool worn = holder->IsMobile() && item->IsEquipped();
    for (CGump* g = TopGump(); g; g = g->nextSibling) {
        if (g->owner() != holder) continue;
        if (worn ? g->IsPaperdollGump() : g->IsContainerGump()) return g;
    }
    return nullptr;
}

void CloseDisposableGumps() {
    DeleteTopLevel([](CGump* g) { return g->IsDisposable(); });
}

void CloseAllGumps() {
    DeleteTopLevel([](CGump* g) {
        return !g->IsMapGump() && !g->IsInputGump() && !g->IsGameAreaEdgeGump() && !g->IsPointerGump();
    });
    // Redraws the view once after the whole walk, not once per closed window.
    DrawManager::Scene().InvalidateView();
}

CGump* ShowMessage(const char* text, CGump* covered, int large, int logOutOnClose, const char16_t* wideText) {
    const WindowFactory::MessageBoxMaker make = WindowFactory::GetMessageBoxMaker();
    if (!make) return nullptr;
    CGump* box = make(text, covered, large, logOutOnClose, wideText);  // links itself
    // The maker may return null, and then no modal gump is set.
    if (box) SetModal(box);
    return box;
}

namespace {
// The sections in the order a number is tried, with the first number each covers.
struct TooltipSection {
    const char* name;
    // Subtracted from the tooltip number to give the index in the section: 5403 is string 3 of
    // gt_5400.
    int64_t first;
};
// Keep the numbered sections in descending order. If gt_0000 came earlier and held enough strings,
// it would answer for numbers that belong to a higher section. The tooltips section comes last, so
// 100002 reaches it once the others have proved too short.
constexpr std::array<TooltipSection, 9> kTooltipSections{{{"gt_5400", 5400},
                                                          {"gt_5000", 5000},
                                                          {"gt_4000", 4000},
                                                          {"gt_2400", 2400},
                                                          {"gt_2310", 2310},
                                                          {"gt_2000", 2000},
                                                          {"gt_1010", 1010},
                                                          {"gt_0000", 0},
                                                          {"tooltips", 100000}}};

struct TooltipTexts {
    bool loaded = false;
    uint32_t generation = 0;  // the language manager's, when the sections were looked up
    // Borrowed from the language manager, and valid only for the generation stored above.
    std::array<LanguageSection*, kTooltipSections.size()> sections{};
    std::unordered_map<int32_t, std::u16string> cache;  // node-based: the pointers handed out stay
};
TooltipTexts& Tooltips() {
    static TooltipTexts t;
    return t;
}
}  // namespace

// The returned text belongs to the cache. It stays valid until a later call notices a new language
// generation and clears the cache, so callers should not hold it across a language reload. Numbers
// without a text are not cached and are searched for again each time.
const std::u16string* GetTooltipText(int32_t number) {
    if (number < 0) return nullptr;
    TooltipTexts& t = Tooltips();
    // The sections of an earlier start are freed: look them up again, and the texts with them.
    if (t.loaded && t.generation != LanguageManager::generation()) t.loaded = false, t.cache.clear();
    if (!t.loaded) {
        // Set before the sections are loaded, so one that fails is not tried again until the
        // generation changes.
        t.loaded = true;
        t.generation = LanguageManager::generation();
        for (size_t i = 0; i < kTooltipSections.size(); ++i) {
            const char* n = kTooltipSections[i].name;
            t.sections[i] = LanguageManager::loadSection(n, static_cast<const char*>(nullptr), n, false, false, false);
        }
    }
    if (auto it = t.cache.find(number); it != t.cache.end()) return &it->second;
    for (size_t i = 0; i < kTooltipSections.size(); ++i) {
        LanguageSection* s = t.sections[i];
        const int64_t index = int64_t(number) - kTooltipSections[i].first;
        // A section that is absent, starts above the number or is too short passes it on. If
        // gt_5400 held 30 strings, 5450 would give index 50 there, fail, and be tried as index 450
        // in gt_5000.
        if (!s || !s->isLoaded() || index < 0 || index >= s->getStringCount()) continue;
        const CWideString* w = s->getStr(int(index), true);
        // A missing string inside a section's range ends the search; later sections are not asked.
        if (!w) return nullptr;
        // A string without text becomes an empty one and is cached, so the caller gets a pointer
        // to an empty text and not null.
        std::u16string text = w->text() ? std::u16string(w->text(), size_t(w->length())) : std::u16string();
        return &t.cache.emplace(number, std::move(text)).first->second;
    }
    return nullptr;
}

}  // namespace CGumpManager

// The speaker is asked for only once the gump is known to be a bark. A bark without a speaker
// gives false.
bool BarkOwnerIsMobileOrCorpse(CGump* bark) {
    if (!bark || !bark->IsBarkGump()) return false;
    CObj* speaker = bark->BarkSpeaker();
    return speaker && (speaker->IsMobile() || speaker->IsCorpse());
}

// Both ends of a range are included: graphic 3645 falls in 3644 to 3647 and gives art 68. The
// ranges do not overlap, so their order has no effect on the result. A graphic not listed gets art
// 9.
int32_t GetContainerGumpArt(int32_t graphic) {
    struct Range {
        int32_t first, last, art;
    };
    static constexpr Range kTable[] = {
        {2448, 2448, 65},   {2476, 2476, 65},   {2481, 2481, 65},   {2472, 2472, 75},   {3712, 3712, 75},
        {2473, 2473, 68},   {3644, 3647, 68},   {3710, 3710, 68},   {2474, 2474, 67},   {3709, 3709, 67},
        {2475, 2475, 74},   {3708, 3708, 74},   {2480, 2480, 60},   {2482, 2482, 60},   {3701, 3701, 60},
        {3705, 3705, 60},   {3702, 3702, 61},   {3703, 3704, 62},   {3707, 3707, 62},   {3711, 3711, 62},
        {3715, 3715, 62},   {4011, 4011, 62},   {4014, 4014, 62},   {4104, 4104, 62},   {5453, 5453, 62},
        {6464, 6464, 62},   {6870, 6871, 62},   {3706, 3706, 63},   {3648, 3649, 66},   {3650, 3651, 73},
        {2604, 2607, 81},   {2612, 2615, 81},   {2620, 2635, 81},   {2608, 2611, 72},   {2616, 2619, 72},
        {2636, 2637, 78},   {2640, 2641, 78},   {2638, 2639, 79},   {2642, 2643, 79},   {2711, 2718, 77},
        {3612, 3612, 2350}, {4013, 4013, 2350}, {4006, 4006, 2330}, {7774, 7774, 82},   {11000, 11000, 71},
        {15973, 15973, 76}, {16019, 16019, 76}, {16046, 16046, 76}, {16057, 16057, 76},
    };
    for (const Range& r : kTable)
        if (graphic >= r.first && graphic <= r.last) return r.art;
    return 9;
}

// The values are left, top, right and bottom, not a width and height: art 60 gives an area 142
// wide and 94 high. Each art GetContainerGumpArt can return has a case here, so a new art in that
// table needs one too, or it gets the 200 by 200 default.
Rect GetGumpTextRect(int32_t gumpArt) {
    switch (gumpArt) {
        case 7:
            return {30, 30, 270, 170};
        case 9:
            return {20, 85, 124, 196};
        case 60:
            return {44, 65, 186, 159};
        case 61:
            return {29, 34, 137, 128};
        case 62:
            return {33, 36, 142, 148};
        case 63:
            return {19, 47, 182, 123};
        case 64:
            return {16, 38, 152, 125};
        case 65:
            return {35, 38, 145, 116};
        case 66:
        case 73:
        case 74:
            return {18, 105, 162, 178};
        case 67:
        case 75:
            return {16, 51, 184, 124};
        case 68:
            return {20, 10, 170, 100};
        case 71:
            return {16, 10, 148, 138};
        case 72:
        case 81:
            return {16, 10, 154, 94};
        case 76:
            return {46, 74, 196, 184};
        case 77:
            return {76, 12, 140, 68};
        case 78:
        case 79:
            return {24, 96, 196, 152};
        case 82:
            return {0, 0, 110, 62};
        case 2330:
            return {0, 0, 282, 230};
        case 2350:
            return {0, 0, 282, 210};
        default:
            return {0, 0, 200, 200};
    }
}

// ---- the quest pointer and the messenger's windows ----------------------------------------------

namespace CGumpManager {
namespace {
MessengerWindowHooks g_noMessenger;
// Never null: it starts at the default hooks and SetMessengerHooks puts them back when given null,
// so the calls below need no check. The hooks are not owned, so the installer must keep them alive
// while they are set.
MessengerWindowHooks* g_messenger = &g_noMessenger;
RememberedPlacement g_gmChatPlacement, g_webPagePlacement, g_mailboxPlacement;
// The channel and name are kept outside the window, so they outlast it and are handed to the next
// one made.
int32_t g_gmChatChannel = 0;
std::u16string g_gmChatName;
std::string g_mailboxArgument;

// A window that exists already comes to the front (restored when asked); true when there was one.
bool RaiseExisting(const GumpHandle& handle, bool restore) {
    // A handle whose gump has gone gives null, so a closed window counts as none and the caller
    // goes on to make a new one.
    CGump* g = handle.get();
    if (!g) return false;
    if (restore && g->minimised) CGump::Restore(g);
    CGump::BringToFront(g, 0);
    return true;
}

// An x of -1 means nothing is remembered. Otherwise the stored size is turned into edges: x 100, y
// 50, width 640 and height 480 give {100, 50, 740, 530}.
Rect PlacementOr(const RememberedPlacement& p, const Rect& otherwise) {
    return p.x == -1 ? otherwise : Rect{p.x, p.y, p.x + p.width, p.y + p.height};
}

void MinimiseWhenRemembered(CGump* g, const RememberedPlacement& p) {
    if (g && p.x != -1 && p.minimised) CGump::Minimize(g);
}
}  // namespace

void SetMessengerHooks(MessengerWindowHooks* hooks) { g_messenger = hooks ? hooks : &g_noMessenger; }
bool MessengerConnected() { return g_messenger->Connected(); }
void MessengerSendCommand(int32_t command, const std::u16string& text) { g_messenger->SendCommand(command, text); }
void MessengerResetStores() { g_messenger->ResetStores(); }
std::string MessengerStartPage() { return g_messenger->StartPage(); }
// These accessors return references, so whoever writes through them changes what the next opening
// uses.
RememberedPlacement& GMChatPlacement() { return g_gmChatPlacement; }
RememberedPlacement& WebPagePlacement() { return g_webPagePlacement; }
RememberedPlacement& MailboxPlacement() { return g_mailboxPlacement; }
int32_t& GMChatChannel() { return g_gmChatChannel; }
std::u16string& GMChatName() { return g_gmChatName; }
std::string& MailboxArgument() { return g_mailboxArgument; }

void OpenGMChatGump() {
    // Comes before the connection test, so an open window is raised even when the messenger is not
    // connected. It is not restored if minimised.
    if (RaiseExisting(Singles().gmChat, false)) return;
    if (!g_messenger->Connected()) return;
    CGump* g = g_messenger->MakeGMChat(PlacementOr(g_gmChatPlacement, {0, 0, 640, 480}), g_gmChatChannel, g_gmChatName);
    if (!g) return;
    // The window announces itself (command 10) when it is made: no second join from here.
    Singles().gmChat = g->handle();
    MinimiseWhenRemembered(g, g_gmChatPlacement);
}

void ShowPointerGump(int32_t x, int32_t y, int32_t show) {
    if (const WindowFactory::PointerShower shower = WindowFactory::GetPointerShower()) shower(x, y, show);
}

void OpenWebPageWindow() {
    if (RaiseExisting(Singles().webPage, false)) return;
    CGump* g = g_messenger->MakeWebPage(PlacementOr(g_webPagePlacement, {0, 0, 640, 480}));
    if (!g) return;
    Singles().webPage = g->handle();
    MinimiseWhenRemembered(g, g_webPagePlacement);
    // Sent only for a newly made window, once its handle is stored. Raising an existing one does
    // not load the start page again.
    g_messenger->SendCommandA(1, g_messenger->StartPage());
}

void OpenMessengerMailbox() {
    std::u16string argument;
    // Each byte becomes one character. The cast to unsigned char matters where char is signed:
    // byte 0xE9 becomes 0x00E9, where sign extension would give 0xFFE9.
    for (char c : g_mailboxArgument) argument += char16_t(static_cast<unsigned char>(c));
    // Sent before looking for a window, so the command also goes out when the mailbox is already
    // open or cannot be made.
    g_messenger->SendCommand(9, argument);
    // Unlike the chat and web page windows, a minimised mailbox is restored as well as raised.
    if (RaiseExisting(Singles().mailbox, true)) return;
    CGump* g = g_messenger->MakeMailbox(PlacementOr(g_mailboxPlacement, {120, 90, 520, 490}));
    if (!g) return;
    Singles().mailbox = g->handle();
    MinimiseWhenRemembered(g, g_mailboxPlacement);
}
}  // namespace CGumpManager
