#include "demo/demo_scene.h"

#include <filesystem>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/png_writer.h"
#include "core/gfx/presentation.h"
#include "demo/demo_frame.h"
#include "demo/demo_support.h"
#include "dialogs/text/object_barks.h"
#include "forge/effect_files.h"
#include "forge/forge.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "gumps/missile_gump.h"
#include "platform/clock.h"
#include "platform/video_headless.h"
#include "scene/draw_manager.h"
#include "scene/item_painter.h"
#include "scene/light_manager.h"
#include "scene/rotated_blit.h"
#include "scene/view_buffer.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/scene_painter.h"
#include "world/tile_data.h"
#include "world/world_sinks.h"

namespace fs = std::filesystem;

namespace demo {

namespace {
// The forged scene corner: the house, the tree, the slopes and the chairs all in view.
constexpr int32_t kSpotX = 997, kSpotY = 999;
constexpr int32_t kNightLevel = 24;

// Serials of the scene's people and things.
constexpr uint32_t kSitter = 0x200, kRider = 0x201, kWalker = 0x202;
constexpr uint32_t kItemBit = 0x40000000;
constexpr uint32_t kCorpseSerial = kItemBit | 0x300;

// The windows the world closes (a mobile's effects when it goes), as the program's; the texts over
// objects are the program's too.
ObjectWindowGumps g_objectWindows;

// Where the explosion of the effects picture stands: open ground east of the tree, with nothing
// higher in front of it (nearer the spot the slopes' ridge would cover it).
constexpr int32_t kExplosionX = kSpotX + 7, kExplosionY = kSpotY - 4;

// The item's rectangle in picture pixels (empty without one).
Rect InView(const CDrawItem* item) {
    if (!item) return {};
    const Point corner = DrawManager::ViewCorner();
    return item->screenRect.offset({-corner.x, -corner.y});
}

// The light of the torch nearest the spot, in picture pixels (empty when it is not listed).
Rect TorchLight(bool coloured) {
    for (CObj* o = Lists().lightHead; o; o = o->nextLight)
        if (o->locX == forge::kTorchCells[0][0] && o->locY == forge::kTorchCells[0][1])
            return thelightthingie::Locate(o, coloured).rect;
    return {};
}

// A mobile of body at (x, y) facing direction, as the server announces one.
CMobile* Announce(uint32_t serial, uint16_t body, int32_t x, int32_t y, uint8_t direction) {
    CObjectManager::HandleMove(serial, body, 0, 1, x, y, 0, direction, 0, 0);
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// An item of graphic worn by the mobile on layer, its rectangle taken anew.
void Wear(CMobile* m, uint32_t serial, uint16_t graphic, int32_t layer, uint16_t hue) {
    if (!m) return;
    CObjectManager::HandleMove(serial, graphic, 0, 1, m->locX, m->locY, m->z, 0, hue, 0);
    CObj* o = CObjectManager::FindObject(serial);
    if (!o || !o->IsDynamic() || !static_cast<CItemObj*>(o)->Equip(m, layer)) return;
    m->RemoveFromDrawList();
    m->AddToDrawList();
}
}  // namespace

SceneSession::SceneSession() = default;
SceneSession::~SceneSession() { Stop(); }

bool SceneSession::Start(Size frame, std::string* error) {
    Stop();
    g_settings = Settings{};
    g_settings.MouseThread = false;
    clock_ = std::make_unique<platform::SteppedClock>();
    platform::SetClock(clock_.get());
    video_ = std::make_unique<platform::HeadlessVideo>();
    platform::SetVideoBackend(video_.get());
    ResetPresentationForTest();
    SetFillTestPattern(false);
    StartDemoManagers();
    started_ = true;

    // The client's order for what the scene needs.
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    DrawManager::startup();
    SceneView::ResetForTest();
    SceneView::InstallSceneHooks();
    SceneView::InstallItemPainter();
    SetObjectWindowHooks(&g_objectWindows);
    InstallObjectBarks();
    InstallMissileEffects();
    RotatedBlit::BuildTables();
    CObjectManager::LoadTileData();
    MapManager::startup();
    GraphicManager::LoadAnimData();
    thelightthingie::startup();
    CMultiPreview::instance()->SetSink(WorldSinks::Preview());
    MapManager::SetWorldSink(WorldSinks::Map());
    MdariVunager::SetComponentSink(WorldSinks::Components());
    SetMobileHooks(WorldSinks::Mobiles());
    CGumpManager::startup();

    if (frame != kDemoSceneSize) GraphicManager::setGameplayWindowPixelWidthAndHeight(frame.width, frame.height);
    if (!video_->CreateWindow("demo-scene", frame.width, frame.height, false)) {
        if (error) *error = "cannot make the headless window";
        return false;
    }
    g_frame.size = frame;
    CGumpManager::RecreateDrawContext();
    if (!g_frame.exists()) {
        if (error) *error = "cannot make the frame buffer";
        return false;
    }
    SceneView::ResetView();  // what the program's presentation host does for a new frame
    pPlayerObject = new CPlayerMobile(kDemoPlayerSerial, 400, 0);
    return true;
}

void SceneSession::Stop() {
    if (!started_) return;
    started_ = false;
    CMultiPreview::instance()->DeletePreviewObjects();
    CMultiPreview::destroy();
    CObjectManager::DeleteAllObjects();
    delete pPlayerObject;
    pPlayerObject = nullptr;
    MapManager::SetPlayerPlaced(false);
    MapManager::SetWorldSink(nullptr);
    MapManager::Reset();
    MdariVunager::SetComponentSink(nullptr);
    SetMobileHooks(nullptr);
    DrawManager::clearMap();
    DrawManager::SetSceneHooks(nullptr);
    SetScenePainter(nullptr);
    SetObjectWindowHooks(nullptr);
    SetObjectBarks(nullptr);
    SetSceneEffects(nullptr);
    DrawManager::SetViewCorner({0, 0});
    SceneView::ResetForTest();
    CGumpManager::shutdown();
    thelightthingie::shutdown();
    thelightthingie::ResetForTest();
    TileData::Clear();
    StopDemoManagers();
    GraphicManager::ResetForTest();
    ResetPresentationForTest();
    platform::SetVideoBackend(nullptr);
    platform::SetClock(nullptr);
    video_.reset();
    clock_.reset();
    g_settings = Settings{};
}

void SceneSession::Stand(int32_t x, int32_t y, int32_t z) {
    CPlayerMobile* player = pPlayerObject;
    if (!player->notPlaced) player->RemoveFromWorld();
    player->PlaceInWorld(x, y, z);
    MapManager::SetPlayerPlaced(true);
    MapManager::SetCenter(x, y, z, 0);
    player->ComputeStepOffset();
}

void SceneSession::Step(int32_t dx, int32_t dy) {
    CPlayerMobile* player = pPlayerObject;
    MapManager::MoveCenter(dx, dy, player->z);
    player->RemoveFromDrawList();
    player->locX = static_cast<int16_t>(player->locX + dx);
    player->locY = static_cast<int16_t>(player->locY + dy);
    player->ComputeStepOffset();
    player->AddToDrawList();
}

void SceneSession::Advance(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 50) {
        clock_->Advance(50);
        CObjectManager::UpdateMovement();
        CGumpManager::Update();
    }
}

void SceneSession::DrawTick() {
    SceneView::RedrawDirtyRects();
    CGumpManager::DrawAllGumps(Rect{0, 0, g_frame.size.width, g_frame.size.height}, 1);
    PresentFrame();
}

void SceneSession::RedrawWhole() {
    SceneView::InvalidateView();
    DrawTick();
}

std::vector<uint16_t> SceneSession::Picture() const { return video_ ? video_->Picture() : std::vector<uint16_t>{}; }

std::vector<uint16_t> SceneSession::Unrolled() const {
    OwnedSurface16 picture(g_frame.surface.size());
    UnrollRectangles(AsTarget(picture.view()), const_cast<OwnedSurface16&>(g_frame.surface).view(), g_frame.ringStart);
    return std::vector<uint16_t>(picture.data(), picture.data() + picture.count());
}

bool RunDemoScene(DemoSceneRun& run, std::string* error) {
    run = DemoSceneRun{};
    SceneSession session;
    if (!session.Start(kDemoSceneSize, error)) return false;

    session.Stand(kSpotX, kSpotY, 0);
    session.DrawTick();
    run.pictures.push_back({"day", session.Picture(), {}});

    // Inside the house, under its upper floor and roof.
    session.Stand(forge::kInsideX, forge::kInsideY, 0);
    session.DrawTick();
    run.pictures.push_back({"inside", session.Picture(), {}});

    // Behind a wall, seen through the circle.
    g_settings.UseCircleTrans = true;
    session.Stand(forge::kBehindWallX, forge::kBehindWallY, 0);
    session.RedrawWhole();
    run.pictures.push_back({"circle", session.Picture(), {}});
    g_settings.UseCircleTrans = false;

    // People: one seated on the first chair, a rider, a corpse and a creature mid-step.
    session.Stand(kSpotX, kSpotY, 0);
    CMobile* sitter = Announce(kSitter, 400, forge::kChairX, forge::kChairY, 4);
    Wear(sitter, kItemBit | 0x210, forge::kShirtGraphic, 5, 33);
    Wear(sitter, kItemBit | 0x211, forge::kHairGraphic, 11, 0);
    session.Advance(200);
    session.RedrawWhole();
    run.pictures.push_back({"seated", session.Picture(), InView(sitter)});

    CMobile* rider = Announce(kRider, 401, kSpotX + 3, kSpotY - 3, 2);
    Wear(rider, kItemBit | 0x220, forge::kMountGraphic, 25, 0);
    Wear(rider, kItemBit | 0x221, forge::kShirtGraphic, 5, 0);
    CObjectManager::HandleMove(kCorpseSerial, 8198, 0, 400, kSpotX + 1, kSpotY - 2, 0, 3, 0, 0);
    Announce(kWalker, 200, kSpotX + 4, kSpotY - 2, 2);
    session.Advance(400);
    Announce(kWalker, 200, kSpotX + 5, kSpotY - 2, 2);  // one step east, shown over the next ticks
    session.Advance(100);
    session.RedrawWhole();
    run.pictures.push_back({"people", session.Picture(), InView(rider)});

    // A missile flying from the player toward the rider, turned along its path; an explosion
    // standing on the open ground beyond.
    const EffectPoint from{kSpotX, kSpotY, 10}, to{kSpotX + 5, kSpotY - 4, 10};
    CreateEffect(EffectType::kMoving, nullptr, nullptr, forge::kEffectMissileGraphic, from, to, {2, 0, 0, 0, 0, 0});
    CMissileGump* explosion = CreateEffect(EffectType::kAtLocation, nullptr, nullptr, forge::kEffectExplosionGraphics[0],
                                           {kExplosionX, kExplosionY, 0}, {}, {0, 20, 0, 0, 0, 0});
    const GumpHandle standing = explosion ? explosion->handle() : GumpHandle();
    session.Advance(150);
    session.DrawTick();
    run.pictures.push_back({"effects", session.Picture(), standing ? InView(explosion->drawItem.get()) : Rect{}});
    DeleteAllEffects();
    session.Stand(kSpotX, kSpotY, 0);
    session.RedrawWhole();

    thelightthingie::SetGlobalLightLevel(kNightLevel);
    session.RedrawWhole();
    run.pictures.push_back({"night", session.Picture(), {}});
    g_settings.ColoredLighting = true;
    session.RedrawWhole();
    run.pictures.push_back({"night-coloured", session.Picture(), TorchLight(true)});
    g_settings.ColoredLighting = false;
    thelightthingie::SetGlobalLightLevel(0);
    session.RedrawWhole();

    // One tile east, drawn by the scroll's strips only; then the same place drawn whole.
    session.Step(1, 0);
    session.DrawTick();
    const std::vector<uint16_t> scrolled = session.Unrolled();
    run.pictures.push_back({"scroll", session.Picture(), {}});
    session.RedrawWhole();
    const std::vector<uint16_t> whole = session.Unrolled();
    for (size_t i = 0; i < scrolled.size() && i < whole.size(); ++i) run.scrollDifferences += scrolled[i] != whole[i];
    run.scrollEqualsWhole = scrolled.size() == whole.size() && run.scrollDifferences == 0;
    return true;
}

bool WriteDemoScene(const std::string& folder, DemoSceneRun& run, std::string* error) {
    return InForgedInstall("moravel-demo-scene-", error, [&] {
        bool ok = true;
        ok = RunDemoScene(run, error);
        for (DemoPicture& p : run.pictures) {
            if (!ok) break;
            if (p.pixels.size() != size_t(kDemoSceneSize.width) * size_t(kDemoSceneSize.height)) {
                ok = false;
                if (error) *error = "picture " + p.name + " has the wrong size";
                break;
            }
            Surface16 view(p.pixels.data(), kDemoSceneSize.width, kDemoSceneSize.height, kDemoSceneSize.width);
            ok = PngWriter::WritePng555((fs::path(folder) / ("demo-scene-" + p.name + ".png")).string(), view, error);
        }
        return ok;
    });
}

}  // namespace demo
