// The game's process-wide state, joined to the engine's list of statics: each line puts one static
// back to its start-of-run value when an engine is created (see engine/core/Statics.h). Statics of a
// SingletonComponent join by themselves (game/touch/SingletonComponent.h). A new static of the game
// joins here, or next to its definition.
#include "engine/core/Statics.h"
#include "game/base/GameData.h"
#include "game/games/hidenseek/HideNSeekGameManager.h"
#include "game/games/jigsaw/PuzzleGameManager.h"
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/games/roadfinding/GetDirectionPuzzleGameManager.h"
#include "game/games/sticker/StickerPuzzleGameManager.h"
#include "game/host/KVAndroidApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/host/KVSceneController.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/permission/KVPermission.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVListDataManager.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFCMTopicsRegister.h"
#include "game/telemetry/KVLogSender.h"
#include "game/touch/KVBaseFramework.h"
#include "game/touch/StaticRoutineRunner.h"

namespace {

using namespace Kestrova::Util;

[[maybe_unused]] const bool kJoined[] = {
    // Pointers into the last engine's world.
    eng::Statics::join("KVSoundManager::soundObj", [] { KVSoundManager::soundObj = nullptr; }),
    eng::Statics::join("StaticRoutineRunner::mInstance", [] { StaticRoutineRunner::mInstance = nullptr; }),
    eng::Statics::join("KVPermissionOperator",
                       [] {
                           KVPermissionOperator::instance = nullptr;
                           KVPermissionOperator::permissionObj = nullptr;
                           KVPermissionOperator::ssPermission.reset();
                       }),
    eng::Statics::join("PuzzleGameManager::Instance", [] { PuzzleGameManager::Instance = nullptr; }),
    eng::Statics::join("GetDirectionPuzzleGameManager::Instance",
                       [] { GetDirectionPuzzleGameManager::Instance = nullptr; }),
    eng::Statics::join("HideNSeekGameManager::Instance", [] { HideNSeekGameManager::Instance = nullptr; }),
    eng::Statics::join("ObjectPuzzleManager::Instance", [] { ObjectPuzzleManager::Instance = nullptr; }),
    eng::Statics::join("TargetPuzzleManager::Instance", [] { TargetPuzzleManager::Instance = nullptr; }),
    eng::Statics::join("StickerPuzzleGameManager::Instance", [] { StickerPuzzleGameManager::Instance = nullptr; }),
    // The touch framework's state: a run that ended under the ban must not start the next one under it.
    eng::Statics::join("KVBaseFramework",
                       [] {
                           KVBaseFramework::isTouchBen = false;
                           KVBaseFramework::isTouchClear = false;
                           KVBaseFramework::nMaxTouchCount = 0;
                           KVBaseFramework::curTouchPos = {};
                       }),
    // What the last run chose, loaded or was told.
    eng::Statics::join("GameData", [] { GameData::reset(); }),
    eng::Statics::join("KVSceneController::_isLoading", [] { KVSceneController::_isLoading = false; }),
    eng::Statics::join("MainScene",
                       [] {
                           MainScene::contentsPos = MainScene::oldContentsPos = {0, 0, 0};
                           MainScene::choiceClip.reset();
                           MainScene::scaleClip.reset();
                       }),
    eng::Statics::join("KVListDataManager",
                       [] {
                           KVListDataManager::activityName.clear();
                           KVListDataManager::contentsName.clear();
                       }),
    eng::Statics::join("KVLanguageManager", [] { KVLanguageManager::resetForTests(); }),
    eng::Statics::join("KVAndroidApplication", [] { KVAndroidApplication::resetForTests(); }),
    eng::Statics::join("KVSettingAppInfomation",
                       [] {
                           EngineEditor::KVProjectAppSettings::setServicesOrigin("");
                           EngineEditor::KVSettingAppInfomation::Reset();
                       }),
    eng::Statics::join("KVPatchDataContainer", [] { Patcher::KVPatchDataContainer::Reset(); }),
    eng::Statics::join("KVPatcherModule", [] { Patcher::KVPatcherModule::resetForTests(); }),
    eng::Statics::join("KVLogSender", [] { KVLogSender::resetForTests(); }),
    eng::Statics::join("KVFCMTopicsRegister", [] { KVFCMTopicsRegister::resetForTests(); }),
};

}  // namespace
