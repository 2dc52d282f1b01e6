// The shop window's whole list repaint on a forged install (a vendor with eight stock lines, one
// name wrapping to three lines), beside its reference in the same run: the bare blits of the
// same pictures (the frame, the item arts, the separators' pieces) and FontManager::DrawstringBuf
// of the same line texts with DrawString of their amounts, into a frame of the same size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "started_install.h"
#include "charwin/shop_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "forge/commerce_files.h"
#include "gumps/gump_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

// The vendor, its two stock containers and their items, made as the object manager makes them.
struct Vendor {
    CMobile* vendor = nullptr;
    CContainerObj* stock = nullptr;
    CContainerObj* resale = nullptr;
    std::vector<CItemObj*> items;
    Vendor() {
        vendor = new CMobile(0x300, 400, 0);
        stock = new CContainerObj(0x40001000, Graphics::kShopStock, 0);
        resale = new CContainerObj(0x40001001, Graphics::kShopStock, 0);
        vendor->layers[26] = stock;
        vendor->layers[27] = resale;
        stock->parent = resale->parent = vendor;
        stock->layer = 26;
        resale->layer = 27;
        const char* names[] = {"loaf", "banner", "a very long wrapping name of a fine thing", "apple",
                               "pear", "nail", "relic", "crown"};
        for (int i = 0; i < 8; ++i) {
            const uint32_t serial = 0x40001100u + uint32_t(i);
            CObjectManager::CreateObject(serial, i == 1 ? forge::kStockTallGraphic : forge::kStockShortGraphic, 0,
                                         uint16_t(5 + i), 10 + i, 10, i < 6 ? stock->serial : resale->serial, 0);
            CItemObj* item = WorldObjects::FindDynamic(serial);
            if (!item) continue;
            item->vendorText = names[i];
            item->vendorPrice = 10 + i;
            items.push_back(item);
        }
    }
    ~Vendor() {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        vendor->layers[26] = vendor->layers[27] = nullptr;
        stock->parent = resale->parent = nullptr;
        // Every one of them is on the dynamic list, which the reset releases.
        CObjectManager::DeleteAllObjects();
        CObjectManager::FlushDeferredReleases();
    }
};

void BM_ShopRedraw(benchmark::State& state) {
    bench::StartedInstall install("moravel-shop-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    Vendor v;
    auto* shop = new CShopGump(0, 0, v.vendor);
    CGumpManager::AddGump(shop);
    if (!shop->currentBitmap()) return state.SkipWithError("no shop frame");
    for (auto _ : state) {
        CShopGump::Redraw(shop);
        benchmark::DoNotOptimize(shop->currentBitmap()->pixels.data());
    }
}
BENCHMARK(BM_ShopRedraw);

void BM_ShopRedrawReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-shop-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    Vendor v;
    std::vector<std::string> texts;
    for (CItemObj* i : v.items) texts.push_back(i->vendorText + " at " + std::to_string(i->vendorPrice) + "gp");
    const Size size = GetGumpSize(ShopArt::kBuyFrame);
    Bitmap16 frame(uint16_t(size.width), uint16_t(size.height));
    const Rect clip{32, 60, 227, 235};
    const Surface16 list = frame.view().clipped(clip);
    for (auto _ : state) {
        ClearPixels(frame);
        DrawGump(CopyPixels, ShopArt::kBuyFrame, frame.view(), {0, 0});
        int32_t y = 66;
        for (size_t i = 0; i < 3; ++i) {  // the lines the list shows
            if (i) {
                for (int32_t x = 32, art = 57; x < 226; x += 20, art = 58)
                    DrawGumpClipped(SpanCopy, art, clip, {x, y}, frame.pixels.data(), size);
                y += 18;
            }
            FontManager::DrawstringBuf({82, y + 2}, 9, 543, texts[i].c_str(), 100, list, 0, 0, false);
            FontManager::DrawString({200, y + 30}, 9, 543, "5", list);
            const ArtItem art = GetArt(0x4000 + v.items[i]->graphic);
            SkipDrawHandler::setTarget(frame.view());
            SkipDrawHandler::drawClipped(CopyPixels, art, clip, {32, y});
            y += 44;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_ShopRedrawReference);

}  // namespace
