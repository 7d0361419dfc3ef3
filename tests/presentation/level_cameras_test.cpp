// The virtual cameras of the real levels, ridden along every track of the level: the effects
// view keeps the train and the track ahead in the picture, the boarding view frames the people
// on each platform, and no camera is ever inside the scenery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/spline/spline.h"
#include "stations/boarding_collider.h"

namespace railhop {
namespace {

// The narrowest screen the game is played on: a 9:16 portrait phone, 60 degrees up and down.
constexpr float kAspect = 9.0f / 16.0f;
constexpr float kHalfFov = 30.0f;
// Points must sit this far inside the picture's edges (a share of the half-width or half-height).
constexpr float kInside = 0.92f;

struct Pose {
    Vec3 position;
    Quat rotation;
    Pose then(const Pose& local) const { return {position + rotation * local.position, rotation * local.rotation}; }
};

/// True when the world point shows on the screen of a camera at `eye`.
bool inPicture(const Pose& eye, const Vec3& point) {
    const Vec3 p = glm::inverse(eye.rotation) * (point - eye.position);
    if (p.z < 0.3f) return false;
    const float tanY = std::tan(glm::radians(kHalfFov)), tanX = tanY * kAspect;
    return std::abs(p.x / p.z) <= tanX * kInside && std::abs(p.y / p.z) <= tanY * kInside;
}

struct Box {
    Vec3 min, max;
    std::string name;
    bool contains(const Vec3& p) const {
        return p.x > min.x && p.y > min.y && p.z > min.z && p.x < max.x && p.y < max.y && p.z < max.z;
    }
};

class LevelCamerasTest : public LevelTest {
protected:
    void loadLevel(int level) {
        store().setInt("tut1", 0);
        store().setInt("tut2", 0);
        loadFile(std::string(RAILHOP_SOURCE_DIR) + "/assets/scenes/level" + std::to_string(level) + ".json");
    }
    Pose localPose(const char* id) {
        const Transform& t = object(id).transform();
        return {t.localPosition(), t.localRotation()};
    }
    static bool partOfTheTrain(const GameObject& o) {
        for (const Transform* t = &o.transform(); t; t = t->parent())
            if (t->gameObject().layer() == 8) return true;
        return false;
    }
    /// The world boxes of every shape drawn in the level but the train's, the ground and the track.
    std::vector<Box> scenery() {
        std::vector<MeshRenderer*> renderers;
        scene().findComponents(renderers);
        std::vector<Box> out;
        for (const MeshRenderer* r : renderers) {
            const GameObject& o = r->gameObject();
            if (!o.activeInHierarchy() || r->hasModel() || r->isGroundShape() || partOfTheTrain(o)) continue;
            MeshData mesh;
            buildPrimitive(r->mesh, mesh);
            Vec3 lo, hi;
            mesh.bounds(lo, hi);
            const Mat4 m = o.transform().localToWorld();
            Box b{Vec3(1e9f), Vec3(-1e9f), o.name()};
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
                const Vec3 w = Vec3(m * Vec4(corner, 1.0f));
                b.min = glm::min(b.min, w);
                b.max = glm::max(b.max, w);
            }
            out.push_back(b);
        }
        return out;
    }
    std::vector<Spline*> tracks() {
        std::vector<Spline*> out;
        for (const Ref<GameObject>& track : component<gameManager>("game").allTrack)
            if (GameObject* o = track.get())
                if (Spline* s = o->getComponent<Spline>()) out.push_back(s);
        return out;
    }
};

constexpr int kLevels[] = {1, 2, 3, 4, 5};

TEST_F(LevelCamerasTest, TheEffectsViewKeepsTheTrainAndTheTrackAheadAndNoViewIsInsideTheScenery) {
    for (const int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level);
        const std::vector<Box> boxes = scenery();
        ASSERT_FALSE(boxes.empty());
        const Pose effects = localPose("vfxCam");
        const std::vector<std::pair<const char*, Pose>> riding = {
            {"chase", localPose("chaseCam")}, {"boarding", localPose("boardingCam")}, {"effects", effects}, {"loss", localPose("lossCam")}};
        for (Spline* track : tracks()) {
            const double length = track->length();
            for (double along = 0; along <= length; along += 2.0) {
                const SplinePose at = track->pose(track->travel(0.0, along, TravelDirection::Forward));
                const Pose engine{at.position, at.rotation};
                for (const auto& [name, local] : riding) {
                    const Vec3 eye = engine.then(local).position;
                    for (const Box& b : boxes)
                        EXPECT_FALSE(b.contains(eye)) << "the " << name << " view is inside " << b.name << " at " << along
                                                      << " m of " << track->gameObject().name();
                }
                // The engine and the first coach behind it, and the track 15 m ahead while there is any.
                const Pose eye = engine.then(effects);
                const Vec3 up = at.rotation * Vec3(0, 1, 0);
                EXPECT_TRUE(inPicture(eye, at.position + up)) << "the engine leaves the effects view at " << along << " m of "
                                                              << track->gameObject().name();
                if (along >= 5.0) {
                    const Vec3 coach = track->pose(track->travel(0.0, along - 4.5, TravelDirection::Forward)).position;
                    EXPECT_TRUE(inPicture(eye, coach + up)) << "the first coach leaves the effects view at " << along << " m";
                }
                if (along + 15.0 <= length) {
                    const Vec3 ahead = track->pose(track->travel(0.0, along + 15.0, TravelDirection::Forward)).position;
                    EXPECT_TRUE(inPicture(eye, ahead)) << "the track ahead leaves the effects view at " << along << " m of "
                                                       << track->gameObject().name();
                }
            }
        }
    }
}

TEST_F(LevelCamerasTest, TheBoardingViewFramesThePeopleWaitingOnThePlatform) {
    for (const int level : kLevels) {
        SCOPED_TRACE("level " + std::to_string(level));
        loadLevel(level);
        const Pose boarding = localPose("boardingCam");
        std::vector<BoardingCollider*> stations;
        scene().findComponents(stations);
        ASSERT_FALSE(stations.empty());
        for (const BoardingCollider* stops : stations) {
            const Transform* station = stops->transform().parent();
            ASSERT_NE(station, nullptr);
            // Who waits: the passengers or goods on the platform, and the goods hand.
            std::vector<const Transform*> people;
            for (const Transform* part : station->children())
                if (part->gameObject().name() == "Platform")
                    for (const Transform* p : part->children())
                        if (p->gameObject().name().starts_with("Passenger") || p->gameObject().name().starts_with("Goods"))
                            people.push_back(p);
            ASSERT_FALSE(people.empty()) << station->gameObject().name();
            // The engine stands at the first or the last stop, after the train's length.
            for (const Transform* stop : {stops->transform().children().front(), stops->transform().children().back()}) {
                Spline* nearest = nullptr;
                double percent = 0;
                float distance = 1e9f;
                for (Spline* track : tracks()) {
                    const double at = track->project(stop->position());
                    const float d = glm::length(track->evaluate(at).position - stop->position());
                    if (d < distance) {
                        distance = d;
                        nearest = track;
                        percent = at;
                    }
                }
                ASSERT_NE(nearest, nullptr);
                const SplinePose at = nearest->pose(percent);
                const Pose eye = Pose{at.position, at.rotation}.then(boarding);
                for (const Transform* p : people)
                    EXPECT_TRUE(inPicture(eye, p->position() + Vec3(0, 0.9f, 0)))
                        << p->gameObject().name() << " of " << station->gameObject().name() << " is out of the boarding view at "
                        << stop->gameObject().name();
            }
        }
    }
}

}  // namespace
}  // namespace railhop
