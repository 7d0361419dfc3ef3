// The reflection codecs and the registry, where files alone do not show them: reference
// syntax, written values, registration rules, and scene events copied with a tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/types.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::ElementsAre;

// Checks the reflection layer mostly without scene files: splitting reference strings, reading and
// writing field values through their codecs, and looking up registered types, fields and
// operations. The last test does load a scene, to get a template whose event bindings must follow
// a copy made in code. The component types and the scene fixture come from the shared test header.
TEST(ReferenceSyntax, ParsesObjectComponentAndTemplateReferences) {
    struct Case {
        const char* text;
        bool ok;
        const char* id;
        const char* type;
    };
    const Case cases[] = {
        {"@engine", true, "engine", ""},
        {"@stations:platformManager", true, "stations", "platformManager"},
        {"engine", false, "", ""},
        {"@", false, "", ""},
        {"@:Type", false, "", ""},
        {"@id:", false, "", ""},
        {"@a:b:c", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view id, type;
        ASSERT_EQ(parseReference(c.text, id, type), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(type, c.type);
    }
    std::string_view name;
    EXPECT_TRUE(parseTemplateName("template:coach", name));
    EXPECT_EQ(name, "coach");
    EXPECT_FALSE(parseTemplateName("template:", name));
    EXPECT_FALSE(parseTemplateName("@coach", name));
}

TEST(FieldValues, WriteGivesBackWhatReadTook) {
    // Resolves nothing, which is enough here because none of the values read below contains a
    // reference.
    struct NoReader : FieldReader {
        GameObject* object(std::string_view) const override { return nullptr; }
        GameObject* templateRoot(std::string_view) const override { return nullptr; }
    } reader;
    Quat q;
    // The angles are small enough that the rotation has one natural Euler form, so the same three
    // numbers can be expected back, within rounding.
    FieldCodec<Quat>::read(Json::array({10, 20, 30}), q, reader);
    const Json euler = FieldCodec<Quat>::write(q);
    EXPECT_NEAR(euler[0].get<float>(), 10, 1e-3);
    EXPECT_NEAR(euler[1].get<float>(), 20, 1e-3);
    EXPECT_NEAR(euler[2].get<float>(), 30, 1e-3);

    Color c;
    FieldCodec<Color>::read("#336699", c, reader);
    // Hex pairs are divided by 255: 0x33 is 51, and 51 / 255 = 0.2. Without an alpha pair, alpha
    // becomes 1.
    EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    // 0.1 is 25.5 / 255, so these values survive the round trip only if the written form is finer
    // than eight bits per channel.
    FieldCodec<Color>::read(FieldCodec<Color>::write(Color{0.1f, 0.2f, 0.3f, 0.4f}), c, reader);
    EXPECT_EQ(c, (Color{0.1f, 0.2f, 0.3f, 0.4f}));

    std::vector<Item> items;
    FieldCodec<std::vector<Item>>::read(Json::parse(R"([{"count": 2, "label": "x"}])"), items, reader);
    // "where" was not in the input; it stays unset and is written out as an explicit null.
    EXPECT_EQ(FieldCodec<std::vector<Item>>::write(items),
              Json::parse(R"([{"count": 2, "label": "x", "where": null}])"));
}

TEST(Registry, KnowsTypesBasesAndObjectOperations) {
    ComponentTypes types;
    registerTestTypes(types);
    const ComponentType* loud = types.find("LoudReceiver");
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(types.find(typeid(LoudReceiver)), loud);
    // The link to Receiver comes from the base<Receiver>() call in LoudReceiver's describe, and it
    // holds in one direction only.
    EXPECT_TRUE(loud->isA(typeid(Receiver)));
    EXPECT_TRUE(loud->isA(typeid(Component)));
    EXPECT_FALSE(loud->isA(typeid(Probe)));
    EXPECT_FALSE(types.find("Receiver")->isA(typeid(LoudReceiver)));
    EXPECT_EQ(types.find("Nope"), nullptr);

    const ComponentType* probe = types.find("Probe");
    ASSERT_NE(probe->field("items"), nullptr);
    EXPECT_EQ(probe->field("items")->kind, "list");
    EXPECT_EQ(probe->field("nope"), nullptr);
    // setCount takes an int and takeProbe a Probe pointer; the registered argument kinds must
    // match those parameters.
    EXPECT_EQ(types.find("Receiver")->op("setCount")->arg, ArgKind::Int);
    EXPECT_EQ(types.find("Receiver")->op("takeProbe")->argComponent, std::type_index(typeid(Probe)));

    const OpInfo* setActive = types.objectOp("SetActive");
    ASSERT_NE(setActive, nullptr);
    EXPECT_EQ(setActive->arg, ArgKind::Bool);
    EXPECT_STREQ(argKindName(setActive->arg), "bool");

    EXPECT_THROW(types.add<Probe>("Probe"), std::logic_error);
    // A new name does not help: the C++ type is already registered, and that alone must be
    // refused.
    EXPECT_THROW(types.add<Probe>("ProbeAgain"), std::logic_error);
}

// The bindings cover an object argument, an operation on the object itself and a plain component
// call. All their targets lie inside the template, so in a copy they must point at the copy's own
// children.
TEST_F(SceneFilesTest, CodeCopiesOfATemplateRemapEventBindings) {
    write("templates/lamp.json", R"({"name": "lamp", "objects": [
        {"id": "lamp", "name": "Lamp", "components": [{"type": "Probe", "onEvent": [
            {"target": "@bulb:Receiver", "op": "takeObject", "arg": "@lamp"},
            {"target": "@bulb", "op": "SetActive", "arg": false},
            {"target": "@outside:Receiver", "op": "ping"}]}]},
        {"id": "bulb", "name": "Bulb", "parent": "@lamp", "components": [{"type": "Receiver"}]},
        {"id": "outside", "name": "Outside", "parent": "@lamp", "components": [{"type": "Receiver"}]}]})");
    load(write("scenes/s.json", R"({"objects": [{"id": "holder", "components": [{"type": "Probe", "templateRef": "template:lamp"}]}]})"));
    GameObject& templateRef = *named("holder").getComponent<Probe>()->templateRef;

    GameObject& copy = scene->instantiate(templateRef, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    // Drops the lines written while loading and copying, so that what follows comes from the event
    // alone.
    journal->lines.clear();
    copy.getComponent<Probe>()->onEvent.invoke();

    GameObject& bulb = copy.transform().child(0)->gameObject();
    // SetActive writes no journal line, so three bindings leave two lines. The names are the same
    // in template and copy, so the active flags below are what tell the two apart.
    EXPECT_THAT(journal->lines, ElementsAre("Bulb.takeObject Lamp", "Outside.ping"));
    EXPECT_FALSE(bulb.activeSelf()) << "the object operation hit the copy's bulb";
    EXPECT_TRUE(templateRef.transform().child(0)->gameObject().activeSelf()) << "not the template's";
}

}  // namespace
}  // namespace railhop::test
