#include "platform/render/renderer.h"

#include "platform/render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstddef>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/camera.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_file.h"
#include "platform/render/particle_pass.h"
#include "platform/spline/spline.h"

namespace railhop {
namespace {

// One vertex shader, built three ways (MODE): lit meshes (0), outline hulls pushed out along
// the corner normals (1), and shadows flattened onto the ground (2). Each way is its own
// program, so no vertex pays for the others; hulls and shadows share the one-colour fragment
// shader, so their pixels cost no lighting or fog.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOutline;
layout(location = 3) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
#if MODE == 0
uniform vec4 uColor;
uniform int uEmissive;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec2 uFog;  // where fog starts, and 1 / the distance over which it thickens
flat out vec3 vLit;
out float vFog;
#elif MODE == 1
uniform float uOutlineWidth;
uniform vec2 uViewport;
#else
uniform vec3 uLightDir;
uniform float uGround;
#endif
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
#if MODE == 2
    // Flattened onto the ground along the sun's rays.
    float above = max(world.y - uGround, 0.0);
    world.xyz += uLightDir * (above / -uLightDir.y);
    world.y = uGround + 0.02;
#endif
    gl_Position = uViewProj * world;
#if MODE == 0
    // Faces are flat (every corner of a triangle has its normal and colour), so the light is
    // worked out once per corner and not interpolated: the same shade as per pixel, far cheaper.
    vec3 base = uColor.rgb * aColor;
    vLit = base;
    if (uEmissive == 0) {
        vec3 n = normalize(uNormalMat * aNormal);
        float sun = max(dot(n, -uLightDir), 0.0);
        float hemi = 0.85 + 0.15 * n.y;
        vLit = base * (uAmbient * hemi + uSun * sun);
    }
    // Fog from the corners' distances, clamped per pixel: across a triangle the distance is
    // nearly linear wherever the fog is thin or thick enough to see (ground planes come in
    // cells for that), and a pixel then pays for no square root.
    vFog = (length(world.xyz - uCamPos) - uFog.x) * uFog.y;
#elif MODE == 1
    vec4 clipN = uViewProj * vec4(normalize(uNormalMat * aOutline), 0.0);
    vec2 dir = (clipN.xy * gl_Position.w - gl_Position.xy * clipN.w) * uViewport;
    float len = length(dir);
    if (len > 1e-6) dir /= len;
    gl_Position.xy += dir * (2.0 * uOutlineWidth / uViewport) * gl_Position.w;
#endif
}
)";

// Lit meshes: the face's light under the fog of its corners.
constexpr const char* kMeshFragment = R"(
uniform vec4 uColor;
uniform vec3 uSky;
flat in vec3 vLit;
in float vFog;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vLit, uSky, clamp(vFog, 0.0, 1.0)), uColor.a);
}
)";

// Outline hulls and shadows: one flat colour.
constexpr const char* kFlatFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The UI: shapes in their colour, text, whose alpha comes from the font atlas' distance
// field, and pictures from the picture atlas, tinted. Each has its program, so that the pixels
// of flat panels and bars never sample an atlas. Every shape, glyph and picture has one colour,
// so it is not interpolated. All three write premultiplied colour (the picture atlas holds it
// so), blended with ONE, ONE_MINUS_SRC_ALPHA.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvas;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiShapeFragment = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

// Picture coordinates come in atlas pixels: the atlas may have grown since they were made.
constexpr const char* kUiPictureFragment = R"(
uniform sampler2D uPictures;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uPictures, vUv / vec2(textureSize(uPictures, 0)));
    fragColor = texel * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

constexpr const char* kUiTextFragment = R"(
uniform sampler2D uAtlas;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    // One screen pixel of smoothing round the edge; small text is drawn a touch bolder.
    float w = max(fwidth(d) * 0.7, 1e-3);
    float edge = 0.5 - min(w * 0.6, 0.12);
    float a = vColor.a * smoothstep(edge - w, edge + w, d);
    fragColor = vec4(vColor.rgb * a, a);
}
)";

/// A sphere round some vertices, in the mesh's own space.
struct Bounds {
    Vec3 centre{0, 0, 0};
    float radius = 0.0f;
};

/// The sphere round `count` vertices, the i-th at `vertexAt(i)`.
template <typename VertexAt>
Bounds boundsOf(std::size_t count, VertexAt vertexAt) {
    Bounds b;
    if (count == 0) return b;
    Vec3 lo = vertexAt(0), hi = lo;
    for (std::size_t i = 1; i < count; ++i) {
        lo = glm::min(lo, vertexAt(i));
        hi = glm::max(hi, vertexAt(i));
    }
    b.centre = 0.5f * (lo + hi);
    for (std::size_t i = 0; i < count; ++i) b.radius = std::max(b.radius, glm::length(vertexAt(i) - b.centre));
    return b;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::size_t triangles = 0;
    Bounds bounds;  // round every vertex
    bool closed = false;  // MeshData::closed
    /// A long mesh's stretches (MeshData::parts), each with its own sphere; empty for one piece.
    struct Part {
        MeshPart range;
        Bounds bounds;
    };
    std::vector<Part> parts;
};

bool compileShader(GLenum kind, const std::string& source, GLuint& out, std::string& error) {
    out = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(out, 1, &text, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    std::array<char, 2048> log{};
    glGetShaderInfoLog(out, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    return false;
}

bool linkProgram(const std::string& header, const char* vertex, const char* fragment, GLuint& program,
                 std::string& error) {
    GLuint vs = 0, fs = 0;
    if (!compileShader(GL_VERTEX_SHADER, header + vertex, vs, error)) return false;
    if (!compileShader(GL_FRAGMENT_SHADER, header + fragment, fs, error)) return false;
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return true;
    std::array<char, 2048> log{};
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    return false;
}

void upload(GpuMesh& mesh, const MeshData& data) {
    if (!mesh.vao) {
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ibo);
    }
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    const std::array<std::size_t, 4> offsets{offsetof(MeshVertex, position), offsetof(MeshVertex, normal),
                                             offsetof(MeshVertex, outlineNormal), offsetof(MeshVertex, color)};
    for (GLuint i = 0; i < offsets.size(); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsets[i]));
    }
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.triangles = data.triangleCount();
    mesh.closed = data.closed;
    mesh.bounds = boundsOf(data.vertices.size(), [&](std::size_t i) { return data.vertices[i].position; });
    mesh.parts.clear();
    if (data.parts.size() > 1)
        for (const MeshPart& part : data.parts)
            mesh.parts.push_back(GpuMesh::Part{part, boundsOf(part.indexCount, [&](std::size_t i) {
                                                   return data.vertices[data.indices[part.firstIndex + i]].position;
                                               })});
}

void destroyMesh(GpuMesh& mesh) {
    if (!mesh.vao) return;
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    mesh = GpuMesh{};
}

// What the mesh program draws (its uMode).
/// The stencil bit marking the pixels of meshes whose outline shows through geometry; the
/// shadows count overlaps in the bits below it.
constexpr GLuint kOutlineMark = 0x80;
constexpr GLuint kShadowBits = 0x7F;

/// Mesh draw calls between flushes (see Renderer::drawIssued); measured under llvmpipe on two
/// cores, 16 to 48 all gain about a sixth of the frame rate.
constexpr int kDrawsPerFlush = 32;

/// The largest radius of a built-in shape about its origin (the capsule's and the cylinder's).
constexpr float kShapeRadius = 1.12f;
/// Below this radius on the screen, in pixels, a shape is drawn from its coarse cut.
constexpr float kCoarseBelowPixels = 10.0f;

void setColor(GLint location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void setRgb(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

/// A mesh program and where its uniforms are (-1 for those it does not use).
struct Renderer::MeshProgram {
    GLuint id = 0;
    GLint viewProj = -1, model = -1, normalMat = -1, outlineWidth = -1, viewport = -1, lightDir = -1, ground = -1,
          color = -1, emissive = -1, sun = -1, ambient = -1, sky = -1, camPos = -1, fog = -1;

    bool link(const std::string& header, MeshPass pass, const char* fragment, std::string& error) {
        const std::string withMode = header + "#define MODE " + std::to_string(static_cast<int>(pass)) + "\n";
        if (!linkProgram(withMode, kMeshVertex, fragment, id, error)) return false;
        auto loc = [this](const char* name) { return glGetUniformLocation(id, name); };
        viewProj = loc("uViewProj"), model = loc("uModel"), normalMat = loc("uNormalMat");
        outlineWidth = loc("uOutlineWidth"), viewport = loc("uViewport"), lightDir = loc("uLightDir");
        ground = loc("uGround"), color = loc("uColor"), emissive = loc("uEmissive"), sun = loc("uSun");
        ambient = loc("uAmbient"), sky = loc("uSky"), camPos = loc("uCamPos"), fog = loc("uFog");
        return true;
    }
};

struct Renderer::Gpu {
    std::array<MeshProgram, 3> programs{};  // by MeshPass
    const MeshProgram* current = nullptr;
    GLuint uiShapes = 0, uiText = 0, uiPictures = 0;
    GLint uiShapesCanvas = -1, uiTextCanvas = -1, uiAtlas = -1, uiPicturesCanvas = -1, uiPicturesAtlas = -1;
    std::array<GpuMesh, 6> primitives{};  // Box .. Plane, in MeshShape order
    std::array<GpuMesh, 6> coarsePrimitives{};  // the same, coarsely cut (MeshDetail::Coarse)
    struct Track {
        GpuMesh mesh;
        std::uint64_t splineBuild = 0;
        const Spline* spline = nullptr;
        std::uint64_t drawnInFrame = 0;
    };
    std::uint64_t frame = 0;
    bool culling = true;  // GL_CULL_FACE, off only for open meshes in the shadow pass
    // The view this frame, for leaving out what cannot show: the six planes of the frustum
    // (normals inward, unit length), the row of viewProj that gives a point's clip w, and
    // the screen pixels a world unit covers at clip w = 1 (the smaller of the two axes).
    std::array<Vec4, 6> frustum{};
    Vec4 clipW{0, 0, 0, 1};
    float pixelsPerUnit = 1.0f;
    std::size_t tracksDrawn = 0;  // this frame
    std::unordered_map<OwnerId, Track> tracks;
    /// One mesh per model file, shared by every renderer naming it; kept for the whole run.
    /// A file that failed to load maps to an empty mesh and is not read again.
    std::unordered_map<std::string, GpuMesh> models;
    std::string assetsDir;
    MeshData scratch;  // reused when a track is (re)built or a model read
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::size_t uiVertexCapacity = 0, uiIndexCapacity = 0;
    GLuint atlas = 0;
    GLuint pictures = 0;
    std::uint64_t picturesVersion = 0;  // of the picture atlas' pixels last uploaded
    // Where the world is drawn below full scale, then stretched onto the window's framebuffer.
    GLuint worldTarget = 0, worldColor = 0, worldDepth = 0;
    int worldWidth = 0, worldHeight = 0;
    float outlineScale = 1.0f;  // world pixels per window pixel this frame

    /// The world's framebuffer at `width` x `height`, made or resized when that changed.
    void fitWorldTarget(int width, int height) {
        if (worldTarget && width == worldWidth && height == worldHeight) return;
        if (!worldTarget) {
            glGenFramebuffers(1, &worldTarget);
            glGenRenderbuffers(1, &worldColor);
            glGenRenderbuffers(1, &worldDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, worldColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, worldDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, worldTarget);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, worldColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, worldDepth);
        worldWidth = width;
        worldHeight = height;
    }

    ~Gpu() {
        for (GpuMesh& m : primitives) destroyMesh(m);
        for (GpuMesh& m : coarsePrimitives) destroyMesh(m);
        for (auto& [id, t] : tracks) destroyMesh(t.mesh);
        for (auto& [path, m] : models) destroyMesh(m);
        if (uiVao) {
            glDeleteVertexArrays(1, &uiVao);
            glDeleteBuffers(1, &uiVbo);
            glDeleteBuffers(1, &uiIbo);
        }
        if (atlas) glDeleteTextures(1, &atlas);
        if (pictures) glDeleteTextures(1, &pictures);
        for (const MeshProgram& p : programs)
            if (p.id) glDeleteProgram(p.id);
        if (uiShapes) glDeleteProgram(uiShapes);
        if (uiText) glDeleteProgram(uiText);
        if (uiPictures) glDeleteProgram(uiPictures);
        if (worldTarget) {
            glDeleteFramebuffers(1, &worldTarget);
            glDeleteRenderbuffers(1, &worldColor);
            glDeleteRenderbuffers(1, &worldDepth);
        }
    }

    /// The mesh to draw for `r`, or null (a track without a spline). A shape comes coarsely cut
    /// when `detail` asks for it; a model or a track has one cut.
    const GpuMesh* meshFor(MeshRenderer& r, MeshDetail detail) {
        if (r.hasModel()) return modelMesh(r.model);
        if (r.mesh != MeshShape::Track)
            return &(detail == MeshDetail::Coarse ? coarsePrimitives : primitives)[static_cast<std::size_t>(r.mesh)];
        const Spline* spline = r.getComponent<Spline>();
        if (!spline || spline->pointCount() < 2) return nullptr;
        spline->curve();  // rebuilds a changed curve first, so its build count is current
        Track& track = tracks[r.id()];
        if (track.drawnInFrame != frame) {
            track.drawnInFrame = frame;
            ++tracksDrawn;
        }
        if (track.mesh.vao && track.spline == spline && track.splineBuild == spline->buildCount()) return &track.mesh;
        scratch.clear();
        TrackStyle style;
        style.gauge = r.gauge;
        buildTrack(scratch, style, spline->length(), [spline](double p) { return spline->evaluate(p); });
        upload(track.mesh, scratch);
        track.spline = spline;
        track.splineBuild = spline->buildCount();
        return &track.mesh;
    }

    /// The mesh of a model file, read and uploaded the first time it is drawn; null when the file
    /// does not load (the scene check reports that before anything is drawn).
    const GpuMesh* modelMesh(const std::string& path) {
        auto it = models.find(path);
        if (it == models.end()) {
            std::string error;
            GpuMesh& mesh = models[path];
            if (loadModelFile(assetsDir, path, scratch, error)) upload(mesh, scratch);
            return mesh.vao ? &mesh : nullptr;
        }
        return it->second.vao ? &it->second : nullptr;
    }

    /// Frees the meshes of tracks that were not drawn this frame (their renderers are gone).
    void dropUnusedTracks() {
        if (tracks.size() <= tracksDrawn) return;
        for (auto it = tracks.begin(); it != tracks.end();) {
            if (it->second.drawnInFrame != frame) {
                destroyMesh(it->second.mesh);
                it = tracks.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::setAssetsDir(std::string dir) {
    assetsDir_ = std::move(dir);
    if (gpu_) gpu_->assetsDir = assetsDir_;
    if (particles_) particles_->setAssetsDir(assetsDir_);
}

bool Renderer::init(const std::string& fontPath, bool es, std::string& error) {
    if (!font_.load(fontPath, error)) return false;
    gpu_ = std::make_unique<Gpu>();
    Gpu& g = *gpu_;
    g.assetsDir = assetsDir_;
    const std::string header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                  : "#version 330 core\n";
    for (MeshPass pass : {MeshPass::Lit, MeshPass::Hull, MeshPass::Shadow}) {
        const char* fragment = pass == MeshPass::Lit ? kMeshFragment : kFlatFragment;
        if (!g.programs[static_cast<std::size_t>(pass)].link(header, pass, fragment, error)) return false;
    }
    if (!linkProgram(header, kUiVertex, kUiShapeFragment, g.uiShapes, error)) return false;
    if (!linkProgram(header, kUiVertex, kUiTextFragment, g.uiText, error)) return false;
    g.uiShapesCanvas = glGetUniformLocation(g.uiShapes, "uCanvas");
    g.uiTextCanvas = glGetUniformLocation(g.uiText, "uCanvas");
    g.uiAtlas = glGetUniformLocation(g.uiText, "uAtlas");
    if (!linkProgram(header, kUiVertex, kUiPictureFragment, g.uiPictures, error)) return false;
    g.uiPicturesCanvas = glGetUniformLocation(g.uiPictures, "uCanvas");
    g.uiPicturesAtlas = glGetUniformLocation(g.uiPictures, "uPictures");
    particles_ = std::make_unique<ParticlePass>();
    particles_->setAssetsDir(assetsDir_);
    if (!particles_->init(header, &linkProgram, error)) return false;

    for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cone,
                        MeshShape::Plane}) {
        MeshData data;
        buildPrimitive(s, data);
        upload(g.primitives[static_cast<std::size_t>(s)], data);
        data.clear();
        buildPrimitive(s, data, {1, 1, 1}, MeshDetail::Coarse);
        upload(g.coarsePrimitives[static_cast<std::size_t>(s)], data);
    }

    glGenTextures(1, &g.atlas);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.pixels().data());
    // Mip levels keep small text whole: thin strokes survive where one level would skip them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The picture atlas starts as one clear pixel and is uploaded whenever pictures are added.
    glGenTextures(1, &g.pictures);
    glBindTexture(GL_TEXTURE_2D, g.pictures);
    const std::array<std::uint8_t, 4> clear{0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glGenBuffers(1, &g.uiIbo);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up the renderer";
        return false;
    }
    return true;
}

void Renderer::setWorldScale(float scale) { worldScale_ = std::clamp(scale, kMinWorldScale, 1.0f); }

void Renderer::draw(Scene& scene, int pixelWidth, int pixelHeight, Vec2 canvasSize) {
    Gpu& g = *gpu_;
    ++g.frame;
    g.tracksDrawn = 0;
    stats_ = FrameStats{};
    // Below full scale the world goes to a smaller framebuffer first; the window's own gets it
    // stretched, and the UI on top at the window's resolution.
    const int worldWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelWidth) * worldScale_)));
    const int worldHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelHeight) * worldScale_)));
    const bool scaled = worldWidth != pixelWidth || worldHeight != pixelHeight;
    GLint windowTarget = 0;
    if (scaled) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &windowTarget);
        g.fitWorldTarget(worldWidth, worldHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, g.worldTarget);
    }
    g.outlineScale = static_cast<float>(worldHeight) / static_cast<float>(pixelHeight);
    clearToSky(worldWidth, worldHeight);
    if (Camera* camera = findMainCamera(scene)) {
        collect(scene, *camera);
        setUpWorld(*camera, worldWidth, worldHeight);
        drawOpaque();
        drawOutlines(false);
        drawShadows();
        drawSeeThrough();
        drawParticles(scene, *camera, pixelWidth, pixelHeight);
        drawOutlines(true);
        glDepthMask(GL_TRUE);
        g.dropUnusedTracks();
    }
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.worldTarget);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(windowTarget));
        glBlitFramebuffer(0, 0, worldWidth, worldHeight, 0, 0, pixelWidth, pixelHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowTarget));
        glViewport(0, 0, pixelWidth, pixelHeight);
    }
    drawUi(scene, canvasSize);
}

void Renderer::clearToSky(int pixelWidth, int pixelHeight) {
    const Color& sky = lighting_.sky;
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::collect(Scene& scene, const Camera& camera) {
    found_.clear();
    opaque_.clear();
    seeThrough_.clear();
    outlines_.clear();
    scene.findComponents(found_);
    const Vec3 eye = camera.transform().position();
    const Vec3 forward = camera.transform().forward();
    OutlineLook look;
    for (MeshRenderer* r : found_) {
        // Templates and inactive objects are not drawn at all.
        if (!r->isActiveAndEnabled() || r->gameObject().isTemplate()) continue;
        look = OutlineLook{};
        const bool outlined = outlineLookup_ && outlineLookup_(r->gameObject(), look);
        if (outlined) outlines_.push_back(Outlined{r, look});
        const float depth = glm::dot(r->transform().position() - eye, forward);
        const Drawn d{r, depth, outlined && look.throughGeometry};
        if (r->material().color.a < 1.0f) seeThrough_.push_back(d);
        else opaque_.push_back(d);
    }
    // Opaque meshes nearest first, so that hidden pixels fail the depth test before they are
    // shaded; the ground (tracks, then planes) last, as everything else stands on it.
    auto groundRank = [](const MeshRenderer& r) {
        if (!r.isGroundShape()) return 0;
        return r.mesh == MeshShape::Plane ? 2 : 1;
    };
    std::sort(opaque_.begin(), opaque_.end(), [&](const Drawn& a, const Drawn& b) {
        const int ra = groundRank(*a.renderer), rb = groundRank(*b.renderer);
        return ra != rb ? ra < rb : a.depth < b.depth;
    });
    // See-through meshes farthest first, each blended over what lies behind it.
    std::sort(seeThrough_.begin(), seeThrough_.end(), [](const Drawn& a, const Drawn& b) { return a.depth > b.depth; });
}

void Renderer::setUpWorld(const Camera& camera, int pixelWidth, int pixelHeight) {
    Gpu& g = *gpu_;
    const Lighting& l = lighting_;
    const Mat4 viewProj = camera.viewProjectionMatrix();
    const Vec3 camPos = camera.transform().position();
    for (const MeshProgram& program : g.programs) {
        const MeshProgram* p = &program;
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform2f(p->viewport, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
        glUniform3fv(p->lightDir, 1, glm::value_ptr(l.sunDirection));
        glUniform1f(p->ground, l.groundHeight);
        setRgb(p->sun, l.sun);
        setRgb(p->ambient, l.ambient);
        setRgb(p->sky, l.sky);
        glUniform3fv(p->camPos, 1, glm::value_ptr(camPos));
        glUniform2f(p->fog, l.fogStart, 1.0f / std::max(l.fogEnd - l.fogStart, 1e-3f));
    }
    g.current = &g.programs.back();

    // Frustum planes from the rows of viewProj (for a point p: inside when row3·p ± rowi·p >= 0).
    auto row = [&](int i) { return Vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    g.frustum = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& plane : g.frustum) {
        const float n = glm::length(Vec3(plane));
        plane = n > 0.0f ? plane / n : Vec4(0, 0, 0, 1);  // a degenerate plane keeps everything
    }
    g.clipW = r3;
    g.pixelsPerUnit = 0.5f * std::min(glm::length(Vec3(r0)) * static_cast<float>(pixelWidth),
                                      glm::length(Vec3(r1)) * static_cast<float>(pixelHeight));

    // Our meshes wind clockwise as seen from outside in the left-handed world.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
}

const Renderer::MeshProgram& Renderer::useProgram(MeshPass pass) {
    Gpu& g = *gpu_;
    const MeshProgram& p = g.programs[static_cast<std::size_t>(pass)];
    if (g.current != &p) {
        glUseProgram(p.id);
        g.current = &p;
    }
    return p;
}

bool Renderer::mayShow(const Vec3& centre, float radius, Reach reach, float hullPixels) const {
    const Gpu& g = *gpu_;
    Vec3 c = centre;
    float reachRadius = radius;
    if (reach == Reach::Hull) {
        // The hull stands out of the silhouette by a number of pixels, more world units farther off.
        const float farthestW = std::max(glm::dot(g.clipW, Vec4(c, 1.0f)) + radius, 0.0f);
        reachRadius += hullPixels * farthestW / std::max(g.pixelsPerUnit, 1e-6f);
    } else if (reach == Reach::Shadow) {
        // The shadow lies on the ground, moved along the sun by a point's height above it: every
        // point of it is within radius × (1 + the sun's lean) of where the centre falls.
        const Vec3 sun = lighting_.sunDirection;
        if (!(sun.y < -1e-3f)) return true;  // a sun at or below the horizon: no bound worth trusting
        const Vec3 across(sun.x, 0.0f, sun.z);
        const float lean = glm::length(across) / -sun.y;
        const float above = std::max(c.y - lighting_.groundHeight, 0.0f);
        c = Vec3(c.x, lighting_.groundHeight, c.z) + across * (above / -sun.y);
        reachRadius = radius * (1.0f + lean) + 0.05f;  // the shadow is drawn a little above the ground
    }
    for (const Vec4& plane : g.frustum)
        if (glm::dot(Vec3(plane), c) + plane.w < -reachRadius) return false;
    return true;
}

bool Renderer::drawMesh(MeshRenderer& r, Reach reach, float hullPixels) {
    Gpu& g = *gpu_;
    const bool track = !r.hasModel() && r.mesh == MeshShape::Track;  // built in world space
    const Mat4 model = track ? Mat4(1.0f) : r.transform().localToWorld();
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    // A shadow is a flat dark patch: the facets of its outline do not show, so round shapes cast
    // it from their coarse cut, a quarter of the triangles of a sphere or a capsule. So is a
    // shape only a few pixels across, whose facets are a pixel or two.
    MeshDetail detail = MeshDetail::Full;
    if (reach == Reach::Shadow) {
        detail = MeshDetail::Coarse;
    } else if (!track && !r.hasModel()) {  // only the built-in shapes have a coarse cut
        const float w = glm::dot(g.clipW, model[3]);  // the shapes are centred on their origin
        if (w > 0.0f && kShapeRadius * scale * g.pixelsPerUnit < kCoarseBelowPixels * w) detail = MeshDetail::Coarse;
    }
    const GpuMesh* mesh = g.meshFor(r, detail);
    if (!mesh) return false;
    const MeshProgram& p = *g.current;
    auto shows = [&](const Bounds& b) {
        return mayShow(Vec3(model * Vec4(b.centre, 1.0f)), b.radius * scale, reach, hullPixels);
    };
    if (!shows(mesh->bounds)) return false;
    if (reach == Reach::Shadow && g.culling != mesh->closed) {
        // Flattened, the faces of a closed mesh that look to the sun cover its whole shadow and
        // keep their winding, so the others are culled; an open mesh needs all of its faces.
        g.culling = mesh->closed;
        if (g.culling) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
    }
    const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glBindVertexArray(mesh->vao);
    if (mesh->parts.empty()) {
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        drawIssued(mesh->triangles);
        return true;
    }
    // A long mesh draws only the stretches that can show, neighbours in one call.
    std::uint32_t runStart = 0, runCount = 0;
    bool drawn = false;
    auto drawRun = [&] {
        if (runCount == 0) return;
        drawn = true;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(runCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(runStart) * sizeof(std::uint32_t)));
        drawIssued(runCount / 3);
        runCount = 0;
    };
    for (const GpuMesh::Part& part : mesh->parts) {
        if (!shows(part.bounds)) {
            drawRun();
            continue;
        }
        if (runCount == 0) runStart = part.range.firstIndex;
        runCount += part.range.indexCount;
    }
    drawRun();
    return drawn;
}

void Renderer::drawIssued(std::size_t triangles) {
    ++stats_.drawCalls;
    stats_.trianglesDrawn += triangles;
    // A software rasteriser starts shading only when draws are flushed; left to the swap, its
    // shading threads would wait while this thread prepares the whole frame. A GPU driver
    // submits on its own and takes the flush as a hint.
    if (stats_.drawCalls % kDrawsPerFlush == 0) glFlush();
}

void Renderer::drawLit(const Drawn& d) {
    const MeshProgram& p = useProgram(MeshPass::Lit);
    const Material& m = d.renderer->material();
    setColor(p.color, m.color);
    glUniform1i(p.emissive, m.emissive ? 1 : 0);
    // A mesh whose outline shows through geometry marks its whole silhouette, hidden parts
    // too, so that its hull is later drawn only round it.
    if (d.marksOutline) {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(kOutlineMark);
        glStencilFunc(GL_ALWAYS, kOutlineMark, kOutlineMark);
        glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    }
    if (drawMesh(*d.renderer)) ++stats_.meshesDrawn;
    if (d.marksOutline) glDisable(GL_STENCIL_TEST);
}

void Renderer::drawOpaque() {
    for (const Drawn& d : opaque_) drawLit(d);
}

void Renderer::drawOutlines(bool throughGeometry) {
    // Inverted hulls: the back faces, pushed out by the width, show only round the silhouette.
    // Those seen through geometry have no depth test and keep off their mesh's marked pixels.
    bool any = false;
    for (const Outlined& o : outlines_) {
        if (o.look.throughGeometry != throughGeometry) continue;
        if (!any) {
            any = true;
            glCullFace(GL_FRONT);
            if (throughGeometry) {
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                glEnable(GL_STENCIL_TEST);
                glStencilMask(0);
                glStencilFunc(GL_NOTEQUAL, kOutlineMark, kOutlineMark);
            }
        }
        const MeshProgram& p = useProgram(MeshPass::Hull);
        setColor(p.color, o.look.color);
        // Widths are in window pixels: a smaller world framebuffer takes fewer of its own.
        const float width = o.look.width * gpu_->outlineScale;
        glUniform1f(p.outlineWidth, width);
        if (drawMesh(*o.renderer, Reach::Hull, width)) ++stats_.outlinesDrawn;
    }
    if (!any) return;
    glCullFace(GL_BACK);
    if (throughGeometry) {
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
    }
}

void Renderer::drawShadows() {
    // Blended once per pixel however many meshes overlap there (the stencil counts them).
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kShadowBits);
    glStencilFunc(GL_EQUAL, 0, kShadowBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    const MeshProgram& p = useProgram(MeshPass::Shadow);
    setColor(p.color, Color{0.05f, 0.07f, 0.12f, lighting_.shadowAlpha});
    for (const Drawn& d : opaque_) {
        if (!d.renderer->castShadow || d.renderer->isGroundShape()) continue;
        if (drawMesh(*d.renderer, Reach::Shadow)) ++stats_.shadowsDrawn;
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    if (!gpu_->culling) glEnable(GL_CULL_FACE);
    gpu_->culling = true;
}

void Renderer::drawSeeThrough() {
    // Last, over everything solid (still blending, depth writes off).
    for (const Drawn& d : seeThrough_) drawLit(d);
}

void Renderer::drawParticles(Scene& scene, const Camera& camera, int pixelWidth, int pixelHeight) {
    particles_->draw(scene, camera, pixelWidth, pixelHeight);
    gpu_->current = nullptr;  // the pass used its own program
    const ParticlePassStats& drawn = particles_->stats();
    stats_.particlesDrawn = drawn.sprites;
    stats_.particlePixels = drawn.pixelsBlended;
    if (drawn.sprites > 0) ++stats_.drawCalls;
}

void Renderer::drawUi(Scene& scene, Vec2 canvasSize) {
    ui_.clear();
    if (uiSource_) uiSource_(scene, ui_, canvasSize);
    if (!overlay_.empty()) {
        const float size = canvasSize.y * 0.018f;
        const PixelRect box{canvasSize.x * 0.01f, canvasSize.y - size * 1.6f, canvasSize.x * 0.5f, size * 1.5f};
        ui_.addRect(box, Color{0, 0, 0, 0.45f});
        ui_.addText(font_, overlay_, PixelRect{box.x + size * 0.3f, box.y, box.width, box.height}, size,
                    Color{1, 1, 1, 1}, TextAlignX::Left, TextAlignY::Middle);
    }
    stats_.uiTriangles = ui_.triangleCount();
    if (ui_.indices().empty()) return;
    Gpu& g = *gpu_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uploadPictures();
    glUseProgram(g.uiText);
    glUniform2f(g.uiTextCanvas, canvasSize.x, canvasSize.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glUniform1i(g.uiAtlas, 0);
    glUseProgram(g.uiPictures);
    glUniform2f(g.uiPicturesCanvas, canvasSize.x, canvasSize.y);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.pictures);
    glUniform1i(g.uiPicturesAtlas, 1);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(g.uiShapes);
    glUniform2f(g.uiShapesCanvas, canvasSize.x, canvasSize.y);
    glBindVertexArray(g.uiVao);
    const auto& v = ui_.vertices();
    const auto& i = ui_.indices();
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    if (v.size() > g.uiVertexCapacity) {
        g.uiVertexCapacity = v.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiVertexCapacity * sizeof(UiVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data());
    if (i.size() > g.uiIndexCapacity) {
        g.uiIndexCapacity = i.capacity();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiIndexCapacity * sizeof(std::uint32_t)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(i.size() * sizeof(std::uint32_t)), i.data());
    // One buffer for the whole UI, drawn in runs of shapes, text and pictures, in the batch's order.
    float runKind = UiVertex::kShape;
    std::size_t runStart = 0;
    auto drawRun = [&](std::size_t end) {
        if (end == runStart) return;
        glUseProgram(runKind == UiVertex::kText ? g.uiText : runKind == UiVertex::kPicture ? g.uiPictures : g.uiShapes);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - runStart), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(runStart * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        runStart = end;
    };
    for (std::size_t t = 0; t < i.size(); t += 3) {
        const float kind = v[i[t]].kind;
        if (kind != runKind) {
            drawRun(t);
            runKind = kind;
        }
    }
    drawRun(i.size());
    glBindVertexArray(0);
}

void Renderer::uploadPictures() {
    Gpu& g = *gpu_;
    if (pictures_.version() == g.picturesVersion || pictures_.height() == 0) return;
    g.picturesVersion = pictures_.version();
    glBindTexture(GL_TEXTURE_2D, g.pictures);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pictures_.width(), pictures_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pictures_.pixels().data());
}

void Renderer::readPixels(int pixelWidth, int pixelHeight, std::vector<std::uint8_t>& rgba) {
    const auto row = static_cast<std::size_t>(pixelWidth) * 4;
    rgba.resize(row * static_cast<std::size_t>(pixelHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's first row is the bottom one.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < pixelHeight / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(pixelHeight - 1 - y) * row;
        std::copy_n(a, row, swap.data());
        std::copy_n(b, row, a);
        std::copy_n(swap.data(), row, b);
    }
}

}  // namespace railhop
