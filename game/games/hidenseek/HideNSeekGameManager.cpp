/*
 * Runs a hide-and-seek scene in rounds, each showing one hiding place and judging the characters
 * dropped on it. awake creates the theme's canvas, and start then looks up the board, the cheering
 * figure and the characters, so the canvas has to exist first. A right drop locks the characters
 * and celebrates; afterwards either another place is drawn or, with enough finds, the praise plays
 * and the scene reloads with the next theme. The used places, the find count and the lock carry
 * the state from one step to the next.
 */
#include "game/games/hidenseek/HideNSeekGameManager.h"

#include <algorithm>
#include <array>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/base/GameData.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/hidenseek/HideNSeekBoard.h"
#include "game/games/hidenseek/HideNSeekPuzzle.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(HideNSeekGameManager);

using kit::Play;

namespace {

struct Theme {
    const char* music;  // under "Sounds/Update/hidenseek/"
    const char* board;  // after "Prefabs/hidenseek/Canvas_hide_seek_"
    const char* name;   // the analytics "resType"
};
// By GameData::hideNSeekPuzzleIdx; the names are the resources' and the analytics' own spellings.
constexpr std::array<Theme, HideNSeekGameManager::kThemeCount> kThemes{{
    {"bgm_sea animals", "sea", "sea_animals"},
    {"bgm_animals", "cheetah", "animals"},
    {"bgm_kids palyroom", "kidscafe", "kids_palyroom"},
    {"bgm_market", "market", "market"},
    {"bgm_halloween", "halloween", "halloween"},
    {"bgm_christmas", "xmas", "xmas"},
}};

constexpr float kCelebrationTime = 2.0f;
constexpr float kAttentionInterval = 2.0f;
constexpr float kPraiseDelay = 1.5f;
constexpr float kPraiseTime = 3.0f;
constexpr float kParticleLife = 2.0f;
// Bounds the redraws in GameSetting, so the loop ends even when every place has been used; the
// last draw then stands, repeat or not.
constexpr int kMaxDraws = 100;

}  // namespace

// Copies the names in table order, so m_gameIndex picks the matching entry in both.
HideNSeekGameManager::HideNSeekGameManager() {
    for (const Theme& t : kThemes) m_lstTypeNames.emplace_back(t.name);
}

int HideNSeekGameManager::NextTheme(int theme) { return kit::NextIndex(theme, kThemeCount); }

// An index outside the table gives an empty name instead of a read past its end.
std::string HideNSeekGameManager::MusicName(int theme) {
    return theme >= 0 && theme < kThemeCount ? kThemes[static_cast<size_t>(theme)].music : "";
}

std::string HideNSeekGameManager::BoardName(int theme) {
    return theme >= 0 && theme < kThemeCount ? kThemes[static_cast<size_t>(theme)].board : "";
}

void HideNSeekGameManager::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("rightClip", rightClip).field("wrongClip", wrongClip).field("moverClip", moverClip);
    f.field("puzzleClip", puzzleClip).field("praiseObj", praiseObj).field("particleObj", particleObj);
    f.field("homeBtn", homeBtn);
    // Read-only views of the game's state (automation tree, tests).
    f.field("gameIdx", gameIdx).field("curGameIdx", curGameIdx).field("correctCnt", correctCnt);
    f.field("idxCheck", idxCheck).field("m_gameIndex", m_gameIndex);
}

void HideNSeekGameManager::awake() {
    // The first manager keeps the slot, and onDestroy empties it only for the manager that holds
    // it.
    if (!Instance) Instance = this;
    kit::BindHome(
        homeBtn, [this] { DoHomeBtn(); }, "HideNSeekScene");
    PuzzleInstantiate();
    KVFirebaseManager::SendEventLog(
        "game_play", Kestrova::Util::AnalyticsParams{{"gameType", std::string("HideNSeek")},
                                                     {"resType", m_lstTypeNames[static_cast<size_t>(m_gameIndex)]}});
}

void HideNSeekGameManager::PuzzleInstantiate() {
    // The guard turns an unusable stored index into 0, so the name lookups with m_gameIndex stay
    // in range.
    m_gameIndex = ThemeGuard::Index("HideNSeek", GameData::hideNSeekPuzzleIdx, kThemeCount);
    bgmClip = KVResourceLoader::Load<eng::AudioClip>("Sounds/Update/hidenseek/" + MusicName(m_gameIndex));
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    std::string path = "Prefabs/hidenseek/Canvas_hide_seek_" + BoardName(m_gameIndex);
    auto tmpl = KVResourceLoader::Load<eng::Template>(path);
    canvasObj = tmpl ? tmpl->instantiate(nullptr) : nullptr;
    // A missing template and a failed instantiation end here alike; PuzzleSetting copes with an
    // absent board.
    if (!canvasObj) {
        eng::Log::warning("HideNSeekScene: board " + path + " could not be created");
        return;
    }
    if (auto* canvas = canvasObj->getComponent<eng::Canvas>())
        canvas->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
}

void HideNSeekGameManager::start() {
    KVFirebaseManager::SetScreenView("HideNSeekGame");
    PuzzleSetting();
}

void HideNSeekGameManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void HideNSeekGameManager::PuzzleSetting() {
    eng::World* w = eng::World::current();
    if (!w) return;
    if (eng::SceneObject* cheer = w->findWithTag("RightObj")) rightObjAnim = cheer->getComponent<eng::Animator>();
    board = w->find("board");
    hideNSeekBoard = board ? board->getComponent<HideNSeekBoard>() : nullptr;
    if (!hideNSeekBoard) eng::Log::warning("HideNSeekScene: no board with a HideNSeekBoard");
    // A board with its own find effect overrides the one set on the manager.
    if (hideNSeekBoard && hideNSeekBoard->GetParticleChangeObj()) particleObj = hideNSeekBoard->GetParticleChangeObj();
    puzzleObjs = w->findObjectsOfType<HideNSeekPuzzle>();
    kit::BoardBuilt(*this);
    GameSetting();
}

void HideNSeekGameManager::GameSetting() {
    int draw = 0;
    // Draws until the place is neither the current one nor already used. With idxCheck {2, 5} and
    // curGameIdx 5, a draw of 2 or 5 is thrown away and a 0 is kept, so child 0 of the board is
    // shown.
    for (int i = 0; i < kMaxDraws; ++i) {
        draw = eng::Random::range(0, kPlaceCount);
        if (draw != curGameIdx && std::find(idxCheck.begin(), idxCheck.end(), draw) == idxCheck.end()) break;
    }
    gameIdx = draw;
    for (HideNSeekPuzzle* p : puzzleObjs) p->RefreshObj();
    if (board) {
        for (eng::SceneObject* place : board->children()) place->setActive(false);
        if (eng::SceneObject* shown = board->child(gameIdx)) shown->setActive(true);
    }
    curGameIdx = gameIdx;
    if (hideNSeekBoard) hideNSeekBoard->boardIdx = gameIdx;
    idxCheck.push_back(gameIdx);
    // Undoes what DoCorrect shut off. After the last find this method isn't called again, so the
    // manager leaves the colliders off during the praise.
    locked_ = false;
    SetAllColliders(true);
}

void HideNSeekGameManager::SetAllColliders(bool on) {
    for (HideNSeekPuzzle* p : puzzleObjs) p->SetColliderEnabled(on);
}

void HideNSeekGameManager::update() {
    elapsedTime += eng::Time::deltaTime();
    // The timer restarts from 0 rather than keeping the overshoot, and it also runs through the
    // celebration and the praise.
    if (elapsedTime <= kAttentionInterval) return;
    elapsedTime = 0;
    if (puzzleObjs.empty()) return;
    // The upper bound is exclusive: four characters give 0 to 3. The empty check above keeps the
    // range from being empty.
    int pick = eng::Random::range(0, static_cast<int>(puzzleObjs.size()));
    puzzleObjs[static_cast<size_t>(pick)]->DoAnim();
}

void HideNSeekGameManager::DoCorrect() {
    // Locking comes before the effects and the routine, so a second character can't be picked up
    // and counted while this find is celebrated.
    locked_ = true;
    SetAllColliders(false);
    if (particleObj)
        if (eng::SceneObject* fx = particleObj->instantiate(nullptr)) {
            fx->setLocalPosition({0, 0, 0});
            eng::SceneObject::destroy(fx, kParticleLife);
        }
    Play(rightClip);
    if (rightObjAnim) rightObjAnim->setTrigger("right");
    startRoutine(corDoCorrect());
}

eng::Routine HideNSeekGameManager::corDoCorrect() {
    ++correctCnt;
    co_await eng::wait::seconds(kCelebrationTime);
    // The last find still gets its full celebration before the ending, and the co_return below
    // keeps a new round from being set up behind the praise.
    if (correctCnt >= kFindsToWin) {
        eng::Routine ending = corGameEnd();
        co_await ending;
        co_return;
    }
    for (HideNSeekPuzzle* p : puzzleObjs) p->AnimClear();
    GameSetting();
}

// Neither the lock nor the colliders change, so the round goes on and the child can try again at
// once.
void HideNSeekGameManager::DoWrong() {
    Play(wrongClip);
    if (rightObjAnim) rightObjAnim->setTrigger("wrong");
}

eng::Routine HideNSeekGameManager::corGameEnd() {
    // The praise stays up until the scene opens again.
    eng::Routine praise = PuzzleEnding::Praise({.blocker = nullptr,
                                                .before = kPraiseDelay,
                                                .praise = praiseObj,
                                                .praiseSeconds = kPraiseTime,
                                                .hidePraise = false});
    co_await praise;
    // Stored before the load, because the reopened scene reads it in awake. From the last right
    // drop this comes after about 6.5 seconds: 2 of celebration, 1.5 before the praise and 3 of
    // praise.
    GameData::hideNSeekPuzzleIdx = NextTheme(m_gameIndex);
    eng::SceneManager::loadScene("HideNSeekScene");
}

void HideNSeekGameManager::DoHomeBtn() { kit::GoToMenu({.menu = "SubHideNSeekScene", .sound = moverClip}); }

void HideNSeekGameManager::PiecePicked(kit::Piece&) { Play(puzzleClip); }

void HideNSeekGameManager::PieceDropped(kit::Piece&, kit::Verdict verdict) {
    // A tap matches neither branch, so it makes no sound and leaves the round as it was.
    if (verdict == kit::Verdict::Right)
        DoCorrect();
    else if (verdict == kit::Verdict::Wrong)
        DoWrong();
}

void HideNSeekGameManager::onApplicationFocus(bool focused) {
    if (focused) return;
    // Only the character being carried is let go, as if the finger had lifted.
    for (HideNSeekPuzzle* p : puzzleObjs)
        if (p->isTouch && !p->touchBen) p->TouchEndedEvent();
}
