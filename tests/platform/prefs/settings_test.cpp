// The player's settings file: defaults, a relaunch, applying at once, damage set aside, a
// write that fails.
#include "platform/prefs/settings.h"

#include <filesystem>
#include <sstream>

#include "prefs_test_support.h"

namespace railhop::test {
namespace {

namespace fs = std::filesystem;

// Checks on/off switches kept as JSON in a given folder: opening reads them, set changes one,
// writes the file and tells the listeners, and a second opening shows what was really saved.
// Faults are made by planting files or folders under the names the settings use, such as
// settings.json.new, the temporary file renamed into place on each write. Content that cannot be
// used is moved to a numbered name and the defaults apply. Each test has its own error stream,
// where one line is expected per fault.
TEST(Settings, EverySwitchIsOnUntilTurnedOffAndStaysSoAfterARelaunch) {
    TempDir dir;
    std::ostringstream err;
    {
        auto settings = Settings::open(dir.path(), err);
        EXPECT_TRUE(settings->isOn(Setting::soundEffects));
        EXPECT_TRUE(settings->isOn(Setting::music));
        EXPECT_TRUE(settings->isOn(Setting::vibration));
        EXPECT_FALSE(fs::exists(dir / "settings.json")) << "nothing written until something changes";
        EXPECT_TRUE(settings->set(Setting::music, false));
        EXPECT_TRUE(settings->set(Setting::vibration, false));
        // Going off, on and off again makes sure a later write replaces the earlier one, in both
        // directions.
        EXPECT_TRUE(settings->set(Setting::vibration, true));
        EXPECT_TRUE(settings->set(Setting::vibration, false));
    }
    auto relaunched = Settings::open(dir.path(), err);
    EXPECT_TRUE(relaunched->isOn(Setting::soundEffects));
    EXPECT_FALSE(relaunched->isOn(Setting::music));
    EXPECT_FALSE(relaunched->isOn(Setting::vibration));
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(fs::exists(dir / "settings.json.new")) << "the temporary file was renamed into place";
}

TEST(Settings, ListenersHearTheValuesAtOnceAndEveryChangeButNotARepeat) {
    std::ostringstream err;
    auto settings = Settings::inMemory(err);
    std::vector<bool> music;
    // The listener gets the whole set of values and runs once on registration. A change of sound
    // effects therefore reports music again, while setting music to false a second time reports
    // nothing.
    settings->addListener([&](const SettingValues& v) { music.push_back(v.music); });
    settings->set(Setting::music, false);
    settings->set(Setting::music, false);
    settings->set(Setting::soundEffects, false);
    EXPECT_EQ(music, (std::vector<bool>{true, false, false})) << "at once, the change, the other switch's change";
    EXPECT_EQ(settings->path(), "");
}

TEST(Settings, AFileWithSomeSwitchesAndKeysOfLaterVersionsIsRead) {
    TempDir dir;
    // "language" is no known switch; it must be ignored on reading yet survive the next write.
    writeBytes(dir / "settings.json", R"({"music": false, "language": "fr"})");
    std::ostringstream err;
    auto settings = Settings::open(dir.path(), err);
    EXPECT_FALSE(settings->isOn(Setting::music));
    EXPECT_TRUE(settings->isOn(Setting::vibration)) << "a switch the file does not name is on";
    settings->set(Setting::vibration, false);
    // Comparing parsed values leaves key order and spacing free. Sound effects were neither in the
    // file nor set, so they must not appear in it.
    const Json written = Json::parse(readBytes(dir / "settings.json"));
    EXPECT_EQ(written, Json::parse(R"({"music": false, "language": "fr", "vibration": false})"));
    EXPECT_EQ(err.str(), "");
}

TEST(Settings, ADamagedFileIsSetAsideWithOneLineAndTheDefaultsAreUsed) {
    struct Case {
        const char* content;
        const char* reason;
    };
    // The cases fail at different stages: text that does not parse, including an empty file, valid
    // JSON that is no object, and an object whose switch holds a number.
    for (const Case c : {Case{"{\"music\": fal", "not JSON"}, Case{"[false]", "not a JSON object"},
                         Case{"{\"music\": 0}", "\"music\" is 0, not true or false"},
                         Case{"", "not JSON"}}) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        writeBytes(dir / "settings.json", "{\"vibration\": false}");
        // With number 1 taken, the damaged file must get number 2 and leave the older one
        // untouched.
        writeBytes(dir / "settings.json.damaged-1", "an older one");
        writeBytes(dir / "settings.json", c.content);
        std::ostringstream err;
        auto settings = Settings::open(dir.path(), err);
        EXPECT_TRUE(settings->isOn(Setting::music));
        EXPECT_TRUE(settings->isOn(Setting::vibration));
        EXPECT_EQ(countLines(err.str()), 1);
        EXPECT_NE(err.str().find(dir / "settings.json"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("settings.json.damaged-2"), std::string::npos) << err.str();
        EXPECT_EQ(readBytes(dir / "settings.json.damaged-2"), c.content) << "kept as it was";
        EXPECT_EQ(readBytes(dir / "settings.json.damaged-1"), "an older one");
        EXPECT_FALSE(fs::exists(dir / "settings.json"));

        // The damaged file has been moved away, so this write creates a new one, which the second
        // opening must read.
        settings->set(Setting::music, false);
        EXPECT_FALSE(Settings::open(dir.path(), err)->isOn(Setting::music)) << "a fresh file works again";
    }
}

TEST(Settings, AFolderInPlaceOfTheFileIsDamageToo) {
    TempDir dir;
    // A folder can be renamed like a file, so it takes the same way out and frees the name.
    fs::create_directory(dir / "settings.json");
    std::ostringstream err;
    auto settings = Settings::open(dir.path(), err);
    EXPECT_TRUE(settings->isOn(Setting::music));
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
    EXPECT_TRUE(fs::is_directory(dir / "settings.json.damaged-1"));
}

TEST(Settings, AWriteThatFailsIsSaidOnceAndTheChangeHoldsForTheRun) {
    TempDir dir;
    std::ostringstream err;
    auto settings = Settings::open(dir.path(), err);
    // A folder with this name blocks the temporary file, so the write fails before the rename and
    // settings.json never appears. Set returns false, yet the value in memory has changed.
    fs::create_directory(dir / "settings.json.new");  // the temporary file cannot be made
    EXPECT_FALSE(settings->set(Setting::soundEffects, false));
    EXPECT_FALSE(settings->isOn(Setting::soundEffects));
    EXPECT_EQ(countLines(err.str()), 1) << err.str();
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
}

TEST(Settings, TheFileChangedHookFollowsEveryWriteThatReachedTheFile) {
    TempDir dir;
    std::ostringstream err;
    auto settings = Settings::open(dir.path(), err);
    int changes = 0;
    settings->setFileChangedHook([&] { ++changes; });
    settings->set(Setting::music, false);
    settings->set(Setting::music, false);
    fs::create_directory(dir / "settings.json.new");
    settings->set(Setting::music, true);
    // Only the first set counts: the second repeats the value and writes nothing, and the third
    // fails on the planted folder.
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace railhop::test
