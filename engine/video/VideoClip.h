#pragma once
// A video file (MP4 with H.264, WebM with VP8/VP9): Resources::load<VideoClip>("Intro/Videos/...").
// Loading probes the file (streams, size, frame count, length) and keeps its path; frames are
// decoded only while a VideoPlayer plays it. A file without a decodable picture stream is logged
// and loads as null. Immutable after load.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

namespace eng {

class VideoClip : public Resource {
public:
    static const std::vector<std::string>& extensions();  // ".mp4", ".webm"
    static std::shared_ptr<VideoClip> loadFromFile(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }
    std::string name() const { return file_.stem().string(); }
    int width() const { return width_; }  // pixels
    int height() const { return height_; }
    double frameRate() const { return frameRate_; }  // frames per second (average)
    int64_t frameCount() const { return frameCount_; }
    double length() const { return length_; }  // seconds, to the end of the last frame
    bool hasAudio() const { return hasAudio_; }

    // Largest picture side we decode; larger files are refused (memory and decode time).
    static constexpr int kMaxSide = 4096;

private:
    std::filesystem::path file_;
    int width_ = 0, height_ = 0;
    double frameRate_ = 0;
    int64_t frameCount_ = 0;
    double length_ = 0;
    bool hasAudio_ = false;
};

}  // namespace eng
