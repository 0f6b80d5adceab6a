// The game's process-wide state starts over with each engine: what one run left behind (a pointer
// into its world, the chosen board, the parsed version file, a moved services address) is gone
// when the next engine is created, before any scene runs.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "game/base/GameData.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVSoundManager.h"
#include "tests/support/HeadlessEngine.h"

using namespace Kestrova::Util;

TEST(GameStaticsTest, WhatOneEngineLeftInTheGamesStaticsIsResetByTheNext) {
    {
        testsupport::HeadlessEngine first;
        // Set by hand, as a careless component would, so no onDestroy clears them.
        KVSoundManager::soundObj = eng::SceneObject::create("Stray sound object");
        GameData::curBoardIndex = 4;
        GameData::firstMainSceneEnter = false;
        MainScene::contentsPos = {-800, 0, 0};
        Patcher::KVPatchDataContainer::strAppNotice("update now");
        EngineEditor::KVProjectAppSettings::setServicesOrigin("http://127.0.0.1:9");
        first.step();
    }
    ASSERT_NE(KVSoundManager::soundObj, nullptr) << "the pointer now dangles";
    testsupport::HeadlessEngine second;
    EXPECT_EQ(KVSoundManager::soundObj, nullptr);
    EXPECT_EQ(GameData::curBoardIndex, 0);
    EXPECT_TRUE(GameData::firstMainSceneEnter);
    EXPECT_EQ(MainScene::contentsPos, eng::Vec3(0, 0, 0));
    EXPECT_EQ(Patcher::KVPatchDataContainer::strAppNotice(), "");
    EXPECT_EQ(EngineEditor::KVProjectAppSettings::servicesOrigin(),
              EngineEditor::KVProjectAppSettings::kDefaultServicesOrigin);
    // The manager made by the new engine is its own.
    ASSERT_NE(KVSoundManager::Instance(), nullptr);
    EXPECT_EQ(KVSoundManager::soundObj, KVSoundManager::Instance()->object());
}
