/*
 * Builds the board for one object number, then answers the pieces' reports and runs the ending.
 * The start sequence goes from sounds and number to the two canvases, then to the numbering of
 * places and pieces, and each step uses what the one before it stored. From then on a shared index
 * links piece, place and list slot: a pick opens the place with that index, and a right drop fills
 * it and raises the count. When the count reaches the number of pieces, a coroutine shows the
 * finished object, waits for the praise and reloads the scene with the next number.
 */
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/base/GameData.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/PuzzleEnding.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/objectpuzzle/ObjectPuzzle.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVResourceLoader.h"
#include "game/services/KVSoundManager.h"

using Kestrova::Util::KVFirebaseManager;
using Kestrova::Util::KVLanguageManager;
using Kestrova::Util::KVResourceLoader;
using Kestrova::Util::KVSoundManager;

ENG_REGISTER_COMPONENT(ObjectPuzzleManager);

namespace {

using kit::FindNamed;
using kit::Play;
using kit::SetAlpha;
using kit::Show;

// Both of the object's canvases draw through the main camera.
void throughCamera(eng::SceneObject* root) {
    // Either canvas may have failed to load, so null is accepted here.
    if (!root) return;
    if (auto* c = root->getComponent<eng::Canvas>()) c->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
}

}  // namespace

// The order is the object number: entries 0 to 4 are the animals and 5 to 9 the vehicles, in step
// with kFirstVehicle and the table in SoundName. These names go only into the analytics
// parameters.
ObjectPuzzleManager::ObjectPuzzleManager()
    : m_lstTypeNames{"lion", "alligator",  "rabbit",     "elephant",  "penguin",
                     "bus",  "helicopter", "police_car", "excavator", "fire_truck"} {}

void ObjectPuzzleManager::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("HintBtn", HintBtn).field("bgm_animal", bgm_animal).field("bgm_vehicle", bgm_vehicle);
    f.field("rightClip", rightClip).field("wrongClip", wrongClip).field("praiseObj", praiseObj);
    f.field("board_En", board_En).field("board_Ko", board_Ko);
    f.field("particleObj", particleObj).field("particleObjChange", particleObjChange);
    f.field("moverClip", moverClip).field("puzzleClip", puzzleClip).field("glowObj", glowObj);
    f.field("homeBtn", homeBtn);
    // Read-only views of the game's state (automation tree, debugging).
    f.field("m_gameIndex", m_gameIndex).field("curCorrectCnt", curCorrectCnt).field("correctCnt", correctCnt);
}

void ObjectPuzzleManager::awake() {
    // The first live manager keeps the slot, and onDestroy clears it only for the manager that
    // holds it, so the end of a second one leaves Instance intact.
    if (!Instance) Instance = this;
    BindControls();
}

void ObjectPuzzleManager::BindControls() {
    if (HintBtn) HintBtn->onValueChanged.add([this](bool) { DoHint(); });
    kit::BindHome(
        homeBtn, [this] { DoHomeBtn(); }, "ObjectPuzzleScene");
}

void ObjectPuzzleManager::start() {
    KVFirebaseManager::SetScreenView("ObjectPuzzleGame");
    // PuzzleInit must come first because ManagerSetting searches the board it creates. BoardBuilt
    // follows once both lists are filled.
    PuzzleInit();
    ManagerSetting();
    kit::BoardBuilt(*this);
}

void ObjectPuzzleManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

int ObjectPuzzleManager::ObjectNumber(const std::string& value) {
    return ThemeGuard::Index("ObjectPuzzleScene", value, kObjectCount);
}

std::string ObjectPuzzleManager::SoundName(int idx) {
    static const char* const kNames[kObjectCount] = {"fx_lion",      "fx_alligator", "fx_rabbit",     "fx_elephant",
                                                     "fx_penguin",   "fx_bus",       "fx_helicopter", "fx_police car",
                                                     "fx_excavator", "fx_fire truck"};
    return idx >= 0 && idx < kObjectCount ? kNames[idx] : "";
}

// Also stores the number, which PuzzleInit needs for its prefab paths and GameParams for its name.
// For 7 it plays the vehicle music, swaps in the second particle template and loads
// "Sounds/Update/objectpuzzle/fx_police car".
void ObjectPuzzleManager::SoundInit(int idx) {
    KVSoundManager::Instance()->PlayBGM(idx < kFirstVehicle ? bgm_animal : bgm_vehicle);
    m_gameIndex = idx;
    if (idx >= kFirstVehicle) particleObj = particleObjChange;
    std::string name = SoundName(idx);
    fx_clip = name.empty() ? nullptr : KVResourceLoader::Load<eng::AudioClip>("Sounds/Update/objectpuzzle/" + name);
}

void ObjectPuzzleManager::PuzzleInit() {
    SoundInit(ObjectNumber(GameData::ObjectPuzzleIdx));
    std::string base = "Prefabs/objectpuzzle/" + std::to_string(m_gameIndex) + "/";
    boardRoot_ = eng::instantiate(base + "Canvas_Object");
    endingObj = eng::instantiate(base + "Canvas_Ending");
    if (!boardRoot_) eng::Log::warning("ObjectPuzzleScene: " + base + "Canvas_Object is missing");
    throughCamera(boardRoot_);
    throughCamera(endingObj);
    // The ending canvas is created with the board but stays hidden until corGameEnd shows it.
    Show(endingObj, false);

    logo = FindNamed(boardRoot_, "logo");
    board = FindNamed(boardRoot_, "board");
    if (logo)
        if (auto* img = logo->getComponent<eng::Image>())
            img->sprite = KVLanguageManager::ContentsLanguage() == plat::SystemLanguage::Korean ? board_Ko : board_En;

    KVFirebaseManager::SendEventLog("game_play", GameParams());
}

Kestrova::Util::AnalyticsParams ObjectPuzzleManager::GameParams() const {
    bool known = m_gameIndex >= 0 && m_gameIndex < static_cast<int>(m_lstTypeNames.size());
    return {{"gameType", std::string("ObjectPuzzle")},
            {"resType", known ? m_lstTypeNames[static_cast<size_t>(m_gameIndex)] : std::string()}};
}

// Numbers come from child positions, while SelectPuzzle and DoCorrect use them as positions in
// targetPuzzleList. The two agree only while each child of "targets" has a TargetPuzzle: if child
// 2 had none, place 3 would sit in slot 2.
void ObjectPuzzleManager::ManagerSetting() {
    targetPuzzleList.clear();
    objectPuzzleList.clear();
    correctCnt = 0;
    if (!boardRoot_) return;
    if (eng::SceneObject* targets = FindNamed(boardRoot_, "targets"))
        for (int i = 0; i < targets->childCount(); ++i)
            if (auto* t = targets->child(i)->getComponent<TargetPuzzle>()) {
                t->SetTagetIdx(i);
                targetPuzzleList.push_back(t);
            }
    if (eng::SceneObject* objects = FindNamed(boardRoot_, "objects")) {
        for (int i = 0; i < objects->childCount(); ++i)
            if (auto* p = objects->child(i)->getComponent<ObjectPuzzle>()) {
                p->SetPuzzleIdx(i);
                objectPuzzleList.push_back(p);
            }
        // Counts children, not the pieces found, so each child of "objects" must be a piece that
        // can be placed for the ending to be reached.
        correctCnt = objects->childCount();
    }
}

void ObjectPuzzleManager::SelectPuzzle(int idx) {
    // Closing all places first leaves at most one open, and an index out of range leaves none.
    DeActivateTargetPuzzle();
    if (idx >= 0 && idx < static_cast<int>(targetPuzzleList.size()))
        targetPuzzleList[static_cast<size_t>(idx)]->SetArea(true);
}

void ObjectPuzzleManager::DeActivateTargetPuzzle() {
    for (TargetPuzzle* t : targetPuzzleList) t->SetArea(false);
}

void ObjectPuzzleManager::DoHint() {
    Play(moverClip);
    HintEvent(HintBtn && HintBtn->isOn);
}

// Turning the hint on makes empty places faint (alpha 0.2) and hides glow and logo; turning it off
// reverses this. Only turning it on is logged.
void ObjectPuzzleManager::HintEvent(bool isOn) {
    if (isOn) KVFirebaseManager::SendEventLog("show_hint", GameParams());
    Show(glowObj, !isOn);
    bool anyEmpty = false;
    for (TargetPuzzle* t : targetPuzzleList) {
        // A filled place keeps the full alpha DoCorrect gave it, whichever way the hint is
        // switched.
        if (t->GetIsCorrect()) continue;
        anyEmpty = true;
        SetAlpha(t->object(), isOn ? 0.2f : 0.0f);
    }
    // With no empty place left the logo is not touched, so switching the hint during the ending
    // cannot bring it back after DeActiveObj has hidden it.
    if (anyEmpty) Show(logo, !isOn);
}

void ObjectPuzzleManager::DoCorrect(int idx) {
    if (idx < 0 || idx >= static_cast<int>(targetPuzzleList.size())) return;
    TargetPuzzle* t = targetPuzzleList[static_cast<size_t>(idx)];
    // A place that is already filled must not be counted twice, as the count below decides when
    // the game ends.
    if (t->GetIsCorrect()) return;
    SetAlpha(t->object(), 1.0f);
    t->SetIsCorrect(true);
    if (particleObj)
        if (eng::SceneObject* fx = particleObj->instantiate(nullptr)) {
            fx->setParent(t->object(), true);
            // Centred on the place once it is the parent; the effect is removed after two seconds.
            fx->setLocalPosition({0, 0, 0});
            eng::SceneObject::destroy(fx, 2.0f);
        }
    // The test is for equality, so the ending starts once: with eight pieces, on the eighth.
    if (++curCorrectCnt == correctCnt) startRoutine(corGameEnd());
}

eng::Routine ObjectPuzzleManager::corGameEnd() {
    ending_ = true;
    co_await eng::wait::seconds(1.5);
    DeActiveObj();
    Show(endingObj, true);
    Play(fx_clip);
    auto next = corNextScene();
    co_await std::move(next);
}

eng::Routine ObjectPuzzleManager::corNextScene() {
    // The praise comes once the object's sound has played, and one more second.
    PuzzleEndingSteps steps;
    // With an object sound of 2 seconds the praise comes 3 seconds after the ending appears.
    steps.before = (fx_clip ? fx_clip->length() : 0.0f) + 1.0f;
    steps.praise = praiseObj;
    steps.praiseSeconds = 3;
    steps.hidePraise = false;
    auto praise = PuzzleEnding::Praise(steps);
    co_await praise;
    // Stored before the load, because the reloaded scene reads its number from here in PuzzleInit.
    GameData::ObjectPuzzleIdx = std::to_string(kit::NextIndex(m_gameIndex, kObjectCount));
    eng::SceneManager::loadScene("ObjectPuzzleScene");
}

// Only places, logo and board need hiding, since each piece destroys itself when it is placed.
void ObjectPuzzleManager::DeActiveObj() {
    for (TargetPuzzle* t : targetPuzzleList) Show(t->object(), false);
    Show(logo, false);
    Show(board, false);
}

void ObjectPuzzleManager::DoHomeBtn() {
    kit::GoToMenu(
        {.menu = "SubObjectPuzzleScene", .sound = moverClip, .forget = [] { GameData::ObjectPuzzleIdx.clear(); }});
}

void ObjectPuzzleManager::PiecePicked(kit::Piece& piece) {
    Play(puzzleClip);
    if (auto* p = dynamic_cast<ObjectPuzzle*>(&piece)) SelectPuzzle(p->puzzleIdx);
}

void ObjectPuzzleManager::PieceDropped(kit::Piece& piece, kit::Verdict verdict) {
    if (verdict == kit::Verdict::Right) {
        Play(rightClip);
        if (auto* p = dynamic_cast<ObjectPuzzle*>(&piece)) DoCorrect(p->puzzleIdx);
    } else if (verdict == kit::Verdict::Wrong) {
        Play(wrongClip);
    }
    // Runs after DoCorrect and for each verdict, so no area stays open between two picks.
    DeActivateTargetPuzzle();
}

void ObjectPuzzleManager::PieceGone(kit::Piece& piece) {
    // Drops the pointer before it dangles. correctCnt stays as it was, because it is the total set
    // when the board was built.
    if (auto* p = dynamic_cast<ObjectPuzzle*>(&piece)) std::erase(objectPuzzleList, p);
}
