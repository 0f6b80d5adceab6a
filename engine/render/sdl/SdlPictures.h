#pragma once
// What the SDL backend holds of each picture (Texture), by the picture's id: its texture, the
// texture of its half-size file, copies of its parts at the sizes they are drawn, copies of it
// rasterized at the shapes it is drawn turned, and which cells of each copy are clear or opaque.
// The copies serve renderers that draw on the CPU: copying a picture 1:1 costs a fraction of
// scaling or rasterizing it each frame. Everything here belongs to one SDL renderer and goes
// with it. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class CopyCells;
class Texture;

class SdlPictures {
public:
    SdlPictures() = default;
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;
    ~SdlPictures() { clear(); }

    // Textures are made on `renderer` from now on; those of the one before are let go (pass null
    // before that renderer is destroyed).
    void setRenderer(SDL_Renderer* renderer);
    // Lets go of every texture and copy.
    void clear();

    // The picture's texture; made on first use. A streaming picture's (video) is updated when its
    // stamp changed since the last upload.
    SDL_Texture* texture(const Texture& t);
    // The texture of the half-size file, decoded on first use; null without one.
    SDL_Texture* half(const Texture& t, bool* opaque = nullptr);
    // A copy of the part `src` (pixels of the picture; the whole or a nine-slice part) scaled down
    // to w x h pixels: its pixels do not depend on a clip. Made once the part was asked for at that
    // size in two frames in a row, and kept while it is drawn at that size (a picture whose size
    // animates is scaled as drawn until it settles); a few parts per picture are kept, the least
    // recently used let go first. Null: draw texture() scaled. `opaque` tells whether every pixel
    // of the copy is opaque (it may be copied without blending).
    SDL_Texture* sized(const Texture& t, const SDL_Rect& src, int w, int h, bool* opaque = nullptr);
    bool hasSizedCopy(const Texture& t, const SDL_Rect& src, int w, int h) const;
    // Which cells of that copy are clear, see-through or opaque; null while there is no such copy.
    // Only looks: asks for nothing, makes and lets go of nothing.
    std::shared_ptr<const CopyCells> sizedCopyCells(const Texture& t, const SDL_Rect& src, int w, int h) const;
    // The same for a picture drawn rotated (or sheared, or flipped) onto the quad `quad` (draw
    // pixels) with texture coordinates `uv`: a copy of it rasterized once into its bounding box, so
    // that a picture moving at a steady shape is copied 1:1 each frame instead of rasterized
    // triangle by triangle. Keyed by the quad's shape (its corners relative to each other, to
    // 1/16 px) and texture coordinates, made the first time a shape is asked for: even a shape
    // drawn once (a picture turning) costs less so, rasterized without blending into the copy and
    // then blended 1:1, than rasterized blended onto the target (SDL's software renderer takes a
    // slow path per pixel for that). `at` gives where its top-left corner goes (whole pixels, so
    // the picture lands within half a pixel of where the quad puts it). Null: draw the geometry.
    SDL_Texture* transformed(const Texture& t, const Vec2 quad[4], const Vec2 uv[4], SDL_Rect& at);
    // Which cells of that copy are clear, see-through or opaque, and where it goes; null while
    // there is no such copy. Only looks, as sizedCopyCells().
    std::shared_ptr<const CopyCells> transformedCopyCells(const Texture& t, const Vec2 quad[4], const Vec2 uv[4],
                                                          SDL_Rect& at) const;
    // True when there is a rasterized copy for this quad's shape and texture coordinates: it is
    // then kept through the current frame, so the quad is drawn from it, 1:1, wherever it lands.
    bool hasTransformedCopy(const Texture& t, const Vec2 quad[4], const Vec2 uv[4]) const;
    // True for a picture from a file that nothing has decoded yet: drawing it means decoding it.
    bool needsDecodeToDraw(const Texture& t) const;

    // The picture's pixels changed: the copies of the old ones go (a streaming picture keeps its
    // texture, updated when next drawn).
    void changed(const Texture& t);
    void drop(uint64_t pictureId);

private:
    struct SizedPart {
        SDL_Rect src{};
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;  // null while only asked for
        bool opaque = false;
        uint64_t askSince = 0, lastAsk = 0;  // frames: first and last asked for
        std::shared_ptr<const CopyCells> cells;
    };
    struct TransformedCopy {
        int32_t shape[6] = {};  // corners 1..3 relative to corner 0, in 1/16 px
        float uv[8] = {};
        Vec2 origin;  // corner 0 inside the copy
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;  // null while only asked for
        uint64_t askSince = 0, lastAsk = 0;
        mutable uint64_t promised = 0;  // the frame hasTransformedCopy last answered yes for it
        std::shared_ptr<const CopyCells> cells;
    };
    struct Copies {
        uint64_t stamp = 0;  // the picture's pixels these were made of
        SDL_Texture* gpu = nullptr;
        uint64_t gpuDrawnFrame = 0;  // the frame texture() was last asked for
        // The last frame a part that no copy can serve (drawn at its size or larger along an axis,
        // such as a nine-slice's stretched edges) was asked for: it is drawn from the full texture.
        uint64_t fullOnlyAsk = 0;
        SDL_Texture* half = nullptr;
        bool halfOpaque = false;
        std::shared_ptr<const CopyCells> halfCells;  // of half
        uint64_t halfDrawnFrame = 0;
        std::vector<SizedPart> parts;
        std::vector<TransformedCopy> transformed;
        double copiedAt = 0;  // real seconds of the last sized copy made
        // Streaming pictures: the texture's size, the stamp last uploaded, a failure logged.
        int streamW = 0, streamH = 0;
        uint64_t uploadedStamp = 0;
        bool failureLogged = false;
        // Any rasterized turned copy held (asks alone are not).
        bool hasTurnedCopies() const;
    };
    static constexpr uint64_t kTransformedKeptFrames = 3;  // frames a copy not drawn is kept whatever it holds
    static TransformedCopy transformedKey(const Vec2 quad[4], const Vec2 uv[4]);
    // The picture's entry, made if there is none; copies of pixels it no longer has are let go.
    Copies& of(const Texture& t);
    // The entry, null when there is none or it is of other pixels.
    const Copies* find(const Texture& t) const;
    SDL_Texture* streamed(const Texture& t, Copies& c);
    // Lets go of the full-size texture (and, with `half`, the half-size file's) when it was not
    // drawn in `frame` or the one before: the picture is drawn from its copies.
    static void letGoOfUndrawn(Copies& c, uint64_t frame, bool half);
    // Lets go of the copies (and, unless keepTexture, the texture) of one entry.
    static void release(Copies& c, bool keepTexture);
    std::unordered_map<uint64_t, Copies> pictures_;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace eng
