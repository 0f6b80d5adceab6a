#pragma once
// The picture a VideoPlayer shows: a decoded 4:2:0 frame, given to the drawing backend as planes
// (a streaming picture). The backend uploads it into its texture only when it draws it (every
// drawn frame in a window; at a capture headless) and only when the frame changed since the last
// upload (the stamp says so). Main thread.
#include "engine/render/Texture.h"
#include "engine/video/internal/VideoDecoder.h"

namespace eng::detail {

class VideoTexture : public Texture {
public:
    // Shows `frame` (4:2:0 planes) from now on.
    void setFrame(FramePtr frame);
    void clear();
    bool hasFrame() const { return frame_ != nullptr; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool streams() const override { return true; }
    bool planes(PlanarPixels& out) const override;

private:
    FramePtr frame_;
    int width_ = 0, height_ = 0;  // even: chroma planes cover whole pixel pairs
};

}  // namespace eng::detail
