// Small draw items and a recording scene for the tests of the cell lists: the items answer the
// kind tests and the key the test gives them, so that the lists can be tested without tile data
// or the object classes. Tests of mv_game.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "world/draw_item.h"
#include "world/draw_map.h"

namespace mvtest {

// The scene for the scope: records dirty rectangles and whole-view invalidations.
class ScopedRecordingScene : public SceneHooks {
  public:
    ScopedRecordingScene() { DrawManager::SetSceneHooks(this); }
    ~ScopedRecordingScene() override { DrawManager::SetSceneHooks(nullptr); }
    ScopedRecordingScene(const ScopedRecordingScene&) = delete;
    ScopedRecordingScene& operator=(const ScopedRecordingScene&) = delete;
    void DirtyRect(const Rect& viewRect) override { dirty.push_back(viewRect); }
    void InvalidateView() override { ++invalidated; }

    std::vector<Rect> dirty;
    int invalidated = 0;
};

// A draw item with a given name, kind and draw key; its rectangle is the 44 x 44 square at its
// projection point. Released items are counted.
class TestDrawItem : public CDrawItem {
  public:
    enum Kind { kDynamic, kStatic, kLand, kPlayer };
    TestDrawItem(std::string name_, Kind kind_, int32_t x, int32_t y, int32_t key_ = 0)
        : name(std::move(name_)), kind(kind_), key(key_) {
        locX = int16_t(x), locY = int16_t(y);
    }
    bool IsLand() override { return kind == kLand; }
    bool IsDynamic() override { return kind != kStatic; }
    bool IsPlayer() override { return kind == kPlayer; }
    int32_t ComputeDrawKey() override { return key; }
    void ComputeScreenRect() override {
        screenRect = {columnKey * 22 - 22, rowKey * 22 - 4 * z, columnKey * 22 + 22, rowKey * 22 - 4 * z + 44};
    }
    void Release() override {
        ++released;
        delete this;
    }

    std::string name;
    Kind kind;
    int32_t key;
    static inline int released = 0;
};

// The names of a cell's list, back to front.
inline std::vector<std::string> CellNames(int32_t x, int32_t y) {
    std::vector<std::string> names;
    for (CDrawItem* at = DrawManager::getFirstInCell(x, y); at; at = at->nextDraw) {
        auto* item = dynamic_cast<TestDrawItem*>(at);
        names.push_back(item ? item->name : "?");
    }
    return names;
}

// The number of items in every slot of the table together.
inline int ListedCount() {
    int n = 0;
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* at : row)
            for (; at; at = at->nextDraw) ++n;
    return n;
}

}  // namespace mvtest
