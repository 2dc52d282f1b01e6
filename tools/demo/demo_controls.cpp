/*
 * Draws a gallery of the user interface controls into pictures without a visible window. Each page
 * function opens its windows and brings the controls into the wanted state, largely through the
 * handlers that mouse and keyboard events use, then notes labelled screen rectangles so that a
 * caller can find a control in the picture. RunDemoControls goes through the page table: it fills
 * the frame, opens the page, takes the picture and closes everything before the next page.
 * WriteDemoControls does this inside a forged install and writes one PNG per page.
 */
#include "demo/demo_controls.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "controls/button_gump.h"
#include "controls/edit_list_gump.h"
#include "controls/input_control_gump.h"
#include "controls/list_box_gump.h"
#include "controls/scroll_choice_gump.h"
#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/png_writer.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "demo/demo_frame.h"
#include "demo/demo_screen.h"
#include "demo/demo_support.h"
#include "dialogs/text/yes_no_gump.h"
#include "forge/control_files.h"
#include "forge/forge.h"
#include "forge/gump_files.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/software_cursor.h"
#include "platform/clock.h"
#include "platform/video_headless.h"

namespace fs = std::filesystem;

namespace demo {

// Returns the first item with the label, or a default Rect when there is none, so a caller should
// check for an empty result before using it.
Rect DemoControlsPage::Find(const std::string& label) const {
    for (const Item& i : items)
        if (i.label == label) return i.rect;
    return {};
}

// The pointer leads into the pages vector. It is null for an unknown name, and it dangles once the
// run is filled again or destroyed.
const DemoControlsPage* DemoControlsRun::Page(const std::string& name) const {
    for (const DemoControlsPage& p : pages)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

constexpr uint16_t kBackground = 0x0842;
constexpr int32_t kLabelFont = 1;

// A framed window of the forged frame set; its own labels are drawn into its picture.
class GalleryWindow : public CGump {
  public:
    GalleryWindow(int32_t x_, int32_t y_, int32_t w, int32_t h) : CGump(x_, y_, nullptr, nullptr, 1, w, h) {
        // The bitmap has the window's exact size, and both the frame and the labels are painted
        // into it. Whatever a page adds to it must be in place before the picture is taken.
        frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
        DrawGumpFrame(int32_t(forge::kFrameSetFirst), *frames[0], true);
    }
    void Label(Point p, const char* text) {
        // DrawString places text by its baseline. Adding the font's baseline lets callers give the
        // top of the text instead, and without font information the point is used unchanged.
        const auto info = FontManager::CalcInfo(kLabelFont, text);
        FontManager::DrawString({p.x, p.y + (info ? info->baseLine : 0)}, kLabelFont, 0, text, frames[0]->view());
    }
};

// The rectangle is worked out from the gump's place at the time of the call, so ask for it after
// the gump has been added to its parent.
Rect ScreenRect(const CGump* g) {
    int32_t x = 0, y = 0;
    CGump::GumpToScreenCoords(g, x, y);
    return Rect::FromPointSize({x, y}, {g->width, g->height});
}

// Returns the gump with its own type, so a page can create it, add it and keep a typed pointer in
// one expression. A null parent makes it a window of its own. The pages do not delete what they
// add, as closing is left to the screen.
template <typename T>
T* Add(T* gump, CGump* parent) {
    CGumpManager::AddGump(gump, parent);
    return gump;
}

// ---- the pages: each opens its windows and scripts their events ----

void ButtonsPage(DemoControlsPage& page) {
    auto* w = Add(new GalleryWindow(20, 20, 600, 300), nullptr);
    const int32_t up = int32_t(forge::kButtonUpArt), down = int32_t(forge::kButtonDownArt);
    const char* names[] = {"up", "pressed", "hovered", "disabled", "blinking", "toggled"};
    for (int i = 0; i < 6; ++i) {
        const int32_t kind = i == 5 ? CButtonGump::kToggle : CButtonGump::kPush;
        auto* b = Add(new CButtonGump(20 + 90 * i, 30, 0, kind, 0, nullptr, up, down, 0), w);
        b->hoverArt = int32_t(forge::kButtonHoverArt);
        switch (i) {
            case 1:
                // The release is left out on purpose, so the button is still down when the page is
                // drawn.
                b->HandleLButtonDown(5, 5);
                break;  // held down
            case 2:
                b->HandleMouseMove(5, 5);
                break;
            case 3:
                b->disabled = 1;
                break;
            case 4:
                b->blinkArt = int32_t(forge::kButtonBlinkArt);
                // Runs blinkPeriod + 1 updates, one more than the period, so that the count passes
                // it and the blink picture is showing.
                for (int t = 0; t <= b->blinkPeriod; ++t) b->Update();
                break;
            case 5:
                // A full press and release is needed to flip a toggle button. Unlike the pressed
                // button, it is no longer held when drawn.
                b->HandleLButtonDown(5, 5);
                b->HandleLButtonUp(5, 5);
                break;
            default:
                break;
        }
        w->Label({20 + 90 * i, 52}, names[i]);
        page.items.push_back({std::string("button ") + names[i], ScreenRect(b)});
    }

    // The toggle's six pictures follow one another from this number. The first four go to the
    // constructor, and the last two are set afterwards as the hover pictures for off and on.
    const int32_t box = int32_t(forge::kToggleArtFirst);
    const char* boxes[] = {"off", "on", "disabled", "disabled on", "hovered"};
    for (int i = 0; i < 5; ++i) {
        auto* t = Add(new CToggleControlGump(20 + 110 * i, 90, 0, box, box + 1, kLabelFont, 0, boxes[i],
                                             i == 1 || i == 3, box + 2, box + 3),
                      w);
        t->hoverArt = box + 4;
        t->hoverCheckedArt = box + 5;
        if (i == 2 || i == 3) t->disabled = 1;
        if (i == 4) t->HandleMouseMove(2, 2);
        // The hover art and the disabled flag are set after construction, so the picture has to be
        // made again to show them.
        t->Redraw();
        page.items.push_back({std::string("toggle ") + boxes[i], ScreenRect(t)});
    }

    // A thumb dragged from the start of its track to the middle.
    const int32_t trackLeft = 20, trackRight = 420, trackY = 160;
    Bitmap16& f = *w->frames[0];
    // The track is not a gump but four pixel rows painted into the window's picture. These writes
    // are not clipped, so the track must stay inside the 600 by 300 bitmap.
    for (int32_t x = trackLeft; x < trackRight; ++x)
        for (int32_t y = trackY + 3; y < trackY + 7; ++y) f.row(y)[x] = 0x2108;
    auto* thumb = Add(new CThumbGump(trackLeft, trackY, 0, trackRight, 0, int32_t(forge::kThumbArt)), w);
    thumb->HandleLButtonDown(2, 2);
    // The thumb is held at x 2, so dragging to 2 + Range() / 2 moves it by exactly half its range.
    thumb->HandleMouseDrag(2 + thumb->Range() / 2, 2);
    thumb->HandleLButtonUp(2 + thumb->Range() / 2, 2);
    w->Label({trackLeft, trackY + 16}, "thumb mid-track");
    page.items.push_back({"thumb", ScreenRect(thumb)});
    // With no gump to measure, the window's position of 20, 20 is added by hand, which gives the
    // track 40 to 440 across and 180 to 190 down. Moving the window means changing these numbers
    // too.
    page.items.push_back({"track", Rect{20 + trackLeft, 20 + trackY, 20 + trackRight, 20 + trackY + 10}});
}

void ListsPage(DemoControlsPage& page) {
    auto* w = Add(new GalleryWindow(10, 10, 620, 460), nullptr);
    w->Label({20, 12}, "edit lists");

    // The unicode list typed into row by row, as the player fills it.
    auto* typed = Add(new CUnicodeEditListGump(20, 30, 0, 0, int32_t(forge::kUnicodeEditListArt), 80, 30), w);
    // The empty line provides the first row to type into.
    typed->AddLine(u"", 0);
    for (const char16_t* word : {u"Alpha", u"Beta", u"Gamma"}) {
        // The row is looked up again for every word, since typing makes the list grow and the last
        // row is then a different one.
        auto* row = typed->RowOf(typed->tailRow);
        row->HandleLButtonDown(2, 2);
        row->HandleLButtonUp(2, 2);
        for (const char16_t* c = word; *c; ++c) row->OnKey(*c);
    }
    page.items.push_back({"typed edit list", ScreenRect(typed)});
    page.items.push_back({"typed row", ScreenRect(typed->RowOf(typed->headRow))});

    // The mobile list: one filled row, selected by a press, above its "(new)" row. The press
    // gives the list the focus, so the typed row above shows no caret (the fields page has one).
    auto* mobiles = Add(new CEditListGump(20, 180, 0, 0, int32_t(forge::kEditListArt), 20), w);
    mobiles->AddLine("(mobile)", 0x1234);
    mobiles->AddLine(EditList::kNewRowText, 0);
    mobiles->RowOf(mobiles->headRow)->HandleLButtonDown(2, 2);
    mobiles->RowOf(mobiles->headRow)->HandleLButtonUp(2, 2);
    page.items.push_back({"mobile edit list", ScreenRect(mobiles)});

    // The login server list, scrolled by its down button and hovered, with a marker.
    auto* servers = new CScrollChoiceGump(w, int32_t(forge::kFrameSetFirst), 200, 30, 410, 300, nullptr, 1, 0);
    // Two of every three entries are marked busy. Entries and markers are put in before the list
    // is added to the window.
    for (int i = 0; i < 30; ++i)
        servers->AddEntry(i, ("Shard " + std::to_string(i) + (i % 3 ? " (busy)" : "")).c_str(), i == 4 ? 995 : 0);
    servers->markerIds[0] = 5;
    servers->markerIds[1] = 7;
    Add(servers, w);
    for (int i = 0; i < 3; ++i) BtnScrollChoiceDown(servers);
    const int32_t h = servers->LineHeight();
    // After three steps down, entry 3 is at the top. The pointer is half a line into the fourth
    // visible row, which is entry 3 + 3 = 6.
    servers->HandleMouseMove(servers->listRect.left + 10, servers->listRect.top + 3 * h + h / 2);  // entry 6
    page.items.push_back({"server list", ScreenRect(servers)});
    const Rect at = ScreenRect(servers);
    const Rect text = servers->listRect;
    page.items.push_back({"hovered entry", Rect{at.left + text.left, at.top + text.top + 3 * h, at.left + text.right,
                                                at.top + text.top + 4 * h}});

    // An open list box under its field, the pointer over its second row.
    auto* field = Add(CInputControlGump::FromArt(20, 340, 0, int32_t(forge::kDropFieldArt), 0, InputControl::kChoice,
                                                 40, kLabelFont, 0, 0, 1, 0),
                      w);
    field->SetText("Pick one");
    field->Redraw();
    auto* box = new CListBoxControlGump(30, 370, int32_t(forge::kListBoxArt), 0, 0, kLabelFont, 0, 0);
    // The item's number is the count before it is added, so the four directions get 0 to 3.
    for (const char* t : {"North", "East", "South", "West"}) box->AddItem(int32_t(box->count), t);
    box->linkedControl = GumpHandle(field);
    box->visible = 1;
    // The box has no parent, so its position is in screen coordinates. Its x of 30 matches the
    // field above, which is at 20 inside a window that starts at 10.
    Add(box, nullptr);
    box->Redraw(-1);
    // The rows start below the top picture, so its height plus one row height plus 3 lands just
    // inside the second row.
    box->HandleMouseDrag(20, GetGumpSize(int32_t(forge::kListBoxArt)).height + CListBoxControlGump::kRowHeight + 3);
    page.items.push_back({"list box", ScreenRect(box)});
}

void FieldsPage(DemoControlsPage& page) {
    auto* w = Add(new GalleryWindow(20, 20, 600, 150), nullptr);
    const int32_t art = int32_t(forge::kPlainFieldArt);
    // Makes a field with its label above. The caller then sets what differs and redraws, because
    // the members are plain data and do not refresh the picture.
    auto field = [&](int32_t x, int32_t kind, const char* label) {
        auto* f = Add(CInputControlGump::FromArt(x, 40, 0, art, int32_t(forge::kDisabledFieldArt), kind, 100,
                                                 kLabelFont, 0, 1, 0, 0),
                      w);
        w->Label({x, 20}, label);
        return f;
    };
    // Focused and typed past its width: the view scrolled to the caret.
    CInputControlGump* focused = field(20, InputControl::kText, "focused");
    focused->HandleLButtonDown(2, 2);
    focused->HandleLButtonUp(2, 2);
    for (const char* c = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789"; *c; ++c) focused->OnKey(uint8_t(*c));
    // This field and the next two are filled through their members and not pressed, since a press
    // would take the focus, and with it the caret, from the first one.
    CInputControlGump* masked = field(160, InputControl::kText, "masked");
    masked->masked = 1;
    masked->SetText("SECRET");
    masked->Redraw();
    CInputControlGump* number = field(300, InputControl::kNumber, "number");
    number->maxLength = 1000000;
    number->number = 31415;
    number->Redraw();
    CInputControlGump* selected = field(440, InputControl::kText, "selected");
    selected->selectedArt = uint16_t(forge::kSelectedFieldArt);
    selected->selected = 1;
    selected->SetText("CHOSEN");
    selected->Redraw();
    for (auto [f, label] : {std::pair{focused, "focused"}, std::pair{masked, "masked"}, std::pair{number, "number"},
                            std::pair{selected, "selected"}})
        page.items.push_back({label, ScreenRect(f)});

    auto* yesNo = Add(new CYesNoGump("Do you really want to leave?", nullptr, nullptr, nullptr), nullptr);
    // The button is only hovered. The dialog gets null for its other arguments, and the page does
    // not press either answer.
    yesNo->yesButton()->HandleMouseMove(3, 3);
    page.items.push_back({"yes/no", ScreenRect(yesNo)});
}

// The name serves both as the page's name in the run and as the PNG's file name, so names must
// differ and be valid in a path.
struct PageScript {
    const char* name;
    void (*open)(DemoControlsPage&);
};

// Every cursor kind: the war set (tinted by the combat colour) above the peace set, each image
// over its own cell, as the software cursor loads them.
void CursorsPage(DemoControlsPage& page) {
    auto* w = Add(new GalleryWindow(20, 20, 600, 440), nullptr);
    // Twelve columns of 46 starting at 20 end at 572, inside the window's width of 600.
    constexpr int32_t kColumns = 12, kCellW = 46, kCellH = 48;
    const Surface16 view = w->frames[0]->view();
    for (int kind = 0; kind < MouseManager::kCursorKinds; ++kind) {
        const bool war = kind < MouseManager::kPeaceKindOffset;
        // Counting starts again at 0 for the peace set, so a cursor has the same column in both
        // halves and the two can be compared.
        const int index = war ? kind : kind - MouseManager::kPeaceKindOffset;
        // Comes before the check for missing art, so a set keeps its heading even if its first
        // cursor has no picture.
        if (index == 0) w->Label({20, war ? 12 : 222}, war ? "cursors at war" : "cursors at peace");
        const MouseManager::CursorEntry e = MouseManager::GetCursorEntry(kind);
        // A kind without art leaves its cell empty and adds no item, and the cursors after it keep
        // their places.
        if (e.firstArt < 0) continue;
        OwnedSurface16 image = SoftwareCursor::MakeCursorImage(GetArt(e.firstArt));
        if (war) SoftwareCursor::ApplyWarTint(image.view(), uint16_t(g_settings.CombatHueColor & 0x7FFF));
        // For example, index 13 of the war set falls in column 1 of row 1, so it is drawn at 20 +
        // 46 = 66 and 30 + 48 = 78.
        const Point at{20 + (index % kColumns) * kCellW, (war ? 30 : 240) + (index / kColumns) * kCellH};
        const Surface16 src = image.view();
        for (int32_t y = 0; y < src.height; ++y)
            for (int32_t x = 0; x < src.width; ++x) {
                const uint16_t c = src.at({x, y});
                // A zero pixel is transparent and leaves the window's background. Only the right
                // and bottom edges need checking, as the cell positions are not negative.
                if (c != 0 && at.x + x < view.width && at.y + y < view.height) view.at({at.x + x, at.y + y}) = c;
            }
        page.items.push_back(
            {"cursor " + std::to_string(kind), Rect::FromPointSize({20 + at.x, 20 + at.y}, src.size())});
    }
}

constexpr PageScript kPages[] = {
    {"buttons", &ButtonsPage}, {"lists", &ListsPage}, {"fields", &FieldsPage}, {"cursors", &CursorsPage}};

}  // namespace

bool RunDemoControls(DemoControlsRun& run, std::string* error) {
    // Clears earlier results first, so a failed run does not leave old pages behind. The error
    // pointer may be null.
    run = DemoControlsRun{};
    HeadlessGumpScreen screen("demo-controls", kDemoControlsSize, true);
    if (!screen.ok()) {
        if (error) *error = "cannot make the headless frame buffer";
        return false;
    }
    const size_t n = size_t(kDemoControlsSize.width) * size_t(kDemoControlsSize.height);
    // A picture of the bare fill colour, the same size as a page and the colour each page starts
    // from, so a caller can tell drawn pixels from untouched ones.
    run.background.assign(n, kBackground);
    for (const PageScript& script : kPages) {
        screen.Fill(kBackground);
        DemoControlsPage page;
        page.name = script.name;
        script.open(page);
        // The picture must be taken before CloseAll, while the page's windows still exist.
        page.picture = screen.Present();
        run.pages.push_back(std::move(page));
        screen.CloseAll();
    }
    return true;
}

bool WriteDemoControls(const std::string& outDir, std::string* error) {
    return InForgedInstall("moravel-demo-controls-", error, [&] {
        bool ok = true;
        DemoControlsRun run;
        ok = RunDemoControls(run, error);
        for (const DemoControlsPage& page : run.pages) {
            // Covers both a failed run and a failed write on the previous pass. Pages already
            // written stay on disk.
            if (!ok) break;
            // The surface below is described by the fixed demo size and not by the vector, so a
            // shorter picture would be read past its end.
            if (page.picture.size() != size_t(kDemoControlsSize.width) * size_t(kDemoControlsSize.height)) {
                ok = false;
                if (error) *error = "page " + page.name + " has the wrong size";
                break;
            }
            // Surface16 takes a writable pointer, while the page is const here, hence the cast.
            // The surface does not own the pixels, so the page has to outlive it.
            Surface16 view(const_cast<uint16_t*>(page.picture.data()), kDemoControlsSize.width,
                           kDemoControlsSize.height, kDemoControlsSize.width);
            ok = PngWriter::WritePng555((fs::path(outDir) / (page.name + ".png")).string(), view, error);
        }
        return ok;
    });
}

}  // namespace demo
