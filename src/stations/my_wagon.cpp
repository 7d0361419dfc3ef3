#include "stations/my_wagon.h"

namespace railhop {

void myWagon::start() {}

void myWagon::describe(TypeBuilder<myWagon>& t) {
    t.field("allSitPos", &myWagon::allSitPos);
    t.field("WagonVFX", &myWagon::WagonVFX);
    t.field("walkPoint", &myWagon::walkPoint);
    t.field("allChair", &myWagon::allChair);
    t.field("allSitPoint", &myWagon::allSitPoint);
}

}  // namespace railhop
