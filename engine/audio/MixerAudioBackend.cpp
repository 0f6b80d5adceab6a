#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/audio/internal/OggVorbis.h"
#include "engine/audio/internal/QuietAlsa.h"
#include "engine/audio/internal/SoundOutputProbe.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kInitialChannels = 16;
constexpr double kStreamSeconds = 2.0;  // ring capacity of the streamed track

// A clip's samples in the device format, wrapped as a chunk the mixer reads in place.
struct DeviceChunk {
    int frequency = 0;
    int channels = 0;
    std::vector<int16_t> converted;
    Mix_Chunk chunk{};
};

// Interleaved S16 of any rate and 1 or 2 channels to the device format, appended to `out`.
bool convertToDevice(const int16_t* in, int64_t frames, int inFrequency, int inChannels, std::vector<int16_t>& out) {
    SDL_AudioStream* st = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(inChannels), inFrequency, AUDIO_S16SYS,
                                             kChannels, kFrequency);
    if (!st) return false;
    bool ok = true;
    const int64_t slice = 1 << 16;
    auto drain = [&] {
        while (int avail = SDL_AudioStreamAvailable(st)) {
            size_t at = out.size();
            out.resize(at + static_cast<size_t>(avail) / sizeof(int16_t));
            int got = SDL_AudioStreamGet(st, out.data() + at, avail);
            out.resize(at + static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t));
            if (got <= 0) break;
        }
    };
    for (int64_t done = 0; ok && done < frames; done += slice) {
        int64_t n = std::min(slice, frames - done);
        ok = SDL_AudioStreamPut(st, in + done * inChannels, static_cast<int>(n * inChannels * 2)) == 0;
        drain();
    }
    if (ok) ok = SDL_AudioStreamFlush(st) == 0;
    drain();
    SDL_FreeAudioStream(st);
    return ok;
}

std::shared_ptr<DeviceChunk> deviceChunkFor(const std::shared_ptr<AudioClip>& clip) {
    // Only this backend writes the slot, so its type is known.
    auto& slot = clip->backendData();
    if (auto dc = std::static_pointer_cast<DeviceChunk>(slot);
        dc && dc->frequency == kFrequency && dc->channels == kChannels)
        return dc;
    auto dc = std::make_shared<DeviceChunk>();
    dc->frequency = kFrequency;
    dc->channels = kChannels;
    const int16_t* data = nullptr;
    size_t count = 0;
    if (clip->frequency() == kFrequency && clip->channels() == kChannels) {
        data = clip->samples().data();
        count = clip->samples().size();
    } else {
        if (!convertToDevice(clip->samples().data(), clip->sampleFrames(), clip->frequency(), clip->channels(),
                             dc->converted)) {
            Log::warning("Cannot convert sound " + clip->name() + " for the audio device");
            return nullptr;
        }
        data = dc->converted.data();
        count = dc->converted.size();
    }
    dc->chunk.allocated = 0;  // we own the buffer; the mixer never frees it
    dc->chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(data));
    dc->chunk.alen = static_cast<Uint32>(count * sizeof(int16_t));
    dc->chunk.volume = MIX_MAX_VOLUME;
    // When `chunk` points into the clip's own samples, whoever plays it holds the clip too.
    slot = dc;
    return dc;
}

// A streamed clip playing on a channel: the channel loops a block of silence, and a channel
// effect (run by the mixer on the audio thread, before the channel's volume) writes the decoded
// track over it. The mixer stops calling the effect once Mix_HaltChannel returns; pausing the
// channel holds the decoder where it is.
struct StreamedVoice {
    detail::OggVorbisReader reader;
    SDL_AudioStream* convert = nullptr;  // file format to the device's; null when they are the same
    bool loop = false;
    bool drained = false;            // audio thread only
    std::atomic<bool> ended{false};  // a track that does not loop has played its last sample
    int64_t framesLeft = 0;          // of the clip's length (a file longer than the cap is cut)
    int64_t length = 0;
    std::vector<int16_t> block;

    ~StreamedVoice() {
        if (convert) SDL_FreeAudioStream(convert);
    }

    static Mix_Chunk& silence() {
        static std::vector<Uint8> zeros(4096 * kChannels * sizeof(int16_t), 0);
        static Mix_Chunk chunk{0, zeros.data(), static_cast<Uint32>(zeros.size()), MIX_MAX_VOLUME};
        return chunk;
    }

    // Decodes up to `frames` frames of the file; at its end a loop starts again.
    int64_t decode(int16_t* out, int64_t frames) {
        int64_t done = 0;
        for (int tries = 0; done < frames && tries < 4; ++tries) {
            int64_t got =
                framesLeft > 0 ? reader.read(out + done * reader.channels(), std::min(frames - done, framesLeft)) : 0;
            if (got > 0) {
                done += got;
                framesLeft -= got;
                tries = 0;
                continue;
            }
            if (!loop || !reader.rewind()) break;
            framesLeft = length;
        }
        return done;
    }

    static void SDLCALL fill(int /*channel*/, void* stream, int len, void* udata) {
        auto* v = static_cast<StreamedVoice*>(udata);
        auto* out = static_cast<int16_t*>(stream);
        const int64_t want = len / static_cast<int>(sizeof(int16_t) * kChannels);
        int64_t got = 0;
        if (!v->convert) {
            got = v->decode(out, want);
        } else {
            const int bytes = len;
            while (!v->drained && SDL_AudioStreamAvailable(v->convert) < bytes) {
                v->block.resize(static_cast<size_t>(1024 * v->reader.channels()));
                int64_t n = v->decode(v->block.data(), 1024);
                if (n <= 0) {
                    SDL_AudioStreamFlush(v->convert);
                    v->drained = true;
                    break;
                }
                SDL_AudioStreamPut(v->convert, v->block.data(), static_cast<int>(n * v->reader.channels() * 2));
            }
            int r = SDL_AudioStreamGet(v->convert, stream, bytes);
            got = r > 0 ? r / static_cast<int>(sizeof(int16_t) * kChannels) : 0;
        }
        if (got < want) {
            std::memset(out + got * kChannels, 0, static_cast<size_t>(want - got) * kChannels * sizeof(int16_t));
            if (!v->loop) v->ended = true;
        }
    }
};

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

bool openDevice() {
    internal::silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}
}  // namespace

// The streamed track: a ring of device-format samples, filled by a producer thread and drained by
// the audio thread under `m`.
struct MixerAudioBackend::Stream {
    int id = 0;
    mutable std::mutex m;
    std::vector<int16_t> ring;
    size_t head = 0;  // index of the oldest sample
    size_t size = 0;  // samples queued
    bool paused = true;
    int volume = MIX_MAX_VOLUME;

    static void SDLCALL hook(void* udata, Uint8* out, int len) {
        auto* s = static_cast<Stream*>(udata);
        std::lock_guard<std::mutex> lock(s->m);
        // `out` holds silence; the channels are mixed on top after us.
        if (s->paused || s->size == 0) return;
        size_t want = std::min(s->size, static_cast<size_t>(len) / sizeof(int16_t));
        size_t first = std::min(want, s->ring.size() - s->head);
        SDL_MixAudioFormat(out, reinterpret_cast<const Uint8*>(s->ring.data() + s->head), AUDIO_S16SYS,
                           static_cast<Uint32>(first * sizeof(int16_t)), s->volume);
        if (want > first)
            SDL_MixAudioFormat(out + first * sizeof(int16_t), reinterpret_cast<const Uint8*>(s->ring.data()),
                               AUDIO_S16SYS, static_cast<Uint32>((want - first) * sizeof(int16_t)), s->volume);
        s->head = (s->head + want) % s->ring.size();
        s->size -= want;
    }
};

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if ((!driver || !*driver) && !internal::soundOutputMayExist()) {
        // No server and no card: the drivers would only fail, slowly.
        Log::warning("No sound device (no sound server or sound card found); sound goes to the dummy audio driver");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (!openDevice()) {
        std::string why = Mix_GetError();
        // Machines without a sound card (CI, remote desktops): the dummy driver keeps the game's
        // sound logic running silently. The hint stays set, so this is logged once per process.
        Log::warning("No sound device (" + why + "); sound goes to the dummy audio driver");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openDevice()) {
            Log::error(std::string("Sound is off: ") + Mix_GetError());
            return nullptr;
        }
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
        b->frequency_ = freq;
        b->channelCount_ = channels;
    }
    b->slots_.resize(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)));
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    stopAll();
    if (stream_) closeStream(stream_->id);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioBackend::owns(const Voice& v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(slots_.size()) && slots_[v.channel].voice == v.id;
}

int MixerAudioBackend::freeChannel() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        // Mix_Playing counts paused channels as playing, so a paused voice keeps its channel.
        if (slots_[i].voice == 0 || Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
    }
    size_t before = slots_.size();
    int now = Mix_AllocateChannels(static_cast<int>(std::max<size_t>(before * 2, kInitialChannels)));
    slots_.resize(static_cast<size_t>(std::max(now, 0)));
    return slots_.size() > before ? static_cast<int>(before) : -1;
}

bool MixerAudioBackend::deviceStart(Voice& v) {
    if (v.clip->streamed()) return startStreamed(v);
    auto dc = deviceChunkFor(v.clip);
    if (!dc) return false;
    int ch = freeChannel();
    if (ch < 0) {
        Log::warning("No free mixer channel for " + v.clip->name());
        return false;
    }
    Mix_Volume(ch, mixVolume(v.volume));
    if (Mix_PlayChannel(ch, &dc->chunk, v.loop ? -1 : 0) < 0) {
        Log::warning("Cannot play " + v.clip->name() + ": " + Mix_GetError());
        return false;
    }
    slots_[ch] = {v.id, dc};
    v.channel = ch;
    return true;
}

bool MixerAudioBackend::startStreamed(Voice& v) {
    auto sv = std::make_shared<StreamedVoice>();
    std::string error;
    if (!sv->reader.open(v.clip->encoded(), error)) {
        Log::warning("Cannot play " + v.clip->name() + ": " + error);
        return false;
    }
    if (sv->reader.frequency() != kFrequency || sv->reader.channels() != kChannels) {
        sv->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(sv->reader.channels()),
                                         sv->reader.frequency(), AUDIO_S16SYS, kChannels, kFrequency);
        if (!sv->convert) {
            Log::warning("Cannot convert sound " + v.clip->name() + " for the audio device");
            return false;
        }
    }
    sv->loop = v.loop;
    sv->length = sv->framesLeft = v.clip->sampleFrames();
    int ch = freeChannel();
    if (ch < 0) {
        Log::warning("No free mixer channel for " + v.clip->name());
        return false;
    }
    Mix_Volume(ch, mixVolume(v.volume));
    // Registered before the channel plays, so its first block is already the track.
    if (Mix_RegisterEffect(ch, &StreamedVoice::fill, nullptr, sv.get()) == 0 ||
        Mix_PlayChannel(ch, &StreamedVoice::silence(), -1) < 0) {
        Log::warning("Cannot play " + v.clip->name() + ": " + Mix_GetError());
        Mix_UnregisterAllEffects(ch);
        return false;
    }
    slots_[ch] = {v.id, sv, true};
    v.channel = ch;
    return true;
}

void MixerAudioBackend::deviceStop(Voice& v) {
    if (!owns(v)) return;
    Mix_HaltChannel(v.channel);  // synchronous: the chunk is not read after this returns
    slots_[v.channel] = {};
}

void MixerAudioBackend::devicePause(Voice& v, bool paused) {
    if (!owns(v)) return;
    if (paused)
        Mix_Pause(v.channel);
    else
        Mix_Resume(v.channel);
}

void MixerAudioBackend::deviceVolume(Voice& v) {
    if (owns(v)) Mix_Volume(v.channel, mixVolume(v.volume));
}

bool MixerAudioBackend::deviceEnded(const Voice& v) {
    if (!owns(v) || Mix_Playing(v.channel) == 0) return true;
    const Slot& s = slots_[v.channel];
    return s.streamed && std::static_pointer_cast<StreamedVoice>(s.chunk)->ended;
}

int MixerAudioBackend::openStream() {
    if (stream_) {
        Log::warning("A second streamed sound track is not played");
        return 0;
    }
    stream_ = std::make_unique<Stream>();
    stream_->id = ++nextStream_;
    stream_->ring.assign(static_cast<size_t>(kStreamSeconds * frequency_) * channelCount_, 0);
    Mix_HookMusic(&Stream::hook, stream_.get());
    return stream_->id;
}

void MixerAudioBackend::pushStream(int id, const int16_t* in, size_t frames) {
    // Called from the producer's thread; `stream_` itself only changes on the main thread while no
    // producer runs (the producer is joined before closeStream).
    Stream* s = stream_.get();
    if (!s || s->id != id || !in) return;
    std::lock_guard<std::mutex> lock(s->m);
    size_t n = std::min(frames * channelCount_, s->ring.size() - s->size);  // overflow is dropped
    size_t tail = (s->head + s->size) % s->ring.size();
    size_t first = std::min(n, s->ring.size() - tail);
    std::copy(in, in + first, s->ring.begin() + static_cast<std::ptrdiff_t>(tail));
    std::copy(in + first, in + n, s->ring.begin());
    s->size += n;
}

size_t MixerAudioBackend::streamBuffered(int id) const {
    Stream* s = stream_.get();
    if (!s || s->id != id) return 0;
    std::lock_guard<std::mutex> lock(s->m);
    return s->size / channelCount_;
}

void MixerAudioBackend::setStreamPaused(int id, bool paused) {
    if (!stream_ || stream_->id != id) return;
    std::lock_guard<std::mutex> lock(stream_->m);
    stream_->paused = paused;
}

void MixerAudioBackend::setStreamVolume(int id, float volume) {
    if (!stream_ || stream_->id != id) return;
    std::lock_guard<std::mutex> lock(stream_->m);
    stream_->volume = mixVolume(volume);
}

void MixerAudioBackend::clearStream(int id) {
    if (!stream_ || stream_->id != id) return;
    std::lock_guard<std::mutex> lock(stream_->m);
    stream_->head = stream_->size = 0;
}

void MixerAudioBackend::closeStream(int id) {
    if (!stream_ || stream_->id != id) return;
    Mix_HookMusic(nullptr, nullptr);  // takes the audio lock: the hook is not running after this
    stream_.reset();
}

}  // namespace eng
