#pragma once
// The saved progress store: a few named integers and floats that survive restarts.
//
//   Opening        PrefStore::open(dir, err), PrefStore::inMemory(err), defaultSaveDir()
//   Game use       getInt, setInt, getFloat, setFloat, hasKey
//   Tools          entries, clear, path, persistent
//   Durability     sync (quit), onPause (pause)
//
// The file is <dir>/progress.sqlite3, one row per key with its type. Every write is its
// own committed transaction: once setInt/setFloat returns, the value survives the process
// being killed. A full-sync checkpoint (sync(), or the game pausing) makes it survive a
// power cut too.
//
// A key keeps the type it was first written with. Using it as the other type is a
// programming error: debug builds assert; release builds print one line on the error
// stream and return the default (reads) or write nothing (writes).
//
// Opening never fails. A file that is not a readable store of ours is moved aside to
// progress.sqlite3.damaged-N (its -wal and -shm files with it; nothing is deleted) and a
// fresh store starts. A folder that cannot be written gives a store that keeps values in
// memory only. Either way one line on the error stream says what happened.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/service.h"
#include "platform/prefs/pref_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace railhop {

/// The save folder when none is given: $XDG_DATA_HOME/railhop, else
/// $HOME/.local/share/railhop; empty when neither variable is set (or not absolute).
std::string defaultSaveDir();

class PrefStore final : public Service {
public:
    /// File name of the store inside its folder.
    static constexpr std::string_view kFileName = "progress.sqlite3";

    /// Opens the store in `dir` (created if missing), moving a damaged file aside, or falls
    /// back to memory when the folder cannot be used. Problems are reported as one line each
    /// on `err`, which must outlive the store (later errors go there too).
    static std::unique_ptr<PrefStore> open(const std::string& dir, std::ostream& err);
    /// A store that keeps its values in memory only.
    static std::unique_ptr<PrefStore> inMemory(std::ostream& err);

    ~PrefStore() override;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// The integer saved under `key`, or `defaultValue` when the key is absent.
    int getInt(std::string_view key, int defaultValue);
    /// Saves an integer under `key`; it has reached the store when this returns.
    void setInt(std::string_view key, int value);
    /// The float saved under `key`, or `defaultValue` when the key is absent.
    float getFloat(std::string_view key, float defaultValue);
    /// Saves a float under `key`; it has reached the store when this returns. A NaN cannot
    /// be saved: it is reported on the error stream and nothing is written.
    void setFloat(std::string_view key, float value);
    /// Whether `key` has been written (with either type).
    bool hasKey(std::string_view key);

    /// Every saved key with its value, sorted by key. For tools; allocates.
    std::vector<PrefEntry> entries();
    /// Removes every key (one transaction). For tools; the game never deletes.
    void clear();

    /// Checkpoints the write-ahead log into the file with a full sync, so that what was
    /// written so far survives a power cut. Call at quit; the game's pause does it too.
    void sync();
    /// Runs sync() when the game pauses.
    void onPause(Scene& scene, bool paused) override;

    /// Whether values go to a file (false: memory only, lost at exit).
    bool persistent() const { return !path_.empty(); }
    /// Path of the store's file; empty in memory.
    const std::string& path() const { return path_; }

private:
    PrefStore(sqlite3* db, std::string path, std::ostream& err);
    void prepareStatements();
    void writeRow(std::string_view key, PrefType type, int intValue, float floatValue);
    /// Type of the stored row in `stmt` after a step; reports a mismatch with `wanted`.
    bool typeMatches(sqlite3_stmt* stmt, std::string_view key, PrefType wanted);
    void wrongType(std::string_view key, PrefType stored, PrefType used);
    void reportFailure(std::string_view what);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::ostream* err_;
    // Kept prepared for the life of the store so game reads and writes do not re-parse SQL.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace railhop
