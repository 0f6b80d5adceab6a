/*
 * Prepares a road round: draws up to three tiles at random, links them to the quiz areas by name,
 * wobbles them and sends them to their slots. The intro coroutine drives it all in a fixed order,
 * and choiceObjs, filled by the draw, feeds each later step. A tile's index is its position in
 * that list, and the same index picks its slot and marks its quiz area. After the intro, the last
 * two methods switch the areas' colliders on by index and off again.
 */
#include "game/games/roadfinding/FindingRoad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"
#include "game/games/common/Frame.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/roadfinding/QuizBox.h"
#include "game/games/roadfinding/TilePuzzle.h"

ENG_REGISTER_COMPONENT(FindingRoad);

namespace {

// Removes each "road", searching from the start again after every cut: "road_3" gives "_3".
// ChoiceObj looks for the remainder inside area names, so a tile needs more than "road" in its
// name; an empty remainder is found in any area.
std::string withoutRoad(std::string name) {
    for (size_t at; (at = name.find("road")) != std::string::npos;) name.erase(at, 4);
    return name;
}

// Switches only the collider, so the area's object stays active and visible.
void setAreaOn(eng::SceneObject* area, bool on) {
    if (!area) return;
    if (auto* c = area->getComponent<eng::Collider2D>()) c->setEnabled(on);
}

}  // namespace

void FindingRoad::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("groupQuizBox", groupQuizBox).field("titles", titles).field("target", target);
    f.field("choiceIdx", choiceIdx);
}

void FindingRoad::start() {
    targetObjs.clear();
    if (target)
        for (int i = 0; i < kChoices && i < target->childCount(); ++i) targetObjs.push_back(target->child(i));
    // Too few slots are only logged; the intro still runs, and InitMove moves no more tiles than
    // there are slots.
    if (targetObjs.size() < static_cast<size_t>(kChoices))
        eng::Log::error("FindingRoad: " + object()->name() + " has " + std::to_string(targetObjs.size()) +
                        " slots under its target, not 3");
    startRoutine(corIntroAnim());
}

void FindingRoad::ChoiceObj() {
    choiceIdx.clear();
    choiceObjs.clear();
    choiceQuizBox.clear();
    int n = titles ? titles->childCount() : 0;
    // The first and last tiles are the start and the destination and are never to be chosen, so
    // three choices need five tiles: children 1, 2 and 3.
    if (n < kChoices + 2)
        eng::Log::warning("FindingRoad: " + object()->name() + " has " + std::to_string(n) +
                          " road tiles; fewer than three can be chosen, the game ends when those are placed");
    // A repeated number or a tile without a TilePuzzle uses up a draw, so the loop is sure to end
    // but may leave fewer than three tiles.
    for (int draw = 0; draw < kDraws && static_cast<int>(choiceIdx.size()) < kChoices; ++draw) {
        if (n < 3) break;  // no tile between the start and the destination
        int k = eng::Random::range(1, n - 1);
        if (std::find(choiceIdx.begin(), choiceIdx.end(), k) != choiceIdx.end()) continue;
        eng::SceneObject* tile = titles->child(k);
        auto* tp = tile->getComponent<TilePuzzle>();
        if (!tp) {
            eng::Log::warning("FindingRoad: tile " + tile->name() + " has no TilePuzzle; not chosen");
            continue;
        }
        // The index is the order of the draw, not the child number: if children 4, 1 and 3 are
        // drawn, they get 0, 1 and 2, while choiceIdx holds 4, 1, 3.
        tp->SetIdx(static_cast<int>(choiceIdx.size()));
        tp->isSelected = true;
        choiceIdx.push_back(k);
        choiceObjs.push_back(tile);
    }
    if (!ENG_ASSERT(groupQuizBox, "FindingRoad on " + object()->path() + " has no groupQuizBox wired")) return;
    for (auto* area : groupQuizBox->children()) {
        auto* box = area->getComponent<QuizBox>();
        for (auto* tile : choiceObjs) {
            // The first tile whose remainder occurs in the area's name takes the area, and the
            // break keeps the area from being listed twice. Remainders must not contain one
            // another: "1" is also found in "box12".
            if (area->name().find(withoutRoad(tile->name())) == std::string::npos) continue;
            choiceQuizBox.push_back(area);
            if (box) {
                box->SetIdx(tile->getComponent<TilePuzzle>()->GetIdx());
                box->SetTile(*tile->getComponent<TilePuzzle>());
            }
            break;
        }
    }
}

void FindingRoad::SetSelected(bool on) {
    // SelectBen takes the opposite of `on`.
    for (auto* t : choiceObjs)
        if (auto* tp = t->getComponent<TilePuzzle>()) tp->SelectBen(!on);
}

void FindingRoad::InitMove() {
    for (size_t i = 0; i < choiceObjs.size() && i < targetObjs.size(); ++i)
        if (auto* tp = choiceObjs[i]->getComponent<TilePuzzle>()) tp->InitMove(targetObjs[i]->localPosition());
}

eng::Routine FindingRoad::corIntroAnim() {
    if (groupQuizBox) groupQuizBox->setActive(false);
    // The draw comes before SetSelected, the wobble and InitMove because all three walk
    // choiceObjs.
    ChoiceObj();
    SetSelected(false);
    co_await corIntroAnimRotate();
    InitMove();
    if (groupQuizBox) groupQuizBox->setActive(true);
    kit::Play(landSound);
    co_await eng::wait::seconds(0.2);
    if (target)
        for (int i = kChoices; i < target->childCount(); ++i)
            if (auto* img = target->child(i)->getComponent<eng::Image>()) {
                // Children after the three slots turn white, as adding 1 takes any colour channel
                // from 0 up to the limit, and gain about 0.1 alpha: 0.5 becomes 0.6.
                eng::Color c = img->color;
                img->color = {std::min(1.0f, c.r + 1), std::min(1.0f, c.g + 1), std::min(1.0f, c.b + 1),
                              std::min(1.0f, c.a + 26.0f / 255.0f)};
            }
    SetSelected(true);
    // Set before the callback, so a listener already finds the intro finished. The callback gets
    // the number of tiles really drawn, which may be below three.
    introDone_ = true;
    if (onIntroEnded) onIntroEnded(static_cast<int>(choiceObjs.size()));
}

eng::Routine FindingRoad::corIntroAnimRotate() {
    const float limit = 6 * std::numbers::pi_v<float>;
    // Calm motion: the same phase and length, the tiles fading gently instead of turning.
    const bool calm = kit::CalmMotion();
    // Keeps each image's starting alpha to scale from and restore. The references are weak because
    // an image may be destroyed between frames.
    std::vector<std::pair<eng::Weak<eng::Image>, float>> faded;
    if (calm)
        for (auto* t : choiceObjs)
            for (auto* img : t->getComponentsInChildren<eng::Image>(true)) faded.emplace_back(img, img->color.a);
    float x = 0;
    while (x < limit) {
        for (auto* t : choiceObjs) {
            if (calm) {
                // Alpha swings between 65 and 100 per cent of its starting value.
                const float a = 1 - 0.35f * std::abs(std::sin(x));
                for (auto& [img, alpha] : faded)
                    if (eng::Image* i = img.get(); i && (i->object() == t || i->object()->isChildOf(t)))
                        i->color.a = alpha * a;
            } else {
                t->setLocalRotation(20 * std::sin(x));
            }
            // The phase advances once per tile, so neighbours are slightly out of step and the
            // length depends on their number: three tiles reach 6 pi (about 18.85) in some 1.3
            // seconds, one tile in 3.8.
            x += 5 * eng::Time::deltaTime();
        }
        // Without tiles the phase would never advance and the loop would not end.
        if (choiceObjs.empty()) break;
        co_await eng::wait::nextFrame();
    }
    // The loop stops at whatever phase first passes the limit, so alpha and rotation are put back
    // exactly.
    for (auto& [img, alpha] : faded)
        if (eng::Image* i = img.get()) i->color.a = alpha;
    for (auto* t : choiceObjs) t->setLocalRotation(0);
}

// Takes a tile's draw index and opens the matching areas without closing others;
// RefreshPuzzleColActivateSetting closes those matched to a chosen tile.
void FindingRoad::TouchPuzzlColActivateSetting(int _idx) {
    if (!ENG_ASSERT(groupQuizBox, "FindingRoad on " + object()->path() + " has no groupQuizBox wired")) return;
    for (auto* area : groupQuizBox->children())
        if (auto* box = area->getComponent<QuizBox>(); box && box->GetIdx() == _idx) setAreaOn(area, true);
}

void FindingRoad::RefreshPuzzleColActivateSetting() {
    for (auto* area : choiceQuizBox) setAreaOn(area, false);
}
