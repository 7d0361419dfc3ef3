#include "platform/prefs/pref_store.h"

#include <cassert>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <ostream>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "platform/memory/block_recycler.h"
#include "platform/prefs/wal_check.h"

namespace railhop {

namespace {

namespace fs = std::filesystem;

// SQLite allocates as it steps a statement; the game writes the money and progress while a
// level runs. From recycled blocks those writes stop costing a malloc once the store has written
// a few times. Set before SQLite starts: if something started it first, it keeps its own.
void* sqliteAllocate(int size) { return recycled::tryAllocate(static_cast<std::size_t>(size)); }
void sqliteRelease(void* block) { recycled::release(block); }
void* sqliteResize(void* block, int size) {
    const std::size_t want = static_cast<std::size_t>(size);
    const std::size_t had = recycled::capacity(block);
    if (want <= had) return block;
    void* grown = recycled::tryAllocate(want);
    if (!grown) return nullptr;
    std::memcpy(grown, block, had);
    recycled::release(block);
    return grown;
}
int sqliteSize(void* block) { return static_cast<int>(recycled::capacity(block)); }
int sqliteRoundUp(int size) { return static_cast<int>(recycled::roundUp(static_cast<std::size_t>(size))); }
int sqliteInit(void*) { return SQLITE_OK; }
void sqliteShutdown(void*) {}
void useRecycledBlocksInSqlite() {
    static const sqlite3_mem_methods methods{&sqliteAllocate, &sqliteRelease, &sqliteResize, &sqliteSize,
                                             &sqliteRoundUp, &sqliteInit, &sqliteShutdown, nullptr};
    static const bool set = (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods), true);
    (void)set;
}

// Bumped when the table layout changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;

// The table exactly as SQLite keeps its text in the schema; a file whose schema differs
// in anything but white space is not ours.
constexpr const char* kCreateTable = R"sql(CREATE TABLE progress (
    key   TEXT PRIMARY KEY NOT NULL,
    type  TEXT NOT NULL CHECK (type IN ('int', 'float')),
    value NOT NULL CHECK ((type = 'int' AND typeof(value) = 'integer') OR
                          (type = 'float' AND typeof(value) = 'real'))
) WITHOUT ROWID)sql";

// A write replaces the row whole, so a row the file held with the wrong type is repaired
// by the next write (misuse within a run is caught before this runs).
constexpr const char* kUpsert =
    "INSERT INTO progress (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kSelect = "SELECT type, value FROM progress WHERE key = ?1";

enum class Outcome { Ok, Damaged, Unavailable };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

Outcome classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT
               ? Outcome::Damaged
               : Outcome::Unavailable;
}

Attempt failure(sqlite3* db, int rc) {
    return {classify(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

struct Row {
    std::vector<std::string> columns;
};

// Runs `sql` and collects every row as text (a NULL reads as "").
int queryRows(sqlite3* db, const char* sql, std::vector<Row>& rows) {
    rows.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.columns.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first column of the first row ("" when there is none).
int queryText(sqlite3* db, const char* sql, std::string& first, int* rowCount = nullptr) {
    std::vector<Row> rows;
    const int rc = queryRows(db, sql, rows);
    first = rows.empty() || rows[0].columns.empty() ? "" : rows[0].columns[0];
    if (rowCount) *rowCount = static_cast<int>(rows.size());
    return rc;
}

std::string collapseSpaces(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

enum class Layout { Empty, Ours };

// Whether the database is empty (a new store) or holds exactly our table and nothing
// else (no other table, index, view or trigger); anything else is not ours to touch.
// Reads only.
Attempt readLayout(sqlite3* db, Layout& layout) {
    std::vector<Row> schema;
    int rc = queryRows(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", schema);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (schema.empty()) {
        layout = Layout::Empty;
        return {};
    }
    for (const Row& row : schema) {
        const std::string& type = row.columns[0];
        const std::string& name = row.columns[1];
        if (type != "table" || name != "progress")
            return {Outcome::Damaged, "not a saved progress store of this game: it has the " + type + " \"" + name + "\""};
        if (collapseSpaces(row.columns[2]) != collapseSpaces(kCreateTable))
            return {Outcome::Damaged, "not a saved progress store of this game: its table has another layout"};
    }
    std::string version;
    rc = queryText(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (version != std::to_string(kSchemaVersion))
        return {Outcome::Damaged, "not a saved progress store of this game: layout version " + version};
    layout = Layout::Ours;
    return {};
}

Attempt createSchema(sqlite3* db) {
    const std::string script = std::string("BEGIN;\n") + kCreateTable + ";\nPRAGMA user_version = " +
                               std::to_string(kSchemaVersion) + ";\nCOMMIT;\n";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    Attempt a = failure(db, rc);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return a;
}

// A row that breaks the table's own checks (written by an outside tool) is damage of
// that one key, repaired by the next write of it; everything else the check finds is
// damage of the file.
Attempt checkIntegrity(sqlite3* db) {
    std::vector<Row> rows;
    const int rc = queryRows(db, "PRAGMA quick_check", rows);
    if (rc != SQLITE_OK) return failure(db, rc);
    for (const Row& row : rows) {
        const std::string& line = row.columns.at(0);
        if (line != "ok" && line != "CHECK constraint failed in progress")
            return {Outcome::Damaged, "integrity check failed: " + line};
    }
    return {};
}

struct Statements {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

Attempt prepare(sqlite3* db, Statements& statements) {
    // Kept prepared for the life of the store so game reads and writes do not re-parse SQL.
    int rc = sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &statements.select, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &statements.upsert, nullptr);
    if (rc == SQLITE_OK) return {};
    // The layout was checked, so this means the file is not what it claims to be.
    Attempt a{Outcome::Damaged, std::string("its statements cannot be prepared: ") + sqlite3_errmsg(db)};
    sqlite3_finalize(statements.select);
    sqlite3_finalize(statements.upsert);
    statements = {};
    return a;
}

void closeFile(sqlite3*& db, Statements& statements) {
    sqlite3_finalize(statements.select);
    sqlite3_finalize(statements.upsert);
    statements = {};
    sqlite3_close(db);
    db = nullptr;
}

// Opens the file at `path` and checks it, writing nothing, so that a damaged file (and
// its log) stays byte for byte as found and the copy moved aside is the original. On
// failure `db` is closed and null.
Attempt inspectFile(const std::string& path, sqlite3*& db, Statements& statements, Layout& layout) {
    db = nullptr;
    useRecycledBlocksInSqlite();
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt result;
    if (rc != SQLITE_OK) {
        result = failure(db, rc);
    } else {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, PrefStore::kLockWaitMilliseconds);
        // Closing would fold a damaged file's log into it; keep both as found until checked.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if ((result = checkIntegrity(db)).outcome == Outcome::Ok) result = readLayout(db, layout);
        if (result.outcome == Outcome::Ok && layout == Layout::Ours) result = prepare(db, statements);
    }
    if (result.outcome != Outcome::Ok) closeFile(db, statements);
    return result;
}

// Makes an inspected file ready for use: write-ahead logging, and the table when new.
Attempt activateFile(sqlite3*& db, Statements& statements, Layout layout) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    std::string mode;
    int rc = queryText(db, "PRAGMA journal_mode = WAL", mode);
    Attempt result;
    if (rc != SQLITE_OK)
        result = failure(db, rc);
    else if (mode != "wal")
        result = {Outcome::Unavailable, "cannot switch to write-ahead logging (mode " + mode + ")"};
    else if ((rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        result = failure(db, rc);
    else if (layout == Layout::Empty && (result = createSchema(db)).outcome == Outcome::Ok)
        result = prepare(db, statements);
    if (result.outcome != Outcome::Ok) closeFile(db, statements);
    return result;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the store and its -wal/-shm files to <path>.damaged-N (first N free for all
// three). Returns the new name of the store, or "" with `error` set.
std::string moveAside(const std::string& path, std::string& error) {
    std::string target;
    for (int n = 1;; ++n) {
        target = path + ".damaged-" + std::to_string(n);
        if (!exists(target) && !exists(target + "-wal") && !exists(target + "-shm")) break;
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = "cannot rename it: " + ec.message();
        return {};
    }
    // A leftover -wal would be replayed into the fresh store, so it has to go with it.
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!exists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            error = std::string("cannot rename its ") + suffix + " file: " + ec.message();
            return {};
        }
    }
    return target;
}

// Copies `file` to <file>.damaged-N (first N free). Returns the copy's name, or "" with
// `error` set.
std::string copyAside(const std::string& file, std::string& error) {
    std::string target;
    for (int n = 1;; ++n) {
        target = file + ".damaged-" + std::to_string(n);
        if (!exists(target)) break;
    }
    std::error_code ec;
    fs::copy_file(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    return target;
}

void sayMemoryOnly(std::ostream& err, std::string_view what, std::string_view reason) {
    err << "saved progress: " << what << " (" << reason
        << "); progress is kept in memory only for this run\n";
}

std::string_view storageClassName(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "integer";
        case SQLITE_FLOAT: return "real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "blob";
        default: return "null";
    }
}

// One row's value as read from the file. `problem` says what is wrong with a row that
// holds no valid value of the type its type column names.
struct StoredValue {
    PrefType type = PrefType::Int;
    std::variant<std::int64_t, float> value;
    std::string problem;
};

StoredValue readStoredValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    StoredValue stored;
    const unsigned char* text = sqlite3_column_text(stmt, typeColumn);
    const std::string typeName = text ? reinterpret_cast<const char*>(text) : "";
    const int storage = sqlite3_column_type(stmt, valueColumn);
    if (typeName == "int" && storage == SQLITE_INTEGER) {
        stored.value = static_cast<std::int64_t>(sqlite3_column_int64(stmt, valueColumn));
    } else if (typeName == "float" && storage == SQLITE_FLOAT) {
        stored.type = PrefType::Float;
        const double v = sqlite3_column_double(stmt, valueColumn);
        // Casting a finite double beyond the float range is undefined, so it is refused.
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
            stored.problem = "stored as float but its value " + std::to_string(v) + " is out of range";
        else
            stored.value = static_cast<float>(v);
    } else if (typeName == "int" || typeName == "float") {
        stored.problem = "stored as " + typeName + " but its value is " + std::string(storageClassName(storage));
    } else {
        stored.problem = "stored with the type \"" + typeName + "\"";
    }
    return stored;
}

}  // namespace

// What the store remembers about a key this run: the type the game uses it with (to tell
// misuse from a damaged file), and the value of a write that did not reach the file.
struct KeyState {
    PrefType type;
    bool damageReported = false;
    bool unsaved = false;
    std::variant<std::int64_t, float> value;
};

struct PrefStore::Impl {
    sqlite3* db = nullptr;
    std::string path;
    std::ostream* err = nullptr;
    Statements statements;
    std::map<std::string, KeyState, std::less<>> keys;
    // The open PrefTransaction: begun at its first write, so an empty one costs nothing.
    struct Group {
        int depth = 0;
        bool begun = false;
        bool failed = false;
        std::vector<KeyState*> written;
    } group;

    ~Impl() {
        sqlite3_finalize(statements.select);
        sqlite3_finalize(statements.upsert);
        // Closing the last connection checkpoints the log into the file.
        sqlite3_close(db);
    }

    std::string_view where() const { return path.empty() ? std::string_view("memory") : std::string_view(path); }

    // The key's record for this run, or null when the game used it with the other type
    // earlier in the run (reported; a debug build stops).
    KeyState* track(std::string_view key, PrefType type) {
        auto it = keys.find(key);
        if (it == keys.end()) it = keys.emplace(std::string(key), KeyState{type, false, false, {}}).first;
        if (it->second.type == type) return &it->second;
        *err << "saved progress: key \"" << key << "\" was used as " << prefTypeName(it->second.type)
             << " and then as " << prefTypeName(type) << " in the same run\n";
        err->flush();
        assert(!"a saved key was used with two types");
        return nullptr;
    }

    void reportFailure(std::string_view what) {
        *err << "saved progress: " << what << " in " << where() << " failed (" << sqlite3_errmsg(db) << ")\n";
    }

    template <typename T>
    T read(std::string_view key, T defaultValue) {
        constexpr PrefType wanted = std::is_same_v<T, std::int64_t> ? PrefType::Int : PrefType::Float;
        KeyState* state = track(key, wanted);
        if (!state) return defaultValue;
        if (state->unsaved) return std::get<T>(state->value);
        sqlite3_stmt* select = statements.select;
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        T value = defaultValue;
        const int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            const StoredValue stored = readStoredValue(select, 0, 1);
            if (stored.problem.empty() && stored.type == wanted) {
                value = std::get<T>(stored.value);
            } else if (!state->damageReported) {
                state->damageReported = true;
                *err << "saved progress: key \"" << key << "\" in " << where() << " is "
                     << (stored.problem.empty() ? "stored as " + std::string(prefTypeName(stored.type)) : stored.problem)
                     << ", but the game reads it as " << prefTypeName(wanted)
                     << "; using the default until the game saves it again\n";
            }
        } else if (rc != SQLITE_DONE) {
            reportFailure("reading \"" + std::string(key) + "\"");
        }
        sqlite3_reset(select);
        return value;
    }

    // An int read as a 32-bit int: a saved value beyond its range is damage like any other.
    int readInt(std::string_view key, int defaultValue) {
        const std::int64_t value = read<std::int64_t>(key, defaultValue);
        if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
        KeyState& state = keys.find(key)->second;
        if (!state.damageReported) {
            state.damageReported = true;
            *err << "saved progress: key \"" << key << "\" in " << where() << " is stored as int but its value "
                 << value << " is out of range; using the default until the game saves it again\n";
        }
        return defaultValue;
    }

    bool write(std::string_view key, std::variant<std::int64_t, float> value) {
        const PrefType type = value.index() == 0 ? PrefType::Int : PrefType::Float;
        KeyState* state = track(key, type);
        if (!state) return false;
        if (type == PrefType::Float && std::isnan(std::get<float>(value))) {
            *err << "saved progress: a NaN cannot be saved under \"" << key << "\"; nothing was written\n";
            return false;
        }
        if (group.depth > 0) {
            if (!group.begun && !group.failed) {
                group.begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (!group.begun) failGroup("cannot start saving \"" + std::string(key) + "\" and what goes with it");
            }
            group.written.push_back(state);
            if (group.failed) {
                keepInMemory(*state, value);
                return false;
            }
        }
        sqlite3_stmt* upsert = statements.upsert;
        const std::string_view typeName = prefTypeName(type);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
        if (type == PrefType::Int)
            sqlite3_bind_int64(upsert, 3, std::get<std::int64_t>(value));
        else
            sqlite3_bind_double(upsert, 3, std::get<float>(value));
        // Outside an explicit transaction the step commits on its own before returning.
        const int rc = sqlite3_step(upsert);
        if (rc != SQLITE_DONE && group.depth > 0) {
            sqlite3_reset(upsert);
            keepInMemory(*state, value);
            failGroup("cannot save \"" + std::string(key) + "\" and what goes with it");
            return false;
        }
        if (rc != SQLITE_DONE && !state->unsaved) {
            // Once per key until a write of it succeeds again: the game may save often.
            *err << "saved progress: cannot save \"" << key << "\" in " << where() << " (" << sqlite3_errmsg(db)
                 << "); the game goes on with the new value in memory\n";
        }
        sqlite3_reset(upsert);
        state->unsaved = rc != SQLITE_DONE;
        state->damageReported = false;
        state->value = value;
        return rc == SQLITE_DONE;
    }

    static void keepInMemory(KeyState& state, std::variant<std::int64_t, float> value) {
        state.unsaved = true;
        state.damageReported = false;
        state.value = value;
    }

    // Undoes what the open group has written to the file, reported once; its values stay in memory.
    void failGroup(const std::string& what) {
        if (group.failed) return;
        *err << "saved progress: " << what << " in " << where() << " (" << sqlite3_errmsg(db)
             << "); the game goes on with the new values in memory\n";
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        group.failed = true;
        for (KeyState* state : group.written) state->unsaved = true;
    }

    // True when the group committed something to the file.
    bool endGroup() {
        if (--group.depth > 0) return false;
        bool committed = false;
        if (group.begun && !group.failed) {
            committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!committed) failGroup("cannot save a group of writes");
        }
        group = Group{};
        return committed;
    }
};

std::string defaultSaveDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/railhop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/railhop";
    return {};
}

std::unique_ptr<PrefStore> PrefStore::inMemory(std::ostream& err) {
    auto impl = std::make_unique<Impl>();
    impl->err = &err;
    useRecycledBlocksInSqlite();
    int rc = sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt schema = rc == SQLITE_OK ? createSchema(impl->db) : failure(impl->db, rc);
    if (schema.outcome == Outcome::Ok) schema = prepare(impl->db, impl->statements);
    // Memory is the last resort; if even that fails nothing can be stored at all.
    if (schema.outcome != Outcome::Ok) {
        err << "saved progress: cannot create a store in memory (" << schema.reason << ")\n";
        std::abort();
    }
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
}

std::unique_ptr<PrefStore> PrefStore::open(const std::string& dir, std::ostream& err) {
    if (dir.empty()) {
        sayMemoryOnly(err, "no save folder is known", "neither XDG_DATA_HOME nor HOME is set");
        return inMemory(err);
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        sayMemoryOnly(err, "cannot create the save folder " + dir, ec.message());
        return inMemory(err);
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        sayMemoryOnly(err, "cannot write to the save folder " + dir, std::strerror(errno));
        return inMemory(err);
    }
    const std::string path = (fs::path(dir) / kFileName).string();
    // The log and its index are written on every save, so they must be writable too.
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        if (exists(file) && ::access(file.c_str(), R_OK | W_OK) != 0) {
            sayMemoryOnly(err, "cannot read and write " + file, std::strerror(errno));
            return inMemory(err);
        }
    }
    // Read before SQLite opens the store: opening keeps only the frames that check out.
    const std::string wal = path + "-wal";
    std::string walDamage = exists(path) ? findWalDamage(wal) : std::string();
    // A game running at the same time may be starting the log over while it is read; a
    // second look tells that apart from damage that stays.
    if (!walDamage.empty()) walDamage = findWalDamage(wal);

    auto impl = std::make_unique<Impl>();
    impl->err = &err;
    Layout layout = Layout::Empty;
    Attempt attempt = inspectFile(path, impl->db, impl->statements, layout);
    if (attempt.outcome == Outcome::Damaged) {
        // The log goes aside with the file, so it needs no copy of its own.
        std::string error;
        const std::string movedTo = moveAside(path, error);
        if (movedTo.empty()) {
            sayMemoryOnly(err, path + " could not be read (" + attempt.reason + ") nor moved aside", error);
            return inMemory(err);
        }
        err << "saved progress: " << path << " could not be read (" << attempt.reason << "); moved it to "
            << movedTo << " and started afresh\n";
        attempt = inspectFile(path, impl->db, impl->statements, layout);
    } else if (attempt.outcome == Outcome::Ok && !walDamage.empty()) {
        std::string error;
        const std::string copy = copyAside(wal, error);
        if (copy.empty()) {
            closeFile(impl->db, impl->statements);
            sayMemoryOnly(err, wal + " does not check out (" + walDamage + ") and cannot be copied aside", error);
            return inMemory(err);
        }
        err << "saved progress: " << wal << " does not check out (" << walDamage << "); kept a copy as " << copy
            << " and opened the store with what checks out\n";
    }
    if (attempt.outcome == Outcome::Ok) attempt = activateFile(impl->db, impl->statements, layout);
    if (attempt.outcome != Outcome::Ok) {
        sayMemoryOnly(err, "cannot open " + path, attempt.reason);
        return inMemory(err);
    }
    impl->path = path;
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
}

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PrefStore::~PrefStore() = default;

bool PrefStore::persistent() const { return !impl_->path.empty(); }

const std::string& PrefStore::path() const { return impl_->path; }

int PrefStore::getInt(std::string_view key, int defaultValue) { return impl_->readInt(key, defaultValue); }

std::int64_t PrefStore::getInt64(std::string_view key, std::int64_t defaultValue) {
    return impl_->read<std::int64_t>(key, defaultValue);
}

float PrefStore::getFloat(std::string_view key, float defaultValue) { return impl_->read<float>(key, defaultValue); }

bool PrefStore::setInt(std::string_view key, int value) {
    return written(key, impl_->write(key, std::int64_t{value}));
}

bool PrefStore::setInt64(std::string_view key, std::int64_t value) { return written(key, impl_->write(key, value)); }

bool PrefStore::setFloat(std::string_view key, float value) { return written(key, impl_->write(key, value)); }

bool PrefStore::written(std::string_view key, bool ok) {
    if (ok && impl_->group.depth == 0) fileChanged();  // a group hands the file over once, at its end
    if (writeListener_) writeListener_(key);
    return ok;
}

void PrefStore::fileChanged() const {
    if (fileChanged_ && persistent()) fileChanged_();
}

void PrefStore::beginGroup() { ++impl_->group.depth; }

void PrefStore::endGroup() {
    if (impl_->endGroup()) fileChanged();
}

PrefTransaction::PrefTransaction(PrefStore* store) : store_(store) {
    if (store_) store_->beginGroup();
}

PrefTransaction::~PrefTransaction() {
    if (store_) store_->endGroup();
}

bool PrefStore::hasKey(std::string_view key) {
    if (auto it = impl_->keys.find(key); it != impl_->keys.end() && it->second.unsaved) return true;
    sqlite3_stmt* select = impl_->statements.select;
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->reportFailure("reading \"" + std::string(key) + "\"");
    sqlite3_reset(select);
    return rc == SQLITE_ROW;
}

std::vector<PrefEntry> PrefStore::entries() {
    std::vector<PrefEntry> result;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(impl_->db, "SELECT key, type, value FROM progress ORDER BY key", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            StoredValue stored = readStoredValue(stmt, 1, 2);
            if (!stored.problem.empty()) {
                *impl_->err << "saved progress: key \"" << key << "\" in " << impl_->where() << " is "
                            << stored.problem << "; left out\n";
                continue;
            }
            result.push_back({key, stored.value});
        }
    }
    if (rc != SQLITE_DONE) impl_->reportFailure("listing the keys");
    sqlite3_finalize(stmt);
    return result;
}

bool PrefStore::clear() {
    if (sqlite3_exec(impl_->db, "DELETE FROM progress", nullptr, nullptr, nullptr) != SQLITE_OK) {
        impl_->reportFailure("clearing the keys");
        return false;
    }
    // A cleared key may start again with either type.
    impl_->keys.clear();
    fileChanged();
    return true;
}

bool PrefStore::sync() {
    if (!persistent()) return true;
    // With synchronous=NORMAL a checkpoint syncs the log before copying it and the file after.
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        fileChanged();
        return true;
    }
    impl_->reportFailure("checkpointing");
    return false;
}

void PrefStore::onPause(Scene& /*scene*/, bool paused) {
    if (paused) sync();
}

}  // namespace railhop
