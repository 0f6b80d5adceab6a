#include "engine/video/internal/VideoTexture.h"

#include "engine/media/FfmpegLib.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng::detail {

VideoTexture::~VideoTexture() { releaseTexture(); }

void VideoTexture::releaseTexture() {
    if (texture_ && owner_ && Renderer::isAlive(owner_, generation_)) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_ = nullptr;
}

void VideoTexture::setFrame(FramePtr frame) {
    if (!frame || frame->width < 2 || frame->height < 2) return;
    frame_ = std::move(frame);
    width_ = frame_->width & ~1;
    height_ = frame_->height & ~1;
    dirty_ = true;
    touch();
}

void VideoTexture::clear() {
    frame_.reset();
    dirty_ = false;
    touch();
}

SDL_Texture* VideoTexture::gpuTexture(SDL_Renderer* renderer) {
    if (!frame_ || !renderer) return nullptr;
    bool alive = texture_ && owner_ == renderer && Renderer::isAlive(renderer, generation_);
    if (!alive || texW_ != width_ || texH_ != height_) {
        if (alive) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        owner_ = renderer;
        generation_ = Renderer::generationOf(renderer);
        texW_ = width_;
        texH_ = height_;
        dirty_ = true;
        if (!texture_) {
            if (!failureLogged_) Log::warning(std::string("Cannot create the video texture: ") + SDL_GetError());
            failureLogged_ = true;
            return nullptr;
        }
    }
    if (dirty_) {
        const AVFrame* f = frame_.get();
        if (f->linesize[0] > 0 && f->linesize[1] > 0 && f->linesize[2] > 0)
            SDL_UpdateYUVTexture(texture_, nullptr, f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                                 f->linesize[2]);
        dirty_ = false;
    }
    return texture_;
}

}  // namespace eng::detail
