/*
 * Probes a video file through FFmpeg and fills a VideoClip with its picture size, frame rate,
 * frame count, length and whether it has sound, without decoding pictures itself. Count and length
 * come from the stream's header if it has both, else from a pass over the packets; later steps
 * only fill in what is still zero or less. Each failure logs a warning and gives null, so a
 * returned clip has a positive count, length and frame rate.
 */
#include "engine/video/VideoClip.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/media/FfmpegLib.h"

#include "engine/core/Log.h"
#include "engine/media/FfmpegAudio.h"

namespace eng {

namespace {
struct FormatCloser {
    void operator()(AVFormatContext* f) const { detail::ff().avformat_close_input(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { detail::ff().av_packet_free(&p); }
};
}  // namespace

const std::vector<std::string>& VideoClip::extensions() {
    static const std::vector<std::string> e{".mp4", ".webm"};
    return e;
}

std::shared_ptr<VideoClip> VideoClip::loadFromFile(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<VideoClip> {
        Log::warning("Cannot load video " + file.string() + ": " + why);
        return nullptr;
    };
    // Held until the file is closed; the libraries go again unless a player holds them too.
    auto lib = detail::FfmpegLease::acquire();
    if (!lib) return fail("the video libraries cannot be loaded");
    AVFormatContext* raw = nullptr;
    int r = detail::ff().avformat_open_input(&raw, file.string().c_str(), nullptr, nullptr);
    // A failed open leaves raw null and has freed the context, so there is nothing to close yet.
    if (r < 0) return fail(detail::avErrorText(r));
    // Declared after lib, so it is destroyed first: closing the file still needs the loaded
    // libraries.
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if ((r = detail::ff().avformat_find_stream_info(fmt.get(), nullptr)) < 0) return fail(detail::avErrorText(r));
    const AVCodec* codec = nullptr;
    int vi = detail::ff().av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (vi < 0 || !codec) return fail("no decodable picture stream");
    AVStream* vs = fmt->streams[vi];
    const AVCodecParameters* par = vs->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
        return fail("unsupported picture size " + std::to_string(par->width) + "x" + std::to_string(par->height));

    auto clip = std::make_shared<VideoClip>();
    clip->file_ = file;
    clip->width_ = par->width;
    clip->height_ = par->height;
    // No decoder is asked for here, so true means an audio stream exists, not that it can be
    // decoded.
    clip->hasAudio_ = detail::ff().av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, vi, nullptr, 0) >= 0;
    AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    clip->frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    double tb = av_q2d(vs->time_base);
    int64_t start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;

    if (vs->nb_frames > 0 && vs->duration > 0 && vs->duration != AV_NOPTS_VALUE) {
        // MP4 keeps both in its index.
        clip->frameCount_ = vs->nb_frames;
        clip->length_ = vs->duration * tb;
    } else {
        // WebM keeps neither: count the picture packets (no decoding; reads the file once).
        std::unique_ptr<AVPacket, PacketFree> pkt(detail::ff().av_packet_alloc());
        int64_t count = 0, end = 0;
        while (detail::ff().av_read_frame(fmt.get(), pkt.get()) >= 0) {
            if (pkt->stream_index == vi) {
                ++count;
                int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
                // Packets come in decode order, so the last one read need not end last; hence the
                // maximum. With a time base of 1/1000, start 0, pts 960 and duration 40 give end
                // 1000, a length of 1 s.
                if (pts != AV_NOPTS_VALUE) end = std::max(end, pts - start + std::max<int64_t>(pkt->duration, 0));
            }
            detail::ff().av_packet_unref(pkt.get());
        }
        clip->frameCount_ = count;
        clip->length_ = end * tb;
        if (clip->length_ <= 0 && clip->frameRate_ > 0) clip->length_ = count / clip->frameRate_;
    }
    // The container's duration is in AV_TIME_BASE units (microseconds), not the stream's time
    // base. An unknown duration is negative and fails the test.
    if (clip->length_ <= 0 && fmt->duration > 0) clip->length_ = fmt->duration / double(AV_TIME_BASE);
    if (clip->frameCount_ <= 0 && clip->frameRate_ > 0)
        clip->frameCount_ = std::llround(clip->length_ * clip->frameRate_);
    if (clip->frameCount_ <= 0 || clip->length_ <= 0) return fail("no pictures");
    if (clip->frameRate_ <= 0) clip->frameRate_ = clip->frameCount_ / clip->length_;
    return clip;
}

}  // namespace eng
