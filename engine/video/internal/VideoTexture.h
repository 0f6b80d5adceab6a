#pragma once
// The picture a VideoPlayer shows: a decoded 4:2:0 frame, uploaded into a streaming IYUV texture
// of the renderer only when the renderer asks for it (every drawn frame in a window; at a capture
// headless) and only when the frame changed since the last upload. Main thread.
#include "engine/render/Texture.h"
#include "engine/video/internal/VideoDecoder.h"

namespace eng::detail {

class VideoTexture : public Texture {
public:
    ~VideoTexture() override;
    // Shows `frame` (4:2:0 planes) from now on.
    void setFrame(FramePtr frame);
    void clear();
    bool hasFrame() const { return frame_ != nullptr; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    SDL_Texture* gpuTexture(SDL_Renderer* renderer) override;

private:
    void releaseTexture();
    FramePtr frame_;
    int width_ = 0, height_ = 0;  // even: chroma planes cover whole pixel pairs
    bool dirty_ = false;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    uint64_t generation_ = 0;
    int texW_ = 0, texH_ = 0;
    bool failureLogged_ = false;  // once per player, not once per frame
};

}  // namespace eng::detail
