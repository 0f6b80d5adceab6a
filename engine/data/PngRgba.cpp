/*
 * Decodes an 8-bit RGB PNG straight into memory that the caller's rows callback supplies, adding
 * an opaque alpha byte to each pixel. Read owns the file and the libpng state, so each early
 * return frees them. A false result can come after rows was called, with the pixels partly
 * written.
 */
#include "engine/data/PngRgba.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace eng {

namespace {
// libpng requires that an error handler does not return; this jump lands at the setjmp in
// readInto.
void pngError(png_structp p, png_const_charp) { std::longjmp(png_jmpbuf(p), 1); }
void pngWarning(png_structp, png_const_charp) {}

// Everything that must outlive a longjmp out of libpng lives here, made before the setjmp.
struct Read {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rowPointers;
    ~Read() {
        png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

bool readInto(Read& r, const RgbaRows& rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    // The filler is a constant alpha, so transparency from a tRNS chunk would be lost; such files
    // are refused.
    if (colour != PNG_COLOR_TYPE_RGB || depth != 8 || png_get_valid(r.png, r.info, PNG_INFO_tRNS) || w == 0 || h == 0 ||
        w > 32768 || h > 32768)
        return false;
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    int pitch = 0;
    std::uint8_t* pixels = rows(static_cast<int>(w), static_cast<int>(h), pitch);
    // The size limit keeps w * 4 at 131072 or less, well within int. A larger pitch is fine: rows
    // are placed by pitch, not width.
    if (!pixels || pitch < static_cast<int>(w) * 4) return false;
    r.rowPointers.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) r.rowPointers[y] = pixels + static_cast<size_t>(y) * pitch;
    png_read_image(r.png, r.rowPointers.data());
    png_read_end(r.png, nullptr);
    return true;
}
}  // namespace

bool readRgbPngAsRgba(const std::filesystem::path& file, const RgbaRows& rows) {
    Read r;
    r.file = std::fopen(file.c_str(), "rb");
    if (!r.file) return false;
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return false;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    // The signature check already consumed these 8 bytes from the file, so libpng must not expect
    // them again.
    png_set_sig_bytes(r.png, 8);
    return readInto(r, rows);
}

}  // namespace eng
