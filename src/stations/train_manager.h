#pragma once
// The keeper of the train's load: the passengers and goods on board, counted against the
// capacity and shown on the HUD as "count/capacity"; the unloading at a drop point and
// along the end platform; the win check that ends the level; the throw-outs when the train
// is hit or wrecked; the angry passengers when the fuel runs out; and the clearing of it
// all for the run restart.
//
// Each operation works on the list of the level's kind (`gameManager::gameMode`). During an
// unloading the counters fall item by item while the lists keep their entries until the
// routine clears them; the boarding's capacity test reads the lists.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class Text;

class TrainManager : public Component {
public:
    /// The level's single keeper: set at creation, cleared when it is destroyed.
    static TrainManager* instance;

    Ref<Text> goodsCounterText;            ///< HUD text of the goods count
    Ref<Text> PassengerCounterText;        ///< HUD text of the passenger count
    int goods = 0;                         ///< goods counted on board
    int TotalGoodsForTrain = 0;            ///< goods capacity; the upgrade system writes it
    int passengers = 0;                    ///< passengers counted on board
    int TotalPassengersForTrain = 0;       ///< passenger capacity; the upgrade system writes it
    std::vector<Ref<GameObject>> allGoodsInTrain;      ///< goods on board in boarding order, each once
    std::vector<Ref<GameObject>> allPassengerInTrain;  ///< passengers on board in boarding order, each once
    Ref<GameObject> LastTrigger;           ///< the end trigger that started the latest end unloading
    bool LastTriggerNotComplete = false;   ///< an end trigger found fewer than two items left
    int dropCounter = 0;                   ///< index in the on-board list of the next item for the end platform
    int totalThings = 0;                   ///< scene value: how many passengers or goods the level holds
    int thisLevelThings = 0;               ///< delivered in this level; only ever grows

    /// Rewrite the HUD texts ("3/4").
    void setGoodCounterText();
    void setPassengerCounterText();

    /// Counts `g` in and lists it (once); rewrites the text.
    void addPassenger(GameObject* g);
    void addGoods(GameObject* g);
    /// Lists `g` unless already listed.
    void addPassengersInTrain(GameObject* g);
    void addGoodsInTrain(GameObject* g);
    /// Unlists `g` if listed.
    void RemovePassengersInTrain(GameObject* g);
    void RemoveGoodsInTrain(GameObject* g);

    /// The train is wrecked: everything on board is thrown out, in list order. Counters,
    /// lists and places stay as they are until the run restart.
    void mythrow();
    /// The train is hit but runs on: throws out the latest 1 to count-1 boarders (the only
    /// one when there is one), freeing their places for the next boarders.
    void mythrowOne();

    /// Drop point: the train rolls on by itself while everything on board exits.
    void startUnBoarding();
    /// An end-platform trigger (bound with its own object `g`): unloads the next two items.
    void startingEndUnBoarding(GameObject* g);
    Routine startingUnboardingGoods();
    Routine startingUnboardingPassengers();
    Routine startEndUnBoardingGoods();
    Routine startEndUnBoardingPassenger();

    /// Stops the train and asks for the completed panel when everything was delivered,
    /// otherwise for the passengers-left panel, 3 s later.
    void checkForWinCondition();

    /// Run restart: empty lists, counters at 0, texts rewritten; an end trigger that came
    /// up short is armed again. `thisLevelThings` is kept.
    void ResetTrainCounter();

    /// Fuel ran out: every passenger on board turns angry.
    void showInTrainEmoji();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(TypeBuilder<TrainManager>& t);

private:
    void throwOut(GameObject& item, bool onCamera);
};

}  // namespace railhop
