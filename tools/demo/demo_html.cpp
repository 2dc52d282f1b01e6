/*
 * Shows forged HTML pages in text boxes over a plain backdrop and records where things landed.
 * RunDemoHtml sets up a headless screen, and OpenBoxes walks the placement table, loads each page
 * into its box and adds labelled screen rectangles to the run, which Find looks up later. The
 * picture is presented once all boxes stand, and WriteDemoHtml saves it from a temporary install.
 */
#include "demo/demo_html.h"

#include <filesystem>

#include "core/files/file_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/png_writer.h"
#include "demo/demo_screen.h"
#include "demo/demo_support.h"
#include "forge/html_page_files.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"

namespace fs = std::filesystem;

namespace demo {

// Labels must match exactly and the first match wins; an unknown label gives an empty rectangle.
Rect DemoHtmlRun::Find(const std::string& label) const {
    for (const Item& i : items)
        if (i.label == label) return i.rect;
    return {};
}

namespace {

constexpr uint16_t kBackground = 0x0842;

// Where each page's box stands.
struct Placement {
    const char* page;
    Rect rect;
};
// The rectangles are left, top, right, bottom, so the first box is 384 wide and 314 high.
// OpenBoxes finds flags and special cases by comparing the page names, so a renamed page must
// change there too.
constexpr Placement kPlacements[] = {
    {"welcome.htm", {16, 16, 400, 330}},
    {"subject.txt", {420, 16, 624, 44}},
    {"row.txt", {420, 60, 624, 78}},
    {"city.htm", {420, 96, 624, 346}},
};

// The install's page, read as the forge wrote it (ASCII, one unit per byte).
std::u16string LoadPage(const std::string& name) {
    const std::vector<uint8_t> bytes = FileManager::load("html\\" + name);
    return std::u16string(bytes.begin(), bytes.end());
}

// A plain window behind the boxes, as a screen would hold them.
class Backdrop : public ChatControl {
  public:
    Backdrop() : ChatControl(nullptr) {
        Bitmap16& f = NewFrame(kDemoHtmlSize.width, kDemoHtmlSize.height);
        std::fill(f.pixels.begin(), f.pixels.end(), kBackground);
    }
};

Rect ScreenRect(const CGump* g, const Rect& local) {
    int32_t x = 0, y = 0;
    CGump::GumpToScreenCoords(g, x, y);
    return local.offset({x, y});
}

void OpenBoxes(DemoHtmlRun& run) {
    auto* backdrop = new Backdrop;
    for (const Placement& p : kPlacements) {
        // Stays 0 when no forged page has this name.
        int32_t flags = 0;
        for (const auto& page : forge::HtmlPages())
            if (std::string(page.name) == p.page) flags = page.boxFlags;
        auto* box = new HTMLBox(backdrop, 0, flags, 0);
        box->SetRect(p.rect.left, p.rect.top, p.rect.width(), p.rect.height());
        box->SetHTML(LoadPage(p.page));
        // Uses the size the box holds after its text was set, not the one in the table.
        run.items.push_back({std::string("box ") + p.page, ScreenRect(box, {0, 0, box->width, box->height})});
        if (std::string(p.page) == "welcome.htm") {
            // The heading's line, and the first part of the first link as the last render laid it out.
            const Rect& t = box->textRect;
            run.items.push_back({"heading", ScreenRect(box, {t.left, t.top, t.right, t.top + kHtmlLineHeight})});
            // Links without an address or a laid-out rectangle are passed over; if none qualifies,
            // no "link" item is added and Find returns an empty rectangle for it.
            for (const auto& link : box->document->links())
                if (!link->address.empty() && !link->rects.empty()) {
                    run.items.push_back({"link", ScreenRect(box, link->rects.front())});
                    break;
                }
        } else if (std::string(p.page) == "subject.txt") {
            // Typed into: the prompt goes at the first press, then the caret follows the text.
            box->HandleLButtonDown(box->textRect.left + 2, box->textRect.top + 2);
            for (char16_t u : std::u16string(u"Meeting at the harbour")) box->OnKey(u);
        }
    }
}

}  // namespace

bool RunDemoHtml(DemoHtmlRun& run, std::string* error) {
    run = DemoHtmlRun{};
    HeadlessGumpScreen screen("demo-html", kDemoHtmlSize, false);
    if (!screen.ok()) {
        if (error) *error = "cannot make the headless frame buffer";
        return false;
    }
    screen.Fill(kBackground);
    OpenBoxes(run);
    run.cornerArtColour = GetGumpPixel(HTMLBoxArt::kFrameB, {1, 1});
    // The picture has to be taken before CloseAll, while the boxes are still open.
    run.picture = screen.Present();
    screen.CloseAll();
    return true;
}

bool WriteDemoHtml(const std::string& outDir, std::string* error) {
    return InForgedInstall("moravel-demo-html-", error, [&] {
        DemoHtmlRun run;
        if (!RunDemoHtml(run, error)) return false;
        // Guards the view below, which describes 307200 pixels behind a bare pointer whatever the
        // vector really holds.
        if (run.picture.size() != size_t(kDemoHtmlSize.width) * size_t(kDemoHtmlSize.height)) {
            if (error) *error = "the picture has the wrong size";
            return false;
        }
        Surface16 view(run.picture.data(), kDemoHtmlSize.width, kDemoHtmlSize.height, kDemoHtmlSize.width);
        return PngWriter::WritePng555((fs::path(outDir) / "html.png").string(), view, error);
    });
}

}  // namespace demo
