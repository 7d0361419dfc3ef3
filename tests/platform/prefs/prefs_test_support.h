#pragma once
// Small helpers for the saved progress tests: a throw-away folder, raw file access, and
// faults made from outside the store.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace railhop::test {

/// A fresh folder under the temp folder, removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "railhop-prefs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// The whole file, or "" when it cannot be read.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

/// Sets or clears the immutable flag of a file or folder; false when not allowed here.
inline bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

/// Something taken away from the store's files until the guard goes. `ok()` is false when
/// this machine does not allow it.
class Blocked {
public:
    virtual ~Blocked() = default;
    bool ok() const { return ok_; }

protected:
    bool ok_ = false;
};

/// Takes rights away from `dir`: no new files (ReadOnly) or no access at all
/// (Unreadable). Permission bits do not stop root, so for ReadOnly it sets the folder's
/// immutable flag instead.
class BlockedFolder final : public Blocked {
public:
    enum class Kind { ReadOnly, Unreadable };
    BlockedFolder(std::string dir, Kind kind) : dir_(std::move(dir)) {
        using std::filesystem::perms;
        std::filesystem::permissions(dir_, kind == Kind::ReadOnly ? perms::owner_read | perms::owner_exec
                                                                  : perms::none);
        if (kind == Kind::Unreadable) {
            ok_ = ::access(dir_.c_str(), R_OK | X_OK) != 0;
            return;
        }
        if (!canCreateFiles()) {
            ok_ = true;
            return;
        }
        immutable_ = setImmutable(dir_, true);
        ok_ = immutable_ && !canCreateFiles();
    }
    ~BlockedFolder() override {
        if (immutable_) setImmutable(dir_, false);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;

private:
    bool canCreateFiles() const {
        const std::string probe = dir_ + "/.probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }

    std::string dir_;
    bool immutable_ = false;
};

/// Makes one existing file unwritable (its immutable flag: not even root writes it).
class UnwritableFile final : public Blocked {
public:
    explicit UnwritableFile(std::string path) : path_(std::move(path)) {
        ok_ = setImmutable(path_, true) && ::access(path_.c_str(), W_OK) != 0;
    }
    ~UnwritableFile() override { setImmutable(path_, false); }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

private:
    std::string path_;
};

/// A second connection to the store, standing for another process (a shell, a backup tool).
class OtherConnection {
public:
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    void run(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
    /// The value column of `key` as text, as the file holds it ("" when absent).
    std::string value(const std::string& key) {
        sqlite3_stmt* stmt = nullptr;
        std::string result;
        sqlite3_prepare_v2(db_, "SELECT value FROM progress WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace railhop::test
