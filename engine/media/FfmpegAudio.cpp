/*
 * Converts decoded FFmpeg audio frames to interleaved signed 16-bit samples at a requested rate
 * and channel count, and supplies deleters for FFmpeg objects and text for its error codes. FFmpeg
 * is reached through the table that ff() returns. Each convert call first makes sure the swr
 * context fits the frame, then appends the output to the caller's vector. The context keeps
 * delayed samples between calls, so flush belongs after the last frame.
 */
#include "engine/media/FfmpegAudio.h"

#include <algorithm>
#include <memory>

#include "engine/media/FfmpegLib.h"

#include "engine/core/Log.h"

namespace eng::detail {

std::string avErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, buf, sizeof buf);
    return buf;
}

void FormatCloser::operator()(AVFormatContext* f) const { ff().avformat_close_input(&f); }
void CodecCloser::operator()(AVCodecContext* c) const { ff().avcodec_free_context(&c); }
void PacketFree::operator()(AVPacket* p) const { ff().av_packet_free(&p); }
void FrameFree::operator()(AVFrame* f) const { ff().av_frame_free(&f); }

Resampler::~Resampler() {
    if (swr_) ff().swr_free(&swr_);
}

bool Resampler::setup(const AVChannelLayout& inLayout, int inFormat, int inRate, int outRate, int outChannels) {
    // Reusing a matching context carries its delayed samples into the next frame.
    if (swr_ && inFormat == inFormat_ && inRate == inRate_ && inLayout.nb_channels == inChannels_ &&
        outRate == outRate_ && outChannels == outChannels_)
        return true;
    ff().swr_free(&swr_);
    AVChannelLayout outLayout;
    ff().av_channel_layout_default(&outLayout, outChannels);
    AVChannelLayout in;
    // A layout with an unspecified order (some WAVs) is mapped to the default for its count.
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        ff().av_channel_layout_default(&in, inLayout.nb_channels);
    else if (ff().av_channel_layout_copy(&in, &inLayout) < 0)
        return false;
    int r = ff().swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, outRate, &in,
                                     static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr);
    ff().av_channel_layout_uninit(&in);
    ff().av_channel_layout_uninit(&outLayout);
    // Freeing also nulls swr_, so a failed context can't pass the reuse test above on the next
    // call.
    if (r < 0 || ff().swr_init(swr_) < 0) {
        ff().swr_free(&swr_);
        return false;
    }
    inFormat_ = inFormat;
    inRate_ = inRate;
    inChannels_ = inLayout.nb_channels;
    outRate_ = outRate;
    outChannels_ = outChannels;
    return true;
}

int Resampler::run(const uint8_t** in, int inFrames, int outChannels, std::vector<int16_t>& appendTo) {
    // An upper bound in samples per channel, counting delayed input.
    int cap = ff().swr_get_out_samples(swr_, inFrames);
    if (cap <= 0) return 0;
    size_t at = appendTo.size();
    appendTo.resize(at + static_cast<size_t>(cap) * outChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(appendTo.data() + at);
    int got = ff().swr_convert(swr_, &out, cap, in, inFrames);
    // Trims to what was really written: with 100 values present, cap 1100 and stereo, the vector
    // grows to 2300, and got 1024 cuts it to 2148. An error restores the old size.
    appendTo.resize(at + static_cast<size_t>(std::max(got, 0)) * outChannels);
    return got;
}

bool Resampler::convert(const AVFrame* frame, int outFrequency, int outChannels, std::vector<int16_t>& appendTo) {
    if (!frame || frame->nb_samples <= 0 || frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0) return false;
    if (!setup(frame->ch_layout, frame->format, frame->sample_rate, outFrequency, outChannels)) return false;
    return run(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, outChannels, appendTo) >= 0;
}

void Resampler::flush(int outChannels, std::vector<int16_t>& appendTo) {
    if (!swr_) return;
    // Null input drains the delayed tail; zero or an error ends the loop.
    while (run(nullptr, 0, outChannels, appendTo) > 0) {}
}

}  // namespace eng::detail
