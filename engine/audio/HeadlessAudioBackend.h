#pragma once
// The headless backend: no device. Voices keep time and playing state exactly as if they played,
// on frame time, so tests are deterministic; every start is recorded (AudioBackend::starts()).
// Also the fallback when no audio device opens at all.
#include "engine/audio/AudioBackend.h"

namespace eng {

class HeadlessAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "headless"; }

protected:
    bool deviceStart(Voice&) override { return true; }
    void deviceStop(Voice&) override {}
    void devicePause(Voice&, bool) override {}
    void deviceVolume(Voice&) override {}
    bool deviceEnded(const Voice&) override { return false; }
    bool endsByClock() const override { return true; }
};

}  // namespace eng
