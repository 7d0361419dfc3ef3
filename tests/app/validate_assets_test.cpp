// `railhop validate assets` on what ships: every file is read as the kind it is, the sounds keep
// to their share of the phone page, and a copy of the folder with one file broken names that
// file and what is wrong with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_types.h"
#include "app/sample_components.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/scene_io/scene_file.h"
#include "sandbox/sandbox_train.h"

namespace railhop::test {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = RAILHOP_TEST_ASSETS_DIR;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedAssets : public ::testing::Test {
protected:
    ShippedAssets() {
        registerEngineTypes(types);
        registerGameTypes(types);
        registerSampleTypes(types);
        registerSandboxTypes(types);
    }
    ~ShippedAssets() override {
        if (!copy.empty()) fs::remove_all(copy);
    }
    /// A copy of the assets folder outside the source tree.
    void makeCopy() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        copy = fs::temp_directory_path() / ("railhop_assets_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(copy);
        fs::copy(kAssets, copy, fs::copy_options::recursive);
    }
    /// The copy checked the way the program does it: the templates it was built with serve
    /// files in no assets folder.
    std::vector<std::string> validateCopy(std::size_t* files = nullptr) {
        return validateFiles(types, {copy.string()}, kAssets + "/templates", files);
    }

    ComponentTypes types;
    fs::path copy;
};

TEST_F(ShippedAssets, EveryFilePassesAndIsRead) {
    std::size_t shipped = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets))
        if (entry.is_regular_file()) ++shipped;
    std::size_t files = 0;
    const std::vector<std::string> errors = validateFiles(types, {kAssets}, kAssets + "/templates", &files);
    EXPECT_TRUE(errors.empty()) << errors.size() << " problems, the first: " << errors.front();
    EXPECT_EQ(files, shipped) << "a file of the assets folder was skipped";
}

TEST_F(ShippedAssets, TheSoundsStayUnder400KBForThePhonePage) {
    // The page carries every sound; a phone downloads them before the first level.
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(kAssets + "/sounds")) bytes += entry.file_size();
    EXPECT_LE(bytes, 400u * 1000u) << "the sounds take " << bytes << " bytes";
}

TEST_F(ShippedAssets, ACopyElsewhereIsCheckedWithItsOwnTemplatesAndClipSets) {
    makeCopy();
    std::size_t files = 0;
    const std::vector<std::string> errors = validateCopy(&files);
    EXPECT_TRUE(errors.empty()) << errors.size() << " problems, the first: " << errors.front();
    EXPECT_GT(files, 100u);
}

TEST_F(ShippedAssets, ABrokenFileOfAnyKindIsNamedWithWhatIsWrong) {
    makeCopy();
    struct Case {
        const char* file;     // inside the assets folder
        const char* from;     // its first occurrence is replaced...
        const char* to;       // ...by this; a null `from` cuts the file to half its length
        const char* problem;  // in the message, after the file's name
    };
    const Case cases[] = {
        // A template's reference outwards is judged in each scene that uses it.
        {"templates/hud.json", "@game:SpeedManager", "@gaem:SpeedManager",
         "component HoldControl: field \"onPress\"[0].target: no object with id \"gaem\""},
        {"templates/coin.json", "\"components\"", "\"component\"", "unknown key \"component\""},
        {"scenes/level3.json", "\"layer\": 8", "\"layer\": 80", "layer 80 is not in 0..31"},
        {"animations/passenger.json", "\"clips\"", "\"clip\"", "unknown key \"clip\""},
        {"models/coin.gltf", nullptr, nullptr, "model file"},
        {"images/coin.png", nullptr, nullptr, "PNG"},
        {"sounds/bell.ogg", nullptr, nullptr, "does not decode"},
        {"input/input-demo.jsonl", "\"touch\": \"down\"", "\"touch\": \"press\"", ":2:"},
        {"palette.json", "\"color\": \"#ffffff\"", "\"colour\": \"#ffffff\"", "colour"},
        {"build.json", "scenes/level5.json", "scenes/level6.json", "no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = copy / c.file;
        const std::string original = readAll(file);
        std::string broken = original.substr(0, original.size() / 2);
        if (c.from) {
            const std::size_t at = original.find(c.from);
            ASSERT_NE(at, std::string::npos) << "the shipped file no longer holds " << c.from;
            broken = original;
            broken.replace(at, std::string(c.from).size(), c.to);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;

        const std::vector<std::string> errors = validateCopy();
        ASSERT_FALSE(errors.empty());
        const bool named = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find(c.file) != std::string::npos && e.find(c.problem) != std::string::npos;
        });
        EXPECT_TRUE(named) << "no message names the file and what is wrong; the first: " << errors.front();

        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
    EXPECT_TRUE(validateCopy().empty()) << "each case put its file back";
}

}  // namespace
}  // namespace railhop::test
