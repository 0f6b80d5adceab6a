/*
 * Holds the current picture and lends its three planes to the drawing backend without copying
 * them.
 */
#include "engine/video/internal/VideoTexture.h"

#include "engine/media/FfmpegLib.h"

namespace eng::detail {

// An empty or tiny frame is ignored and the earlier picture stays. Odd sizes round down: 641
// becomes 640.
void VideoTexture::setFrame(FramePtr frame) {
    if (!frame || frame->width < 2 || frame->height < 2) return;
    frame_ = std::move(frame);
    width_ = frame_->width & ~1;
    height_ = frame_->height & ~1;
    touch();
}

void VideoTexture::clear() {
    frame_.reset();
    touch();
}

bool VideoTexture::planes(PlanarPixels& out) const {
    if (!frame_) return false;
    const AVFrame* f = frame_.get();
    for (int i = 0; i < 3; ++i) {
        out.data[i] = f->data[i];
        out.pitch[i] = f->linesize[i];
    }
    return true;
}

}  // namespace eng::detail
