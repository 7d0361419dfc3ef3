#pragma once
// The manager of a level's station platforms. It knows, for every platform, who or what
// waits there, its stop triggers, its marker pin and its goods carrier. When the engine
// enters a platform's live stop trigger, the trigger's scene event sets the platform
// (`setPlatformInt`), its pin (`setCurrentPin`) and calls `StartTheBoarding`: the train
// stops, the waiting passengers (passenger levels) or goods (goods levels) board one by
// one up to the train's capacity, everyone left behind turns angry, and the train is
// handed back to the player.
//
// Timing of one stop, in seconds of game time: 0.3 + n × goodsBoardingTime + 1.7 with n
// passengers boarding, 0.3 + m × goodsBoardingTime / 4 + 1.7 with m goods items; 2.0 when
// nothing boards.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace railhop {

class myPassengers;
class Goods;
class pinAnim;
class SitManager;

class platformManager : public Component {
public:
    /// One station platform: what waits there and what belongs to it.
    struct ExportThings {
        /// Passengers in boarding order. One stays listed after boarding and leaves the
        /// list only when it is delivered.
        std::vector<Ref<myPassengers>> allPassengers;
        /// Goods in boarding order. An item leaves the list only when delivered at the
        /// end platform; goods dropped at a drop point stay listed.
        std::vector<Ref<Goods>> allGoods;
        /// The platform's stop triggers; switched off once the platform has nothing left.
        Ref<GameObject> platformTriggers;
        Ref<pinAnim> pin;                  ///< the platform's marker pin
        /// Stands with the goods: angry once for each item left behind, waves when the
        /// last item boards. Hidden once the platform's goods are all delivered.
        Ref<myPassengers> goodsGuy;

        static void describe(TypeBuilder<ExportThings>& t);
    };

    /// The level's single manager: set at creation, cleared when it is destroyed.
    static platformManager* instance;

    Ref<Transform> WagonDoor;              ///< handed to every boarder (they walk to the wagon's own walk point)
    Ref<Transform> ExitDoor;               ///< recorded by setExitDoorAndDrop
    int platformInt = 0;                   ///< index in `things` of the platform being boarded
    std::vector<ExportThings> things;      ///< one record per platform
    Vec3 currentPos{0, 0, 0};              ///< running position of placeGoods
    Vec3 addPos{0, 0, 0};                  ///< step between neighbouring goods laid out by placeGoods
    Ref<pinAnim> currentPin;               ///< the pin of the platform being boarded
    /// Wait after each passenger sent aboard, in seconds; a quarter of it after each goods
    /// item. Level data keep it at 0.5 or more, so the train never leaves before the last
    /// boarder has landed (`railhop validate` checks it).
    float goodsBoardingTime = 0.5f;
    /// Goods items that have left their platform for the train, each once.
    std::vector<Ref<GameObject>> inTrain;
    Ref<SitManager> currentWagon;          ///< the train's place registry, handed to every boarder

    // Bound to a platform's stop trigger, in this order.
    void setPlatformInt(int _i);
    void setCurrentPin(pinAnim* _current);
    /// Stops the train, sends the pin away and starts the boarding routine.
    void StartTheBoarding();
    /// The boarding routine (the platform is `things[platformInt]`, read afresh at each step).
    Routine startBoarding();

    /// Bound in scenes: records `t` as ExitDoor and starts the drop-point unloading.
    void setExitDoorAndDrop(Transform* t);
    /// Records a goods item as carried away from its platform (once).
    void addToTrain(GameObject* g);

    /// Forgets a delivered passenger on every platform; a platform left empty loses its stop triggers.
    void RemovePassengerFromThings(myPassengers* passengers);
    /// Forgets a delivered goods item; a platform left empty loses its triggers and its carrier.
    void RemoveGoodsFromThings(Goods* _goods);
    void disablePlatformPassenger(int _i);
    void disablePlatformGoods(int _i);

    // Run restart.
    /// Every passenger still listed goes back to its platform place (passenger levels).
    void ResetAllEmoji();
    /// Every goods item still listed, and every carrier, goes back (goods levels).
    void ResetAllGoods();
    /// The pins of the platforms that still hold load of the level's kind come back.
    void ResetPin();

    /// Lays the current platform's goods out in a row from the first item, `addPos` apart.
    void placeGoods();

    /// Not full while the train's passenger list is below its capacity; when full, makes
    /// `a` angry (and logs it) and answers true.
    bool FullForPassenger(myPassengers& a);
    /// Not full while the goods list is below capacity; when full, makes the carrier `p` angry.
    bool FullForGoods(Goods& a, myPassengers* p);

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<platformManager>& t);
    /// Scene rules: goodsBoardingTime at least kShortestBoardingStep.
    static void checkSceneEntry(const ComponentEntryCheck& check);
    /// Seconds: a shorter step would hand the train back before the last passenger has landed.
    static constexpr float kShortestBoardingStep = 0.5f;
};

}  // namespace railhop
