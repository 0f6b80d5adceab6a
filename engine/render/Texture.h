#pragma once
// A picture: CPU pixels (RGBA surface) plus a lazily created texture of the current renderer.
// Built-in pictures are authored at twice their layout size (density 2): their native size in
// layout units is pixels / density.
//
// A PNG file is not decoded when it is loaded: only its size is read. Its pixels are decoded when
// it is first drawn, straight into the renderer's texture, and not kept on the CPU; surface()
// decodes them (and keeps them) for code that reads pixels.
//
// A large picture "a/b.png" may come with "a/b.half.png", the same picture rendered at half its
// pixel size (its layout size). Renderers that draw on the CPU decode that one instead when the
// whole picture is drawn at that size or smaller: a quarter of the pixels to decode and hold.
// Everything else (size, native size, surface(), alphaAt()) keeps to the full-size file.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Resources.h"

namespace eng {

class CopyCells;

class Texture : public Resource {
public:
    ~Texture() override;

    static const std::vector<std::string>& extensions();
    static std::shared_ptr<Texture> loadFromFile(const std::filesystem::path& file);
    // Takes ownership of the surface (converted to RGBA32). Null surface gives null.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, float density = 1.0f);
    static std::shared_ptr<Texture> solid(int w, int h, Color c);

    // Virtual (with gpuTexture) for pictures that live only on the renderer: a video's streaming
    // texture (engine/video) has no surface.
    virtual int width() const { return surface_ ? surface_->w : lazyWidth_; }
    virtual int height() const { return surface_ ? surface_->h : lazyHeight_; }
    float density() const { return density_; }
    void setDensity(float d) { density_ = d > 0 ? d : 1; }
    Vec2 nativeSize() const { return {width() / density_, height() / density_}; }
    // The pixels (RGBA32), decoded now if they were not; null when they cannot be had.
    SDL_Surface* surface() const;
    // True while the CPU holds decoded pixels of this picture.
    bool hasPixels() const { return surface_ != nullptr; }
    // Alpha 0..1 at pixel (x, y from the top-left); 0 outside.
    float alphaAt(int x, int y) const;

    // The renderer's texture for these pixels; created on first use per renderer.
    virtual SDL_Texture* gpuTexture(SDL_Renderer* renderer);
    // A copy of the part `src` (pixels of the picture; the whole or a nine-slice part) scaled down
    // to w x h pixels, for renderers that draw on the CPU: copying it 1:1 costs a fraction of
    // scaling the picture each frame, and its pixels do not depend on a clip. Made once the part
    // was asked for at that size in two frames in a row, and kept while it is drawn at that size
    // (a picture whose size animates is scaled as drawn until it settles); a few parts per picture
    // are kept, the least recently used let go first. Null: draw gpuTexture() scaled. `opaque`
    // tells whether every pixel of the copy is opaque (it may be copied without blending).
    SDL_Texture* gpuTextureSized(SDL_Renderer* renderer, const SDL_Rect& src, int w, int h, bool* opaque = nullptr);
    bool hasSizedCopy(const SDL_Rect& src, int w, int h) const;
    // Which cells of that copy are clear, see-through or opaque; null while there is no such copy.
    // Only looks: asks for nothing, makes and lets go of nothing.
    std::shared_ptr<const CopyCells> sizedCopyCells(const SDL_Rect& src, int w, int h) const;
    // Whether the half-size file serves the part `src` drawn at w x h: the whole picture, no larger
    // than the half-size file (and that file not found broken).
    bool halfFits(const SDL_Rect& src, int w, int h) const;
    int halfWidth() const { return halfW_; }
    int halfHeight() const { return halfH_; }
    // The renderer's texture of the half-size file, decoded on first use; null without one.
    SDL_Texture* gpuTextureHalf(SDL_Renderer* renderer, bool* opaque = nullptr);
    // The same for a picture drawn rotated (or sheared, or flipped) onto the quad `quad` (draw
    // pixels) with texture coordinates `uv`, for renderers that draw on the CPU: a copy of it
    // rasterized once into its bounding box, so that a picture moving at a steady shape is copied
    // 1:1 each frame instead of rasterized triangle by triangle. Keyed by the quad's shape (its
    // corners relative to each other, to 1/16 px) and texture coordinates, made the first time a
    // shape is asked for: even a shape drawn once (a picture turning) costs less so, rasterized
    // without blending into the copy and then blended 1:1, than rasterized blended onto the target
    // (SDL's software renderer takes a slow path per pixel for that). `at` gives where its top-left
    // corner goes (whole pixels, so the picture lands within half a pixel of where the quad puts
    // it). Null: draw the geometry.
    SDL_Texture* gpuTextureTransformed(SDL_Renderer* renderer, const Vec2 quad[4], const Vec2 uv[4], SDL_Rect& at);
    // Which cells of that copy are clear, see-through or opaque, and where it goes; null while
    // there is no such copy. Only looks, as sizedCopyCells().
    std::shared_ptr<const CopyCells> transformedCopyCells(const Vec2 quad[4], const Vec2 uv[4], SDL_Rect& at) const;
    // True when `renderer` has a rasterized copy for this quad's shape and texture coordinates: it
    // is then kept through the current frame, so the quad is drawn from it, 1:1, wherever it lands.
    bool hasTransformedCopy(SDL_Renderer* renderer, const Vec2 quad[4], const Vec2 uv[4]) const;
    // Call after changing surface pixels.
    void markDirty();

    // True for a picture from a file that nothing has decoded yet: drawing it means decoding it.
    bool needsDecodeToDraw() const;
    // True for a picture from a file whose pixels are not on the CPU: reading them means decoding.
    bool needsDecodeToRead() const;
    // Decodes, on worker threads, the files these pictures will next be drawn from (the half-size
    // file where the flag says so), so that a frame showing many new pictures waits for the
    // slowest instead of all of them in turn. The pixels wait in the picture until its drawing
    // asks for them; a file that fails here is decoded (and its failure logged) as before. Main
    // thread.
    static void decodeAhead(const std::vector<std::pair<Texture*, bool>>& wanted);

    // Window renderers hold their own copy of every texture's pixels. With this on, a texture made
    // from pixels in memory lets its CPU copy go once the renderer has it (surface() is null from
    // then on), and pixels decoded from a file for code that reads them are let go after
    // kIdlePixelSeconds without a read (decoded again when read again). Off (headless): kept.
    static void setReleasePixels(bool on);
    // Lets go of the CPU copies nothing read for kIdlePixelSeconds (real seconds). Main thread.
    static void releaseIdlePixels(double now);
    static constexpr double kIdlePixelSeconds = 3.0;
    // Identifies these pixels: unique among all textures of the process, and renewed whenever the
    // pixels change, so a frame that shows the same stamps at the same places shows the same image.
    uint64_t stamp() const { return stamp_; }

protected:
    // For pictures whose pixels live elsewhere (video frames): call when they change.
    void touch();

private:
    SDL_Surface* decodeFile() const;  // a new RGBA32 surface of file_, or null (logged once)
    SDL_Surface* decodeHalf() const;  // the same of halfFile_
    // Pixels decoded ahead (decodeAhead) of the half-size file or the full one, until taken.
    mutable SDL_Surface* ahead_ = nullptr;
    mutable bool aheadHalf_ = false;
    SDL_Surface* takeAhead(bool half) const;

    std::filesystem::path halfFile_;  // empty: none
    int halfW_ = 0, halfH_ = 0;
    mutable bool halfFailed_ = false;
    SDL_Texture* half_ = nullptr;  // of gpuOwner_
    bool halfOpaque_ = false;
    std::shared_ptr<const CopyCells> halfCells_;  // of half_
    uint64_t halfDrawnFrame_ = 0;

    mutable SDL_Surface* surface_ = nullptr;
    std::filesystem::path file_;  // set while the pixels are only on disk
    int lazyWidth_ = 0, lazyHeight_ = 0;
    mutable bool decodeFailed_ = false;
    mutable double pixelsReadAt_ = 0;  // real seconds, for file pixels held for readers
    void dropGpu();
    // The textures below belong to `renderer` from now on: those of another one are let go.
    void ownedBy(SDL_Renderer* renderer);
    SDL_Texture* gpu_ = nullptr;
    struct SizedPart {
        SDL_Rect src{};
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;  // of gpuOwner_; null while only asked for
        bool opaque = false;
        uint64_t askSince = 0, lastAsk = 0;  // frames: first and last asked for
        std::shared_ptr<const CopyCells> cells;
    };
    std::vector<SizedPart> parts_;
    struct TransformedCopy {
        int32_t shape[6] = {};  // corners 1..3 relative to corner 0, in 1/16 px
        float uv[8] = {};
        Vec2 origin;  // corner 0 inside the copy
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;  // of gpuOwner_; null while only asked for
        uint64_t askSince = 0, lastAsk = 0;
        mutable uint64_t promised = 0;  // the frame hasTransformedCopy last answered yes for it
        std::shared_ptr<const CopyCells> cells;
    };
    std::vector<TransformedCopy> transformed_;
    static constexpr uint64_t kTransformedKeptFrames = 3;  // frames a copy not drawn is kept whatever it holds
    static TransformedCopy transformedKey(const Vec2 quad[4], const Vec2 uv[4]);
    // Any rasterized copy held (asks alone are not).
    bool hasTurnedCopies() const;
    uint64_t gpuDrawnFrame_ = 0;  // the frame gpuTexture() was last asked for
    double copiedAt_ = 0;         // real seconds of the last sized copy made
    SDL_Renderer* gpuOwner_ = nullptr;
    uint64_t gpuGeneration_ = 0;
    float density_ = 1;
    uint64_t stamp_ = nextStamp();
    static uint64_t nextStamp();
};

}  // namespace eng
