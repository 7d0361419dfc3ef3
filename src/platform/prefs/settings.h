#pragma once
// The player's settings: sound effects, music and vibration, each on or off, on by default.
// They live in a file of their own in the save folder, apart from the saved progress (so
// `railhop progress reset` leaves them alone).
//
//   Opening    Settings::open(dir, err), Settings::inMemory(err)
//   Game use   isOn(switch), set(switch, on)
//   Applying   addListener: called at once and after every change (audio buses, vibration)
//
// The file is <dir>/settings.json: {"soundEffects": true, "music": true, "vibration": false}.
// A switch the file does not name is on; keys we do not know are kept as they are. A file
// that is not such an object (not JSON, not an object, a switch that is not true or false,
// not a regular file, absurdly large) is damage: it is moved aside to settings.json.damaged-N
// with one line on the error stream, and the defaults are used. When it cannot be moved aside
// the settings are kept in memory only, so the file is never overwritten.
//
// Every change is written at once, to a temporary file renamed over the old one, so a killed
// process leaves the old settings or the new ones, never half a file. A write that fails is
// one line on the error stream; the change still holds for the rest of the run.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/describe.h"
#include "platform/core/enum_names.h"
#include "platform/core/service.h"

namespace railhop {

enum class Setting { soundEffects, music, vibration };
template <>
struct EnumNames<Setting> {
    static constexpr EnumName<Setting> list[] = {
        {Setting::soundEffects, "soundEffects"}, {Setting::music, "music"}, {Setting::vibration, "vibration"}};
};

/// The three switches at one moment.
struct SettingValues {
    bool soundEffects = true;
    bool music = true;
    bool vibration = true;
};

class Settings final : public Service {
public:
    /// File name of the settings inside the save folder.
    static constexpr std::string_view kFileName = "settings.json";
    /// A larger file is damage: ours are a few dozen bytes.
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

    /// Reads the settings of `dir` (created if missing), moving a damaged file aside. Problems
    /// are one line each on `err`, which must outlive the service (later write errors go there).
    static std::unique_ptr<Settings> open(const std::string& dir, std::ostream& err);
    /// Settings that start on their defaults and are never written (tests, no save folder).
    static std::unique_ptr<Settings> inMemory(std::ostream& err);

    const SettingValues& values() const { return values_; }
    bool isOn(Setting setting) const;
    /// Turns one switch on or off, writes the file and tells the listeners. Setting a switch to
    /// what it is changes nothing and writes nothing. False when the write failed (reported).
    bool set(Setting setting, bool on);

    /// Called at once with the current values, then after every change. For the devices that
    /// apply them (the audio buses, the vibration motor); listeners live as long as the service.
    using Listener = std::function<void(const SettingValues&)>;
    void addListener(Listener listener);

    /// Called after every write that reached the file: a platform whose files live in memory
    /// until it copies them out (the browser's origin storage) hands the folder over at once.
    using FileChangedHook = std::function<void()>;
    void setFileChangedHook(FileChangedHook hook) { fileChanged_ = std::move(hook); }

    /// Path of the settings file; empty when they are kept in memory only.
    const std::string& path() const { return path_; }

private:
    Settings(std::string path, std::ostream& err) : path_(std::move(path)), err_(err) {}
    bool write();

    std::string path_;
    std::ostream& err_;
    SettingValues values_;
    Json file_ = Json::object();  // what the file holds, unknown keys included
    std::vector<Listener> listeners_;
    FileChangedHook fileChanged_;
};

}  // namespace railhop
