#pragma once
// A picture: its size, density and stamp, and its pixels on the CPU (an RGBA surface) when
// something reads them. Drawing backends (RenderBackend) keep their own textures and copies of a
// picture, keyed by its id(), and hear through RenderBackend when its pixels change or it goes.
// Built-in pictures are authored at twice their layout size (density 2): their native size in
// layout units is pixels / density.
//
// A PNG file is not decoded when it is loaded: only its size is read. Its pixels are decoded when
// it is first drawn, straight into the backend's texture, and not kept on the CPU; surface()
// decodes them (and keeps them) for code that reads pixels.
//
// A large picture "a/b.png" may come with "a/b.half.png", the same picture rendered at half its
// pixel size (its layout size). Backends that draw on the CPU decode that one instead when the
// whole picture is drawn at that size or smaller: a quarter of the pixels to decode and hold.
// Everything else (size, native size, surface(), alphaAt()) keeps to the full-size file.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Resources.h"

namespace eng {

// Pixels held as three 4:2:0 planes (Y, then U and V at half the width and height) instead of
// RGBA: a video's frames.
struct PlanarPixels {
    const uint8_t* data[3] = {};
    int pitch[3] = {};
};

class Texture : public Resource {
public:
    Texture() = default;
    // One picture, one id: what backends keep under it is never shared with a copy.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    static const std::vector<std::string>& extensions();
    static std::shared_ptr<Texture> loadFromFile(const std::filesystem::path& file);
    // Takes ownership of the surface (converted to RGBA32). Null surface gives null.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, float density = 1.0f);
    static std::shared_ptr<Texture> solid(int w, int h, Color c);

    // Virtual (with planes()) for pictures whose pixels are not RGBA on the CPU: a video's frames
    // (engine/video).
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

    // Whether the half-size file serves the part `src` drawn at w x h: the whole picture, no larger
    // than the half-size file (and that file not found broken).
    bool halfFits(const SDL_Rect& src, int w, int h) const;
    bool hasHalf() const { return !halfFile_.empty(); }
    int halfWidth() const { return halfW_; }
    int halfHeight() const { return halfH_; }
    // Call after changing surface pixels: the backends let go of what they made of the old ones.
    void markDirty();

    // True for a picture from a file whose pixels are not on the CPU: reading them means decoding.
    bool needsDecodeToRead() const;
    // Decodes, on worker threads, the files these pictures will next be drawn or read from (the
    // half-size file where the flag says so), so that a frame showing many new pictures waits for
    // the slowest instead of all of them in turn. The pixels wait in the picture until its drawing
    // or reading asks for them; a file that fails here is decoded (and its failure logged) as
    // before. Main thread.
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
    // Identifies this picture for its whole life, whatever its pixels: never given to another, so
    // what a backend keeps under it can only go stale, never be taken for another picture's.
    uint64_t id() const { return id_; }

    // For drawing backends: where to take the pixels to upload from.
    // The CPU pixels as they are held, without decoding or counting as a read; may be null.
    SDL_Surface* heldPixels() const { return surface_; }
    // A new RGBA32 surface of the file (or of the half-size file), the caller's to free; null when
    // there is no such file or it cannot be decoded (logged once). Pixels decoded ahead are taken.
    SDL_Surface* decodeFile() const;
    SDL_Surface* decodeHalf() const;
    // A backend now holds the held pixels: with setReleasePixels on, pixels made in memory go (the
    // picture stays the same picture, as when surface() decodes).
    void uploaded() const;
    // True for pictures whose pixels come as planes (planes()) and change often (video frames):
    // a backend keeps one texture and updates it when the stamp changes.
    virtual bool streams() const { return false; }
    // The planes of a streaming picture now; false while it has none to show.
    virtual bool planes(PlanarPixels&) const { return false; }

protected:
    // For pictures whose pixels live elsewhere (video frames): call when they change.
    void touch();

private:
    // Pixels decoded ahead (decodeAhead) of the half-size file or the full one, until taken.
    mutable SDL_Surface* ahead_ = nullptr;
    mutable bool aheadHalf_ = false;
    SDL_Surface* takeAhead(bool half) const;

    std::filesystem::path halfFile_;  // empty: none
    int halfW_ = 0, halfH_ = 0;
    mutable bool halfFailed_ = false;

    mutable SDL_Surface* surface_ = nullptr;
    std::filesystem::path file_;  // set while the pixels are only on disk
    mutable int lazyWidth_ = 0, lazyHeight_ = 0;
    mutable bool decodeFailed_ = false;
    mutable double pixelsReadAt_ = 0;  // real seconds, for file pixels held for readers
    float density_ = 1;
    uint64_t stamp_ = nextStamp();
    uint64_t id_ = nextId();
    static uint64_t nextStamp();
    static uint64_t nextId();
};

}  // namespace eng
