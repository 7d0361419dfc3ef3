#pragma once
// A path in the temporary folder that no other test process on the machine uses: several
// checkouts may run their suites at once, so the process id is part of every name.
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace railhop {

inline std::string testTempPath(const std::string& name) {
    return ::testing::TempDir() + "railhop-" + std::to_string(::getpid()) + "-" + name;
}

}  // namespace railhop
