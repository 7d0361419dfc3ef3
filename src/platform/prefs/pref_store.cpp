#include "platform/prefs/pref_store.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>

#include <sqlite3.h>
#include <unistd.h>

namespace railhop {

namespace {

namespace fs = std::filesystem;

// Bumped when the table layout changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema = R"sql(
BEGIN;
CREATE TABLE progress (
    key   TEXT PRIMARY KEY NOT NULL,
    type  TEXT NOT NULL CHECK (type IN ('int', 'float')),
    value NOT NULL CHECK ((type = 'int' AND typeof(value) = 'integer') OR
                          (type = 'float' AND typeof(value) = 'real'))
) WITHOUT ROWID;
PRAGMA user_version = 1;
COMMIT;
)sql";

// A write keeps the row's type: on a type clash the update is skipped, which shows as
// zero changes.
constexpr const char* kUpsert =
    "INSERT INTO progress (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value WHERE progress.type = excluded.type";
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

// Runs `sql` and returns the first column of its first row as text ("" when none).
int queryText(sqlite3* db, const char* sql, std::string& first, int* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    first.clear();
    int count = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (count++ == 0) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                if (text) first = reinterpret_cast<const char*>(text);
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rows) *rows = count;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Layout { Empty, Ours };

// Whether the database is empty (a new store) or holds exactly our table; anything else
// is not ours to touch. Reads only.
Attempt readLayout(sqlite3* db, Layout& layout) {
    std::string first;
    int tables = 0;
    int rc = queryText(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", first, &tables);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (tables == 0) {
        layout = Layout::Empty;
        return {};
    }
    std::string version;
    rc = queryText(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return failure(db, rc);
    std::string columns;
    rc = queryText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('progress')", columns);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (tables != 1 || first != "progress" || columns != "key,type,value" ||
        version != std::to_string(kSchemaVersion))
        return {Outcome::Damaged, "not a saved progress store of this game"};
    layout = Layout::Ours;
    return {};
}

Attempt createSchema(sqlite3* db) {
    const int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    Attempt a = failure(db, rc);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return a;
}

Attempt checkIntegrity(sqlite3* db) {
    std::string first;
    int rows = 0;
    int rc = queryText(db, "PRAGMA quick_check", first, &rows);
    if (rc != SQLITE_OK) return failure(db, rc);
    if (rows != 1 || first != "ok") return {Outcome::Damaged, "integrity check failed: " + first};
    return {};
}

// Opens the file at `path` as a store. On failure `db` is closed and null, and a damaged
// file has been left byte for byte as it was, so that the copy moved aside is the original.
Attempt openFile(const std::string& path, sqlite3*& db) {
    db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt result;
    Layout layout = Layout::Empty;
    if (rc != SQLITE_OK) {
        result = failure(db, rc);
    } else {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // Closing would fold a damaged file's log into it; keep both as found until checked.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if ((result = checkIntegrity(db)).outcome == Outcome::Ok) result = readLayout(db, layout);
    }
    if (result.outcome == Outcome::Ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        std::string mode;
        rc = queryText(db, "PRAGMA journal_mode = WAL", mode);
        if (rc != SQLITE_OK)
            result = failure(db, rc);
        else if (mode != "wal")
            result = {Outcome::Unavailable, "cannot switch to write-ahead logging (mode " + mode + ")"};
        else if ((rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
            result = failure(db, rc);
        else if (layout == Layout::Empty)
            result = createSchema(db);
    }
    if (result.outcome != Outcome::Ok) {
        sqlite3_close(db);
        db = nullptr;
    }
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

void sayMemoryOnly(std::ostream& err, std::string_view what, std::string_view reason) {
    err << "saved progress: " << what << " (" << reason
        << "); progress is kept in memory only for this run\n";
}

}  // namespace

std::string defaultSaveDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/railhop";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/railhop";
    return {};
}

std::unique_ptr<PrefStore> PrefStore::inMemory(std::ostream& err) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Attempt schema = rc == SQLITE_OK ? createSchema(db) : failure(db, rc);
    // Memory is the last resort; if even that fails nothing can be stored at all.
    if (schema.outcome != Outcome::Ok) {
        err << "saved progress: cannot create a store in memory (" << schema.reason << ")\n";
        std::abort();
    }
    return std::unique_ptr<PrefStore>(new PrefStore(db, {}, err));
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
    if (exists(path) && ::access(path.c_str(), R_OK | W_OK) != 0) {
        sayMemoryOnly(err, "cannot read and write " + path, std::strerror(errno));
        return inMemory(err);
    }

    sqlite3* db = nullptr;
    Attempt attempt = openFile(path, db);
    if (attempt.outcome == Outcome::Damaged) {
        std::string error;
        const std::string movedTo = moveAside(path, error);
        if (movedTo.empty()) {
            sayMemoryOnly(err, path + " could not be read (" + attempt.reason + ") nor moved aside", error);
            return inMemory(err);
        }
        err << "saved progress: " << path << " could not be read (" << attempt.reason << "); moved it to "
            << movedTo << " and started afresh\n";
        attempt = openFile(path, db);
    }
    if (attempt.outcome != Outcome::Ok) {
        sayMemoryOnly(err, "cannot open " + path, attempt.reason);
        return inMemory(err);
    }
    return std::unique_ptr<PrefStore>(new PrefStore(db, path, err));
}

PrefStore::PrefStore(sqlite3* db, std::string path, std::ostream& err)
    : db_(db), path_(std::move(path)), err_(&err) {
    prepareStatements();
}

PrefStore::~PrefStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    // Closing the last connection checkpoints the log into the file.
    sqlite3_close(db_);
}

void PrefStore::prepareStatements() {
    // The schema was checked on open, so these only fail if SQLite itself is broken.
    if (sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
        *err_ << "saved progress: cannot prepare statements (" << sqlite3_errmsg(db_) << ")\n";
        std::abort();
    }
}

namespace {

void bindKey(sqlite3_stmt* stmt, std::string_view key) {
    // SQLITE_STATIC: the key outlives the step, and the statement is reset before returning.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

PrefType storedType(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text && std::strcmp(reinterpret_cast<const char*>(text), "float") == 0 ? PrefType::Float
                                                                                    : PrefType::Int;
}

}  // namespace

bool PrefStore::typeMatches(sqlite3_stmt* stmt, std::string_view key, PrefType wanted) {
    const PrefType stored = storedType(stmt, 0);
    if (stored == wanted) return true;
    wrongType(key, stored, wanted);
    return false;
}

void PrefStore::wrongType(std::string_view key, PrefType stored, PrefType used) {
    *err_ << "saved progress: key \"" << key << "\" is stored as " << prefTypeName(stored)
          << " but was used as " << prefTypeName(used) << '\n';
    err_->flush();
    assert(!"a saved key was used with the other type");
}

void PrefStore::reportFailure(std::string_view what) {
    *err_ << "saved progress: " << what << " failed (" << sqlite3_errmsg(db_) << ")\n";
}

int PrefStore::getInt(std::string_view key, int defaultValue) {
    bindKey(select_, key);
    int value = defaultValue;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        if (typeMatches(select_, key, PrefType::Int)) value = sqlite3_column_int(select_, 1);
    } else if (rc != SQLITE_DONE) {
        reportFailure("reading a key");
    }
    sqlite3_reset(select_);
    return value;
}

float PrefStore::getFloat(std::string_view key, float defaultValue) {
    bindKey(select_, key);
    float value = defaultValue;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        if (typeMatches(select_, key, PrefType::Float))
            value = static_cast<float>(sqlite3_column_double(select_, 1));
    } else if (rc != SQLITE_DONE) {
        reportFailure("reading a key");
    }
    sqlite3_reset(select_);
    return value;
}

bool PrefStore::hasKey(std::string_view key) {
    bindKey(select_, key);
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) reportFailure("reading a key");
    sqlite3_reset(select_);
    return rc == SQLITE_ROW;
}

void PrefStore::setInt(std::string_view key, int value) { writeRow(key, PrefType::Int, value, 0.0f); }

void PrefStore::setFloat(std::string_view key, float value) { writeRow(key, PrefType::Float, 0, value); }

void PrefStore::writeRow(std::string_view key, PrefType type, int intValue, float floatValue) {
    const std::string_view typeName = prefTypeName(type);
    bindKey(upsert_, key);
    sqlite3_bind_text(upsert_, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
    if (type == PrefType::Int)
        sqlite3_bind_int(upsert_, 3, intValue);
    else
        sqlite3_bind_double(upsert_, 3, floatValue);
    // Outside an explicit transaction the step commits on its own before returning.
    const int rc = sqlite3_step(upsert_);
    const bool clash = rc == SQLITE_DONE && sqlite3_changes(db_) == 0;
    if (rc != SQLITE_DONE) reportFailure("saving a key");
    sqlite3_reset(upsert_);
    if (clash) {
        const PrefType stored = type == PrefType::Int ? PrefType::Float : PrefType::Int;
        wrongType(key, stored, type);
    }
}

std::vector<PrefEntry> PrefStore::entries() {
    std::vector<PrefEntry> result;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM progress ORDER BY key", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            PrefEntry entry;
            entry.key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (storedType(stmt, 1) == PrefType::Int)
                entry.value = sqlite3_column_int(stmt, 2);
            else
                entry.value = static_cast<float>(sqlite3_column_double(stmt, 2));
            result.push_back(std::move(entry));
        }
    }
    if (rc != SQLITE_DONE) reportFailure("listing the keys");
    sqlite3_finalize(stmt);
    return result;
}

void PrefStore::clear() {
    if (sqlite3_exec(db_, "DELETE FROM progress", nullptr, nullptr, nullptr) != SQLITE_OK)
        reportFailure("clearing the keys");
}

void PrefStore::sync() {
    if (!persistent()) return;
    // With synchronous=NORMAL a checkpoint syncs the log before copying it and the file after.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) reportFailure("checkpointing the store");
}

void PrefStore::onPause(Scene& /*scene*/, bool paused) {
    if (paused) sync();
}

}  // namespace railhop
