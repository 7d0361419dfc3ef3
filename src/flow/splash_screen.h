#pragma once
// splashScreen: the level loader of the first scene (build index 0). It survives every scene
// load and holds the running level number `onLevel` that the level scenes read (level label,
// end-of-level buttons, analytics) and the completed panel raises.
//
// Creation: the first loader registers as `instance` and keeps its object across loads; a later
// one (a scene that carries its own loader) destroys its object, so there is only ever one.
// Scene start (once, for the registered loader): `onLevel` = saved "_onLevel" (default 1); the
// build index to load is `TestLevel` with `forTest`, else `onLevel` up to 5, else one of 1..5
// at random (5 included); after a random wait of 1.5 to 2.0 s of game time that scene replaces
// the current one.
//
// `railhop --level N` starts the first scene with the running level N (playLevel): for this
// launch N stands in for the saved level in every respect, scene, label and reports.
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/time/routine.h"

namespace railhop {

class splashScreen : public Component {
public:
    /// The loader that survives the loads; null in a scene run without the first scene.
    static splashScreen* instance;

    /// The running level number, from 1 ("_onLevel" read when the first scene starts).
    int onLevel = 1;
    /// Scene value: load TestLevel instead of the saved level (onLevel still reads the saved one).
    bool forTest = false;
    /// Scene value: the build index loaded while forTest is set.
    int TestLevel = 1;

    /// Build indices of the level scenes.
    static constexpr int kFirstLevelScene = 1;
    static constexpr int kLastLevelScene = 5;

    /// The build index the loader picks for its settings and `onLevel` (draws a random one from
    /// level 6 on).
    int chooseScene();
    /// Before its scene start: the running level of this launch is `level` (1 or more), not
    /// the saved one. Nothing is saved until the level is completed.
    void playLevel(int level) { levelOfLaunch_ = level; }

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<splashScreen>& t);

private:
    Routine loadAfterWait(int buildIndex);
    int levelOfLaunch_ = 0;  // 0: the saved level
};

/// The running level number: splashScreen's, or, in a scene run without the first scene, the
/// saved "_onLevel" (1 when absent or without a store).
int runningLevelNumber(Scene& scene);

/// Tells the loader of the freshly loaded first scene, before its scene start, to play running
/// level `level` (playLevel); false when the scene has no loader.
bool startLoaderOnLevel(int level);

}  // namespace railhop
