/*
 * Runs the jigsaw from choosing a piece count, through play, to the next board. A count selects a
 * layout and its list measures; starting shuffles that layout's pieces and moves them into a
 * scrolling list. The pieces then report picks and drops, which pause the list, count placements
 * and finally start the ending. Both the ending and the back button lead through BackBtn, which
 * returns the pieces to their layout and empties the list for another start. The picture must be
 * loaded before pieces are enabled, as they read it at that moment.
 */
#include "game/games/jigsaw/PuzzleGameManager.h"

#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assert.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "game/base/GameData.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ScrollSound.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/jigsaw/Puzzle.h"
#include "game/photos/JigsawBoards.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"
#include "game/telemetry/KVFirebaseManager.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(PuzzleGameManager);

namespace {

// Settings for one piece count: the child index of its layout, the list's top and right padding,
// and the list's scale.
struct CountRow {
    int pieces, layout, top, right;
    float scale;
};
// Row order matters: BindControls gives button i the count of row i, while PuzzleRefresh uses the
// layout number as the child index of buttons, layouts and separators alike. The two must agree.
constexpr CountRow kCounts[] = {
    {4, 0, 180, -500, 0.33f},  {6, 1, 100, -395, 0.42f}, {9, 2, 100, -300, 0.5f},
    {16, 3, 100, -155, 0.65f}, {24, 4, 90, -70, 0.86f},
};
constexpr int kLayouts = 5;

using kit::Play;
using kit::Show;

}  // namespace

void PuzzleGameManager::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("go_Particle", go_Particle).field("canvas", canvas).field("boardBG", boardBG).field("BG_Ending", BG_Ending);
    f.field("correctDistance", correctDistance)
        .required("puzzleParent", puzzleParent)
        .field("choicePuzzle", choicePuzzle);
    f.field("Seperate", Seperate).field("hintBtn", hintBtn).field("homeBtn", homeBtn).field("backBtn", backBtn);
    f.field("replayBtn", replayBtn).field("nextStageBtn", nextStageBtn).field("choice", choice);
    f.field("hintImage", hintImage).field("praiseObj", praiseObj).field("BgSelect", BgSelect);
    f.field("scrollRect", scrollRect).field("scrollShadow", scrollShadow).field("touchBen", touchBen);
    f.field("rightClip", rightClip).field("wrongClip", wrongClip).field("btnClip", btnClip);
    f.field("puzzleClip", puzzleClip);
    f.field("startClip", startClip).field("choiceClip", choiceClip).field("scrollDownClip", scrollDownClip);
    f.field("scrollUpClip", scrollUpClip).field("glowObj", glowObj).field("bgmClip", bgmClip);
    f.field("startBtn", startBtn);
    // Read-only views of the game's state (automation tree, debugging).
    f.field("curBoardIdx", curBoardIdx).field("curPieceCnt", curPieceCnt).field("puzzlePieceCnt", puzzlePieceCnt);
    f.field("curCorrectCnt", curCorrectCnt);
}

void PuzzleGameManager::awake() {
    BindControls();
    // The list's own left padding is read before any game starts, because GameStart overwrites it
    // when mirrored and needs it for the right side.
    if (puzzleParent)
        if (auto* g = puzzleParent->getComponent<eng::LayoutGroup>()) listPaddingLeft_ = g->paddingLeft;
    kit::BoardBuilt(*this);
}

// GameStart reads leftHand_ when it sets the list's padding, so a call made during a game changes
// the padding only from the next start.
void PuzzleGameManager::MirrorForLeftHand() {
    leftHand_ = true;
    for (eng::SceneObject* o : {BgSelect, scrollShadow, choice, homeBtn, backBtn, glowObj, canvas}) kit::MirrorX(o);
    if (scrollRect) kit::MirrorX(scrollRect->object());
    if (hintBtn) kit::MirrorX(hintBtn->object());
}

void PuzzleGameManager::BindControls() {
    auto onClick = [](eng::SceneObject* o, auto fn) {
        if (!o) return;
        if (auto* b = o->getComponent<eng::Button>()) b->onClick.add(std::move(fn));
    };
    if (choice && choice->childCount() > 0) {
        eng::SceneObject* buttons = choice->child(0);
        for (int i = 0; i < kLayouts && i < buttons->childCount(); ++i) {
            // Copied into the handler by value, since the loop variable is gone by the time the
            // button is pressed.
            int count = kCounts[i].pieces;
            onClick(buttons->child(i), [this, count] { GameSetting(count); });
        }
    }
    if (startBtn) startBtn->onClick.add([this] { GameStart(); });
    // The new state passed by the toggle is ignored; HintEvent reads isOn itself, so the same
    // handler also serves HintActivateCheck.
    if (hintBtn) hintBtn->onValueChanged.add([this](bool) { HintBtn(); });
    kit::BindHome(
        homeBtn, [this] { HomeBtn(); }, "GameScene");
    onClick(backBtn, [this] { BackBtn(); });
    onClick(replayBtn, [this] { ReplayBtn(); });
    onClick(nextStageBtn, [this] { NextStageBtn(); });
    if (scrollRect) {
        auto* trigger = scrollRect->object()->addComponent<eng::EventTrigger>();
        trigger->add(eng::UiEventType::BeginDrag, [this](eng::PointerEventData&) { BeginDrag(); });
        trigger->add(eng::UiEventType::Drag, [this](eng::PointerEventData&) { Drag(); });
        trigger->add(eng::UiEventType::EndDrag, [this](eng::PointerEventData&) { EndDrag(); });
    }
}

void PuzzleGameManager::start() {
    KVFirebaseManager::SetScreenView("ZigsawPuzzleGame");
    KVSoundManager::Instance()->PlayBGM(bgmClip);
    if (!Instance) {
        randomIdx.clear();
        pieces.clear();
        correctDistance = 0.7f;
        // The board's starting x, to which BackBtn returns it.
        if (boardBG) moveX = boardBG->localPosition().x;
        Instance = this;
    }
    curBoardIdx = ThemeGuard::Index("jigsaw", GameData::curBoardIndex, game::photos::JigsawBoards::Count());
    // The picture comes first: GameSetting activates a layout, and its pieces take the picture as
    // they are enabled.
    PuzzleInit(curBoardIdx);
    GameSetting(4);
    if (puzzleParent) puzzleParent->setLocalPosition({0, 0, -90});
}

// A manager that is not the registered one leaves the shared picture alone, as the registered one
// still uses it.
void PuzzleGameManager::onDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    Puzzle::puzzlePicture.reset();
}

void PuzzleGameManager::PuzzleInit(int idx) {
    curBoardIdx = idx;
    curBoardImage = game::photos::JigsawBoards::Load(idx);
    Puzzle::puzzlePicture = curBoardImage;
    for (eng::SceneObject* o : {hintImage, boardBG})
        if (o)
            if (auto* img = o->getComponent<eng::Image>()) img->sprite = curBoardImage;
}

// Selects the table row for the count and shows its layout. A count without a row leaves the
// layout, padding and scale as they were.
void PuzzleGameManager::GameSetting(int pieceCnt) {
    Play(choiceClip);
    curPieceCnt = pieceCnt;
    for (const CountRow& row : kCounts) {
        if (row.pieces != pieceCnt) continue;
        PuzzleRefresh(row.layout);
        top = row.top;
        right = row.right;
        scaleRate = row.scale;
        puzzlePieceCnt = pieceCnt;
    }
    // Divided by the scale so that the gap looks the same for every count: 26 / 0.33 is about 79
    // list units, which the list's scale of 0.33 shrinks back to 26.
    spacing = 26.0f / scaleRate;
}

// Exactly one of the five layouts is left active, and GameStart relies on that to find the pieces.
// The chosen button is made non-interactable, so the same count cannot be picked again by pressing
// it.
void PuzzleGameManager::PuzzleRefresh(int idx) {
    eng::SceneObject* buttons = choice && choice->childCount() > 0 ? choice->child(0) : nullptr;
    for (int i = 0; i < kLayouts; ++i) {
        bool chosen = i == idx;
        if (eng::SceneObject* b = buttons ? buttons->child(i) : nullptr) {
            if (auto* s = b->getComponent<eng::Selectable>()) s->setInteractable(!chosen);
            Show(b->find("Selected"), chosen);
        }
        if (eng::SceneObject* layout = choicePuzzle ? choicePuzzle->child(i) : nullptr) {
            layout->setActive(chosen);
            if (chosen) choicePiece = layout;
        }
        Show(Seperate ? Seperate->child(i) : nullptr, chosen);
    }
}

Kestrova::Util::AnalyticsParams PuzzleGameManager::GameParams() const {
    return {{"gameType", std::string("ZigsawPuzzle")}, {"resType", ResType()}};
}

// The result is the count and the theme joined by an underscore, starting with "4_" for four
// pieces. A board index outside the name list passes an empty name to the lookup.
std::string PuzzleGameManager::ResType() const {
    bool known = curBoardIdx >= 0 && curBoardIdx < static_cast<int>(m_lstTypeNames.size());
    std::string theme = game::photos::JigsawBoards::ThemeName(
        curBoardIdx, known ? m_lstTypeNames[static_cast<size_t>(curBoardIdx)] : "");
    return std::to_string(curPieceCnt) + "_" + theme;
}

// Only swaps are used, so each index from 0 to the count minus one stays in the list exactly once,
// and no piece is played twice or left out.
void PuzzleGameManager::RandomIndexSetting() {
    randomIdx.clear();
    for (int i = 0; i < curPieceCnt; ++i) randomIdx.push_back(i);
    for (int n = 0; n < curPieceCnt; ++n) {
        int i = eng::Random::range(0, curPieceCnt);
        int j = eng::Random::range(0, curPieceCnt);
        std::swap(randomIdx[static_cast<size_t>(i)], randomIdx[static_cast<size_t>(j)]);
    }
}

void PuzzleGameManager::SetListLayout(bool on) {
    if (!ENG_ASSERT(puzzleParent, "the scene wires the piece list (puzzleParent)")) return;
    if (auto* g = puzzleParent->getComponent<eng::LayoutGroup>()) g->setEnabled(on);
}

// Pieces are appended without clearing the list first, so BackBtn must have emptied it since the
// last game. The scale, padding and spacing come from the last GameSetting.
void PuzzleGameManager::GameStart() {
    KVFirebaseManager::SendEventLog("game_play", GameParams());
    Play(startClip);
    Show(scrollShadow, true);
    BtnRefresh(true);
    if (!ENG_ASSERT(puzzleParent, "the scene wires the piece list (puzzleParent)")) return;
    puzzleParent->setLocalScale({scaleRate, scaleRate, scaleRate});
    RandomIndexSetting();

    eng::SceneObject* shown = nullptr;
    if (choicePuzzle)
        for (auto* c : choicePuzzle->children())
            if (c->activeSelf()) {
                shown = c;
                break;
            }
    if (!shown) {
        eng::Log::warning("GameStart: no piece layout is shown");
        return;
    }
    // The pieces are gathered before any of them is moved: taking a child out of the layout during
    // this loop would shift the indexes of those behind it.
    int childCount = shown->childCount();
    for (int k = 0; k < childCount; ++k) {
        // A layout with more pieces than the count: only as many as were shuffled are played.
        if (k >= static_cast<int>(randomIdx.size())) break;
        int r = randomIdx[static_cast<size_t>(k)];
        if (r < 0 || r >= childCount) {
            eng::Log::warning("Invalid random index " + std::to_string(r) + " for childCount " +
                              std::to_string(childCount));
            continue;
        }
        // A piece its layout file did not describe stays hidden and out of the game.
        if (shown->child(r)->activeSelf()) pieces.push_back(shown->child(r));
    }

    // Cycles through -1, 0 and 1, which tilts the pieces by -10, 0 and 10 degrees and then starts
    // again at -10.
    int t = -1;
    float heights = 0;
    for (eng::SceneObject* p : pieces) {
        auto* piece = p->getComponent<Puzzle>();
        if (piece && piece->boxCol) piece->boxCol->setEnabled(true);
        // The move keeps the world size, so the local scale is set to 1 afterwards to let the
        // piece take on the list's scale.
        p->setParent(puzzleParent, true);
        p->setLocalScale({1, 1, 1});
        // This also clears isCorrect from the previous game; without it, a piece placed then could
        // not be picked now.
        if (piece) piece->SetRotatePuzzle(static_cast<float>(t) * 10.0f);
        heights += p->rectSize().y;
        if (++t == 2) t = -1;
    }
    if (auto* g = puzzleParent->getComponent<eng::LayoutGroup>()) {
        g->paddingTop = static_cast<float>(top);
        g->paddingRight = static_cast<float>(right);
        g->spacing = spacing;
        // Mirrored: the same offset from the list's centre, to the other side.
        if (leftHand_) {
            g->paddingLeft = static_cast<float>(right);
            g->paddingRight = listPaddingLeft_;
        }
    }
    float n = static_cast<float>(pieces.size());
    float t0 = static_cast<float>(top);
    // The height covers the top padding twice, all pieces, and one gap per piece. Four pieces of
    // height 300 with top 180 and a spacing of about 79 give 360 + 1200 + 315 = 1875.
    puzzleParent->setRectSize({puzzleParent->rectSize().x, t0 + (heights + spacing * n + t0)});
    puzzleParent->setLocalPosition({0, 0, 0});
}

// Shortens the list by one piece and one gap, the same amount GameStart added for it, so a list
// whose pieces are all placed is left with just twice its top padding. The argument must therefore
// be the piece's unscaled height.
void PuzzleGameManager::DoCorrect(float heigth) {
    Play(rightClip);
    ++curCorrectCnt;
    if (puzzleParent) {
        eng::Vec2 s = puzzleParent->rectSize();
        puzzleParent->setRectSize({s.x, s.y - (heigth + spacing)});
    }
    // The placed piece is no longer carried: the list scrolls again at once, so a list that has
    // shrunk springs back into view even when the piece's release never reaches it.
    if (scrollRect) scrollRect->vertical = true;
    // A layout holding fewer pieces than its count still ends once all of its pieces are placed.
    if (curCorrectCnt >= puzzlePieceCnt || curCorrectCnt >= static_cast<int>(pieces.size())) {
        // Back to zero before the ending starts, so the next game counts from the beginning.
        curCorrectCnt = 0;
        GameEnd();
    }
}

// An open hint is closed before the ending, so its picture does not stay over the finished board.
void PuzzleGameManager::GameEnd() {
    Show(touchBen, true);
    HintActivateCheck();
    startRoutine(EndingRoutine());
}

// Waits for the praise to finish, brings the music back and moves on by calling the button's
// handler, so no press is needed. ending_ is cleared before that call, which already sets up the
// next game.
eng::Routine PuzzleGameManager::EndingRoutine() {
    ending_ = true;
    PuzzleEndingSteps steps{touchBen, 1.2f, praiseObj, 4.0f, true};
    co_await PuzzleEnding::Praise(steps);
    KVSoundManager::Instance()->ResumeBGM();
    ending_ = false;
    NextStageBtn();
}

// The pieces are switched off and on around the picture change because they read the picture only
// when enabled. They are still in the list here; BackBtn then takes them back to their layout.
void PuzzleGameManager::NextStageBtn() {
    for (auto* p : pieces) p->setActive(false);
    curBoardIdx = game::photos::JigsawBoards::Next(curBoardIdx);
    PuzzleInit(curBoardIdx);
    for (auto* p : pieces) p->setActive(true);
    BackBtn();
}

// Returns to the choice of piece counts, from the back button or after a finished board. It also
// works with no pieces in play, as the loop then has nothing to return.
void PuzzleGameManager::BackBtn() {
    Show(scrollShadow, false);
    Show(BG_Ending, false);
    Show(replayBtn, false);
    Show(nextStageBtn, false);
    // Closing the hint shows the glow again, so this has to come before BtnRefresh(false), which
    // hides it.
    HintActivateCheck();
    Show(BgSelect, true);
    if (boardBG) boardBG->setLocalPosition({moveX, boardBG->localPosition().y, 0});
    curCorrectCnt = 0;
    BtnRefresh(false);
    if (puzzleParent) puzzleParent->setLocalPosition({puzzleParent->localPosition().x, 0, 0});
    for (auto* p : pieces) {
        auto* piece = p->getComponent<Puzzle>();
        // choicePiece must still be the layout the pieces came from, which is why GameSetting runs
        // only at the end. The position is set after the change of parent and scale, and as a
        // world position it puts the piece exactly on its place.
        if (choicePiece) p->setParent(choicePiece, true);
        p->setLocalScale({1, 1, 1});
        if (piece) p->setPosition(piece->CorrectPosNow());
        p->setLocalRotation(0);
        if (piece && piece->boxCol) piece->boxCol->setEnabled(false);
    }
    pieces.clear();
    // A piece picked by a tap gets no release of its own when the game is reset under it: the
    // list lays itself out and scrolls again, as after any release.
    SetListLayout(true);
    if (scrollRect) scrollRect->vertical = true;
    // Selects the same count again, which refreshes the layout and buttons and plays the choice
    // sound.
    GameSetting(puzzlePieceCnt);
}

void PuzzleGameManager::HomeBtn() {
    kit::GoToMenu({.menu = "SubZigsawPuzzleScene", .throughLoading = true, .sound = btnClip});
}

// The layout is switched off so that the remaining pieces do not close up while one is carried,
// and scrolling stops so that the drag does not move the list as well.
void PuzzleGameManager::PiecePicked(kit::Piece&) {
    SetListLayout(false);
    if (scrollRect) scrollRect->vertical = false;
    Play(puzzleClip);
}

// Every verdict switches the list's layout on again. A right drop also shows the effect at the
// snapped position and counts the piece; a wrong one plays its sound, and a tap stays silent.
void PuzzleGameManager::PieceDropped(kit::Piece& piece, kit::Verdict verdict) {
    if (verdict == kit::Verdict::Right) {
        eng::SceneObject* o = piece.Interactive()->object();
        if (go_Particle)
            if (eng::SceneObject* fx = go_Particle->instantiate(nullptr)) {
                fx->setPosition(o->position());
                fx->setRotation(0);
                eng::SceneObject::destroy(fx, 2.0f);
            }
        auto* p = dynamic_cast<Puzzle*>(&piece);
        // A piece of another type has no height to give, so the list shrinks by the spacing alone.
        DoCorrect(p ? p->height : 0);
    }
    SetListLayout(true);
    // After a right drop, DoCorrect has already switched scrolling on.
    if (verdict != kit::Verdict::Right && scrollRect) scrollRect->vertical = true;
    if (verdict == kit::Verdict::Wrong) Play(wrongClip);
}

void PuzzleGameManager::HintBtn() {
    Play(btnClip);
    HintEvent();
}

// The hint picture and the glow alternate. The toggle's own image is made fully transparent while
// the hint is on rather than being deactivated, so the toggle stays active for switching it off.
void PuzzleGameManager::HintEvent() {
    bool on = hintBtn && hintBtn->isOn;
    Show(hintImage, on);
    if (on) KVFirebaseManager::SendEventLog("show_hint", GameParams());
    Show(glowObj, !on);
    if (hintBtn)
        if (auto* img = hintBtn->object()->getComponent<eng::Image>()) img->color.a = on ? 0.0f : 1.0f;
}

void PuzzleGameManager::HintActivateCheck() {
    if (!hintBtn || !hintBtn->isOn) return;
    // Switched off without its change handler, which would run HintBtn a second time.
    hintBtn->setIsOnWithoutNotify(false);
    HintBtn();
}

// The two views exclude each other: choosing shows the counts and the home button, playing shows
// the hint, the back button and the glow.
void PuzzleGameManager::BtnRefresh(bool isGameStart) {
    Show(choice, !isGameStart);
    Show(homeBtn, !isGameStart);
    Show(hintBtn ? hintBtn->object() : nullptr, isGameStart);
    Show(backBtn, isGameStart);
    Show(glowObj, isGameStart);
}

// The list's height at the start of the drag is what Drag compares the current height against.
void PuzzleGameManager::BeginDrag() {
    if (puzzleParent) oldParantPositionY = puzzleParent->localPosition().y;
}

void PuzzleGameManager::Drag() {
    if (!ENG_ASSERT(puzzleParent, "the scene wires the piece list (puzzleParent)")) return;
    ScrollSound::Drag(oldParantPositionY, puzzleParent->localPosition().y, dragSoundState, scrollDownClip,
                      scrollUpClip);
}

// Each new drag begins with dragSoundState true, whatever the last one left in it.
void PuzzleGameManager::EndDrag() { dragSoundState = true; }
