// The sound manager's pooling, music identity and cross-fade, on the headless audio backend.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "game/services/KVSoundManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Wav.h"

using namespace Kestrova::Util;

namespace {
struct SoundTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    KVSoundManager* sm = nullptr;
    void SetUp() override {
        // At 60 frames a second the clips last 12 frames (short), 30 (long) and 60 (music). The
        // waits in the tests are chosen around these lengths.
        testsupport::writeToneWav(h.resources().path() / "Sounds/short.wav", 0.2);
        testsupport::writeToneWav(h.resources().path() / "Sounds/long.wav", 0.5);
        testsupport::writeToneWav(h.resources().path() / "Sounds/music_a.wav", 1.0);
        // The same file name in another folder gives a different clip with an equal name, which
        // the music identity test needs.
        testsupport::writeToneWav(h.resources().path() / "Other/music_a.wav", 1.0, 660);
        testsupport::writeToneWav(h.resources().path() / "Sounds/music_b.wav", 1.0);
        // The files were written after the engine started, so the resources are scanned again
        // before any test loads them.
        eng::Resources::rescan();
        sm = KVSoundManager::Instance();
    }
    KVSoundManager::Clip clip(const std::string& p) { return eng::Resources::load<eng::AudioClip>(p); }
};
}  // namespace

TEST_F(SoundTest, EffectsInOneFrameGetTwoSourcesAndAThirdReusesTheFirstFreed) {
    // The long effect starts first but ends last, so the idle queue can be seen to follow the
    // order of finishing, not of starting.
    sm->PlaySound(clip("Sounds/long"), 1.0f);
    sm->PlaySound(clip("Sounds/short"), 1.0f);
    auto sources = sm->object()->getComponents<eng::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_TRUE(sources[1]->isPlaying());
    eng::AudioSource* shortSource = sources[1];
    h.step(40);  // both over (0.5 s = 30 frames)
    ASSERT_EQ(sm->audiosPool.size(), 2u);
    EXPECT_EQ(sm->audiosPool.front(), shortSource) << "the one that finished first heads the idle queue";
    sm->PlaySound(clip("Sounds/short"), 0.5f);
    EXPECT_EQ(sm->object()->getComponents<eng::AudioSource>().size(), 2u) << "no new source";
    EXPECT_TRUE(shortSource->isPlaying());
    EXPECT_FLOAT_EQ(shortSource->volume(), 0.5f);
}

TEST_F(SoundTest, MusicWithTheSameClipNameKeepsPlaying) {
    sm->PlayBGM(clip("Sounds/music_a"));
    h.step(20);
    eng::AudioSource* music = sm->audioBGMPool.front();
    float t = music->time();
    // 20 frames are 0.33 s, so the position is well away from 0 and a restart would show.
    EXPECT_GT(t, 0.3f);
    sm->PlayBGM(clip("Other/music_a"));  // another clip object, same name
    EXPECT_EQ(sm->audioBGMPool.front(), music);
    // No frame has run since t was read, so an equal time means the music was neither restarted
    // nor moved.
    EXPECT_FLOAT_EQ(music->time(), t);
    // Muting comes before the change of music, so the source made for music_b shows whether it
    // takes over the mute.
    sm->MuteAllSound(true);
    sm->PlayBGM(clip("Sounds/music_b"));
    h.step();
    ASSERT_EQ(sm->audioBGMPool.size(), 1u);
    eng::AudioSource* next = sm->audioBGMPool.front();
    EXPECT_NE(next, music);
    EXPECT_EQ(sm->GetNameBGM(), "music_b");
    EXPECT_TRUE(next->loop());
    EXPECT_FALSE(next->mute()) << "a new music source starts unmuted";
    EXPECT_FLOAT_EQ(next->volume(), 1.0f);
    sm->StopBGM();
    EXPECT_EQ(sm->GetNameBGM(), "");
}

TEST_F(SoundTest, CrossFadeVolumesFrameByFrame) {
    sm->PlayBGM(clip("Sounds/music_a"));
    eng::AudioSource* previous = sm->audioBGMPool.front();
    h.step();  // as in a game: the fade starts during a frame of 1/60 s
    sm->PlayFadeIO("Sounds/music_b", true);
    // The pool already holds just the incoming source, so the outgoing one can be followed only
    // through the pointer taken before the fade.
    ASSERT_EQ(sm->audioBGMPool.size(), 1u);
    eng::AudioSource* next = sm->audioBGMPool.front();
    // | step | t before the wait | previous | next |
    // |  0   | 0                 | 1        | 0    |
    // |  k   | k/60              | 1 - k/60 | k/60 |
    EXPECT_FLOAT_EQ(previous->volume(), 1.0f);
    EXPECT_FLOAT_EQ(next->volume(), 0.0f);
    // Stops halfway, at 0.5 each, while the previous source is still alive. It is removed later in
    // the fade, and its pointer must not be read after that.
    for (int k = 1; k <= 30; ++k) {
        h.step();
        EXPECT_NEAR(next->volume(), k / 60.0f, 1e-4) << k;
        EXPECT_NEAR(previous->volume(), 1 - k / 60.0f, 1e-4) << k;
    }
    // 30 + 40 frames pass the 60 that the fade needs.
    h.step(40);
    // The tolerance is a little more than one frame's step of 1/60, about 0.017, so the fade may
    // end one step short but, by the next check, not above 1.
    EXPECT_NEAR(next->volume(), 1.0f, 0.02f);
    EXPECT_LE(next->volume(), 1.0f);
    EXPECT_EQ(sm->object()->getComponents<eng::AudioSource>().size(), 1u) << "the previous source is gone";
}

TEST_F(SoundTest, StopAllSoundSparesAPlayingEffectWhichThenIdles) {
    sm->PlayBGM(clip("Sounds/music_a"));
    sm->PlaySound(clip("Sounds/short"), 1.0f);
    h.step(20);                                // short effect over: one idle source
    sm->PlaySound(clip("Sounds/long"), 1.0f);  // reuses it
    sm->PlaySound(clip("Sounds/long"), 1.0f);  // a second source
    h.step(40);
    sm->PlaySound(clip("Sounds/long"), 1.0f);
    // Both long effects ended within the 40 frames and left two idle sources; the new effect took
    // one of them, so one idle and one playing source remain for StopAllSound.
    ASSERT_EQ(sm->audiosPool.size(), 1u);
    sm->StopAllSound();
    h.step();
    EXPECT_TRUE(sm->audioBGMPool.empty());
    EXPECT_TRUE(sm->audiosPool.empty());
    // The spared effect needs 30 frames to play out, and its source then returns to the pool that
    // was just emptied.
    h.step(40);
    EXPECT_EQ(sm->audiosPool.size(), 1u) << "the effect played out and became the only idle source";
}

TEST_F(SoundTest, MissingPathIsCachedAndSilent) {
    sm->PlaySound("Sounds/none", 1.0f);
    sm->PlaySound("Sounds/none", 1.0f);
    // Must come before the lookup below: operator[] inserts a null entry for an absent key, so
    // only count tells a cached miss from a path that was never stored.
    EXPECT_EQ(sm->memorizedClip.count("Sounds/none"), 1u);
    EXPECT_EQ(sm->memorizedClip["Sounds/none"], nullptr);
    h.step(3);
    // Two audible effects in one frame would need two sources, as the first test shows, so a
    // single one here means the missing clip held none.
    EXPECT_EQ(sm->audiosPool.size(), 1u) << "a silent one-shot returns its source at once, so the second reuses it";
}
