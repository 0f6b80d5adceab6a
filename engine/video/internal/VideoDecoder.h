#pragma once
// Decodes one video file on a worker thread into a small queue of pictures (and, when asked, its
// sound track into an audio backend stream). The main thread takes the picture that is due.
// Looping files are decoded round and round; the pictures of lap n carry times offset by n times
// the clip's length, so times only grow.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/AudioBackend.h"
#include "engine/media/FfmpegLease.h"

struct AVFrame;

namespace eng::detail {

// A picture keeps the libraries loaded until it is freed, wherever it has gone meanwhile. The
// share goes with the picture: a unique_ptr keeps its deleter after reset().
struct FrameDeleter {
    mutable FfmpegLease lib;
    void operator()(AVFrame* f) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

class VideoDecoder {
public:
    struct Options {
        std::filesystem::path file;
        double length = 0;  // seconds; the lap offset of a looping file
        bool loop = false;
        size_t queueFrames = 4;  // pictures decoded ahead
        // Sound track: decoded into `backend`'s stream `streamId` in `format` when both are set.
        AudioBackend* backend = nullptr;
        int streamId = 0;
        StreamFormat format;
    };
    explicit VideoDecoder(Options options);
    // Stops the worker and waits for it.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The first picture is decoded, or decoding has ended or failed. `waitSeconds` > 0 waits up to
    // that long for it.
    bool ready(double waitSeconds = 0);
    bool failed() const { return failed_; }

    // Takes every queued picture with a time <= t and returns the last of them (null: none due),
    // with its time and its index (counted from 0 across laps). With `block`, waits for the worker
    // until the picture after t is queued or the file has ended, so the result does not depend on
    // how fast the worker ran (headless); bounded, never hangs.
    FramePtr takeDue(double t, bool block, double& frameTime, int64_t& frameIndex);
    // Every picture has been decoded and taken.
    bool drained();

    // Thread counts of the codec; the benchmark measures one.
    static constexpr int kCodecThreads = 1;

private:
    struct Queued {
        FramePtr frame;
        double time = 0;
        int64_t index = 0;
    };
    void run();
    bool push(FramePtr f, double time);  // false when stopping

    Options opt_;
    FfmpegLease lib_;  // taken by the worker; outlives the queued pictures
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<Queued> queue_;
    bool firstFrame_ = false;
    bool ended_ = false;
    std::atomic<bool> failed_{false};
    bool stop_ = false;
    bool stalledLogged_ = false;
    int64_t nextIndex_ = 0;
    std::thread worker_;
};

}  // namespace eng::detail
