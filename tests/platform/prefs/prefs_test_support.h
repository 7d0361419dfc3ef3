#pragma once
// Small helpers for the saved progress tests: a throw-away folder and raw file access.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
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

/// Takes rights away from `dir` until the guard goes: no new files (ReadOnly) or no
/// access at all (Unreadable). Permission bits do not stop root, so for ReadOnly it sets
/// the folder's immutable flag instead. `ok()` is false when this machine allows neither.
class BlockedFolder {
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
        immutable_ = setImmutable(true);
        ok_ = immutable_ && !canCreateFiles();
    }
    ~BlockedFolder() {
        if (immutable_) setImmutable(false);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;
    bool ok() const { return ok_; }

private:
    bool canCreateFiles() const {
        const std::string probe = dir_ + "/.probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    bool setImmutable(bool on) const {
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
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

    std::string dir_;
    bool ok_ = false;
    bool immutable_ = false;
};

}  // namespace railhop::test
