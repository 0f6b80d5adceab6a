#pragma once
// FFmpeg helpers of the video player's sound track. Any thread, once the libraries are loaded
// (engine/media/FfmpegLib.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct AVChannelLayout;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace eng::detail {

// Deleters for FFmpeg objects held in unique_ptr.
struct FormatCloser {
    void operator()(AVFormatContext* f) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const;
};
struct PacketFree {
    void operator()(AVPacket* p) const;
};
struct FrameFree {
    void operator()(AVFrame* f) const;
};

std::string avErrorText(int code);

// Converts decoded frames of any layout, sample format and rate to interleaved S16 at a fixed
// rate and channel count. Not thread-safe; one per stream.
class Resampler {
public:
    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // outChannels is 1 or 2. Rebuilds the converter when the input format changes mid-stream.
    bool convert(const AVFrame* frame, int outFrequency, int outChannels, std::vector<int16_t>& appendTo);
    // Drains what the converter still holds (end of stream).
    void flush(int outChannels, std::vector<int16_t>& appendTo);

private:
    bool setup(const AVChannelLayout& inLayout, int inFormat, int inRate, int outRate, int outChannels);
    int run(const uint8_t** in, int inFrames, int outChannels, std::vector<int16_t>& appendTo);
    SwrContext* swr_ = nullptr;
    int inFormat_ = -1, inRate_ = 0, inChannels_ = 0, outRate_ = 0, outChannels_ = 0;
};

}  // namespace eng::detail
