#pragma once
// The saved progress store: a few named integers and floats that survive restarts.
//
//   Opening        PrefStore::open(dir, err), PrefStore::inMemory(err), defaultSaveDir()
//   Game use       getInt, setInt, getInt64, setInt64, getFloat, setFloat, hasKey
//   Tools          entries, clear, path, persistent
//   Durability     sync (quit), onPause (pause), PrefTransaction (writes that belong together)
//
// The file is <dir>/progress.sqlite3, one row per key with its type. Every write is its
// own committed transaction: once setInt/setFloat returns true, the value survives the
// process being killed. Writes that only make sense together (a purchase: the money and
// what it bought) go in one PrefTransaction: all of them survive a kill, or none does. A full-sync checkpoint (sync(), or the game pausing) makes it
// survive a power cut too.
//
// Integers are stored as 64-bit; getInt/setInt are the same key type seen as a 32-bit int,
// and a saved value beyond that range reads as damage (the default, reported once).
//
// Within one run a key is used with one type. Using it as the other type is a
// programming error: debug builds assert; release builds print one line on the error
// stream and return the default (reads) or write nothing (writes). A file that holds a
// key with another type than the run uses (or with a value that is not of its type) is
// damage, not misuse: one line names the key and what it holds, the read gives the
// default, and the next write of the key replaces the row with the right type.
//
// A write that does not reach the file (the file locked by another process for longer
// than a short wait, a disk error, a trigger someone added) is reported in one line and
// returns false; the value is kept in memory for the rest of the run, so the game goes on
// as if it had been saved, and the next write of that key tries the file again.
//
// Opening never fails. A file that is not a healthy store of ours (not a database, a
// failed integrity check, any other table layout, triggers, views or indexes) is moved
// aside to progress.sqlite3.damaged-N (its -wal and -shm files with it; nothing is
// deleted) and a fresh store starts. A -wal file whose frames do not check out is first
// copied to progress.sqlite3-wal.damaged-N, because opening would drop what it holds.
// A folder or file that cannot be written gives a store that keeps values in memory
// only. Either way one line on the error stream says what happened.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/service.h"
#include "platform/prefs/pref_value.h"

namespace railhop {

/// The save folder when none is given: $XDG_DATA_HOME/railhop, else
/// $HOME/.local/share/railhop; empty when neither variable is set (or not absolute).
std::string defaultSaveDir();

class PrefStore final : public Service {
public:
    /// File name of the store inside its folder.
    static constexpr std::string_view kFileName = "progress.sqlite3";
    /// How long a write waits for another process's lock on the file before it fails.
    static constexpr int kLockWaitMilliseconds = 1000;

    /// Opens the store in `dir` (created if missing), moving a damaged file aside, or falls
    /// back to memory when the folder cannot be used. Problems are reported as one line each
    /// on `err`, which must outlive the store (later errors go there too).
    static std::unique_ptr<PrefStore> open(const std::string& dir, std::ostream& err);
    /// A store that keeps its values in memory only.
    static std::unique_ptr<PrefStore> inMemory(std::ostream& err);

    ~PrefStore() override;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// The integer saved under `key`, or `defaultValue` when the key is absent (or its row
    /// is damaged, which is reported once).
    int getInt(std::string_view key, int defaultValue);
    /// Saves an integer under `key`. True when it has reached the file (or the memory of a
    /// store that has no file); false when the write failed, which was reported.
    bool setInt(std::string_view key, int value);
    /// The integer saved under `key` in full 64 bits (money), or `defaultValue`, as getInt.
    std::int64_t getInt64(std::string_view key, std::int64_t defaultValue);
    /// Saves a 64-bit integer under `key`, as setInt.
    bool setInt64(std::string_view key, std::int64_t value);
    /// The float saved under `key`, or `defaultValue` when the key is absent (or damaged).
    float getFloat(std::string_view key, float defaultValue);
    /// Saves a float under `key`, as setInt. A NaN cannot be saved: it is reported on the
    /// error stream, nothing is written and the result is false.
    bool setFloat(std::string_view key, float value);
    /// Whether `key` has been written (with either type).
    bool hasKey(std::string_view key);

    /// Called after each setInt/setFloat call, with its key (whatever the call returned): for
    /// tests and tools that follow the order of the game's writes. One listener; an empty
    /// function removes it. It must not write to the store.
    using WriteListener = std::function<void(std::string_view key)>;
    void setWriteListener(WriteListener listener) { writeListener_ = std::move(listener); }

    /// Called after every write that reached the file (setInt, setFloat, clear) and after
    /// every sync() that succeeded: a platform whose files live in memory until it copies them
    /// out (the browser's origin storage) hands the folder over at once. Not called for a store
    /// in memory. One hook; an empty function removes it. It must not write to the store.
    using FileChangedHook = std::function<void()>;
    void setFileChangedHook(FileChangedHook hook) { fileChanged_ = std::move(hook); }

    /// Every saved key with its value, sorted by key. A row that holds no valid value is
    /// reported and left out. For tools; allocates.
    std::vector<PrefEntry> entries();
    /// Removes every key (one transaction). False when that failed (reported). For tools;
    /// the game never deletes.
    bool clear();

    /// Checkpoints the write-ahead log into the file with a full sync, so that what was
    /// written so far survives a power cut. Call at quit; the game's pause does it too.
    /// False when the checkpoint failed (reported); the writes themselves are kept.
    bool sync();
    /// Runs sync() when the game pauses.
    void onPause(Scene& scene, bool paused) override;

    /// Whether values go to a file (false: memory only, lost at exit).
    bool persistent() const;
    /// Path of the store's file; empty in memory.
    const std::string& path() const;

private:
    friend class PrefTransaction;
    struct Impl;
    explicit PrefStore(std::unique_ptr<Impl> impl);
    void beginGroup();
    void endGroup();

    bool written(std::string_view key, bool ok);
    void fileChanged() const;

    std::unique_ptr<Impl> impl_;
    WriteListener writeListener_;
    FileChangedHook fileChanged_;
};

/// While it lives, the writes to `store` are one transaction: when it ends, either all of them
/// have reached the file or none has, and a kill before that keeps the old values of all.
/// Each write still returns at once (true once it is in the transaction) and the write
/// listener sees each in turn. When the group cannot be saved (a write or the commit fails)
/// it is reported in one line and every value of the group is kept in memory, as for a single
/// failed write. A null store does nothing; transactions nest, the outermost one counts.
class PrefTransaction {
public:
    explicit PrefTransaction(PrefStore* store);
    ~PrefTransaction();
    PrefTransaction(const PrefTransaction&) = delete;
    PrefTransaction& operator=(const PrefTransaction&) = delete;

private:
    PrefStore* store_;
};

}  // namespace railhop
