// Words and money labels: which word for which request and where it stands, how long each
// lives, the rising money label and its two removals, and the fill bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/camera/camera.h"
#include "platform/ui/ui_graphics.h"
#include "presentation/text_effects.h"
#include "presentation_level.h"

namespace railhop {
namespace {

using texts = TextEffects::texts;

// Two counts serve these tests: onCanvas sees the copies that show, copiesOnCanvas also the parked
// ones. A reused copy changes the first and leaves the second alone, so comparing both tells a
// restart from a new copy.
class EffectsTest : public PresentationTest {
protected:
    TextEffects& words() { return component<TextEffects>("words"); }
    /// The HUD's children called `name` that show (copies of a template keep its name; a copy
    /// that ended is parked, inactive, until it is shown again).
    std::vector<GameObject*> onCanvas(const std::string& name) {
        std::vector<GameObject*> out;
        // Looks at direct children of the HUD alone, so a copy parented elsewhere is not found;
        // the tests rely on that to check the parent too. The order is that of the children, with
        // the copy shown last at the end.
        for (Transform* child : object("hud").transform().children())
            if (child->gameObject().name() == name && !child->gameObject().destroyRequested() &&
                child->gameObject().activeSelf())
                out.push_back(&child->gameObject());
        return out;
    }
    // Has no test for active or ending copies on purpose: parked spares must count, or reuse could
    // not be told from a fresh copy.
    std::size_t copiesOnCanvas(const std::string& name) {
        std::size_t n = 0;
        for (Transform* child : object("hud").transform().children())
            if (child->gameObject().name() == name) ++n;
        return n;
    }
};

TEST_F(EffectsTest, EachWordIsACopyOfItsTemplateAtTheAnchor) {
    loadLevel();
    struct Case {
        texts word;
        const char* copyName;
        const char* traced;
    };
    // The word yeyy is missing here because it stands over a carrier and not at the anchor; the
    // next test covers it. The third column is the name written to the trace, which differs from
    // the name of the copy, as with "Careful word" and "carefull".
    const Case cases[] = {
        {texts::Boom, "Boom word", "Boom"},     {texts::carefull, "Careful word", "carefull"},
        {texts::Money, "Money word", "Money"},  {texts::Ouch, "Ouch word", "Ouch"},
        {texts::refuel, "Refuel word", "refuel"}, {texts::trainTruck, "Truck word", "trainTruck"},
    };
    const Vec3 anchor = object("wordAnchor").transform().position();
    for (const Case& c : cases) {
        // Earlier words may still show at this point. The count of one holds because the copies
        // are told apart by name.
        words().showTextEffect(c.word);
        const auto copies = onCanvas(c.copyName);
        ASSERT_EQ(copies.size(), 1u) << c.copyName;
        EXPECT_EQ(copies[0]->transform().position(), anchor) << c.copyName;
        EXPECT_TRUE(copies[0]->activeInHierarchy());
        const auto effect = traceLines("effect");
        EXPECT_EQ(effect.back()["word"], c.traced);
    }
    // The casts make values that no enumerator has, one past the end and one before the start. Six
    // trace lines, one for each row of the table, prove that neither got as far as showing a word.
    words().showTextEffect(static_cast<texts>(7));
    words().showTextEffect(static_cast<texts>(-1));
    EXPECT_EQ(traceLines("effect").size(), 6u) << "a value outside 0..6 shows nothing";
}

TEST_F(EffectsTest, YeyyStandsOverItsCarrierAsSeenAtTheCallAndStaysThere) {
    loadLevel();
    frames(1);
    Transform& carrier = object("engine").transform();
    words().TransporterPos = &carrier;
    // The screen point is taken before the word is shown and kept, since the carrier is moved
    // later and the word must still match the old point.
    const Vec3 screen = findMainCamera(scene())->worldToScreenPoint(carrier.position());
    words().showTextEffect(texts::yeyy);
    const auto copies = onCanvas("Yeyy word");
    ASSERT_EQ(copies.size(), 1u) << "parented under the HUD's canvas";
    const Transform& word = copies[0]->transform();
    EXPECT_FLOAT_EQ(word.position().x, screen.x);
    // The word stands 120 screen pixels above the carrier's projected point.
    EXPECT_FLOAT_EQ(word.position().y, screen.y + 120.0f);
    EXPECT_EQ(word.localScale(), Vec3(0.7f));
    // Moving along x and then running five frames gives a word that follows its carrier the chance
    // to give itself away.
    carrier.setPosition(carrier.position() + Vec3(3, 0, 0));
    frames(5);
    EXPECT_FLOAT_EQ(word.position().x, screen.x) << "it does not follow the carrier";
}

TEST_F(EffectsTest, AWordPunchesThenFadesAndIsGoneAfterOnePointThreeSeconds) {
    loadLevel();
    words().showTextEffect(texts::Ouch);
    // Times count from the first word. The second starts at 0.5 s, so the two must fade and end
    // half a second apart.
    simulate(0.5);
    words().showTextEffect(texts::Ouch);  // a second hit half a second later
    // Both words have the same name; the one shown earlier comes first among the children.
    GameObject* first = onCanvas("Ouch word").at(0);
    const CanvasGroup* group = first->getComponent<CanvasGroup>();
    simulate(0.45);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "no fade during the punch";
    EXPECT_NE(first->transform().localScale(), Vec3(1.0f)) << "the scale punch is on";
    simulate(0.2);  // 1.15 s: fading
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_EQ(onCanvas("Ouch word").size(), 2u);
    simulate(0.2);  // 1.35 s: the first is gone, the second fades on its own schedule
    EXPECT_EQ(onCanvas("Ouch word").size(), 1u);
    // Now at 1.85 s, which makes the second word 1.35 s old and past its own end at 1.3 s.
    simulate(0.5);
    EXPECT_EQ(onCanvas("Ouch word").size(), 0u);
}

TEST_F(EffectsTest, AMoneyLabelRisesGrowsFadesAndGoes) {
    loadLevel();
    frames(1);
    const Transform& source = object("engine").transform();
    const Vec3 screen = findMainCamera(scene())->worldToScreenPoint(source.position());
    component<gameManager>("game").addMoney(5, &object("engine").transform(), false);
    const auto labels = onCanvas("Money label");
    ASSERT_EQ(labels.size(), 1u);
    const Transform& label = labels[0]->transform();
    // The x position may differ from the source by up to 30 pixels to either side, so it is
    // checked as a range, while y is exact.
    EXPECT_NEAR(label.position().x, screen.x, 30.0f);
    EXPECT_FLOAT_EQ(label.position().y, screen.y + 50.0f);
    EXPECT_EQ(label.localScale(), Vec3(0.5f));
    // Taken before the next frame runs, because the label writes its trace line on its first frame
    // and not inside addMoney.
    const auto effect = traceLines("effect");
    frames(1);
    ASSERT_EQ(traceLines("effect").size(), effect.size() + 1);
    EXPECT_EQ(traceLines("effect").back()["label"], "$5");
    // Over moveTime the label climbs from 50 to 100 pixels above the source and grows from 0.5 to
    // 1.2.
    simulate(1.0);  // moveTime
    EXPECT_NEAR(label.position().y, screen.y + 100.0f, 1e-3f);
    EXPECT_NEAR(label.localScale().x, 1.2f, 1e-5f);
    simulate(0.4);
    EXPECT_LT(labels[0]->getComponent<CanvasGroup>()->alpha, 1.0f);
    // The label is about 1.85 s old here, just past its own end at 1.0 + 0.8 = 1.8 s.
    simulate(0.45);
    EXPECT_TRUE(onCanvas("Money label").empty()) << "gone at moveTime + 0.8 s, before the spawner's 3 s";
}

// With moveTime at 2.5 the label's own end would come at 2.5 + 0.8 = 3.3 s, so its spawner's
// removal at 3 s comes first. The checks at 2.95 s and 3.05 s close in on that moment.
TEST_F(EffectsTest, ASlowMoneyLabelIsRemovedByItsSpawnerAtThreeSeconds) {
    // The level is edited through references before it is loaded. The index 2 depends on the order
    // of the moneyLabel object's components in the scene data.
    loadLevel([](Json& level) {
        for (Json& o : level["objects"])
            if (o["id"] == "moneyLabel") o["components"][2]["moveTime"] = 2.5;
    });
    component<gameManager>("game").addMoney(5, &object("engine").transform(), false);
    simulate(2.95);
    ASSERT_EQ(onCanvas("Money label").size(), 1u);
    EXPECT_GT(onCanvas("Money label")[0]->getComponent<CanvasGroup>()->alpha, 0.0f);
    simulate(0.1);
    EXPECT_TRUE(onCanvas("Money label").empty());
}

TEST_F(EffectsTest, AWordShownAfterTheLastEndedIsThatCopyStartedAgainOnTopOfTheCanvas) {
    loadLevel();
    words().showTextEffect(texts::Ouch);
    GameObject* first = onCanvas("Ouch word").at(0);
    // Taken while the first word shows; the same total at the end means that no further copy was
    // made.
    const std::size_t copies = copiesOnCanvas("Ouch word");  // the spares made at the start among them
    simulate(1.5);
    ASSERT_TRUE(onCanvas("Ouch word").empty());
    // Showing Boom in between also puts another child last, so the later check on the last child
    // proves that the reused Ouch copy was moved to the end.
    words().showTextEffect(texts::Boom);  // another template takes a copy of its own
    words().showTextEffect(texts::Ouch);
    // Compares addresses, so an equal new copy would not pass.
    ASSERT_EQ(onCanvas("Ouch word"), std::vector<GameObject*>{first});
    EXPECT_EQ(copiesOnCanvas("Ouch word"), copies);
    EXPECT_EQ(object("hud").transform().children().back(), &first->transform()) << "drawn over the rest, as a new copy";
    EXPECT_EQ(first->transform().position(), object("wordAnchor").transform().position());
    EXPECT_EQ(first->transform().localScale(), Vec3(1.0f));
    EXPECT_FLOAT_EQ(first->getComponent<CanvasGroup>()->alpha, 1.0f) << "its fade undone";
    simulate(0.45);
    EXPECT_NE(first->transform().localScale(), Vec3(1.0f)) << "it punches again";
    // 0.45 + 0.9 = 1.35 s after the second showing, just past its end.
    simulate(0.9);
    EXPECT_TRUE(onCanvas("Ouch word").empty()) << "and ends again 1.3 s after it was shown";
}

TEST_F(EffectsTest, AMoneyLabelShownAgainKeepsItsOwnEndsNotThoseOfTheShowingBefore) {
    loadLevel();
    frames(1);
    gameManager& game = component<gameManager>("game");
    Transform& source = object("engine").transform();
    game.addMoney(5, &source, false);
    GameObject* first = onCanvas("Money label").at(0);
    const std::size_t copies = copiesOnCanvas("Money label");
    // Leaves a gap in which the copy is parked while the first showing's removal is still pending.
    // A removal that hit the copy whatever its showing would take away the second label about 1 s
    // after it appears.
    simulate(2.0);  // the first label faded at 1.8 s; its spawner's 3 s removal is still to come
    ASSERT_TRUE(onCanvas("Money label").empty());
    const auto effects = traceLines("effect").size();
    game.addMoney(7, &source, false);
    ASSERT_EQ(onCanvas("Money label"), std::vector<GameObject*>{first});
    const Transform& label = onCanvas("Money label")[0]->transform();
    EXPECT_EQ(label.localScale(), Vec3(0.5f));
    frames(1);
    ASSERT_EQ(traceLines("effect").size(), effects + 1) << "it starts again before its next frame";
    EXPECT_EQ(traceLines("effect").back()["label"], "$7");
    // About 3.2 s after the first label and 1.2 s after the second: the old removal time has
    // passed, and the second label is fully grown but not yet gone.
    simulate(1.2);  // past the first label's 3 s
    EXPECT_EQ(onCanvas("Money label").size(), 1u);
    EXPECT_NEAR(label.localScale().x, 1.2f, 1e-5f) << "grown again from 0.5";
    // The second label is now about 1.9 s old, past its own end at 1.8 s.
    simulate(0.7);
    EXPECT_TRUE(onCanvas("Money label").empty());
    EXPECT_EQ(copiesOnCanvas("Money label"), copies);
}

// The second case starts at its target, 0.5 to 0.5. The button must still wait out the fill time
// of 1 s, so anything that hangs on the amount changing would leave the player without a button.
TEST_F(EffectsTest, TheFillBarFillsThenShowsItsButtonEvenWhenThereIsNothingToFill) {
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{0.2f, 0.9f}, Case{0.5f, 0.5f}}) {
        // Loaded afresh for each case, so the button starts inactive again. The raw string is cut
        // in two places to put in the case's amounts.
        load(R"({"objects": [
          {"id": "canvas", "components": [{"type": "Canvas"}]},
          {"id": "bar", "parent": "@canvas", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "horizontal"},
            {"type": "fill", "fillImage": "@bar:Image", "currentFillAmount": )" + std::to_string(c.from) +
             R"(, "_fillAmount": )" + std::to_string(c.to) + R"(, "_fillTime": 1.0, "NextButton": "@next"}]},
          {"id": "next", "parent": "@canvas", "active": false, "components": [{"type": "UiRect"}]}
        ]})");
        const Image& bar = component<Image>("bar");
        EXPECT_FLOAT_EQ(bar.fillAmount(), c.from);
        // The checks at 0.5 s and 1.05 s lie on either side of the fill time.
        simulate(0.5);
        EXPECT_FALSE(object("next").activeSelf());
        simulate(0.55);
        EXPECT_FLOAT_EQ(bar.fillAmount(), c.to);
        EXPECT_TRUE(object("next").activeSelf());
    }
}

}  // namespace
}  // namespace railhop
