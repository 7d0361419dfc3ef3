#pragma once
// Draws a scene with OpenGL: its mesh renderers lit by one sun, their outlines and ground
// shadows, then the UI canvas on top. Needs a current GL 3.3 core (or GLES 3.0) context; the
// window backend owns that. The code stays inside what both APIs share.
//
// Index
//   Lighting        the sun, ambient light, sky colour, ground height (defaults: a bright day)
//   OutlineLook     colour and width of one outline
//   FrameStats      what the last frame cost
//   UiSource        who fills the UI batch of a frame
//   Renderer        init, draw, readPixels
//
// A frame, in order (one function each):
//   clear to the sky;
//   opaque meshes, front faces, nearest first and the ground (tracks, then planes) last, so
//     that a pixel hidden behind a nearer mesh fails the depth test before it is shaded;
//   outlines as inverted hulls: the back faces pushed out by a constant number of pixels,
//     one draw per outlined mesh;
//   ground shadows, the meshes flattened onto the ground along the sun and blended once per
//     pixel (the stencil counts overlaps);
//   see-through meshes, farthest first;
//   particles and billboards, farthest first, in one instanced draw (render/particle_pass.h);
//   outlines that show through geometry: the same hulls without depth test, kept off their
//     mesh's pixels, which the mesh marked in the stencil while it was drawn;
//   below full world scale, the world's framebuffer stretched onto the window's;
//   the UI, from one buffer, in runs of shapes, of text and of pictures (each run one draw call).
// Lighting is worked out per corner (faces are flat, so that is exact), and so is the fog's
// distance (clamped per pixel).
// Where the time of a frame goes: docs/renderer.md.
//
// Meshes of the primitive shapes are uploaded once, at init. A model file is read and uploaded
// the first time a renderer naming it is drawn, once for all renderers that name it. A track is built from its spline
// and uploaded the first time it is drawn, and again only when its spline changes. The draw
// path keeps its buffers between frames: nothing is allocated per frame once every mesh was seen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font_atlas.h"
#include "platform/render/picture_atlas.h"
#include "platform/render/ui_batch.h"

namespace railhop {

class Scene;
class GameObject;
class MeshRenderer;
class Camera;
class ParticlePass;

struct Lighting {
    Vec3 sunDirection = glm::normalize(Vec3{-0.45f, -1.0f, 0.35f});  ///< direction the light travels
    Color sun{0.62f, 0.60f, 0.55f, 1};      ///< added on faces turned to the sun
    Color ambient{0.52f, 0.54f, 0.60f, 1};  ///< on every face
    Color sky{0.55f, 0.80f, 0.96f, 1};      ///< clear colour and distance fog
    float fogStart = 70.0f;                 ///< world units from the camera
    float fogEnd = 220.0f;
    float groundHeight = 0.0f;              ///< world Y that shadows fall on
    float shadowAlpha = 0.28f;
};

struct OutlineLook {
    Color color{0, 0, 0, 1};
    float width = 2.0f;             ///< pixels of the window
    bool throughGeometry = false;   ///< also where other meshes hide the edge (drawn last, over them)
};

struct FrameStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int outlinesDrawn = 0;
    int shadowsDrawn = 0;
    std::size_t uiTriangles = 0;
    std::size_t trianglesDrawn = 0;
    int particlesDrawn = 0;         ///< particle and billboard sprites
    double particlePixels = 0;      ///< screen pixels the sprites cover, overlaps counted each time
};

/// Fills the UI of a frame into `batch` for a canvas of `canvasSize` pixels.
using UiSource = std::function<void(Scene& scene, UiBatch& batch, Vec2 canvasSize)>;
/// Tells whether an object carries an outline, and how it looks.
using OutlineLookup = std::function<bool(const GameObject& object, OutlineLook& look)>;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the shaders, uploads the primitive meshes and the font atlas. `es` picks the
    /// GLSL ES 3.00 dialect. False (with `error`) when a shader does not compile or the font is missing.
    bool init(const std::string& fontPath, bool es, std::string& error);

    /// The folder that MeshRenderer model paths are relative to (the one holding templates/);
    /// models already drawn stay as they were read. Default: the working folder.
    void setAssetsDir(std::string dir);

    Lighting& lighting() { return lighting_; }
    const FontAtlas& font() const { return font_; }
    /// The UI pictures, uploaded before each frame's UI when they changed.
    PictureAtlas& pictures() { return pictures_; }
    void setUiSource(UiSource source) { uiSource_ = std::move(source); }
    void setOutlineLookup(OutlineLookup lookup) { outlineLookup_ = std::move(lookup); }
    /// Extra text drawn over everything at the top-left (the frame-time overlay); empty: none.
    void setOverlayText(std::string_view text) { overlay_.assign(text); }

    /// The smallest world scale: below it the world looks blurred on a phone.
    static constexpr float kMinWorldScale = 0.75f;
    /// The share of the framebuffer's pixels along each side that the world is drawn at
    /// (kMinWorldScale to 1, clamped; 1 by default). Below 1 the world is drawn into a smaller
    /// framebuffer and stretched; the UI always gets the full resolution, and nothing the game
    /// computes (camera, canvas, input) sees the scale.
    void setWorldScale(float scale);
    float worldScale() const { return worldScale_; }

    /// Draws `scene` into the current framebuffer of `pixelWidth` x `pixelHeight`, the canvas
    /// being `canvasSize` pixels (the UI is scaled from it to the framebuffer). Without a main
    /// camera the world is not drawn, only the sky and the UI.
    void draw(Scene& scene, int pixelWidth, int pixelHeight, Vec2 canvasSize);
    const FrameStats& stats() const { return stats_; }

    /// Reads the current framebuffer as RGBA rows, top row first.
    static void readPixels(int pixelWidth, int pixelHeight, std::vector<std::uint8_t>& rgba);

private:
    /// A mesh to draw this frame.
    struct Drawn {
        MeshRenderer* renderer;
        float depth;        ///< along the camera's view, from the camera
        bool marksOutline;  ///< its outline shows through geometry: it marks its pixels
    };
    struct Outlined {
        MeshRenderer* renderer;
        OutlineLook look;
    };

    // The passes of a frame, in order.
    void clearToSky(int pixelWidth, int pixelHeight);
    void collect(Scene& scene, const Camera& camera);
    void setUpWorld(const Camera& camera, int pixelWidth, int pixelHeight);
    void drawOpaque();
    void drawOutlines(bool throughGeometry);
    void drawShadows();
    void drawSeeThrough();
    void drawParticles(Scene& scene, const Camera& camera, int pixelWidth, int pixelHeight);
    void drawUi(Scene& scene, Vec2 canvasSize);
    void uploadPictures();

    void drawLit(const Drawn& drawn);
    /// The mesh programs, by the way their vertex shader places a mesh.
    enum class MeshPass { Lit = 0, Hull = 1, Shadow = 2 };
    struct MeshProgram;
    /// Makes the program of a pass current; returns it.
    const MeshProgram& useProgram(MeshPass pass);
    /// What of a mesh a draw puts on the screen: the mesh, its outline hull, or its shadow.
    enum class Reach { Mesh, Hull, Shadow };
    /// One draw of `r`'s mesh with the current program; false when it has no mesh, or when
    /// what the draw would put on the screen lies wholly outside the view (nothing is drawn).
    /// `hullPixels`: how far a hull reaches past the mesh's silhouette.
    bool drawMesh(MeshRenderer& r, Reach reach = Reach::Mesh, float hullPixels = 0.0f);
    /// Counts a mesh draw call of `triangles`, and every few dozen calls hands the queued ones on.
    void drawIssued(std::size_t triangles);
    /// False when a mesh in a world sphere (`centre`, `radius`) cannot put anything on the screen.
    bool mayShow(const Vec3& centre, float radius, Reach reach, float hullPixels) const;

    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<ParticlePass> particles_;
    std::string assetsDir_;
    Lighting lighting_;
    FontAtlas font_;
    PictureAtlas pictures_;
    UiSource uiSource_;
    OutlineLookup outlineLookup_;
    UiBatch ui_;
    std::string overlay_;
    FrameStats stats_;
    float worldScale_ = 1.0f;
    // The frame's lists, kept between frames so that drawing allocates nothing.
    std::vector<MeshRenderer*> found_;
    std::vector<Drawn> opaque_;
    std::vector<Drawn> seeThrough_;
    std::vector<Outlined> outlines_;
};

/// Writes RGBA rows (top first) as a PNG. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace railhop
