#include "game/games/roadfinding/GetDirectionPuzzleGameManager.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "game/base/GameData.h"
#include "game/base/ParentSettings.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/roadfinding/FindingRoad.h"
#include "game/games/roadfinding/TilePuzzle.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;
using kit::Play;

ENG_REGISTER_COMPONENT(GetDirectionPuzzleGameManager);

namespace {
struct ThemeRow {
    int gameIndex;
    const char* music;
};
// Rows are looked up by theme minus one, so their order must follow the theme numbers. gameIndex
// also indexes m_lstTypeNames and has to stay within it.
constexpr ThemeRow kThemeRows[] = {{0, "bgm_ocean"}, {1, "bgm_school"}, {2, "bgm_space"}};

eng::Animator* animatorTagged(const char* tag) {
    eng::SceneObject* o = eng::World::current()->findWithTag(tag);
    return o ? o->getComponent<eng::Animator>() : nullptr;
}
}  // namespace

void GetDirectionPuzzleGameManager::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("rightClip", rightClip).field("wrongClip", wrongClip).field("dropClip", dropClip);
    f.field("praiseObj", praiseObj).field("endingTown", endingTown).field("endingOcean", endingOcean);
    f.field("endingSpace", endingSpace).field("particleObj", particleObj).field("moverClip", moverClip);
    f.field("puzzleClip", puzzleClip).field("homeBtn", homeBtn);
    // Read-only views of the game's state (automation tree, debugging).
    f.field("correctCnt", correctCnt).field("m_gameIndex", m_gameIndex).field("theme", theme_);
}

void GetDirectionPuzzleGameManager::awake() {
    if (!Instance) Instance = this;
    theme_ = ThemeGuard::Theme("road-finding", GameData::findRoadPuzzleIdx, kThemes);
    std::string path = "Prefabs/findroad/Canvas_finding_road_0" + std::to_string(theme_);
    findingRoadObj = eng::instantiate(path);
    if (!findingRoadObj)
        eng::Log::error("GetDirectionPuzzleGameManager: the board " + path + " is missing");
    else if (auto* canvas = findingRoadObj->getComponent<eng::Canvas>())
        canvas->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
    if (FindingRoad* b = board()) {
        b->landSound = dropClip;
        b->onIntroEnded = [this](int chosen) { IntroEnded(chosen); };
    }
    m_endingSource = object()->addComponent<eng::AudioSource>();
    kit::BindHome(
        homeBtn, [this] { DoHomeBtn(); }, "GetDirectionPuzzleScene");
}

void GetDirectionPuzzleGameManager::PiecePicked(kit::Piece& piece) {
    Play(puzzleClip);
    if (auto* tile = dynamic_cast<TilePuzzle*>(&piece)) TouchPuzzlColActivateSetting(tile->GetIdx());
}

void GetDirectionPuzzleGameManager::PieceDropped(kit::Piece& piece, kit::Verdict verdict) {
    if (verdict == kit::Verdict::Right)
        DoCorrect(piece.Interactive()->object());
    else if (verdict == kit::Verdict::Wrong)
        DoWrong();
    RefreshPuzzleColActivateSetting();
}

void GetDirectionPuzzleGameManager::start() {
    KVFirebaseManager::SetScreenView("GetDirectionPuzzleGame");
    const ThemeRow& row = kThemeRows[theme_ - 1];
    m_gameIndex = row.gameIndex;
    fxEnding = theme_ == 1 ? endingOcean : theme_ == 2 ? endingTown : endingSpace;
    KVFirebaseManager::SendEventLog(
        "game_play", Kestrova::Util::AnalyticsParams{{"gameType", std::string("GetDirectionPuzzle")},
                                                     {"resType", m_lstTypeNames[static_cast<size_t>(m_gameIndex)]}});
    bgmClip = KVResourceLoader::Load<eng::AudioClip>(std::string("Sounds/Update/findroad/") + row.music);
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    animPPO = animatorTagged("PPO");
    if (!animPPO) eng::Log::warning("GetDirectionPuzzleGameManager: no animated character tagged PPO on the board");
    animgrandFather = animatorTagged("GrandFather");
    if (!animgrandFather) eng::Log::info("Anim Father 없음");
    kit::BoardBuilt(*this);
}

void GetDirectionPuzzleGameManager::onDestroy() {
    KVSoundManager::Instance()->StopAllSound();
    // Cleared only by the instance that owns it, so a second manager going away leaves the first
    // one registered.
    if (Instance == this) Instance = nullptr;
}

namespace {
// The board's drawing, 1280 wide: the map left of the tray's panel, whose outline spans
// [kPanelFrom, kPanelTo), drawn into the same picture.
constexpr float kBoardWidth = 1280, kPanelFrom = 1061, kPanelTo = 1269;

// A window onto `picture` that shows the picture's strip [from, from + rect width) in board
// units, the picture itself laid out as in the board (its rect size).
void showStrip(eng::SceneObject* window, const eng::Image& picture, float from) {
    window->addComponent<eng::RectMask2D>();
    eng::SceneObject* copy =
        eng::SceneObject::createRect("picture", window,
                                     {.anchoredPosition = {kBoardWidth / 2 - from - window->rectSize().x / 2, 0},
                                      .sizeDelta = picture.object()->rectSize()});
    auto* img = copy->addComponent<eng::Image>();
    img->sprite = picture.sprite;
    img->color = picture.color;
    img->raycastTarget = false;
}
}  // namespace

void GetDirectionPuzzleGameManager::MirrorForLeftHand() {
    // The tray's panel is drawn into the backdrop, so the backdrop is clipped to its map, which
    // moves right with the tiles, gaps, answer areas and characters; a window left of the map
    // shows the drawn panel there, and the slots and their shadows are mirrored onto it. Every
    // group keeps its offsets to the others, so the drops judge as before.
    eng::SceneObject* backdrop = kit::FindNamed(findingRoadObj, "backdrop");
    eng::SceneObject* slots = kit::FindNamed(findingRoadObj, "group_road_tile_fallen");
    eng::SceneObject* scenery = backdrop ? kit::FindNamed(backdrop, "scenery") : nullptr;
    eng::Image* picture = scenery ? scenery->getComponent<eng::Image>() : nullptr;
    if (!ENG_ASSERT(picture && slots, "road-finding board has no backdrop/scenery picture or slots")) return;
    constexpr float s = kLeftHandShift;
    for (eng::SceneObject* group : findingRoadObj->children()) {
        if (group->name() == "edges") continue;
        group->rect().anchoredPosition.x += s;
    }
    // The map's part of the backdrop only: the drawn panel would otherwise show at its right.
    eng::RectData& b = backdrop->rect();
    const float cut = kBoardWidth - kPanelFrom;
    b.sizeDelta.x -= cut;
    b.anchoredPosition.x -= cut / 2;
    scenery->rect().anchoredPosition.x += cut / 2;
    backdrop->addComponent<eng::RectMask2D>();
    // The window: the panel mirrored to the left edge, as far from it as it was from the right.
    constexpr float panel = kPanelTo - kPanelFrom;
    eng::SceneObject* tray = eng::SceneObject::createRect(
        "left_tray", findingRoadObj,
        {.anchoredPosition = {-(kPanelFrom + kPanelTo - kBoardWidth) / 2, 0}, .sizeDelta = {panel, 720}});
    tray->setSiblingIndex(backdrop->siblingIndex() + 1);
    showStrip(tray, *picture, kPanelFrom);
    // The home button leaves the tray's corner for the other side.
    if (homeBtn) kit::MirrorX(homeBtn->object());
    // Slots and shadows across the board's centre (their group has just moved with the map).
    for (eng::SceneObject* o : slots->children()) o->rect().anchoredPosition.x = -o->rect().anchoredPosition.x - s;
}

// Looked up on every call; when the board or its component is absent, the forwarding methods do
// nothing.
FindingRoad* GetDirectionPuzzleGameManager::board() const {
    return findingRoadObj ? findingRoadObj->getComponent<FindingRoad>() : nullptr;
}

void GetDirectionPuzzleGameManager::Trigger(const char* name) {
    if (animPPO) animPPO->setTrigger(name);
    if (animgrandFather) animgrandFather->setTrigger(name);
}

void GetDirectionPuzzleGameManager::DoCorrect(eng::SceneObject* tilePuzzle) {
    Play(rightClip);
    if (particleObj && tilePuzzle) {
        if (eng::SceneObject* fx = particleObj->instantiate(tilePuzzle)) {
            fx->setLocalPosition({0, 0, 0});
            fx->setLocalScale({1, 1, 1});
            eng::SceneObject::destroy(fx, 2.5f);
        }
    }
    ++correctCnt;
    DeActivateShadow(tilePuzzle);
    // A board that could choose fewer than three tiles ends once those are placed.
    if (correctCnt >= 3 || correctCnt >= chosen_)
        StartEnd();
    else
        Trigger("Right");
}

void GetDirectionPuzzleGameManager::DoWrong() {
    Play(wrongClip);
    Trigger("Wrong");
}

void GetDirectionPuzzleGameManager::DeActivateShadow(eng::SceneObject* tp) {
    auto* tile = tp ? tp->getComponent<TilePuzzle>() : nullptr;
    eng::SceneObject* shadows = eng::World::current()->find("group_road_tile_fallen");
    if (!tile || !shadows) return;
    // The first three children are skipped, so the tile with index 1 hides child 4.
    if (eng::SceneObject* s = shadows->child(tile->GetIdx() + 3)) s->setActive(false);
}

void GetDirectionPuzzleGameManager::TouchPuzzlColActivateSetting(int _idx) {
    if (auto* b = board()) b->TouchPuzzlColActivateSetting(_idx);
}

void GetDirectionPuzzleGameManager::RefreshPuzzleColActivateSetting() {
    if (auto* b = board()) b->RefreshPuzzleColActivateSetting();
}

void GetDirectionPuzzleGameManager::IntroEnded(int chosen) {
    // Replaces the default of 3, so a board with fewer tiles can still be finished.
    chosen_ = chosen;
    if (chosen <= 0) StartEnd();
}

void GetDirectionPuzzleGameManager::StartEnd() {
    // Both DoCorrect and IntroEnded lead here; a second run would play the praise and load the
    // scene twice.
    if (ending_) return;
    ending_ = true;
    startRoutine(corGameEnd());
}

void GetDirectionPuzzleGameManager::DoHomeBtn() {
    kit::GoToMenu({.menu = "SubGetDirectionPuzzleScene", .sound = moverClip});
}

eng::Routine GetDirectionPuzzleGameManager::corGameEnd() {
    Trigger("Ending");
    co_await eng::wait::seconds(0.2);
    if (m_endingSource && fxEnding) {
        m_endingSource->setClip(fxEnding);
        m_endingSource->setVolume(game::parents::ParentSettings::effectiveEffectsVolume());
        m_endingSource->play();
    }
    co_await PuzzleEnding::WaitForEnd(animPPO);
    PuzzleEndingSteps steps{nullptr, 1.5f, praiseObj, 3.0f, false};
    co_await PuzzleEnding::Praise(steps);
    GameData::findRoadPuzzleIdx = std::to_string(ThemeGuard::Next(theme_, kThemes));
    eng::SceneManager::loadScene("GetDirectionPuzzleScene");
}
