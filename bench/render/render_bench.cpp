// Costs of the renderer's CPU side: the UI batch a HUD fills every frame, and building a track
// mesh (done when a track is first drawn or its spline changes).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/font_atlas.h"
#include "platform/render/mesh_data.h"
#include "platform/render/ui_batch.h"
#include "platform/spline/spline_curve.h"

namespace railhop {
namespace {

const FontAtlas& font() {
    static const FontAtlas atlas = [] {
        FontAtlas a;
        std::string error;
        if (!a.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error)) throw std::runtime_error(error);
        return a;
    }();
    return atlas;
}

/// A busy HUD: 12 labels of about 20 characters, 8 panels, 3 bars and a radial timer.
void BM_HudBatch(benchmark::State& state) {
    const FontAtlas& atlas = font();
    UiBatch batch;
    const Color white{1, 1, 1, 1};
    for (auto _ : state) {
        batch.clear();
        for (int i = 0; i < 8; ++i) batch.addRect(PixelRect{10.0f * i, 100, 300, 80}, Color{0, 0, 0, 0.5f});
        for (int i = 0; i < 3; ++i) batch.addLinearFill(PixelRect{20, 300.0f + 60 * i, 400, 40}, white, 0.6f, FillEdge::Left);
        batch.addRadialFill(PixelRect{800, 1700, 120, 120}, white, 0.37f, FillEdge::Top, true);
        for (int i = 0; i < 12; ++i)
            batch.addText(atlas, "Passengers 12 / 40", PixelRect{40, 500.0f + 80 * i, 900, 70}, 48, white);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["triangles"] = static_cast<double>(batch.triangleCount());
}
BENCHMARK(BM_HudBatch);

/// A 200-unit curved track.
void BM_TrackMesh(benchmark::State& state) {
    SplineCurve curve;
    const Vec3 points[] = {{0, 0, 0}, {0, 0, 50}, {20, 0, 100}, {-20, 0, 150}, {0, 0, 200}};
    curve.build(points, {}, false, glm::dmat4(1.0));
    MeshData mesh;
    for (auto _ : state) {
        mesh.clear();
        buildTrack(mesh, TrackStyle{}, curve.length(), [&](double p) { return curve.evaluate(p); });
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
}
BENCHMARK(BM_TrackMesh);

}  // namespace
}  // namespace railhop
