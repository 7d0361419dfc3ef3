#pragma once
// The train's place registry. Every wagon has four passenger seats and six goods points;
// the registry keeps one list of all seats and one of all goods points, in wagon order,
// and hands them out strictly in that order to whoever boards. Place k (0-based) lies in
// wagon k / 4 + 1 for passengers and k / 6 + 1 for goods. Load thrown out gives its
// places back from the end, so the next boarders take them again.
//
// One boarding asks, in this order: getWagon(), getWalkPoint(), then getSitPos() (a
// passenger) or getSitPoint() (a goods item); PopEffect() follows.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class myWagon;

class SitManager : public Component {
public:
    /// The level's single registry: set at creation, cleared when it is destroyed.
    static SitManager* instance;

    std::vector<Ref<Transform>> MainAllSitPos;   ///< every passenger seat, wagon by wagon; built by code
    /// Places handed out so far, which is also the index of the next one; one counter
    /// serves both lists. The engine's restart sets it to 0.
    int counter = 0;
    /// 1-based position in allMyWagon of the wagon of the last place handed out; 0 before
    /// the first. The engine's restart sets it to 0.
    int onWagon = 0;
    /// The HUD load counter of the level's mode, which PopEffect punches (resting scale 0.5).
    Ref<GameObject> counterObject;
    /// The train's wagons from the engine backwards; scene value, coaches added later are appended.
    std::vector<Ref<myWagon>> allMyWagon;
    std::vector<Ref<Transform>> MainAllGoodaPos; ///< every goods point, wagon by wagon; built by code

    /// Builds the list of the level's mode from allMyWagon and points counterObject at the
    /// HUD counter of that mode. Places already listed are skipped, so a rebuild after a
    /// new coach only appends that coach's places.
    void getAllWagonData();
    void getAllSitPos();
    void getAllGoodsPos();
    void addToMainAllSitPos(Transform* t);
    void addToMainAllGoodsPos(Transform* t);
    /// Registers a coach (once) and appends its places.
    void addToAllMyWagon(myWagon* w);

    /// Moves on to the next wagon when the next place begins one, and returns that wagon's
    /// body (`myWagon::WagonVFX`). Null when the registry has no such wagon (a scene error).
    Transform* getWagon();
    /// The walk point of the current wagon; null before any getWagon.
    Transform* getWalkPoint();
    /// The next passenger seat (counter advances); null beyond the last seat.
    Transform* getSitPos();
    /// The next goods point (counter advances); null beyond the last point.
    Transform* getSitPoint();
    /// Gives back the last place handed out; the wagon number follows.
    void counterMinus();
    /// Punches the HUD load counter by a quarter for 0.1 s, then settles it at scale 0.5.
    void PopEffect();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<SitManager>& t);
};

}  // namespace railhop
