// The forged layout windows' frame set: its ornaments (set + 11..18) are pictures of their own
// that lie on the frame's edges, not the window's other arts under neighbouring numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "forge/dialog_art_files.h"
#include "gumps/gump_compose.h"

namespace {

using forge::IndexedItem;

TEST(ForgedLayoutFrame, OrnamentsAreOwnPicturesAsThickAsTheEdges) {
    std::map<uint32_t, const IndexedItem*> byId;
    const auto items = forge::DialogGumpItems();
    for (const IndexedItem& item : items) byId[item.id] = &item;
    auto width = [](const IndexedItem& i) { return int(i.extra >> 16); };
    auto height = [](const IndexedItem& i) { return int(i.extra & 0xFFFF); };
    const std::map<uint32_t, std::string> others = {
        {forge::kLayoutCheckOff, "check box off"}, {forge::kLayoutCheckOn, "check box on"},
        {forge::kLayoutRadioOff, "radio off"},     {forge::kLayoutRadioOn, "radio on"},
        {forge::kLayoutButtonUp, "button up"},     {forge::kLayoutButtonDown, "button down"},
        {forge::kLayoutPictureArt, "picture"}};
    const IndexedItem* top = byId[forge::kLayoutFrameSet + kFrameTop];
    const IndexedItem* left = byId[forge::kLayoutFrameSet + kFrameLeft];
    ASSERT_TRUE(top && left) << "no frame edges";
    for (int32_t piece = kOrnamentTopA; piece <= kOrnamentBottomB; ++piece) {
        const uint32_t id = forge::kLayoutFrameSet + uint32_t(piece);
        SCOPED_TRACE("ornament " + std::to_string(piece) + " (art " + std::to_string(id) + ")");
        const IndexedItem* o = byId[id];
        ASSERT_NE(o, nullptr) << "missing";
        for (const auto& [other, name] : others)
            EXPECT_FALSE(id == other || (byId[other] && byId[other]->bytes == o->bytes)) << "it is the " << name;
        // Top and bottom pieces lie along an edge as high as the top edge; left and right ones
        // along an edge as wide as the left edge.
        const bool across = piece <= kOrnamentTopB || piece >= kOrnamentBottomA;
        if (across)
            EXPECT_EQ(height(*o), height(*top));
        else
            EXPECT_EQ(width(*o), width(*left));
    }
}

}  // namespace
