#pragma once
// Animation clips: keyframed local position, rotation and scale of objects below an
// animator's object, read from clip-set files (docs/animation-clips.md).
//
// Contents
//   Vec3Key, QuatKey      one key: a time and a value
//   ClipTrack             the keys of one object, named by its path of names
//   Clip                  a named clip: length, loop, interpolation, tracks
//   ClipSet               every clip of one file, and the pivots of its objects
//   parseClipSet          JSON -> ClipSet, every problem reported
//   readClipSetFile       the same, from a file
//   sampleKeys            the value of a key list at a time
//   quatPower             a rotation scaled by a factor (for added clips)
//
// Times are seconds from the clip's start; rotations are written in files as Euler
// degrees (applied Z, X, Y, like the scene files) and held as quaternions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace railhop {

struct Vec3Key {
    float time = 0.0f;  ///< seconds from the clip's start
    Vec3 value{0.0f};
};

struct QuatKey {
    float time = 0.0f;
    Quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

/// How values move between two keys.
enum class ClipInterpolation {
    Linear,  ///< straight from one key to the next
    Smooth,  ///< eases out of each key and into the next (no jerk at the keys)
};

/// The keys of one object. An empty key list leaves that property to the rest pose.
struct ClipTrack {
    std::string path;  ///< names below the animator's object, joined by "/": "Hips/Arm L"
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> scale;
};

struct Clip {
    std::string name;
    float length = 1.0f;  ///< seconds, > 0
    bool loop = true;     ///< a looping clip wraps from its end to its start; a once clip holds its last key
    ClipInterpolation interpolation = ClipInterpolation::Linear;
    std::vector<ClipTrack> tracks;

    const ClipTrack* track(std::string_view path) const;
};

/// A point an object turns about, in the object's own (unscaled) frame; default its origin.
struct ClipPivot {
    std::string path;
    Vec3 point{0.0f};
};

/// Every clip of one file.
struct ClipSet {
    std::string name;  ///< the file's stem: what an Animator's "clipSet" names
    std::string file;  ///< the path it was read from, for messages
    std::vector<Clip> clips;
    std::vector<ClipPivot> pivots;

    const Clip* find(std::string_view clipName) const;
    /// The pivot of the object at `path` (origin when none is given).
    Vec3 pivotOf(std::string_view path) const;
};

/// Reads a clip set from its JSON. Every problem goes to `errors` as
///   "<file>: clip "walk": track "Hips/Leg L": rotation key 2: time 0.9 is past the clip's length 0.8";
/// the set is usable only when none was added.
ClipSet parseClipSet(const nlohmann::json& root, const std::string& file, std::vector<std::string>& errors);

/// Reads and parses the clip-set file at `path` (name: the file's stem).
std::optional<ClipSet> readClipSetFile(const std::string& path, std::vector<std::string>& errors);

/// The value of `keys` (not empty, times increasing) at `time` seconds of a clip of
/// `length`. A looping clip runs from its last key back to its first over the time
/// that wraps past the end; a once clip holds its first key before it and its last after.
Vec3 sampleKeys(const std::vector<Vec3Key>& keys, float time, float length, bool loop, ClipInterpolation how);
Quat sampleKeys(const std::vector<QuatKey>& keys, float time, float length, bool loop, ClipInterpolation how);

/// `q` turned `factor` times as far (negative: the other way); identity at 0.
Quat quatPower(const Quat& q, float factor);

}  // namespace railhop
