#include "core/gfx/graphic_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "core/gfx/pixel_memory.h"
#include "core/gfx/presentation.h"
#include "platform/message_box.h"

namespace {

// Up to `limit` bytes of a file found through the file manager; nothing when it does not open.
// The buffer grows with what the file holds, not with the limit.
std::optional<std::vector<uint8_t>> ReadFilePrefix(const std::string& name, size_t limit) {
    FileManager::Stream f = FileManager::open(name, "rb");
    if (!f) return std::nullopt;
    constexpr size_t kChunk = 64 * 1024;
    std::vector<uint8_t> bytes;
    size_t got = 0;
    while (got < limit) {
        bytes.resize(std::min(limit, got + kChunk));
        const size_t n = FileManager::read(bytes.data() + got, 1, bytes.size() - got, f);
        got += n;
        if (n == 0 || got < bytes.size()) break;
    }
    FileManager::close(f);
    bytes.resize(got);
    return bytes;
}

}  // namespace

namespace GraphicManager {
namespace {

constexpr size_t kAnimInfoBytes = 2 * kAnimInfoBodies;
constexpr size_t kAnimDataFileBytes = static_cast<size_t>(kAnimDataRecords / kAnimDataGroupRecords) *
                                      (kAnimDataGroupHeader + kAnimDataGroupRecords * kAnimDataRecordBytes);
static_assert(kAnimDataFileBytes == 1122304);

std::array<uint8_t, kPaletteBytes> g_palette{};
std::array<uint16_t, kGreyTableSize> g_grey{};
std::array<StepFrames, kAnimInfoBodies> g_stepFrames{};
std::array<AnimDataRecord, kAnimDataRecords> g_animData{};
Size g_view{640, 480};

void BuildGreyTable() {
    g_grey[0] = 0;
    for (uint32_t p = 1; p < kGreyTableSize; ++p) {
        const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        const uint32_t c = ((536 * r + 104 * g + 160 * b) / 100) >> 3;
        g_grey[p] = static_cast<uint16_t>(c << 10 | c << 5 | c);
    }
}

void LoadPalette() {
    g_palette = {};
    if (auto bytes = ReadFilePrefix("palette.mul", kPaletteBytes)) {
        std::copy(bytes->begin(), bytes->end(), g_palette.begin());
        if (bytes->size() < kPaletteBytes)
            MVReport::warning("GraphicManager::startup: palette.mul ends after %zu of %zu bytes.\n", bytes->size(),
                              kPaletteBytes);
    }
}

// A record as the file and the patch data hold it. The frame count is at most 64 and the start
// frame lies inside the frames, so that indexing by the current frame stays in the record.
void ReadRecord(ByteReader& r, AnimDataRecord& rec) {
    for (int8_t& f : rec.frames) f = r.s8();
    const uint8_t current = r.u8();
    rec.frameCount = std::min<uint8_t>(r.u8(), kAnimFrames);
    rec.frameInterval = r.u8();
    rec.startDelay = r.u8();
    rec.currentFrame = rec.frameCount ? std::min<uint8_t>(current, rec.frameCount - 1) : 0;
}

void ResetAnimData() {
    g_animData.fill(AnimDataRecord{});
    animCrap::ResetTickForTest();
}

}  // namespace

// ---- pixels -----------------------------------------------------------------------------------

bool uses565() { return g_settings.use565; }
const std::array<uint8_t, kPaletteBytes>& palette() { return g_palette; }
const std::array<uint16_t, kGreyTableSize>& greyTable() { return g_grey; }

// ---- step frame counts ------------------------------------------------------------------------

StepFrames stepFrames(int64_t body) {
    if (body < 0 || body >= kAnimInfoBodies) return StepFrames{};
    return g_stepFrames[static_cast<size_t>(body)];
}

void loadAnimInfo() {
    g_stepFrames.fill(StepFrames{});
    auto bytes = ReadFilePrefix("animinfo.mul", kAnimInfoBytes);
    if (!bytes) return;
    const size_t records = bytes->size() / 2;
    for (size_t i = 0; i < records; ++i) g_stepFrames[i] = {(*bytes)[2 * i], (*bytes)[2 * i + 1]};
    if (records < static_cast<size_t>(kAnimInfoBodies))
        MVReport::warning("GraphicManager::loadAnimInfo: animinfo.mul ends after %zu of %d bodies.\n", records,
                          kAnimInfoBodies);
}

// ---- animated art -----------------------------------------------------------------------------

AnimDataRecord* animData(int64_t graphic) {
    if (graphic < 0 || graphic >= kAnimDataRecords) return nullptr;
    return &g_animData[static_cast<size_t>(graphic)];
}

int32_t ReadAnimData(ByteReader& bytes) {
    int32_t n = 0;
    for (; n < kAnimDataRecords; ++n) {
        if (n % kAnimDataGroupRecords == 0 && !bytes.skip(kAnimDataGroupHeader)) break;
        if (!bytes.has(kAnimDataRecordBytes)) break;
        ReadRecord(bytes, g_animData[static_cast<size_t>(n)]);
    }
    return n;
}

void LoadAnimData() {
    MVReport::outputText("LoadAnimData: begin.\n");
    ResetAnimData();
    SetVersionPatcher(VersionPatchKind::AnimData, &PatchAnimData);
    auto bytes = ReadFilePrefix("animdata.mul", kAnimDataFileBytes);
    if (!bytes) return;
    ByteReader r(bytes->data(), bytes->size());
    const int32_t n = ReadAnimData(r);
    if (n < kAnimDataRecords)
        MVReport::warning("LoadAnimData: animdata.mul ends after %d of %d records; the rest are not animated.\n", n,
                          kAnimDataRecords);
}

void PatchAnimData(int record, ByteReader& bytes) {
    if (record < 0 || record >= kAnimDataRecords) return;
    if (!bytes.has(kAnimDataRecordBytes)) {
        MVReport::warning("LoadAnimData: patch of animation record %d is short; skipped.\n", record);
        return;
    }
    ReadRecord(bytes, g_animData[static_cast<size_t>(record)]);
}

// ---- game view --------------------------------------------------------------------------------

bool isSupportedGameplayWindowSize(int32_t width, int32_t height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600);
}
int32_t getGameplayWindowPixelWidth() { return g_view.width; }
int32_t getGameplayWindowPixelHeight() { return g_view.height; }
int32_t getGameplayWindowHalfWidth() { return g_view.width / 2; }
int32_t getGameplayWindowHalfHeight() { return g_view.height / 2; }

void setGameplayWindowPixelWidthAndHeight(int32_t width, int32_t height) {
    if (!isSupportedGameplayWindowSize(width, height))
        MVReport::fatal(
            "GraphicManager::setGameplayWindowPixelWidthAndHeight: Currently only supports 640x480 & 800x600.\n");
    g_view = {width, height};
}

void applyGameplayWindowSizeSetting() {
    const std::string& text = g_settings.GamePlayWindowSize;
    // "%dx%d" as the file gives it; strtol, because the numbers may be any length.
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    long h = 0;
    bool parsed = end != text.c_str() && *end == 'x';
    if (parsed) {
        const char* second = end + 1;
        h = std::strtol(second, &end, 10);
        parsed = end != second;
    }
    if (parsed && w <= INT32_MAX && h <= INT32_MAX && isSupportedGameplayWindowSize(int32_t(w), int32_t(h))) {
        setGameplayWindowPixelWidthAndHeight(int32_t(w), int32_t(h));
        return;
    }
    MVReport::warning("GraphicManager: GamePlayWindowSize '%s' is not 640x480 or 800x600; the game view stays %dx%d.\n",
                      text.c_str(), g_view.width, g_view.height);
}

Point worldToScreen(Point cell, int32_t mapWidth, Point viewCorner) {
    // Cells come from the server: 64-bit sums, so that no value overflows before it is cut.
    const int64_t x = cell.x, y = cell.y;
    const int64_t sx = (int64_t{mapWidth} + x - y) * 22 - viewCorner.x;
    const int64_t sy = (x + y) * 22 - viewCorner.y + 20;
    return {static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
}

// ---- art from the server ----------------------------------------------------------------------

void updateArt(const uint8_t* data, int64_t id, int64_t length, uint32_t extra) {
    if (id < 0 || id > 65535) {
        platform::ShowMessageBox("damn art bug", "Tried to update art less than 0 or greater then 65535.",
                                 platform::BoxIcon::Error);
        return;
    }
    const uint32_t item = static_cast<uint32_t>(id);
    if (length == -1 || !data) {
        CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, item, extra, nullptr, 0);
        return;
    }
    int64_t stored = 0;
    if (id < 0x4000) {
        stored = 2048;
    } else {
        // The server puts the byte length of the run data in the item's first word; the row table
        // (two bytes per row) and the 8-byte head come before the runs.
        ByteReader r(data, length > 0 ? static_cast<size_t>(length) : 0);
        const uint32_t runBytes = r.u32le();
        r.skip(2);
        const uint16_t height = r.u16le();
        if (r.error()) {
            MVReport::error("GraphicManager::updateArt: art %lld is %lld bytes, too short for its head; dropped.\n",
                            static_cast<long long>(id), static_cast<long long>(length));
            return;
        }
        stored = int64_t{runBytes} + 2 * int64_t{height} + 8;
    }
    if (stored > length) {
        MVReport::error("GraphicManager::updateArt: art %lld needs %lld bytes but %lld came; dropped.\n",
                        static_cast<long long>(id), static_cast<long long>(stored), static_cast<long long>(length));
        return;
    }
    // The redraw of the tiles and items that show this art comes with the draw manager.
    CDHDCache::AddVersionedItem(DataFile::ArtIdx, DataFile::Art, item, extra, data, stored);
}

// ---- the rest ---------------------------------------------------------------------------------

void startup() {
    MVReport::outputText("GraphicManager::startup: begin.\n");
    LoadPalette();
    // No 8-bit desktop here: the presentation converts 5-5-5 into the texture's format, so no
    // logical palette is made.
    BuildGreyTable();
    loadAnimInfo();
}

void deletePalette() { MVReport::outputText("GraphicManager::deletePalette: begin.\n"); }
namespace {
OverlayDrawer* g_overlay = nullptr;
GameGumpMaker* g_gameGumpMaker = nullptr;
}  // namespace
void SetGameGumpMaker(GameGumpMaker* maker) { g_gameGumpMaker = maker; }
void createGameGumps() {
    MVReport::outputText("GraphicManager::createGameGumps: begin.\n");
    if (g_gameGumpMaker) g_gameGumpMaker->createGameGumps();
}
void SetOverlayDrawer(OverlayDrawer* drawer) { g_overlay = drawer; }
// The scene is drawn here as it arrives; the overlay draws the gumps and presents.
void drawOverlay() {
    if (g_overlay) {
        g_overlay->drawAndPresent();
    } else {
        PresentFrame();
    }
}

void ResetForTest() {
    g_palette = {};
    g_grey = {};
    g_stepFrames.fill(StepFrames{});
    ResetAnimData();
    g_view = {640, 480};
    SetVersionPatcher(VersionPatchKind::AnimData, nullptr);
    g_overlay = nullptr;
    g_gameGumpMaker = nullptr;
}

}  // namespace GraphicManager

void DarkenRow16(uint16_t* pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        // A channel that is not 0 loses one; none can borrow from its neighbour.
        const uint16_t step = static_cast<uint16_t>(((p & 0x7C00) ? 0x0400 : 0) | ((p & 0x03E0) ? 0x0020 : 0) |
                                                    ((p & 0x001F) ? 0x0001 : 0));
        pixels[i] = static_cast<uint16_t>(p - step);
    }
}

// ---- pictures ---------------------------------------------------------------------------------

namespace {

constexpr size_t kTgaHeaderBytes = 18;

uint16_t ReadTgaPixel(ByteReader& r, int depth) {
    if (depth == 16) return static_cast<uint16_t>(r.u16le() & 0x7FFF);
    const uint8_t b = r.u8(), g = r.u8(), red = r.u8();
    if (!b && !g && !red) return 0;
    const uint16_t p = GraphicManager::makePixel(red, g, b);
    return p ? p : 1;
}

// Black shows as the darkest grey: 0 is the key that is not drawn.
uint16_t ReadShownPixel(ByteReader& r, int depth) {
    const uint16_t p = ReadTgaPixel(r, depth);
    return p ? p : GraphicManager::kDarkestGrey;
}

}  // namespace

TgaResult DecodeTGA(ByteReader& r, Bitmap16& target) {
    if (!r.has(kTgaHeaderBytes)) return TgaResult::Invalid;
    const uint8_t idLength = r.u8();
    const uint8_t colourMapType = r.u8();
    const uint8_t imageType = r.u8();
    r.seek(12);
    const uint16_t width = r.u16le();
    const uint16_t height = r.u16le();
    if (width != target.width || height != target.height) return TgaResult::WrongSize;
    const uint8_t depth = r.u8();
    const uint8_t descriptor = r.u8();
    if (colourMapType != 0 || (imageType != 2 && imageType != 10) || (depth != 16 && depth != 24))
        return TgaResult::Invalid;
    if (!r.seek(kTgaHeaderBytes + idLength)) return TgaResult::Invalid;

    const bool topDown = (descriptor & 0x20) != 0;
    // Out of the kept picture memory, and the target's old pixels back into it: a page of the
    // tutorial is 600 KB, read again at every turn of a page.
    std::vector<uint16_t> out = TakePixelMemory(size_t{width} * height);
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        const int32_t y = topDown ? fileRow : height - 1 - fileRow;
        uint16_t* row = out.data() + size_t(y) * width;
        if (imageType == 2) {
            for (int32_t x = 0; x < width; ++x) row[x] = ReadShownPixel(r, depth);
        } else {
            int32_t x = 0;
            while (x < width && !r.error()) {
                const uint8_t head = r.u8();
                const int32_t n = (head & 0x7F) + 1;
                if (head & 0x80) {
                    const uint16_t p = ReadShownPixel(r, depth);
                    const int32_t end = std::min<int32_t>(width, x + n);
                    FillPixels(row + x, size_t(end - x), p);
                    x = end;
                } else {
                    // Every pixel of the packet is read, only those inside the row are kept.
                    for (int32_t k = 0; k < n; ++k) {
                        const uint16_t p = ReadShownPixel(r, depth);
                        if (x < width) row[x++] = p;
                    }
                }
            }
        }
        if (r.error()) return TgaResult::Invalid;
    }
    target.pixels.swap(out);
    KeepPixelMemory(out);
    return TgaResult::Read;
}

namespace {

// Pictures LoadTGA decoded, each with the bytes it came from, newest last: the tutorial reads its
// pages again at every turn, and a file whose bytes are the same as a kept one's gives the kept
// pixels without decoding them again. Bounded in count and bytes, oldest dropped first.
struct DecodedPicture {
    std::vector<uint8_t> bytes;
    uint16_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    size_t Cost() const { return bytes.size() + pixels.size() * sizeof(uint16_t); }
};
constexpr size_t kMaxDecodedPictures = 10;
constexpr size_t kMaxDecodedBytes = size_t(8) << 20;
std::mutex g_decodedMutex;
std::vector<DecodedPicture> g_decoded;

bool TakeDecoded(const std::vector<uint8_t>& bytes, Bitmap16& target) {
    std::lock_guard lock(g_decodedMutex);
    for (size_t i = 0; i < g_decoded.size(); ++i) {
        DecodedPicture& d = g_decoded[i];
        if (d.width != target.width || d.height != target.height || d.bytes != bytes) continue;
        target.pixels = d.pixels;
        std::rotate(g_decoded.begin() + ptrdiff_t(i), g_decoded.begin() + ptrdiff_t(i) + 1, g_decoded.end());
        return true;
    }
    return false;
}

void KeepDecoded(std::vector<uint8_t>&& bytes, const Bitmap16& picture) {
    DecodedPicture d{std::move(bytes), picture.width, picture.height, picture.pixels};
    if (d.Cost() > kMaxDecodedBytes) return;
    std::lock_guard lock(g_decodedMutex);
    size_t total = d.Cost();
    for (const DecodedPicture& k : g_decoded) total += k.Cost();
    size_t drop = 0;
    while (drop < g_decoded.size() && (g_decoded.size() - drop >= kMaxDecodedPictures || total > kMaxDecodedBytes))
        total -= g_decoded[drop++].Cost();
    g_decoded.erase(g_decoded.begin(), g_decoded.begin() + ptrdiff_t(drop));
    g_decoded.push_back(std::move(d));
}

}  // namespace

size_t KeptDecodedPictures() {
    std::lock_guard lock(g_decodedMutex);
    return g_decoded.size();
}

int LoadTGA(const std::string& path, Bitmap16& target) {
    // At most the header, the ID field and a one-pixel packet head before every 24-bit pixel.
    const size_t limit = kTgaHeaderBytes + 255 + size_t{target.width} * target.height * 4;
    auto bytes = ReadFilePrefix(path, limit);
    if (!bytes) return 0;
    if (TakeDecoded(*bytes, target)) return 1;
    ByteReader r(bytes->data(), bytes->size());
    switch (DecodeTGA(r, target)) {
        case TgaResult::Read:
            KeepDecoded(std::move(*bytes), target);
            return 1;
        case TgaResult::WrongSize:
            return 0;
        case TgaResult::Invalid:
            break;
    }
    MVReport::error("LoadTGA: '%s' is not a picture that can be read.\n", path.c_str());
    platform::ShowMessageBox("Error", "Invalid TGA file.", platform::BoxIcon::Error);
    return 0;
}

// ---- the animated-art step ----------------------------------------------------------------------

namespace animCrap {
namespace {
uint32_t g_tick = 0;
}

uint32_t tickCount() { return g_tick; }

uint32_t TicksUntilNextFrame(AnimatedObjects& objects) {
    uint32_t nearest = 0;
    objects.walk([&nearest](AnimatedObject* obj) {
        if (!obj) return false;
        if (obj->isCulled()) return true;
        const GraphicManager::AnimDataRecord* rec = GraphicManager::animData(obj->graphic());
        if (!rec || rec->frameCount == 0 || rec->frameInterval == 0) return true;
        const uint32_t n = rec->frameInterval - (g_tick + rec->startDelay) % rec->frameInterval;
        if (nearest == 0 || n < nearest) nearest = n;
        return nearest > 1;
    });
    return nearest;
}
void ResetTickForTest() { g_tick = 0; }

namespace {
// The due ticks of a record in (from, to].
uint64_t DueTicksBetween(const GraphicManager::AnimDataRecord& rec, uint64_t from, uint64_t to) {
    return (to + rec.startDelay) / rec.frameInterval - (from + rec.startDelay) / rec.frameInterval;
}
}  // namespace

void Update(AnimatedObjects& objects, uint32_t ticks) {
    const uint32_t from = g_tick;
    const uint32_t t = g_tick += std::max<uint32_t>(ticks, 1);
    objects.walk([from, t](AnimatedObject* obj) {
        if (!obj) {
            MVReport::error(
                "animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is not valid. "
                "breaking out of loop.\n");
            return false;
        }
        if (obj->isCulled()) return true;
        GraphicManager::AnimDataRecord* rec = GraphicManager::animData(obj->graphic());
        if (!rec || rec->frameCount == 0 || rec->frameInterval == 0) return true;
        // The counter's wrap (after years) counts as one due tick at most.
        const uint64_t due = t > from ? DueTicksBetween(*rec, from, t) : ((t + rec->startDelay) % rec->frameInterval == 0);
        if (due == 0) return true;
        obj->removeFromDrawList();
        if (rec->lastAdvance != t) {
            rec->currentFrame = static_cast<uint8_t>((rec->currentFrame + due) % rec->frameCount);
            rec->lastAdvance = t;
        }
        obj->setGraphicOffset(rec->frames[rec->currentFrame]);
        obj->addToDrawList();
        return true;
    });
}

}  // namespace animCrap
