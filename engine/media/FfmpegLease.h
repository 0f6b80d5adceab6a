#pragma once
// A share in the FFmpeg libraries (engine/media/FfmpegLib.h), without their headers: the
// libraries stay loaded while any lease is held and are unloaded when the last one goes.
#include "engine/core/SharedLibraries.h"

namespace eng::detail {

// A share in the loaded libraries (any thread). Copies share too; an empty lease holds nothing.
class FfmpegLease : public LibraryLease {
public:
    FfmpegLease() = default;
    // Loads the libraries when no lease holds them (and silences their own stderr output). Empty
    // when they cannot be loaded (logged once; later calls do not retry): video is then
    // unavailable and everything else plays on.
    static FfmpegLease acquire();

private:
    explicit FfmpegLease(LibraryLease lease) : LibraryLease(std::move(lease)) {}
};

// Whether any of the libraries is mapped into the process now (asks the dynamic loader).
bool ffmpegMapped();

}  // namespace eng::detail
