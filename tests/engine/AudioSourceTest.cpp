// Sound clips and sources on the headless recorder (frame-time clock), the recorded starts, and
// the mixer backend on whatever device this machine has (the dummy driver without a sound card).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/internal/OggVorbis.h"
#include "engine/audio/internal/SoundOutputProbe.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/scene/Template.h"
#include "tests/support/HeadlessEngine.h"

using namespace eng;

namespace {

// A 16-bit PCM WAV of `frames` sample frames (a quiet square wave, or silence).
std::string wav(int rate, int channels, int frames, int16_t amplitude = 2000) {
    // Appends the low `bytes` bytes of v, lowest first, as WAV headers want them: 44100 is 0xAC44,
    // so two bytes give 44 AC.
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    uint32_t dataBytes = static_cast<uint32_t>(frames) * channels * 2;
    std::string s = "RIFF";
    // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of
    // the data chunk's header make 36, then the samples.
    le(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);  // PCM
    le(s, channels, 2);
    le(s, rate, 4);
    // Bytes per second, then bytes per sample frame: 44100 Hz stereo gives 176400 and 4.
    le(s, rate * channels * 2, 4);
    le(s, channels * 2, 2);
    le(s, 16, 2);
    s += "data";
    le(s, dataBytes, 4);
    // The sign flips every 50 frames, beginning with the negative half. Any 100 frames in a row
    // therefore hold both signs, which the tests rely on when they look for a peak in the first
    // 2000 samples.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) le(s, static_cast<uint16_t>((i / 50) % 2 ? amplitude : -amplitude), 2);
    return s;
}

// Gives each test a headless engine with two clips whose lengths are whole numbers of 60 Hz
// frames, so the tests can name the exact step on which a sound ends. The rescan comes after the
// writes, as it does wherever a test adds files of its own.
struct AudioTest : ::testing::Test {
    testsupport::HeadlessEngine h;

    void SetUp() override {
        h.resources().write("Sounds/long.wav", wav(22050, 1, 11025));   // 0.5 s: 30 frames
        h.resources().write("Sounds/short.wav", wav(44100, 2, 11025));  // 0.25 s: 15 frames
        Resources::rescan();
    }

    // Makes a source on a new object with play on awake turned off, so nothing sounds before the
    // test calls play(). A clip that fails to load is passed on as null.
    AudioSource* source(const std::string& clip, bool loop = false) {
        auto* s = SceneObject::create("Sound")->addComponent<AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(Resources::load<AudioClip>(clip));
        s->setLoop(loop);
        return s;
    }
};

// Keeps only the sound events recorded after `mark`, in the order of the trace, so that other
// kinds of event don't upset the counts.
std::vector<Trace::Event> soundsSince(uint64_t mark) {
    std::vector<Trace::Event> out;
    for (auto& e : Trace::since(mark))
        if (e.kind == "sound") out.push_back(e);
    return out;
}

}  // namespace

TEST_F(AudioTest, ClipsFromFilesKnowTheirFormatAndBrokenFilesLoadAsNull) {
    struct Case {
        const char* path;
        int channels, frequency;
        float length;
    };
    // Clips are asked for without the file extension, and the clip's name is the last part of that
    // path: "long" for "Sounds/long".
    for (Case c : {Case{"Sounds/long", 1, 22050, 0.5f}, Case{"Sounds/short", 2, 44100, 0.25f}}) {
        auto clip = Resources::load<AudioClip>(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_EQ(clip->channels(), c.channels) << c.path;
        EXPECT_EQ(clip->frequency(), c.frequency) << c.path;
        EXPECT_NEAR(clip->length(), c.length, 1e-6) << c.path;
        EXPECT_EQ(clip->name(), std::filesystem::path(c.path).filename().string());
        EXPECT_EQ(clip->resourcePath(), c.path);
    }

    LogCapture log;
    h.resources().write("Sounds/garbage.ogg", std::string(3000, 'x'));
    // The header is well formed but announces no frames; such a file is refused just like one full
    // of garbage.
    h.resources().write("Sounds/empty.wav", wav(44100, 1, 0));
    Resources::rescan();
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/garbage"));
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/empty"));
    EXPECT_EQ(log.count("Cannot load sound"), 2);

    // A source given a clip that failed to load stays silent.
    auto* s = source("Sounds/garbage");
    // Here the source's clip is null: play() must do nothing and leave it not playing.
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OggDecodesToTheSameFormatAsTheGameAssets) {
    // Made with our own encoder from one of the test WAVs; skipped where the CLI is missing.
    auto src = h.resources().path() / "Sounds/short.wav";
    auto dst = h.resources().path() / "Sounds/shortogg.ogg";
    std::string cmd = "ffmpeg -v quiet -y -i '" + src.string() + "' -c:a libvorbis '" + dst.string() + "' 2>/dev/null";
    // Any failure of the command skips the test, so an ffmpeg built without libvorbis counts like
    // none at all.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no ffmpeg command";
    Resources::rescan();
    auto clip = Resources::load<AudioClip>("Sounds/shortogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "shortogg");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    // Unlike the WAV lengths, this one has been through an encoder, so it gets a tolerance of 10
    // ms.
    EXPECT_NEAR(clip->length(), 0.25f, 0.01f);
}

TEST_F(AudioTest, ShortOggIsDecodedAtItsFirstPlayIntoExactlyItsLength) {
    auto dir = h.resources().path() / "Sounds";
    h.resources().write("Sounds/blip.wav", wav(22050, 1, 22050 * 6));  // 6 s of square wave: not streamed
    std::string cmd = "oggenc -Q -o '" + (dir / "blip.ogg").string() + "' '" + (dir / "blip.wav").string() + "'";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no oggenc command";
    // With the WAV gone, "Sounds/blip" can only mean the Ogg file.
    std::filesystem::remove(dir / "blip.wav");
    // The same file with its middle overwritten: its headers and last page are whole.
    std::ifstream in(dir / "blip.ogg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 2000u);
    // Spoils the stretch from 60% to 75% of the file: in one of 20000 bytes, bytes 12000 to 14999.
    std::fill(bytes.begin() + static_cast<long>(bytes.size() * 3 / 5),
              bytes.begin() + static_cast<long>(bytes.size() * 3 / 4), 'x');
    h.resources().write("Sounds/scratched.ogg", bytes);
    Resources::rescan();

    auto clip = Resources::load<AudioClip>("Sounds/blip");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->streamed());
    EXPECT_TRUE(clip->decodePending()) << "only its headers read at load";
    EXPECT_EQ(clip->sampleFrames(), 22050 * 6);
    EXPECT_NEAR(clip->length(), 6.0f, 1e-6);
    auto* s = source("Sounds/blip");
    // The first play() turns the pending clip into samples: 6 s at 22050 Hz mono is 132300 values.
    // The checks before it must stay before it, since decodePending() is false from here on.
    s->play();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(clip->samples().size(), 22050u * 6);
    EXPECT_FALSE(clip->decodePending());
    // The wave was written with an amplitude of 2000; asking for half of that leaves room for what
    // lossy coding changes.
    EXPECT_GT(*std::max_element(clip->samples().begin(), clip->samples().begin() + 2000), 1000)
        << "the wave, not silence";

    // A stream damaged past its headers still holds the length it promised: the lost part is silence.
    LogCapture log;
    // Loading succeeds because the headers are whole. There is no play() here: samples() must have
    // the full length without one. The log capture starts before the load so that the warning is
    // counted whenever it comes.
    auto scratched = Resources::load<AudioClip>("Sounds/scratched");
    ASSERT_TRUE(scratched);
    EXPECT_EQ(scratched->samples().size(), static_cast<size_t>(scratched->sampleFrames()));
    EXPECT_EQ(scratched->sampleFrames(), 22050 * 6);
    EXPECT_EQ(log.count("the rest is silence"), 1);
}

TEST_F(AudioTest, LongOggIsStreamedAndItsDecoderReadsEveryFrameAgainAfterARewind) {
    // 10 s, longer than the streaming threshold; encoded with the encoder the art build uses.
    auto dir = h.resources().path() / "Sounds";
    h.resources().write("Sounds/tune.wav", wav(22050, 1, 22050 * 10));
    std::string cmd = "oggenc -Q -o '" + (dir / "tune.ogg").string() + "' '" + (dir / "tune.wav").string() + "'";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no oggenc command";
    // Leaves the Ogg file as the only one that "Sounds/tune" can name.
    std::filesystem::remove(dir / "tune.wav");
    Resources::rescan();
    auto clip = Resources::load<AudioClip>("Sounds/tune");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->samples().empty()) << "nothing decoded at load";
    EXPECT_EQ(clip->sampleFrames(), 22050 * 10);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_FALSE(Resources::load<AudioClip>("Sounds/short")->streamed());

    detail::OggVorbisReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(clip->encoded(), error)) << error;
    // The spare 1000 frames keep the reads inside the buffer: the last call, made at the full
    // 220500 frames, still asks for 777 more.
    std::vector<int16_t> all(static_cast<size_t>(clip->sampleFrames()) + 1000), again(500);
    int64_t total = 0;
    // A read may return fewer frames than asked for, so the position moves on by `got`. Zero ends
    // the loop, and so does a negative result, which then shows up as a total that is too small.
    for (int64_t got; (got = reader.read(all.data() + total, 777)) > 0;) total += got;
    EXPECT_EQ(total, clip->sampleFrames());
    ASSERT_TRUE(reader.rewind());
    // After the rewind the first 500 frames must match those of the first pass, sample for sample.
    ASSERT_EQ(reader.read(again.data(), 500), 500);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin()));
    EXPECT_GT(*std::max_element(all.begin(), all.begin() + 2000), 1000) << "the square wave, not silence";

    // On the recorder it keeps time like any clip: a loop plays on past its length.
    auto* s = source("Sounds/tune", true);
    s->play();
    // 660 frames are 11 s, one second past the end of the 10 s clip.
    h.step(60 * 11);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, TwoEffectsStartedInOneFramePlayToTheirEndsWhileALoopKeepsPlaying) {
    auto* a = source("Sounds/long");
    auto* b = source("Sounds/short");
    auto* music = source("Sounds/short", true);
    h.step();
    a->play();
    b->play();
    music->play();
    EXPECT_TRUE(a->isPlaying() && b->isPlaying() && music->isPlaying());
    EXPECT_NE(a->voice(), b->voice()) << "each effect has a voice of its own";
    // Frame k after the start: position k/60 s; an effect plays while k/60 < its length.
    for (int k = 1; k <= 40; ++k) {
        h.step();
        // At k = 30 the position is 0.5 s, no longer below the length of 0.5 s, so that step is
        // the first on which the long effect reports its end; for the short one it is k = 15.
        ASSERT_EQ(a->isPlaying(), k < 30) << "frame " << k;
        ASSERT_EQ(b->isPlaying(), k < 15) << "frame " << k;
        ASSERT_TRUE(music->isPlaying()) << "frame " << k;
        // Checked only while the effect plays, because an ended source reports 0.
        if (k < 15) {
            EXPECT_NEAR(b->time(), k / 60.0f, 1e-5);
        }
    }
    EXPECT_EQ(a->time(), 0.0f) << "an ended source is back at 0";
    // 40 frames are 0.667 s; less two lengths of 0.25 s, that leaves 0.167 s.
    EXPECT_NEAR(music->time(), 40 / 60.0f - 0.5f, 1e-4) << "the loop wrapped twice";
    // Ended effects give up their voices, so only the loop's is left.
    EXPECT_EQ(Audio::backend()->aliveVoices(), 1);

    // A finished source plays again from the beginning.
    a->play();
    // 29 steps reach 0.483 s of 0.5 s, and the one after them ends the sound. A replay that went
    // on from an old position would end sooner.
    h.step(29);
    EXPECT_TRUE(a->isPlaying());
    h.step();
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(AudioTest, VolumeAndMuteApplyToThePlayingVoiceAtOnce) {
    auto* s = source("Sounds/long", true);
    s->play();
    // The backend's volume is what the voice really plays at, while the source's volume is the
    // setting. The checks below compare the two.
    AudioBackend* b = Audio::backend();
    EXPECT_EQ(b->volume(s->voice()), 1.0f);
    // A cross-fade's steps: one change per frame, each in effect at once.
    for (int k = 0; k <= 10; ++k) {
        s->setVolume(1.0f - k / 10.0f);
        h.step();
        ASSERT_FLOAT_EQ(b->volume(s->voice()), 1.0f - k / 10.0f);
    }
    s->setVolume(0.25f);
    // Mute silences the voice but leaves the source's own volume alone, which is how unmuting can
    // bring back 0.25.
    s->setMute(true);
    EXPECT_EQ(b->volume(s->voice()), 0.0f);
    EXPECT_EQ(s->volume(), 0.25f);
    h.step();
    EXPECT_TRUE(s->isPlaying()) << "muted sources keep playing";
    s->setMute(false);
    EXPECT_EQ(b->volume(s->voice()), 0.25f);
    // Volumes are clamped to the range 0 to 1: 7 becomes 1 and -1 becomes 0.
    s->setVolume(7);
    EXPECT_EQ(s->volume(), 1.0f);
    s->setVolume(-1);
    EXPECT_EQ(s->volume(), 0.0f);
}

TEST_F(AudioTest, StartsAreRecordedInTheTraceAndByTheBackend) {
    // The mark and clearStarts() give both records a fresh beginning, so the counts of two below
    // cover just this test's sounds.
    uint64_t mark = Trace::lastMark();
    Audio::backend()->clearStarts();
    auto* a = source("Sounds/long");
    a->setVolume(0.5f);
    a->play();
    auto* m = source("Sounds/short", true);
    m->play();
    auto sounds = soundsSince(mark);
    ASSERT_EQ(sounds.size(), 2u);
    // The trace names a clip by its resource path, not its short name, and holds the volume that
    // was set before play().
    EXPECT_EQ(sounds[0].data["clip"], "Sounds/long");
    EXPECT_EQ(sounds[0].data["volume"], 0.5f);
    EXPECT_EQ(sounds[0].data["loop"], false);
    EXPECT_EQ(sounds[1].data["clip"], "Sounds/short");
    EXPECT_EQ(sounds[1].data["loop"], true);
    const auto& starts = Audio::backend()->starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].clip, "Sounds/short");
    EXPECT_TRUE(starts[1].loop);
}

TEST_F(AudioTest, PauseHoldsTheSoundAndUnPauseContinuesIt) {
    auto* s = source("Sounds/short");
    s->play();
    h.step(5);
    // A paused source reports that it is not playing, yet keeps its position: the 20 steps that
    // follow don't move it from 5/60 s.
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    h.step(20);
    EXPECT_NEAR(s->time(), 5 / 60.0f, 1e-5);
    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    // 5 frames before the pause and 9 after it make 14 of 15, so the sound is still on; the next
    // step ends it.
    h.step(9);
    EXPECT_TRUE(s->isPlaying());
    h.step();
    EXPECT_FALSE(s->isPlaying()) << "15 frames of play in all";
}

TEST_F(AudioTest, AppInTheBackgroundHoldsSoundsThatStillCountAsPlaying) {
    auto* s = source("Sounds/short");
    s->play();
    h.step(5);
    // Pausing the engine holds the position as pause() does, but isPlaying() stays true. Code that
    // waits for a sound to end therefore keeps waiting.
    h.engine().setPaused(true);
    h.step(30);
    EXPECT_TRUE(s->isPlaying()) << "a routine polling it must not give up on it";
    EXPECT_NEAR(s->time(), 5 / 60.0f, 1e-5);
    h.engine().setPaused(false);
    // Again 5 + 9 = 14 of 15 frames; the 30 spent in the background don't count.
    h.step(9);
    EXPECT_TRUE(s->isPlaying());
    h.step();
    EXPECT_FALSE(s->isPlaying());

    // Sources gone while in the background do not leave the sound held for ever.
    h.engine().setPaused(true);
    auto* other = source("Sounds/short");
    other->play();
    // The source is started and destroyed while the engine is paused, so no source is left to
    // resume its sound. The backend must come out of suspension all the same.
    SceneObject::destroy(other->object());
    h.step();
    h.engine().setPaused(false);
    EXPECT_FALSE(Audio::backend()->suspended());
}

TEST_F(AudioTest, DisablingDestroyingAndChangingTheClipStopTheSound) {
    auto* s = source("Sounds/long", true);
    s->play();
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    // play() on a disabled source is dropped. The sound below comes from play on awake, which has
    // to be set before the source is enabled again.
    s->play();
    EXPECT_FALSE(s->isPlaying()) << "a disabled source does not play";
    s->setPlayOnAwake(true);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying()) << "play on enable";
    // Setting the clip that is already set leaves the voice alone; only a different clip stops it,
    // and the new one then waits for play().
    s->setClip(Resources::load<AudioClip>("Sounds/long"));
    EXPECT_TRUE(s->isPlaying()) << "the same clip keeps playing";
    s->setClip(Resources::load<AudioClip>("Sounds/short"));
    EXPECT_FALSE(s->isPlaying());
    s->play();
    s->object()->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Play on awake is still set from above when the object comes back and is destroyed. The
    // voices are counted after a step, not straight after destroy().
    s->object()->setActive(true);
    SceneObject::destroy(s->object());
    h.step();
    EXPECT_EQ(Audio::backend()->aliveVoices(), 0);
}

TEST_F(AudioTest, SceneFileSourcePlaysItsClipOnCreation) {
    // The JSON doesn't mention play on awake, and the source still plays as soon as it is
    // instantiated: it is on by default, which is why the fixture's source() turns it off.
    auto t = Template::fromJson(Json::parse(R"({"object":{"name":"Music","components":[
        {"type":"AudioSource","clip":"Sounds/short","loop":true,"volume":0.5}]}})"),
                                "music");
    SceneObject* o = t->instantiate();
    auto* s = o->getComponent<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(Audio::backend()->volume(s->voice()), 0.5f);
    // 60 frames are 1 s, four lengths of the clip, so only a loop is still playing.
    h.step(60);
    EXPECT_TRUE(s->isPlaying());
}

// The window's backend, opened directly (no window needed). Clips hold silence, so a machine
// with a sound card hears nothing.
TEST(MixerAudioBackendTest, ManyVoicesGetChannelsVolumesApplyAndEffectsEnd) {
    Log::setEcho(false);
    auto mixer = MixerAudioBackend::open();
    if (!mixer) GTEST_SKIP() << "no audio driver at all";
    // 4410 frames of two values each. The mono clip has 2205 frames at 22050 Hz and lasts the same
    // 0.1 s, so the mixer gets two formats of equal length.
    std::vector<int16_t> silence(4410 * 2, 0);  // 0.1 s stereo
    auto clip = AudioClip::fromSamples("quiet", 44100, 2, silence);
    auto mono = AudioClip::fromSamples("quiet-mono", 22050, 1, std::vector<int16_t>(2205, 0));
    std::vector<VoiceId> voices;
    // Even voices are mono and odd ones stereo. A voice id of 0 means that the start failed.
    for (int i = 0; i < 24; ++i) voices.push_back(mixer->start(i % 2 ? clip : mono, 1.0f, false));
    for (VoiceId v : voices) ASSERT_NE(v, 0u) << "channels are added beyond the first 16";
    // Passing -1 asks SDL_mixer for the number of channels without changing it.
    EXPECT_GE(Mix_AllocateChannels(-1), 24);
    VoiceId loop = mixer->start(clip, 1.0f, true);
    mixer->setVolume(loop, 0.25f);
    int quarter = 0;
    // Mix_Volume with -1 only reads a channel's volume. Full volume is 128, so 0.25 reads as 32,
    // and exactly one channel may have it: the loop's.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) quarter += Mix_Volume(ch, -1) == 32;
    EXPECT_EQ(quarter, 1);
    mixer->stop(voices[0]);
    EXPECT_FALSE(mixer->isPlaying(voices[0]));
    // A paused voice isn't playing but is alive. It must still be alive after the other effects
    // have ended, although its clip is only 0.1 s long.
    mixer->setPaused(voices[1], true);
    EXPECT_FALSE(mixer->isPlaying(voices[1]));
    EXPECT_TRUE(mixer->isAlive(voices[1]));
    // The effects end when the device has played them; the loop does not. Generous bound: the
    // dummy driver's clock is only roughly real time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the end but gives up at the deadline, so a stuck device fails the check below and
    // doesn't hang the run.
    while (mixer->isPlaying(voices[2]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer->isPlaying(voices[2]));
    EXPECT_TRUE(mixer->isPlaying(loop));
    EXPECT_TRUE(mixer->isAlive(voices[1])) << "a paused voice keeps its channel";
    // 24 effects and the loop: the record of starts keeps voices that have been stopped or have
    // ended.
    EXPECT_EQ(mixer->starts().size(), 25u);

    // A streamed track: a short Ogg file taken as streamed plays on its channel to its end, and a
    // looping one plays on.
    std::string dir = ::testing::TempDir();
    std::ofstream(dir + "/beep.wav", std::ios::binary) << wav(44100, 1, 4410);
    std::string cmd = "oggenc -Q -o '" + dir + "/beep.ogg' '" + dir + "/beep.wav'";
    // Without the encoder only this last part is left out; the checks above have already run.
    if (std::system(cmd.c_str()) == 0) {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        std::ifstream in(dir + "/beep.ogg", std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), {});
        detail::OggVorbisReader probe;
        std::string error;
        ASSERT_TRUE(probe.open(bytes, error)) << error;
        // 0.1 s is far too short to be streamed by the normal rule, so the clip is made as
        // streamed directly, with its frame count taken from the reader.
        auto tune = AudioClip::streamedForTest("beep", bytes, 44100, 1, probe.totalFrames());
        // Two voices play one streamed clip at the same time, one to its end and one in a loop, so
        // neither may disturb the other's place in the stream.
        VoiceId once = mixer->start(tune, 1.0f, false), loops = mixer->start(tune, 1.0f, true);
        ASSERT_NE(once, 0u);
        ASSERT_NE(loops, 0u);
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mixer->isPlaying(once) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(mixer->isPlaying(once));
        // About three lengths of the clip, enough for the loop to have gone round.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(mixer->isPlaying(loops));
        mixer->stop(loops);
        EXPECT_FALSE(mixer->isAlive(loops));
    }
    // Closes the mixer while the log's echo is still off.
    mixer.reset();
    Log::setEcho(true);
}

// Where the machine has nowhere to play sound, the mixer goes straight to the silent driver; any
// sign of a server, a playback device or a chosen driver keeps the real drivers.
TEST(SoundOutputProbeTest, AnySignOfSoundKeepsTheRealDrivers) {
    namespace fs = std::filesystem;
    // One row of the table: the files that exist, the variables that are set and the answer
    // expected. Paths in the variables are looked up below the probe's root as well: "/xdg" with
    // "xdg/pulse/native" is a file in the test's own folder.
    struct Case {
        const char* what;
        std::vector<std::string> files;  // made below the probe's root
        std::vector<std::pair<std::string, std::string>> env;
        bool mayExist;
    };
    // In ALSA's device names a final p means playback and a final c capture, so pcmC0D0c is no
    // sign of an output while pcmC1D3p is.
    const std::vector<Case> cases = {
        {"nothing at all", {}, {}, false},
        {"capture devices and controls only", {"dev/snd/controlC0", "dev/snd/pcmC0D0c", "dev/snd/timer"}, {}, false},
        {"an empty runtime folder", {"run/user/1000/bus"}, {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, false},
        {"an ALSA playback device", {"dev/snd/pcmC1D3p"}, {}, true},
        {"an OSS device", {"dev/dsp"}, {}, true},
        {"a sound server in the runtime folder", {"xdg/pulse/native"}, {{"XDG_RUNTIME_DIR", "/xdg"}}, true},
        {"a second server kind, found by user id", {"run/user/1000/pipewire-0"}, {}, true},
        {"a system ALSA configuration", {"etc/asound.conf"}, {}, true},
        {"a user ALSA configuration", {"home/kid/.asoundrc"}, {{"HOME", "/home/kid"}}, true},
        {"a driver chosen by name", {}, {{"SDL_AUDIODRIVER", "pipewire"}}, true},
        {"a remote server", {}, {{"PULSE_SERVER", "tcp:127.0.0.1"}}, true},
        {"an empty variable is no choice", {}, {{"SDL_AUDIODRIVER", ""}}, false},
    };
    for (const Case& c : cases) {
        // The process id keeps test runs side by side apart, and clearing the folder for each row
        // keeps one row's files from answering for the next.
        fs::path root = fs::temp_directory_path() / ("pp-sound-probe-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& f : c.files) {
            fs::create_directories((root / f).parent_path());
            // Plain files stand in for devices and sockets, so the probe has to go by a file's
            // name and presence, not its type.
            std::ofstream(root / f).put('x');
        }
        internal::SoundProbeInput in;
        in.root = root;
        // Matches the run/user/1000 folder in the row that sets no XDG_RUNTIME_DIR, where the user
        // id alone must lead to the server.
        in.uid = 1000;
        auto env = c.env;
        // Stands in for getenv, so the machine's own variables play no part: null means unset,
        // which differs from set but empty. The lambda holds its own copy of the pairs, and the
        // pointers it returns stay valid as long as that copy does.
        in.env = [env](const char* name) -> const char* {
            for (const auto& [k, v] : env)
                if (k == name) return v.c_str();
            return nullptr;
        };
        EXPECT_EQ(internal::soundOutputMayExist(in), c.mayExist) << c.what;
        fs::remove_all(root);
    }
}
