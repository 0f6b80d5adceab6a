/*
 * Puts a full-screen canvas over the game, fades it in and swallows touches and the back key until
 * it is hidden. Show creates the one instance, and awake builds the picture and starts the fade.
 * After that update runs each frame: it holds the touch ban, turns the music down, swaps the paw
 * picture, then lets trackHold measure the press before showHold draws it. A long enough press
 * opens the parental gate, whose success goes to PlayTimeKeeper. onDestroy gives touch and music
 * back, so the object must be destroyed for play to go on.
 */
#include "game/parents/GoodbyeScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "game/base/ParentSettings.h"
#include "game/parents/ParentsWidgets.h"
#include "game/parents/PlayTimeKeeper.h"
#include "game/services/KVSoundManager.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/ParentalGate.h"

namespace game::parents {

ENG_REGISTER_COMPONENT(GoodbyeScreen);

namespace {

using namespace Widgets;
using eng::TextAnchor;

constexpr eng::Color kDusk{0xd0 / 255.0f, 0xeb / 255.0f, 1, 1};
constexpr eng::Color kHoldTrack{1, 1, 1, 0.7f};
// Indexed by frame_, which starts at 0 like the picture set in awake, so the first swap shows the
// second frame.
constexpr const char* kWave[2] = {"Images/parents/kit_wave_0", "Images/parents/kit_wave_1"};

}  // namespace

GoodbyeScreen* GoodbyeScreen::Show() {
    if (current_) return current_;
    eng::SceneObject* root = eng::SceneObject::create(kObjectName);
    if (!root) return nullptr;
    root->dontDestroyOnLoad();
    return root->addComponent<GoodbyeScreen>();
}

void GoodbyeScreen::awake() {
    current_ = this;
    eng::SceneObject* root = object();
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->addComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->screenMatchMode = eng::ScreenMatchMode::Expand;
    auto* group = root->addComponent<eng::CanvasGroup>();
    // Starts invisible; FadeIn adds the unscaled frame time to this, so the screen is fully opaque
    // after about one second, even with game time stopped.
    group->alpha = 0;

    // The backdrop takes every touch, so nothing below it can be played.
    picture(fill(root, "Backdrop"), "", kDusk, true);
    picture(box(root, "Hills", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}), "Images/parents/hills");
    picture(at(root, "Moon", {1, 1}, {-120, -60}, {160, 160}), "Images/parents/moon");
    const eng::Vec2 stars[] = {{0.12f, 0.82f}, {0.24f, 0.68f}, {0.78f, 0.62f}, {0.9f, 0.5f}, {0.06f, 0.55f}};
    // Each star's two anchors are the same point, a fraction of the screen, so the stars spread
    // with the window's shape instead of keeping fixed distances.
    for (eng::Vec2 s : stars)
        picture(box(root, "Star", s, s, {0.5f, 0.5f}, {0, 0}, {40, 40}), "Images/ui/fx/star", {1, 1, 1, 0.8f});
    eng::SceneObject* kit = at(root, "Kit", {0.5f, 0}, {0, 64}, {299, 338});
    picture(kit, kWave[0]);
    text(at(root, "Title", {0.5f, 1}, {0, -80}, {900, 100}), term("goodbye_title"), 66, true, TextAnchor::MiddleCenter);
    text(at(root, "Text", {0.5f, 1}, {0, -180}, {900, 80}), term("goodbye_text"), 36, false, TextAnchor::MiddleCenter);
    text(at(root, "ParentHint", {0.5f, 0}, {0, 30}, {1000, 40}), term("goodbye_parent_hint"), 24, false,
         TextAnchor::MiddleCenter);
    // The hold's progress: a bar that fills while a finger is held, so a parent sees the press count.
    eng::SceneObject* hold = at(root, "Hold", {0.5f, 0}, {0, 8}, {kHoldBarWidth, 10});
    picture(hold, "", kHoldTrack);
    // Both anchors start at x = 0, so the bar has no width until showHold moves the right one.
    picture(box(hold, "Bar", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}), "", kNavy);
    hold->setActive(false);
    startRoutine(FadeIn());
}

eng::Routine GoodbyeScreen::FadeIn() {
    auto* group = object()->getComponent<eng::CanvasGroup>();
    while (group && group->alpha < 1) {
        group->alpha = std::min(1.0f, group->alpha + eng::Time::unscaledDeltaTime());
        co_await eng::wait::nextFrame();
    }
}

void GoodbyeScreen::update() {
    // After Hide, no further frame may set the ban or lower the music again.
    if (hiding_) return;
    const float dt = eng::Time::unscaledDeltaTime();
    age_ += dt;
    // Held every frame: a scene load underneath lifts the game's touch ban when it ends.
    Kestrova::Util::KVBaseFramework::isTouchBen = true;
    eng::Input::useKey(eng::Key::Escape);
    eng::Input::useKey(eng::Key::Back);
    if (Kestrova::Util::KVSoundManager::HasInstance()) {
        auto* sound = Kestrova::Util::KVSoundManager::Instance();
        const float fade = std::max(0.0f, 1.0f - age_ / kMusicFadeSeconds);
        // The fade falls in a straight line: 1.5 s in, it is 1 - 1.5/3 = 0.5, and from 3 s on it
        // stays 0. Comparing with the manager's own value skips needless calls, yet sets it again
        // if something else has changed it.
        if (sound->musicFade() != fade) sound->SetMusicFade(fade);
    }

    // With calm motion Kit holds his paw up instead of waving it.
    wave_ += dt;
    // wave_ keeps counting under calm motion, so turning that off swaps the paw on the next frame
    // once the interval has passed.
    if (wave_ >= kWaveSeconds && !ParentSettings::calmMotion()) {
        wave_ = 0;
        frame_ = 1 - frame_;
        if (eng::SceneObject* kit = object()->find("Kit"))
            if (auto* img = kit->getComponent<eng::Image>())
                img->sprite = eng::Resources::load<eng::Texture>(kWave[frame_]);
    }

    // The hold is measured first, so the bar drawn next shows this frame's state.
    trackHold();
    showHold();
}

void GoodbyeScreen::trackHold() {
    const float dt = eng::Time::unscaledDeltaTime();
    // While the gate is up the hold is frozen, gateAsked_ included, so a finger still down when it
    // closes does not ask again.
    if (plat::ParentalGate::isOpen()) return;
    auto p = eng::Input::pointer();
    if (!p || p->phase == eng::TouchPhase::Ended || p->phase == eng::TouchPhase::Canceled) {
        held_ = false;
        gateAsked_ = false;
        heldFor_ = 0;
        return;
    }
    // The first frame of a press only notes where it began; time is added from the next frame on.
    if (!held_ || p->phase == eng::TouchPhase::Began) {
        held_ = true;
        heldFor_ = 0;
        pressedAt_ = p->position;
        return;
    }
    const eng::Vec2 d{p->position.x - pressedAt_.x, p->position.y - pressedAt_.y};
    // Squared lengths save a root. With a slop of 40 the limit is 1600: a move of (30, 30) gives
    // 1800 and restarts the hold, while (24, 32) gives exactly 1600 and still counts.
    if (d.x * d.x + d.y * d.y > kLongPressSlop * kLongPressSlop) {
        pressedAt_ = p->position;  // a wandering finger starts its hold again
        heldFor_ = 0;
        return;
    }
    heldFor_ += dt;
    if (heldFor_ < kLongPressSeconds || gateAsked_) return;
    gateAsked_ = true;
    eng::Log::info("Goodbye screen: long press, asking the parental gate");
    // The callback captures nothing of this screen, so it does not depend on the screen still
    // existing when the answer comes.
    plat::ParentalGate::open([](bool passed) {
        if (passed && PlayTimeKeeper::HasInstance()) PlayTimeKeeper::Instance()->MoreTime();
    });
}

void GoodbyeScreen::showHold() {
    eng::SceneObject* hold = object()->find("Hold");
    if (!hold) return;
    // heldFor_ is 0 on the first frame of a press, so a quick tap's first frame shows no bar.
    const bool holding = held_ && !gateAsked_ && heldFor_ > 0 && !plat::ParentalGate::isOpen();
    hold->setActive(holding);
    if (eng::SceneObject* bar = holding ? hold->find("Bar") : nullptr)
        bar->rect().anchorMax.x = std::min(1.0f, heldFor_ / kLongPressSeconds);
}

void GoodbyeScreen::Hide() {
    hiding_ = true;
    eng::SceneObject::destroy(object());
}

void GoodbyeScreen::onDestroy() {
    // Only the instance recorded as current may undo the ban and the fade.
    if (current_ != this) return;
    current_ = nullptr;
    Kestrova::Util::KVBaseFramework::isTouchBen = false;
    if (Kestrova::Util::KVSoundManager::HasInstance()) Kestrova::Util::KVSoundManager::Instance()->SetMusicFade(1);
}

}  // namespace game::parents
