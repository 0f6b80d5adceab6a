/*
 * Runs one board from its creation to the load of the next. awake() reads the stored board number,
 * picks the theme's sound and effect and creates the board; start() then takes the layout values
 * that later resize the column. From there the stickers drive the game through PiecePicked and
 * PieceDropped, and each right drop reaches DoCorrect, whose count starts corGameEnd once it
 * equals the number of stickers. The next board travels in GameData::stickerPuzzleIdx, written
 * just before the same scene is loaded again, while the static cycle count survives that load.
 */
#include "game/games/sticker/StickerPuzzleGameManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/GameData.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ScrollSound.h"
#include "game/games/sticker/StickerPuzzle.h"
#include "game/games/sticker/StickerRules.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(StickerPuzzleGameManager);

using kit::FindNamed;
using kit::Play;

namespace {

// Music names by theme, in the order of m_lstTypeNames.
const char* const kMusic[] = {"bgm_sea animal", "bgm_dinosaur", "bgm_animal", "bgm_vehicle", "bgm_bug", "bgm_mart"};

}  // namespace

void StickerPuzzleGameManager::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("rightClip", rightClip).field("wrongClip", wrongClip).field("scrollUpClip", scrollUpClip);
    f.field("scrollDownClip", scrollDownClip).field("praiseObj", praiseObj).field("moverClip", moverClip);
    f.field("particleObj", particleObj).field("puzzleClip", puzzleClip).field("particleChangeObj", particleChangeObj);
    f.field("turnClip", turnClip);
    // Read-only views of the game's state (automation tree, debugging).
    f.field("correctCnt", correctCnt).field("curCorrectCnt", curCorrectCnt).field("m_resType", m_resType);
    f.field("gameLoopIdx", gameLoopIdx).field("curGameIdx", curGameIdx).field("board", m_board);
}

void StickerPuzzleGameManager::awake() {
    if (!Instance) Instance = this;
    PuzzleInit();
}

void StickerPuzzleGameManager::onDestroy() {
    // A second manager never took the slot, so its end must not clear the one still live.
    if (Instance == this) Instance = nullptr;
}

void StickerPuzzleGameManager::ResetForTests() {
    gameLoopIdx = 0;
    curGameIdx = 0;
}

// Needs a board from 0 to 17, as both name tables are indexed without a check. Board 7, for
// example, gives theme 7 / 3 = 2 and position 7 % 3 + 1 = 2, so m_resType becomes "2_animal" and
// the music "bgm_animal".
void StickerPuzzleGameManager::SoundInit(int _idx) {
    KVFirebaseManager::SetScreenView("StickerPuzzleGame");
    curGameIdx = _idx / sticker::kBoardsPerTheme;
    m_resType =
        std::to_string(_idx % sticker::kBoardsPerTheme + 1) + "_" + m_lstTypeNames[static_cast<size_t>(curGameIdx)];
    // These three themes use the other effect. It replaces particleObj itself, so DoCorrect needs
    // no theme check.
    if (curGameIdx == 0 || curGameIdx == 3 || curGameIdx == 5) particleObj = particleChangeObj;
    bgmClip = KVResourceLoader::Load<eng::AudioClip>(std::string("Sounds/Update/stickerpuzzle/") + kMusic[curGameIdx]);
    KVSoundManager::Instance()->PlayBGM(bgmClip);
}

void StickerPuzzleGameManager::PuzzleInit() {
    m_board = sticker::BoardFromValue(GameData::stickerPuzzleIdx);
    // Has to run before the event at the end of this method, which sends the m_resType built here.
    SoundInit(m_board);

    canvas = eng::instantiate("Prefabs/StickerPuzzle/" + std::to_string(m_board));
    if (canvas)
        if (auto* c = canvas->getComponent<eng::Canvas>()) c->renderMode = eng::RenderMode::ScreenSpaceCamera;

    if (canvas) kit::BoardBuilt(*this);
    puzzleParent = FindNamed(canvas, "PuzzleParent");
    eng::SceneObject* view = FindNamed(canvas, "Scroll View");
    scrollRect = view ? view->getComponent<eng::ScrollRect>() : nullptr;
    // A missing node is only logged, and the later methods check for it. Without the column
    // correctCnt stays 0, which the count, at least 1 after a right drop, never equals, so the
    // board does not end.
    if (!puzzleParent || !scrollRect)
        eng::Log::error("Prefabs/StickerPuzzle/" + std::to_string(m_board) +
                        ": no \"PuzzleParent\" or \"Scroll View\"");
    if (scrollRect) {
        auto* trigger = scrollRect->object()->addComponent<eng::EventTrigger>();
        trigger->add(eng::UiEventType::BeginDrag, [this](eng::PointerEventData&) { BeginDrag(); });
        trigger->add(eng::UiEventType::Drag, [this](eng::PointerEventData&) { Drag(); });
        trigger->add(eng::UiEventType::EndDrag, [this](eng::PointerEventData&) { EndDrag(); });
    }

    curCorrectCnt = 0;
    // Every child of the column counts as one sticker to place, so a decorative child would keep
    // the ending from starting. The count is taken now because a pick later carries a sticker out
    // of the column.
    correctCnt = puzzleParent ? puzzleParent->childCount() : 0;
    KVFirebaseManager::SendEventLog(
        "game_play",
        Kestrova::Util::AnalyticsParams{{"gameType", std::string("StickerPuzzle")}, {"resType", m_resType}});
}

// Uses canvas without a check, so the board must have been created.
void StickerPuzzleGameManager::MirrorForLeftHand() {
    // The home button keeps its corner; the column runs below it, so no sticker hides under it.
    constexpr float kHomeRoom = 170;
    for (eng::SceneObject* o : canvas->children()) {
        const std::string& name = o->name();
        if (name == "Home") continue;
        if (name == "Tray" || name == "Scroll View") {
            kit::MirrorX(o);
            if (name == "Scroll View") {
                eng::RectData& r = o->rect();
                r.sizeDelta.y -= kHomeRoom;
                r.anchoredPosition.y -= kHomeRoom * (1.0f - r.pivot.y);
            }
            continue;
        }
        // The backdrop and the board with its places.
        eng::Vec3 p = o->localPosition();
        // One common shift for all that is left keeps the places and the backdrop where they were
        // relative to each other.
        o->setLocalPosition({p.x + kLeftHandShift, p.y, p.z});
    }
}

void StickerPuzzleGameManager::start() {
    vtl = puzzleParent ? puzzleParent->getComponent<eng::VerticalLayoutGroup>() : nullptr;
    // Read once, before any sticker leaves; PuzzleParentSetting writes these same values back
    // after each right drop. The paddings lose their fraction here: 12.5 becomes 12.
    if (vtl) {
        top = static_cast<int>(vtl->paddingTop);
        right = static_cast<int>(vtl->paddingRight);
        spacing = vtl->spacing;
    }
    eng::SceneObject* home = FindNamed(canvas, "Home");
    homeBtn = home ? home->getComponent<eng::Button>() : nullptr;
    kit::BindHome(
        homeBtn, [this] { DoHome(); }, "StickerPuzzleScene");
}

void StickerPuzzleGameManager::SetListFrozen(bool frozen) {
    // With the layout running, the other stickers would close the gap left by the carried one, and
    // it would have no slot to return to.
    if (vtl) vtl->setEnabled(!frozen);
    if (scrollRect) {
        scrollRect->vertical = !frozen;
        if (frozen) scrollRect->stopMovement();
    }
}

// Counts the sticker even if there is no effect or no place to show it on. The column loses the
// sticker's height and one spacing; top is subtracted here only because PuzzleParentSetting adds
// it again. With a column of 1000, a sticker of 150, spacing 10 and top 20, it passes 820 and the
// new height is 840.
void StickerPuzzleGameManager::DoCorrect(float _height, eng::SceneObject* correctObj) {
    ++curCorrectCnt;
    if (puzzleParent) PuzzleParentSetting(puzzleParent->rectSize().y - _height - spacing - static_cast<float>(top));
    if (particleObj && correctObj) {
        if (eng::SceneObject* fx = particleObj->instantiate(nullptr)) {
            fx->setParent(correctObj, true);
            fx->setLocalPosition({0, 0, 0});
            // Multiplies the local scale the effect has under its new parent, so it comes after
            // setParent.
            fx->setLocalScale(fx->localScale() * 0.6f);
            eng::SceneObject::destroy(fx, 2.0f);
        }
    }
    // Equality, not "at least", so a count beyond the target could not start the ending a second
    // time.
    if (curCorrectCnt == correctCnt) startRoutine(corGameEnd());
}

// Takes the content height without the top padding, which is added here; the width stays as it is.
void StickerPuzzleGameManager::PuzzleParentSetting(float _height) {
    if (vtl) {
        vtl->paddingTop = static_cast<float>(top);
        vtl->spacing = spacing;
        vtl->paddingRight = static_cast<float>(right);
    }
    if (puzzleParent) puzzleParent->setRectSize({puzzleParent->rectSize().x, static_cast<float>(top) + _height});
}

eng::Routine StickerPuzzleGameManager::corGameEnd() {
    // Set before the first wait, so IsEnding() already holds during the pause.
    ending_ = true;
    co_await eng::wait::seconds(1.5);
    int n = m_board;
    ++gameLoopIdx;
    int next = 0;
    // Counts finished boards, not the position in the theme: with 2 stored, this board makes it 3
    // and brings the praise, wherever it stands in its theme. The count goes back to 0 before the
    // praise is awaited, so leaving during the praise does not keep a full count.
    if (gameLoopIdx >= 3) {
        gameLoopIdx = 0;
        next = sticker::NextBoard(n, true);
        PuzzleEndingSteps steps{nullptr, 0, praiseObj, 3.0f, false};
        co_await PuzzleEnding::Praise(steps);
        eng::Log::info("다음 인덱스로 이동");
        if (praiseObj) praiseObj->setActive(false);
    } else {
        Play(turnClip);
        next = sticker::NextBoard(n, false);
    }
    // Must be stored before the load, because the new scene's PuzzleInit picks its board from this
    // text.
    GameData::stickerPuzzleIdx = std::to_string(next);
    eng::SceneManager::loadScene("StickerPuzzleScene");
}

void StickerPuzzleGameManager::BeginDrag() {
    // The height at the start of the drag is the reference Drag() compares with.
    if (puzzleParent) oldParantPositionY = puzzleParent->localPosition().y;
}

void StickerPuzzleGameManager::Drag() {
    // Content carried up (y grows) plays the "down" sound, carried down the "up" sound.
    if (puzzleParent)
        ScrollSound::Drag(oldParantPositionY, puzzleParent->localPosition().y, dragSoundState, scrollDownClip,
                          scrollUpClip);
}

// Back to the flag's initial value, so the next drag begins as the first one did.
void StickerPuzzleGameManager::EndDrag() { dragSoundState = true; }

void StickerPuzzleGameManager::DoHome() {
    kit::GoToMenu({.menu = "SubStickerPuzzleScene", .sound = moverClip, .forget = [] { gameLoopIdx = 0; }});
}

void StickerPuzzleGameManager::PiecePicked(kit::Piece&) {
    SetListFrozen(true);
    Play(puzzleClip);
}

void StickerPuzzleGameManager::PieceDropped(kit::Piece& piece, kit::Verdict verdict) {
    if (verdict == kit::Verdict::Right) Play(rightClip);
    // The layout goes on again before DoCorrect below resizes the column. A verdict that is
    // neither Right nor Wrong does nothing more than this.
    SetListFrozen(false);
    if (verdict == kit::Verdict::Wrong) Play(wrongClip);
    if (verdict != kit::Verdict::Right) return;
    // Height and place belong to StickerPuzzle, not to the general piece; a piece of another type
    // would not be counted.
    auto* s = dynamic_cast<StickerPuzzle*>(&piece);
    if (s) DoCorrect(s->height, s->PlacedOn());
}
