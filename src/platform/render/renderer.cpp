#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/camera/camera.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline.h"

namespace railhop {
namespace {

// One program draws lit meshes, outline hulls and flattened shadows (uMode 0, 1, 2), so a
// frame switches programs only once, for the UI.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOutline;
layout(location = 3) in vec3 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform int uMode;
uniform float uOutlineWidth;
uniform vec2 uViewport;
uniform vec3 uLightDir;
uniform float uGround;
out vec3 vNormal;
out vec3 vColor;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vNormal = normalize(uNormalMat * aNormal);
    vColor = aColor;
    if (uMode == 2) {
        // Flattened onto the ground along the sun's rays.
        float above = max(world.y - uGround, 0.0);
        world.xyz += uLightDir * (above / -uLightDir.y);
        world.y = uGround + 0.02;
    }
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
    if (uMode == 1) {
        vec4 clipN = uViewProj * vec4(normalize(uNormalMat * aOutline), 0.0);
        vec2 dir = (clipN.xy * gl_Position.w - gl_Position.xy * clipN.w) * uViewport;
        float len = length(dir);
        if (len > 1e-6) dir /= len;
        gl_Position.xy += dir * (2.0 * uOutlineWidth / uViewport) * gl_Position.w;
    }
}
)";

constexpr const char* kMeshFragment = R"(
uniform vec4 uColor;
uniform int uMode;
uniform int uEmissive;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec3 uCamPos;
uniform vec2 uFog;
in vec3 vNormal;
in vec3 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    if (uMode != 0) {
        fragColor = uColor;
        return;
    }
    vec3 base = uColor.rgb * vColor;
    vec3 lit = base;
    if (uEmissive == 0) {
        vec3 n = normalize(vNormal);
        float sun = max(dot(n, -uLightDir), 0.0);
        float hemi = 0.85 + 0.15 * n.y;
        lit = base * (uAmbient * hemi + uSun * sun);
    }
    float fog = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(lit, uSky, fog), uColor.a);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
    vUv = aUv;
    vColor = aColor;
    vTextured = aTextured;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
in float vTextured;
out vec4 fragColor;
void main() {
    if (vTextured > 0.5) {
        float d = texture(uAtlas, vUv).r;
        // One screen pixel of smoothing round the edge; small text is drawn a touch bolder.
        float w = max(fwidth(d) * 0.7, 1e-3);
        float edge = 0.5 - min(w * 0.6, 0.12);
        fragColor = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, d));
    } else {
        fragColor = vColor;
    }
}
)";

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::size_t triangles = 0;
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
}

void destroyMesh(GpuMesh& mesh) {
    if (!mesh.vao) return;
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    mesh = GpuMesh{};
}

// What the mesh program draws (its uMode).
constexpr int kLit = 0;
constexpr int kHull = 1;
constexpr int kShadow = 2;

void setColor(GLint location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void setRgb(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

struct Renderer::Gpu {
    GLuint meshProgram = 0, uiProgram = 0;
    struct {
        GLint viewProj, model, normalMat, mode, outlineWidth, viewport, lightDir, ground;
        GLint color, emissive, sun, ambient, sky, camPos, fog;
    } u{};
    GLint uiCanvas = -1, uiAtlas = -1;
    std::array<GpuMesh, 6> primitives{};  // Box .. Plane, in MeshShape order
    struct Track {
        GpuMesh mesh;
        std::uint64_t splineBuild = 0;
        const Spline* spline = nullptr;
        std::uint64_t drawnInFrame = 0;
    };
    std::uint64_t frame = 0;
    std::size_t tracksDrawn = 0;  // this frame
    std::unordered_map<OwnerId, Track> tracks;
    MeshData scratch;  // reused when a track is (re)built
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::size_t uiVertexCapacity = 0, uiIndexCapacity = 0;
    GLuint atlas = 0;

    ~Gpu() {
        for (GpuMesh& m : primitives) destroyMesh(m);
        for (auto& [id, t] : tracks) destroyMesh(t.mesh);
        if (uiVao) {
            glDeleteVertexArrays(1, &uiVao);
            glDeleteBuffers(1, &uiVbo);
            glDeleteBuffers(1, &uiIbo);
        }
        if (atlas) glDeleteTextures(1, &atlas);
        if (meshProgram) glDeleteProgram(meshProgram);
        if (uiProgram) glDeleteProgram(uiProgram);
    }

    /// The mesh to draw for `r`, or null (a track without a spline).
    const GpuMesh* meshFor(MeshRenderer& r) {
        if (r.mesh != MeshShape::Track) return &primitives[static_cast<std::size_t>(r.mesh)];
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

bool Renderer::init(const std::string& fontPath, bool es, std::string& error) {
    if (!font_.load(fontPath, error)) return false;
    gpu_ = std::make_unique<Gpu>();
    Gpu& g = *gpu_;
    const std::string header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                  : "#version 330 core\n";
    if (!linkProgram(header, kMeshVertex, kMeshFragment, g.meshProgram, error)) return false;
    if (!linkProgram(header, kUiVertex, kUiFragment, g.uiProgram, error)) return false;
    auto loc = [&](const char* name) { return glGetUniformLocation(g.meshProgram, name); };
    g.u = {loc("uViewProj"), loc("uModel"), loc("uNormalMat"), loc("uMode"),     loc("uOutlineWidth"),
           loc("uViewport"), loc("uLightDir"), loc("uGround"), loc("uColor"),   loc("uEmissive"),
           loc("uSun"),      loc("uAmbient"),  loc("uSky"),    loc("uCamPos"),  loc("uFog")};
    g.uiCanvas = glGetUniformLocation(g.uiProgram, "uCanvas");
    g.uiAtlas = glGetUniformLocation(g.uiProgram, "uAtlas");

    for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cone,
                        MeshShape::Plane}) {
        MeshData data;
        buildPrimitive(s, data);
        upload(g.primitives[static_cast<std::size_t>(s)], data);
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
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, textured)));
    glBindVertexArray(0);

    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up the renderer";
        return false;
    }
    return true;
}

void Renderer::draw(Scene& scene, int pixelWidth, int pixelHeight, Vec2 canvasSize) {
    Gpu& g = *gpu_;
    ++g.frame;
    g.tracksDrawn = 0;
    stats_ = FrameStats{};
    clearToSky(pixelWidth, pixelHeight);
    if (Camera* camera = findMainCamera(scene)) {
        collect(scene);
        setUpWorld(*camera, pixelWidth, pixelHeight);
        drawOpaque();
        drawOutlines();
        drawShadows();
        drawSeeThrough();
        drawOutlinesThroughGeometry();
        glDepthMask(GL_TRUE);
        g.dropUnusedTracks();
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

void Renderer::collect(Scene& scene) {
    renderers_.clear();
    seeThrough_.clear();
    throughOutlines_.clear();
    scene.findComponents(renderers_);
    // Templates and inactive objects are not drawn at all.
    std::erase_if(renderers_, [](const MeshRenderer* r) { return !r->isActiveAndEnabled() || r->gameObject().isTemplate(); });
}

void Renderer::setUpWorld(const Camera& camera, int pixelWidth, int pixelHeight) {
    const Gpu& g = *gpu_;
    const Lighting& l = lighting_;
    const Mat4 viewProj = camera.viewProjectionMatrix();
    const Vec3 camPos = camera.transform().position();
    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(g.u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform2f(g.u.viewport, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    glUniform3fv(g.u.lightDir, 1, glm::value_ptr(l.sunDirection));
    glUniform1f(g.u.ground, l.groundHeight);
    setRgb(g.u.sun, l.sun);
    setRgb(g.u.ambient, l.ambient);
    setRgb(g.u.sky, l.sky);
    glUniform3fv(g.u.camPos, 1, glm::value_ptr(camPos));
    glUniform2f(g.u.fog, l.fogStart, l.fogEnd);

    // Our meshes wind clockwise as seen from outside in the left-handed world.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
}

bool Renderer::drawMesh(MeshRenderer& r, int mode) {
    Gpu& g = *gpu_;
    const GpuMesh* mesh = g.meshFor(r);
    if (!mesh) return false;
    const Mat4 model = r.mesh == MeshShape::Track ? Mat4(1.0f) : r.transform().localToWorld();
    const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(g.u.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(g.u.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform1i(g.u.mode, mode);
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.trianglesDrawn += mesh->triangles;
    return true;
}

void Renderer::setMaterial(const Material& m) {
    setColor(gpu_->u.color, m.color);
    glUniform1i(gpu_->u.emissive, m.emissive ? 1 : 0);
}

void Renderer::drawOpaque() {
    for (MeshRenderer* r : renderers_) {
        const Material& m = r->material();
        if (m.color.a < 1.0f) {
            seeThrough_.push_back(r);
            continue;
        }
        setMaterial(m);
        if (drawMesh(*r, kLit)) ++stats_.meshesDrawn;
    }
}

void Renderer::drawOutlines() {
    // The back faces, pushed out, show only round the silhouette.
    if (!outlineLookup_) return;
    const Gpu& g = *gpu_;
    glCullFace(GL_FRONT);
    OutlineLook look;
    for (MeshRenderer* r : renderers_) {
        look = OutlineLook{};
        if (!outlineLookup_(r->gameObject(), look)) continue;
        if (look.throughGeometry) {
            throughOutlines_.emplace_back(r, look);
            continue;
        }
        setColor(g.u.color, look.color);
        glUniform1f(g.u.outlineWidth, look.width);
        if (drawMesh(*r, kHull)) ++stats_.outlinesDrawn;
    }
    glCullFace(GL_BACK);
}

void Renderer::drawShadows() {
    // Blended once per pixel however many meshes overlap there.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glDisable(GL_CULL_FACE);  // a flattened mesh may face either way
    setColor(gpu_->u.color, Color{0.05f, 0.07f, 0.12f, lighting_.shadowAlpha});
    for (MeshRenderer* r : renderers_) {
        if (!r->castShadow || r->isGroundShape() || r->material().color.a < 1.0f) continue;
        if (drawMesh(*r, kShadow)) ++stats_.shadowsDrawn;
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
}

void Renderer::drawSeeThrough() {
    // Last, over everything solid (still blending, depth writes off).
    for (MeshRenderer* r : seeThrough_) {
        setMaterial(r->material());
        if (drawMesh(*r, kLit)) ++stats_.meshesDrawn;
    }
}

void Renderer::drawOutlinesThroughGeometry() {
    // The mesh marks its own pixels in the top stencil bit, the hull draws everywhere else with
    // no depth test, then the mark is wiped.
    if (throughOutlines_.empty()) return;
    const Gpu& g = *gpu_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0x80);
    for (auto& [r, look] : throughOutlines_) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0x80, 0x80);
        glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
        drawMesh(*r, kLit);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, 0x80, 0x80);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glCullFace(GL_FRONT);
        setColor(g.u.color, look.color);
        glUniform1f(g.u.outlineWidth, look.width);
        if (drawMesh(*r, kHull)) ++stats_.outlinesDrawn;
        glCullFace(GL_BACK);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, 0x80);
        glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
        drawMesh(*r, kLit);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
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
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.uiProgram);
    glUniform2f(g.uiCanvas, canvasSize.x, canvasSize.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glUniform1i(g.uiAtlas, 0);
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
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(i.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    glBindVertexArray(0);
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
