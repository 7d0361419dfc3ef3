// The include rules' check on a small tree: what each kind of folder may include, the hubs and
// the named callees, and the page's rows that no longer hold.
#include "include_rules.h"

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_path.h"

namespace railhop::layout {
namespace {

namespace fs = std::filesystem;

// A page with a game, player, program and engine folder, one hub and one callee. The tests change
// it by replacing exact pieces of this text, so rewording a row here can break them.
const char* const kPage = R"(# The game layer

## The folders
| folder | kind |
|---|---|
| `platform` | engine |
| `flow` | game |
| `train` | game |
| `stations` | game |
| `autoplay` | player |
| `app` | program |

## The single instances
| instance | header | owns |
|---|---|---|
| `gameManager` | `flow/game_manager.h` | the run |

## Named callees
| callee | header | called from | why |
|---|---|---|---|
| `TrainEngine` | `train/train_engine.h` | `flow` | the restart |
)";

using Files = std::map<std::string, std::string>;

// Keeps the rules and also needs each row of kPage: all six folders exist, the hub and the callee
// are there, and flow/game_manager.cpp includes train/train_engine.h. Without that include the
// callee row would be reported as outdated.
const Files kTree = {
    {"platform/core/scene.h", "#pragma once\n#include <vector>\n"},
    {"flow/game_manager.h", "#pragma once\n#include \"platform/core/scene.h\"\nclass TrainEngine;\n"},
    {"flow/game_manager.cpp", "#include \"flow/game_manager.h\"\n#include \"train/train_engine.h\"\n"},
    {"train/train_engine.h", "#pragma once\n#include \"platform/core/scene.h\"\n"},
    {"train/train_engine.cpp", "#include \"train/train_engine.h\"\n#include \"flow/game_manager.h\"\n"},
    {"stations/platform.cpp", "#include \"flow/game_manager.h\"\n"},
    {"autoplay/player.h", "#pragma once\n#include \"train/train_engine.h\"\n"},
    {"app/main.cpp", "#include \"autoplay/player.h\"\n#include \"flow/game_manager.h\"\n"},
};

// Writes a real tree to disk for each check, because checkIncludes reads files and not strings.
class IncludeRulesTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(root_); }

    /// The check of kTree with `changes` written over it and `page` as the page.
    std::vector<std::string> check(const Files& changes, const std::string& page = kPage, std::size_t* read = nullptr) {
        // Tests call check() several times, and a file added by an earlier case would otherwise
        // bring its messages into the next.
        fs::remove_all(root_);
        Files files = kTree;
        // A change replaces the whole text of a file or adds a new one; it cannot take a file
        // away.
        for (const auto& [path, text] : changes) files[path] = text;
        for (const auto& [path, text] : files) {
            fs::create_directories((root_ / path).parent_path());
            std::ofstream(root_ / path) << text;
        }
        std::istringstream in(page);
        std::vector<std::string> errors;
        const IncludeRules rules = readIncludeRules(in, "game-layer.md", errors);
        // The page itself has to read without errors, so that the messages returned come from the
        // tree. The streamed part is evaluated only on failure, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        return checkIncludes(root_, rules, read);
    }

    // The last part must be "src", since the messages start with that name and the tests compare
    // against it.
    fs::path root_ = fs::path(testTempPath("include-rules")) / "src";
};

TEST_F(IncludeRulesTest, TheSmallTreeKeepsTheRules) {
    std::size_t files = 0;
    const std::vector<std::string> errors = check({}, kPage, &files);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // All eight files are counted, headers and sources alike.
    EXPECT_EQ(files, kTree.size());
}

TEST_F(IncludeRulesTest, EachBrokenRuleIsNamedWithItsFileAndLine) {
    struct Case {
        const char* what;
        Files changes;
        std::vector<std::string> expected;  // each matches one message, in order
    };
    // The included headers need not exist: flow/progress_keys.h is in no tree here, as the check
    // goes by the path's text. The engine case puts blanks around the # to show that such a line
    // still counts. In the last case the source simply drops its include, so the error is about
    // the page.
    const Case cases[] = {
        {"a game header includes another game folder's hub",
         {{"train/wagon.h", "#pragma once\n#include \"flow/game_manager.h\"\n"}},
         {"src/train/wagon.h:2: includes \"flow/game_manager.h\": a game header includes only"}},
        {"a game source includes a header that is neither hub nor callee",
         {{"train/train_engine.cpp", "#include \"train/train_engine.h\"\n#include \"flow/progress_keys.h\"\n"}},
         {"src/train/train_engine.cpp:2: includes \"flow/progress_keys.h\": neither a single instance's header nor a "
          "callee that game-layer.md names for train"}},
        {"a callee included by a folder it is not listed for",
         {{"stations/platform.cpp", "#include \"train/train_engine.h\"\n"}},
         {"src/stations/platform.cpp:1: includes \"train/train_engine.h\": neither"}},
        {"the engine includes the game",
         {{"platform/core/scene.cpp", "#include \"platform/core/scene.h\"\n  #  include \"flow/game_manager.h\"\n"}},
         {"src/platform/core/scene.cpp:2: includes \"flow/game_manager.h\": the engine never includes"}},
        {"the game includes its automatic player",
         {{"flow/splash.cpp", "#include \"autoplay/player.h\"\n"}},
         {"src/flow/splash.cpp:1: includes \"autoplay/player.h\": the game never depends on its automatic player"}},
        {"the automatic player includes the program",
         {{"autoplay/player.cpp", "#include \"autoplay/player.h\"\n#include \"app/runtime.h\"\n"}},
         {"src/autoplay/player.cpp:2: includes \"app/runtime.h\": the automatic player includes only"}},
        {"an include of no folder of src/",
         {{"flow/splash.cpp", "#include \"tools/thing.h\"\n"}},
         {"src/flow/splash.cpp:1: includes \"tools/thing.h\": names no folder of src/"}},
        {"a folder the page does not list", {{"tools/thing.h", "#pragma once\n"}}, {"src/tools: a folder that"}},
        {"a callee row that no longer holds",
         {{"flow/game_manager.cpp", "#include \"flow/game_manager.h\"\n"}},
         {"game-layer.md lists train/train_engine.h as a callee of flow, but no source there includes it any more"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = check(c.changes);
        // The exact number matters: a change may not set off a second message unnoticed. It also
        // keeps the index below within c.expected, which is why it is an ASSERT.
        ASSERT_EQ(errors.size(), c.expected.size()) << c.what << ": " << (errors.empty() ? "no message" : errors.front());
        // rfind with position 0 can match only at the start, so the expected texts are beginnings
        // of messages and may leave out the rest of the reason.
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(errors[i].rfind(c.expected[i], 0), 0u) << c.what << ": " << errors[i];
    }
    // Not rules: the standard library, an include in a comment's words, a relative include.
    EXPECT_TRUE(check({{"flow/splash.cpp", "#include <map>\n// #include is how \"flow/x.h\" comes in\n#include \"local.h\"\n"}})
                    .empty());
}

TEST_F(IncludeRulesTest, RowsOfThePageThatNameWhatIsGoneAreReported) {
    std::string page = kPage;
    // 21 is the length of the replaced cell text, backticks included.
    page.replace(page.find("`flow/game_manager.h`"), 21, "`flow/gone.h`");
    const std::vector<std::string> errors = check({}, page);
    // Without its row, flow/game_manager.h is no hub, so the two game sources outside flow that
    // include it are refused. flow's own source and app's main.cpp still pass, one by its folder
    // and the other by its kind. File messages come first, in the sorted order stations, train,
    // and the row for the missing header follows.
    ASSERT_EQ(errors.size(), 3u) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(errors[0].rfind("src/stations/platform.cpp:1: includes \"flow/game_manager.h\": neither", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("src/train/train_engine.cpp:2: includes \"flow/game_manager.h\": neither", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2], "game-layer.md lists the single instance's header flow/gone.h, which is gone");
}

TEST(IncludeRulesPage, APageWithoutItsTablesOrWithAnUnknownKindIsRefused) {
    // Each replacement breaks one thing. Renaming the heading leaves its table under a name nobody
    // asks for; "programme" is no known kind; app is a listed folder but a program, so it may not
    // call a named callee.
    const struct {
        std::string from, to, message;
    } cases[] = {
        {"## Named callees", "## Callees", "game-layer.md: no table under \"## Named callees\""},
        {"| `app` | program |", "| `app` | programme |", "game-layer.md: \"## The folders\": a row needs a `folder` and a kind"},
        {"| `flow` | the restart |", "| `app` | the restart |",
         "game-layer.md: the callee train/train_engine.h is listed for app, which is no game folder"},
    };
    for (const auto& c : cases) {
        std::string page = kPage;
        page.replace(page.find(c.from), c.from.size(), c.to);
        std::istringstream in(page);
        std::vector<std::string> errors;
        // Only the reading is tested, so the returned rules are dropped and no tree is written.
        readIncludeRules(in, "game-layer.md", errors);
        // One mistake must give one message: an unreadable row is skipped and does not lead to
        // further complaints.
        ASSERT_EQ(errors.size(), 1u) << c.to;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

}  // namespace
}  // namespace railhop::layout
