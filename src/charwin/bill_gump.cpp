/*
 * Runs the bill that stands beside a shop window and sends it once it is signed. The lines are
 * read from the shop at each redraw, and the shop is reached by handle, so every use must expect
 * it to be gone. The shop's code enters through the ShopBill functions, the bill's own buttons
 * through the Btn callbacks, which change the shop's lines or the scroll index. Accept only sets a
 * flag: Update then reveals the signature tick by tick and its last step calls SendBill. While the
 * flag is set the button callbacks do nothing, so they cannot alter what is about to be sent.
 */
#include "charwin/bill_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "charwin/shop_gump.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "input/screen_messages.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/obj.h"

using namespace BillArt;

namespace {
// A button over an area of the window's own picture: hit anywhere in its rectangle.
CButtonGump* AreaButton(CButtonGump* b) {
    if (b) b->pixelHitTest = 0;
    return b;
}
constexpr int32_t kDragSlop = 4;
// kListRect has inclusive edges, while the right and bottom of a clip are exclusive, hence the + 1
// after the inset of 2: the clip is 34 to 227 by 68 to 155, and its last row is 154.
constexpr Rect kClip{kListRect.left + 2, kListRect.top + 2, kListRect.right - 2 + 1, kListRect.bottom - 2 + 1};
constexpr int32_t kClipBottom = kListRect.bottom - 2;  // 154
constexpr int32_t kButtonFirstY = kListRect.top + 10;  // 76

// Null, closed or of another kind all give null. The static_cast rests on IsBillGump, so the
// callbacks and ShopBill functions come through here before they touch a member.
CBillGump* AsBill(CGump* g) { return g && g->IsBillGump() && !g->IsClosed() ? static_cast<CBillGump*>(g) : nullptr; }

int32_t BaseLine(int32_t font, const char* text) {
    auto info = FontManager::CalcInfo(font, text);
    return info ? info->baseLine : 0;
}

// The name and price of a bill line.
struct LineFacts {
    const char* name = "";
    int64_t price = 0;
};
// The name points into the shop's offer or item, so use it before the shop changes. A line that is
// no longer found gives an empty name and price 0, and so adds nothing to the total.
LineFacts FactsOf(const CShopGump& shop, const BillLine& line) {
    if (shop.sellMode) {
        // A sale line is tied to its offer by index and serial together: sellIndex 2 matches only
        // offers[2], and only while that offer still has the line's serial.
        for (size_t i = 0; i < shop.offers.size(); ++i)
            if (shop.offers[i].serial == line.serial && i == line.sellIndex)
                return {shop.offers[i].name.c_str(), shop.offers[i].price};
        return {};
    }
    if (CItemObj* item = shop.StockItem(line.layer, line.serial)) return {item->vendorText.c_str(), item->vendorPrice};
    return {};
}
}  // namespace

CBillGump::CBillGump(int32_t x_, int32_t y_, CShopGump* shop_, int32_t sell) : CGump(x_, y_, nullptr, nullptr, 1, 0, 0) {
    debugName = "bill gump";
    sellMode = sell;
    shop = shop_ ? shop_->handle() : GumpHandle();
    gumpArt = sell ? kSellFrame : kBuyFrame;
    const Size s = WindowArt::ArtSize(gumpArt);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, gumpArt);
    // The total comes before the Redraw at the end, which only prints the stored sum.
    ComputeTotal();
    auto add = [&](CGump* child) { CGumpManager::AddGump(child, this); };
    auto* t = new CThumbGump(236, 66, 1, 154, 0, ShopArt::kThumb);
    add(t);
    slider = t->handle();
    t->SetPosition(0, 1);
    add(AreaButton(CButtonGump::FromRect(232, 50, 251, 62, 0, CButtonGump::kRepeat, 0, BtnBillScrollUp, 0)));
    add(AreaButton(CButtonGump::FromRect(232, 156, 251, 171, 0, CButtonGump::kRepeat, 0, BtnBillScrollDown, 0)));
    add(AreaButton(CButtonGump::FromRect(34, 196, 54, 218, 0, CButtonGump::kPush, 0, BtnBillAccept, 0)));
    add(AreaButton(CButtonGump::FromRect(207, 200, 223, 215, 0, CButtonGump::kPush, 0, BtnBillClear, 0)));
    Redraw();
}

CBillGump::~CBillGump() = default;

void CBillGump::OnClose() {
    // Closing the bill closes the shop too; the handle gives null when the shop went first.
    if (CGump* s = shop.get()) CGumpManager::DeleteGump(s);
    shop.reset();
}

CShopGump* CBillGump::Shop() const {
    CGump* g = shop.get();
    return g && g->IsShopGump() ? static_cast<CShopGump*>(g) : nullptr;
}

CThumbGump* CBillGump::Slider() const {
    CGump* g = slider.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

const char* CBillGump::SignatureName() {
    return g_settings.PlayerName.empty() ? kNoName : g_settings.PlayerName.c_str();
}

// Must run after a change of lines or prices and before Redraw. The amount is widened before the
// multiplication, so the product is formed in 64 bits: 20 at 15 and 3 at 100 give 600.
void CBillGump::ComputeTotal() {
    total = 0;
    CShopGump* s = Shop();
    if (!s) return;
    for (const BillLine& line : s->bill) total += int64_t(line.amount) * FactsOf(*s, line).price;
}

// Paints the whole frame again from the art up, which also wipes a half-written signature until
// the next Update. Without a bitmap it returns early and the line buttons stay as they are.
void CBillGump::Redraw() {
    ++redrawCount;
    Bitmap16* frame = currentBitmap();
    if (!frame || frame->pixels.empty()) return;
    ClearPixels(*frame);
    DrawGump(CopyPixels, gumpArt, frame->view(), {0, 0});
    CShopGump* s = Shop();
    const int32_t a = BaseLine(kFont, "Aq");
    const Surface16 list = frame->view().clipped(kClip);
    // Names end 40 pixels before the other texts, near x 186 where the + button starts, so a long
    // name does not run on beneath the buttons.
    const Surface16 names = frame->view().clipped({kClip.left, kClip.top, kClip.right - 40, kClip.bottom});
    char buf[64];
    if (s) {
        // Lines may have gone since the last draw: with 3 lines left an index of 5 becomes 2, and
        // an empty bill gives 0.
        firstVisible = std::clamp(firstVisible, 0, std::max(0, int32_t(s->bill.size()) - 1));
        int32_t y = kClip.top;
        // Rows start at 68, 96, 124 and 152. The fourth has only pixel rows 152 to 154 inside the
        // clip, so no more than a sliver of it can show.
        for (size_t i = size_t(firstVisible); i < s->bill.size() && y <= kClipBottom; ++i, y += kLineStep) {
            const BillLine& line = s->bill[i];
            const LineFacts f = FactsOf(*s, line);
            std::snprintf(buf, sizeof buf, "%d", int(line.amount));
            FontManager::DrawString({34, y + a}, kFont, kLineHue, buf, list);
            FontManager::DrawStringBufEllips({64, y + a}, kFont, kLineHue, f.name, names);
            std::snprintf(buf, sizeof buf, "at %lld g.p.", static_cast<long long>(f.price));
            FontManager::DrawString({64, y + a + 13}, kFont, kLineHue, buf, list);
        }
    }
    const Surface16 whole = frame->view();
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(total));
    const int32_t t = BaseLine(kFont, buf);
    if (sellMode) {
        FontManager::DrawString({188, t + 172}, kFont, kTotalHue, buf, whole);
    } else {
        FontManager::DrawString({70, t + 171}, kFont, kTotalHue, buf, whole);
        std::snprintf(buf, sizeof buf, "%u", unsigned(s ? s->gold : 0));
        FontManager::DrawString({188, BaseLine(kFont, buf) + 171}, kFont, kTotalHue, buf, whole);
    }
    UpdateLineButtons();
}

// Matches buttons to shown lines by serial and keeps those it can, so a button held down stays the
// same gump while its own repeats redraw the bill. Three rows get buttons, at y 76, 104 and 132;
// the next would start at 160, past 154.
void CBillGump::UpdateLineButtons() {
    CShopGump* s = Shop();
    std::vector<uint32_t> shown;
    std::vector<LineButtons> kept;
    if (s) {
        int32_t y = kButtonFirstY;
        for (size_t i = size_t(std::max(0, firstVisible)); i < s->bill.size(); ++i, y += kLineStep) {
            const uint32_t serial = s->bill[i].serial;
            auto it = std::find_if(lineButtons.begin(), lineButtons.end(),
                                   [serial](const LineButtons& b) { return b.serial == serial; });
            if (y > kClipBottom) continue;  // below the list: its buttons go below
            shown.push_back(serial);
            const int32_t h = std::min(17, kClipBottom - y);
            LineButtons b;
            if (it != lineButtons.end()) {
                b = *it;
            } else {
                b.serial = serial;
                auto make = [&](int32_t bx, int32_t art, ButtonCallback cb) {
                    auto* button = new CButtonGump(bx, y, 0, CButtonGump::kRepeat, 0, cb, art, art, 0);
                    button->passesValue = 1;
                    // ChangeLine finds its line by the serial it reads from buttonValue. The cast
                    // to a signed value and back keeps all 32 bits.
                    button->parentValue = int32_t(serial);
                    CGumpManager::AddGump(button, this);
                    return button->handle();
                };
                b.up = make(kListRect.right - 42, kAmountUp, BtnBillAmountUp);
                b.down = make(kListRect.right - 22, kAmountDown, BtnBillAmountDown);
            }
            for (CGump* g : {b.up.get(), b.down.get()})
                if (g) {
                    g->y = y;
                    g->height = std::min(g->height, std::max(1, h));
                }
            kept.push_back(b);
        }
    }
    // Every other line button goes: its line is below the list, scrolled away or removed.
    for (const LineButtons& b : lineButtons)
        if (std::find(shown.begin(), shown.end(), b.serial) == shown.end()) {
            CGumpManager::DeleteGump(b.up.get());
            CGumpManager::DeleteGump(b.down.get());
        }
    // Replaced last, since the loop above needs the old list to find the buttons that dropped out.
    lineButtons = std::move(kept);
}

// A hit is a non-zero pixel of the frame or a visible child that says yes. The bounds are tested
// first because the row is indexed directly, and children are asked in their own coordinates.
bool CBillGump::HitTest(int32_t px, int32_t py) {
    if (Bitmap16* frame = currentBitmap(); frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height &&
                                           frame->row(py)[px] != 0)
        return true;
    for (CGump* c = firstChild; c; c = c->nextSibling)
        if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
    return false;
}

// clickState is 0 with no click pending, 1 after a first press and 2 when a second press comes
// before HandleMouseIdle has reset the first.
void CBillGump::HandleLButtonDown(int32_t px, int32_t py) {
    if (CShopGump* s = Shop())
        CGump::BringToFront(s, 0);
    else
        CGump::BringToFront(this, 0);
    buttonDown = 1;
    downPoint = {px, py};
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

// After a plain first click clickState stays 1, so that the next press can still become the second
// one. A drag or a second click ends the sequence here.
void CBillGump::HandleLButtonUp(int32_t, int32_t) {
    buttonDown = 0;
    if (dragStarted || clickState == 2) {
        dragStarted = 0;
        clickState = 0;
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CBillGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CBillGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!buttonDown) return;
    // An offset of 4 pixels is still a click, 5 makes it a drag. This settles only the click
    // state; the window follows the pointer from the first pixel.
    if (clickState != 0 && (std::abs(px - downPoint.x) > kDragSlop || std::abs(py - downPoint.y) > kDragSlop)) {
        dragStarted = 1;
        clickState = 0;
    }
    Move(px - downPoint.x, py - downPoint.y);
    // Move takes a difference, so the shop's own position is subtracted from the place it should
    // have. Placing it from the bill's new x and y, not by the same step, keeps kBillOffset
    // between the two.
    if (CShopGump* s = Shop())
        s->Move(x - ShopArt::kBillOffset.x - s->x, y - ShopArt::kBillOffset.y - s->y);
}

// Once the double-click time is over a waiting press can no longer become a double click; with the
// button still down it turns into a drag.
void CBillGump::HandleMouseIdle() {
    if (clickState != 1) return;
    if (platform::GetClock().TickCount() - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    if (buttonDown) dragStarted = 1;
}

void CBillGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    CShopGump* s = Shop();
    const int32_t count = s ? int32_t(s->bill.size()) : 0;
    if (range <= 0 || count <= 0) return;
    // Scales the thumb's travel to a line: position 30 of 60 with 8 lines gives 4. Position 60
    // would give 8, one past the end, and is held at 7. The product is 64 bits wide, so it cannot
    // overflow.
    firstVisible = int32_t(std::min<int64_t>(int64_t(position) * count / range, count - 1));
    Redraw();
}

// Each call reveals one more step. A name 60 pixels wide gives w 62: ten calls reach 60, the
// eleventh reaches 62 and sends the bill.
void CBillGump::Update() {
    if (!signing) return;
    const char* name = SignatureName();
    auto info = FontManager::CalcInfo(kSignatureFont, name);
    // Without font information w is 2 and h is 0: nothing is drawn, but the first call still
    // completes the signature and sends.
    const int32_t w = std::min(kSignatureMaxWidth, (info ? info->size.width : 0) + 2);
    const int32_t h = info ? info->size.height : 0;
    const int32_t before = signatureWidth + kSignatureStep;
    signatureWidth = std::min(before, w);
    Bitmap16* frame = currentBitmap();
    if (frame && !frame->pixels.empty() && w > 0 && h > 0) {
        // The name is drawn whole off screen and copied from column 0 each time, so a Redraw
        // between two ticks loses nothing. The test for h above 0 also ensures that info is not
        // null here.
        Bitmap16 scratch{uint16_t(w), uint16_t(h)};
        FontManager::DrawString({0, info->baseLine}, kSignatureFont, kSignatureHue, name, scratch.view());
        for (int32_t row = 0; row < h; ++row) {
            const int32_t ty = kSignatureAt.y + row;
            if (ty < 0 || ty >= frame->height) continue;
            const int32_t n = std::min<int32_t>(signatureWidth, int32_t(frame->width) - kSignatureAt.x);
            if (n > 0) SpanCopy(frame->row(ty) + kSignatureAt.x, scratch.row(row), n);
        }
    }
    if (before >= w) {
        // Cleared before sending, so one signature sends one bill.
        signing = 0;
        SendBill(Shop());
    }
}

bool SendBill(CShopGump* shop) {
    if (!shop || shop->IsClosed()) return false;
    CObj* vendor = shop->owner();
    const uint32_t vendorSerial = vendor && vendor->IsDynamic() ? static_cast<CItemObj*>(vendor)->serial : 0;
    const size_t n = shop->bill.size();
    // Sized from the lines: a bill of any length fits, and one past the length field is refused.
    const size_t length = shop->sellMode ? 9 + 6 * n : 8 + 7 * n;
    // Three bought lines take 8 + 21 = 29 bytes. The most that fit are 9361 bought or 10921 sold
    // lines, each exactly 65535 bytes.
    if (length > kMaxMessage) {
        MVReport::warning("SendBill: %zu lines need %zu bytes, more than a message holds; not sent.\n", n, length);
        ScreenMessagesInstalled().Show(0, 0, kTooLong);
        return false;
    }
    std::vector<uint8_t> message(length);
    size_t built = 0;
    if (shop->sellMode) {
        std::vector<PacketManager::SoldItem> items;
        for (const BillLine& l : shop->bill) items.push_back({l.serial, l.amount});
        built = PacketManager::buildSellItems(message.data(), message.size(), vendorSerial, items.data(), items.size());
    } else {
        std::vector<PacketManager::BoughtItem> items;
        for (const BillLine& l : shop->bill) items.push_back({l.layer, l.serial, l.amount});
        built = PacketManager::buildBuyItems(message.data(), message.size(), vendorSerial, 2, items.data(), items.size());
    }
    shop->awaitingAnswer = 1;
    if (!built) return false;
    if (!g_clientSock || !g_clientSock->isConnected()) {
        MVReport::warning("SendBill: no connection; the bill of vendor 0x%08x is lost.\n", vendorSerial);
        return false;
    }
    return g_clientSock->sendPacket(message.data(), built);
}

// ---- the shop's side (shop_gump.h) ----

CBillGump* CShopGump::Bill() const { return AsBill(billGump.get()); }

namespace ShopBill {
GumpHandle Open(CShopGump* shop, int32_t x, int32_t y, int32_t sellMode) {
    auto* b = new CBillGump(x, y, shop, sellMode);
    CGumpManager::AddGump(b);
    return b->handle();
}
void LinesChanged(CGump* bill) {
    if (CBillGump* b = AsBill(bill)) {
        b->ComputeTotal();
        b->Redraw();
    }
}
void LineRemoved(CGump* bill, size_t index, size_t remaining) {
    CBillGump* b = AsBill(bill);
    if (!b) return;
    // The first shown line moves to the next line, or to the one before when none follows.
    if (int64_t(index) < b->firstVisible) --b->firstVisible;
    b->firstVisible = int32_t(std::clamp<int64_t>(b->firstVisible, 0, std::max<int64_t>(0, int64_t(remaining) - 1)));
}
void Redraw(CGump* bill) {
    if (CBillGump* b = AsBill(bill)) b->Redraw();
}
bool Signing(CGump* bill) {
    CBillGump* b = AsBill(bill);
    return b && b->signing;
}
}  // namespace ShopBill

// ---- the callbacks ----

namespace {
void ScrollBill(CGump* g, int32_t step) {
    CBillGump* b = AsBill(g);
    CShopGump* s = b ? b->Shop() : nullptr;
    if (!b || !s || b->signing) return;
    const int32_t count = int32_t(s->bill.size());
    b->firstVisible = std::clamp(b->firstVisible + step, 0, std::max(0, count - 1));
    b->Redraw();
    if (CThumbGump* t = b->Slider()) t->SetPosition(b->firstVisible, count);
}

// The line is looked up by serial, not by row, so a click meets the right line after the list has
// scrolled. If it is gone, nothing changes.
void ChangeLine(CGump* g, int32_t sign) {
    CBillGump* b = AsBill(g);
    CShopGump* s = b ? b->Shop() : nullptr;
    if (!b || !s || b->signing) return;
    const int32_t at = s->FindLine(uint32_t(b->buttonValue));
    const int32_t step = CShopGump::NextStep(b->repeatCount) * sign;
    if (at < 0) return;
    // A copy, because the calls below may remove the line from the vector, and a reference would
    // then dangle.
    const BillLine line = s->bill[size_t(at)];
    if (s->sellMode)
        s->ChangeSellAmount(line.sellIndex, step);
    else
        s->ChangeBuyAmount(line.layer, line.serial, step);
    CShopGump::Redraw(s);
}
}  // namespace

void BtnBillScrollDown(CGump* bill) { ScrollBill(bill, 1); }
void BtnBillScrollUp(CGump* bill) { ScrollBill(bill, -1); }
void BtnBillAmountUp(CGump* bill) { ChangeLine(bill, 1); }
void BtnBillAmountDown(CGump* bill) { ChangeLine(bill, -1); }

void BtnBillClear(CGump* g) {
    CBillGump* b = AsBill(g);
    CShopGump* s = b ? b->Shop() : nullptr;
    // Nothing while signing, as every other control of the bill: the signature sends the lines.
    if (!b || !s || b->signing) return;
    // Each pass takes the full amount off the first line through the shop's own functions. Every
    // pass must shorten the list or the loop would not end, so a line still there afterwards is
    // erased directly.
    while (!s->bill.empty()) {
        const BillLine line = s->bill.front();
        const size_t before = s->bill.size();
        if (s->sellMode)
            s->ChangeSellAmount(line.sellIndex, -int32_t(line.amount));
        else
            s->ChangeBuyAmount(line.layer, line.serial, -int32_t(line.amount));
        if (s->bill.size() == before) s->bill.erase(s->bill.begin());  // a line no change could reach
    }
    b->ComputeTotal();
    // firstVisible needs no reset of its own, since Redraw clamps it to 0 for an empty bill.
    b->Redraw();
    CShopGump::Redraw(s);
    if (CThumbGump* t = b->Slider()) t->SetPosition(0, 1);
}

// Starts the reveal from width 0 and returns. A further press while signing is ignored, so it
// cannot start the signature over.
void BtnBillAccept(CGump* g) {
    CBillGump* b = AsBill(g);
    if (!b || b->signing) return;
    b->signing = 1;
    b->signatureWidth = 0;
}
