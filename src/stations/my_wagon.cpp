/*
 * At scene start, switches off the seat models still present when the level carries goods;
 * passenger levels keep theirs as the scene set them. describe binds the fields to their scene
 * names.
 */
#include "stations/my_wagon.h"

#include "platform/core/types.h"
#include "stations/level_kind.h"

namespace railhop {

void myWagon::start() {
    // Goods wagons carry no seats.
    if (!inGoodsLevel()) return;
    for (const Ref<GameObject>& chair : allChair)
        if (chair) chair->setActive(false);
}

void myWagon::describe(TypeBuilder<myWagon>& t) {
    t.field("allSitPos", &myWagon::allSitPos);
    t.field("WagonVFX", &myWagon::WagonVFX);
    t.field("walkPoint", &myWagon::walkPoint);
    t.field("allChair", &myWagon::allChair);
    t.field("allSitPoint", &myWagon::allSitPoint);
}

}  // namespace railhop
