// A type that declares its base (t.base<B>() in describe) gets the base's fields and operations
// and is a B for everyone: getComponent, findComponents, scene references, the UI's routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game_test.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_controls.h"

namespace railhop {
namespace {

// A button subclass, as game code writes one: a field and an operation of its own.
struct LaunchButton : Button {
    int launches = 0;
    int power = 1;
    void launch() { launches += power; }
    static void describe(TypeBuilder<LaunchButton>& t) {
        t.base<Button>();
        t.field("power", &LaunchButton::power);
        t.op("launch", &LaunchButton::launch);
    }
};

// Holds a reference by base type.
struct ButtonWatcher : Component {
    Ref<Button> button;
    static void describe(TypeBuilder<ButtonWatcher>& t) { t.field("button", &ButtonWatcher::button); }
};

// Two levels deep, redeclaring a field of its base under the same name.
struct BigLaunchButton : LaunchButton {
    float scale = 1;
    static void describe(TypeBuilder<BigLaunchButton>& t) {
        t.base<LaunchButton>();
        t.field("power", &BigLaunchButton::scale);  // replaces LaunchButton's
    }
};

class DeclaredBases : public GameTest {
protected:
    DeclaredBases() {
        types().add<LaunchButton>("LaunchButton");
        types().add<ButtonWatcher>("ButtonWatcher");
        types().add<BigLaunchButton>("BigLaunchButton");
    }
    void loadButton(const std::string& buttonFields) {
        load(R"({"objects": [
            {"id": "canvas", "components": [{"type": "Canvas"}]},
            {"id": "launch", "name": "Launch", "parent": "@canvas", "components": [
                {"type": "UiRect", "sizeDelta": [200, 100]},
                {"type": "Image"},
                {"type": "LaunchButton", "power": 3)" + buttonFields + R"(,
                 "onClick": [{"target": "@launch:LaunchButton", "op": "launch"}]}]},
            {"id": "watcher", "components": [{"type": "ButtonWatcher", "button": "@launch:Button"}]}
        ]})");
    }
};

TEST_F(DeclaredBases, AButtonSubclassClicksAndTakesTheBaseFields) {
    loadButton("");
    tap("Launch");
    EXPECT_EQ(component<LaunchButton>("launch").launches, 3);

    // A base field set in the file, on the subclass.
    load(R"({"objects": [
        {"id": "canvas", "components": [{"type": "Canvas"}]},
        {"id": "off", "name": "Off", "parent": "@canvas", "components": [
            {"type": "UiRect", "sizeDelta": [200, 100]}, {"type": "Image"},
            {"type": "LaunchButton", "interactable": false,
             "onClick": [{"target": "@off:LaunchButton", "op": "launch"}]}]}]})");
    tap("Off");
    EXPECT_EQ(component<LaunchButton>("off").launches, 0) << "not interactable: the touch is swallowed";
}

TEST_F(DeclaredBases, TheSubclassIsABaseForLookupsAndReferences) {
    loadButton("");
    LaunchButton& launch = component<LaunchButton>("launch");
    EXPECT_EQ(object("launch").getComponent<Button>(), &launch);
    EXPECT_EQ(component<ButtonWatcher>("watcher").button.get(), &launch);
    std::vector<Button*> buttons;
    scene().findComponents(buttons);
    EXPECT_EQ(buttons, std::vector<Button*>{&launch});
    EXPECT_EQ(scene().findComponent<Button>(), &launch);
    // A base operation bound through the subclass's own type name.
    ASSERT_NE(types().find("LaunchButton")->op("setInteractable"), nullptr);
}

TEST_F(DeclaredBases, TheIndexFollowsCreationAndDestruction) {
    loadButton("");
    GameObject& extra = scene().createObject("extra");
    Button& plain = extra.addComponent<Button>();
    BigLaunchButton& big = extra.addComponent<BigLaunchButton>();
    std::vector<Button*> buttons;
    scene().findComponents(buttons);
    EXPECT_EQ(buttons, (std::vector<Button*>{&component<LaunchButton>("launch"), &plain, &big}));
    std::vector<LaunchButton*> launchers;
    scene().findComponents(launchers);
    EXPECT_EQ(launchers.size(), 2u);

    scene().destroy(object("launch"));
    buttons.clear();
    scene().findComponents(buttons);
    EXPECT_EQ(buttons, (std::vector<Button*>{&plain, &big}));
}

TEST_F(DeclaredBases, ARedeclaredFieldReplacesTheBaseOne) {
    const ComponentType* big = types().find("BigLaunchButton");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(std::count_if(big->fields.begin(), big->fields.end(), [](const FieldInfo& f) { return f.name == "power"; }),
              1);
    EXPECT_EQ(big->field("power")->kind, "float");
    EXPECT_NE(big->field("onClick"), nullptr) << "fields two levels up come in too";
    EXPECT_TRUE(big->isA(typeid(Button)));
    EXPECT_TRUE(big->isA(typeid(LaunchButton)));
}

// Every engine type declares exactly the bases C++ knows: a subclass that forgot t.base<B>()
// would be invisible to B's lookups and to the UI.
TEST(EngineTypes, DeclareEveryBaseTheyHave) {
    ComponentTypes types;
    registerEngineTypes(types);
    const auto all = types.all();
    for (const ComponentType* derived : all) {
        if (!derived->create) continue;
        const std::shared_ptr<Component> probe = derived->create();
        for (const ComponentType* base : all)
            EXPECT_EQ(base->is(*probe), derived->isA(base->cppType)) << derived->name << " as a " << base->name;
    }
}

}  // namespace
}  // namespace railhop
