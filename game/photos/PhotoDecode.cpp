/*
 * Picks a decoder by a picture's leading bytes and turns the data into 8-bit RGB. Each decoder
 * works out the upright size and passes checkSize() before it decodes pixels. Except for HEIC,
 * which arrives already turned, pixels stay in stored order and RgbImage carries the orientation
 * that storedAt() needs. The JPEG and PNG libraries leave by longjmp on fatal errors, so their
 * state sits in JpegJob and PngJob, outside the functions that call setjmp. The WebP, HEIC, EXIF
 * and colour libraries are used under a lease, which has to outlive the objects made through them.
 */
#include "game/photos/PhotoDecode.h"

// libjpeg's header wants <cstdio> before it.
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "engine/data/JpegSegments.h"
#include "game/photos/PhotoLibs.h"

namespace game::photos {

// errorText() builds its translation keys from these names, so a renamed one loses its text. With
// no default case, a compiler can warn about a new PhotoError that has no name here.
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

// W and H are the stored sides. From orientation 5 up the axes swap: upright x picks the stored
// row and upright y the column. With 4000 x 3000 stored and orientation 6, upright (0, 0) reads
// stored (0, 2999), the bottom-left pixel. Values outside 2 to 8 count as upright.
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

// Cross-multiplies in 64 bits, so no ratio is rounded, and divides downwards, so the box stays
// inside the picture. 4000 x 3000 has 40000 <= 48000 and gives 4000 x 2500; 3000 x 1000 has 30000
// > 16000 and gives 1600 x 1000.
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
    // A TIFF header alone takes 8 bytes; the check also keeps the 6-byte comparison below in
    // bounds.
    if (exif.size() < 8) return 1;
    eng::LibraryLease lease = exifLib().acquire();
    if (!lease) return 1;  // read as upright
    const ExifLib& x = exifLib()();
    // libexif wants the "Exif\0\0" header; WebP and HEIC carry the bare TIFF block.
    std::vector<unsigned char> buf;
    static const unsigned char hdr[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (std::memcmp(exif.data(), hdr, 6) != 0) buf.assign(hdr, hdr + 6);
    buf.insert(buf.end(), exif.begin(), exif.end());
    ExifData* d = x.exif_data_new();
    if (!d) return 1;
    x.exif_data_set_option(d, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    x.exif_data_load_data(d, buf.data(), static_cast<unsigned>(buf.size()));
    int o = 1;
    // Asks the main picture's directory only, as the thumbnail has one of its own. Type, count and
    // size are checked before two bytes are read in the block's byte order: 00 06 in a big-endian
    // block and 06 00 in a little-endian one both give 6.
    if (ExifEntry* e = x.exif_content_get_entry(d->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION))
        if (e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->data && e->size >= 2)
            o = x.exif_get_short(e->data, x.exif_data_get_byte_order(d));
    // The entry goes with the block, so its value has to be in o by now.
    x.exif_data_unref(d);
    // The decoders test only for 5 and above when they swap the sides, so a value over 8 must not
    // get out.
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
    // The sides are tested before the product, so two huge 32-bit sides from a PNG header cannot
    // overflow it. The order also decides the answer: 30001 x 10 is TooLarge, not TooSmall.
    if (w > kMaxSide || h > kMaxSide || w * h > maxPixels) return PhotoError::TooLarge;
    if (w < kMinWidth || h < kMinHeight) return PhotoError::TooSmall;
    return PhotoError::None;
}

// The board crop of the upright w x h picture, scaled by num/den, still covers cover?
bool covers(int w, int h, int num, int den, int coverW, int coverH) {
    int cw = 0, ch = 0;
    boardCrop(w, h, cw, ch);
    // Rounds up because libjpeg rounds its scaled sizes up. To cover 1920 x 1200, a 4000 x 3000
    // photo with its 4000 x 2500 crop gives 1500 x 938 at 3/8, too small, and 2000 x 1250 at 4/8,
    // enough.
    return (static_cast<long long>(cw) * num + den - 1) / den >= coverW &&
           (static_cast<long long>(ch) * num + den - 1) / den >= coverH;
}

// Pixels from the picture's own colour profile to sRGB, in place. Without a profile, with one
// that is not an RGB profile, or one that cannot be read, the pixels are taken as sRGB already.
void toSrgb(std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>& icc) {
    if (icc.empty() || rgb.empty()) return;
    eng::LibraryLease lease = lcmsLib().acquire();
    if (!lease) return;
    const LcmsLib& c = lcmsLib()();
    cmsHPROFILE in = c.cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!in) return;
    if (c.cmsGetColorSpace(in) == cmsSigRgbData) {
        cmsHPROFILE srgb = c.cmsCreate_sRGBProfile();
        cmsHTRANSFORM t = srgb ? c.cmsCreateTransform(in, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0) : nullptr;
        if (t) {
            // The count is in pixels, not bytes. One buffer can serve as input and output because
            // both use the same three-byte layout.
            c.cmsDoTransform(t, rgb.data(), rgb.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
            c.cmsDeleteTransform(t);
        }
        if (srgb) c.cmsCloseProfile(srgb);
    }
    c.cmsCloseProfile(in);
}

// ---- JPEG ----------------------------------------------------------------------------------

// The EXIF payload (APP1 "Exif\0\0...") of a JPEG, empty without one. Walks the markers before
// the first scan.
// The ICC profile of a JPEG (its APP2 "ICC_PROFILE" chunks in order), empty without one.
std::vector<std::uint8_t> jpegIcc(Bytes b) {
    std::vector<std::pair<int, Bytes>> chunks;
    eng::JpegSegments::walk(b, [&](const eng::JpegSegments::Segment& s) {
        // The length counts its own two bytes but not the two of the marker, so the segment ends
        // at s.at + 2 + s.length. After the 12-byte name come the chunk's number at + 16, the
        // chunk count at + 17 and then the data: a length of 1016 carries 1000 profile bytes.
        if (s.marker == 0xE2 && s.length > 16 && s.at + 2 + s.length <= b.size() &&
            startsWith(b, "ICC_PROFILE\0", 12, s.at + 4))
            chunks.emplace_back(b[s.at + 16], b.subspan(s.at + 18, s.length - 16));
        return s.marker != 0xDA;
    });
    // The chunk numbers set the order, wherever the chunks stand in the file.
    std::sort(chunks.begin(), chunks.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::uint8_t> icc;
    for (const auto& c : chunks) icc.insert(icc.end(), c.second.begin(), c.second.end());
    return icc;
}

Bytes jpegExif(Bytes b) {
    Bytes exif;
    eng::JpegSegments::walk(b, [&](const eng::JpegSegments::Segment& s) {
        if (s.marker == 0xDA) return false;
        // The span starts at the Exif header itself, which exifOrientation() recognises and does
        // not add a second time. Once it is filled the callback returns false to end the walk, so
        // the first block counts.
        if (s.marker == 0xE1 && s.length >= 8 && s.at + 2 + s.length <= b.size() &&
            startsWith(b, "Exif\0\0", 6, s.at + 4))
            exif = b.subspan(s.at + 4, s.length - 2);
        return exif.empty();
    });
    return exif;
}

struct JpegError {
    // Has to stay the first member: libjpeg hands back a pointer to pub, and jpegExit() and
    // jpegMessage() cast it to the whole JpegError.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool cutShort = false;
};

// libjpeg does not expect error_exit to return. The jump lands in the setjmp of the reader that is
// running, which then returns false.
void jpegExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
// When the data runs out, libjpeg only warns and makes up an end marker, so decoding would seem to
// succeed; the flag lets readJpeg() tell. Replacing the default handler also keeps warnings off
// stderr.
void jpegMessage(j_common_ptr c, int level) {
    // Small flaws (stray bytes between markers) are warnings worth no refusal, but a file cut short
    // would make a board grey below the cut.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(c->err)->cutShort = true;
}

// Everything the JPEG reader touches lives here, outside the frame libjpeg may jump out of.
struct JpegJob {
    Bytes b;
    jpeg_decompress_struct d{};
    JpegError err;
    int scale = 8;                                   // of 8
    bool crop = false;                               // decode only the stored rectangle below
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;  // in scaled stored pixels
    int outW = 0, outH = 0;
    bool cmyk = false;
    std::vector<std::uint8_t> px;
};

bool readJpegHeader(JpegJob& j) {
    // Each reader sets its own jump point, because jumping into a function that has already
    // returned is undefined. This one has to succeed before readJpeg(), which carries on with the
    // same d.
    if (setjmp(j.err.jump)) return false;
    jpeg_mem_src(&j.d, j.b.data(), static_cast<unsigned long>(j.b.size()));
    jpeg_read_header(&j.d, TRUE);
    return true;
}

bool readJpeg(JpegJob& j) {
    if (setjmp(j.err.jump)) return false;
    // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so such files come out
    // with four channels and decodeJpeg() folds K in afterwards.
    j.cmyk = j.d.jpeg_color_space == JCS_CMYK || j.d.jpeg_color_space == JCS_YCCK;
    j.d.out_color_space = j.cmyk ? JCS_CMYK : JCS_RGB;
    j.d.scale_num = static_cast<unsigned>(j.scale);
    j.d.scale_denom = 8;
    jpeg_start_decompress(&j.d);
    JDIMENSION x = 0, w = j.d.output_width;
    int y0 = 0, rows = static_cast<int>(j.d.output_height);
    if (j.crop) {
        x = static_cast<JDIMENSION>(std::clamp(j.cropX, 0, static_cast<int>(j.d.output_width) - 1));
        w = static_cast<JDIMENSION>(std::clamp(j.cropW, 1, static_cast<int>(j.d.output_width - x)));
        // Changes x and w: the left edge moves back to a block boundary and w grows to match, so
        // the buffer and outW must use the new w. The call is allowed only between
        // jpeg_start_decompress() and the first row.
        jpeg_crop_scanline(&j.d, &x, &w);  // widened to whole blocks
        y0 = std::clamp(j.cropY, 0, static_cast<int>(j.d.output_height) - 1);
        rows = std::clamp(j.cropH, 1, static_cast<int>(j.d.output_height) - y0);
        if (y0 > 0) jpeg_skip_scanlines(&j.d, static_cast<JDIMENSION>(y0));
    }
    const int comps = j.d.output_components;
    j.outW = static_cast<int>(w);
    j.outH = rows;
    j.px.resize(size_t(w) * rows * comps);
    // output_scanline counts the skipped rows too, so y0 is taken off to find the place in px:
    // with y0 = 100, the first row read goes to offset 0.
    while (static_cast<int>(j.d.output_scanline) < y0 + rows && !j.err.cutShort) {
        JSAMPROW row = j.px.data() + size_t(static_cast<int>(j.d.output_scanline) - y0) * w * comps;
        jpeg_read_scanlines(&j.d, &row, 1);
    }
    // Abort rather than finish, as jpeg_finish_decompress() raises an error while rows are left
    // unread, which is the case below a crop.
    jpeg_abort_decompress(&j.d);
    return !j.err.cutShort;
}

DecodeResult decodeJpeg(Bytes b, int coverW, int coverH, bool middleOnly) {
    DecodeResult r;
    r.format = "jpeg";
    JpegJob j;
    j.b = b;
    j.d.err = jpeg_std_error(&j.err.pub);
    j.err.pub.error_exit = jpegExit;
    j.err.pub.emit_message = jpegMessage;
    jpeg_create_decompress(&j.d);
    // Declared after j, so it runs before j goes away, on each return below.
    struct Destroy {
        jpeg_decompress_struct* d;
        ~Destroy() { jpeg_destroy_decompress(d); }
    } destroy{&j.d};
    // The size first: a bomb or a tiny picture is refused before anything is decoded.
    if (!readJpegHeader(j)) return r.error = PhotoError::Corrupt, r;
    const int w = static_cast<int>(j.d.image_width), h = static_cast<int>(j.d.image_height);
    int orientation = exifOrientation(jpegExif(b));
    bool turned = orientation >= 5;
    r.sourceWidth = turned ? h : w;
    r.sourceHeight = turned ? w : h;
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxPixels)) != PhotoError::None) return r;

    // The smallest scale (of libjpeg-turbo's eighths) that still covers the board.
    for (int m = 1; m <= 8; ++m)
        if (covers(r.sourceWidth, r.sourceHeight, m, 8, coverW, coverH) || m == 8) {
            // When even the full size does not cover the board, m == 8 is taken, so a small photo
            // is decoded as it is and not enlarged here.
            j.scale = m;
            break;
        }
    if (middleOnly) {
        // The middle 16:10 box of the upright picture, as a rectangle of the stored one.
        int cw = 0, ch = 0;
        boardCrop(r.sourceWidth, r.sourceHeight, cw, ch);
        int bx = (r.sourceWidth - cw) / 2, by = (r.sourceHeight - ch) / 2;
        // Has a size and an orientation but no pixels; it exists so that storedAt() can turn the
        // corners of the box.
        RgbImage frame{w, h, orientation, {}};
        int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        frame.storedAt(bx, by, u0, v0);
        frame.storedAt(bx + cw - 1, by + ch - 1, u1, v1);
        auto scaled = [&](int v) { return static_cast<int>(static_cast<long long>(v) * j.scale / 8); };
        j.crop = true;
        // Turning can swap the corners, hence min and max; the + 1 inside scaled() makes the far
        // edge exclusive, the last one makes up for rounding down. Stored 4000 x 3000, orientation
        // 6, scale 6: the upright box 3000 x 1875 at (0, 1062) has its corners at stored (1062,
        // 2999) and (2936, 0). That gives cropX 796, cropW 2202 - 796 + 1 = 1407, cropY 0 and
        // cropH 2251, which readJpeg() clamps to 2250.
        j.cropX = scaled(std::min(u0, u1));
        j.cropY = scaled(std::min(v0, v1));
        j.cropW = scaled(std::max(u0, u1) + 1) - j.cropX + 1;
        j.cropH = scaled(std::max(v0, v1) + 1) - j.cropY + 1;
    }
    if (!readJpeg(j)) return r.error = PhotoError::Corrupt, r;
    if (j.cmyk) {
        // Inverted CMYK as cameras and editors write it: each channel times K.
        for (size_t i = 0, o = 0; i + 3 < j.px.size(); i += 4, o += 3) {
            // Inverted values are light, not ink: 200 with K 128 gives 200 * 128 / 255 = 100.
            // Three bytes are written for every four read, so the writes never overtake the reads.
            unsigned k = j.px[i + 3];
            j.px[o] = static_cast<std::uint8_t>(j.px[i] * k / 255);
            j.px[o + 1] = static_cast<std::uint8_t>(j.px[i + 1] * k / 255);
            j.px[o + 2] = static_cast<std::uint8_t>(j.px[i + 2] * k / 255);
        }
        j.px.resize(size_t(j.outW) * j.outH * 3);
    }
    // The profile of a CMYK file describes its four channels, not the RGB just made from them.
    if (!j.cmyk) toSrgb(j.px, jpegIcc(b));
    r.image = RgbImage{j.outW, j.outH, orientation, std::move(j.px)};
    return r;
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngSource {
    Bytes b;
    size_t at = 0;
};

void pngRead(png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
    // png_error() does not return, so the copy below never runs past the end of the data.
    if (s->at + n > s->b.size()) png_error(p, "cut short");
    std::memcpy(out, s->b.data() + s->at, n);
    s->at += n;
}

// Drops the message, which libpng's own handler would print, and jumps to the setjmp in readPng().
void pngError(png_structp p, png_const_charp) { std::longjmp(png_jmpbuf(p), 1); }
void pngWarning(png_structp, png_const_charp) {}

// RGBA rows laid over white into RGB, in place (3 of every 4 bytes kept).
void overWhite(std::uint8_t* px, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* s = px + i * 4;
        unsigned a = s[3];
        std::uint8_t* d = px + i * 3;
        // The + 127 rounds to nearest: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
        // Pixel i is written at 3i and read at 4i, so going forwards overwrites no pixel that is
        // still to be read.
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
    std::vector<std::uint8_t> icc;
};

// False when libpng gave up (a broken or cut-short file).
bool readPng(PngJob& j) {
    // A jump returns at once, so no local changed after setjmp is read again; what must survive is
    // in j.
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
#ifdef PNG_iCCP_SUPPORTED
    png_charp iccName = nullptr;
    png_bytep icc = nullptr;
    png_uint_32 iccLen = 0;
    int iccCompression = 0;
    if (png_get_iCCP(j.p, j.info, &iccName, &iccCompression, &icc, &iccLen) && icc) j.icc.assign(icc, icc + iccLen);
#endif
    bool turned = j.orientation >= 5;
    j.error = checkSize(turned ? j.h : j.w, turned ? j.w : j.h, kMaxWholePixels);
    // True with j.error set means that libpng is content but the size is refused; decodePng()
    // reports the two cases differently.
    if (j.error != PhotoError::None) return true;
    png_set_scale_16(j.p);
    png_set_expand(j.p);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(j.p);
    png_set_add_alpha(j.p, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(j.p);
    png_read_update_info(j.p, j.info);
    // libpng writes as many bytes per row as it reports here, while the row pointers below are
    // spaced four bytes a pixel, so any other layout has to stop first. The figure includes the
    // conversions only after png_read_update_info().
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
    // The signature, chunk length and chunk name fill 16 bytes, so the width is at 16 and the
    // height at 20. Only TooLarge is final here, as it does not depend on the orientation: 500 x
    // 800 stored is too narrow, but turned it is 800 x 500 and passes in readPng().
    if (PhotoError e = checkSize(be32(16), be32(20), kMaxWholePixels); e == PhotoError::TooLarge) return r.error = e, r;
    PngJob j{PngSource{b}};
    j.p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (j.p) j.info = png_create_info_struct(j.p);
    bool ok = j.p && j.info && readPng(j);
    // Reached whether reading worked or not; null stands for a struct that was never created.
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
    toSrgb(j.px, j.icc);
    r.image = RgbImage{static_cast<int>(j.w), static_cast<int>(j.h), j.orientation, std::move(j.px)};
    return r;
}

// ---- WebP ----------------------------------------------------------------------------------

DecodeResult decodeWebp(Bytes b, int coverW, int coverH) {
    DecodeResult r;
    r.format = "webp";
    eng::LibraryLease lease = webpLib().acquire();
    if (!lease) return r.error = PhotoError::NotPicture, r;
    const WebpLib& wp = webpLib()();
    WebPData data{b.data(), b.size()};
    WebPDemuxer* demux = wp.WebPDemuxInternal(&data, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
    if (!demux) return r.error = PhotoError::Corrupt, r;
    int orientation = 1;
    WebPChunkIterator chunk;
    std::vector<std::uint8_t> icc;
    if (wp.WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        // Copied, because the chunk is released before the pixels are ready for toSrgb().
        icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        wp.WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (wp.WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = exifOrientation({chunk.chunk.bytes, chunk.chunk.size});
        wp.WebPDemuxReleaseChunkIterator(&chunk);
    }
    // The first frame of an animation; the only one of a still.
    WebPIterator frame;
    if (!wp.WebPDemuxGetFrame(demux, 1, &frame)) {
        wp.WebPDemuxDelete(demux);
        return r.error = PhotoError::Corrupt, r;
    }
    // Only a pointer and a size into the file's bytes, so it outlives the iterator; the demuxer is
    // still kept until the decoding is over.
    WebPData fragment = frame.fragment;
    wp.WebPDemuxReleaseIterator(&frame);
    WebPDecoderConfig cfg;
    if (!wp.WebPInitDecoderConfigInternal(&cfg, WEBP_DECODER_ABI_VERSION) ||
        wp.WebPGetFeaturesInternal(fragment.bytes, fragment.size, &cfg.input, WEBP_DECODER_ABI_VERSION) !=
            VP8_STATUS_OK) {
        wp.WebPDemuxDelete(demux);
        return r.error = PhotoError::Corrupt, r;
    }
    int w = cfg.input.width, h = cfg.input.height;
    bool turned = orientation >= 5;
    r.sourceWidth = turned ? h : w;
    r.sourceHeight = turned ? w : h;
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxPixels)) != PhotoError::None) {
        wp.WebPDemuxDelete(demux);
        return r;
    }
    // Scaled straight to the smallest size that covers the board (any ratio: WebP scales freely).
    int cw = 0, ch = 0;
    boardCrop(r.sourceWidth, r.sourceHeight, cw, ch);
    // The larger ratio is used so that both sides cover, and 1.0 caps it so that nothing is
    // enlarged. 4000 x 3000 has a 4000 x 2500 crop, so covering 1920 x 1200 takes 0.48 and the
    // whole picture becomes 1920 x 1440. The 0.999 below rounds fractions up.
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
    // The decoder writes straight into px, so px must not be resized before WebPDecode() returns,
    // and WebPFreeDecBuffer() leaves it alone.
    cfg.output.is_external_memory = 1;
    cfg.output.u.RGBA.rgba = px.data();
    cfg.output.u.RGBA.stride = sw * 4;
    cfg.output.u.RGBA.size = px.size();
    VP8StatusCode st = wp.WebPDecode(fragment.bytes, fragment.size, &cfg);
    wp.WebPFreeDecBuffer(&cfg.output);
    wp.WebPDemuxDelete(demux);
    if (st != VP8_STATUS_OK) return r.error = PhotoError::Corrupt, r;
    overWhite(px.data(), size_t(sw) * sh);
    px.resize(size_t(sw) * sh * 3);
    px.shrink_to_fit();
    toSrgb(px, icc);
    r.image = RgbImage{sw, sh, orientation, std::move(px)};
    return r;
}

// ---- HEIC ----------------------------------------------------------------------------------

// Made while a lease on the library is held.
struct HeifCtx {
    // Has to come before c, whose initialiser calls through it.
    const HeifLib& f = heifLib()();
    heif_context* c = f.heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* img = nullptr;
    ~HeifCtx() {
        if (img) f.heif_image_release(img);
        if (handle) f.heif_image_handle_release(handle);
        if (c) f.heif_context_free(c);
    }
};

DecodeResult decodeHeic(Bytes b) {
    DecodeResult r;
    r.format = "heic";
    eng::LibraryLease lease = heifLib().acquire();
    if (!lease) return r.error = PhotoError::NotPicture, r;
    // Declared after the lease, so its destructor still finds the library loaded when it releases
    // the image, the handle and the context.
    HeifCtx h;
    // The context reads b in place, so b has to stay alive as long as h does.
    if (!h.c ||
        h.f.heif_context_read_from_memory_without_copy(h.c, b.data(), b.size(), nullptr).code != heif_error_Ok ||
        h.f.heif_context_get_primary_image_handle(h.c, &h.handle).code != heif_error_Ok)
        return r.error = PhotoError::Corrupt, r;
    // The size after the file's own rotation and mirroring, which the decoder applies.
    r.sourceWidth = h.f.heif_image_handle_get_width(h.handle);
    r.sourceHeight = h.f.heif_image_handle_get_height(h.handle);
    if ((r.error = checkSize(r.sourceWidth, r.sourceHeight, kMaxWholePixels)) != PhotoError::None) return r;
    if (h.f.heif_decode_image(h.handle, &h.img, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code !=
        heif_error_Ok)
        return r.error = PhotoError::Corrupt, r;
    int stride = 0;
    const std::uint8_t* src = h.f.heif_image_get_plane_readonly(h.img, heif_channel_interleaved, &stride);
    int w = h.f.heif_image_get_width(h.img, heif_channel_interleaved);
    int hh = h.f.heif_image_get_height(h.img, heif_channel_interleaved);
    if (!src || w <= 0 || hh <= 0 || stride < w * 3) return r.error = PhotoError::Corrupt, r;
    std::vector<std::uint8_t> px(size_t(w) * hh * 3);
    // Rows in the plane may be padded to stride bytes while px is packed, so they are copied one
    // at a time.
    for (int y = 0; y < hh; ++y) std::memcpy(px.data() + size_t(y) * w * 3, src + size_t(y) * stride, size_t(w) * 3);
    if (h.f.heif_image_handle_get_color_profile_type(h.handle) == heif_color_profile_type_prof ||
        h.f.heif_image_handle_get_color_profile_type(h.handle) == heif_color_profile_type_rICC) {
        std::vector<std::uint8_t> icc(h.f.heif_image_handle_get_raw_color_profile_size(h.handle));
        if (!icc.empty() && h.f.heif_image_handle_get_raw_color_profile(h.handle, icc.data()).code == heif_error_Ok)
            toSrgb(px, icc);
    }
    // Orientation 1, since the decoder has already turned the pixels; applying the EXIF value as
    // well would turn them twice.
    r.image = RgbImage{w, hh, 1, std::move(px)};
    return r;
}

// The file opens with a box: four bytes of size, the type ftyp, then the major brand at 8. Only
// that brand is compared, so one outside the list, such as avif, ends as NotPicture.
bool isHeif(Bytes b) {
    if (!startsWith(b, "ftyp", 4, 4)) return false;
    static const char* brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char* brand : brands)
        if (startsWith(b, brand, 4, 8)) return true;
    return false;
}

}  // namespace

// The content decides, not a file name. startsWith() checks the length first, so empty or very
// short input falls through to NotPicture. RIFF also holds sound and video, hence the second test
// at 8. PNG and HEIC ignore the cover size, and middleOnly matters to JPEG alone.
DecodeResult decodePhoto(std::span<const std::uint8_t> bytes, int coverW, int coverH, bool middleOnly) {
    static const unsigned char jpg[3] = {0xFF, 0xD8, 0xFF};
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (startsWith(bytes, jpg, 3)) return decodeJpeg(bytes, coverW, coverH, middleOnly);
    if (startsWith(bytes, png, 8)) return decodePng(bytes);
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8)) return decodeWebp(bytes, coverW, coverH);
    if (isHeif(bytes)) return decodeHeic(bytes);
    DecodeResult r;
    r.error = PhotoError::NotPicture;
    return r;
}

}  // namespace game::photos
