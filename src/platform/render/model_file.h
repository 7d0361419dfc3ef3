#pragma once
// glTF 2.0 models as mesh sources: static meshes made in any modelling tool (or by
// scripts/make-models), read into one flat-shaded MeshData. No graphics code, so scene checks
// and headless runs read models too.
//
// Index
//   kMaxModelFileBytes, kMaxModelTriangles   what one model may hold
//   loadModelFile                            a .gltf or .glb file -> MeshData
//   modelFileProblem                         the same, for a scene field's check
//
// How a file becomes a mesh
//   Files: `.gltf` (JSON, its buffers embedded as base64 data: URIs or in files beside it) or
//   `.glb` (binary, its buffer in the file); the first bytes tell which, whatever the name. A buffer URI is a data: URI or a path relative to
//   the model's folder that stays inside the assets folder (no `..`, no absolute path, no other
//   scheme); anything else is refused with the reason. Images and textures are not read.
//   Nodes: the default scene's node tree (or the first scene, or every root node when the file
//   has no scenes), flattened with each node's transform applied; a node reached twice is an error.
//   Axes: glTF is right-handed, ours left-handed; both have +Y up and the model's front at +Z.
//   x is mirrored on load (the winding with it), so a model keeps its up, its front and its left
//   and right as the modelling tool showed them. 1 unit = 1 m.
//   Faces: triangles, triangle strips and fans (points and lines are refused). Every triangle gets
//   three vertices of its own, one normal and one colour (flat shading); zero-area ones are dropped.
//   Normal of a face: the mean of its corners' NORMALs (transformed) when the file has them, else
//   worked out from the corners.
//   Colour of a face: the material's base colour times COLOR_0 when present (glTF's rule), the
//   mean over the three corners, turned from glTF's linear values into the display (sRGB) values
//   our materials and vertex colours hold. Alpha and every other material property are ignored:
//   the MeshRenderer's material decides see-through and unlit looks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace railhop {

/// The largest model file read, and the most its buffers may hold in all.
inline constexpr std::uintmax_t kMaxModelFileBytes = 64ull * 1024 * 1024;
/// The most triangles one model may have: far past any budget, so that a broken index list
/// cannot blow the mesh up to gigabytes.
inline constexpr std::size_t kMaxModelTriangles = 200'000;

/// Reads the model `relativePath` (inside `assetsDir`, e.g. "models/locomotive.gltf") into `out`
/// (cleared first), with outline normals filled and `closed` worked out. On failure returns false, leaves `out` empty and
/// sets `error` to one line naming the file and what is wrong, e.g.
///   model file assets/models/cube.gltf: accessor 0 (POSITION of mesh 0, primitive 0): 40 elements from byte 0 do not fit in its buffer view of 96 bytes
bool loadModelFile(const std::string& assetsDir, std::string_view relativePath, MeshData& out, std::string& error);

/// What is wrong with the model a scene field names ("models/x.gltf"), or empty when it loads:
/// the path rules, the extension (.gltf or .glb), then loadModelFile's answer.
std::string modelFileProblem(const std::string& assetsDir, std::string_view relativePath);

}  // namespace railhop
