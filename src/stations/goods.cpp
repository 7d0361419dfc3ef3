#include "stations/goods.h"

#include "platform/physics/rigidbody.h"
#include "platform/physics/collider.h"

namespace railhop {

void Goods::GoToTrain(Transform*, SitManager*) {}
void Goods::Exit() {}
void Goods::throwThisGood(bool) {}
void Goods::resetGoods() {}
void Goods::parentNull() {}
void Goods::start() {}

void Goods::describe(TypeBuilder<Goods>& t) {
    t.field("pos", &Goods::pos);
    t.field("rot", &Goods::rot);
    t.field("parent", &Goods::parent);
    t.op("Exit", &Goods::Exit);
    t.op("throwThisGood", &Goods::throwThisGood);
    t.op("resetGoods", &Goods::resetGoods);
    t.op("parentNull", &Goods::parentNull);
}

}  // namespace railhop
