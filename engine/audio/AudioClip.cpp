/*
 * Turns sound files into clips that hold either decoded samples or encoded Ogg bytes.
 * loadFromFile() sends data beginning with RIFF to decodeWav() and the rest to the Ogg reader,
 * whose reported length decides between streaming, decoding on first use and decoding at once. The
 * frame count is set when the clip is built, so length() works before any decoding, and
 * decodePendingNow() later fits the samples to that count. Load failures are logged and give null.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>

#include "engine/audio/internal/OggVorbis.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// The file's bytes; null (with `error`) when it cannot be read or is too large.
std::shared_ptr<std::vector<uint8_t>> readBytes(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > static_cast<uintmax_t>(AudioClip::kMaxFileBytes)) {
        error = ec ? ec.message() : "file too large";
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // Fewer bytes than the measured size count as a failure, for instance when the file shrank in
    // between.
    if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()))) {
        error = "cannot read the file";
        return nullptr;
    }
    return bytes;
}

// A RIFF WAV of any format SDL reads, as S16 at its own rate, 1 or 2 channels.
bool decodeWav(const std::vector<uint8_t>& bytes, int& frequency, int& channels, std::vector<int16_t>& out,
               std::string& error) {
    SDL_AudioSpec wavFormat{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The argument 1 hands the stream to SDL, which closes it. The stream reads straight from the
    // caller's bytes without copying them.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    frequency = wavFormat.freq;
    channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt{};
    // The result is negative when no conversion exists, 0 when the data already fits and 1 when it
    // must be converted. Source and target rate are the same, so nothing is resampled.
    int r = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                              static_cast<Uint8>(channels), wavFormat.freq);
    bool ok = r >= 0 && wavFormat.freq > 0;
    if (ok) {
        // SDL converts in place, so the buffer must hold the largest intermediate size: 1000 bytes
        // of 8-bit mono need 2000 as 16-bit.
        std::vector<uint8_t> work(static_cast<size_t>(len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
        if (len > 0) std::memcpy(work.data(), buf, len);  // an empty WAV has no buffer at all
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        ok = r == 0 || SDL_ConvertAudio(&cvt) == 0;
        // SDL fills in len_cvt only when it converts; otherwise the input length is the output
        // length.
        size_t outBytes = r == 0 ? len : static_cast<size_t>(cvt.len_cvt);
        out.resize(outBytes / sizeof(int16_t));
        if (!out.empty()) std::memcpy(out.data(), work.data(), out.size() * sizeof(int16_t));
    }
    SDL_FreeWAV(buf);
    if (!ok) error = "cannot convert the sound";
    return ok;
}

// Decodes up to `maxFrames` frames (a little more: whole blocks) from the reader's position.
void decodeOgg(detail::OggVorbisReader& reader, int64_t maxFrames, std::vector<int16_t>& samples, bool& damaged) {
    std::vector<int16_t> block(static_cast<size_t>(4096 * reader.channels()));
    // The limit is tested before each read, so the result can overshoot: with maxFrames 5000 and
    // full blocks, two reads give 8192 frames. Callers trim the excess.
    while (static_cast<int64_t>(samples.size()) < maxFrames * reader.channels()) {
        int64_t got = reader.read(block.data(), 4096);
        // Damage ends the loop but keeps what was decoded so far, and the caller decides whether
        // that is enough.
        if (got < 0) damaged = true;
        if (got <= 0) break;
        samples.insert(samples.end(), block.begin(), block.begin() + got * reader.channels());
    }
}

}  // namespace

const std::vector<std::string>& AudioClip::extensions() {
    static const std::vector<std::string> e{".ogg", ".wav"};
    return e;
}

std::shared_ptr<AudioClip> AudioClip::loadFromFile(const std::filesystem::path& file) {
    std::string error;
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::warning("Cannot load sound " + file.string() + ": " + why);
        return nullptr;
    };
    auto bytes = readBytes(file, error);
    if (!bytes) return fail(error);
    const std::string name = file.stem().string();
    // A WAV is decoded here whatever its length, so it is never streamed or left pending.
    if (bytes->size() >= 12 && std::memcmp(bytes->data(), "RIFF", 4) == 0) {
        int frequency = 0, channels = 0;
        std::vector<int16_t> samples;
        if (!decodeWav(*bytes, frequency, channels, samples, error)) return fail(error);
        // The cap counts samples, not frames: 600 s of stereo at 44100 Hz is 52,920,000. Being a
        // multiple of the channel count, it never splits a frame.
        const size_t cap = static_cast<size_t>(kMaxSeconds * frequency) * channels;
        if (samples.size() > cap) {
            samples.resize(cap);
            Log::warning("Sound " + file.string() + " is longer than " + std::to_string(int(kMaxSeconds)) + " s; cut");
        }
        if (samples.empty()) return fail("no sound data");
        return fromSamples(name, frequency, channels, std::move(samples));
    }
    detail::OggVorbisReader reader;
    if (!reader.open(bytes, error)) return fail(error);
    const int64_t maxFrames = static_cast<int64_t>(kMaxSeconds * reader.frequency());
    // A clip of the stream's header: its format and length (cut at kMaxSeconds), no samples yet.
    auto fromHeader = [&] {
        auto c = std::make_shared<AudioClip>();
        c->name_ = name;
        c->frequency_ = reader.frequency();
        c->channels_ = reader.channels();
        c->frames_ = std::min(reader.totalFrames(), maxFrames);
        if (reader.totalFrames() > maxFrames)
            Log::warning("Sound " + file.string() + " is longer than " + std::to_string(int(kMaxSeconds)) + " s; cut");
        return c;
    };
    // At 44100 Hz the threshold is 352,800 frames, and a file of exactly that length still counts
    // as short.
    if (reader.totalFrames() > kStreamAfterSeconds * reader.frequency()) {
        auto c = fromHeader();
        c->encoded_ = std::move(bytes);
        return c;
    }
    if (reader.totalFrames() > 0) {
        // Its length is known: decoded when first played.
        auto c = fromHeader();
        c->pending_ = std::move(bytes);
        return c;
    }
    // The header gave no usable length, so the frame count can only come from decoding the whole
    // stream now.
    std::vector<int16_t> samples;
    bool damaged = false;
    decodeOgg(reader, maxFrames, samples, damaged);
    if (static_cast<int64_t>(samples.size()) > maxFrames * reader.channels()) {
        samples.resize(static_cast<size_t>(maxFrames * reader.channels()));
        Log::warning("Sound " + file.string() + " is longer than " + std::to_string(int(kMaxSeconds)) + " s; cut");
    }
    // A damaged stream that yielded some samples still loads with those; only one that yielded
    // none fails.
    if (samples.empty()) return fail(damaged ? "cannot decode the sound" : "no sound data");
    return fromSamples(name, reader.frequency(), reader.channels(), std::move(samples));
}

const std::vector<int16_t>& AudioClip::samples() const {
    // Threads asking at the same time wait here until the decoding is done, so the returned
    // reference is never to a half-filled vector. For clips without pending bytes this does
    // nothing.
    std::call_once(decodeOnce_, [this] {
        if (pending_) decodePendingNow();
    });
    return samples_;
}

void AudioClip::decodePendingNow() const {
    detail::OggVorbisReader reader;
    std::string error;
    std::vector<int16_t> out;
    bool damaged = false;
    if (reader.open(pending_, error))
        decodeOgg(reader, frames_, out, damaged);
    else
        damaged = true;
    // The decoder may return more or less than this. For 5000 stereo frames the target is 10,000
    // samples, so 8192 decoded frames (16,384 samples) are cut and a shorter result is padded.
    const size_t want = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
    if (out.size() < want)
        Log::warning("Sound " + name_ + ": " + (damaged ? "cannot decode all of it" : "shorter than its header") +
                     "; the rest is silence");
    out.resize(want, 0);  // exactly the frames its length promised
    samples_ = std::move(out);
    // Dropping the bytes makes decodePending() false, so it must come after the samples are in
    // place.
    pending_.reset();
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> interleaved) {
    // The channel test comes before the remainder, which keeps a zero count from dividing. Five
    // samples in two channels are refused as a broken frame, while an empty vector passes and
    // makes a clip of length 0.
    if (frequency <= 0 || channels < 1 || channels > 2 || interleaved.size() % channels != 0) {
        Log::warning("Sound " + name + ": invalid sample format");
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->frequency_ = frequency;
    c->channels_ = channels;
    c->frames_ = static_cast<int64_t>(interleaved.size()) / channels;
    c->samples_ = std::move(interleaved);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::streamedForTest(std::string name, std::shared_ptr<const std::vector<uint8_t>> ogg,
                                                      int frequency, int channels, int64_t frames) {
    // Nothing is checked against the bytes, so the caller must pass the format and length the
    // stream really has.
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->frequency_ = frequency;
    c->channels_ = channels;
    c->frames_ = frames;
    c->encoded_ = std::move(ogg);
    return c;
}

float AudioClip::length() const {
    // The division is done in double and narrowed at the end: 66,150 frames at 44100 Hz give 1.5
    // s. A clip with no frequency set has length 0.
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(sampleFrames()) / frequency_) : 0.0f;
}

}  // namespace eng
