#pragma once
// A share in the FFmpeg libraries (engine/media/FfmpegLib.h), without their headers: the
// libraries stay loaded while any lease is held and are unloaded when the last one goes.

namespace eng::detail {

// A share in the loaded libraries (any thread). Copies share too; an empty lease holds nothing.
class FfmpegLease {
public:
    FfmpegLease() = default;
    // Loads the libraries when no lease holds them (and silences their own stderr output). Empty
    // when they cannot be loaded (logged once; later calls do not retry): video is then
    // unavailable and everything else plays on.
    static FfmpegLease acquire();
    FfmpegLease(const FfmpegLease& other);
    FfmpegLease& operator=(const FfmpegLease& other);
    FfmpegLease(FfmpegLease&& other) noexcept : held_(other.held_) { other.held_ = false; }
    FfmpegLease& operator=(FfmpegLease&& other) noexcept;
    ~FfmpegLease() { reset(); }
    // Gives the share up; the last one unloads the libraries.
    void reset();
    explicit operator bool() const { return held_; }

private:
    bool held_ = false;
};

// Whether any of the libraries is mapped into the process now (asks the dynamic loader).
bool ffmpegMapped();

}  // namespace eng::detail
