#pragma once
// The clip sets animators play, by name: NAME is the file DIR/NAME.json, read and checked
// the first time an animator asks for it, and kept for the scene's lifetime (later scene
// loads reuse it). Tests may add sets made in code.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/core/service.h"

namespace railhop {

class ClipLibrary : public Service {
public:
    /// `folder`: where the clip-set files are (assets/animations); empty: only added sets.
    explicit ClipLibrary(std::string folder) : folder_(std::move(folder)) {}

    /// The set `name`, read on the first ask; null when it cannot be read or has problems
    /// (each problem is in errorsOf(name), and asking again does not read the file again).
    const ClipSet* find(std::string_view name);
    /// Problems found reading set `name` (empty when it is sound or was never asked for).
    const std::vector<std::string>& errorsOf(std::string_view name) const;
    /// Makes `set` the set of its name (replacing one read before).
    void add(ClipSet set);

    const std::string& folder() const { return folder_; }

private:
    struct Entry {
        std::unique_ptr<ClipSet> set;  // null: the file could not be used
        std::vector<std::string> errors;
    };
    std::string folder_;
    std::map<std::string, Entry, std::less<>> sets_;
};

}  // namespace railhop
