/*
 * Mirrors one of two counter labels into a third, choosing the source by the game mode on each
 * update, so a missing label or counter simply leaves the readout as it was.
 */
#include "presentation/load_readout.h"

#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/types.h"
#include "platform/ui/ui_graphics.h"

namespace railhop {

bool loadReadout::goodsLevel() const {
    const gameManager* game = gameManager::instance;
    return game && game->gameMode == gameManager::gMode::goodsMode;
}

void loadReadout::start() {
    const bool goods = goodsLevel();
    if (GameObject* icon = passengerIcon.get()) icon->setActive(!goods);
    // The two icons get opposite states, so one mode's icon replaces the other.
    if (GameObject* icon = goodsIcon.get()) icon->setActive(goods);
    // Copies once right away, so the readout does not show its placeholder text until the first
    // lateUpdate().
    lateUpdate();
}

void loadReadout::lateUpdate() {
    const Text* source = (goodsLevel() ? goodsCount : passengerCount).get();
    Text* label = readout.get();
    if (source && label && label->text != source->text) label->setText(source->text);
}

void loadReadout::describe(TypeBuilder<loadReadout>& t) {
    t.field("readout", &loadReadout::readout);
    t.field("passengerCount", &loadReadout::passengerCount);
    t.field("goodsCount", &loadReadout::goodsCount);
    t.field("passengerIcon", &loadReadout::passengerIcon);
    t.field("goodsIcon", &loadReadout::goodsIcon);
}

}  // namespace railhop
