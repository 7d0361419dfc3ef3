/*
 * Raises one counter from two independent sources, a key polled every frame and a bindable
 * operation, so both in the same frame add 2.
 */
#include "train/path_manager.h"

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/input/input.h"

namespace railhop {

void pathManager::changeTrack() { ++onRoute; }

void pathManager::update() {
    if (const Input* input = scene().findService<Input>(); input && input->getKeyDown("space")) ++onRoute;
}

void pathManager::describe(TypeBuilder<pathManager>& t) {
    t.field("onRoute", &pathManager::onRoute);
    t.op("changeTrack", &pathManager::changeTrack);
}

}  // namespace railhop
