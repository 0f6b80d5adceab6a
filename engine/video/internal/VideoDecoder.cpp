/*
 * Reads, decodes and time-stamps a video file on one worker thread, which the constructor starts
 * and the destructor stops and joins. Packets go from the demuxer to the picture or sound decoder;
 * pictures pass through push into the bounded queue, from which takeDue removes them, while sound
 * goes straight to the backend stream. One mutex guards the queue and the flags, and one condition
 * variable serves both directions: room in the queue for the worker, new pictures or the end for
 * the caller. Every way out of run goes through finish, so waiters always learn that decoding has
 * ended.
 */
#include "engine/video/internal/VideoDecoder.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/media/FfmpegLib.h"

#include "engine/core/Log.h"
#include "engine/media/FfmpegAudio.h"

namespace eng::detail {

void FrameDeleter::operator()(AVFrame* f) const {
    // The frame must go first: dropping the lease may release the libraries this call runs in.
    ff().av_frame_free(&f);
    lib.reset();
}

namespace {
struct SwsFree {
    void operator()(SwsContext* s) const { ff().sws_freeContext(s); }
};
// Frame times are sums of frame steps; a picture stamped exactly at t is due at t.
constexpr double kTimeSlack = 1e-9;
// Longest the main thread waits for one picture before it stops waiting for good (logged).
constexpr auto kStallLimit = std::chrono::seconds(5);

// Returns null on any failure; a half-built context is freed by its unique_ptr. Parameters and
// thread count have to be set before avcodec_open2, which reads them.
std::unique_ptr<AVCodecContext, CodecCloser> openDecoder(AVStream* s) {
    const AVCodec* codec = ff().avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(ff().avcodec_alloc_context3(codec));
    if (!ctx || ff().avcodec_parameters_to_context(ctx.get(), s->codecpar) < 0) return nullptr;
    ctx->thread_count = VideoDecoder::kCodecThreads;
    if (ff().avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}
}  // namespace

VideoDecoder::VideoDecoder(Options options) : opt_(std::move(options)) {
    worker_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        // Setting the flag under the lock keeps a worker that has just tested it in push from
        // going to sleep and missing the notification.
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool VideoDecoder::ready(double waitSeconds) {
    std::unique_lock<std::mutex> lk(m_);
    if (waitSeconds > 0)
        changed_.wait_for(lk, std::chrono::duration<double>(waitSeconds), [this] { return firstFrame_ || ended_; });
    return firstFrame_ || ended_;
}

bool VideoDecoder::drained() {
    std::lock_guard<std::mutex> lk(m_);
    // Both conditions are needed: the queue can run empty in mid-file, and pictures can still be
    // waiting after the worker has ended.
    return ended_ && queue_.empty();
}

FramePtr VideoDecoder::takeDue(double t, bool block, double& frameTime, int64_t& frameIndex) {
    std::unique_lock<std::mutex> lk(m_);
    FramePtr due;
    // One deadline for the whole call: wake-ups that bring nothing useful do not extend it.
    auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    for (;;) {
        bool popped = false;
        while (!queue_.empty() && queue_.front().time <= t + kTimeSlack) {
            // Moving a later picture in frees the earlier one, so pictures the caller was too late
            // for are dropped here.
            due = std::move(queue_.front().frame);
            frameTime = queue_.front().time;
            frameIndex = queue_.front().index;
            queue_.pop_front();
            popped = true;
        }
        if (popped) changed_.notify_all();
        // Whatever is left in the queue lies after t, which proves that the due picture is the
        // last one. At 30 pictures a second and t = 0.05, those at 0 and 0.033 are taken, then the
        // wait lasts until the one at 0.067 arrives.
        if (!block || stalledLogged_ || !queue_.empty() || ended_) break;
        if (changed_.wait_until(lk, deadline) == std::cv_status::timeout && queue_.empty() && !ended_) {
            stalledLogged_ = true;  // from now on the player shows what it has, without waiting
            Log::warning("Video " + opt_.file.string() + ": decoding stalled");
            break;
        }
    }
    return due;
}

bool VideoDecoder::push(FramePtr f, double time) {
    std::unique_lock<std::mutex> lk(m_);
    // A full queue holds the worker here, which also paces the sound, since the same thread reads
    // both streams.
    changed_.wait(lk, [this] { return stop_ || queue_.size() < opt_.queueFrames; });
    if (stop_) return false;
    queue_.push_back({std::move(f), time, nextIndex_++});
    firstFrame_ = true;
    changed_.notify_all();
    return true;
}

void VideoDecoder::run() {
    auto finish = [this](bool failed, const std::string& why) {
        if (failed) Log::warning("Video " + opt_.file.string() + ": " + why);
        std::lock_guard<std::mutex> lk(m_);
        ended_ = true;
        if (failed) failed_ = true;
        changed_.notify_all();
    };
    lib_ = FfmpegLease::acquire();
    if (!lib_) return finish(true, "the video libraries cannot be loaded");
    AVFormatContext* raw = nullptr;
    int r = ff().avformat_open_input(&raw, opt_.file.string().c_str(), nullptr, nullptr);
    if (r < 0) return finish(true, avErrorText(r));
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if ((r = ff().avformat_find_stream_info(fmt.get(), nullptr)) < 0) return finish(true, avErrorText(r));
    int vi = ff().av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi < 0) return finish(true, "no picture stream");
    AVStream* vs = fmt->streams[vi];
    auto vctx = openDecoder(vs);
    if (!vctx) return finish(true, "cannot open the picture decoder");

    std::unique_ptr<AVCodecContext, CodecCloser> actx;
    int ai = -1;
    if (opt_.backend && opt_.streamId && opt_.format.frequency > 0 && opt_.format.channels > 0) {
        // Passing the picture stream as the related one prefers sound from the same program.
        ai = ff().av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, vi, nullptr, 0);
        if (ai >= 0) actx = openDecoder(fmt->streams[ai]);
        if (!actx) ai = -1;  // the pictures still play, silently
    }

    const double tb = av_q2d(vs->time_base);
    const double fps = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? av_q2d(vs->avg_frame_rate) : 0.0;
    // Without a known rate, pictures lacking a time stamp are spaced 1/30 s apart. Starting
    // lastTime one step below zero puts the first such picture at 0.
    const double step = fps > 0 ? 1.0 / fps : 1.0 / 30;
    int64_t start = vs->start_time;
    double lapOffset = 0, lastTime = -step;
    int64_t lapFrames = 0;
    std::unique_ptr<SwsContext, SwsFree> sws;
    Resampler rs;
    std::vector<int16_t> pcm;
    std::unique_ptr<AVPacket, PacketFree> pkt(ff().av_packet_alloc());
    FramePtr frame(ff().av_frame_alloc(), FrameDeleter{lib_});

    // Returns false when stopping.
    auto drainVideo = [&]() -> bool {
        // One packet can yield no picture or several; a negative result means the decoder wants
        // more input, is drained or has failed.
        while (ff().avcodec_receive_frame(vctx.get(), frame.get()) >= 0) {
            int64_t ts = frame->best_effort_timestamp;
            double t;
            if (ts == AV_NOPTS_VALUE) {
                t = lastTime + step;
            } else {
                if (start == AV_NOPTS_VALUE) start = ts;
                t = std::max((ts - start) * tb, 0.0);
                // Containers with coarse clocks (WebM counts milliseconds) put frame k at 67 ms
                // instead of k/30 s: snap a time within one clock tick onto the frame grid.
                if (fps > 0) {
                    double grid = std::round(t * fps) / fps;
                    // With millisecond stamps at 30 pictures a second, 0.067 gives round(2.01) /
                    // 30 = 0.06667; the gap of 0.00033 is within the 0.001 tick, so the grid time
                    // is used. Times further off, as with a variable rate, stay as stamped.
                    if (std::fabs(grid - t) <= tb + 1e-9) t = grid;
                }
                t += lapOffset;
            }
            lastTime = t;
            FramePtr out(ff().av_frame_alloc(), FrameDeleter{lib_});
            if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
                // Hands over the buffers without copying pixels and leaves the shared frame blank
                // for the next receive.
                ff().av_frame_move_ref(out.get(), frame.get());
            } else {
                // Other layouts (4:4:4, 10-bit): into 4:2:0 buffers of our own, padded and aligned,
                // so the converter's row overrun lands in padding.
                out->format = AV_PIX_FMT_YUV420P;
                out->width = frame->width;
                out->height = frame->height;
                // sws_getCachedContext reuses the old context or frees it, so ownership is
                // released to it and the result taken back.
                sws.reset(ff().sws_getCachedContext(
                    sws.release(), frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
                if (!sws || ff().av_frame_get_buffer(out.get(), 64) < 0) {
                    ff().av_frame_unref(frame.get());
                    continue;
                }
                ff().sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
                ff().av_frame_unref(frame.get());
            }
            ++lapFrames;
            if (!push(std::move(out), t)) return false;
        }
        return true;
    };
    auto drainAudio = [&]() {
        while (ff().avcodec_receive_frame(actx.get(), frame.get()) >= 0) {
            pcm.clear();
            // The count passed on is per channel: 2048 values in stereo make 1024.
            if (rs.convert(frame.get(), opt_.format.frequency, opt_.format.channels, pcm) && !pcm.empty())
                opt_.backend->pushStream(opt_.streamId, pcm.data(), pcm.size() / opt_.format.channels);
            ff().av_frame_unref(frame.get());
        }
    };
    auto stopping = [this] {
        std::lock_guard<std::mutex> lk(m_);
        return stop_;
    };

    // Checked before each packet, because a stretch of sound packets never reaches push, the other
    // place that notices a stop.
    while (!stopping()) {
        r = ff().av_read_frame(fmt.get(), pkt.get());
        if (r < 0) {
            // End of the file (or a read error, treated alike): flush what the decoders hold.
            ff().avcodec_send_packet(vctx.get(), nullptr);
            if (!drainVideo()) break;
            if (actx) {
                ff().avcodec_send_packet(actx.get(), nullptr);
                drainAudio();
                pcm.clear();
                // The resampler is emptied after the decoder, whose last frames have just gone
                // through it.
                rs.flush(opt_.format.channels, pcm);
                if (!pcm.empty())
                    opt_.backend->pushStream(opt_.streamId, pcm.data(), pcm.size() / opt_.format.channels);
            }
            // A lap without pictures would spin for ever.
            if (!opt_.loop || lapFrames == 0 || opt_.length <= 0) break;
            if (ff().av_seek_frame(fmt.get(), vi, vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0,
                                   AVSEEK_FLAG_BACKWARD) < 0)
                break;
            // A decoder that was sent the null packet accepts no further input until its buffers
            // are flushed.
            ff().avcodec_flush_buffers(vctx.get());
            if (actx) ff().avcodec_flush_buffers(actx.get());
            lapOffset += opt_.length;
            // An unstamped first picture of the new lap then falls exactly on lapOffset.
            lastTime = lapOffset - step;
            lapFrames = 0;
            continue;
        }
        bool ok = true;
        if (pkt->stream_index == vi) {
            // A damaged packet is skipped; the decoder recovers at the next key frame.
            if (ff().avcodec_send_packet(vctx.get(), pkt.get()) >= 0) ok = drainVideo();
        } else if (pkt->stream_index == ai) {
            if (ff().avcodec_send_packet(actx.get(), pkt.get()) >= 0) drainAudio();
        }
        ff().av_packet_unref(pkt.get());
        if (!ok) break;
    }
    bool none;
    {
        std::lock_guard<std::mutex> lk(m_);
        // Stopping before the first picture is no failure. The lock is released before finish,
        // which takes the same non-recursive mutex.
        none = nextIndex_ == 0 && !stop_;
    }
    finish(none, "no picture could be decoded");
}

}  // namespace eng::detail
