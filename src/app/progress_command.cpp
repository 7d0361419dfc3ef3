/*
 * Runs show, set or reset on the saved progress and turns each outcome into an exit code.
 * runProgressCommand checks which arguments were given and passes them to one action. Each action
 * opens the store through openForTool and stops when that returns null. set checks the key and the
 * value before opening, so a mistyped command never touches the store. Both writing actions call
 * sync before they report success on out.
 */
#include "app/progress_command.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <optional>
#include <ostream>
#include <variant>

#include "flow/progress_keys.h"
#include "platform/prefs/pref_store.h"
#include "platform/textio/number_text.h"

namespace railhop {

namespace {

constexpr int kOk = 0;
constexpr int kStoreError = 1;
constexpr int kBadUsage = 2;

// The whole text must be the number: no spaces, signs other than '-', or trailing junk.
std::optional<std::variant<std::int64_t, float>> parseValue(const std::string& text, PrefType type) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (type == PrefType::Int) {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(first, last, v);
        // For an Int key "12.5" stops at the point, so end is not last and the text is refused. A
        // number too large for 64 bits fails through ec.
        if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
        return v;
    }
    float v = 0;
    auto [end, ec] = readFloatingText(first, last, v);
    // The isfinite test keeps infinity and NaN out of the store even if the parser accepts their
    // spelling.
    if (ec != std::errc() || end != last || text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void printValue(std::ostream& out, const std::variant<std::int64_t, float>& value) {
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
        out << *i;
        return;
    }
    // Shortest text that reads back as the same float.
    char buffer[32];
    auto [end, ec] = writeFloatingText(buffer, buffer + sizeof buffer, std::get<float>(value));
    // The buffer has no terminating zero, so the length comes from end. On a failed write nothing
    // is printed.
    out.write(buffer, ec == std::errc() ? end - buffer : 0);
}

// Gives the caller sole ownership of an open store, or null once the reason is on err. The actions
// turn null into kStoreError before reading or changing anything.
std::unique_ptr<PrefStore> openForTool(const std::string& saveDir, std::ostream& err) {
    auto store = PrefStore::open(saveDir.empty() ? defaultSaveDir() : saveDir, err);
    if (!store->persistent()) {
        err << "the saved progress cannot be used; nothing was done\n";
        return nullptr;
    }
    return store;
}

int show(const std::string& saveDir, std::ostream& out, std::ostream& err) {
    auto store = openForTool(saveDir, err);
    if (!store) return kStoreError;
    // Listing rather than typed reads: a row with an unexpected type is shown, not asserted on.
    const std::vector<PrefEntry> entries = store->entries();
    // Walks the key table rather than the stored rows, so the lines keep the same order and number
    // whatever is stored, and a stored key outside the table is not listed. found points into
    // entries, which outlives the loop.
    for (const SavedKey& saved : savedKeys()) {
        out << saved.key << ' ';
        const PrefEntry* found = nullptr;
        for (const PrefEntry& entry : entries)
            if (entry.key == saved.key) found = &entry;
        if (found)
            printValue(out, found->value);
        else
            out << "absent";
        out << '\n';
    }
    return kOk;
}

int set(const std::string& key, const std::string& text, const std::string& saveDir, std::ostream& out,
        std::ostream& err) {
    const SavedKey* saved = findSavedKey(key);
    if (!saved) {
        err << "unknown key \"" << key << "\" (see `railhop progress show`)\n";
        return kBadUsage;
    }
    // The type comes from the table, not from the look of the text: "5" for a float key is parsed
    // as a float. For Int keys other than keys::Money the value must also fit an int, so
    // 2147483648 is refused there but accepted for the balance. Testing value first keeps an empty
    // optional from being read.
    const auto value = parseValue(text, saved->type);
    // Only the balance is wider than a 32-bit int in the game.
    const bool tooWide = value && saved->type == PrefType::Int && key != keys::Money &&
                         (std::get<std::int64_t>(*value) < INT_MIN || std::get<std::int64_t>(*value) > INT_MAX);
    if (!value || tooWide) {
        err << "\"" << text << "\" is not " << (saved->type == PrefType::Int ? "an " : "a ")
            << prefTypeName(saved->type) << " (key " << key << ")\n";
        return kBadUsage;
    }
    auto store = openForTool(saveDir, err);
    if (!store) return kStoreError;
    // A row of the other type is damage the write repairs; say so, as the game would.
    for (const PrefEntry& entry : store->entries()) {
        // The stored type has to be compared before the write replaces the row. A mismatch is only
        // reported and does not stop the command.
        if (entry.key == key && entry.type() != saved->type)
            err << key << " was stored as " << prefTypeName(entry.type()) << " in "
                << store->path() << "; saving it as " << prefTypeName(saved->type) << '\n';
    }
    // The type that picks the setter is the one parseValue was given, so std::get finds the
    // alternative it asks for.
    const bool written = saved->type == PrefType::Int ? store->setInt64(key, std::get<std::int64_t>(*value))
                                                     : store->setFloat(key, std::get<float>(*value));
    if (!written) {
        err << key << " was not saved; " << store->path() << " keeps its old value\n";
        return kStoreError;
    }
    store->sync();
    out << key << ' ';
    // Prints the parsed value, not the typed text, so "007" for an Int key comes out as 7.
    printValue(out, *value);
    out << '\n';
    return kOk;
}

int reset(const std::string& saveDir, std::ostream& out, std::ostream& err) {
    auto store = openForTool(saveDir, err);
    if (!store) return kStoreError;
    if (!store->clear()) {
        err << "nothing was cleared; " << store->path() << " keeps every key\n";
        return kStoreError;
    }
    store->sync();
    out << "saved progress cleared: " << store->path() << '\n';
    return kOk;
}

}  // namespace

int runProgressCommand(const std::string& action, const std::string& key, const std::string& value,
                       const std::string& saveDir, std::ostream& out, std::ostream& err) {
    if (action == "set") {
        // An empty string counts as not given, so a key with the value "" is refused here as well.
        if (key.empty() || value.empty()) {
            err << "progress set needs a key and a value: railhop progress set KEY VALUE\n";
            return kBadUsage;
        }
        return set(key, value, saveDir, out, err);
    }
    if (action == "show" || action == "reset") {
        // Extra words are an error rather than ignored, so a mistaken "reset KEY" does not clear
        // the whole store.
        if (!key.empty() || !value.empty()) {
            err << "progress " << action << " takes no key or value\n";
            return kBadUsage;
        }
        return action == "show" ? show(saveDir, out, err) : reset(saveDir, out, err);
    }
    if (action.empty())
        err << "progress needs an action: show, set KEY VALUE or reset\n";
    else
        err << "progress has no action \"" << action << "\": the actions are show, set KEY VALUE and reset\n";
    return kBadUsage;
}

}  // namespace railhop
