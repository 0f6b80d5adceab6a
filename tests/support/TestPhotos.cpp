/*
 * Builds small pictures in memory as JPEG, PNG, WebP and HEIC, and reads pixels back from PNG
 * files for comparison. The encoders take their pixels from storedPattern(), which gives each
 * quarter of the picture its own colour, so that a wrong turn or mirroring shows up as a colour in
 * the wrong corner. Metadata such as orientation and colour profiles is either spliced into the
 * finished JPEG bytes or handed to the PNG writer. write() puts the bytes on disk, and pixelOf()
 * with near() checks a result.
 */
#include "tests/support/TestPhotos.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testphotos {

namespace {

// With an odd size the middle column and row belong to the right and bottom: for w = 5, columns 0
// and 1 are left and 2 to 4 are right.
Rgb upright(int x, int y, int w, int h) {
    bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

// Writes the high byte first, as both JPEG segment lengths and the "MM" TIFF block need; 0x0112
// becomes 01 12.
void put16(Bytes& b, int v, bool) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// An APP1 segment with a big-endian TIFF block holding one entry: the orientation.
Bytes exifApp1(int orientation) {
    Bytes t = {'M', 'M', 0, 42, 0, 0, 0, 8};  // header, IFD0 at 8
    put16(t, 1, true);                        // one entry
    put16(t, 0x0112, true);                   // Orientation
    put16(t, 3, true);                        // SHORT
    t.insert(t.end(), {0, 0, 0, 1});          // count 1
    put16(t, orientation, true);
    // A value field is four bytes wide and a SHORT fills only the first two, so two zeros pad it.
    t.insert(t.end(), {0, 0});
    t.insert(t.end(), {0, 0, 0, 0});  // no next IFD
    Bytes seg = {0xFF, 0xE1};
    // The segment length counts itself (2) and the "Exif" mark with its two zeros (6), but not the
    // FF E1 marker. The TIFF block is 26 bytes, so 34 is written.
    put16(seg, static_cast<int>(t.size() + 8), true);
    seg.insert(seg.end(), {'E', 'x', 'i', 'f', 0, 0});
    seg.insert(seg.end(), t.begin(), t.end());
    return seg;
}

}  // namespace

// Returns tightly packed RGB rows as a camera would store them, so that applying orientation o
// yields an upright picture of w by h. For 6 and 8 the stored size is swapped, and sw and sh
// report it. Example: w = 4, h = 2, o = 6 gives 2 by 4 stored pixels, and stored (0, 0) maps to
// (3, 0), the top right corner. Values other than 3, 6 and 8 are stored unturned.
Bytes storedPattern(int w, int h, int o, int& sw, int& sh) {
    bool turned = o == 6 || o == 8;
    sw = turned ? h : w;
    sh = turned ? w : h;
    Bytes px(static_cast<size_t>(sw) * sh * 3);
    for (int v = 0; v < sh; ++v)
        for (int u = 0; u < sw; ++u) {
            // Where stored pixel (u, v) shows once the picture is turned upright.
            int x = u, y = v;
            if (o == 3) x = w - 1 - u, y = h - 1 - v;
            if (o == 6) x = w - 1 - v, y = u;  // shown turned a quarter clockwise
            if (o == 8) x = v, y = h - 1 - u;  // shown turned a quarter anticlockwise
            Rgb c = upright(x, y, w, h);
            std::uint8_t* p = px.data() + (static_cast<size_t>(v) * sw + u) * 3;
            p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g),
            p[2] = static_cast<std::uint8_t>(c.b);
        }
    return px;
}

Bytes jpeg(int w, int h, int orientation, int quality) {
    int sw = 0, sh = 0;
    Bytes px = storedPattern(w, h, orientation, sw, sh);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null output pointer, TurboJPEG allocates the buffer itself, so it must be released
    // with tjFree once copied.
    tjCompress2(tj, px.data(), sw, 0, sh, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
    Bytes b(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    if (orientation != 1) {
        Bytes app1 = exifApp1(orientation);
        // Offset 2 is just behind the start-of-image marker, where application segments may stand.
        b.insert(b.begin() + 2, app1.begin(), app1.end());
    }
    return b;
}

namespace {
// libpng hands over its output in pieces; each is appended to the Bytes given to png_set_write_fn.
void pngSink(png_structp p, png_bytep d, png_size_t n) {
    auto* b = static_cast<Bytes*>(png_get_io_ptr(p));
    b->insert(b->end(), d, d + n);
}
void pngNoFlush(png_structp) {}

// Common writer behind the three PNG functions below. Without withData it stops after the header
// chunks, leaving a file that announces its size but has neither pixel rows nor an end chunk.
Bytes pngOf(int w, int h, bool sixteen, bool alpha, bool withData, const Bytes* icc = nullptr) {
    int sw = 0, sh = 0;
    Bytes px = storedPattern(w, h, 1, sw, sh);
    Bytes out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports errors by jumping back here. Aborting ends the test program at once instead
    // of going on with a half-written picture.
    if (setjmp(png_jmpbuf(p))) std::abort();
    png_set_write_fn(p, &out, pngSink, pngNoFlush);
    png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), sixteen ? 16 : 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (icc)
        png_set_iCCP(p, info, "test", PNG_COMPRESSION_TYPE_BASE, icc->data(), static_cast<png_uint_32>(icc->size()));
    png_write_info(p, info);
    if (withData) {
        int ch = alpha ? 4 : 3, bpc = sixteen ? 2 : 1;
        Bytes row(static_cast<size_t>(w) * ch * bpc);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < ch; ++c) {
                    // Transparent pixels in the left quarter: they must come out white.
                    int v = c < 3 ? px[(static_cast<size_t>(y) * w + x) * 3 + c] : (x < w / 4 ? 0 : 255);
                    // For 16 bits the same byte is written twice, so 200 becomes 0xC8C8 = 200 *
                    // 257, which scales back to exactly 200 and makes the byte order irrelevant.
                    for (int k = 0; k < bpc; ++k)
                        row[(static_cast<size_t>(x) * ch + c) * bpc + k] = static_cast<std::uint8_t>(v);
                }
            png_write_row(p, row.data());
        }
        png_write_end(p, info);
    } else {
        png_write_flush(p);
    }
    png_destroy_write_struct(&p, &info);
    return out;
}
}  // namespace

Bytes png(int w, int h, bool sixteenBit, bool alpha) { return pngOf(w, h, sixteenBit, alpha, true); }
Bytes pngHeaderOnly(int w, int h) { return pngOf(w, h, false, false, false); }
Bytes pngWithProfile(int w, int h, const Bytes& icc) { return pngOf(w, h, false, false, true, &icc); }

// An RGB profile whose red primary has the usual blue chromaticity, and the other way round. A
// reader that applies the profile shows stored red as blue, while one that ignores it leaves red
// unchanged, which makes the difference easy to test.
Bytes swappedPrimariesProfile() {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.15, 0.06, 1.0}, {0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // One curve serves all three channels, so it is freed only once below.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number n = 0;
    // The first call, without a buffer, only reports the size needed; the second fills the buffer.
    cmsSaveProfileToMem(h, nullptr, &n);
    Bytes out(n);
    cmsSaveProfileToMem(h, out.data(), &n);
    cmsCloseProfile(h);
    cmsFreeToneCurve(gamma);
    return out;
}

Bytes jpegWithProfile(int w, int h, const Bytes& icc) {
    Bytes b = jpeg(w, h);
    Bytes seg = {0xFF, 0xE2};
    // The 16 extra bytes are the length field (2), the tag with its zero (12) and the two chunk
    // numbers (2). The field holds 16 bits and only one chunk is written, so a profile may have at
    // most 65519 bytes.
    put16(seg, static_cast<int>(icc.size() + 16), true);
    const char tag[] = "ICC_PROFILE";
    seg.insert(seg.end(), tag, tag + 12);  // with its terminating zero
    seg.push_back(1);                      // chunk 1
    seg.push_back(1);                      // of 1
    seg.insert(seg.end(), icc.begin(), icc.end());
    b.insert(b.begin() + 2, seg.begin(), seg.end());
    return b;
}

Bytes webp(int w, int h) {
    int sw = 0, sh = 0;
    Bytes px = storedPattern(w, h, 1, sw, sh);
    std::uint8_t* out = nullptr;
    size_t n = WebPEncodeRGB(px.data(), w, h, w * 3, 90, &out);
    Bytes b(out, out + n);
    WebPFree(out);
    return b;
}

// Two frames, the pattern and then plain black, so a reader that takes the wrong frame is noticed
// at once.
Bytes animatedWebp(int w, int h) {
    WebPAnimEncoderOptions opt;
    WebPAnimEncoderOptionsInit(&opt);
    WebPAnimEncoder* enc = WebPAnimEncoderNew(w, h, &opt);
    WebPConfig cfg;
    WebPConfigInit(&cfg);
    int sw = 0, sh = 0;
    Bytes first = storedPattern(w, h, 1, sw, sh);
    Bytes black(first.size(), 0);
    int ts = 0;
    for (Bytes* frame : {&first, &black}) {
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.width = w, pic.height = h;
        WebPPictureImportRGB(&pic, frame->data(), w * 3);
        WebPAnimEncoderAdd(enc, &pic, ts, &cfg);
        WebPPictureFree(&pic);
        ts += 500;
    }
    // A null frame marks the end. Frames start at 0 and 500 ms, and this call at 1000 ms gives the
    // second one its length of 500 ms.
    WebPAnimEncoderAdd(enc, nullptr, ts, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(enc, &data);
    Bytes b(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(enc);
    return b;
}

namespace {
heif_error heifSink(heif_context*, const void* d, size_t n, void* user) {
    auto* b = static_cast<Bytes*>(user);
    b->insert(b->end(), static_cast<const std::uint8_t*>(d), static_cast<const std::uint8_t*>(d) + n);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}
}  // namespace

// Returns empty bytes when libheif has no HEVC encoder available, so callers must check for that
// before using the result.
Bytes heic(int w, int h) {
    Bytes out;
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code != heif_error_Ok) {
        heif_context_free(ctx);
        return out;
    }
    heif_image* img = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    std::uint8_t* dst = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    int sw = 0, sh = 0;
    Bytes px = storedPattern(w, h, 1, sw, sh);
    // Rows are copied one at a time because the stride libheif chose may be larger than w * 3.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * stride, px.data() + static_cast<size_t>(y) * w * 3,
                    static_cast<size_t>(w) * 3);
    heif_encoder_set_lossy_quality(enc, 80);
    heif_context_encode_image(ctx, img, enc, nullptr, nullptr);
    heif_writer writer{1, heifSink};
    heif_context_write(ctx, &writer, &out);
    heif_encoder_release(enc);
    heif_image_release(img);
    heif_context_free(ctx);
    return out;
}

// The result claims to be w by h while its compressed data is still that of a 64 by 64 picture, so
// a huge size can be announced without encoding one. Each side must fit in 16 bits.
Bytes jpegHeaderOnly(int w, int h) {
    Bytes b = jpeg(64, 64);
    // The frame header (SOF0) carries the size: height then width, big-endian.
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            // After the marker come two length bytes and one precision byte, which puts the height
            // at i + 5 and the width at i + 7.
            b[i + 5] = static_cast<std::uint8_t>(h >> 8), b[i + 6] = static_cast<std::uint8_t>(h);
            b[i + 7] = static_cast<std::uint8_t>(w >> 8), b[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    return b;
}

void write(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Reads the whole file as 8-bit RGBA and returns one pixel without its alpha. If the file cannot
// be opened as PNG, the answer is -1 in each channel, and w and h are left untouched. The point
// must lie inside the picture, because it indexes the buffer directly.
Rgb pixelOf(const std::filesystem::path& file, int x, int y, int* w, int* h) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return {-1, -1, -1};
    img.format = PNG_FORMAT_RGBA;
    Bytes px(PNG_IMAGE_SIZE(img));
    png_image_finish_read(&img, nullptr, px.data(), 0, nullptr);
    if (w) *w = static_cast<int>(img.width);
    if (h) *h = static_cast<int>(img.height);
    const std::uint8_t* p = px.data() + (static_cast<size_t>(y) * img.width + x) * 4;
    return {p[0], p[1], p[2]};
}

// Each channel is compared separately, so with a tolerance of 10 a colour off by 10 in all three
// still matches. Lossy formats need such room.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace testphotos
