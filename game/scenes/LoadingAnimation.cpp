/*
 * Moves two parts of the loading screen once per frame. LoadingSwim derives both its picture and
 * its height from one running clock, while LoadingSpin keeps no clock and adds to the current
 * rotation.
 */
#include "game/scenes/LoadingAnimation.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

ENG_REGISTER_COMPONENT(LoadingSwim);
ENG_REGISTER_COMPONENT(LoadingSpin);

void LoadingSwim::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("frames", frames).field("framesPerSecond", framesPerSecond);
}

void LoadingSwim::update() {
    // Also keeps the modulo below from dividing by zero; without frames there is no bob either.
    if (frames.empty() || framesPerSecond <= 0) return;
    t_ += eng::Time::unscaledDeltaTime();
    // At 8 frames per second, 1.3 s gives 10; with 4 frames that shows frame 2.
    size_t i = static_cast<size_t>(t_ * framesPerSecond) % frames.size();
    if (auto* img = getComponent<eng::Image>(); img && frames[i]) img->sprite = frames[i];
    // A gentle bob, so a still frame still reads as swimming.
    eng::Vec2 p = object()->anchoredPosition();
    // Height swings between 12 and 28 about every 2.1 s, replacing the y set in the scene.
    object()->setAnchoredPosition({p.x, 20 + 8 * std::sin(t_ * 3.0f)});
}

void LoadingSpin::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("degreesPerSecond", degreesPerSecond);
}

void LoadingSpin::update() {
    object()->setLocalRotation(object()->localRotation() + degreesPerSecond * eng::Time::unscaledDeltaTime());
}
