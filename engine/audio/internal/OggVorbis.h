#pragma once
// Ogg Vorbis from bytes in memory, read as signed 16-bit interleaved samples in 1 or 2 channels
// (more are mixed down to stereo). One reader per play; any one thread at a time (the mixer reads
// a streamed track on the audio thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::detail {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

class OggVorbisReader {
public:
    OggVorbisReader();
    ~OggVorbisReader();
    OggVorbisReader(const OggVorbisReader&) = delete;
    OggVorbisReader& operator=(const OggVorbisReader&) = delete;

    // False with `error` set when the bytes are not Ogg Vorbis. The reader holds `bytes`.
    bool open(Bytes bytes, std::string& error);
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }  // of what read() gives: 1 or 2
    // Sample frames of the whole stream, from its last page; -1 when it cannot be told.
    int64_t totalFrames() const { return totalFrames_; }
    // Reads up to `frames` frames into `out` (frames * channels() samples). The frames read; 0 at
    // the end; -1 when the stream is damaged past reading on.
    int64_t read(int16_t* out, int64_t frames);
    // Back to the first sample (a loop). False when the stream cannot seek.
    bool rewind();

private:
    struct State;
    std::unique_ptr<State> s_;
    int frequency_ = 0, channels_ = 0;
    int64_t totalFrames_ = -1;
};

}  // namespace eng::detail
