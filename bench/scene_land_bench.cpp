// The textured ground filler beside a naive reference, in the same run: a 640 x 480 view covered
// by sloped tiles (two shaded triangles each, texture 64 and 128) filled by the 12-bit
// fixed-point rasteriser, against the same triangles filled per pixel with floating-point
// barycentric texture coordinates and light. Also the plain light pass over the whole view
// (night, a few sources) against a memcpy of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "forge/scene_land_files.h"
#include "scene/light_manager.h"
#include "scene/tile_rasteriser.h"
#include "scene/view_buffer.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Quad {
    TileRasteriser::TexVertex v[4];
};

// The quads of a sloped ground over the view (columns 22 apart, rows 22 apart, as the map lays
// them), with corner heights from a smooth function.
std::vector<Quad> Ground() {
    std::vector<Quad> quads;
    auto h = [](int x, int y) { return int(6 * std::sin(x * 0.7) + 5 * std::cos(y * 0.5)); };
    for (int y = -2; y < 24; ++y)
        for (int x = -2; x < 16; ++x) {
            const int X = x * 44 + (y & 1) * 22, Y = y * 22 - 22;
            const int c[4] = {h(x, y), h(x + 1, y), h(x + 1, y + 1), h(x, y + 1)};
            Quad q;
            q.v[0] = {X + 22, Y - 4 * c[0] - 1, 1, 4};
            q.v[1] = {X + 46, Y - 4 * c[1] + 22, 2, 6};
            q.v[2] = {X + 23, Y - 4 * c[2] + 45, 3, 8};
            q.v[3] = {X, Y - 4 * c[3] + 22, 4, 5};
            quads.push_back(q);
        }
    return quads;
}

const std::vector<uint8_t>& Texture(int s) {
    static const std::vector<uint8_t> t64 = forge::SceneTextureItems()[0].bytes;
    static const std::vector<uint8_t> t128 = forge::SceneTextureItems()[1].bytes;
    return s == 64 ? t64 : t128;
}

// The reference: every pixel of the triangle's bounding box tested and interpolated in float.
void NaiveTriangle(const Surface16& target, const uint8_t* tex, int s, const TileRasteriser::TexVertex* v) {
    const auto& shade = ShadeTable();
    const float m = float(s - 1);
    float u[3], w[3], l[3];
    for (int i = 0; i < 3; ++i) {
        const int c = v[i].corner - 1;
        u[i] = (c == 1 || c == 2) ? m : 0.f;
        w[i] = (c == 2 || c == 3) ? m : 0.f;
        l[i] = float(v[i].light);
    }
    const float x0 = float(v[0].x), y0 = float(v[0].y), x1 = float(v[1].x), y1 = float(v[1].y), x2 = float(v[2].x),
                y2 = float(v[2].y);
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0.f) return;
    const int left = std::max(target.clip.left, std::min({v[0].x, v[1].x, v[2].x}));
    const int right = std::min(target.clip.right, std::max({v[0].x, v[1].x, v[2].x}));
    const int top = std::max(target.clip.top, std::min({v[0].y, v[1].y, v[2].y}));
    const int bottom = std::min(target.clip.bottom, std::max({v[0].y, v[1].y, v[2].y}));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float b1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) / area;
            const float b2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) / area;
            const float b0 = 1.f - b1 - b2;
            if (b0 < 0.f || b1 < 0.f || b2 < 0.f) continue;
            const int tu = int(b0 * u[0] + b1 * u[1] + b2 * u[2]) & (s - 1);
            const int tv = int(b0 * w[0] + b1 * w[1] + b2 * w[2]) & (s - 1);
            const int level = int(b0 * l[0] + b1 * l[1] + b2 * l[2]) & 31;
            const size_t i = size_t(tv) * size_t(s) + size_t(tu);
            const uint16_t t = uint16_t(tex[2 * i] | tex[2 * i + 1] << 8);
            const auto& row = shade[size_t(level)];
            target.row(y)[x] = uint16_t(row[(t >> 10) & 31] << 10 | row[(t >> 5) & 31] << 5 | row[t & 31]);
        }
}

template <bool Naive>
void GroundFill(benchmark::State& state) {
    const int s = int(state.range(0));
    const std::vector<uint8_t>& bytes = Texture(s);
    const TileRasteriser::LandTexture tex = TileRasteriser::TextureFromItem(bytes.data(), uint32_t(bytes.size()));
    const std::vector<Quad> quads = Ground();
    OwnedSurface16 frame({kW, kH});
    const Surface16 target = frame.view();
    for (auto _ : state) {
        for (const Quad& q : quads) {
            const TileRasteriser::TexVertex a[3] = {q.v[0], q.v[1], q.v[2]}, b[3] = {q.v[2], q.v[3], q.v[0]};
            if constexpr (Naive) {
                NaiveTriangle(target, tex.bytes, s, a);
                NaiveTriangle(target, tex.bytes, s, b);
            } else {
                TileRasteriser::FillTexturedTriangle(target, tex, a);
                TileRasteriser::FillTexturedTriangle(target, tex, b);
            }
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(GroundFill<false>)->Name("SceneLand/TexturedGround")->Arg(64)->Arg(128);
BENCHMARK(GroundFill<true>)->Name("SceneLand/TexturedGroundNaiveFloat")->Arg(64)->Arg(128);

// The plain light pass over the whole 640 x 480 view at night, no sources listed.
void LightPassNight(benchmark::State& state) {
    OwnedSurface16 frame({kW, kH});
    for (size_t i = 0; i < frame.count(); ++i) frame.data()[i] = uint16_t(i * 2654435761u >> 17);
    SceneTarget target;
    target.surface = frame.view();
    SceneView::SetCurrentTarget(target);
    thelightthingie::SetGlobalLightLevel(int32_t(state.range(0)));
    for (auto _ : state) {
        LightRectPlain({0, 0, kW, kH});
        benchmark::ClobberMemory();
    }
    thelightthingie::SetGlobalLightLevel(0);
    SceneView::SetCurrentTarget(SceneTarget{});
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(LightPassNight)->Name("SceneLand/LightPassPlain")->Arg(0)->Arg(20);

void FrameMemcpy(benchmark::State& state) {
    std::vector<uint16_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(FrameMemcpy)->Name("SceneLand/FrameMemcpy");

}  // namespace
