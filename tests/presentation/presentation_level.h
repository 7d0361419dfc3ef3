#pragma once
// The drive test level with the presentation pieces added: the camera director and its five
// views, the words and their templates, a rising money label, a smoke spawner and its pool.
//
//   class CameraTest : public PresentationTest {};
//   TEST_F(CameraTest, ...) { loadLevel(); component<cameraManger>("director").GotoVFXCam(); ... }
//
// Templates that must not start where they stand (the words, the money label, the puff) live
// on an inactive shelf object; their copies are active and start as soon as they are made.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "level_test.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"

namespace railhop {

class PresentationTest : public LevelTest {
protected:
    /// Loads the drive test level; `edit` may change the scene's JSON first.
    void loadLevel(const std::function<void(Json&)>& edit = {}) { loadLevelFile(testLevelPath(), edit); }

    /// Loads the level file at `path` with the presentation pieces added.
    void loadLevelFile(const std::string& path, const std::function<void(Json&)>& edit = {}) {
        load(withPresentation(path, edit).dump());
    }

    /// Writes the level file at `path` with the presentation pieces added to a file of its own
    /// (for build lists); returns that file's path.
    std::string writeLevelFile(const std::string& path, const std::string& name,
                               const std::function<void(Json&)>& edit = {}) {
        // Other checkouts run these tests at the same time: the process id keeps the file ours.
        const std::string out = ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".json";
        std::ofstream(out) << withPresentation(path, edit).dump();
        return out;
    }

    /// The level file at `path` as JSON, with the presentation pieces added (and `edit` applied).
    static Json withPresentation(const std::string& path, const std::function<void(Json&)>& edit = {}) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        Json level = Json::parse(text.str());
        auto has = [&](const char* id) {
            for (const Json& o : level["objects"])
                if (o["id"] == id) return true;
            return false;
        };
        for (const Json& o : Json::parse(kAdditions)) level["objects"].push_back(o);
        if (!has("chaseCam"))
            level["objects"].push_back(Json::parse(R"({"id": "chaseCam", "name": "Chase camera", "parent": "@engine",
              "position": [0, 12, -16], "components": [{"type": "VirtualCamera"}]})"));
        if (!has("reports"))
            level["objects"].push_back(Json::parse(R"({"id": "reports", "name": "Level reports", "components": [
              {"type": "AppsFlyerController"}, {"type": "GameAnalyticsController"}]})"));
        for (Json& o : level["objects"])
            if (o["id"] == "game")
                for (Json& c : o["components"])
                    if (c["type"] == "gameManager") c["moneyPrefab"] = "@moneyLabel";
        if (edit) edit(level);
        return level;
    }

    static constexpr const char* kAdditions = R"([
      {"id": "director", "name": "Cameras", "components": [
        {"type": "cameraManger", "gameCam": "@chaseCam:VirtualCamera", "LossCam": "@lossCam:VirtualCamera",
         "boardingCam": "@boardingCam:VirtualCamera", "EndPlatformCam": "@endCam:VirtualCamera",
         "vfxCam": "@vfxCam:VirtualCamera", "cameraRot": "@cameraRot"}]},
      {"id": "lossCam", "name": "Loss camera", "position": [10, 6, 0], "components": [{"type": "VirtualCamera"}]},
      {"id": "boardingCam", "name": "Boarding camera", "parent": "@trainRoot", "position": [6, 5, -8],
       "components": [{"type": "VirtualCamera"}]},
      {"id": "endCam", "name": "End camera", "position": [0, 9, 70], "components": [{"type": "VirtualCamera"}]},
      {"id": "vfxCam", "name": "Effects camera", "position": [-6, 3, 4], "components": [{"type": "VirtualCamera"}]},
      {"id": "cameraRot", "name": "Camera turner", "active": false},
      {"id": "appEvents", "name": "App events", "components": [{"type": "FacebookController"}]},

      {"id": "words", "name": "Words", "components": [
        {"type": "TextEffects", "Boom": "@boomWord", "carefull": "@carefullWord", "Money": "@moneyWord",
         "Ouch": "@ouchWord", "refuel": "@refuelWord", "trainTruck": "@truckWord", "yeyy": "@yeyyWord",
         "screenPos": "@wordAnchor"}]},
      {"id": "wordAnchor", "name": "Word anchor", "parent": "@hud", "position": [540, 1300, 0]},
      {"id": "shelf", "name": "Template shelf", "active": false},
      {"id": "boomWord", "name": "Boom word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "Text", "text": "BOOM!"},
        {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "carefullWord", "name": "Careful word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "moneyWord", "name": "Money word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "ouchWord", "name": "Ouch word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "refuelWord", "name": "Refuel word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "truckWord", "name": "Truck word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "yeyyWord", "name": "Yeyy word", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "textEffectTween", "scalePunch": 0.4, "rotationPunch": 12}]},
      {"id": "moneyLabel", "name": "Money label", "parent": "@shelf", "components": [
        {"type": "UiRect"}, {"type": "CanvasGroup"}, {"type": "money", "moveTime": 1.0, "endSize": 1.2}]},
      {"id": "moneyLabelText", "name": "Money label text", "parent": "@moneyLabel", "components": [
        {"type": "UiRect"}, {"type": "Text", "text": "$0"}]},
      {"id": "puff", "name": "Puff", "parent": "@shelf", "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},

      {"id": "pool", "name": "Pool", "components": [
        {"type": "ObjectPooler", "itemsToPool": [{"objectToPool": "@puff", "amountToPool": 3, "shouldExpand": true}]}]},
      {"id": "chimney", "name": "Chimney", "parent": "@engine", "position": [0, 3, 1], "components": [
        {"type": "mySmokeParticle", "spawnRate": 0.25, "startSize": 0.2, "endSize": 1.0, "scaleTime": 0.5,
         "moveTime": 0.6, "yPlus": 2, "xzPlus": 0.5}]}
    ])";
};

}  // namespace railhop
