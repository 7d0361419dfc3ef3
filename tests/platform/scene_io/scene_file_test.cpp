// Scene files: a broken file creates nothing and says exactly what is wrong; a good file
// creates every object with every value, wakes in file order, copies templates, and binds
// scene events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// ---------------------------------------------------------------------------
// Broken files

struct BrokenCase {
    // Used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    // The whole text of scenes/broken.json, which need not be valid JSON.
    const char* scene;
    const char* expected;  // a fragment of one of the errors
    // Set only when the case needs a template of its own. It gives the file name, and after the
    // load no template of this name may be left in the scene.
    const char* templateName = nullptr;
    // The content of that template file; it must be given whenever templateName is, because it is
    // written without a check of its own.
    const char* templateText = nullptr;
};

// Joins the scene file fixture with the table's cases, which GetParam() hands to the test body one
// at a time.
class BrokenSceneTest : public SceneFilesTest, public ::testing::WithParamInterface<BrokenCase> {};

// Loads a good scene first and the broken one after it, so that "creates nothing" is measured
// against a scene that already holds objects, components and a template.
TEST_P(BrokenSceneTest, ReportsTheProblemAndCreatesNothing) {
    const BrokenCase& c = GetParam();
    // A template loaded earlier stays; nothing else may appear.
    write("templates/kept.json", R"({"name": "kept", "objects": [{"id": "k", "components": [{"type": "Receiver"}]}]})");
    // The instance k1 makes the scene load the "kept" template now. OverrideUnknownComponent
    // relies on it being there.
    write("scenes/first.json", R"({"objects": [{"id": "old", "components": [{"type": "Receiver"}]},
                                              {"id": "k1", "template": "kept"}]})");
    load((dir / "scenes/first.json").string());
    // Counted after the good load and before the broken one; both counts must be the same at the
    // end.
    const std::size_t objectsBefore = scene->rootObjects().size();
    const std::size_t componentsBefore = scene->componentCount();

    // Written only after the first load, so the broken scene is the one that brings this template
    // in.
    if (c.templateName) write(std::string("templates/") + c.templateName + ".json", c.templateText);
    const std::vector<std::string> errors = loadErrors(write("scenes/broken.json", c.scene));

    bool found = false;
    // One matching error is enough. A broken file may report others besides, and their order does
    // not matter here.
    for (const std::string& e : errors) found = found || e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << c.expected << "\" among:\n" << ::testing::PrintToString(errors);
    EXPECT_EQ(scene->rootObjects().size(), objectsBefore);
    EXPECT_EQ(scene->componentCount(), componentsBefore);
    if (c.templateName) {
        // The template must be gone even where it is valid in itself, as in OverrideUnknownField,
        // where only the scene is wrong. Otherwise a failed load would leave something behind for
        // the next one.
        EXPECT_EQ(scene->findTemplate(c.templateName), nullptr);
    }
}

// Positions count from 1. In NumberBeyondDouble, 34 characters come before the number, so it is
// reported at column 35. In NestedTooDeep the two outer objects are levels 1 and 2 and the first
// square bracket, at column 35, is level 3, so level 129 falls on column 161. In InvalidJson
// column 16 is the second comma. IntBeyondInt is one more than the largest int. A fragment with a
// path, such as "items"[1].count, also pins which list element is blamed, counted from 0.
const BrokenCase kBrokenCases[] = {
    // Text that is no scene at all: our own message, with where it is.
    {"NumberBeyondDouble", R"({"objects": [{"id": "a", "layer": 1e400}]})",
     "broken.json: invalid JSON at line 1, column 35: number overflow parsing '1e400'"},
    {"NestedTooDeep", "{\"objects\": [], \"settings\": {\"x\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}",
     "broken.json: invalid JSON at line 1, column 161: lists and objects nest deeper than 128 levels"},
    {"DuplicateKeyDeepInside",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "count": 1, "count": 2}]}]})",
     "broken.json: the key \"count\" appears twice in one object (at objects[0].components[0])"},
    // Numbers the field's C++ type cannot hold.
    {"LayerBeyondAnything", R"({"objects": [{"id": "a", "layer": 1e300}]})",
     "\"layer\" must be a whole number in 0..31, got 1e+300"},
    {"IntBeyondInt", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "count": 2147483648}]}]})",
     "field \"count\": expected a whole number from -2147483648 to 2147483647, got 2147483648"},
    {"IntBeyondLongLong", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "count": 1e300}]}]})",
     "field \"count\": expected a whole number from -2147483648 to 2147483647, got 1e+300"},
    {"IntInRecordBeyondInt",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "items": [{"count": -1e19}]}]}]})",
     "field \"items\"[0].count: expected a whole number from -2147483648 to 2147483647"},
    {"FloatBeyondFloat", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "speed": 1e39}]}]})",
     "field \"speed\": expected a number of at most 3.4e38 in size, got 1e+39"},
    {"FloatListBeyondFloat", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "weights": [1, -1e300]}]}]})",
     "field \"weights\"[1]: expected a number of at most 3.4e38 in size"},
    {"VectorBeyondFloat", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "offset": [0, 1e300, 0]}]}]})",
     "field \"offset\": expected a list of 3 numbers (each at most 3.4e38 in size)"},
    {"PositionBeyondFloat", R"({"objects": [{"id": "a", "position": [1e39, 0, 0]}]})",
     "\"position\" must be a list of 3 numbers (each at most 3.4e38 in size)"},
    {"EventIntArgBeyondInt",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [
          {"target": "@r:Receiver", "op": "setCount", "arg": 1e300}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: operation \"setCount\" takes an argument of kind int, got 1e+300"},
    {"EventFloatArgBeyondFloat",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [
          {"target": "@r:Receiver", "op": "setSpeed", "arg": 1e300}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: operation \"setSpeed\" takes an argument of kind float, got 1e+300"},
    {"InvalidJson", "{\n  \"objects\": [\n    {\"id\": \"a\",, }\n  ]\n}", "broken.json: invalid JSON at line 3, column 16: syntax error"},
    {"DuplicateKey", R"({"objects": [{"id": "a", "layer": 1, "layer": 2}]})",
     "broken.json: the key \"layer\" appears twice in one object"},
    {"NotAnObject", "[1, 2]", "expected an object"},
    {"UnknownTopLevelKey", R"({"objects": [], "objcts": []})", "unknown key \"objcts\""},
    {"MissingId", R"({"objects": [{"name": "A"}]})", "objects[0]: missing \"id\""},
    {"DuplicateId", R"({"objects": [{"id": "a"}, {"id": "a", "name": "Second"}]})",
     "object \"a\" (Second): duplicate id \"a\" (first used by objects[0])"},
    {"UnknownObjectKey", R"({"objects": [{"id": "a", "positon": [0, 0, 0]}]})", "unknown key \"positon\""},
    {"LayerOutOfRange", R"({"objects": [{"id": "a", "layer": 32}]})", "layer 32 is not in 0..31"},
    {"LayerNotWhole", R"({"objects": [{"id": "a", "layer": 1.5}]})", "\"layer\" must be a whole number"},
    {"PositionShort", R"({"objects": [{"id": "a", "position": [0, 0]}]})", "\"position\" must be a list of 3 numbers"},
    {"DanglingParent", R"({"objects": [{"id": "a", "parent": "@ghost"}]})", "parent: no object with id \"ghost\""},
    {"ParentCycle", R"({"objects": [{"id": "a", "parent": "@b"}, {"id": "b", "parent": "@a"}]})",
     "object \"a\" (a): parent cycle: a -> b -> a"},
    {"SelfParent", R"({"objects": [{"id": "a", "parent": "@a"}]})", "parent cycle: a -> a"},
    {"UnknownComponent", R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
     "object \"a\" (a): components[0]: unknown component type \"Nope\""},
    {"UnknownField", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "cnt": 1}]}]})",
     "object \"a\" (a): component Probe: unknown field \"cnt\""},
    {"IntGotString", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "count": "3"}]}]})",
     "component Probe: field \"count\": expected a whole number from -2147483648 to 2147483647, got \"3\""},
    {"IntGotFraction", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "count": 2.5}]}]})",
     "field \"count\": expected a whole number"},
    {"FloatGotBool", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "speed": true}]}]})",
     "field \"speed\": expected a number"},
    {"BoolGotNumber", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "flag": 1}]}]})",
     "field \"flag\": expected true or false"},
    {"VectorWrongSize", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "offset": [1, 2]}]}]})",
     "field \"offset\": expected a list of 3 numbers"},
    {"ColourOutOfRange", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "tint": [255, 0, 0]}]}]})",
     "field \"tint\": expected a colour"},
    {"ColourBadHex", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "tint": "#12345g"}]}]})",
     "field \"tint\": expected a colour \"#rrggbb\""},
    {"EnumUnknownName", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "mode": "Fast"}]}]})",
     "field \"mode\": expected one of slow, fast or stopped, got \"Fast\""},
    {"EnumGotNumber", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "mode": 1}]}]})",
     "field \"mode\": expected one of slow, fast or stopped, got 1"},
    {"ListOfRecordsBadMember",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "items": [{"count": 1}, {"count": "x"}]}]}]})",
     "field \"items\"[1].count: expected a whole number"},
    {"RecordUnknownMember",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "items": [{"cout": 1}]}]}]})",
     "field \"items\"[0].cout: unknown field \"cout\" of record test::Item"},
    {"TransformRefWithType", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "anchor": "@a:Probe"}]}]})",
     "field \"anchor\": an object reference takes no component type"},
    {"DanglingObjectRef", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "target": "@ghost"}]}]})",
     "field \"target\": no object with id \"ghost\""},
    {"DanglingRefInRecord",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "items": [{"where": "@ghost"}]}]}]})",
     "field \"items\"[0].where: no object with id \"ghost\""},
    {"ObjectRefNotARef", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "target": "a"}]}]})",
     "field \"target\": expected an object reference"},
    {"ComponentRefMissingComponent",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "receiver": "@b:Receiver"}]}, {"id": "b"}]})",
     "field \"receiver\": object \"b\" has no Receiver component"},
    {"ComponentRefWrongType",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "receiver": "@a:Probe"}]}]})",
     "field \"receiver\": component type Probe is not a Receiver"},
    {"ComponentRefAmbiguous",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "receiver": "@b"}]},
                     {"id": "b", "components": [{"type": "Receiver"}, {"type": "LoudReceiver"}]}]})",
     "object \"b\" has no single Receiver component"},
    {"MissingTemplateRef", R"({"objects": [{"id": "a", "components": [{"type": "Probe", "templateRef": "template:nothing"}]}]})",
     "field \"templateRef\": unknown template \"nothing\""},
    {"MissingTemplateInstance", R"({"objects": [{"id": "a", "template": "nothing"}]})",
     "object \"a\" (a): unknown template \"nothing\" (no file "},
    {"OverrideUnknownComponent", R"({"objects": [{"id": "a", "template": "kept", "set": {"Probe.count": 1}}]})",
     "set \"Probe.count\": the root of template \"kept\" has no Probe component"},
    {"OverrideUnknownField",
     R"({"objects": [{"id": "a", "template": "probe", "set": {"Probe.cnt": 1}}]})",
     "set \"Probe.cnt\": unknown field \"cnt\" of Probe", "probe",
     R"({"name": "probe", "objects": [{"id": "p", "components": [{"type": "Probe"}]}]})"},
    {"OverrideWrongType",
     R"({"objects": [{"id": "a", "template": "probe", "set": {"Probe.count": "many"}}]})",
     "object \"a\" (a): set \"Probe.count\": expected a whole number", "probe",
     R"({"name": "probe", "objects": [{"id": "p", "components": [{"type": "Probe"}]}]})"},
    {"BrokenTemplate", R"({"objects": [{"id": "a", "template": "bad"}]})",
     "bad.json: object \"p\" (p): component Probe: field \"count\": expected a whole number", "bad",
     R"({"name": "bad", "objects": [{"id": "p", "components": [{"type": "Probe", "count": "x"}]}]})"},
    {"TemplateWithTwoRoots", R"({"objects": [{"id": "a", "template": "two"}]})",
     "a template has exactly one root object", "two", R"({"name": "two", "objects": [{"id": "p"}, {"id": "q"}]})"},
    {"TemplateNameMismatch", R"({"objects": [{"id": "a", "template": "named"}]})",
     "the template's \"name\" is \"other\", not \"named\"", "named", R"({"name": "other", "objects": [{"id": "p"}]})"},
    {"TemplateRefUnknownInTemplate", R"({"objects": [{"id": "a", "template": "chain"}]})",
     "chain.json: object \"p\" (p): component Probe: field \"templateRef\": unknown template \"gone\"", "chain",
     R"({"name": "chain", "objects": [{"id": "p", "components": [{"type": "Probe", "templateRef": "template:gone"}]}]})"},
    {"EventUnknownOp",
     R"({"objects": [{"id": "stop1", "name": "Stop 1", "components": [{"type": "Probe", "onEvent": [
          {"target": "@r:Receiver", "op": "ping"}, {"target": "@r:Receiver", "op": "StartBoarding"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "broken.json: object \"stop1\" (Stop 1): component Probe: field \"onEvent\"[1].op: unknown operation "
     "\"StartBoarding\" on Receiver"},
    {"EventUnknownObjectOp",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@a", "op": "ping"}]}]}]})",
     "field \"onEvent\"[0].op: unknown operation \"ping\" on object \"a\""},
    {"EventDanglingTarget",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@ghost", "op": "SetActive", "arg": true}]}]}]})",
     "field \"onEvent\"[0].target: no object with id \"ghost\""},
    {"EventTargetLacksComponent",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@a:Receiver", "op": "ping"}]}]}]})",
     "field \"onEvent\"[0].target: object \"a\" has no Receiver component"},
    {"EventUnknownKey",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@a", "op": "SetActive", "arg": true, "delay": 1}]}]}]})",
     "field \"onEvent\"[0].delay: unknown binding key \"delay\""},
    {"EventIntGotString",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@r:Receiver", "op": "setCount", "arg": "2"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: operation \"setCount\" takes an argument of kind int, got \"2\""},
    {"EventMissingArg",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@a", "op": "SetActive"}]}]}]})",
     "field \"onEvent\"[0]: operation \"SetActive\" needs an argument of kind bool"},
    {"EventArgForNoArgOp",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@r:Receiver", "op": "ping", "arg": 1}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: operation \"ping\" takes no argument"},
    {"EventObjectArgGotComponentRef",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@r:Receiver", "op": "takeObject", "arg": "@a:Probe"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "operation \"takeObject\" takes an argument of kind object"},
    {"EventComponentArgWrongType",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@r:Receiver", "op": "takeProbe", "arg": "@r:Receiver"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: component type Receiver is not a Probe"},
    {"EnabledNotABool",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "enabled": 0}]}]})",
     "component Probe: \"enabled\" must be true or false, got 0"},
    {"EventDanglingArg",
     R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onEvent": [{"target": "@r:Receiver", "op": "takeTransform", "arg": "@ghost"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]}]})",
     "field \"onEvent\"[0].arg: no object with id \"ghost\""},
};

// Makes a suite with one test per row, named by the row's label, so a single case can be run with
// a filter.
INSTANTIATE_TEST_SUITE_P(Files, BrokenSceneTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.label); });

using SceneFileTest = SceneFilesTest;

// One load reports all the problems instead of stopping at the first, and this test fixes their
// number and order.
TEST_F(SceneFileTest, CollectsEveryProblemOfTheFileAndItsTemplates) {
    // The flag of 3 is an error inside the template, which must be reported under the template's
    // file name and not the scene's.
    write("templates/bad.json", R"({"name": "bad", "objects": [{"id": "p", "components": [{"type": "Probe", "flag": 3}]}]})");
    // Holds four problems of its own: a layer out of range, two fields of the wrong type and a
    // repeated id. The instance b adds the template's problem as the fifth.
    const auto errors = loadErrors(write("scenes/many.json", R"({"objects": [
        {"id": "a", "layer": 40, "components": [{"type": "Probe", "count": "x", "speed": "y"}]},
        {"id": "b", "template": "bad"},
        {"id": "a"}]})"));
    // The exact count shows that no problem is reported twice or brings others with it. It is an
    // ASSERT because the lines below index the list.
    ASSERT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
    EXPECT_THAT(errors[0], HasSubstr("layer 40"));
    // The repeated id belongs to the third object but comes before the field errors of the first:
    // ids and object keys are reported for the whole file before component fields.
    EXPECT_THAT(errors[1], HasSubstr("duplicate id"));
    EXPECT_THAT(errors[2], HasSubstr("field \"count\""));
    EXPECT_THAT(errors[3], HasSubstr("field \"speed\""));
    // The template's problem comes after those of the scene that uses it.
    EXPECT_THAT(errors[4], HasSubstr("bad.json: object \"p\" (p): component Probe: field \"flag\""));
}

// A path that cannot be read gives an error in the same list as a broken file would, and just one.
TEST_F(SceneFileTest, AMissingFileIsAnError) {
    // Nothing has written this file, so the path is built by hand instead of being taken from
    // write().
    const auto errors = loadErrors((dir / "scenes/none.json").string());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("none.json: cannot read the file"));
}

// ---------------------------------------------------------------------------
// Good files

TEST_F(SceneFileTest, CreatesObjectsWithEveryValue) {
    // Must exist before the load, because the Probe below refers to it by name and an unknown
    // template is an error.
    write("templates/spark.json", R"({"name": "spark", "objects": [{"id": "s", "name": "Spark"}]})");
    // Object a sets the fields of a Probe, one of each kind, while c leaves most out to show the
    // defaults. References run both to earlier objects (@root) and to later ones (@b, @loud), so
    // they can only be resolved once all ids are known.
    const LoadedScene loaded = load(write("scenes/good.json", R"({
      "name": "good", "settings": {"gravity": -9.8},
      "objects": [
        {"id": "root", "name": "Root", "tag": "Engine", "layer": 8, "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        {"id": "a", "name": "A", "parent": "@root", "position": [0, 0, 5],
         "components": [{"type": "Probe", "count": 3, "speed": 2.25, "flag": true, "label": "hello",
                         "offset": [1, 2, 3], "turn": [0, 0, 90], "tint": "#ff800040", "mode": "fast",
                         "items": [{"count": 1, "label": "one", "where": "@root"}, {"count": 2}],
                         "weights": [0.5, 1.5], "target": "@b", "anchor": "@root", "receiver": "@b:Receiver",
                         "templateRef": "template:spark"}]},
        {"id": "b", "name": "B", "active": false, "components": [{"type": "Receiver"}]},
        {"id": "c", "components": [{"type": "Probe", "enabled": false, "tint": [0, 0.5, 1], "receiver": "@loud", "target": null}]},
        {"id": "loud", "components": [{"type": "LoudReceiver", "volume": 11}]}
      ]})"));

    EXPECT_EQ(loaded.name, "good");
    // Settings are handed back as JSON for the caller to read; the number keeps double precision,
    // so an exact comparison holds.
    EXPECT_EQ(loaded.settings["gravity"].get<double>(), -9.8);

    GameObject& root = named("Root");
    EXPECT_EQ(root.tag(), "Engine");
    EXPECT_EQ(root.layer(), 8);
    EXPECT_EQ(root.transform().localPosition(), Vec3(1, 2, 3));
    // The angles are stored as a rotation and turned back into angles, which rounds; position and
    // scale are stored as given and can be compared exactly.
    EXPECT_NEAR(root.transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(root.transform().localScale(), Vec3(2, 2, 2));

    GameObject& a = named("A");
    EXPECT_EQ(a.transform().parent(), &root.transform());
    // The file's position is relative to the parent, not to the world.
    EXPECT_EQ(a.transform().localPosition(), Vec3(0, 0, 5));
    // Rotated 90 degrees about Y and scaled by 2: local +Z 5 lands at +X 10 from the root.
    EXPECT_NEAR(a.transform().position().x, 11.0f, 1e-4f);
    // The tag of an object that has none in the file.
    EXPECT_EQ(a.tag(), "Untagged");

    const Probe& p = *a.getComponent<Probe>();
    EXPECT_EQ(p.count, 3);
    // 2.25 has an exact float value, so no tolerance is needed.
    EXPECT_EQ(p.speed, 2.25f);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hello");
    EXPECT_EQ(p.offset, Vec3(1, 2, 3));
    // The file gives angles in degrees, while the field holds a quaternion; converting back costs
    // a little precision.
    EXPECT_NEAR(eulerFromQuat(p.turn).z, 90.0f, 1e-3f);
    // Two hex digits per channel, the last pair being alpha: ff is 255 / 255 = 1, 80 is 128 / 255,
    // 00 is 0 and 40 is 64 / 255.
    EXPECT_EQ(p.tint, (Color{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
    EXPECT_EQ(p.mode, Mode::Fast);
    // Stops before the items are indexed if the list has the wrong size.
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[0].count, 1);
    EXPECT_EQ(p.items[0].label, "one");
    // References inside records are resolved in the same way as those held directly by the
    // component.
    EXPECT_EQ(p.items[0].where.get(), &root);
    EXPECT_EQ(p.items[1].count, 2);
    EXPECT_EQ(p.items[1].label, "none") << "a missing record field keeps its default";
    EXPECT_FALSE(p.items[1].where);
    EXPECT_THAT(p.weights, ElementsAre(0.5f, 1.5f));
    GameObject& b = named("B");
    EXPECT_EQ(p.target.get(), &b);
    // The same "@id" form yields the object for target and its transform for anchor: the field's
    // type decides what is looked up.
    EXPECT_EQ(p.anchor.get(), &root.transform());
    EXPECT_EQ(p.receiver.get(), b.getComponent<Receiver>());
    // The field points at the template's root itself, not at an instance made from it.
    EXPECT_EQ(p.templateRef.get(), scene->findTemplate("spark"));
    EXPECT_TRUE(p.templateRef->isTemplate());

    // An inactive object is still created, with its components, as the receiver reference above
    // needs.
    EXPECT_FALSE(b.activeSelf());
    EXPECT_TRUE(a.activeSelf());

    // This object has no "name" in the file and is found by its id, which serves as the name.
    const Probe& c = *named("c").getComponent<Probe>();
    // A colour given as a list holds shares from 0 to 1 instead of bytes, and with three numbers
    // alpha is 1.
    EXPECT_EQ(c.tint, (Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(c.count, 7) << "a field not in the file keeps its default";
    EXPECT_FALSE(c.enabled()) << "every component takes \"enabled\"";
    EXPECT_TRUE(p.enabled());
    EXPECT_EQ(c.receiver.get(), named("loud").getComponent<LoudReceiver>()) << "a bare @id finds a derived type";
    // The instance must be the derived type with its own field filled in, not just something that
    // passes for a Receiver.
    EXPECT_EQ(named("loud").getComponent<LoudReceiver>()->volume, 11);
}

// Reads the journal to pin two rules: Awake runs during the load in file order, and Start waits
// for the next frame.
TEST_F(SceneFileTest, WakesInFileOrderAndStartsOnlyInTheFrame) {
    // The Probe's target comes later in the same template, so the copy's references must be
    // resolved before its first Awake.
    write("templates/pair.json", R"({"name": "pair", "objects": [
        {"id": "top", "name": "PairTop", "components": [{"type": "Probe", "target": "@low"}]},
        {"id": "low", "name": "PairLow", "parent": "@top", "components": [{"type": "Receiver"}]}]})");
    // The instance stands between "second" and "last", so the template's objects must wake at that
    // place in the order and not before or after the whole file. "first" refers to the last object
    // to show that nothing wakes until everything exists.
    load(write("scenes/order.json", R"({"objects": [
        {"id": "first", "components": [{"type": "Probe", "target": "@last"}, {"type": "Receiver"}]},
        {"id": "second", "active": false, "components": [{"type": "Receiver"}]},
        {"id": "pair", "template": "pair"},
        {"id": "last", "components": [{"type": "Receiver"}]}]})"));
    // Awake sees its references resolved, even to objects later in the file.
    EXPECT_THAT(journal->lines, ElementsAre("awake first target=last", "awake first", "awake second",
                                            "awake PairTop target=PairLow", "awake PairLow", "awake last"));
    // Drops the Awake lines, so the next check sees only what the frame adds.
    journal->lines.clear();
    scene->step(1.0 / 60);
    // "first" appears twice because both its Probe and its Receiver start. "second" did wake
    // during the load, but being inactive it has no Start here.
    EXPECT_THAT(journal->lines, ElementsAre("start first", "start first", "start PairTop", "start PairLow",
                                            "start last"))
        << "the inactive object starts when it is first activated";
}

// Destroying an object in the middle of the wake pass must neither break the pass nor reach the
// objects after it.
TEST_F(SceneFileTest, AnObjectThatDestroysItselfWhileWakingLetsTheRestWake) {
    // Duplicate comes before Receiver on the same object, so the object is destroyed while a
    // component of its own is still waiting to wake.
    load(write("scenes/dup.json", R"({"objects": [
        {"id": "dup", "components": [{"type": "Duplicate"}, {"type": "Receiver"}]},
        {"id": "next", "components": [{"type": "Receiver"}]}]})"));
    // One frame is needed for the Start lines: "next" must have one and "dup" must not.
    scene->step(1.0 / 60);
    const auto& lines = journal->lines;
    // The count must be exactly 1. A second line would mean that the Receiver woke on an object
    // already destroyed.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "awake dup"), 1) << "its other component never wakes";
    EXPECT_THAT(lines, Contains("still in awake dup"));
    EXPECT_THAT(lines, Contains("awake next"));
    EXPECT_THAT(lines, Contains("start next"));
    EXPECT_THAT(lines, Contains("destroyed dup"));
    EXPECT_THAT(lines, Not(Contains("start dup")));
    // Only "next" is left.
    EXPECT_EQ(scene->rootObjects().size(), 1u);
}

// A copy's references must lead to the copy's own objects, not to the template or to the other
// copy. Two instances are made so that a mix-up between them would show.
TEST_F(SceneFileTest, TemplateInstancesPointInsideTheirOwnCopy) {
    // A second template for the coach to refer to; such a reference must not be redirected into
    // the copy.
    write("templates/puff.json", R"({"name": "puff", "objects": [{"id": "p"}]})");
    // The root refers to the seat in each form a field can take: object, transform, component,
    // record member and event target. The event's argument points back at the root.
    write("templates/coach.json", R"({"name": "coach", "objects": [
        {"id": "body", "name": "Coach", "position": [0, 1, 0], "components": [
            {"type": "Probe", "count": 1, "target": "@seat", "anchor": "@seat", "receiver": "@seat:Receiver", "templateRef": "template:puff",
             "items": [{"where": "@seat"}],
             "onEvent": [{"target": "@seat:Receiver", "op": "takeObject", "arg": "@body"}]}]},
        {"id": "seat", "name": "Seat", "parent": "@body", "active": false, "components": [{"type": "Receiver"}]}]})");
    // coach1 overrides position, count and target, while coach2 changes name and rotation, so each
    // also shows which template values survive when not overridden.
    load(write("scenes/train.json", R"({"objects": [
        {"id": "engine", "name": "Engine"},
        {"id": "coach1", "template": "coach", "parent": "@engine", "position": [0, 0, -6],
         "set": {"Probe.count": 6, "Probe.target": "@engine"}},
        {"id": "coach2", "name": "Coach 2", "template": "coach", "rotation": [0, 180, 0]},
        {"id": "watcher", "components": [{"type": "Probe", "target": "@coach2"}]}]})"));

    GameObject* templateRoot = scene->findTemplate("coach");
    ASSERT_NE(templateRoot, nullptr);
    GameObject& engine = named("Engine");
    // Checked before child(0) is used, and also shows that "parent" on an instance attaches the
    // copy's root.
    ASSERT_EQ(engine.transform().childCount(), 1u);
    // Reached through its parent because coach1 takes its name from the template and gives none of
    // its own.
    GameObject& coach1 = engine.transform().child(0)->gameObject();
    GameObject& coach2 = named("Coach 2");
    EXPECT_EQ(coach1.name(), "Coach") << "an instance keeps the template root's name unless it names itself";
    // The instance's position replaces the template's [0, 1, 0]; the two are not added, which
    // would give y = 1.
    EXPECT_EQ(coach1.transform().localPosition(), Vec3(0, 0, -6));
    EXPECT_EQ(coach2.transform().localPosition(), Vec3(0, 1, 0)) << "no position: the template's";
    EXPECT_NEAR(coach2.transform().localEulerAngles().y, 180.0f, 1e-3f);

    // The checks in this loop hold for both copies, whatever they override; target is left out
    // because coach1 changes it.
    for (GameObject* coach : {&coach1, &coach2}) {
        SCOPED_TRACE(coach->name());
        // The child must exist before it is read below, and there must be only one.
        ASSERT_EQ(coach->transform().childCount(), 1u);
        GameObject& seat = coach->transform().child(0)->gameObject();
        // A copy is a live object even though the tree it was made from is marked as a template.
        EXPECT_FALSE(seat.isTemplate());
        // The seat's "active": false comes over from the template.
        EXPECT_FALSE(seat.activeSelf());
        const Probe& p = *coach->getComponent<Probe>();
        // If the reference had been copied as it stood, it would lead to the Receiver of the
        // template's seat and this comparison would fail.
        EXPECT_EQ(p.receiver.get(), seat.getComponent<Receiver>());
        EXPECT_EQ(p.anchor.get(), &seat.transform());
        EXPECT_EQ(p.items.at(0).where.get(), &seat);
        EXPECT_EQ(p.templateRef.get(), scene->findTemplate("puff")) << "template references stay on the template";
        ASSERT_EQ(p.onEvent.bindings.size(), 1u);
        // Event targets are stored inside the binding and not in a field of the Probe, but they
        // are moved to the copy as well.
        EXPECT_EQ(p.onEvent.bindings[0].component.get(), seat.getComponent<Receiver>());
        // std::get throws if the argument is held as another kind, so this also checks that
        // "@body" was stored as an object reference. "@body" is the template's root, hence the
        // coach itself.
        EXPECT_EQ(std::get<Ref<GameObject>>(p.onEvent.bindings[0].arg).get(), coach);
    }
    const Probe& p1 = *coach1.getComponent<Probe>();
    const Probe& p2 = *coach2.getComponent<Probe>();
    // The override gives 6, against the template's 1, which coach2 keeps below.
    EXPECT_EQ(p1.count, 6);
    EXPECT_EQ(p1.target.get(), &engine) << "an override may point outside the copy";
    EXPECT_EQ(p2.count, 1);
    // Without an override the target is the seat of this copy.
    EXPECT_EQ(p2.target.get(), &coach2.transform().child(0)->gameObject());
    EXPECT_EQ(templateRoot->getComponent<Probe>()->count, 1) << "overrides leave the template alone";

    EXPECT_EQ(named("watcher").getComponent<Probe>()->target.get(), &coach2) << "@id of an instance is its root";
}

// Fires one event that has bindings for the different kinds of argument and reads from the journal
// what was called, with which value and in which order.
TEST_F(SceneFileTest, EventBindingsCallTheirTargetsWithTheirArguments) {
    // "@loud:Receiver" names the base type and must still find the LoudReceiver, while
    // "@loud:LoudReceiver" calls an operation through the derived type. The "doomed" binding is
    // valid at load time, as it has to be, and loses its target later.
    load(write("scenes/events.json", R"({"objects": [
        {"id": "button", "components": [{"type": "Probe", "label": "btn", "onEvent": [
            {"target": "@r:Receiver", "op": "ping"},
            {"target": "@r:Receiver", "op": "setCount", "arg": 4},
            {"target": "@r:Receiver", "op": "setSpeed", "arg": 0.5},
            {"target": "@r:Receiver", "op": "setFlag", "arg": true},
            {"target": "@r:Receiver", "op": "say", "arg": "hi"},
            {"target": "@r:Receiver", "op": "takeObject", "arg": "@panel"},
            {"target": "@r:Receiver", "op": "takeTransform", "arg": "@panel"},
            {"target": "@r:Receiver", "op": "takeProbe", "arg": "@button:Probe"},
            {"target": "@loud:Receiver", "op": "setCount", "arg": 9},
            {"target": "@loud:LoudReceiver", "op": "ping"},
            {"target": "@panel", "op": "SetActive", "arg": false},
            {"target": "@doomed:Receiver", "op": "ping"}]}]},
        {"id": "r", "components": [{"type": "Receiver"}]},
        {"id": "loud", "components": [{"type": "LoudReceiver"}]},
        {"id": "panel"},
        {"id": "doomed", "components": [{"type": "Receiver"}]}]})"));
    Probe& button = *named("button").getComponent<Probe>();
    // Added in code after the file's bindings, to show that these run first.
    button.onEvent.addListener([this] { journal->lines.push_back("listener"); });
    // Must come before invoke(), so that the last binding refers to an object that no longer
    // exists.
    scene->destroy(named("doomed"));
    // Removes the lines written by loading and destroying, leaving only the calls made by the
    // event.
    journal->lines.clear();

    button.onEvent.invoke();

    // Twelve bindings and one listener give eleven lines: SetActive acts on the object without
    // writing to the journal, and the destroyed target's ping is skipped.
    EXPECT_THAT(journal->lines,
                ElementsAre("r.ping", "r.setCount 4", "r.setSpeed 0.500000", "r.setFlag true", "r.say hi",
                            "r.takeObject panel", "r.takeTransform panel", "r.takeProbe button:btn",
                            "loud.setCount 9", "loud.ping", "listener"))
        << "bindings in file order, a destroyed target skipped, listeners last";
    // The SetActive binding leaves no line above, so its effect is checked on the panel itself.
    EXPECT_FALSE(named("panel").activeSelf());
}

// Loads two scenes by their place in the build list. The second load must remove the first scene's
// objects but keep the templates already read.
TEST_F(SceneFileTest, BuildListLoadsReplaceTheScene) {
    write("templates/marker.json", R"({"name": "marker", "objects": [{"id": "m", "name": "Marker",
        "components": [{"type": "Receiver"}]}]})");
    // Both scenes use the marker template and the same ids "m", but each has one object name of
    // its own, by which the test can tell them apart.
    write("scenes/one.json", R"({"name": "one", "objects": [{"id": "a", "name": "OnlyInOne",
        "components": [{"type": "Receiver"}]}, {"id": "m", "template": "marker"}]})");
    write("scenes/two.json", R"({"name": "two", "objects": [{"id": "b", "name": "OnlyInTwo",
        "components": [{"type": "Receiver"}]}, {"id": "m", "template": "marker"}]})");
    write("build.json", R"({"scenes": ["scenes/one.json", "scenes/two.json"]})");
    // The scene needs both parts before loadScene can be called: the list that gives an index its
    // meaning and the loader that does the reading.
    scene->setBuildList(readBuildListFile(dir.string()));
    scene->setSceneLoader(makeBuildListLoader(dir.string()));

    scene->loadScene(0);
    EXPECT_EQ(scene->sceneName(), "one");
    // named() throws when no object has the name, so not throwing means the object is there.
    EXPECT_NO_THROW(named("OnlyInOne"));
    // Remembered so that it can be compared after the second load. The same address then shows
    // that the template was neither destroyed nor built again.
    GameObject* marker = scene->findTemplate("marker");
    ASSERT_NE(marker, nullptr);

    // Templates are read once per run: the second scene uses the one already loaded.
    std::filesystem::remove(dir / "templates/marker.json");
    // With marker.json removed, this load could not succeed if it had to read the template once
    // more.
    scene->loadScene(1);
    EXPECT_EQ(scene->buildIndex(), 1);
    EXPECT_EQ(scene->sceneName(), "two");
    // The first scene's object must be gone: a build list load replaces, while the plain load of
    // other tests adds to the scene.
    EXPECT_THROW(named("OnlyInOne"), std::runtime_error);
    EXPECT_NO_THROW(named("OnlyInTwo"));
    EXPECT_EQ(scene->findTemplate("marker"), marker);
    // OnlyInTwo and the marker instance. The template's root is kept by the scene but not counted
    // among its root objects.
    EXPECT_EQ(scene->rootObjects().size(), 2u);
    // One Receiver on each of the two objects; the template's own Receiver is not counted.
    EXPECT_EQ(scene->componentCount(), 2u);
}

// Problems in build.json come up while the loader is being made, before any scene is asked for.
TEST_F(SceneFileTest, BuildListProblems) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The first case is valid JSON that names a file which does not exist. The last one is cut off
    // in the middle of a list, so only the line of the syntax error is pinned.
    const Case cases[] = {
        {R"({"scenes": ["scenes/missing.json"]})", "build.json: scenes[0]: no file "},
        {R"({"scenes": [3]})", "scenes[0]: expected a path string"},
        {R"({"levels": []})", "unknown key \"levels\""},
        {R"({"scenes": [)", "build.json: invalid JSON at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file, so it must be written before the loader is made.
        write("build.json", c.text);
        try {
            makeBuildListLoader(dir.string());
            // Reached only if the loader was made without complaint, which would otherwise let the
            // case pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            // Only a SceneError is accepted; an exception of another type leaves the loop and
            // fails the test.
            EXPECT_THAT(e.what(), HasSubstr(c.expected));
        }
    }
}

// ping refers to pong and pong back to ping. Loading must end, and both references must be filled
// in, so a template has to be known by name before its own references are complete.
TEST_F(SceneFileTest, TemplatesMayReferenceEachOther) {
    write("templates/ping.json", R"({"name": "ping", "objects": [{"id": "p", "components": [{"type": "Probe", "templateRef": "template:pong"}]}]})");
    write("templates/pong.json", R"({"name": "pong", "objects": [{"id": "q", "components": [{"type": "Probe", "templateRef": "template:ping"}]}]})");
    // The scene names only ping; pong is loaded because ping refers to it.
    load(write("scenes/loop.json", R"({"objects": [{"id": "a", "template": "ping"}]})"));
    GameObject* ping = scene->findTemplate("ping");
    GameObject* pong = scene->findTemplate("pong");
    // Both pointers are followed below, so the test stops here if either template is absent.
    ASSERT_TRUE(ping && pong);
    EXPECT_EQ(ping->getComponent<Probe>()->templateRef.get(), pong);
    EXPECT_EQ(pong->getComponent<Probe>()->templateRef.get(), ping);
    // Only the Probe of instance "a" counts. A reference to a template does not create a copy of
    // it, so pong adds nothing.
    EXPECT_EQ(scene->componentCount(), 1u) << "template trees are not live";
}

}  // namespace
}  // namespace railhop::test
