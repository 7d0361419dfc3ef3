// Templates inside templates: a scene built from nested instances, with edits deep inside
// and references across the instance boundary both ways, is the same tree as the scene
// written out flat; what names nothing, or loops, is one clear error and creates nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/types.h"
#include "test_components.h"

namespace railhop::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes three templates, each nested in the next, for the tests to load. kNested builds a scene
// from them with edits and references at several depths, and kFlat spells out the same scene
// without templates, so the two can be compared after loading.
class NestedTemplateTest : public SceneFilesTest {
protected:
    // passenger < crowd < platform: three levels, with references inward, outward and across.
    void writeTemplates() {
        // The references to stations point outward: no object here has that id, so it must come
        // from the scene that uses the template. The one to head stays inside.
        write("templates/passenger.json", R"({"name": "passenger", "objects": [
            {"id": "body", "name": "Passenger", "components": [
                {"type": "Probe", "target": "@stations", "receiver": "@stations:Receiver", "anchor": "@head"}]},
            {"id": "head", "parent": "@body", "components": [{"type": "Receiver"}]}]})");
        // The target @p2/head goes through the instance p2 to an object of the passenger template.
        // A plain key in set, such as Probe.count, edits the root object of the instance, here
        // p2's body.
        write("templates/crowd.json", R"({"name": "crowd", "objects": [
            {"id": "area", "name": "Waiting", "components": [{"type": "Probe", "target": "@p2/head", "count": 2}]},
            {"id": "p1", "template": "passenger", "parent": "@area", "position": [1, 0, 0]},
            {"id": "p2", "template": "passenger", "parent": "@area", "position": [2, 0, 0],
             "set": {"Probe.count": 22}}]})");
        // Receiver#leave and Receiver[1] name the same component, the second Receiver of stop,
        // once by id and once by an index that counts from 0. In the last set, the keys p1 and p2
        // pick parts of the crowd and hold the edits for each.
        write("templates/platform.json", R"({"name": "platform", "objects": [
            {"id": "base", "name": "Platform", "components": [
                {"type": "Probe", "target": "@waiting/p1", "receiver": "@stop:Receiver#leave",
                 "onEvent": [{"target": "@stop:Receiver[1]", "op": "ping"},
                             {"target": "@stations:Receiver", "op": "setCount", "arg": 3}]}]},
            {"id": "stop", "name": "Stop", "parent": "@base", "components": [
                {"type": "Receiver", "id": "enter"}, {"type": "Receiver", "id": "leave"}]},
            {"id": "waiting", "template": "crowd", "parent": "@base",
             "set": {"p1": {"name": "First"}, "p2": {"Probe.label": "second"}}}]})");
    }

    // The nested scene: a deep edit, an outward reference (in the templates and in an edit), a
    // reference into the instance, an added component and an added child, a deactivated part.
    static constexpr const char* kNested = R"({"objects": [
        {"id": "stations", "name": "Stations", "components": [{"type": "Receiver"}]},
        {"id": "platform1", "template": "platform", "position": [0, 0, 10],
         "set": {"Probe.label": "one",
                 "waiting/p2": {"Probe.count": 9, "Probe.target": "@watcher", "scale": [2, 2, 2]},
                 "waiting/p1": {"active": false},
                 "stop": {"components": [{"type": "LoudReceiver", "volume": 4}]}}},
        {"id": "flag", "parent": "@platform1/stop", "components": [{"type": "Probe", "anchor": "@platform1/waiting/p2/head"}]},
        {"id": "watcher", "components": [{"type": "Probe", "target": "@platform1/waiting/p2",
                                          "receiver": "@platform1/stop:LoudReceiver",
                                          "onEvent": [{"target": "@platform1/stop:Receiver#enter", "op": "ping"}]}]}]})";

    // The same scene written out by hand.
    static constexpr const char* kFlat = R"({"objects": [
        {"id": "stations", "name": "Stations", "components": [{"type": "Receiver"}]},
        {"id": "base", "name": "Platform", "position": [0, 0, 10], "components": [
            {"type": "Probe", "label": "one", "target": "@p1", "receiver": "@stop:Receiver#leave",
             "onEvent": [{"target": "@stop:Receiver[1]", "op": "ping"},
                         {"target": "@stations:Receiver", "op": "setCount", "arg": 3}]}]},
        {"id": "stop", "name": "Stop", "parent": "@base", "components": [
            {"type": "Receiver", "id": "enter"}, {"type": "Receiver", "id": "leave"}, {"type": "LoudReceiver", "volume": 4}]},
        {"id": "area", "name": "Waiting", "parent": "@base", "components": [{"type": "Probe", "target": "@p2head", "count": 2}]},
        {"id": "p1", "name": "First", "parent": "@area", "position": [1, 0, 0], "active": false, "components": [
            {"type": "Probe", "target": "@stations", "receiver": "@stations:Receiver", "anchor": "@p1head"}]},
        {"id": "p1head", "name": "head", "parent": "@p1", "components": [{"type": "Receiver"}]},
        {"id": "p2", "name": "Passenger", "parent": "@area", "position": [2, 0, 0], "scale": [2, 2, 2], "components": [
            {"type": "Probe", "target": "@watcher", "receiver": "@stations:Receiver", "anchor": "@p2head",
             "count": 9, "label": "second"}]},
        {"id": "p2head", "name": "head", "parent": "@p2", "components": [{"type": "Receiver"}]},
        {"id": "flag", "parent": "@stop", "components": [{"type": "Probe", "anchor": "@p2head"}]},
        {"id": "watcher", "components": [{"type": "Probe", "target": "@p2", "receiver": "@stop:LoudReceiver",
                                          "onEvent": [{"target": "@stop:Receiver#enter", "op": "ping"}]}]}]})";
};

// Checks that expanding the templates gives the same objects, fields and references as writing
// them out by hand, then looks at the component references one by one.
TEST_F(NestedTemplateTest, LoadsToTheSameTreeAsTheSceneWrittenOutFlat) {
    writeTemplates();
    const LoadedScene loaded = load(write("scenes/nested.json", kNested));
    const Json nested = dumpTree(*scene);

    // A second scene over the same types, so that both trees exist side by side and neither load
    // affects the other's dump.
    Scene flatScene(types);
    loadSceneFile(flatScene, write("scenes/flat.json", kFlat), templatesDir());
    // The two files use different ids for the same object, such as platform1/waiting/p2/head and
    // p2head, so the match rests on names, structure and values. Comparing text lets a failure
    // show the lines that differ.
    EXPECT_EQ(nested.dump(1), dumpTree(flatScene).dump(1));

    // What the dump cannot tell apart: which of two components of one type a reference holds.
    GameObject& stop = *loaded.objects.at("platform1/stop");
    std::vector<Receiver*> receivers;
    stop.getComponents(receivers);
    // Asking for Receiver also collects LoudReceiver, which derives from it. The order is that of
    // the components: enter, leave, then the LoudReceiver that the scene's edit added at the end.
    ASSERT_EQ(receivers.size(), 3u);
    const Probe& base = *loaded.objects.at("platform1")->getComponent<Probe>();
    EXPECT_EQ(base.receiver.get(), receivers[1]) << "#leave";
    ASSERT_EQ(base.onEvent.bindings.size(), 2u);
    EXPECT_EQ(base.onEvent.bindings[0].component.get(), receivers[1]) << "[1]";
    const Probe& watcher = *loaded.objects.at("watcher")->getComponent<Probe>();
    EXPECT_EQ(watcher.onEvent.bindings[0].component.get(), receivers[0]) << "#enter";
    // The reference asks for LoudReceiver, so it must skip the two plain Receivers and hold the
    // third component.
    EXPECT_EQ(watcher.receiver.get(), receivers[2]);
}

// Copies made by code come from the template kept by the scene, not from the instance that was
// loaded, so the copy shows the templates' own edits and none of the scene's.
TEST_F(NestedTemplateTest, TheTemplateStoreHoldsTheNestedTreeForCopiesMadeByCode) {
    writeTemplates();
    load(write("scenes/nested.json", kNested));
    // The load must have kept the template under its name, since the result of findTemplate is
    // used at once.
    GameObject& copy = scene->instantiate(*scene->findTemplate("platform"));
    ASSERT_EQ(copy.transform().childCount(), 2u);
    // Children keep the order of the file: stop is child 0 and the waiting instance is child 1.
    GameObject& area = copy.transform().child(1)->gameObject();
    // The root of a nested instance takes the name given in its own template, not the id waiting.
    EXPECT_EQ(area.name(), "Waiting");
    ASSERT_EQ(area.transform().childCount(), 2u);
    GameObject& p2 = area.transform().child(1)->gameObject();
    EXPECT_EQ(p2.getComponent<Probe>()->label, "second") << "the template's own edit of its part";
    // The scene set this count to 9 in platform1. Reading 22 here shows that the edit stayed with
    // that instance and did not reach the kept template.
    EXPECT_EQ(p2.getComponent<Probe>()->count, 22) << "the crowd's edit of its passenger";
    EXPECT_EQ(area.getComponent<Probe>()->target.get(), &p2.transform().child(0)->gameObject())
        << "a reference into a nested instance points into the copy";
    EXPECT_FALSE(p2.getComponent<Probe>()->target) << "an outward reference has no scene to point at in a copy";
}

// Loads a second scene into the one that already holds the first, with the template files deleted
// in between, and checks that paths into nested instances still resolve.
TEST_F(NestedTemplateTest, ALaterSceneUsesTheKeptTemplatesWithTheirPaths) {
    writeTemplates();
    load(write("scenes/nested.json", kNested));
    // The files are gone: the second load must manage with what the scene kept.
    std::filesystem::remove_all(dir / "templates");
    // The folder is put back empty, so the path handed to the loader exists but has no template in
    // it.
    std::filesystem::create_directories(dir / "templates");
    const LoadedScene second = load(write("scenes/again.json", R"({"objects": [
        {"id": "stations", "components": [{"type": "Receiver"}]},
        {"id": "again", "template": "platform", "set": {"waiting/p2": {"Probe.count": 5}}},
        {"id": "w", "components": [{"type": "Probe", "target": "@again/waiting/p2/head"}]}]})"));
    // The crowd template sets 22 for this passenger and the scene sets 5. The outer edit wins.
    EXPECT_EQ(second.objects.at("again/waiting/p2")->getComponent<Probe>()->count, 5);
    // The path steps through one instance per level: again is a platform, waiting its crowd, p2 a
    // passenger and head a plain object in it.
    EXPECT_EQ(second.objects.at("w")->getComponent<Probe>()->target.get(), second.objects.at("again/waiting/p2/head").get());
    // Both scene files define an object with the id stations. The passenger's outward reference
    // must find the one from the file being loaded, not the one from the first load.
    EXPECT_EQ(second.objects.at("again/waiting/p1")->getComponent<Probe>()->target.get(),
              second.objects.at("stations").get());
}

// An outward reference is fine while a template is checked alone and becomes an error once a scene
// uses the template without supplying the object.
TEST_F(NestedTemplateTest, ATemplateWithOutwardReferencesValidatesAndItsSceneIsChecked) {
    writeTemplates();
    EXPECT_THAT(validateFiles(types, {templatesDir()}, templatesDir()), IsEmpty())
        << "a template may name the scene's objects";
    // This scene has no object with the id stations, so the outward references in platform and in
    // the passengers inside it have nothing to name.
    const auto errors = validateFiles(
        types, {write("scenes/bare.json", R"({"objects": [{"id": "platform1", "template": "platform"}]})")},
        templatesDir());
    // Each outward use names the scene, the instance path, the template's file, object and field.
    EXPECT_THAT(errors, ::testing::Contains(HasSubstr(
                            "bare.json: instance \"platform1/waiting/p2\": " + (dir / "templates/passenger.json").string() +
                            ": object \"body\" (Passenger): component Probe: field \"target\": no object with id \"stations\"")));
    // The [1] counts from 0: it is the second onEvent binding of the platform, the setCount on
    // stations.
    EXPECT_THAT(errors, ::testing::Contains(HasSubstr(
                            "bare.json: instance \"platform1\": " + (dir / "templates/platform.json").string() +
                            ": object \"base\" (Platform): component Probe: field \"onEvent\"[1].target: no object with id \"stations\"")));
}

// ---------------------------------------------------------------------------
// Broken nesting: one clear error each, and nothing created.

struct NestedBrokenCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* label;
    // The full JSON text of the scene file to load.
    const char* scene;
    const char* expected;  // a fragment of one of the errors
};

// The first base brings the templates and the scene files, the second the case, which the test
// reads with GetParam().
class NestedBrokenTest : public NestedTemplateTest, public ::testing::WithParamInterface<NestedBrokenCase> {};

// Runs once per entry of kNestedBroken. Each load must report the expected problem and leave the
// scene as empty as it was, with no half-built objects.
TEST_P(NestedBrokenTest, ReportsTheProblemAndCreatesNothing) {
    const NestedBrokenCase& c = GetParam();
    writeTemplates();
    // The cyclic templates are on disk in each case, and the case's scene decides whether they are
    // named. loop holds itself; ping and pong hold each other.
    write("templates/loop.json", R"({"name": "loop", "objects": [
        {"id": "r"}, {"id": "again", "template": "loop", "parent": "@r"}]})");
    write("templates/ping.json", R"({"name": "ping", "objects": [{"id": "r"}, {"id": "pong", "template": "pong", "parent": "@r"}]})");
    write("templates/pong.json", R"({"name": "pong", "objects": [{"id": "r"}, {"id": "ping", "template": "ping", "parent": "@r"}]})");
    const std::vector<std::string> errors = loadErrors(write("scenes/broken.json", c.scene));
    bool found = false;
    // One error with the fragment is enough. Others may stand beside it, since one mistake can be
    // reported at several places.
    for (const std::string& e : errors) found = found || e.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << c.expected << "\" among:\n" << ::testing::PrintToString(errors);
    EXPECT_THAT(scene->rootObjects(), IsEmpty());
    // In the cases that use platform, a refused load must not leave the template in the scene's
    // store either, or a later load could find it there.
    EXPECT_EQ(scene->findTemplate("platform"), nullptr);
}

// Each scene breaks one rule. In the parent loop, p hangs under w, w under p/stop, and p/stop
// belongs to p, so the chain closes through the inside of an instance and the message walks it in
// that order. For the pick beyond the components, b has two Receivers, so [0] and [1] exist and
// [2] is the first that does not. Where the scene is not about stations, it supplies that object
// with a Receiver if it uses platform, so the outward references resolve.
const NestedBrokenCase kNestedBroken[] = {
    {"TemplateHoldsItself", R"({"objects": [{"id": "a", "template": "loop"}]})",
     "loop.json: object \"again\" (again): template cycle: loop -> loop"},
    {"TwoTemplatesHoldEachOther", R"({"objects": [{"id": "a", "template": "ping"}]})",
     "ping.json: object \"pong\" (pong): template cycle: ping -> pong -> ping"},
    {"EditPathNamesNothing",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform", "set": {"waiting/p9": {"Probe.count": 1}}}]})",
     "broken.json: object \"p\" (p): set \"waiting/p9\": template \"platform\" has no object \"waiting/p9\""},
    {"EditOfAComponentThePartLacks",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform", "set": {"stop": {"Probe.count": 1}}}]})",
     "set \"stop\": \"Probe.count\": object \"stop\" of template \"platform\" has no Probe component"},
    {"EditPicksAMissingComponent",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform", "set": {"stop": {"LoudReceiver#loud.volume": 1}}}]})",
     "has no LoudReceiver component with id \"loud\""},
    {"EditValueOfTheWrongKind",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform", "set": {"waiting/p1": {"Probe.count": "many"}}}]})",
     "broken.json: object \"p\" (p): set \"waiting/p1\": \"Probe.count\": expected a whole number"},
    {"ReferenceIntoAnInstanceNamesNothing",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform"},
                     {"id": "w", "components": [{"type": "Probe", "target": "@p/waiting/ghost"}]}]})",
     "broken.json: object \"w\" (w): component Probe: field \"target\": no object with id \"p/waiting/ghost\""},
    {"ParentInsideAnInstanceNamesNothing",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform"}, {"id": "w", "parent": "@p/nowhere"}]})",
     "object \"w\" (w): parent: no object with id \"p/nowhere\""},
    {"ParentLoopThroughAnInstance",
     R"({"objects": [{"id": "stations", "components": [{"type": "Receiver"}]},
                     {"id": "p", "template": "platform", "parent": "@w"}, {"id": "w", "parent": "@p/stop"}]})",
     "parent cycle: p -> w -> p/stop -> p"},
    {"OutwardReferenceToAComponentTheSceneLacks",
     R"({"objects": [{"id": "stations"}, {"id": "p", "template": "platform"}]})",
     "instance \"p/waiting/p1\": "},
    {"PickBeyondTheComponents",
     R"({"objects": [{"id": "b", "components": [{"type": "Receiver"}, {"type": "Receiver"}]},
                     {"id": "w", "components": [{"type": "Probe", "receiver": "@b:Receiver[2]"}]}]})",
     "field \"receiver\": object \"b\" has no Receiver component [2]"},
    {"PickOfAnUnknownComponentId",
     R"({"objects": [{"id": "b", "components": [{"type": "Receiver", "id": "r"}]},
                     {"id": "w", "components": [{"type": "Probe", "receiver": "@b:Receiver#q"}]}]})",
     "field \"receiver\": object \"b\" has no Receiver component with id \"q\""},
    {"PickMalformed",
     R"({"objects": [{"id": "b", "components": [{"type": "Receiver"}]},
                     {"id": "w", "components": [{"type": "Probe", "receiver": "@b:Receiver[x]"}]}]})",
     "field \"receiver\": expected a component \"Type\", \"Type[n]\" or \"Type#id\""},
    {"ComponentIdTwiceOnOneObject",
     R"({"objects": [{"id": "b", "components": [{"type": "Receiver", "id": "r"}, {"type": "Receiver", "id": "r"}]}]})",
     "components[1]: component id \"r\" is used twice on the object"},
    {"IdWithAPathSeparator", R"({"objects": [{"id": "a/b"}]})", "\"id\" \"a/b\" may not contain ':', '/', '#' or '.'"},
};

// The last argument names each run after its label, so a failure shows TemplateHoldsItself and not
// just an index.
INSTANTIATE_TEST_SUITE_P(Files, NestedBrokenTest, ::testing::ValuesIn(kNestedBroken),
                         [](const ::testing::TestParamInfo<NestedBrokenCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace railhop::test

namespace railhop::test {
namespace {

/// A component with rules of its own: `count` at least 1, and a `target` carrying a Receiver.
struct Gate : Component {
    // The default breaks the component's own rule, so a Gate whose count is set nowhere is
    // reported.
    int count = 0;
    Ref<GameObject> target;
    static void describe(TypeBuilder<Gate>& t) {
        t.field("count", &Gate::count);
        t.field("target", &Gate::target);
    }
    // Judges the JSON entry before a component is made from it. The two checks are independent, so
    // one entry can give both errors.
    static void rules(const ComponentEntryCheck& c) {
        // An entry without a count reads as 0 here and so fails like a count written as 0.
        if (c.entry.value("count", 0) < 1) c.error("count must be at least 1");
        const std::string target = c.entry.value("target", std::string());
        // A missing target or a lone @ has at most one character and is passed over. Otherwise the
        // leading @ is dropped, so @bare asks for a Receiver on the object bare.
        if (target.size() > 1 && !c.componentOf(target.substr(1), typeid(Receiver)))
            c.error("the target " + target + " has no Receiver");
    }
};

// Adds a component with a rule of its own and two templates that use it, to see how the rule is
// applied to entries that come out of instances.
class RulesInsideInstancesTest : public SceneFilesTest {
protected:
    RulesInsideInstancesTest() {
        // The hook belongs to the type's registration, so the check finds it for each Gate entry
        // without knowing the component.
        types.add<Gate>("Gate").checkEntry = &Gate::rules;
        // Made again now that Gate is registered. The journal lives in the scene as a service, so
        // its pointer has to be set again along with it.
        scene = std::make_unique<Scene>(types);
        journal = &scene->addService(std::make_unique<Journal>());
        // Leaves count out and points target at an object of the scene, so this template can
        // satisfy the rule only together with what its user adds.
        write("templates/gated.json", R"({"name": "gated", "objects": [
            {"id": "g", "components": [{"type": "Gate", "target": "@stations"}]}]})");
        // Supplies the count one level up: the Gate inside inner gets 3 from this template and
        // needs no edit from the scene.
        write("templates/yard.json", R"({"name": "yard", "objects": [
            {"id": "y"}, {"id": "inner", "template": "gated", "parent": "@y", "set": {"Gate.count": 3}}]})");
    }
};

// The rule must see an entry after the edits from all levels are applied, and look up its target
// in the scene that uses it.
TEST_F(RulesInsideInstancesTest, RulesJudgeEveryCopyWithItsWritesAndItsScene) {
    EXPECT_THAT(validateFiles(types, {templatesDir()}, templatesDir()), IsEmpty())
        << "a template alone is not judged: its count may be set where it is used";
    // set passes with a count of 2, and deep with the 3 from yard. unset still has no count.
    // elsewhere has a valid count of 1, but its edit moves the target to bare, which has no
    // components.
    const auto errors = validateFiles(types, {write("scenes/yard.json", R"({"objects": [
        {"id": "stations", "components": [{"type": "Receiver"}]},
        {"id": "set", "template": "gated", "set": {"Gate.count": 2}},
        {"id": "unset", "template": "gated"},
        {"id": "deep", "template": "yard"},
        {"id": "elsewhere", "template": "gated", "set": {"Gate.count": 1, "Gate.target": "@bare"}},
        {"id": "bare"}]})")},
                                      templatesDir());
    const std::string gated = (dir / "templates/gated.json").string();
    // The matcher asks for exactly these two errors in any order, so it also proves that set and
    // deep give none.
    EXPECT_THAT(errors, ::testing::UnorderedElementsAre(
                            HasSubstr("yard.json: instance \"unset\": " + gated +
                                      ": object \"g\" (g): component Gate: count must be at least 1"),
                            HasSubstr("instance \"elsewhere\": " + gated + ": object \"g\" (g): component Gate: "
                                      "the target @bare has no Receiver")));
}

}  // namespace
}  // namespace railhop::test
