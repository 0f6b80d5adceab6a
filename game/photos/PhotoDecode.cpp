#include "game/photos/PhotoDecode.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

namespace Kestrova::Photos {

const char* errorName(PhotoError e) {
    switch (e) {
        case PhotoError::None: return "none";
        case PhotoError::NotPicture: return "not_picture";
        case PhotoError::Corrupt: return "corrupt";
        case PhotoError::TooSmall: return "too_small";
        case PhotoError::TooLarge: return "too_large";
        case PhotoError::Unreadable: return "unreadable";
        case PhotoError::Full: return "full";
        case PhotoError::DiskFull: return "disk_full";
        case PhotoError::WriteFailed: return "write_failed";
    }
    return "unknown";
}

void RgbImage::storedAt(int x, int y, int& u, int& v) const {
    const int W = width, H = height;
    switch (orientation) {
        case 2: u = W - 1 - x, v = y; break;
        case 3: u = W - 1 - x, v = H - 1 - y; break;
        case 4: u = x, v = H - 1 - y; break;
        case 5: u = y, v = x; break;
        case 6: u = y, v = H - 1 - x; break;
        case 7: u = W - 1 - y, v = H - 1 - x; break;
        case 8: u = W - 1 - y, v = x; break;
        default: u = x, v = y; break;
    }
}

void boardCrop(int w, int h, int& cw, int& ch) {
    // 16:10: the width is 1.6 heights.
    if (static_cast<long long>(w) * 10 <= static_cast<long long>(h) * 16) {
        cw = w;
        ch = static_cast<int>(static_cast<long long>(w) * 10 / 16);
    } else {
        ch = h;
        cw = static_cast<int>(static_cast<long long>(h) * 16 / 10);
    }
}

int exifOrientation(std::span<const std::uint8_t> exif) {
    if (exif.size() < 8) return 1;
    // libexif wants the "Exif\0\0" header; WebP and HEIC carry the bare TIFF block.
    std::vector<unsigned char> buf;
    static const unsigned char hdr[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (std::memcmp(exif.data(), hdr, 6) != 0) buf.assign(hdr, hdr + 6);
    buf.insert(buf.end(), exif.begin(), exif.end());
    ExifData* d = exif_data_new();
    if (!d) return 1;
    exif_data_set_option(d, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(d, buf.data(), static_cast<unsigned>(buf.size()));
    int o = 1;
    if (ExifEntry* e = exif_content_get_entry(d->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION))
        if (e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2)
            o = exif_get_short(e->data, exif_data_get_byte_order(d));
    exif_data_unref(d);
    return o >= 1 && o <= 8 ? o : 1;
}

namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes b, const void* sig, size_t n, size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, sig, n) == 0;
}

// Size checks shared by every format, on the upright size from the header.
PhotoError checkSize(long long w, long long h, long long maxPixels) {
    if (w <= 0 || h <= 0) return PhotoError::Corrupt;
    if (w > kMaxSide || h > kMaxSide || w * h > maxPixels) return PhotoError::TooLarge;
    if (w < kMinWidth || h < kMinHeight) return PhotoError::TooSmall;
    return PhotoError::None;
}

// The board crop of the upright w x h picture, scaled by num/den, still covers cover?
bool covers(int w, int h, int num, int den, int coverW, int coverH) {
    int cw = 0, ch = 0;
    boardCrop(w, h, cw, ch);
    return (static_cast<long long>(cw) * num + den - 1) / den >= coverW &&
           (static_cast<long long>(ch) * num + den - 1) / den >= coverH;
}

// ---- JPEG ----------------------------------------------------------------------------------

// The EXIF payload (APP1 "Exif\0\0...") of a JPEG, empty without one. Walks the markers before
// the first scan.
Bytes jpegExif(Bytes b) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return {};
        std::uint8_t m = b[i + 1];
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        if (m == 0xDA || m == 0xD9) return {};
        size_t len = (size_t(b[i + 2]) << 8) | b[i + 3];
        if (len < 2 || i + 2 + len > b.size()) return {};
        if (m == 0xE1 && len >= 8 && startsWith(b, "Exif\0\0", 6, i + 4)) return b.subspan(i + 4, len - 2);
        i += 2 + len;
    }
    return {};
}

struct TjFree {
    void operator()(void* h) const { tjDestroy(h); }
};

DecodeResult decodeJpeg(Bytes b, int coverW, int coverH) {
    DecodeResult r;
    r.format = "jpeg";
    std::unique_ptr<void, TjFree> tj(tjInitDecompress());
    if (!tj) return r.error = PhotoError::Corrupt, r;
    int w = 0, h = 0, sub = 0, cs = 0;
    if (tjDecompressHeader3(tj.get(), b.data(), static_cast<unsigned long>(b.size()), &w, &h, &sub, &cs) != 0)
        return r.error = PhotoError::Corrupt, r;
    int orientation = exifOrientation(jpegExif(b));
    bool turned = orientation >= 5;
    r.sourceWidth = turned ? h : w;
    r.sourceHeight = turned ? w : h;
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxPixels)) != PhotoError::None) return r;

    // The smallest scale that still covers the board.
    int n = 0;
    tjscalingfactor* f = tjGetScalingFactors(&n);
    tjscalingfactor best{1, 1};
    for (int i = 0; f && i < n; ++i) {
        if (f[i].num * best.denom >= best.num * f[i].denom) continue;  // not smaller than the best
        if (covers(r.sourceWidth, r.sourceHeight, f[i].num, f[i].denom, coverW, coverH)) best = f[i];
    }
    int sw = TJSCALED(w, best), sh = TJSCALED(h, best);
    bool cmyk = cs == TJCS_CMYK || cs == TJCS_YCCK;
    int ps = cmyk ? 4 : 3;
    std::vector<std::uint8_t> px(static_cast<size_t>(sw) * sh * ps);
    // Small flaws (stray bytes between markers) are warnings worth no refusal, but a file cut short
    // would make a board grey below the cut.
    int rc = tjDecompress2(tj.get(), b.data(), static_cast<unsigned long>(b.size()), px.data(), sw, 0, sh,
                           cmyk ? TJPF_CMYK : TJPF_RGB, 0);
    if (rc != 0 && (tjGetErrorCode(tj.get()) != TJERR_WARNING ||
                    std::strstr(tjGetErrorStr2(tj.get()), "Premature end") != nullptr))
        return r.error = PhotoError::Corrupt, r;
    if (cmyk) {
        // Inverted CMYK as cameras and editors write it: each channel times K.
        for (size_t i = 0, o = 0; i < px.size(); i += 4, o += 3) {
            unsigned k = px[i + 3];
            px[o] = static_cast<std::uint8_t>(px[i] * k / 255);
            px[o + 1] = static_cast<std::uint8_t>(px[i + 1] * k / 255);
            px[o + 2] = static_cast<std::uint8_t>(px[i + 2] * k / 255);
        }
        px.resize(static_cast<size_t>(sw) * sh * 3);
    }
    r.image = RgbImage{sw, sh, orientation, std::move(px)};
    return r;
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngSource {
    Bytes b;
    size_t at = 0;
};

void pngRead(png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
    if (s->at + n > s->b.size()) png_error(p, "cut short");
    std::memcpy(out, s->b.data() + s->at, n);
    s->at += n;
}

void pngError(png_structp p, png_const_charp) { std::longjmp(png_jmpbuf(p), 1); }
void pngWarning(png_structp, png_const_charp) {}

// RGBA rows laid over white into RGB, in place (3 of every 4 bytes kept).
void overWhite(std::uint8_t* px, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* s = px + i * 4;
        unsigned a = s[3];
        std::uint8_t* d = px + i * 3;
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + 255 * (255 - a) + 127) / 255);
    }
}

// Everything the PNG reader touches lives here, outside the frame libpng may jump out of.
struct PngJob {
    PngSource src;
    png_structp p = nullptr;
    png_infop info = nullptr;
    png_uint_32 w = 0, h = 0;
    int orientation = 1;
    PhotoError error = PhotoError::None;
    std::vector<std::uint8_t> px;
    std::vector<png_bytep> rows;
};

// False when libpng gave up (a broken or cut-short file).
bool readPng(PngJob& j) {
    if (setjmp(png_jmpbuf(j.p))) return false;
    png_set_read_fn(j.p, &j.src, pngRead);
    png_set_user_limits(j.p, kMaxSide, kMaxSide);
    png_read_info(j.p, j.info);
    j.w = png_get_image_width(j.p, j.info);
    j.h = png_get_image_height(j.p, j.info);
#ifdef PNG_eXIf_SUPPORTED
    png_bytep exif = nullptr;
    png_uint_32 exifLen = 0;
    if (png_get_eXIf_1(j.p, j.info, &exifLen, &exif) && exif) j.orientation = exifOrientation({exif, exifLen});
#endif
    bool turned = j.orientation >= 5;
    j.error = checkSize(turned ? j.h : j.w, turned ? j.w : j.h, kMaxWholePixels);
    if (j.error != PhotoError::None) return true;
    png_set_scale_16(j.p);
    png_set_expand(j.p);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(j.p);
    png_set_add_alpha(j.p, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(j.p);
    png_read_update_info(j.p, j.info);
    if (png_get_rowbytes(j.p, j.info) != size_t(j.w) * 4) png_error(j.p, "unexpected row layout");
    j.px.resize(size_t(j.w) * j.h * 4);
    j.rows.resize(j.h);
    for (png_uint_32 y = 0; y < j.h; ++y) j.rows[y] = j.px.data() + size_t(y) * j.w * 4;
    png_read_image(j.p, j.rows.data());
    return true;
}

DecodeResult decodePng(Bytes b) {
    DecodeResult r;
    r.format = "png";
    // The size straight from the header chunk, so that a bomb is refused before libpng reads on.
    if (b.size() < 24 || !startsWith(b, "IHDR", 4, 12)) return r.error = PhotoError::Corrupt, r;
    auto be32 = [&](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
               b[at + 3];
    };
    if (PhotoError e = checkSize(be32(16), be32(20), kMaxWholePixels); e == PhotoError::TooLarge) return r.error = e, r;
    PngJob j{PngSource{b}};
    j.p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (j.p) j.info = png_create_info_struct(j.p);
    bool ok = j.p && j.info && readPng(j);
    png_destroy_read_struct(j.p ? &j.p : nullptr, j.info ? &j.info : nullptr, nullptr);
    if (!ok) return r.error = PhotoError::Corrupt, r;
    bool turned = j.orientation >= 5;
    r.sourceWidth = static_cast<int>(turned ? j.h : j.w);
    r.sourceHeight = static_cast<int>(turned ? j.w : j.h);
    if ((r.error = j.error) != PhotoError::None) return r;
    size_t n = size_t(j.w) * j.h;
    overWhite(j.px.data(), n);
    j.px.resize(n * 3);
    j.px.shrink_to_fit();
    r.image = RgbImage{static_cast<int>(j.w), static_cast<int>(j.h), j.orientation, std::move(j.px)};
    return r;
}

// ---- WebP ----------------------------------------------------------------------------------

DecodeResult decodeWebp(Bytes b, int coverW, int coverH) {
    DecodeResult r;
    r.format = "webp";
    WebPData data{b.data(), b.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) return r.error = PhotoError::Corrupt, r;
    int orientation = 1;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = exifOrientation({chunk.chunk.bytes, chunk.chunk.size});
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    // The first frame of an animation; the only one of a still.
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux, 1, &frame)) {
        WebPDemuxDelete(demux);
        return r.error = PhotoError::Corrupt, r;
    }
    WebPData fragment = frame.fragment;
    WebPDemuxReleaseIterator(&frame);
    WebPDecoderConfig cfg;
    if (!WebPInitDecoderConfig(&cfg) || WebPGetFeatures(fragment.bytes, fragment.size, &cfg.input) != VP8_STATUS_OK) {
        WebPDemuxDelete(demux);
        return r.error = PhotoError::Corrupt, r;
    }
    int w = cfg.input.width, h = cfg.input.height;
    bool turned = orientation >= 5;
    r.sourceWidth = turned ? h : w;
    r.sourceHeight = turned ? w : h;
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxPixels)) != PhotoError::None) {
        WebPDemuxDelete(demux);
        return r;
    }
    // Scaled straight to the smallest size that covers the board (any ratio: WebP scales freely).
    int cw = 0, ch = 0;
    boardCrop(r.sourceWidth, r.sourceHeight, cw, ch);
    double s = std::min(1.0, std::max(double(coverW) / cw, double(coverH) / ch));
    int sw = std::max(1, static_cast<int>(w * s + 0.999)), sh = std::max(1, static_cast<int>(h * s + 0.999));
    if (sw < w) {
        cfg.options.use_scaling = 1;
        cfg.options.scaled_width = sw;
        cfg.options.scaled_height = sh;
    } else {
        sw = w, sh = h;
    }
    std::vector<std::uint8_t> px(size_t(sw) * sh * 4);
    cfg.output.colorspace = MODE_RGBA;
    cfg.output.is_external_memory = 1;
    cfg.output.u.RGBA.rgba = px.data();
    cfg.output.u.RGBA.stride = sw * 4;
    cfg.output.u.RGBA.size = px.size();
    VP8StatusCode st = WebPDecode(fragment.bytes, fragment.size, &cfg);
    WebPFreeDecBuffer(&cfg.output);
    WebPDemuxDelete(demux);
    if (st != VP8_STATUS_OK) return r.error = PhotoError::Corrupt, r;
    overWhite(px.data(), size_t(sw) * sh);
    px.resize(size_t(sw) * sh * 3);
    px.shrink_to_fit();
    r.image = RgbImage{sw, sh, orientation, std::move(px)};
    return r;
}

// ---- HEIC ----------------------------------------------------------------------------------

struct HeifCtx {
    heif_context* c = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* img = nullptr;
    ~HeifCtx() {
        if (img) heif_image_release(img);
        if (handle) heif_image_handle_release(handle);
        if (c) heif_context_free(c);
    }
};

DecodeResult decodeHeic(Bytes b) {
    DecodeResult r;
    r.format = "heic";
    HeifCtx h;
    if (!h.c || heif_context_read_from_memory_without_copy(h.c, b.data(), b.size(), nullptr).code != heif_error_Ok ||
        heif_context_get_primary_image_handle(h.c, &h.handle).code != heif_error_Ok)
        return r.error = PhotoError::Corrupt, r;
    // The size after the file's own rotation and mirroring, which the decoder applies.
    r.sourceWidth = heif_image_handle_get_width(h.handle);
    r.sourceHeight = heif_image_handle_get_height(h.handle);
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxWholePixels)) != PhotoError::None) return r;
    if (heif_decode_image(h.handle, &h.img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code !=
        heif_error_Ok)
        return r.error = PhotoError::Corrupt, r;
    int stride = 0;
    const std::uint8_t* src = heif_image_get_plane_readonly(h.img, heif_channel_interleaved, &stride);
    int w = heif_image_get_width(h.img, heif_channel_interleaved);
    int hh = heif_image_get_height(h.img, heif_channel_interleaved);
    if (!src || w <= 0 || hh <= 0 || stride < w * 3) return r.error = PhotoError::Corrupt, r;
    std::vector<std::uint8_t> px(size_t(w) * hh * 3);
    for (int y = 0; y < hh; ++y) std::memcpy(px.data() + size_t(y) * w * 3, src + size_t(y) * stride, size_t(w) * 3);
    r.image = RgbImage{w, hh, 1, std::move(px)};
    return r;
}

bool isHeif(Bytes b) {
    if (!startsWith(b, "ftyp", 4, 4)) return false;
    static const char* brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char* brand : brands)
        if (startsWith(b, brand, 4, 8)) return true;
    return false;
}

}  // namespace

DecodeResult decodePhoto(std::span<const std::uint8_t> bytes, int coverW, int coverH) {
    static const unsigned char jpg[3] = {0xFF, 0xD8, 0xFF};
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (startsWith(bytes, jpg, 3)) return decodeJpeg(bytes, coverW, coverH);
    if (startsWith(bytes, png, 8)) return decodePng(bytes);
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8)) return decodeWebp(bytes, coverW, coverH);
    if (isHeif(bytes)) return decodeHeic(bytes);
    DecodeResult r;
    r.error = PhotoError::NotPicture;
    return r;
}

}  // namespace Kestrova::Photos
