#pragma once
// The places of one wagon, read by the place registry: four passenger seats, six goods
// points, the body everything aboard rides on, and the point beside the door where a
// boarding passenger walks to. Goods wagons hide their seat models.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/ref.h"

namespace railhop {

class myWagon : public Component {
public:
    std::vector<Ref<Transform>> allSitPos;     ///< the four passenger seats, in seat order
    /// The visible body; boarded load becomes its child and leans with it. It carries the
    /// wagon's tilt component, with which seated passengers register.
    Ref<Transform> WagonVFX;
    Ref<Transform> walkPoint;                  ///< where a boarding passenger walks before jumping in
    std::vector<Ref<GameObject>> allChair;     ///< seat models, hidden in goods levels
    std::vector<Ref<Transform>> allSitPoint;   ///< the six goods points, in order

    void start() override;
    static void describe(TypeBuilder<myWagon>& t);
};

}  // namespace railhop
