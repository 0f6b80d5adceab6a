/*
 * Decodes an Ogg Vorbis file held in memory to interleaved 16-bit samples in one or two channels.
 * open() gives libvorbisfile the State and its callbacks, which serve the bytes from a cursor, and
 * sets the output rate and channel count. read() continues from wherever the decoder stands and
 * rewind() returns it to the start. The open flag guards reading, rewinding and cleanup, because
 * vf is usable only between a successful open and ov_clear().
 */
#include "engine/audio/internal/OggVorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng::detail {

struct OggVorbisReader::State {
    Bytes bytes;
    size_t at = 0;
    OggVorbis_File vf{};
    bool open = false;
    std::vector<int16_t> scratch;  // decoded samples of a stream with more than 2 channels

    // Works like fread: it returns whole items, not bytes, and 0 at the end. With 5 bytes left, a
    // request for 4 items of 2 bytes copies 4 bytes and returns 2.
    static size_t readFn(void* ptr, size_t size, size_t count, void* user) {
        auto* s = static_cast<State*>(user);
        if (size == 0) return 0;
        size_t left = s->bytes->size() - s->at;
        size_t n = std::min(count, left / size);
        std::memcpy(ptr, s->bytes->data() + s->at, n * size);
        s->at += n * size;
        return n;
    }
    static int seekFn(void* user, ogg_int64_t offset, int whence) {
        auto* s = static_cast<State*>(user);
        ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                                : static_cast<ogg_int64_t>(s->bytes->size());
        ogg_int64_t to = base + offset;
        // The position just past the last byte is valid, as the library seeks to the end to find
        // the length. A refused seek leaves the cursor where it was.
        if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes->size())) return -1;
        s->at = static_cast<size_t>(to);
        return 0;
    }
    static long tellFn(void* user) { return static_cast<long>(static_cast<State*>(user)->at); }
};

OggVorbisReader::OggVorbisReader() : s_(std::make_unique<State>()) {}

OggVorbisReader::~OggVorbisReader() {
    if (s_->open) ov_clear(&s_->vf);
}

bool OggVorbisReader::open(Bytes bytes, std::string& error) {
    if (s_->open) {
        ov_clear(&s_->vf);
        s_->open = false;
    }
    if (!bytes || bytes->empty()) {
        error = "empty file";
        return false;
    }
    s_->bytes = std::move(bytes);
    s_->at = 0;
    // No close callback: the bytes belong to State, so ov_clear() has nothing to release there.
    ov_callbacks cb{&State::readFn, &State::seekFn, nullptr, &State::tellFn};
    if (ov_open_callbacks(s_.get(), &s_->vf, nullptr, 0, cb) != 0) {
        error = "not an Ogg Vorbis file";
        return false;
    }
    // Set before the format check, so a rejected stream is still cleared by the destructor or the
    // next open().
    s_->open = true;
    const vorbis_info* vi = ov_info(&s_->vf, -1);
    if (!vi || vi->rate <= 0 || vi->rate > 384000 || vi->channels <= 0) {
        error = "bad sound format";
        return false;
    }
    frequency_ = static_cast<int>(vi->rate);
    channels_ = vi->channels >= 2 ? 2 : 1;
    ogg_int64_t total = ov_pcm_total(&s_->vf, -1);
    totalFrames_ = total >= 0 ? total : -1;
    return true;
}

namespace {
// Vorbis channel order for 3 to 8 channels puts the front left first; the front right is second
// for 4 channels and third when a centre sits between them. Centre and the rest join both sides.
void downmix(const int16_t* in, int inChannels, int64_t frames, int16_t* out) {
    const int right = inChannels == 4 ? 1 : 2;
    for (int64_t f = 0; f < frames; ++f) {
        const int16_t* p = in + f * inChannels;
        int32_t l = p[0], r = p[right], rest = 0;
        for (int c = 1; c < inChannels; ++c)
            if (c != right) rest += p[c];
        // The average of the channels other than left and right; with 6 channels, the sum of 4 is
        // divided by 4.
        rest /= std::max(1, inChannels - 2);
        // Two parts front and one part rest, divided by 3 to keep the level: a left of 300 and a
        // rest of 150 give 250.
        out[f * 2] = static_cast<int16_t>(std::clamp((l * 2 + rest) / 3, -32768, 32767));
        out[f * 2 + 1] = static_cast<int16_t>(std::clamp((r * 2 + rest) / 3, -32768, 32767));
    }
}
}  // namespace

int64_t OggVorbisReader::read(int16_t* out, int64_t frames) {
    if (!s_->open || frames <= 0) return 0;
    int64_t done = 0;
    while (done < frames) {
        int section = 0;
        // Asked again on each pass, because a chained stream can change its channel count while
        // channels_ stays as open() set it.
        const vorbis_info* vi = ov_info(&s_->vf, -1);
        int inChannels = vi ? vi->channels : channels_;
        int64_t want = frames - done;
        long got = 0;
        if (inChannels == channels_) {
            // At most 65536 bytes per call, which is 16384 stereo frames. ov_read() often returns
            // less than asked, so the loop goes on until the request is filled or the stream ends.
            long bytes = static_cast<long>(std::min<int64_t>(want * channels_ * 2, 1 << 16));
            got = ov_read(&s_->vf, reinterpret_cast<char*>(out + done * channels_), bytes, 0, 2, 1, &section);
            if (got > 0) done += got / (2 * channels_);
        } else {
            int64_t n = std::min<int64_t>(want, 4096);
            s_->scratch.resize(static_cast<size_t>(n * inChannels));
            got = ov_read(&s_->vf, reinterpret_cast<char*>(s_->scratch.data()), static_cast<int>(n * inChannels * 2), 0,
                          2, 1, &section);
            if (got > 0) {
                int64_t f = got / (2 * inChannels);
                if (channels_ == 2 && inChannels > 2) {
                    downmix(s_->scratch.data(), inChannels, f, out + done * 2);
                } else {  // a chained stream whose channel count changed: first channel everywhere
                    for (int64_t i = 0; i < f; ++i)
                        for (int c = 0; c < channels_; ++c)
                            out[(done + i) * channels_ + c] = s_->scratch[i * inChannels];
                }
                done += f;
            }
        }
        if (got == OV_HOLE) continue;  // a gap in the data: the rest still plays
        // Frames already decoded are handed over before an error is reported; -1 means that this
        // call produced none.
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
    }
    return done;
}

bool OggVorbisReader::rewind() { return s_->open && ov_pcm_seek(&s_->vf, 0) == 0; }

}  // namespace eng::detail
