/*
 * Keeps a few on/off switches as a typed copy for quick reads and as a JSON object that mirrors
 * the file. Opening fills both from disk; a change updates both, rewrites the whole file and then
 * calls the listeners. An empty path_ marks memory-only mode, in which write() reports success
 * without touching the disk.
 */
#include "platform/prefs/settings.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/core/types.h"
#include "platform/textio/text_file.h"

namespace railhop {
namespace fs = std::filesystem;
namespace {

bool SettingValues::* member(Setting setting) {
    switch (setting) {
        case Setting::music: return &SettingValues::music;
        case Setting::vibration: return &SettingValues::vibration;
        case Setting::soundEffects: break;
    }
    return &SettingValues::soundEffects;
}

// What is wrong with the file's text as our settings; empty when nothing is. Fills `values`.
std::string readSettings(const std::string& text, Json& file, SettingValues& values) {
    // With exceptions off, bad text yields a discarded value instead of a throw, so damage comes
    // back as a reason.
    file = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (file.is_discarded()) return "not JSON";
    if (!file.is_object()) return "not a JSON object";
    for (const EnumName<Setting>& s : EnumNames<Setting>::list) {
        const auto it = file.find(std::string(s.name));
        if (it == file.end()) continue;
        if (!it->is_boolean()) return inQuotes(s.name) + " is " + it->dump() + ", not true or false";
        values.*member(s.value) = it->get<bool>();
    }
    return {};
}

// Looks at the link itself, so a dangling symlink counts as existing and its name is not taken as
// free.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::unique_ptr<Settings> Settings::inMemory(std::ostream& err) {
    return std::unique_ptr<Settings>(new Settings(std::string(), err));
}

std::unique_ptr<Settings> Settings::open(const std::string& dir, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string path = (fs::path(dir) / kFileName).string();
    std::unique_ptr<Settings> settings(new Settings(path, err));
    if (!exists(path)) return settings;

    std::string text, why;
    if (readTextFile(path, text, why, kMaxFileBytes)) why = readSettings(text, settings->file_, settings->values_);
    if (why.empty()) return settings;

    // Damaged: aside with its content untouched, and a fresh start on the defaults.
    settings->values_ = SettingValues();
    // Both copies are reset because readSettings may stop halfway: {"music": false, "vibration":
    // 3} has already turned music off. file_ must be an object again for set() to assign by key.
    settings->file_ = Json::object();
    std::string target;
    // Takes the first free number: with damaged-1 and damaged-2 present, the file becomes
    // damaged-3.
    for (int n = 1;; ++n) {
        target = path + ".damaged-" + std::to_string(n);
        if (!exists(target)) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
        err << "settings: " << path << " could not be read (" << why << ") nor moved aside (" << ec.message()
            << "); the defaults are used and kept in memory only for this run\n";
        // Without a path, later changes cannot overwrite the file that stayed in place.
        settings->path_.clear();
        return settings;
    }
    err << "settings: " << path << " could not be read (" << why << "); moved it to " << target
        << " and started on the defaults\n";
    return settings;
}

bool Settings::isOn(Setting setting) const { return values_.*member(setting); }

bool Settings::set(Setting setting, bool on) {
    bool& value = values_.*member(setting);
    if (value == on) return true;
    value = on;
    // Only the changed switch is added: after a fresh start, turning music off writes {"music":
    // false}.
    file_[std::string(EnumText<Setting>::nameOf(setting))] = on;
    const bool written = write();
    // Runs even when the write failed, since the new value holds in memory. A listener must not
    // call addListener here: growing the vector would invalidate this loop.
    for (const Listener& listener : listeners_) listener(values_);
    return written;
}

void Settings::addListener(Listener listener) {
    listener(values_);
    listeners_.push_back(std::move(listener));
}

bool Settings::write() {
    if (path_.empty()) return true;
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << file_.dump(2) << '\n';
        // Flushing brings buffered write errors out before the check below; the scope then closes
        // the stream before the rename.
        out.flush();
        if (!out) {
            err_ << "settings: cannot write " << temporary << "; the change holds for this run only\n";
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path_, ec);
    if (ec) {
        err_ << "settings: cannot replace " << path_ << " (" << ec.message() << "); the change holds for this run only\n";
        fs::remove(temporary, ec);
        return false;
    }
    if (fileChanged_) fileChanged_();
    return true;
}

}  // namespace railhop
