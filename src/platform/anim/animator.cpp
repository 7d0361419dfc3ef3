/*
 * Plays named states on a hierarchy of objects, with cross-fades and optional keyframe clips. At
 * start, clip tracks are resolved into channels, one per animated object, shared by all clips;
 * each update advances the play-through clocks, samples the current and the fading state into pose
 * buffers, mixes them and writes the result to the transforms. Parameters choose between a state's
 * clips and scale an added clip. `bindClips` must run before `start` enters a state, because it
 * sizes the pose buffers. Without a usable clip set the states and fades still run, but no
 * transform is written.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator_check.h"
#include "platform/anim/clip_library.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/types.h"
#include "platform/time/clock.h"

namespace railhop {

void AnimatorState::describe(TypeBuilder<AnimatorState>& t) {
    t.field("name", &AnimatorState::name);
    t.field("length", &AnimatorState::length);
    t.field("loop", &AnimatorState::loop);
    t.field("clips", &AnimatorState::clips);
    t.field("pickBy", &AnimatorState::pickBy);
    t.field("add", &AnimatorState::add);
    t.field("addBy", &AnimatorState::addBy);
    t.field("addFull", &AnimatorState::addFull);
}

void Animator::addState(std::string name, float length, bool loop) {
    AnimatorState state;
    state.name = std::move(name);
    state.length = length;
    state.loop = loop;
    states.push_back(std::move(state));
}

// ---- Parameters

void Animator::setBool(std::string_view name, bool value) {
    // A disabled animator ignores the write; otherwise a name not seen before is added instead of
    // rejected.
    if (!enabled()) return;
    for (BoolParameter& p : boolValues_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    boolValues_.push_back(BoolParameter{std::string(name), value});
}

bool Animator::getBool(std::string_view name) const {
    for (const BoolParameter& p : boolValues_)
        if (p.name == name) return p.value;
    // An unknown name reads as false; `hasBool` tells it apart from a stored false.
    return false;
}

bool Animator::hasBool(std::string_view name) const {
    return std::any_of(boolValues_.begin(), boolValues_.end(), [&](const BoolParameter& p) { return p.name == name; });
}

void Animator::setFloat(std::string_view name, float value) {
    if (!enabled()) return;
    for (FloatParameter& p : floatValues_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    floatValues_.push_back(FloatParameter{std::string(name), value});
}

float Animator::getFloat(std::string_view name) const {
    for (const FloatParameter& p : floatValues_)
        if (p.name == name) return p.value;
    return 0.0f;
}

bool Animator::hasFloat(std::string_view name) const {
    return std::any_of(floatValues_.begin(), floatValues_.end(),
                       [&](const FloatParameter& p) { return p.name == name; });
}

// Runs in both `awake` and `start`. Names that already exist are skipped, so a value set before or
// between the two calls is not reset to its default.
void Animator::declareParameters() {
    for (const std::string& name : bools)
        if (!hasBool(name)) boolValues_.push_back(BoolParameter{name, false});
    for (const std::string& name : floats)
        if (!hasFloat(name)) floatValues_.push_back(FloatParameter{name, 0.0f});
}

// ---- Playback

int Animator::findState(std::string_view name) const {
    // With duplicate names the first state wins; -1 means that no state matches.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::recordUnknown(std::string_view name) {
    lastUnknownState_.assign(name);
    ++unknownStateCount_;
}

// Looping states are not wrapped here: 5 s into a 2 s state gives 2.5. A state without length
// counts as finished at once, which also avoids a division by zero.
double Animator::normalizedTimeOf(const Playback& p) const {
    if (p.state < 0) return 0.0;
    const float length = states[static_cast<std::size_t>(p.state)].length;
    if (length <= 0.0f) return 1.0;
    return p.seconds / static_cast<double>(length);
}

// A hard cut: any running fade is dropped. The pose is held first, so that a state without clips
// has something to show.
void Animator::enter(int state) {
    holdPose();
    current_ = Playback{state, 0.0};
    previous_ = Playback{};
    fadeSeconds_ = 0.0;
    fadeElapsed_ = 0.0;
}

void Animator::crossFade(std::string_view state, float normalizedTransition, int layer) {
    if (!enabled()) return;
    // Only layer 0 has states; a request for another layer is recorded as an unknown state and
    // changes nothing.
    const int target = layer == 0 ? findState(state) : -1;
    if (target < 0) {
        recordUnknown(state);
        return;
    }
    // The transition is a fraction of the target's length: 0.25 into a 2 s state fades for 0.5 s.
    const double seconds =
        static_cast<double>(normalizedTransition) * static_cast<double>(states[static_cast<std::size_t>(target)].length);
    // With no duration, or no current state to fade from, the target is entered directly. This
    // also covers a target of zero length.
    if (seconds <= 0.0 || current_.state < 0) {
        enter(target);
        return;
    }
    // The play-through that shows most fades out; a fade interrupted early keeps its source.
    const bool keepSource = isFading() && fadeWeight() < 0.5f;
    // The source of the new fade may have no clips; the pose captured here then stands in for it.
    holdPose();
    // Interrupted at weight 0.3, the old source still shows 70 %, so it stays the source and the
    // barely visible target is dropped. At 0.6 the former target becomes the source.
    if (!keepSource) previous_ = current_;
    current_ = Playback{target, 0.0};
    fadeSeconds_ = seconds;
    fadeElapsed_ = 0.0;
}

void Animator::play(std::string_view state) {
    crossFade(state, 0.0f);
}

std::string_view Animator::currentState() const {
    return current_.state < 0 ? std::string_view() : std::string_view(states[static_cast<std::size_t>(current_.state)].name);
}

std::string_view Animator::previousState() const {
    return previous_.state < 0 ? std::string_view()
                               : std::string_view(states[static_cast<std::size_t>(previous_.state)].name);
}

float Animator::fadeWeight() const {
    // Without a fade the current state counts in full.
    if (!isFading() || fadeSeconds_ <= 0.0) return 1.0f;
    return static_cast<float>(std::min(fadeElapsed_ / fadeSeconds_, 1.0));
}

// ---- Lifecycle

void Animator::awake() {
    declareParameters();
}

void Animator::start() {
    declareParameters();
    bindClips();
    // A state started before `start` ran is kept; the default state applies only when nothing
    // plays yet.
    if (current_.state >= 0 || states.empty()) return;
    int entry = 0;
    if (!defaultState.empty()) {
        entry = findState(defaultState);
        // An unknown default is recorded, then the first state is used, so playback begins anyway.
        if (entry < 0) {
            recordUnknown(defaultState);
            entry = 0;
        }
    }
    enter(entry);
}

void Animator::update() {
    const double dt = scene().time().deltaTime();
    // Seconds run on past the state's length; wrapping or holding is decided per clip in
    // `clipTimeAt`.
    if (current_.state >= 0) current_.seconds += dt;
    if (isFading()) {
        previous_.seconds += dt;
        fadeElapsed_ += dt;
        // The tolerance ends a fade whose summed steps fall just short through rounding: ten steps
        // of 0.1 add up to slightly less than 1.0.
        if (fadeElapsed_ + kTimeEpsilon >= fadeSeconds_) {
            previous_ = Playback{};
            fadeSeconds_ = 0.0;
            fadeElapsed_ = 0.0;
        }
    }
    // Written after the fade bookkeeping, so the frame that ends a fade already shows the pure
    // target pose.
    writePose();
}

// ---- Clips

void Animator::Pose::resize(std::size_t n) {
    // Any earlier contents are replaced, here by the identity pose.
    position.assign(n, Vec3(0.0f));
    rotation.assign(n, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    scale.assign(n, Vec3(1.0f));
}

// Returns an index so that sampling needs no name search. Indices stay valid because parameters
// are only appended, never removed. An undeclared name is added at 0, and an empty one gives -1,
// meaning no parameter.
int Animator::floatIndex(std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < floatValues_.size(); ++i)
        if (floatValues_[i].name == name) return static_cast<int>(i);
    floatValues_.push_back(FloatParameter{std::string(name), 0.0f});
    return static_cast<int>(floatValues_.size() - 1);
}

// Resolves a clip's tracks to channels and returns its index in `bound_`, or -1 when the set lacks
// it. A clip used by several states is bound once.
int Animator::bindClip(const ClipSet& set, std::string_view name) {
    const Clip* clip = set.find(name);
    if (!clip) {
        scene().log().write("Animator on " + gameObject().name() + ": clip set \"" + set.name + "\" has no clip \"" +
                            std::string(name) + "\"");
        return -1;
    }
    for (std::size_t i = 0; i < bound_.size(); ++i)
        if (bound_[i].clip == clip) return static_cast<int>(i);
    BoundClip b;
    b.clip = clip;
    for (const ClipTrack& track : clip->tracks) {
        Transform* target = &transform();
        std::size_t from = 0;
        // Walks the path one name at a time. For "bogie/wheel" the first step finds "bogie" and
        // sets `from` to 6; the second finds "wheel" and sets it to 12, past the length of 11,
        // which ends the loop.
        while (target && from <= track.path.size()) {
            const std::size_t slash = std::min(track.path.find('/', from), track.path.size());
            target = target->find(std::string_view(track.path).substr(from, slash - from));
            from = slash + 1;
        }
        if (!target) {
            scene().log().write("Animator on " + gameObject().name() + ": clip \"" + clip->name +
                                "\" names no object \"" + track.path + "\"");
            // Only this track is dropped; the clip's other tracks still play.
            continue;
        }
        // Looks for a channel that another track or clip has already made for this object, so two
        // clips moving it share one rest pose.
        std::size_t c = 0;
        while (c < channels_.size() && channels_[c].target.get() != target) ++c;
        if (c == channels_.size()) {
            Channel channel;
            channel.target = target;
            // The rest pose is whatever the object has when first bound, so binding must come
            // before any clip pose is written.
            channel.restPosition = target->localPosition();
            channel.restRotation = target->localRotation();
            channel.restScale = target->localScale();
            channel.pivot = set.pivotOf(track.path);
            channels_.push_back(channel);
        }
        Channel& channel = channels_[c];
        // Turning about a pivot away from the origin also moves the object, so a rotation track
        // alone can require the position to be written.
        channel.position = channel.position || !track.position.empty() ||
                           (!track.rotation.empty() && channel.pivot != Vec3(0.0f));
        channel.rotation = channel.rotation || !track.rotation.empty();
        channel.scale = channel.scale || !track.scale.empty();
        if (b.trackOf.size() <= c) b.trackOf.resize(c + 1, nullptr);
        // A borrowed pointer into the clip set, which must outlive this animator's use of it. A
        // null entry means that the clip has no track for the channel.
        b.trackOf[c] = &track;
    }
    bound_.push_back(std::move(b));
    return static_cast<int>(bound_.size() - 1);
}

void Animator::bindClips() {
    // A filled `boundStates_` marks the work as done, so a second call does nothing.
    if (clipSet.empty() || !boundStates_.empty()) return;
    ClipLibrary* library = scene().findService<ClipLibrary>();
    const ClipSet* set = library ? library->find(clipSet) : nullptr;
    if (!set) {
        std::string why = library ? "" : ": this scene has no clip library";
        if (library)
            for (const std::string& e : library->errorsOf(clipSet)) why += "\n  " + e;
        scene().log().write("Animator on " + gameObject().name() + ": cannot use clip set \"" + clipSet + "\"" + why);
        // Leaves `boundStates_` and the channels empty, which makes `hasClips` false for each
        // state and `writePose` return early.
        return;
    }
    boundStates_.resize(states.size());
    for (std::size_t s = 0; s < states.size(); ++s) {
        const AnimatorState& state = states[s];
        BoundState& b = boundStates_[s];
        for (const std::string& name : state.clips)
            if (const int i = bindClip(*set, name); i >= 0) b.clips.push_back(i);
        b.pickBy = floatIndex(state.pickBy);
        if (!state.add.empty()) b.add = bindClip(*set, state.add);
        b.addBy = floatIndex(state.addBy);
        // `samplePose` divides by this value, so 0 is replaced by 1.
        b.addFull = state.addFull == 0.0f ? 1.0f : state.addFull;
    }
    // Clips bound early have no entries for the channels found after them.
    for (BoundClip& b : bound_) b.trackOf.resize(channels_.size(), nullptr);
    // The channel count is final only now. `holdPose` indexes `heldPose_` by channel, so this must
    // precede the first `enter` that follows binding.
    currentPose_.resize(channels_.size());
    previousPose_.resize(channels_.size());
    heldPose_.resize(channels_.size());
}

// The range test covers both "no state" and a clip set that could not be bound.
bool Animator::hasClips(int state) const {
    return state >= 0 && static_cast<std::size_t>(state) < boundStates_.size() &&
           !boundStates_[static_cast<std::size_t>(state)].clips.empty();
}

// Seconds into `clip` at `seconds` of a play-through of `stateLength`: the clip is stretched
// to the state, wraps when it loops and holds its end when it does not.
static float clipTimeAt(const Clip& clip, double seconds, float stateLength) {
    // With a 4 s clip in a 2 s state, 3 s in gives phase 1.5: a looping clip wraps to 0.5 and is
    // read at 2 s, the other stops at 1.0 and is read at 4 s. A state without length gives phase
    // 1, the end of a clip that holds and the start of one that loops.
    double phase = stateLength > 0.0f ? seconds / static_cast<double>(stateLength) : 1.0;
    phase = clip.loop ? phase - std::floor(phase) : std::min(phase, 1.0);
    return static_cast<float>(phase * static_cast<double>(clip.length));
}

// Adds `weight` × the clip's pose at `seconds` into `out`; unkeyed properties give the rest pose.
void Animator::addClip(const BoundClip& b, double seconds, float stateLength, float weight, Pose& out) const {
    // Only accumulates: the caller clears `out` beforehand and normalises the rotations
    // afterwards. For the first clip the rotation sum is zero, so the hemisphere test leaves its
    // sign alone.
    const Clip& clip = *b.clip;
    const float time = clipTimeAt(clip, seconds, stateLength);
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const Channel& ch = channels_[c];
        const ClipTrack* t = b.trackOf[c];
        const bool keysPosition = t && !t->position.empty();
        const bool keysRotation = t && !t->rotation.empty();
        const bool keysScale = t && !t->scale.empty();
        const Vec3 p = keysPosition ? sampleKeys(t->position, time, clip.length, clip.loop, clip.interpolation)
                                    : ch.restPosition;
        Quat q = keysRotation ? sampleKeys(t->rotation, time, clip.length, clip.loop, clip.interpolation)
                              : ch.restRotation;
        const Vec3 s =
            keysScale ? sampleKeys(t->scale, time, clip.length, clip.loop, clip.interpolation) : ch.restScale;
        // Rotations blend in one hemisphere, or a mix of two near ones would swing the long way.
        if (glm::dot(out.rotation[c], q) < 0.0f) q = -q;
        out.position[c] += p * weight;
        out.rotation[c] += q * weight;
        out.scale[c] += s * weight;
    }
}

void Animator::samplePose(const Playback& p, Pose& out) const {
    // A state without clips contributes the held pose, so fades to or from it still have two poses
    // to mix.
    if (!hasClips(p.state)) {
        out = heldPose_;
        return;
    }
    const BoundState& b = boundStates_[static_cast<std::size_t>(p.state)];
    const float length = states[static_cast<std::size_t>(p.state)].length;
    // Cleared to zero, not to identity, because `addClip` sums weighted poses into it.
    std::fill(out.position.begin(), out.position.end(), Vec3(0.0f));
    std::fill(out.rotation.begin(), out.rotation.end(), Quat(0.0f, 0.0f, 0.0f, 0.0f));
    std::fill(out.scale.begin(), out.scale.end(), Vec3(0.0f));
    const float last = static_cast<float>(b.clips.size() - 1);
    // The parameter is a position along the clip list. With three clips it is clamped to 0 to 2;
    // 1.25 gives clip 1 a weight of 0.75 and clip 2 a weight of 0.25. At the top end `between` is
    // 0, so no clip past the last is read.
    const float pick = b.pickBy >= 0 ? std::clamp(floatValues_[static_cast<std::size_t>(b.pickBy)].value, 0.0f, last)
                                     : 0.0f;
    const std::size_t lower = static_cast<std::size_t>(std::floor(pick));
    const float between = pick - static_cast<float>(lower);
    addClip(bound_[static_cast<std::size_t>(b.clips[lower])], p.seconds, length, 1.0f - between, out);
    if (between > 0.0f)
        addClip(bound_[static_cast<std::size_t>(b.clips[lower + 1])], p.seconds, length, between, out);
    // A weighted sum of unit rotations is generally shorter than unit length.
    for (Quat& q : out.rotation) q = glm::normalize(q);
    // The added clip needs both a bound clip and a parameter to drive it.
    if (b.add < 0 || b.addBy < 0) return;
    // Beyond full the clip would swing past the pose it was made for.
    const float amount = std::clamp(floatValues_[static_cast<std::size_t>(b.addBy)].value / b.addFull, -1.0f, 1.0f);
    if (amount == 0.0f) return;
    const BoundClip& added = bound_[static_cast<std::size_t>(b.add)];
    const Clip& clip = *added.clip;
    const float time = clipTimeAt(clip, p.seconds, length);
    // Adds the clip's difference from the rest pose, scaled by `amount`, and leaves unkeyed
    // properties as they are. A negative amount applies the difference in reverse.
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const ClipTrack* t = added.trackOf[c];
        if (!t) continue;
        const Channel& ch = channels_[c];
        if (!t->position.empty())
            out.position[c] +=
                (sampleKeys(t->position, time, clip.length, clip.loop, clip.interpolation) - ch.restPosition) * amount;
        if (!t->rotation.empty()) {
            const Quat q = sampleKeys(t->rotation, time, clip.length, clip.loop, clip.interpolation);
            // The turn away from rest is raised to `amount`, so 0.5 gives half its angle, and is
            // applied on the left, in the parent's axes.
            out.rotation[c] = glm::normalize(quatPower(q * glm::inverse(ch.restRotation), amount) * out.rotation[c]);
        }
        if (!t->scale.empty())
            out.scale[c] +=
                (sampleKeys(t->scale, time, clip.length, clip.loop, clip.interpolation) - ch.restScale) * amount;
    }
}

// The pose the objects have now, as the clips would write it (pivots taken out).
void Animator::holdPose() {
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const Channel& ch = channels_[c];
        const Transform* t = ch.target.get();
        if (!t) continue;
        heldPose_.rotation[c] = t->localRotation();
        heldPose_.scale[c] = t->localScale();
        // Reverses the pivot shift of `writePose`, so that writing the held pose back leaves the
        // object where it is.
        heldPose_.position[c] =
            t->localPosition() - ch.restRotation * ch.pivot + t->localRotation() * ch.pivot;
    }
}

void Animator::writePose() {
    if (channels_.empty()) return;
    const bool fading = isFading();
    if (!fading && !hasClips(current_.state)) return;  // a state without clips holds the pose
    samplePose(current_, currentPose_);
    if (fading) {
        samplePose(previous_, previousPose_);
        // At weight 0 the previous pose shows alone, at 1 the current one. The mix overwrites
        // `currentPose_`, the buffer written out below.
        const float w = fadeWeight();
        for (std::size_t c = 0; c < channels_.size(); ++c) {
            currentPose_.position[c] = previousPose_.position[c] + (currentPose_.position[c] - previousPose_.position[c]) * w;
            currentPose_.rotation[c] = slerpClamped(previousPose_.rotation[c], currentPose_.rotation[c], w);
            currentPose_.scale[c] = previousPose_.scale[c] + (currentPose_.scale[c] - previousPose_.scale[c]) * w;
        }
    }
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const Channel& ch = channels_[c];
        Transform* t = ch.target.get();
        if (!t) continue;
        // Properties that no bound clip animates keep the object's present value, so other code
        // can drive them.
        const Quat& q = ch.rotation ? currentPose_.rotation[c] : t->localRotation();
        // Turning about the pivot: the rest pose keeps its place, other rotations swing round it.
        const Vec3 p = ch.position ? currentPose_.position[c] + ch.restRotation * ch.pivot - q * ch.pivot : t->localPosition();
        t->setLocalPose(p, ch.rotation ? glm::normalize(q) : q, ch.scale ? currentPose_.scale[c] : t->localScale());
    }
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("defaultState", &Animator::defaultState);
    t.field("bools", &Animator::bools);
    t.field("floats", &Animator::floats);
    t.field("clipSet", &Animator::clipSet);
}

// Makes the type known to scenes and attaches the asset checks: an Animator entry is checked
// against its clips, and each clip set file is read to collect its errors.
void registerAnimTypes(ComponentTypes& types) {
    types.add<Animator>("Animator").checkAssets = &checkAnimatorClips;
    types.addAssetKind({"clip set", kClipFolder, {".json"}, [](const AssetFile& file, std::vector<std::string>& errors) {
                            readClipSetFile(file.path, errors);
                        }});
}

}  // namespace railhop
