#include "stations/pin_anim.h"

namespace railhop {

void pinAnim::goDown() {}
void pinAnim::goUp() {}
void pinAnim::startAnim() {}
void pinAnim::resetPin() {}
void pinAnim::start() {}

void pinAnim::describe(TypeBuilder<pinAnim>& t) {
    t.field("pos", &pinAnim::pos);
    t.field("scale", &pinAnim::scale);
    t.field("rot", &pinAnim::rot);
    t.op("goDown", &pinAnim::goDown);
    t.op("startAnim", &pinAnim::startAnim);
    t.op("resetPin", &pinAnim::resetPin);
}

}  // namespace railhop
