#pragma once
// Draws the particles and billboards of a scene: camera-facing soft sprites from the particle
// atlas (assets/images/particles.png), in one instanced draw call, farthest first. Additive
// and alpha-blended sprites share that call: colours are premultiplied, and an additive
// sprite writes no alpha, so it adds its light to whatever is behind it.
//
// Sprites are tested against the depth of the solid world but write no depth; each is drawn a
// little nearer the eye than it is (the same pixels, a smaller depth), so an effect that starts
// inside what made it (a coin, a coach, a wall) shows in front of it. A sprite wholly
// outside the view, or wholly clear, is not drawn. The pass keeps its buffers between frames:
// once they have grown to the busiest frame, drawing allocates nothing.
//
// The atlas is read the first time a sprite is drawn; without it (a missing file) sprites are
// drawn as plain squares, and the log says why once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace railhop {

class Billboard;
class Camera;
class Scene;

/// What the pass drew in its last frame.
struct ParticlePassStats {
    int sprites = 0;          ///< particles and billboards drawn
    double pixelsBlended = 0; ///< screen pixels their quads cover, overlaps counted each time
};

/// Links a GL program from vertex and fragment sources (the renderer's own linker).
using ProgramLinker = bool (*)(const std::string& header, const char* vertex, const char* fragment,
                               unsigned& program, std::string& error);

class ParticlePass {
public:
    ParticlePass();
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    /// Compiles the sprite program with `header` (the GLSL dialect) and makes its buffers.
    bool init(const std::string& header, ProgramLinker link, std::string& error);
    /// The folder holding images/particles.png.
    void setAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }

    /// Draws into the current framebuffer with the depth of the world already there. Leaves
    /// blending on (source alpha over), depth writes off and face culling on, as it found them.
    void draw(Scene& scene, const Camera& camera, int pixelWidth, int pixelHeight);
    const ParticlePassStats& stats() const { return stats_; }

private:
    /// One sprite as the vertex shader reads it.
    struct Instance {
        float x, y, z, size;
        float angle, cell, alphaBlend, unused;
        float r, g, b, a;
    };
    struct Sorted {
        float depth;
        std::uint32_t index;
    };
    void loadAtlas(Scene& scene);
    /// Adds one sprite if it can show; counts the pixels it covers.
    void add(const Vec3& position, float size, float angle, int cell, bool alpha, const Color& color);

    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    std::string assetsDir_;
    bool atlasTried_ = false;
    ParticlePassStats stats_;
    // The frame's view, for add().
    Mat4 viewProj_{1.0f};
    Vec3 eye_{0.0f}, forward_{0.0f, 0.0f, 1.0f};
    float halfWidth_ = 0, halfHeight_ = 0;
    float proj00_ = 1, proj11_ = 1;  // the projection's scales: pixels per unit at depth 1
    std::vector<Instance> found_;
    std::vector<Sorted> order_;
    std::vector<Instance> drawn_;
    std::vector<Billboard*> billboards_;
};

}  // namespace railhop
