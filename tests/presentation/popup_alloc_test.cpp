// Once every kind of pop-up has a copy, showing them again and again allocates nothing: the
// HUD's money labels, smiles and words come from the canvas's pool (trace off, as in play).
#include "allocation_counter.h"
#include "flow/game_manager.h"
#include "presentation/canvas_manager.h"
#include "presentation/popup_pool.h"
#include "presentation/text_effects.h"
#include "presentation_level.h"

namespace railhop {
namespace {

using texts = TextEffects::texts;

class PopupAllocationTest : public PresentationTest {};

TEST_F(PopupAllocationTest, ShowingPopUpsAgainAllocatesNothing) {
    loadLevel([](Json& level) {
        for (Json& o : level["objects"])
            for (Json& c : o["components"]) {
                if (c["type"] == "gameManager") c["moneyPrefab"] = "template:money-label";
                if (c["type"] == "canvasManager") c["smileEmoji"] = "template:smile";
            }
    });
    stopTracing();
    frames(1);
    gameManager& game = component<gameManager>("game");
    canvasManager& hud = component<canvasManager>("hud");
    TextEffects& words = component<TextEffects>("words");
    Transform& source = object("engine").transform();
    words.TransporterPos = &source;
    const auto showEach = [&] {
        game.addMoney(25, &source, false);
        hud.showSmileEmoji(source.position());
        words.showTextEffect(texts::Ouch);
        words.showTextEffect(texts::yeyy);
    };
    showEach();
    simulate(3.5);  // every one has ended
    const std::size_t copies = PopupPool::on(object("hud").transform()).copies();
    const auto before = testing::allocationCount();
    for (int round = 0; round < 5; ++round) {
        showEach();
        simulate(3.5);
    }
    EXPECT_EQ(testing::allocationCount() - before, 0u);
    EXPECT_EQ(PopupPool::on(object("hud").transform()).copies(), copies);
}

}  // namespace
}  // namespace railhop
