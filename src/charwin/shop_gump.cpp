/*
 * Shows a vendor's stock or sell offers as a scrolling list and keeps the bill lines that the
 * player builds from it. Building a window makes the frame and its scroll controls, draws the list
 * and then opens the bill, to which line changes are passed through the ShopBill functions.
 * Drawing and clicking both rest on VisibleLines and LineHeight, so a press finds a line with the
 * heights it was drawn with. A double click runs from the mouse handlers through ShopChangeAmount
 * to ChangeBuyAmount or ChangeSellAmount, which apply the limits. Stock is looked up again from
 * the vendor when needed; selections and bill lines keep serials or indexes, and lines whose stock
 * item vanished wait in pendingGone for Update.
 */
#include "charwin/shop_gump.h"

#include <algorithm>
#include <cstdio>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/mv_report.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "gumps/tiled_background.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "input/screen_messages.h"
#include "platform/clock.h"
#include "world/mobile.h"
#include "world/targeting.h"

using namespace ShopArt;

namespace {
// A button over an area of the window's own picture: hit anywhere in its rectangle.
CButtonGump* AreaButton(CButtonGump* b) {
    if (b) b->pixelHitTest = 0;
    return b;
}
// Movement has to exceed this on one axis to end a click: 4 pixels still count as a click, 5 as a
// drag.
constexpr int32_t kDragSlop = 4;
// The list's clip: the list rectangle inset by 2 (right and bottom exclusive).
constexpr Rect kClip{kListRect.left + 2, kListRect.top + 2, kListRect.right - 2 + 1, kListRect.bottom - 2 + 1};
constexpr int32_t kClipBottom = kListRect.bottom - 2;  // 234, inclusive
constexpr int32_t kClipRight = kListRect.right - 2;  // 226, inclusive
constexpr int32_t kFirstY = kListRect.top + 8;  // 66
// Hit testing begins 2 pixels above the first drawn line (66), so the strip just over that line
// still selects it.
constexpr int32_t kHitTop = 64;

// Null, windows of another kind and closed shops all give null, so the cast is reached only for an
// open shop.
CShopGump* AsShop(CGump* g) { return g && g->IsShopGump() && !g->IsClosed() ? static_cast<CShopGump*>(g) : nullptr; }

// A negative id, the default of ListLine, gives an empty art, which DrawItemArt skips and
// ArtHeight counts as the minimum height.
ArtItem ArtOf(int32_t artId) { return artId >= 0 ? GetArt(artId) : ArtItem{}; }

// What one list line shows.
struct ListLine {
    std::string text;
    // The art's id, not the art: a view into the art cache would not outlive the next art loaded.
    int32_t artId = -1;
    uint16_t hue = 0;
    // What is available minus what the bill already holds, so the number falls as lines are added.
    int32_t left = 0;  // amount left
    bool selected = false;
};

// Only the low 14 bits of the hue count: 0x4021 draws with 0x21, and 0x4000 becomes 0 and takes
// the plain copy. The span hue is shared drawing state, so it is set back to 0 for whatever draws
// next.
void DrawItemArt(const ArtItem& art, uint16_t hue, Bitmap16& frame, Point at) {
    if (!art) return;
    const int64_t h = hue & 0x3FFF;
    SetSpanHue(h);
    SkipDrawHandler::setTarget(frame.view());
    SkipDrawHandler::drawClipped(h ? SpanHue : CopyPixels, art, kClip, at);
    SetSpanHue(0);
}
}  // namespace

// ---- construction ----

CShopGump::CShopGump(int32_t x_, int32_t y_, CObj* vendor) : CGump(x_, y_, nullptr, vendor, 1, 0, 0) {
    debugName = "shop gump";
    // Must come before Redraw, which draws into the bitmap of the frame made here.
    Build(kBuyFrame);
    const std::vector<StockEntry> stock = StockItems();
    // StockItems lists layer 26 first, so a front entry of another layer means that layer 26 has
    // nothing to select. The selected serial then stays 0 until a line is clicked.
    if (!stock.empty() && stock.front().layer == kFirstStockLayer) selectedSerial = stock.front().item->serial;
    selectedLayer = kFirstStockLayer;
    Redraw(this);
    // The bill stands at a fixed offset: a shop at (100, 50) opens it at (270, 264).
    // HandleMouseDrag keeps the same offset.
    billGump = ShopBill::Open(this, x + kBillOffset.x, y + kBillOffset.y, 0);
}

CShopGump::CShopGump(int32_t x_, int32_t y_, CObj* vendor, std::vector<SellOffer> offers_)
    : CGump(x_, y_, nullptr, vendor, 1, 0, 0) {
    debugName = "shop gump";
    // The mode and the offers must be set before Redraw, because DrawList picks both the frame art
    // and the source of its lines by them.
    sellMode = 1;
    offers = std::move(offers_);
    Build(kSellFrame);
    Redraw(this);
    billGump = ShopBill::Open(this, x + kBillOffset.x, y + kBillOffset.y, 1);
}

void CShopGump::Build(int32_t art) {
    // The gump type stays the shop's (48): OpenGump and the desktop know the window by it.
    gumpArt = kArt;
    const Size s = WindowArt::ArtSize(art);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, art);
    // Registers the window with the vendor; OnClose takes the registration back.
    LinkVendorSlot(owner());
    auto add = [&](CGump* child) { CGumpManager::AddGump(child, this); };
    auto* t = new CThumbGump(236, 66, 1, 188, 0, kThumb);
    add(t);
    slider = t->handle();
    // Position 0 of a range of 1 is the top of the list, matching firstVisible at 0. Scroll later
    // passes the first visible line and the line count in the same way.
    t->SetPosition(0, 1);
    add(AreaButton(CButtonGump::FromRect(232, 48, 251, 61, 0, CButtonGump::kRepeat, 0, BtnShopScrollUp, 0)));
    add(AreaButton(CButtonGump::FromRect(234, 192, 252, 206, 0, CButtonGump::kRepeat, 0, BtnShopScrollDown, 0)));
}

// Takes the first free of the vendor's two window slots. When both are in use the window stays
// unregistered, which is why OnClose compares each slot with its own handle before clearing it.
void CShopGump::LinkVendorSlot(CObj* vendor) {
    if (!vendor || !vendor->IsDynamic()) return;
    auto* v = static_cast<CItemObj*>(vendor);
    if (!v->window1)
        v->window1 = handle();
    else if (!v->window2)
        v->window2 = handle();
}

CShopGump::~CShopGump() = default;

void CShopGump::OnClose() {
    // Set before the stock is emptied: OnVendorItemChanged returns early while this is set, so a
    // stock change reported during closing does not touch the bill or show messages.
    awaitingAnswer = 1;
    bill.clear();
    offers.clear();
    CObj* o = owner();
    if (o && o->IsDynamic()) {
        auto* v = static_cast<CItemObj*>(o);
        if (v->window1 == handle()) v->window1.reset();
        if (v->window2 == handle()) v->window2.reset();
    }
    // The client's copies of the stock go with the window; the next use asks for them again.
    for (int32_t layer : {kFirstStockLayer, kSecondStockLayer})
        if (CContainerObj* c = StockContainer(layer)) c->DeleteContents();
    if (CGump* b = billGump.get()) CGumpManager::DeleteGump(b);
    billGump.reset();
}

CGump* CShopGump::PartnerGump() { return billGump.get(); }

// Callers must expect null, when the slider is gone or the handle leads to another kind of window.
CThumbGump* CShopGump::Slider() const {
    CGump* g = slider.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

// ---- the stock ----

CContainerObj* CShopGump::StockContainer(int32_t layer) const {
    // Walks from owner to mobile to layer to container and checks each kind before its cast. A
    // vendor that is gone therefore looks the same to callers as one with an empty layer.
    CObj* o = owner();
    if (!o || !o->IsMobile()) return nullptr;
    CItemObj* item = static_cast<CMobile*>(o)->Layer(layer);
    return item && item->IsContainer() ? static_cast<CContainerObj*>(item) : nullptr;
}

// Searches one layer's container only, and entries that are not dynamic are passed over before the
// cast that reads the serial. A missing container and a missing item both give null.
CItemObj* CShopGump::StockItem(int32_t layer, uint32_t serial) const {
    CContainerObj* c = StockContainer(layer);
    if (!c) return nullptr;
    for (CObj* o = c->contents; o; o = o->nextWorld)
        if (o->IsDynamic() && static_cast<CItemObj*>(o)->serial == serial) return static_cast<CItemObj*>(o);
    return nullptr;
}

std::vector<CShopGump::StockEntry> CShopGump::StockItems() const {
    std::vector<StockEntry> out;
    for (int32_t layer : {kFirstStockLayer, kSecondStockLayer}) {
        CContainerObj* c = StockContainer(layer);
        if (!c) continue;
        for (CObj* o = c->contents; o; o = o->nextWorld)
            if (o->IsDynamic()) out.push_back({static_cast<CItemObj*>(o), layer});
    }
    return out;
}

int32_t CShopGump::LineCount() const { return sellMode ? int32_t(offers.size()) : int32_t(StockItems().size()); }

// Matches by serial alone, without the layer or the offer index, so one serial has at most one
// bill line.
int32_t CShopGump::FindLine(uint32_t serial) const {
    for (size_t i = 0; i < bill.size(); ++i)
        if (bill[i].serial == serial) return int32_t(i);
    return -1;
}

// The tallest of three wins: with art 30 high and wrapped text 50 high the line is 50, and with
// both below 44 it is 44. DrawList and HandleLButtonDown must both use this, or clicks would drift
// away from the drawn lines.
int32_t CShopGump::LineHeight(const char* text, int32_t artHeight) {
    int32_t h = std::max(kMinLineHeight, artHeight);
    if (auto info = FontManager::CalcInfoWrap(kFont, text, kTextWidth, 0)) h = std::max(h, info->totalHeight);
    return h;
}

std::string CShopGump::LineText(int32_t line) const {
    char buf[320];
    if (sellMode) {
        // An index outside the list gives an empty string, in either mode.
        if (line < 0 || size_t(line) >= offers.size()) return {};
        std::snprintf(buf, sizeof buf, "%s at %dgp", offers[size_t(line)].name.c_str(), int(offers[size_t(line)].price));
        return buf;
    }
    const std::vector<StockEntry> stock = StockItems();
    if (line < 0 || size_t(line) >= stock.size()) return {};
    const CItemObj* item = stock[size_t(line)].item;
    std::snprintf(buf, sizeof buf, "%s at %ugp", item->vendorText.c_str(), unsigned(item->vendorPrice));
    return buf;
}

int32_t CShopGump::NextStep(int32_t& counter) {
    // The counter rises before it is tested, so a first call from 0 gives 1 and the tenth gives 2.
    // Nineteen calls from 0 add up to 9 + 20 = 29. Stopping at 100 keeps the counter from
    // overflowing while the step stays 10.
    if (counter < 100) ++counter;
    if (counter <= 9) return 1;
    if (counter <= 19) return 2;
    if (counter <= 49) return 5;
    return 10;
}

// ---- drawing ----

namespace {
// The lines of the list from the first visible one, as the list draws and hit-tests them.
std::vector<ListLine> VisibleLines(const CShopGump& shop) {
    // Element 0 is the line at firstVisible, so callers add firstVisible to get back to a list
    // index. The result runs to the end of the list; cutting it at the bottom edge is left to
    // DrawList.
    std::vector<ListLine> lines;
    if (shop.sellMode) {
        for (size_t i = size_t(std::max(0, shop.firstVisible)); i < shop.offers.size(); ++i) {
            const SellOffer& o = shop.offers[i];
            ListLine l;
            l.text = shop.LineText(int32_t(i));
            l.artId = int32_t(o.graphic) + kFirstItemArt;
            l.hue = o.hue;
            const int32_t at = shop.FindLine(o.serial);
            // When two offers share a serial, only the one whose index the bill line carries shows
            // the reduction. With 20 offered and 5 on the bill it shows 15, while the other keeps
            // its full amount.
            l.left = int32_t(o.amount) - (at >= 0 && shop.bill[size_t(at)].sellIndex == i ? shop.bill[size_t(at)].amount : 0);
            l.selected = int32_t(i) == shop.selectedOffer;
            lines.push_back(std::move(l));
        }
        return lines;
    }
    const std::vector<CShopGump::StockEntry> stock = shop.StockItems();
    char buf[320];
    for (size_t i = size_t(std::max(0, shop.firstVisible)); i < stock.size(); ++i) {
        CItemObj* item = stock[i].item;
        ListLine l;
        std::snprintf(buf, sizeof buf, "%s at %ugp", item->vendorText.c_str(), unsigned(item->vendorPrice));
        l.text = buf;
        l.artId = item->GetArt();
        l.hue = item->hue;
        // An item of layer 27 counts as a single piece whatever its amount field says, matching
        // the limit in ChangeBuyAmount; once on the bill it shows 0 left.
        const int32_t have = stock[i].layer == kSecondStockLayer ? 1 : int32_t(item->amount);
        const int32_t at = shop.FindLine(item->serial);
        l.left = have - (at >= 0 ? int32_t(shop.bill[size_t(at)].amount) : 0);
        l.selected = item->serial == shop.selectedSerial;
        lines.push_back(std::move(l));
    }
    return lines;
}

int32_t ArtHeight(const ArtItem& art) { return art ? SkipDrawHandler::size(art).height : kMinLineHeight; }
}  // namespace

void CShopGump::Redraw(CShopGump* window) {
    if (!window || window->IsClosed()) return;
    window->DrawList();
}

void CShopGump::DrawList() {
    ++redrawCount;
    Bitmap16* frame = currentBitmap();
    if (!frame || frame->pixels.empty()) return;
    // The bitmap is reused between redraws and HitTest reads it too, so nothing of the last
    // drawing may remain under the frame art.
    ClearPixels(*frame);
    DrawGump(CopyPixels, sellMode ? kSellFrame : kBuyFrame, frame->view(), {0, 0});
    const Surface16 list = frame->view().clipped(kClip);
    const std::vector<ListLine> lines = VisibleLines(*this);
    int32_t y = kFirstY;
    bool cut = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Here y is still the bottom of the previous line. Once that lies below the clip nothing
        // more can show, and the flag also suppresses the closing separator.
        if (y > kClipBottom) {
            cut = true;
            break;
        }
        if (i != 0) {
            if (y + kSeparatorHeight < kClipBottom) DrawTiledHorizontal(kClip.left, y, kSeparator, *frame, kClip);
            y += kSeparatorHeight;
        }
        const ListLine& l = lines[i];
        const int32_t hue = l.selected ? kSelectedHue : kLineHue;
        FontManager::DrawstringBuf({82, y + 2}, kFont, hue, l.text.c_str(), kTextWidth, list, 0, 0, false);
        const int32_t artH = ArtHeight(ArtOf(l.artId));
        const int32_t h = LineHeight(l.text.c_str(), artH);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", int(l.left));
        // The amount is right-aligned to the clip edge: a text 20 wide starts at 206. Its height
        // is counted from the bottom of the line, so it moves down with tall art or long text.
        if (auto info = FontManager::CalcInfo(kFont, amount))
            FontManager::DrawString({kClipRight - info->size.width, y + h + info->baseLine - 29}, kFont, hue, amount,
                                    list);
        // Art lower than 44 is centred in that minimum height: art 20 high starts 12 pixels down.
        // The art is fetched again here instead of being kept from the height calculation.
        DrawItemArt(ArtOf(l.artId), l.hue, *frame, {kClip.left, artH >= kMinLineHeight ? y : y + (kMinLineHeight - artH) / 2});
        y += h;
    }
    // Closes the list below its last line. An empty list gets this one separator too, at the first
    // line's position.
    if (!cut && y <= kClipBottom) DrawTiledHorizontal(kClip.left, y, kSeparator, *frame, kClip);
}

bool CShopGump::HitTest(int32_t px, int32_t py) {
    // The bounds are checked before the row is read. A zero pixel counts as outside the window, so
    // its shape follows the drawn picture.
    if (Bitmap16* frame = currentBitmap(); frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height &&
                                           frame->row(py)[px] != 0)
        return true;
    // Children are asked in their own coordinates, so a visible control can be hit even where the
    // window's picture has a zero pixel.
    for (CGump* c = firstChild; c; c = c->nextSibling)
        if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
    return false;
}

// ---- the bill lines ----

void CShopGump::RemoveLine(size_t index) {
    if (index >= bill.size()) return;
    bill.erase(bill.begin() + std::ptrdiff_t(index));
    // The bill hears of the removal after the erase, with the new count. This does not renew the
    // total, so callers follow up with LinesChanged, once even after several removals.
    ShopBill::LineRemoved(billGump.get(), index, bill.size());
}

void CShopGump::LinesChanged() { ShopBill::LinesChanged(billGump.get()); }

void CShopGump::ChangeBuyAmount(int32_t layer, uint32_t serial, int32_t delta) {
    const int32_t at = FindLine(serial);
    if (at >= 0) layer = bill[size_t(at)].layer;  // a line keeps the layer it was made for
    // Other layers are refused before any lookup, and neither the bill nor its total changes.
    if (layer != kFirstStockLayer && layer != kSecondStockLayer) return;
    CItemObj* item = StockItem(layer, serial);
    const int64_t stock = item ? item->amount : 0;
    if (at >= 0) {
        // RemoveLine erases from this vector, so the reference must not be used after that call.
        BillLine& line = bill[size_t(at)];
        if (!item) {
            // The stock item went while the line stayed: the line goes too.
            RemoveLine(size_t(at));
        } else if (layer == kSecondStockLayer && int64_t(line.amount) + delta > 1) {
            line.amount = 1;
        } else {
            // Computed in 64 bits so that a large delta cannot overflow. With 5 on the line, a
            // delta of 10 and a stock of 12, the line ends at 12; a delta of -5 gives 0 and
            // removes it. A layer 27 line gets here only with a result of 1 or less.
            int64_t n = int64_t(line.amount) + delta;
            if (layer == kFirstStockLayer) n = std::min(n, stock);
            n = std::min<int64_t>(n, kMaxAmount);
            if (n > 0)
                line.amount = uint16_t(n);
            else
                RemoveLine(size_t(at));
        }
    } else {
        // A new line needs a positive delta and an item that is there, and in layer 26 also a
        // stock above 0. Returning here leaves the bill untouched.
        if (delta <= 0 || !item || (layer == kFirstStockLayer && stock == 0)) return;
        int64_t n = layer == kFirstStockLayer ? std::min<int64_t>(delta, stock) : 1;
        n = std::min<int64_t>(n, kMaxAmount);
        bill.push_back({uint8_t(layer), serial, 0, uint16_t(n)});
    }
    // Only the bill is refreshed here. The amounts left in the shop's own list change too, so the
    // caller has to redraw the shop, as ShopChangeAmount does.
    LinesChanged();
}

void CShopGump::ChangeSellAmount(int32_t offerIndex, int32_t delta) {
    if (offerIndex < 0 || size_t(offerIndex) >= offers.size()) return;
    int32_t at = FindLine(offers[size_t(offerIndex)].serial);
    // Two offers of one serial share its line, which keeps the limit of the offer it was made for.
    if (at >= 0) offerIndex = bill[size_t(at)].sellIndex;
    // Checked again because the index may have just been replaced by the one stored in the bill
    // line. That index is a position, so the offers must not be reordered or shortened while lines
    // refer to them.
    if (size_t(offerIndex) >= offers.size()) return;
    const SellOffer& offer = offers[size_t(offerIndex)];
    if (at >= 0) {
        BillLine& line = bill[size_t(at)];
        // The smallest of three limits: 3 on the line plus 5 more with an offer of 6 gives 6. A
        // result of 0 or less removes the line.
        const int64_t n = std::min<int64_t>({int64_t(line.amount) + delta, offer.amount, kMaxAmount});
        if (n > 0)
            line.amount = uint16_t(n);
        else
            RemoveLine(size_t(at));
    } else {
        if (delta <= 0 || offer.amount == 0) return;
        const int64_t n = std::min<int64_t>({delta, offer.amount, kMaxAmount});
        bill.push_back({0, offer.serial, uint16_t(offerIndex), uint16_t(n)});
    }
    LinesChanged();
}

void CShopGump::OnVendorItemChanged(CShopGump* window, uint32_t serial) {
    // Sell mode has no stock to follow, and while an answer is awaited the bill must stay as it
    // is.
    if (!window || window->IsClosed() || window->sellMode || window->awaitingAnswer) return;
    const int32_t at = window->FindLine(serial);
    if (at >= 0) {
        // A copy, because RemoveLine may erase the original below.
        const BillLine line = window->bill[size_t(at)];
        if (CItemObj* item = window->StockItem(line.layer, serial)) {
            // The item is back, so the removal planned for the next Update is cancelled.
            std::erase(window->pendingGone, serial);
            // The line shrinks to the new stock: 8 on the bill with 5 left becomes 5, and with 0
            // left the line goes. Layer 27 is left out because its lines hold one piece regardless
            // of the amount field.
            if (line.layer == kFirstStockLayer && line.amount > item->amount) {
                if (item->amount == 0) {
                    window->RemoveLine(size_t(at));
                    ScreenMessagesInstalled().Show(0, 0, "Item removed from shopping list.");
                } else {
                    window->bill[size_t(at)].amount = item->amount;
                    char text[300];
                    std::snprintf(text, sizeof text, "%s dropped to quantity (%d).", item->GetName(), int(item->amount));
                    ScreenMessagesInstalled().Show(0, 0, text);
                }
                window->LinesChanged();
            }
        } else if (std::find(window->pendingGone.begin(), window->pendingGone.end(), serial) ==
                   window->pendingGone.end()) {
            // An item that the server sends again leaves its container for a moment first: the line
            // goes only when the item is still missing at the next tick.
            window->pendingGone.push_back(serial);
        }
    }
    // The stock may have become shorter than the scroll position: index 6 with four lines left
    // becomes 3, and with none left 0.
    window->firstVisible = std::clamp(window->firstVisible, 0, std::max(0, window->LineCount() - 1));
    // Redrawn even when the item has no bill line, since the list shows the stock itself.
    Redraw(window);
}

void CShopGump::Update() {
    if (pendingGone.empty()) return;
    // Taken into a local first, and the member is then cleared explicitly because a moved-from
    // vector is not guaranteed to be empty. An emptied list also lets MsUntilTickWork stop asking
    // for ticks.
    const std::vector<uint32_t> pending = std::move(pendingGone);
    pendingGone.clear();
    bool changed = false;
    for (uint32_t serial : pending) {
        const int32_t at = FindLine(serial);
        // Skips serials whose line has gone in the meantime and items that returned to their
        // container since they were noted.
        if (at < 0 || StockItem(bill[size_t(at)].layer, serial)) continue;
        RemoveLine(size_t(at));
        ScreenMessagesInstalled().Show(0, 0, "Item removed from shopping list.");
        changed = true;
    }
    if (!changed) return;
    LinesChanged();
    Redraw(this);
}

void SetShopGold(uint32_t playerSerial, uint32_t gold) {
    // Status for another mobile, or before the player exists, changes nothing. Only the bills are
    // redrawn below, not the shop lists.
    if (!pPlayerObject || pPlayerObject->serial != playerSerial) return;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (CShopGump* shop = AsShop(g)) {
            shop->gold = gold;
            ShopBill::Redraw(shop->billGump.get());
        }
}

// ---- the mouse ----

void CShopGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 0);
    // Cleared on each press, so a press outside the lines leaves it 0 and HandleMouseDrag may then
    // move the window.
    entryHit = 0;
    buttonDown = 1;
    downPoint = {px, py};
    // State 1 is a first press waiting for a second, 2 is the second press. The release in state 2
    // acts as the double click; HandleMouseIdle ends state 1 when the time runs out.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    if (px < kListRect.left || px > kListRect.right || py < kHitTop || py > kListRect.bottom) return;
    int64_t r = int64_t(py) - kHitTop;
    const std::vector<ListLine> lines = VisibleLines(*this);
    const std::vector<StockEntry> stock = sellMode ? std::vector<StockEntry>{} : StockItems();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t extent = LineHeight(lines[i].text.c_str(), ArtHeight(ArtOf(lines[i].artId))) + kSeparatorHeight;
        if (extent >= r) {
            entryHit = 1;
            const size_t index = size_t(firstVisible) + i;
            if (sellMode) {
                selectedOffer = int32_t(index);
            } else if (index < stock.size()) {
                selectedSerial = stock[index].item->serial;
                selectedLayer = stock[index].layer;
            }
            Redraw(this);
            return;
        }
        r -= extent;
    }
}

void CShopGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!buttonDown) return;
    // Too much movement turns the click into a drag, so the coming release neither adds to the
    // bill nor leaves a click waiting.
    if (clickState != 0 && (std::abs(px - downPoint.x) > kDragSlop || std::abs(py - downPoint.y) > kDragSlop)) {
        dragStarted = 1;
        clickState = 0;
    }
    if (!entryHit) {
        // The coordinates are relative to the window, so moving by the difference keeps the
        // grabbed point under the pointer. The bill is then moved by its distance from the fixed
        // offset, which also brings it back if it stood elsewhere.
        Move(px - downPoint.x, py - downPoint.y);
        if (CGump* b = billGump.get()) b->Move(x + kBillOffset.x - b->x, y + kBillOffset.y - b->y);
    }
}

void CShopGump::HandleMouseIdle() {
    if (clickState != 1) return;
    if (platform::GetClock().TickCount() - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    // A button held past the double-click time counts as a drag, so its release does nothing more.
    if (buttonDown) {
        dragStarted = 1;
        return;
    }
    // A single click on a buy line answers a pending target request with the stock item. Sell
    // offers are plain copies with no item object to hand over, so they are left out.
    if (!entryHit || sellMode) return;
    const TargetReply reply = GetTargetReply();
    if (IsTargeting() && reply)
        if (CItemObj* item = StockItem(selectedLayer, selectedSerial)) reply(item);
}

void CShopGump::HandleLButtonUp(int32_t, int32_t) {
    buttonDown = 0;
    // A release that ends a drag is used up here. After a first click the state stays 1, so that a
    // second press or the idle handler can finish it.
    if (dragStarted) {
        dragStarted = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (entryHit) ShopChangeAmount(this);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CShopGump::HandleRButtonUp(int32_t, int32_t) {
    // The capture is given up while the window still exists, before it is deleted.
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CShopGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    const int32_t count = LineCount();
    if (range <= 0 || count <= 0) return;
    firstVisible = int32_t(std::min<int64_t>(int64_t(position) * count / range, count - 1));
    Redraw(this);
}

// ---- the callbacks ----

namespace {
// While this is true, scrolling and amount changes from the shop are ignored, so the bill keeps
// its lines.
bool Signing(CShopGump* shop) { return shop && ShopBill::Signing(shop->billGump.get()); }

void Scroll(CGump* g, int32_t step) {
    CShopGump* shop = AsShop(g);
    if (!shop || Signing(shop)) return;
    const int32_t count = shop->LineCount();
    // Stops at both ends; the inner maximum keeps the upper bound at 0 for an empty list, as clamp
    // needs bounds in order.
    shop->firstVisible = std::clamp(shop->firstVisible + step, 0, std::max(0, count - 1));
    CShopGump::Redraw(shop);
    if (CThumbGump* t = shop->Slider()) t->SetPosition(shop->firstVisible, count);
}
}  // namespace

void BtnShopScrollDown(CGump* shop) { Scroll(shop, 1); }
void BtnShopScrollUp(CGump* shop) { Scroll(shop, -1); }

void ShopChangeAmount(CShopGump* shop) {
    if (!shop || shop->IsClosed() || Signing(shop)) return;
    // The counter advances even when a limit then leaves the amount unchanged. The step is
    // positive, so this path only ever adds to the bill.
    const int32_t step = CShopGump::NextStep(shop->repeatCount);
    if (shop->sellMode) {
        if (!shop->offers.empty()) shop->ChangeSellAmount(shop->selectedOffer, step);
    } else {
        shop->ChangeBuyAmount(shop->selectedLayer, shop->selectedSerial, step);
    }
    CShopGump::Redraw(shop);
}
