/*
 * Loads the shared named materials and answers lookups by name. read() has to run first: it checks
 * each entry's keys and values with the same codecs that component fields use, and stores the
 * materials only when every entry passes. find() then looks a name up in that stored object, and
 * problem() turns a failed lookup into a message listing what is available. Errors are collected
 * in the caller's list.
 */
#include "platform/scene_io/palette.h"

#include <filesystem>

#include "platform/core/types.h"
#include "platform/scene_io/document.h"

namespace railhop::scene_io {

namespace {

// Palette entries are checked with the core colour and bool codecs; nothing here names objects.
class EntryChecker final : public FieldChecker {
public:
    EntryChecker(std::string where, std::vector<std::string>& errors) : where_(std::move(where)), errors_(errors) {}
    void error(const std::string& message) override { errors_.push_back(where_ + path() + ": " + message); }
    bool hasObject(std::string_view) const override { return false; }
    bool hasComponent(std::string_view, const std::type_index&, std::string_view) const override { return false; }
    bool hasTemplate(std::string_view) const override { return false; }
    const ComponentTypes& types() const override { return empty_; }

private:
    std::string where_;
    std::vector<std::string>& errors_;
    ComponentTypes empty_;
};

}  // namespace

std::string Palette::pathFor(const std::string& templatesDir) {
    std::filesystem::path dir(templatesDir);
    // Without this step parent_path() would strip only the trailing slash and yield
    // "assets/templates/palette.json" instead of "assets/palette.json".
    if (!dir.has_filename()) dir = dir.parent_path();  // "assets/templates/"
    return (dir.parent_path() / "palette.json").string();
}

void Palette::read(const std::string& path, std::vector<std::string>& errors) {
    path_ = path;
    present_ = std::filesystem::exists(path);
    // Starts as an empty object so that find() and problem() work after any early return below,
    // and a second read() drops the old entries.
    root_ = Json::object();
    if (!present_) return;
    Json file;
    if (!readJsonFile(path, file, errors)) return;
    const auto materials = file.is_object() ? file.find("materials") : file.end();
    if (!file.is_object() || materials == file.end() || !materials->is_object()) {
        errors.push_back(path + ": expected {\"materials\": {\"name\": {\"color\": ..., \"emissive\": ...}, ...}}");
        return;
    }
    for (const auto& [key, value] : file.items())
        if (key != "materials") errors.push_back(path + ": unknown key " + inQuotes(key));
    // Counts errors from the entries alone: an unknown top-level key, reported just above, does
    // not keep good materials from being stored.
    const std::size_t before = errors.size();
    for (const auto& [name, entry] : materials->items()) {
        const std::string where = path + ": material " + inQuotes(name) + ": ";
        if (!entry.is_object()) {
            errors.push_back(where + "expected {\"color\": ..., \"emissive\": ...}, got " + entry.dump());
            continue;
        }
        EntryChecker checker(where, errors);
        for (const auto& [key, value] : entry.items()) {
            checker.push(key);
            if (key == "color")
                FieldCodec<Color>::check(value, checker);
            else if (key == "emissive")
                FieldCodec<bool>::check(value, checker);
            else
                checker.error("unknown key (a palette material has \"color\" and \"emissive\")");
            checker.pop();
        }
    }
    // All or nothing: one bad entry leaves root_ empty, so no material is found until the file is
    // corrected.
    if (errors.size() == before) root_ = *materials;
}

const Json* Palette::find(std::string_view name) const {
    const auto it = root_.find(std::string(name));
    // The pointer leads into root_, so it holds only until the next read() or the palette's end.
    return it == root_.end() ? nullptr : &*it;
}

std::string Palette::problem(std::string_view name) const {
    if (find(name)) return {};
    if (!present_) return "unknown palette material " + inQuotes(name) + " (there is no palette file " + path_ + ")";
    std::string names;
    for (const auto& [key, value] : root_.items()) names += (names.empty() ? "" : ", ") + key;
    return "unknown palette material " + inQuotes(name) + " (" + path_ + " has " +
           (names.empty() ? std::string("none") : names) + ")";
}

}  // namespace railhop::scene_io
