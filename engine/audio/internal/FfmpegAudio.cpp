/*
 * Turns decoded FFmpeg audio frames into interleaved signed 16-bit samples at a requested rate and
 * channel count, with deleters for FFmpeg objects and error text beside it. Each converted frame
 * passes through setup, which builds or reuses the swresample context, then run, which appends to
 * the caller's vector. The context can hold samples back between frames, so flush belongs after
 * the last one.
 */
#include "engine/audio/internal/FfmpegAudio.h"

#include <algorithm>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include "engine/core/Log.h"

namespace eng::detail {

void ffmpegInit() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string avErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The FFmpeg free functions take a pointer's address and null it; here that clears only the
// by-value parameter, not the caller's copy.
void FormatCloser::operator()(AVFormatContext* f) const { avformat_close_input(&f); }
void CodecCloser::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void PacketFree::operator()(AVPacket* p) const { av_packet_free(&p); }
void FrameFree::operator()(AVFrame* f) const { av_frame_free(&f); }

Resampler::~Resampler() { swr_free(&swr_); }

bool Resampler::setup(const AVChannelLayout& inLayout, int inFormat, int inRate, int outRate, int outChannels) {
    if (swr_ && inFormat == inFormat_ && inRate == inRate_ && inLayout.nb_channels == inChannels_ &&
        outRate == outRate_ && outChannels == outChannels_)
        return true;
    // Frees the old context and nulls swr_, so a failure below leaves nothing that the reuse test
    // could accept.
    swr_free(&swr_);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    AVChannelLayout in;
    // A layout with an unspecified order (some WAVs) is mapped to the default for its count.
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, inLayout.nb_channels);
    else if (av_channel_layout_copy(&in, &inLayout) < 0)
        return false;
    int r = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, outRate, &in,
                                static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
    }
    inFormat_ = inFormat;
    inRate_ = inRate;
    inChannels_ = inLayout.nb_channels;
    outRate_ = outRate;
    outChannels_ = outChannels;
    return true;
}

// The vector grows to swresample's upper bound, then shrinks to what was written: with 100 samples
// present, cap 1000 and stereo it becomes 2100, and 941 frames returned trim it to 1982. An error
// restores the old size.
int Resampler::run(const uint8_t** in, int inFrames, int outChannels, std::vector<int16_t>& appendTo) {
    int cap = swr_get_out_samples(swr_, inFrames);
    if (cap <= 0) return 0;
    size_t at = appendTo.size();
    appendTo.resize(at + static_cast<size_t>(cap) * outChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(appendTo.data() + at);
    int got = swr_convert(swr_, &out, cap, in, inFrames);
    appendTo.resize(at + static_cast<size_t>(std::max(got, 0)) * outChannels);
    return got;
}

bool Resampler::convert(const AVFrame* frame, int outFrequency, int outChannels, std::vector<int16_t>& appendTo) {
    if (!frame || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0) return false;
    if (!setup(frame->ch_layout, frame->format, frame->sample_rate, outFrequency, outChannels)) return false;
    // Zero frames out still counts as success, since the resampler may only have buffered the
    // input.
    return run(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, outChannels, appendTo) >= 0;
}

void Resampler::flush(int outChannels, std::vector<int16_t>& appendTo) {
    if (!swr_) return;
    // Null input drains the held samples; zero or an error ends the loop.
    while (run(nullptr, 0, outChannels, appendTo) > 0) {}
}

}  // namespace eng::detail
