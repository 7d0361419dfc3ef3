// The Spline component: world space, lazy rebuilds, node bookkeeping, registration.
#include "platform/core/types.h"
#include "platform/spline/spline.h"

#include <gtest/gtest.h>

#include "spline_world.h"

namespace railhop::testing {
namespace {

using SplineComponent = SplineWorld;

// Local z = 30, the end of the track, must come out at x = 130: the quarter turn maps +Z to +X,
// then the move adds 100.
TEST_F(SplineComponent, QueriesAreInWorldSpaceOfItsObject) {
    Spline& s = straight();
    s.transform().setPosition({100, 0, 0});
    s.transform().setEulerAngles({0, 90, 0});  // +Z turns to +X
    const SplineSample start = s.evaluate(0.0);
    EXPECT_NEAR(glm::length(start.position - Vec3(100, 0, 0)), 0.0, 1e-4);
    EXPECT_NEAR(glm::length(s.position(1.0) - Vec3(130, 0, 0)), 0.0, 1e-3);
    EXPECT_NEAR(start.forward.x, 1.0, 1e-5);
    EXPECT_NEAR(s.calculateLength(), 30.0, 1e-5);  // float rotation matrix
}

TEST_F(SplineComponent, RebuildsWhenItsObjectOrAParentMovesOrItsPointsChange) {
    auto& parent = scene.createObject("yard");
    Spline& s = straight();
    s.transform().setParent(&parent.transform());
    EXPECT_NEAR(s.position(0.5).z, 15.0, 1e-4);
    // Builds are lazy, so the baseline is taken after a query has done the pending one.
    const auto builds = s.buildCount();
    EXPECT_NEAR(s.position(0.5).z, 15.0, 1e-4);
    EXPECT_EQ(s.buildCount(), builds) << "an unchanged spline is not rebuilt";

    // Each change below is queried before the next one, since changes with no query between them
    // could share a rebuild and upset the final count.
    parent.transform().setPosition({0, 5, 0});
    EXPECT_NEAR(s.position(0.5).y, 5.0, 1e-4);
    parent.transform().setLocalScale({2, 2, 2});
    EXPECT_NEAR(s.length(), 60.0, 1e-5);
    // Local length 40 at the parent's scale of 2 gives 80.
    s.setPoint(3, {0, 0, 40});
    EXPECT_NEAR(s.length(), 80.0, 1e-5);
    // Closing adds a way back from local z = 40 to 0, roughly 80 more units at scale 2, so 150 is
    // a loose bound.
    s.setClosed(true);
    EXPECT_TRUE(s.isClosed());
    EXPECT_GT(s.length(), 150.0);
    EXPECT_EQ(s.buildCount(), builds + 4);
}

TEST_F(SplineComponent, KnowsItsNodesInPointOrderAndForgetsDestroyedOnes) {
    Spline& s = straight();
    // Attached in the reverse of point order, so a list that merely appended would put "late"
    // first.
    SplineNode& late = makeNode("late", s, 2);
    SplineNode& early = makeNode("early", s, 1);
    s.attachNode(early, 1);  // a repeat changes nothing
    ASSERT_EQ(s.nodes().size(), 2u);
    EXPECT_EQ(s.nodes()[0].node.get(), &early);
    EXPECT_EQ(s.nodes()[1].node.get(), &late);
    EXPECT_EQ(early.connectionOn(s)->pointIndex, 1);

    scene.destroy(late.gameObject());
    scene.step(1.0 / 60);
    ASSERT_EQ(s.nodes().size(), 1u);
    EXPECT_EQ(s.nodes()[0].node.get(), &early);
}

TEST_F(SplineComponent, NodeReadFromSceneFieldsAttachesWhenItStarts) {
    Spline& s = straight();
    // makeNode would attach the node at once through addConnection; here the connection has to
    // arrive through the field.
    auto& node = scene.createObject("junction").addComponent<SplineNode>();
    // Written after creation, the way the scene loader writes fields.
    struct Reader : FieldReader {
        GameObject* track;
        GameObject* object(std::string_view id) const override { return id == "track" ? track : nullptr; }
        GameObject* templateRoot(std::string_view) const override { return nullptr; }
    } reader;
    reader.track = &s.gameObject();
    const ComponentType* type = types.find("SplineNode");
    ASSERT_NE(type, nullptr);
    const FieldInfo* field = type->field("connections");
    ASSERT_NE(field, nullptr);
    // Object "track" is looked up through the reader, and point 3 is the last of the track's four.
    field->read(type->self(node), Json::parse(R"([{"spline": "@track:Spline", "pointIndex": 3}])"), reader);
    ASSERT_EQ(node.connections().size(), 1u);
    // Reading fills the node's own list alone; the spline learns of the node when pending starts
    // run.
    EXPECT_TRUE(s.nodes().empty());
    scene.runPendingStarts();
    ASSERT_EQ(s.nodes().size(), 1u);
    EXPECT_EQ(s.nodes()[0].node.get(), &node);
    EXPECT_EQ(s.nodes()[0].pointIndex, 3);
}

// Collects what a field check reports.
struct CollectingChecker final : FieldChecker {
    std::vector<std::string> errors;
    // path() supplies the place, such as "points[2]", so the expected texts begin with it.
    void error(const std::string& message) override { errors.push_back(path() + ": " + message); }
    // References count as found, so the errors seen come from the values themselves.
    bool hasObject(std::string_view) const override { return true; }
    bool hasComponent(std::string_view, const std::type_index&, std::string_view) const override { return true; }
    bool hasTemplate(std::string_view) const override { return true; }
    const ComponentTypes& types() const override { return *registry; }
    // Must be set before a check, because types() dereferences it.
    const ComponentTypes* registry = nullptr;
};

TEST_F(SplineComponent, FileValuesAreCheckedBeforeAnythingIsBuilt) {
    struct Case {
        const char* type;
        const char* field;
        const char* value;
        const char* error;  // empty: accepted
    };
    // The limit is per segment: 9999 twice passes although the whole is 19998 long. With 1e7 the
    // second segment measures 1e7 - 10 = 9999990. The square of 1e30 is beyond a float, yet the
    // message has to show the finite distance.
    const Case cases[] = {
        {"Spline", "points", "[[0, 0, 0], [0, 0, 9999], [0, 0, 19998]]", ""},
        {"Spline", "points", "[[0, 0, 0], [0, 0, 10], [0, 0, 1e7]]",
         "points[2]: point 2 is 9999990.0 units from the one before; a segment may be at most 10000.0 long"},
        {"Spline", "points", "[[0, 0, 0], [1e30, 0, 0]]",
         "points[1]: point 1 is 1e+30 units from the one before; a segment may be at most 10000.0 long"},
        {"SplineFollower", "direction", "\"backward\"", ""},
        {"SplineFollower", "direction", "-1", "direction: expected one of forward or backward, got -1"},
    };
    for (const Case& c : cases) {
        // A fresh checker per case keeps errors and path from carrying over.
        CollectingChecker checker;
        checker.registry = &types;
        const FieldInfo* field = types.find(c.type)->field(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        // check() is called directly on the field, so the test pushes the name that starts the
        // path.
        checker.push(c.field);
        field->check(Json::parse(c.value), checker);
        if (*c.error == '\0')
            EXPECT_TRUE(checker.errors.empty()) << c.value << ": " << ::testing::PrintToString(checker.errors);
        else
            EXPECT_EQ(checker.errors, std::vector<std::string>{c.error}) << c.value;
    }
}

TEST_F(SplineComponent, RegisteredTypesListTheirSceneFieldsAndOperations) {
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
        bool creatable;
    };
    // Listed fields must exist, but extra ones go unnoticed. SplineTracer has no create function:
    // it is registered as a base that SplineFollower reports through isA.
    const Expect expected[] = {
        {"Spline", {"points", "normals", "closed"}, true},
        {"SplineNode", {"connections"}, true},
        {"SplineTracer", {"spline", "direction", "faceDirection", "clipFrom", "clipTo"}, false},
        {"SplinePositioner", {"spline", "direction", "faceDirection", "clipFrom", "clipTo", "percent"}, true},
        {"SplineFollower",
         {"spline", "direction", "faceDirection", "clipFrom", "clipTo", "followSpeed", "startPercent"},
         true},
    };
    for (const Expect& e : expected) {
        const ComponentType* t = types.find(e.type);
        ASSERT_NE(t, nullptr) << e.type;
        EXPECT_EQ(static_cast<bool>(t->create), e.creatable) << e.type;
        for (const char* f : e.fields) EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
    }
    const ComponentType* follower = types.find("SplineFollower");
    EXPECT_TRUE(follower->isA(typeid(SplineTracer)));
    const OpInfo* op = follower->op("setFollowSpeed");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->arg, ArgKind::Float);
    auto& f = scene.createObject("car").addComponent<SplineFollower>();
    // The operation is called through the registry, with self() standing for the component and a
    // float to match ArgKind::Float.
    op->call(follower->self(f), ArgValue(10.0f));
    EXPECT_EQ(f.followSpeed(), 10.0f);
}

}  // namespace
}  // namespace railhop::testing
