#pragma once
// A tiny track for train tests, built in code:
//   T  trunk, straight along +Z from z = 0 to 40, points every 10 (the junction at point 2, z = 20)
//   B  branch, straight along +X from the junction to x = 20 (enters at its point 0)
//   R  reverse branch from (20, 0, 40) down to the junction (enters at its last point, 2),
//      running against the trunk there
//   L  a closed loop of four points
// and a junction switch on T's point 2: left -> B, right -> R, no root for none; trains arrive
// by T. makeTrain puts an engine (follower, its Wagon, TrainEngine) and coaches on a spline,
// with a game manager and a steering input so the switch can act.
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "level_test.h"
#include "platform/core/game_object.h"
#include "platform/spline/spline.h"
#include "platform/spline/spline_follower.h"
#include "platform/spline/spline_node.h"
#include "platform/spline/spline_positioner.h"
#include "train/junction_switch.h"
#include "train/my_input.h"
#include "train/train_engine.h"
#include "train/wagon.h"

namespace railhop {

class TrainRig : public LevelTest {
public:  // the case tables below reach the rig from lambdas
    Spline* T = nullptr;
    Spline* B = nullptr;
    Spline* R = nullptr;
    Spline* L = nullptr;
    JunctionSwitch* junction = nullptr;
    SplineFollower* follower = nullptr;
    TrainEngine* engine = nullptr;
    std::vector<Wagon*> coaches;
    myInput* input = nullptr;
    gameManager* game = nullptr;

    Spline& makeSpline(const std::string& name, std::vector<Vec3> points, bool closed = false) {
        auto& s = scene().createObject(name).addComponent<Spline>();
        s.setPoints(std::move(points));
        s.setClosed(closed);
        return s;
    }

    void buildTrack() {
        load(R"({"objects": []})");
        T = &makeSpline("T", {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {0, 0, 40}});
        B = &makeSpline("B", {{0, 0, 20}, {10, 0, 20}, {20, 0, 20}});
        R = &makeSpline("R", {{20, 0, 40}, {10, 0, 30}, {0, 0, 20}});
        L = &makeSpline("L", {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}}, true);
        GameObject& node = scene().createObject("Junction");
        auto& n = node.addComponent<SplineNode>();
        n.addConnection(*T, 2);
        n.addConnection(*B, 0);
        n.addConnection(*R, 2);
        junction = &node.addComponent<JunctionSwitch>();
        junction->currentConnection = {Ref<Spline>(T), 2};
        junction->Roots = {{myInput::dir::left, {Ref<Spline>(B), 0}}, {myInput::dir::right, {Ref<Spline>(R), 2}}};
    }

    Wagon& addCoach(Spline& spline, float offset) {
        GameObject& o = scene().createObject("Coach " + std::to_string(coaches.size() + 1));
        o.addComponent<SplinePositioner>().setSpline(&spline);
        auto& w = o.addComponent<Wagon>();
        w.offset = offset;
        Wagon* last = coaches.empty() ? engine->wagon() : coaches.back();
        last->back = Ref<Wagon>(&w);
        coaches.push_back(&w);
        return w;
    }

    /// An engine at `percent` on `spline` with coaches at `offsets`; placed once.
    void makeTrain(Spline& spline, double percent, const std::vector<float>& offsets, bool npc = false) {
        GameObject& o = scene().createObject("Engine");
        follower = &o.addComponent<SplineFollower>();
        follower->setSpline(&spline);
        follower->setPercent(percent);
        auto& engineWagon = o.addComponent<Wagon>();
        engineWagon.isEngine = true;
        engine = &o.addComponent<TrainEngine>();
        engine->NPC = npc;
        for (float offset : offsets) addCoach(spline, offset);
        engineWagon.setWagon();
        GameObject& g = scene().createObject("Game");
        input = &g.addComponent<myInput>();
        game = &g.addComponent<gameManager>();
        game->mainEngine = Ref<TrainEngine>(engine);
        scene().runPendingStarts();
        follower->move(0.0);
    }

    /// Steers without a finger: the direction the next junction reads.
    void steer(myInput::dir d) { input->TrainTiltDirection = d; }
};

}  // namespace railhop
