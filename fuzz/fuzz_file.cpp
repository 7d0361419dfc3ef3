/*
 * Hands fuzz input held in memory to code that reads files, by overwriting one file per process.
 */
#include "fuzz_file.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace railhop::fuzz {

const std::string& writeScratchFile(const std::uint8_t* data, std::size_t size, const char* extension) {
    // Built on the first call only, so that call's extension stays in use; the process id keeps
    // parallel fuzzers apart.
    static const std::string path = [extension] {
        const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                    : std::filesystem::temp_directory_path();
        return (dir / ("railhop-fuzz-" + std::to_string(::getpid()) + extension)).string();
    }();
    // Truncates, so a shorter input keeps no tail of the previous one; an empty input leaves an
    // empty file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

}  // namespace railhop::fuzz
