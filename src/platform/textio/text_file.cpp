/*
 * Reads a whole regular file into a string, with a size limit. The path is opened once, and both
 * the checks and the reading use that descriptor, so they concern the same file even if the path
 * is replaced meanwhile. On failure `out` is empty and `why` holds the reason; on success `why` is
 * not touched.
 */
#include "platform/textio/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace railhop {

namespace {

std::string describeErrno(int error) {
    if (error == ENOENT) return "no such file";
    if (error == EACCES) return "permission denied";
    return std::strerror(error);
}

// Worded to follow the file's name in a message.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is not a regular file (a FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is not a regular file (a device)";
    if (S_ISSOCK(mode)) return "is not a regular file (a socket)";
    return "is not a regular file";
}

// Closes the descriptor on every path out.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool readTextFile(const std::string& path, std::string& out, std::string& why, std::uintmax_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO without a writer would wait for ever otherwise.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        why = describeErrno(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        why = describeErrno(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = kindOf(info.st_mode);
        return false;
    }
    // Returns false so that a caller can set `why` and fail in one statement.
    const auto tooLarge = [&](std::uintmax_t size) {
        why = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " a file may have";
        return false;
    };
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // Refused before the reserve, so an oversized file costs no memory.
    if (size > maxBytes) return tooLarge(size);
    out.reserve(static_cast<std::size_t>(size));
    // Read to the end rather than trusting the size: the file may grow while we read it.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR) continue;
            why = describeErrno(errno);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so `out` exceeds the limit by at most one buffer.
        if (out.size() > maxBytes) {
            // Saved before the clear, which would make it 0. It counts the bytes read so far, not
            // the file's full size.
            const std::uintmax_t read = out.size();
            out.clear();
            return tooLarge(read);
        }
    }
    return true;
}

}  // namespace railhop
