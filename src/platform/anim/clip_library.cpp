/*
 * Caches clip sets by name, storing the outcome of each first read, failed or not, beside its
 * error messages.
 */
#include "platform/anim/clip_library.h"

namespace railhop {

const ClipSet* ClipLibrary::find(std::string_view name) {
    if (auto it = sets_.find(name); it != sets_.end()) return it->second.set.get();
    Entry entry;
    if (folder_.empty()) {
        entry.errors.push_back("clip set \"" + std::string(name) + "\": no clip folder was given to this run");
    } else if (std::optional<ClipSet> set = readClipSetFile(folder_ + "/" + std::string(name) + ".json", entry.errors)) {
        entry.set = std::make_unique<ClipSet>(std::move(*set));
    }
    return sets_.emplace(std::string(name), std::move(entry)).first->second.set.get();
}

const std::vector<std::string>& ClipLibrary::errorsOf(std::string_view name) const {
    // A static empty list gives the returned reference something that outlives the call.
    static const std::vector<std::string> none;
    const auto it = sets_.find(name);
    return it == sets_.end() ? none : it->second.errors;
}

void ClipLibrary::add(ClipSet set) {
    std::string name = set.name;
    Entry& entry = sets_[name];
    entry.errors.clear();
    // Destroys the set held before, so pointers that find gave out for this name dangle after a
    // replacement.
    entry.set = std::make_unique<ClipSet>(std::move(set));
}

}  // namespace railhop
