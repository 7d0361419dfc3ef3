// Whole-file reads: only regular files, never blocking, never beyond the cap, and a reason
// for every refusal.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/textio/text_file.h"

namespace railhop {
namespace {

// The test framework makes a new fixture for each test, so every test starts with an empty
// directory and removes it at the end.
class TextFileTest : public ::testing::Test {
protected:
    TextFileTest() {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("railhop_text_file_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~TextFileTest() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(TextFileTest, ReadsARegularFileWhole) {
    // The length is given because the text holds a zero byte, where a plain C string would end: 8
    // characters of JSON, a newline, the zero and 0xff make 11.
    const std::string bytes("{\"x\": 1}\n\0\xff", 11);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the read below.
    std::ofstream(path("a.json"), std::ios::binary) << bytes;
    std::string text, why;
    ASSERT_TRUE(readTextFile(path("a.json"), text, why)) << why;
    EXPECT_EQ(text, bytes);
}

TEST_F(TextFileTest, RefusesWhatIsNotARegularFileOrTooLarge) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // One byte more than the cap of 100 passed below.
    std::ofstream(path("big.json")) << std::string(101, 'x');
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {path("missing.json"), "no such file"},
        {dir_.string(), "is a directory"},
        {path("pipe"), "is not a regular file (a FIFO)"},  // returns at once: no writer is waited for
        {"/dev/zero", "is not a regular file (a device)"},
        {path("big.json"), "is 101 bytes, more than the 100 a file may have"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the check for an empty text proves that a refusal clears what was
        // there.
        std::string text = "stale", why;
        EXPECT_FALSE(readTextFile(c.path, text, why, 100)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(text, "") << c.path;
    }
}

}  // namespace
}  // namespace railhop
