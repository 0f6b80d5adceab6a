#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Frame.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/video/internal/VideoDecoder.h"
#include "engine/video/internal/VideoTexture.h"

namespace eng {

ENG_REGISTER_COMPONENT(VideoPlayer);

namespace {
// Headless runs wait for the decoder so that every run shows the same pictures; a window never
// waits (a late picture is skipped instead).
bool waitsForDecoder() {
    Frame* e = Frame::current();
    return !e || e->headless();
}
constexpr double kPrepareWait = 5.0;  // seconds, headless; a broken decoder must not hang a test
constexpr double kEndSlack = 1e-9;    // the clock is a sum of frame steps
}  // namespace

VideoPlayer::VideoPlayer() : texture_(std::make_shared<detail::VideoTexture>()) { setDrawable(true); }

VideoPlayer::~VideoPlayer() { stop(); }

void VideoPlayer::reflect(Fields& f) {
    Component::reflect(f);
    f.field("clip", clip_).field("loop", loop_).field("volume", volume_).field("playOnAwake", playOnAwake_);
    f.field("sortingOrder", sortingOrder_).field("cover", cover_);
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
}

void VideoPlayer::setClip(std::shared_ptr<VideoClip> clip) {
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void VideoPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (AudioBackend* b = Audio::backend(); b && stream_) b->setStreamVolume(stream_, volume_);
}

void VideoPlayer::prepare() {
    if (!clip_ || decoder_) return;
    detail::VideoDecoder::Options o;
    o.file = clip_->file();
    o.length = clip_->length();
    o.loop = loop_;
    AudioBackend* b = Audio::backend();
    if (b && clip_->hasAudio()) {
        stream_ = b->openStream();
        if (stream_) {
            b->setStreamVolume(stream_, volume_);
            b->setStreamPaused(stream_, true);
            o.backend = b;
            o.streamId = stream_;
            o.format = b->streamFormat();
        }
    }
    lapping_ = loop_;
    decoder_ = std::make_unique<detail::VideoDecoder>(std::move(o));
}

bool VideoPlayer::isPrepared() {
    if (!decoder_) return false;
    return decoder_->ready(waitsForDecoder() ? kPrepareWait : 0) && !decoder_->failed();
}

void VideoPlayer::play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    if (playing_) {
        if (paused_) {
            paused_ = false;
            lastTick_ = Time::unscaledTime();
            applyStreamPause();
        }
        return;
    }
    if (decoder_ && frameIndex_ >= 0) stop();  // played before (to its end): start over
    prepare();
    playing_ = true;
    paused_ = false;
    shown_ = true;
    clock_ = 0;
    laps_ = 0;
    frameIndex_ = -1;
    lastTick_ = Time::unscaledTime();
    if (clip_->hasAudio())
        if (AudioBackend* b = Audio::backend())
            b->recordStart(clip_->resourcePath().empty() ? clip_->file().string() : clip_->resourcePath(), volume_,
                           lapping_);
    applyStreamPause();
    showDue();
}

void VideoPlayer::pause() {
    if (!playing_) return;
    paused_ = true;
    applyStreamPause();
}

void VideoPlayer::tick() {
    // Differences of the engine's double clock: a sum of float frame steps would drift off the
    // pictures' timestamps.
    double now = Time::unscaledTime();
    clock_ += now - lastTick_;
    lastTick_ = now;
}

void VideoPlayer::stop() {
    decoder_.reset();  // joins the worker, which may still push sound: close the stream after
    if (stream_) {
        if (AudioBackend* b = Audio::backend()) b->closeStream(stream_);
        stream_ = 0;
    }
    playing_ = paused_ = shown_ = false;
    clock_ = 0;
    laps_ = 0;
    frameIndex_ = -1;
    texture_->clear();
}

int64_t VideoPlayer::frame() const {
    if (frameIndex_ < 0) return -1;
    int64_t n = std::max<int64_t>(frameCount(), 1);
    return frameIndex_ % n;
}

double VideoPlayer::time() const { return clock_ - static_cast<double>(laps_) * length(); }

int VideoPlayer::addLoopPointReached(Handler h) {
    handlers_.emplace_back(++nextHandler_, std::move(h));
    return nextHandler_;
}

void VideoPlayer::removeLoopPointReached(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& p) { return p.first == id; }),
                    handlers_.end());
}

void VideoPlayer::applyStreamPause() {
    if (AudioBackend* b = Audio::backend(); b && stream_)
        b->setStreamPaused(stream_, !playing_ || paused_ || appPaused_);
}

void VideoPlayer::showDue() {
    if (!decoder_) return;
    bool wait = waitsForDecoder();
    if (!wait && !decoder_->ready()) return;
    double t = 0;
    int64_t index = -1;
    if (auto f = decoder_->takeDue(clock_, wait, t, index)) {
        texture_->setFrame(std::move(f));
        frameIndex_ = index;
    }
}

void VideoPlayer::update() {
    if (!playing_ || paused_ || appPaused_ || !decoder_) return;
    if (Frame* f = Frame::current()) f->stayAwake();  // its next picture may be due any frame
    // In a window the clock waits for the first picture, so a slow start does not skip pictures.
    if (!waitsForDecoder() && !decoder_->ready()) {
        lastTick_ = Time::unscaledTime();
        return;
    }
    tick();  // 0 in the frame of play(): its pictures start at time 0
    const double len = length();
    if (len <= 0 || clock_ < static_cast<double>(laps_ + 1) * len - kEndSlack) {
        showDue();
        return;
    }
    if (lapping_) {
        ++laps_;
    } else {
        clock_ = len;
        playing_ = false;
        applyStreamPause();
    }
    showDue();
    // Handlers may stop the player, change its clip or destroy its object: iterate a copy.
    auto handlers = handlers_;
    for (auto& [id, h] : handlers)
        if (h) h(*this);
}

void VideoPlayer::onEnable() {
    if (playOnAwake_ && clip_) play();
}

void VideoPlayer::onDisable() { stop(); }

void VideoPlayer::onDestroy() { stop(); }

void VideoPlayer::onApplicationPause(bool paused) {
    if (appPaused_ && !paused) lastTick_ = Time::unscaledTime();
    appPaused_ = paused;
    applyStreamPause();
}

void VideoPlayer::draw(DrawList& list) {
    if (!shown_) return;
    DrawLayer l = list.layer();
    l.key = DrawLayer::kOverlayKey;
    l.order = sortingOrder_;
    l.worldToDraw = Affine{};  // quads below are in screen pixels
    l.hasClip = false;
    l.alpha = 1;
    l.canvasObject = object();
    list.pushLayer(l);
    const Vec2 s = Screen::size();
    const Vec2 screen[4] = {{0, s.y}, {0, 0}, {s.x, 0}, {s.x, s.y}};
    list.addQuad(nullptr, screen, Color::black(), this, false);
    if (texture_->hasFrame() && s.x > 0 && s.y > 0) {
        float vw = static_cast<float>(texture_->width()), vh = static_cast<float>(texture_->height());
        float scale = cover_ ? std::max(s.x / vw, s.y / vh) : std::min(s.x / vw, s.y / vh);
        float w = vw * scale, h = vh * scale, x0 = (s.x - w) / 2, y0 = (s.y - h) / 2;
        const Vec2 q[4] = {{x0, y0 + h}, {x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}};
        list.addQuad(texture_, q, Color::white(), this, false);
    }
    list.popLayer();
}

}  // namespace eng
