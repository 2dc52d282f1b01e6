// Feeds runs of object records, shaped like the world messages that create, move, fill and
// delete objects (0x1A and 0x78 world objects, 0x25 and 0x3C container contents, 0x1D deletes),
// into the object manager, with a game tick between some of them. Serials come from a small
// space, so that records name each other, the player, their own containers and their ancestors.
// Each input starts from an empty world around the player.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/byte_reader.h"
#include "forge/world_files.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kCentre = 1000;
// Serial() gives this value for byte 0xff, and also for 0x01 and 0x41, whose low six bits are 1.
constexpr uint32_t kPlayerSerial = 1;

// Graphics of every class the records can make (the forged tile data's).
const uint16_t kGraphics[] = {forge::kFloorGraphic,
                              forge::kStackableGraphic,
                              forge::kLightGraphic,
                              forge::kContainerGraphic,
                              forge::kMapGraphic,
                              forge::kCorpseGraphic,
                              forge::kSpellbookGraphics[0],
                              11000,
                              4006,
                              400,
                              0x4000,
                              0x4005};

// Runs its body for the first input only. The player made here is reused by every later input, so
// ResetWorld() has to bring it back to a bare state instead of building a new one.
void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::vector<uint8_t> tiles = forge::TileDataBytes();
    TileData::LoadBytes(tiles.data(), tiles.size());
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    MapManager::startup();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
}

// Bit 7 picks the 0x40000000 range and the low six bits the number; bit 6 is ignored. So 0x05 and
// 0x45 both give 5, and 0x85 gives 0x40000005. The test for 0xff must come first, or that byte
// would give 0x4000003f.
uint32_t Serial(ByteReader& r) {
    const uint8_t s = r.u8();
    if (s == 0xff) return kPlayerSerial;
    return (s & 0x80 ? 0x40000000u : 0u) | (s & 0x3f);
}

// A byte with its high bit set is followed by a free 16-bit graphic, which may be of no known
// class. Any other byte wraps round the table of 12: 14 gives entry 2, the light.
uint16_t Graphic(ByteReader& r) {
    const uint8_t g = r.u8();
    if (g & 0x80) return r.u16be();
    return kGraphics[g % (sizeof kGraphics / sizeof kGraphics[0])];
}

// Without raw the signed byte is divided by 4, which keeps the result within 968..1031; the
// division truncates, so bytes -3 to 3 all land on the centre. With raw any value from 0 to 65535
// comes through.
int32_t Coordinate(ByteReader& r, bool raw) {
    if (raw) return r.u16be();
    return kCentre + r.s8() / 4;
}

// The fields are read into locals first because C++ leaves the order of evaluating call arguments
// open, and the same input must always give the same record.
void WorldObject(ByteReader& r, bool mobile) {
    const bool raw = r.u8() & 1;
    uint32_t serial = Serial(r);
    // A mobile's serial loses the bit that the worn items below are given, so a mobile and its
    // items can't share a serial.
    if (mobile) serial &= ~0x40000000u;
    const uint16_t graphic = Graphic(r);
    const int8_t offset = r.s8();
    const uint16_t amount = r.u16be();
    const int32_t x = Coordinate(r, raw), y = Coordinate(r, raw);
    const int8_t z = r.s8();
    const uint8_t direction = r.u8();
    const uint16_t hue = r.u16be();
    const uint8_t flags = r.u8();
    CObjectManager::HandleMove(serial, graphic, offset, amount, x, y, z, direction, hue, flags);
    if (!mobile) return;
    CObj* wearer = CObjectManager::FindObject(serial);
    const uint8_t worn = r.u8() % 8;
    for (uint8_t i = 0; i < worn && !r.error(); ++i) {
        const uint32_t itemSerial = Serial(r) | 0x40000000u;
        const uint16_t itemGraphic = Graphic(r);
        const uint8_t layer = r.u8();
        CObjectManager::HandleMove(itemSerial, itemGraphic, 0, 1, kCentre, kCentre, 0, 0, 0, 0);
        CObj* item = CObjectManager::FindObject(itemSerial);
        wearer = CObjectManager::FindObject(serial);  // the item's move may have released it
        // Both casts below rest on this test: either serial may name nothing, or an object of the
        // other kind.
        if (!item || !wearer || !wearer->IsMobile() || item->IsMobile()) continue;
        // The move above asked for a place at the centre, so an item that stands in the world is
        // taken out before it is worn.
        if (!item->notPlaced) item->RemoveFromWorld();
        static_cast<CItemObj*>(item)->Equip(static_cast<CMobile*>(wearer), layer % 32);
    }
}

// The caller reads the container's serial, so that one container can serve a whole run of items.
// An item may carry that same serial.
void ContainerItem(ByteReader& r, uint32_t container) {
    const uint32_t serial = Serial(r);
    const uint16_t graphic = Graphic(r);
    const int8_t offset = r.s8();
    const uint16_t amount = r.u16be();
    const int32_t x = r.s16be(), y = r.s16be();
    const uint16_t hue = r.u16be();
    CObjectManager::CreateObject(serial, graphic, offset, amount, x, y, container, hue);
}

// The player is still used after DeleteAllObjects(), so it must outlive that call; what it wears
// and holds is then cleared separately.
void ResetWorld() {
    CObjectManager::DeleteAllObjects();
    CPlayerMobile* p = pPlayerObject;
    for (int32_t layer = 0; layer < CMobile::kLayers; ++layer)
        if (CItemObj* item = p->layers[layer]) item->Release();
    p->DeleteContents();
    p->stepCount = 0;
    // Placed again only if a record took the player out of the world.
    if (p->notPlaced) p->PlaceInWorld(kCentre, kCentre, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    fuzzing::InstallWorldInterfaces();
    SetUpOnce();
    std::vector<uint8_t> copy(data, data + size);
    ByteReader r(copy.data(), copy.size());
    try {
        // At most 256 records run per input; a read error ends the loop before the next one.
        for (int32_t records = 0; records < 256 && r.remaining() > 0 && !r.error(); ++records) {
            switch (r.u8() % 6) {
                case 0:
                    WorldObject(r, false);
                    break;
                case 1:
                    WorldObject(r, true);
                    break;
                case 2: {
                    const uint32_t container = Serial(r);
                    ContainerItem(r, container);
                    break;
                }
                case 3: {
                    const uint32_t container = Serial(r);
                    const uint8_t count = r.u8() % 16;
                    for (uint8_t i = 0; i < count && !r.error(); ++i) ContainerItem(r, container);
                    break;
                }
                case 4: {
                    CObj* o = CObjectManager::FindObject(Serial(r));
                    // The player is never released here, since ResetWorld() and the inputs that
                    // follow use the same object.
                    if (o && o != pPlayerObject) {
                        KeepBarks(o);
                        CObjectManager::DeferRelease(o);
                    }
                    break;
                }
                default:
                    CObjectManager::UpdateMovement();
                    break;
            }
        }
    } catch (const fuzzing::FatalReport&) {}
    // Stands after the try block, so a run cut short by a fatal report is cleared up like a
    // complete one.
    ResetWorld();
    return 0;
}
