// Once every kind of pop-up has a copy, showing them again and again allocates nothing: the
// HUD's money labels, smiles and words come from the canvas's pool (trace off, as in play).
#include <functional>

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

// Shows each kind once to fill the pool, then three more times while allocations are counted. Both
// the allocations and the number of copies must stay where they were.
TEST_F(PopupAllocationTest, ShowingPopUpsAgainAllocatesNothing) {
    // Names the templates in the level data before it is loaded; objects without components are
    // passed over so that the edit adds no key to them.
    loadLevel([](Json& level) {
        for (Json& o : level["objects"]) {
            if (!o.contains("components")) continue;
            for (Json& c : o["components"]) {
                if (c["type"] == "gameManager") c["moneyPrefab"] = "template:money-label";
                if (c["type"] == "canvasManager") c["smileEmoji"] = "template:smile";
            }
        }
    });
    stopTracing();
    frames(1);
    gameManager& game = component<gameManager>("game");
    canvasManager& hud = component<canvasManager>("hud");
    TextEffects& words = component<TextEffects>("words");
    Transform& source = object("engine").transform();
    words.TransporterPos = &source;
    struct Kind {
        const char* name;
        std::function<void()> show;
    };
    const Kind kinds[] = {
        {"money label", [&] { game.addMoney(25, &source, false); }},
        {"smile", [&] { hud.showSmileEmoji(source.position()); }},
        {"word", [&] { words.showTextEffect(texts::Ouch); }},
        {"yeyy over the carrier", [&] { words.showTextEffect(texts::yeyy); }},
    };
    PopupPool& pool = PopupPool::on(object("hud").transform());
    // The 3.5 s wait lets a pop-up end before the next one is shown. Shown sooner, the first copy
    // would still be in use and a second one would be needed.
    for (const Kind& k : kinds) {
        k.show();
        simulate(3.5);  // it has ended
        const std::size_t copies = pool.copies();
        // Read last before the rounds, so the warm-up showing is left out. The simulated frames
        // are counted along with the showing.
        const auto before = testing::allocationCount();
        for (int round = 0; round < 3; ++round) {
            k.show();
            simulate(3.5);
        }
        EXPECT_EQ(testing::allocationCount() - before, 0u) << k.name;
        EXPECT_EQ(pool.copies(), copies) << k.name;
    }
}

}  // namespace
}  // namespace railhop
