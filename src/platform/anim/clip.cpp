/*
 * Turns clip-set JSON into checked clips and samples their key lists. Reading goes from file text
 * to JSON to ClipSetReader, which works down through pivots, clips, tracks and keys and adds each
 * problem to a shared error list instead of stopping at the first. A set may therefore be partly
 * filled, and the growth of the error list tells whether it can be used. Sampling does no checks
 * of its own: it relies on the reader's rules that key lists are not empty and that their times
 * rise strictly within the clip's length.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "platform/core/types.h"
#include "platform/numeric/portable_math.h"
#include "platform/textio/json_text.h"
#include "platform/textio/text_file.h"

namespace railhop {

using Json = nlohmann::json;

const ClipTrack* Clip::track(std::string_view path) const {
    for (const ClipTrack& t : tracks)
        if (t.path == path) return &t;
    return nullptr;
}

// The pointer goes into clips, so it holds only while that vector is neither changed nor
// destroyed. Null when no clip has the name.
const Clip* ClipSet::find(std::string_view clipName) const {
    for (const Clip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

// A missing entry and an entry at the origin give the same result, so callers need no special case
// for objects without a pivot.
Vec3 ClipSet::pivotOf(std::string_view path) const {
    for (const ClipPivot& p : pivots)
        if (p.path == path) return p.point;
    return Vec3(0.0f);
}

// ---- Reading

namespace {


// "Hips/Arm L": no empty names, no leading or trailing slash.
bool isObjectPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

bool readFinite(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The bound lies well inside the range of float, so the cast below cannot overflow to
    // infinity.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
    out = static_cast<float>(d);
    return true;
}

// On failure out may already hold the first components, so callers must drop it.
bool readVec3(const Json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!readFinite(v[i], out[static_cast<int>(i)])) return false;
    return true;
}

// Reads one set and is then done: clipNames_ is never cleared, so a second read would report the
// names of the first as duplicates. It keeps references to the file name and error list, which
// must outlive it.
class ClipSetReader {
public:
    ClipSetReader(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

    ClipSet read(const Json& root) {
        ClipSet set;
        set.file = file_;
        // For example, "assets/animations/hero.json" gives the name "hero".
        set.name = std::filesystem::path(file_).stem().string();
        if (!root.is_object()) {
            fail("", "expected an object {\"clips\": [...]}, got " + std::string(root.type_name()));
            return set;
        }
        // Unknown keys count as errors, so a misspelt "pivots" is reported rather than silently
        // leaving every pivot at the origin.
        for (const auto& [key, value] : root.items())
            if (key != "clips" && key != "pivots") fail("", "unknown key " + inQuotes(key));
        if (const auto pivots = root.find("pivots"); pivots != root.end()) readPivots(*pivots, set);
        const auto clips = root.find("clips");
        if (clips == root.end() || !clips->is_array()) {
            fail("", "\"clips\" must be a list of clips");
            return set;
        }
        for (std::size_t i = 0; i < clips->size(); ++i) readClip((*clips)[i], i, set);
        return set;
    }

private:
    void fail(const std::string& where, const std::string& what) {
        errors_.push_back(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    void readPivots(const Json& v, ClipSet& set) {
        if (!v.is_object()) {
            fail("", "\"pivots\" must be an object {\"path\": [x, y, z]}");
            return;
        }
        // A pivot is stored only if both its path and its point pass; the first failure is the one
        // reported.
        for (const auto& [path, point] : v.items()) {
            const std::string at = "pivot " + inQuotes(path);
            ClipPivot pivot{path, Vec3(0.0f)};
            if (!isObjectPath(path))
                fail(at, "not a path of object names (\"Hips/Arm L\")");
            else if (!readVec3(point, pivot.point))
                fail(at, "must be [x, y, z], got " + point.dump());
            else
                set.pivots.push_back(std::move(pivot));
        }
    }

    void readClip(const Json& v, std::size_t index, ClipSet& set) {
        std::string at = "clip " + std::to_string(index);
        if (!v.is_object()) {
            fail(at, "expected an object {\"name\": ..., \"length\": ..., \"tracks\": [...]}");
            return;
        }
        Clip clip;
        const auto name = v.find("name");
        if (name == v.end() || !name->is_string() || name->get<std::string>().empty()) {
            fail(at, "\"name\" must be a non-empty string");
            return;
        }
        clip.name = name->get<std::string>();
        // From here on messages name the clip rather than its index, which is easier to find in
        // the file.
        at = "clip " + inQuotes(clip.name);
        // Sets, not the lists' own finds: a file of many clips or tracks reads in linear time.
        if (!clipNames_.insert(clip.name).second) fail(at, "a second clip of this name");
        // Taken after the duplicate-name test, so a second clip of the same name still has its
        // tracks checked. Any problem found from here to the tracks, such as a bad loop or an
        // unknown key, makes the clip's tracks go unread.
        const std::size_t errorsBefore = errors_.size();
        for (const auto& [key, value] : v.items()) {
            if (key == "name" || key == "tracks") continue;
            if (key == "length") {
                if (!readFinite(value, clip.length) || clip.length <= 0.0f)
                    fail(at, "\"length\" must be a number of seconds above 0, got " + value.dump());
            } else if (key == "loop") {
                if (value.is_boolean())
                    clip.loop = value.get<bool>();
                else
                    fail(at, "\"loop\" must be true or false, got " + value.dump());
            } else if (key == "interpolation") {
                // A value that is not a string compares unequal to both words and so ends in the
                // error branch.
                if (value == "linear")
                    clip.interpolation = ClipInterpolation::Linear;
                else if (value == "smooth")
                    clip.interpolation = ClipInterpolation::Smooth;
                else
                    fail(at, "\"interpolation\" must be \"linear\" or \"smooth\", got " + value.dump());
            } else {
                fail(at, "unknown key " + inQuotes(key));
            }
        }
        // Clip has a default length, but a file may not rely on it; loop and interpolation may be
        // left out.
        if (!v.contains("length")) fail(at, "\"length\" is missing");
        const auto tracks = v.find("tracks");
        if (tracks == v.end() || !tracks->is_array()) {
            fail(at, "\"tracks\" must be a list of tracks");
            return;
        }
        // Key times are checked against the length, so only a sound length checks them.
        if (errors_.size() != errorsBefore) return;
        // One set for each clip: the same object may be keyed in many clips, but only once in
        // each.
        std::unordered_set<std::string> trackPaths;
        for (std::size_t i = 0; i < tracks->size(); ++i) readTrack((*tracks)[i], i, at, clip, trackPaths);
        set.clips.push_back(std::move(clip));
    }

    void readTrack(const Json& v, std::size_t index, const std::string& clipAt, Clip& clip,
                   std::unordered_set<std::string>& trackPaths) {
        std::string at = clipAt + ": track " + std::to_string(index);
        if (!v.is_object()) {
            fail(at, "expected an object {\"path\": ..., \"rotation\": [...]}");
            return;
        }
        ClipTrack track;
        const auto path = v.find("path");
        if (path == v.end() || !path->is_string() || !isObjectPath(path->get<std::string>())) {
            fail(at, "\"path\" must name an object below the animator (\"Hips/Arm L\")");
            return;
        }
        track.path = path->get<std::string>();
        at = clipAt + ": track " + inQuotes(track.path);
        // Reading goes on after this error, so the keys of the second track are checked too.
        if (!trackPaths.insert(track.path).second) fail(at, "a second track for this object");
        for (const auto& [key, value] : v.items()) {
            if (key == "path") continue;
            if (key == "position")
                readKeys(value, at + ": position", clip.length, track.position, false);
            else if (key == "rotation")
                readRotationKeys(value, at + ": rotation", clip.length, track.rotation);
            else if (key == "scale")
                readKeys(value, at + ": scale", clip.length, track.scale, true);
            else
                fail(at, "unknown key " + inQuotes(key));
        }
        if (!v.contains("position") && !v.contains("rotation") && !v.contains("scale"))
            fail(at, "keys nothing: give \"position\", \"rotation\" or \"scale\"");
        // The track is added even if some of its keys were refused; the errors already recorded
        // make readClipSetFile reject the whole set.
        clip.tracks.push_back(std::move(track));
    }

    // One key list: [[time, x, y, z], ...] with times rising within [0, length].
    template <class Key, class Convert>
    void readKeyList(const Json& v, const std::string& at, float length, std::vector<Key>& out, Convert convert) {
        // An empty list is refused because sampling takes the first and last key unconditionally.
        // To leave a property unkeyed, the file omits it.
        if (!v.is_array() || v.empty()) {
            fail(at, "must be a non-empty list of keys [time, x, y, z]");
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string keyAt = at + " key " + std::to_string(i);
            const Json& k = v[i];
            float time = 0.0f;
            Vec3 value(0.0f);
            // The size test must come before the element reads, since indexing a const JSON array
            // past its end is undefined.
            if (!k.is_array() || k.size() != 4 || !readFinite(k[0], time) ||
                !readVec3(Json::array({k[1], k[2], k[3]}), value)) {
                fail(keyAt, "must be [time, x, y, z] with finite numbers, got " + k.dump());
                continue;
            }
            // Both ends are allowed, so a clip of length 1 may have keys at 0 and at 1.
            if (time < 0.0f || time > length) {
                std::ostringstream text;
                text << "time " << k[0].dump() << " is outside the clip's length 0 to " << length;
                fail(keyAt, text.str());
                continue;
            }
            // Times must rise strictly, because sampling divides by the difference of neighbouring
            // times. The comparison is with the last accepted key: of the times 0, 0.5, 0.5, 0.8
            // only the third is refused. It is made on floats, so two decimals that round to the
            // same float also count as equal.
            if (!out.empty() && time <= out.back().time) {
                fail(keyAt, "time " + k[0].dump() + " does not come after the key before it");
                continue;
            }
            // This only accepts or refuses the value and reports the reason itself. The conversion
            // to the key's type happens in assign, whose overload follows from Key.
            if (!convert(value, keyAt)) continue;
            out.push_back(Key{time, {}});
            assign(out.back(), value);
        }
    }

    void readKeys(const Json& v, const std::string& at, float length, std::vector<Vec3Key>& out, bool isScale) {
        readKeyList(v, at, length, out, [this, isScale](const Vec3& value, const std::string& keyAt) {
            // A scale of exactly 0 passes.
            if (isScale && (value.x < 0.0f || value.y < 0.0f || value.z < 0.0f)) {
                fail(keyAt, "a scale below 0 turns the object inside out");
                return false;
            }
            return true;
        });
    }

    void readRotationKeys(const Json& v, const std::string& at, float length, std::vector<QuatKey>& out) {
        readKeyList(v, at, length, out, [](const Vec3&, const std::string&) { return true; });
    }

    static void assign(Vec3Key& key, const Vec3& value) { key.value = value; }
    // Euler degrees become a quaternion once, at load, so sampling blends between orientations and
    // not between angles.
    static void assign(QuatKey& key, const Vec3& degrees) { key.value = quatFromEuler(degrees); }

    const std::string& file_;
    std::vector<std::string>& errors_;
    std::unordered_set<std::string> clipNames_;
};

float eased(float u, ClipInterpolation how) {
    return how == ClipInterpolation::Smooth ? u * u * (3.0f - 2.0f * u) : u;
}

// The two overloads let sampleList serve both key types.
Vec3 mix(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }
Quat mix(const Quat& a, const Quat& b, float u) { return slerpClamped(a, b, u); }

// The two keys around `time` and how far between them it is.
template <class Key>
auto sampleList(const std::vector<Key>& keys, float time, float length, bool loop, ClipInterpolation how) {
    const Key& first = keys.front();
    const Key& last = keys.back();
    // A lone key is constant over the whole clip, looping or not.
    if (keys.size() == 1) return first.value;
    if (time >= first.time && time <= last.time) {
        // Finds the first key later than time. As time is not before the first key, there is
        // always a key in front of it to blend from. With keys at 0, 0.5 and 1, time 0.5 finds the
        // key at 1 and blends from the one at 0.5 with weight 0.
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float t, const Key& k) { return t < k.time; });
        // Reached when time is exactly that of the last key, where no later key exists.
        if (after == keys.end()) return last.value;
        const Key& a = *(after - 1);
        return mix(a.value, after->value, eased((time - a.time) / (after->time - a.time), how));
    }
    if (!loop) return time < first.time ? first.value : last.value;
    // The stretch from the last key round the end of the clip to the first key.
    const float gap = first.time + length - last.time;
    // With keys at both 0 and length nothing is left to blend across; returning here avoids a
    // division by 0.
    if (gap <= 0.0f) return first.value;
    // Time since the last key, counted across the wrap if time lies before the first key. With
    // length 1 and keys at 0.2 and 0.8 the gap is 0.4: time 0.9 is 0.1 into it, weight 0.25, and
    // time 0.1 is 0.3 into it, weight 0.75.
    const float into = time > last.time ? time - last.time : time + length - last.time;
    // Time is not wrapped here. A time beyond the clip's length is only clamped to the end of the
    // gap, so a looping caller must bring it into 0 to length first.
    return mix(last.value, first.value, eased(std::clamp(into / gap, 0.0f, 1.0f), how));
}

}  // namespace

ClipSet parseClipSet(const Json& root, const std::string& file, std::vector<std::string>& errors) {
    return ClipSetReader(file, errors).read(root);
}

std::optional<ClipSet> readClipSetFile(const std::string& path, std::vector<std::string>& errors) {
    std::string text, why;
    if (!readTextFile(path, text, why)) {
        errors.push_back(path + ": cannot read the clip set: " + why);
        return std::nullopt;
    }
    Json root;
    const JsonTextResult parsed = parseJsonText(text, root);
    if (!parsed.ok) {
        errors.push_back(path + ": " + parsed.describeError());
        return std::nullopt;
    }
    // Duplicate keys are added before the count is taken, so they are reported without causing a
    // nullopt. A caller that wants none must look at errors as well as the result.
    for (const std::string& d : parsed.duplicateKeys) errors.push_back(path + ": " + d);
    const std::size_t errorsBefore = errors.size();
    ClipSet set = parseClipSet(root, path, errors);
    // Compares counts instead of testing for empty, because the caller's list may already hold
    // messages from elsewhere.
    if (errors.size() != errorsBefore) return std::nullopt;
    return set;
}

Vec3 sampleKeys(const std::vector<Vec3Key>& keys, float time, float length, bool loop, ClipInterpolation how) {
    return sampleList(keys, time, length, loop, how);
}

Quat sampleKeys(const std::vector<QuatKey>& keys, float time, float length, bool loop, ClipInterpolation how) {
    return sampleList(keys, time, length, loop, how);
}

Quat quatPower(const Quat& q, float factor) {
    // q and -q are the same rotation. Choosing the one with w not negative keeps the half angle
    // within 90 degrees, so the turn is scaled along its shorter way.
    Quat r = q.w < 0.0f ? -q : q;
    // Rounding can push w slightly above 1, which is outside the domain of acos.
    const float w = std::clamp(r.w, -1.0f, 1.0f);
    const float halfAngle = portable::acos(w);
    const float s = portable::sin(halfAngle);
    // For a unit quaternion s is the length of the vector part. Near 0 there is no usable axis to
    // divide out, and the turn is too small to matter, so the result is identity for any factor.
    if (s < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Vec3 axis = Vec3(r.x, r.y, r.z) / s;
    // A quarter turn has a half angle of 45 degrees. Factor 0.5 makes it 22.5, a turn of 45
    // degrees about the same axis; factor -1 gives the inverse rotation.
    const float scaled = halfAngle * factor;
    return Quat(portable::cos(scaled), axis * portable::sin(scaled));
}

}  // namespace railhop
