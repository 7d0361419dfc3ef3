/*
 * Turns a scene's live particles and billboards into one sorted run of sprite instances each frame
 * and streams it to the GPU. draw() first stores the camera's matrices, eye and half screen sizes
 * in members; add() reads them to drop what cannot show and appends to found_ and order_ in step,
 * and the sorted order_ then fills drawn_, which is uploaded. init() has to succeed before draw(),
 * which uses gpu_ unchecked, and the assets folder has to be set before the first sprite shows, as
 * the atlas is tried once. The GL context must be current for all of it, the destructor included.
 */
#include "platform/render/particle_pass.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/camera.h"
#include "platform/core/scene.h"
#include "platform/particles/particle_system.h"
#include "platform/ui/ui_picture.h"

namespace railhop {
namespace {

constexpr const char* kAtlasPath = "images/particles.png";
// The atlas's grid of pictures, in ParticleSprite order, row by row.
constexpr float kAtlasColumns = 4.0f;
// Columns and rows must match the picture file, since the shader finds a cell by them: cell 5 is
// column 5 mod 4 = 1, row floor(5 / 4) = 1.
constexpr float kAtlasRows = 2.0f;
// Below this alpha a sprite adds nothing a player could see.
constexpr float kClearAlpha = 1.0f / 255.0f;
// Sprites are drawn this much nearer the eye than they are (world units): an effect that starts
// inside what made it (a coin, a coach, a wall) still shows in front of it.
constexpr float kPullToEye = 2.5f;

// The corners of a quad come from the vertex number (a strip of four), so only the sprites
// themselves are sent: one instance each.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec4 aCentre;  // xyz, side
layout(location = 1) in vec4 aSprite;  // angle, atlas cell, 1 for alpha blending or 0 for additive
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uGrid;
uniform vec3 uEye;
uniform float uPull;
out vec2 vUv;
out vec4 vColor;
out float vAlphaBlend;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 c = (corner - 0.5) * aCentre.w;
    float s = sin(aSprite.x), k = cos(aSprite.x);
    vec2 turned = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
    vec3 world = aCentre.xyz + uRight * turned.x + uUp * turned.y;
    // Along the ray from the eye, scaled about it: the same pixels, only nearer.
    float away = length(aCentre.xyz - uEye);
    float keep = away > 0.0 ? max(away - uPull, 0.5 * away) / away : 1.0;
    gl_Position = uViewProj * vec4(uEye + (world - uEye) * keep, 1.0);
    vec2 cell = vec2(mod(aSprite.y, uGrid.x), floor(aSprite.y / uGrid.x));
    vUv = (cell + vec2(corner.x, 1.0 - corner.y)) / uGrid;  // picture rows run downwards
    vColor = aColor;
    vAlphaBlend = aSprite.z;
}
)";

// Multiplying by alpha here lets one blend function serve both kinds. Over a background of 0.6, a
// sprite of 0.8 at alpha 0.5 gives 0.4 + 0.6 * (1 - 0.5) = 0.7 when alpha-blended, and 0.4 + 0.6 =
// 1.0 when additive, as its written alpha is 0.
constexpr const char* kSpriteFragment = R"(
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
in float vAlphaBlend;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uAtlas, vUv);
    float a = vColor.a * texel.a;
    fragColor = vec4(vColor.rgb * texel.rgb * a, a * vAlphaBlend);
}
)";

}  // namespace

// Owns the pass's GL objects. A name of 0 means not made yet, so an init() that stops halfway can
// still be cleaned up.
struct ParticlePass::Gpu {
    GLuint program = 0, vao = 0, quad = 0, atlas = 0;
    GLint viewProj = -1, right = -1, up = -1, grid = -1, eye = -1, pull = -1, atlasUnit = -1;
    std::size_t capacity = 0;  // instances the buffer holds

    ~Gpu() {
        if (program) glDeleteProgram(program);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (quad) glDeleteBuffers(1, &quad);
        if (atlas) glDeleteTextures(1, &atlas);
    }
};

// Defined here, where Gpu is complete, because unique_ptr needs the whole type to delete it.
ParticlePass::ParticlePass() = default;
ParticlePass::~ParticlePass() = default;

bool ParticlePass::init(const std::string& header, ProgramLinker link, std::string& error) {
    gpu_ = std::make_unique<Gpu>();
    Gpu& g = *gpu_;
    if (!link(header, kSpriteVertex, kSpriteFragment, g.program, error)) return false;
    g.viewProj = glGetUniformLocation(g.program, "uViewProj");
    g.right = glGetUniformLocation(g.program, "uRight");
    g.up = glGetUniformLocation(g.program, "uUp");
    g.grid = glGetUniformLocation(g.program, "uGrid");
    g.eye = glGetUniformLocation(g.program, "uEye");
    g.pull = glGetUniformLocation(g.program, "uPull");
    g.atlasUnit = glGetUniformLocation(g.program, "uAtlas");

    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.quad);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.quad);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // Three vec4s at bytes 0, 16 and 32 of a 48-byte Instance, so its field order must match the
    // shader's inputs. Divisor 1 advances them once per sprite, and all four corners read the same
    // values.
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(i * 4 * sizeof(float)));
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);

    // Until the atlas is read, one white pixel: every sprite a plain square.
    glGenTextures(1, &g.atlas);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void ParticlePass::loadAtlas(Scene& scene) {
    // Set before the attempt, so a missing file is logged once and not tried again every frame;
    // the white pixel then stays in use.
    atlasTried_ = true;
    Picture picture;
    std::string error;
    if (!loadPicture(assetsDir_, kAtlasPath, picture, error)) {
        scene.log().write("particle atlas: " + error);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, gpu_->atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.rgba.data());
    // Far sprites are a few pixels wide: mip levels keep them soft instead of sparkling.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

void ParticlePass::add(const Vec3& position, float size, float angle, int cell, bool alpha, const Color& color) {
    if (size <= 0.0f || color.a < kClearAlpha) return;
    const Vec4 clip = viewProj_ * Vec4(position, 1.0f);
    // Judged by the centre alone, and it also keeps the divisions below from a zero or negative w.
    if (clip.w <= 0.0f) return;  // behind the eye
    // The quad on the screen, in pixels round its centre; it is drawn when any of it shows.
    const float cx = (clip.x / clip.w + 1.0f) * halfWidth_, cy = (clip.y / clip.w + 1.0f) * halfHeight_;
    // Perspective shrinks the size by w: size 2 at w 10 gives 0.1, which with a projection scale
    // of 1 and a half width of 640 is 64 pixels from centre to side.
    const float half = 0.5f * size / clip.w;
    const float hx = half * proj00_ * halfWidth_, hy = half * proj11_ * halfHeight_;
    // A turned square reaches out to its corners.
    const float reachX = hx * 1.4143f, reachY = hy * 1.4143f;
    const float width = 2.0f * halfWidth_, height = 2.0f * halfHeight_;
    // With those 64 pixels the corners reach about 90.5, so a centre at x = -80 is still kept. The
    // shader's pull towards the eye moves no pixel, so this test can ignore it.
    if (cx + reachX < 0.0f || cx - reachX > width || cy + reachY < 0.0f || cy - reachY > height) return;
    // An estimate from the unturned square, cut to the screen. Either side can come out negative
    // for a sprite kept only for its corners, and two negatives would multiply to a false positive
    // area, hence the check on both.
    const float coveredX = std::min(cx + hx, width) - std::max(cx - hx, 0.0f);
    const float coveredY = std::min(cy + hy, height) - std::max(cy - hy, 0.0f);
    if (coveredX > 0.0f && coveredY > 0.0f) stats_.pixelsBlended += static_cast<double>(coveredX) * coveredY;
    const float a = std::min(color.a, 1.0f);
    found_.push_back(Instance{position.x, position.y, position.z, size, angle, static_cast<float>(cell),
                              alpha ? 1.0f : 0.0f, 0.0f, color.r, color.g, color.b, a});
    // The index is taken before the push and equals the sprite's place in found_, as both lists
    // grow together. Depth is measured along the view direction, not as distance from the eye.
    order_.push_back(Sorted{glm::dot(position - eye_, forward_), static_cast<std::uint32_t>(order_.size())});
}

void ParticlePass::draw(Scene& scene, const Camera& camera, int pixelWidth, int pixelHeight) {
    // Cleared before the early returns, so a frame without sprites reports zeros; the vectors keep
    // their memory.
    stats_ = ParticlePassStats{};
    found_.clear();
    order_.clear();
    billboards_.clear();
    const ParticleSystem* system = scene.findService<ParticleSystem>();
    scene.findComponents(billboards_);
    if ((!system || system->liveCount() == 0) && billboards_.empty()) return;

    viewProj_ = camera.viewProjectionMatrix();
    const Mat4 projection = camera.projectionMatrix();
    proj00_ = projection[0][0];
    proj11_ = projection[1][1];
    eye_ = camera.transform().position();
    forward_ = camera.transform().forward();
    halfWidth_ = 0.5f * static_cast<float>(pixelWidth);
    halfHeight_ = 0.5f * static_cast<float>(pixelHeight);
    if (system)
        for (const Particle& p : system->particles()) {
            const ParticleLook look = system->lookOf(p);
            add(look.position, look.size, look.angle, static_cast<int>(look.sprite), look.blend == ParticleBlend::Alpha,
                look.color);
        }
    for (const Billboard* b : billboards_) {
        if (!b->isActiveAndEnabled() || b->gameObject().isTemplate()) continue;
        const ParticleLook look = b->look();
        add(look.position, look.size, 0.0f, static_cast<int>(look.sprite), look.blend == ParticleBlend::Alpha,
            look.color);
    }
    if (found_.empty()) return;
    // Farthest first: each sprite is blended over those behind it.
    std::sort(order_.begin(), order_.end(), [](const Sorted& a, const Sorted& b) {
        // std::sort is not stable, so equal depths fall back to the order of adding; otherwise
        // such sprites could swap places between frames and flicker.
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });
    // Only the 8-byte Sorted pairs are moved by the sort; each 48-byte instance is copied once,
    // into its final place.
    drawn_.clear();
    for (const Sorted& s : order_) drawn_.push_back(found_[s.index]);
    stats_.sprites = static_cast<int>(drawn_.size());

    if (!atlasTried_) loadAtlas(scene);
    Gpu& g = *gpu_;
    glUseProgram(g.program);
    glUniformMatrix4fv(g.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    const Vec3 right = camera.transform().right(), up = camera.transform().up();
    glUniform3f(g.right, right.x, right.y, right.z);
    glUniform3f(g.up, up.x, up.y, up.z);
    glUniform2f(g.grid, kAtlasColumns, kAtlasRows);
    glUniform3f(g.eye, eye_.x, eye_.y, eye_.z);
    // The shader moves a sprite at most half its distance: from 10 units away to 7.5, but from 4
    // to 2 rather than 1.5, so it never reaches the eye.
    glUniform1f(g.pull, kPullToEye);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glUniform1i(g.atlasUnit, 0);
    glBindVertexArray(g.vao);
    // A vertex array does not record this binding, so the uploads below need it made again.
    glBindBuffer(GL_ARRAY_BUFFER, g.quad);
    if (drawn_.size() > g.capacity) {
        // Sized by the vector's capacity, so the buffer is remade only when the vector itself has
        // grown: room for 128 sprites takes 6144 bytes and serves every frame up to that count.
        g.capacity = drawn_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.capacity * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(drawn_.size() * sizeof(Instance)), drawn_.data());

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites must not hide one another through depth, and culling is off so that a quad shows
    // whichever way it winds.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(drawn_.size()));
    glBindVertexArray(0);
    // Depth writes stay off and blending on for the passes that follow; Renderer::draw turns depth
    // writes on again after the last outlines.
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace railhop
