#pragma once
// Plays a VideoClip full screen, on top of the world: the picture keeps its aspect ratio inside
// black bars (screen-overlay layer, `sortingOrder` among overlay canvases). Its sound track plays
// through the audio backend's stream (a window); headless, the track is not decoded and its start
// is recorded as a sound (clip = the video's resource path).
//
// Pictures are decoded on a worker thread a few frames ahead; the main thread shows the due one.
// The clock runs on unscaled frame time. For play() during frame N (dt = frame time):
//   frame N     time() 0, the first picture shown, isPlaying() true
//   frame N+k   time() k*dt; shows the last picture with timestamp <= k*dt (headless this is
//               exact: the player waits for the decoder; in a window a late picture is skipped)
//   the first frame with k*dt >= length(): loopPointReached handlers run; without loop,
//               isPlaying() becomes false and the last picture stays shown until stop()
// Disabling or deactivating stops it. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/video/VideoClip.h"

namespace eng {

namespace detail {
class VideoDecoder;
class VideoTexture;
}  // namespace detail

class VideoPlayer : public Component {
    ENG_COMPONENT(VideoPlayer)
public:
    using Handler = std::function<void(VideoPlayer&)>;

    VideoPlayer();
    ~VideoPlayer() override;

    const std::shared_ptr<VideoClip>& clip() const { return clip_; }
    // Another clip stops the player (null clears).
    void setClip(std::shared_ptr<VideoClip> clip);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }  // from the next prepare()
    float volume() const { return volume_; }
    void setVolume(float volume);  // the sound track's, 0..1
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool p) { playOnAwake_ = p; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    // false (default): the whole picture inside black bars; true: the picture fills the screen at
    // its own proportions, the overflow cut evenly on both sides (as Image's `cover`).
    bool cover() const { return cover_; }
    void setCover(bool cover) { cover_ = cover; }

    // Starts decoding (opens the file, decodes the first pictures); no-op without a clip or when
    // already prepared.
    void prepare();
    // The first picture is ready. Headless this waits (bounded) for the decoder, so it answers the
    // same on every run. A file that fails to decode never becomes prepared (logged).
    bool isPrepared();
    // Plays from the beginning, or continues after pause(); prepares first when needed.
    void play();
    void pause();
    // Stops, drops the decoder and hides the picture; prepare() or play() start again.
    void stop();
    bool isPlaying() const { return playing_ && !paused_; }

    int64_t frameCount() const { return clip_ ? clip_->frameCount() : 0; }
    // Index of the shown picture within the clip, -1 before the first one.
    int64_t frame() const;
    double length() const { return clip_ ? clip_->length() : 0.0; }
    // Seconds into the clip (wraps when looping).
    double time() const;

    // Called (on the main thread, in update) each time the end of the clip is reached.
    int addLoopPointReached(Handler h);
    void removeLoopPointReached(int id);

    void reflect(Fields& f) override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;
    void draw(DrawList& list) override;

    static constexpr int kDefaultSortingOrder = 30000;

private:
    void showDue();
    void tick();
    void applyStreamPause();

    std::shared_ptr<VideoClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playOnAwake_ = true;
    int sortingOrder_ = kDefaultSortingOrder;
    bool cover_ = false;

    std::unique_ptr<detail::VideoDecoder> decoder_;
    std::shared_ptr<detail::VideoTexture> texture_;
    int stream_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool appPaused_ = false;
    bool lapping_ = false;  // the decoder's loop flag (loop_ at prepare())
    bool shown_ = false;    // between play() and stop(): the player covers the screen
    double lastTick_ = 0;   // Time::unscaledTime() the clock last caught up with
    double clock_ = 0;      // seconds since play, over all laps
    int64_t laps_ = 0;
    int64_t frameIndex_ = -1;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextHandler_ = 0;
};

}  // namespace eng
