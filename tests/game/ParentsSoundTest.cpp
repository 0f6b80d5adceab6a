// The parents' music and effects volumes and mutes, as the headless sound backend receives them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/resources/Resources.h"
#include "game/base/ParentSettings.h"
#include "game/services/KVSoundManager.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Wav.h"

using game::parents::ParentSettings;
using Kestrova::Util::KVSoundManager;

namespace {

// Plays generated tones through the sound manager and reads back the volumes that reach the
// headless backend. The parents' settings scale what the game asked for and a mute brings it to
// zero, while the request itself is kept so that the defaults can restore it. The fixture writes
// the tones before the rescan, and resets the settings before and after each test. Its helpers
// take the front of the music pool as the music, and read either a voice's present volume or the
// one it started with.
struct ParentsSoundTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    KVSoundManager* sm = nullptr;
    void SetUp() override {
        testsupport::writeToneWav(h.resources().path() / "Sounds/long.wav", 2.0);
        testsupport::writeToneWav(h.resources().path() / "Sounds/music_a.wav", 3.0);
        testsupport::writeToneWav(h.resources().path() / "Sounds/music_b.wav", 3.0);
        eng::Resources::rescan();
        ParentSettings::resetAll();
        sm = KVSoundManager::Instance();
    }
    void TearDown() override { ParentSettings::resetAll(); }
    static float backendVolume(const eng::AudioSource* s) { return eng::Audio::backend()->volume(s->voice()); }
    eng::AudioSource* music() { return sm->audioBGMPool.empty() ? nullptr : sm->audioBGMPool.front(); }
    // The one playing effect source (effects are the sources outside the music pool).
    eng::AudioSource* playingEffect() {
        for (auto* s : sm->object()->getComponents<eng::AudioSource>())
            if (s->isPlaying() && s != music()) return s;
        return nullptr;
    }
    // Searches back from the newest start, so a clip played twice gives its latest one. -1 means
    // the clip was never started.
    float lastStartVolume(const std::string& clip) {
        const auto& starts = eng::Audio::backend()->starts();
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            if (it->clip == clip) return it->volume;
        return -1;
    }
};

struct VolumeCase {
    const char* what;
    float music;
    bool musicMuted;
    float effects;
    bool effectsMuted;
    float wantMusic;   // the backend's volume for the music (asked 1)
    float wantEffect;  // for an effect asked at 0.5
};

// The wanted volume is the asked one times the parents' volume, held between 0 and 1: an effect
// asked at 0.5 with effects at 0.2 gives 0.1, while 7 counts as 1 and -3 as 0.
const VolumeCase kCases[] = {
    {"defaults", 1.0f, false, 1.0f, false, 1.0f, 0.5f},
    {"music half", 0.5f, false, 1.0f, false, 0.5f, 0.5f},
    {"effects a fifth", 1.0f, false, 0.2f, false, 1.0f, 0.1f},
    {"music muted keeps effects", 0.8f, true, 1.0f, false, 0.0f, 0.5f},
    {"effects muted keeps music", 1.0f, false, 0.6f, true, 1.0f, 0.0f},
    {"both zero", 0.0f, false, 0.0f, false, 0.0f, 0.0f},
    {"out of range clamps", 7.0f, false, -3.0f, false, 1.0f, 0.0f},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VolumeCase. Failures then print the case's name.
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.what; }

// Only stores the settings; the tests let playing sounds take them up with a step or with
// ApplyParentVolumes.
void apply(const VolumeCase& c) {
    ParentSettings::setMusicVolume(c.music);
    ParentSettings::setMusicMuted(c.musicMuted);
    ParentSettings::setEffectsVolume(c.effects);
    ParentSettings::setEffectsMuted(c.effectsMuted);
}

}  // namespace

struct ParentsVolumeTest : ParentsSoundTest, ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ParentsVolumeTest, ReachesPlayingAndNewSoundsAtOnce) {
    const VolumeCase& c = GetParam();
    sm->PlayBGM("Sounds/music_a");
    sm->PlaySound("Sounds/long", 0.5f);
    h.step();
    ASSERT_NE(music(), nullptr);
    ASSERT_NE(playingEffect(), nullptr);
    EXPECT_FLOAT_EQ(backendVolume(music()), 1.0f);
    EXPECT_FLOAT_EQ(backendVolume(playingEffect()), 0.5f);

    // Changed while both play: the next frame's backend volumes follow, without a restart.
    apply(c);
    eng::AudioSource* effect = playingEffect();
    const eng::VoiceId musicVoice = music()->voice();
    h.step();
    EXPECT_EQ(music()->voice(), musicVoice) << "the music goes on where it was";
    EXPECT_FLOAT_EQ(backendVolume(music()), c.wantMusic);
    EXPECT_FLOAT_EQ(backendVolume(effect), c.wantEffect);
    EXPECT_FLOAT_EQ(sm->requestedVolume(effect), 0.5f) << "what the game asked is kept";

    // Sounds started afterwards start at the scaled volume.
    sm->PlaySound("Sounds/long", 0.5f);
    EXPECT_FLOAT_EQ(lastStartVolume("Sounds/long"), c.wantEffect);
    sm->StopBGM();
    // A different clip from the first, so the start found below can't be the earlier one at full
    // volume.
    sm->PlayBGM("Sounds/music_b");
    EXPECT_FLOAT_EQ(lastStartVolume("Sounds/music_b"), c.wantMusic);
}

INSTANTIATE_TEST_SUITE_P(Parents, ParentsVolumeTest, ::testing::ValuesIn(kCases),
                         testsupport::NameFrom<&VolumeCase::what>{});

TEST_F(ParentsSoundTest, BackToTheDefaultsRestoresWhatTheGameAsked) {
    sm->PlayBGM("Sounds/music_a");
    sm->PlaySound("Sounds/long", 0.7f);
    h.step();
    eng::AudioSource* effect = playingEffect();
    ParentSettings::setMusicMuted(true);
    ParentSettings::setEffectsVolume(0.1f);
    sm->ApplyParentVolumes();  // what the parents' page does: no frame needed
    EXPECT_FLOAT_EQ(backendVolume(music()), 0.0f);
    // 0.7 asked times 0.1 gives 0.07. Had that replaced the request, the 0.7 below couldn't come
    // back.
    EXPECT_NEAR(backendVolume(effect), 0.07f, 1e-6);
    ParentSettings::setMusicMuted(false);
    ParentSettings::setEffectsVolume(1.0f);
    h.step();
    EXPECT_FLOAT_EQ(backendVolume(music()), 1.0f);
    EXPECT_FLOAT_EQ(backendVolume(effect), 0.7f);
}

TEST_F(ParentsSoundTest, CrossFadeAndMusicFadeStayUnderTheMusicVolume) {
    ParentSettings::setMusicVolume(0.5f);
    sm->PlayBGM("Sounds/music_a");
    h.step();
    sm->PlayFadeIO("Sounds/music_b", true);
    // Read right after the call, before any step, so the pool's front must already be the incoming
    // music.
    eng::AudioSource* next = music();
    for (int k = 1; k <= 70; ++k) {
        h.step();
        // Each source on the manager's object is checked, outgoing music as well as incoming,
        // through 70 frames or about 1.2 s.
        for (auto* s : sm->object()->getComponents<eng::AudioSource>()) ASSERT_LE(backendVolume(s), 0.5f + 1e-6) << k;
    }
    EXPECT_NEAR(backendVolume(next), 0.5f, 0.01f);

    sm->SetMusicFade(0.5f);
    // No step comes in between: the fade must reach the backend at once, as 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(backendVolume(next), 0.25f, 0.01f);
    sm->StopBGM();
    sm->PlayBGM("Sounds/music_a");
    EXPECT_FLOAT_EQ(lastStartVolume("Sounds/music_a"), 0.25f) << "the fade holds for new music";
    sm->SetMusicFade(1.0f);
    EXPECT_FLOAT_EQ(backendVolume(music()), 0.5f);
}
