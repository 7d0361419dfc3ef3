/*
 * Checks one animator entry against its clip set and hands what it finds to check.error, going on
 * after most problems so that one run lists many. An entry without a clip set is only searched for
 * states that ask for clips. Otherwise the file is read first, and the rules run only if that gave
 * a set. Each state is checked by itself, which also collects the clips in use; the object paths
 * are looked up last, because they depend on that collection.
 */
#include "platform/anim/animator_check.h"

#include <algorithm>
#include <set>

#include "platform/anim/clip.h"
#include "platform/core/types.h"

namespace railhop {

namespace {


template <class T>
T valueOr(const Json& record, const char* key, T fallback) {
    // Only a missing key gives the fallback. A value that is present must convert to T, or get
    // throws.
    const auto it = record.find(key);
    return it == record.end() ? fallback : it->get<T>();
}

// A clip-set name is a file in the clip folder, never a path out of it.
bool isPlainName(const std::string& name) {
    // The dot test refuses ".." as well as hidden files; the separator test refuses "a/b" and
    // "a\b".
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos;
}

// Holds references to the check and the set, and used_ points into the set's clips, so both must
// outlive this object and the set must not change meanwhile. Call state() for every state before
// objects().
class ClipRules {
public:
    ClipRules(const ComponentAssetCheck& check, const ClipSet& set, std::vector<std::string> floats)
        : check_(check), set_(set), floats_(std::move(floats)) {}

    void state(const Json& record) {
        const std::string at = "state " + inQuotes(valueOr<std::string>(record, "name", ""));
        // The fallbacks here repeat the member defaults of AnimatorState; change both together.
        const bool loops = valueOr<bool>(record, "loop", true);
        const auto clips = valueOr<std::vector<std::string>>(record, "clips", {});
        for (const std::string& name : clips)
            if (const Clip* clip = clipNamed(at, name); clip && clip->loop != loops)
                check_.error(at + (loops ? " loops but its clip " + inQuotes(name) + " plays once"
                                         : " plays once but its clip " + inQuotes(name) + " loops"));
        const std::string pickBy = valueOr<std::string>(record, "pickBy", "");
        // A single clip needs no picker, so pickBy may then stay empty.
        if (clips.size() > 1 && pickBy.empty())
            check_.error(at + ": " + std::to_string(clips.size()) + " clips need \"pickBy\", the float that picks one");
        declared(at, "pickBy", pickBy);
        const std::string add = valueOr<std::string>(record, "add", "");
        const std::string addBy = valueOr<std::string>(record, "addBy", "");
        if (!add.empty()) {
            clipNamed(at, add);
            if (addBy.empty()) check_.error(at + ": \"add\" needs \"addBy\", the float that scales it");
            if (valueOr<double>(record, "addFull", 1.0) == 0.0) check_.error(at + ": \"addFull\" must not be 0");
        }
        // Outside the block above on purpose of the rule: an addBy given without add must still
        // name a declared float.
        declared(at, "addBy", addBy);
    }

    // Every object the used clips move must exist; each missing one is named once.
    void objects() {
        std::set<std::string> missing;
        // Only clips that some state names are searched, so an unused clip may move objects this
        // animator lacks. Pivots are all checked, used or not, and share the missing set, so a
        // path already reported for a track is not reported again.
        for (const Clip* clip : used_)
            for (const ClipTrack& track : clip->tracks)
                if (!check_.hasDescendant(track.path) && missing.insert(track.path).second)
                    check_.error("clip set " + inQuotes(set_.name) + ": clip " + inQuotes(clip->name) + ": track " +
                                 inQuotes(track.path) + ": no object of that path below this one");
        for (const ClipPivot& pivot : set_.pivots)
            if (!check_.hasDescendant(pivot.path) && missing.insert(pivot.path).second)
                check_.error("clip set " + inQuotes(set_.name) + ": pivot " + inQuotes(pivot.path) +
                             ": no object of that path below this one");
    }

private:
    const Clip* clipNamed(const std::string& at, const std::string& name) {
        const Clip* clip = set_.find(name);
        if (!clip) {
            check_.error(at + ": clip set " + inQuotes(set_.name) + " has no clip " + inQuotes(name));
            return nullptr;
        }
        // Several states may share a clip; it is kept once, in order of first use, which is also
        // the order of the messages.
        if (std::find(used_.begin(), used_.end(), clip) == used_.end()) used_.push_back(clip);
        return clip;
    }

    void declared(const std::string& at, const char* field, const std::string& parameter) {
        if (!parameter.empty() && std::find(floats_.begin(), floats_.end(), parameter) == floats_.end())
            check_.error(at + ": " + inQuotes(field) + " names " + inQuotes(parameter) + ", which is not one of \"floats\"");
    }

    const ComponentAssetCheck& check_;
    const ClipSet& set_;
    std::vector<std::string> floats_;
    std::vector<const Clip*> used_;
};

}  // namespace

void checkAnimatorClips(const ComponentAssetCheck& check) {
    const Json& entry = check.entry;
    // A named local, so that the reference below can bind to either list without a copy.
    const Json noStates = Json::array();
    const auto statesIt = entry.find("states");
    const Json& states = statesIt == entry.end() ? noStates : *statesIt;
    const std::string clipSet = valueOr<std::string>(entry, "clipSet", "");
    if (clipSet.empty()) {
        for (const Json& state : states)
            if (!valueOr<std::vector<std::string>>(state, "clips", {}).empty() || state.contains("add"))
                check.error("state " + inQuotes(valueOr<std::string>(state, "name", "")) +
                            " plays clips but the animator has no \"clipSet\"");
        return;
    }
    if (!isPlainName(clipSet)) {
        check.error("\"clipSet\" must be the name of a file in " + std::string(kClipFolder) + "/, got " + inQuotes(clipSet));
        return;
    }
    std::vector<std::string> problems;
    const std::optional<ClipSet> set =
        readClipSetFile(check.assetsDir + "/" + kClipFolder + "/" + clipSet + ".json", problems);
    // Messages and a set can come together: a duplicate key is reported but does not by itself
    // withhold the set, so the rules below still run.
    for (const std::string& p : problems) check.error("clip set " + inQuotes(clipSet) + ": " + p);
    if (!set) return;
    ClipRules rules(check, *set, valueOr<std::vector<std::string>>(entry, "floats", {}));
    for (const Json& state : states) rules.state(state);
    rules.objects();
}

}  // namespace railhop
