// Scene::pathOf: a name no other object of the scene has, for the state snapshot and reports.
#include <set>

#include "core_fixture.h"

namespace railhop::testing {
namespace {

using ObjectPath = CoreTest;

TEST_F(ObjectPath, NamesFromTheRootDownWithSharedNamesCountedAmongSiblings) {
    auto& platform = scene.createObject("Platform B");
    auto& passengers = scene.createObject("Passengers", &platform);
    // The two objects named p get the numbers 0 and 1, while the single one beside them goes
    // without.
    auto& p0 = scene.createObject("p", &passengers);
    auto& p1 = scene.createObject("p", &passengers);
    auto& lone = scene.createObject("lone", &passengers);
    auto& coin0 = scene.createObject("Coin");
    scene.createObject("Shield");
    // Only siblings of the same name are counted, so the Shield in between does not make this
    // Coin#2.
    auto& coin1 = scene.createObject("Coin");
    // The name itself holds the path's separators. Each slash, hash and backslash gets a backslash
    // in front, so the name cannot be taken for a child or a numbered sibling.
    auto& odd = scene.createObject("a/b#1\\");

    struct Case {
        const GameObject* object;
        const char* path;
    };
    for (const Case& c : {Case{&platform, "Platform B"}, Case{&passengers, "Platform B/Passengers"},
                          Case{&p0, "Platform B/Passengers/p#0"}, Case{&p1, "Platform B/Passengers/p#1"},
                          Case{&lone, "Platform B/Passengers/lone"}, Case{&coin0, "Coin#0"}, Case{&coin1, "Coin#1"},
                          Case{&odd, "a\\/b\\#1\\\\"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(scene.pathOf(*c.object), c.path);
    }
}

TEST_F(ObjectPath, CopiesOfOneTreeGetPathsOfTheirOwn) {
    auto& station = scene.createObject("Station");
    scene.createObject("Stop", &station);
    scene.createObject("Stop", &station);
    // Together with the original this and the next copy make three roots named Station, numbered 0
    // to 2.
    scene.instantiate(station);
    auto& third = scene.instantiate(station);
    scene.createObject("Stop", &third);  // a third stop in one copy only

    std::set<std::string> paths;
    std::size_t objects = 0;
    for (GameObject* root : scene.rootObjects()) {
        std::vector<GameObject*> tree{root};
        // Walks the tree level by level while the list grows. The loop goes by index because
        // push_back may move the elements and would invalidate an iterator.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            paths.insert(scene.pathOf(*tree[i]));
            ++objects;
            for (Transform* child : tree[i]->transform().children()) tree.push_back(&child->gameObject());
        }
    }
    // Three stations with two, two and three stops make 10 objects, so the set must hold 10 paths.
    EXPECT_EQ(paths.size(), objects) << "two objects share a path";
    // The extra stop of the last copy is the third of its name there, hence number 2 twice.
    EXPECT_TRUE(paths.count("Station#2/Stop#2"));
}

}  // namespace
}  // namespace railhop::testing
