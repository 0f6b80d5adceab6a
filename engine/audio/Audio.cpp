#include "engine/audio/Audio.h"

#include <memory>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Frame.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
std::unique_ptr<AudioBackend> gBackend;
Frame* gSystemOwner = nullptr;
int gSystem = 0;
double gLastTick = 0;
}  // namespace

void Audio::open(bool headless) {
    close();
    if (!headless) gBackend = MixerAudioBackend::open();
    if (!gBackend) gBackend = std::make_unique<HeadlessAudioBackend>();
    if (Frame* e = Frame::current()) {
        // Before the game's own PreUpdate systems, so sources see this frame's state.
        // Differences of the engine's double clock: float frame steps summed would end a clip of
        // k frames a frame late at some frame rates.
        gLastTick = Time::unscaledTime();
        gSystem = e->addSystem(
            Phase::PreUpdate,
            [] {
                double now = Time::unscaledTime();
                if (gBackend) gBackend->advance(now - gLastTick);
                gLastTick = now;
            },
            -1000);
        gSystemOwner = e;
    }
}

void Audio::close() {
    if (gSystemOwner && gSystemOwner == Frame::current()) gSystemOwner->removeSystem(gSystem);
    gSystemOwner = nullptr;
    gSystem = 0;
    gBackend.reset();
}

AudioBackend* Audio::backend() { return gBackend.get(); }

}  // namespace eng
