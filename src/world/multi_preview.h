// The placement preview: a multi's records (message 0x99) or a server-given object list
// (message 0xB4) shown under the mouse while the player chooses where to place it. The preview
// objects exist only while the scene is drawn; the scene implements PreviewSink for them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PreviewEntry {
    int16_t x = 0, y = 0, z = 0;  // offsets from the mouse cell
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint32_t reserved = 0;
};

// One object of message 0xB4's list.
struct PreviewObjectRecord {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t x = 0, y = 0, z = 0;
};

class PreviewSink {
  public:
    virtual ~PreviewSink() = default;
    virtual int32_t GetTopZAt(int32_t x, int32_t y) = 0;
    // A preview object of graphic & 0x3fff standing at (x, y, z); its rectangle is dirtied.
    virtual void AddPreviewObject(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z) = 0;
    virtual void DeletePreviewObjects() = 0;
};

class CMultiPreview {
  public:
    static constexpr size_t kMaxNameLength = 256;

    static CMultiPreview* instance();
    static void destroy();

    void SetSink(PreviewSink* sink) { sink_ = sink; }

    // 1 when the multi exists: one entry per record, the first and the invisible ones included.
    int LoadMulti(int32_t multiId, int32_t xOffset, int32_t yOffset, int32_t zOffset);
    void LoadObjList(const std::vector<PreviewObjectRecord>& records, int32_t xOffset, int32_t yOffset,
                     int32_t zOffset);
    // Every redraw while a list exists: the preview objects around the mouse cell.
    void Place(int32_t x, int32_t y);
    void DeletePreviewObjects();
    // The click that ends the preview: no list, z offset 0, nothing pending.
    void Clear();

    bool HasList() const { return !entries_.empty(); }
    bool IsPending() const { return pending_; }
    const std::string& Name() const { return name_; }
    const std::vector<PreviewEntry>& Entries() const { return entries_; }
    int32_t PlacedX() const { return placedX_; }
    int32_t PlacedY() const { return placedY_; }
    int32_t PlacedZ() const { return placedZ_; }
    void SetZOffset(int32_t z) { zOffset_ = z; }

  private:
    void Begin(const char* name);

    PreviewSink* sink_ = nullptr;
    int32_t placedX_ = -1, placedY_ = -1, placedZ_ = 0;
    int32_t zOffset_ = 0;
    bool pending_ = false;
    std::string name_;
    std::vector<PreviewEntry> entries_;
};
