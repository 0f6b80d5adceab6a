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

void FormatCloser::operator()(AVFormatContext* f) const { avformat_close_input(&f); }
void CodecCloser::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void PacketFree::operator()(AVPacket* p) const { av_packet_free(&p); }
void FrameFree::operator()(AVFrame* f) const { av_frame_free(&f); }

Resampler::~Resampler() { swr_free(&swr_); }

bool Resampler::setup(const AVChannelLayout& inLayout, int inFormat, int inRate, int outRate, int outChannels) {
    if (swr_ && inFormat == inFormat_ && inRate == inRate_ && inLayout.nb_channels == inChannels_ &&
        outRate == outRate_ && outChannels == outChannels_)
        return true;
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
    return run(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, outChannels, appendTo) >= 0;
}

bool Resampler::convert(const int16_t* in, int64_t frames, int inFrequency, int inChannels, int outFrequency,
                        int outChannels, std::vector<int16_t>& appendTo) {
    AVChannelLayout layout;
    av_channel_layout_default(&layout, inChannels);
    bool ok = setup(layout, AV_SAMPLE_FMT_S16, inFrequency, outFrequency, outChannels);
    av_channel_layout_uninit(&layout);
    if (!ok) return false;
    // In slices: swr takes an int count.
    const int64_t slice = 1 << 20;
    for (int64_t done = 0; done < frames; done += slice) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(in + done * inChannels);
        if (run(&p, static_cast<int>(std::min(slice, frames - done)), outChannels, appendTo) < 0) return false;
    }
    flush(outChannels, appendTo);
    return true;
}

void Resampler::flush(int outChannels, std::vector<int16_t>& appendTo) {
    if (!swr_) return;
    while (run(nullptr, 0, outChannels, appendTo) > 0) {}
}

bool decodeAudioFile(const std::filesystem::path& file, DecodedAudio& out, std::string& error, double maxSeconds) {
    ffmpegInit();
    out = {};
    AVFormatContext* raw = nullptr;
    int r = avformat_open_input(&raw, file.string().c_str(), nullptr, nullptr);
    if (r < 0) {
        error = avErrorText(r);
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if ((r = avformat_find_stream_info(fmt.get(), nullptr)) < 0) {
        error = avErrorText(r);
        return false;
    }
    const AVCodec* codec = nullptr;
    int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (si < 0 || !codec) {
        error = "no sound stream";
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), fmt->streams[si]->codecpar) < 0) {
        error = "cannot set up the decoder";
        return false;
    }
    ctx->thread_count = 1;
    if ((r = avcodec_open2(ctx.get(), codec, nullptr)) < 0) {
        error = avErrorText(r);
        return false;
    }
    int rate = ctx->sample_rate, inChannels = ctx->ch_layout.nb_channels;
    if (rate <= 0 || rate > 384000 || inChannels <= 0) {
        error = "bad sound format";
        return false;
    }
    out.frequency = rate;
    out.channels = inChannels >= 2 ? 2 : 1;
    const size_t cap = static_cast<size_t>(maxSeconds * rate) * out.channels;
    Resampler rs;
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    bool truncated = false;
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx.get(), frame.get()) >= 0) {
            if (!rs.convert(frame.get(), out.frequency, out.channels, out.samples)) {
                av_frame_unref(frame.get());
                return false;
            }
            av_frame_unref(frame.get());
        }
        return true;
    };
    bool decodeError = false;
    while (!truncated && av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == si) {
            // A damaged packet is skipped: the rest of the sound still plays.
            if (avcodec_send_packet(ctx.get(), pkt.get()) >= 0 && !drain()) decodeError = true;
        }
        av_packet_unref(pkt.get());
        if (out.samples.size() > cap) truncated = true;
        if (decodeError) break;
    }
    if (!truncated && !decodeError) {
        avcodec_send_packet(ctx.get(), nullptr);
        drain();
        rs.flush(out.channels, out.samples);
    }
    if (out.samples.size() > cap) {
        out.samples.resize(cap);
        truncated = true;
    }
    if (truncated)
        Log::warning("Sound " + file.string() + " is longer than " + std::to_string(int(maxSeconds)) + " s; cut");
    if (out.samples.empty()) {
        error = decodeError ? "cannot convert the sound" : "no sound data";
        return false;
    }
    return true;
}

}  // namespace eng::detail
