#pragma once
// Turns the bytes of a parent's picture file (JPEG, PNG, WebP, HEIC) into 8-bit RGB pixels.
//
// Contract: never throws and never crashes on any input; a failure is a PhotoError. The header is
// read first and a picture is refused before its pixels are decoded when it is too small for a
// board or promises more pixels than any camera makes (a decompression bomb). JPEG and WebP are
// decoded straight at the smallest scale whose board crop still covers `cover`, so a big photo
// never needs its full size in memory (nor, for the default framing, the parts outside the board). An animated picture
// gives its first frame. Transparent pixels are laid over white. 16-bit channels are reduced to 8 bits. Safe on any
// thread.
//
// The pixels stay as the file stores them; `orientation` (the EXIF value 1 to 8, 1 = upright)
// says how to turn them to stand upright, and sampleUpright() reads them turned.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game::photos {

enum class PhotoError {
    None,
    NotPicture,  // no format we know, or a format we do not read
    Corrupt,     // a known format whose data is broken or cut short
    TooSmall,    // upright size under kMinWidth x kMinHeight
    TooLarge,    // the header promises more than kMaxPixels (or a side over kMaxSide)
    Unreadable,  // the file cannot be opened or read
    Full,        // already kMaxPhotos kept
    DiskFull,    // no room left to write the board
    WriteFailed  // any other failure to write the board
};

// A stable short name of an error ("too_small"), for log lines and the terms "photos_error_<name>".
const char* errorName(PhotoError e);

constexpr int kMinWidth = 640, kMinHeight = 400;
constexpr long long kMaxPixels = 120LL * 1000 * 1000;
constexpr int kMaxSide = 30000;
// Formats decoded whole (no scaled decoding) are held to fewer pixels.
constexpr long long kMaxWholePixels = 50LL * 1000 * 1000;

struct RgbImage {
    int width = 0, height = 0;  // as stored
    int orientation = 1;        // EXIF orientation, 1 to 8
    std::vector<std::uint8_t> rgb;

    bool turned() const { return orientation >= 5 && orientation <= 8; }
    int uprightWidth() const { return turned() ? height : width; }
    int uprightHeight() const { return turned() ? width : height; }
    // The stored pixel that lands at upright (x, y); both in range.
    void storedAt(int x, int y, int& u, int& v) const;
};

struct DecodeResult {
    PhotoError error = PhotoError::None;
    std::string format;   // "jpeg", "png", "webp", "heic"; empty when not known
    int sourceWidth = 0;  // upright size of the picture in the file
    int sourceHeight = 0;
    RgbImage image;  // empty on error
};

// The largest 16:10 box inside w x h (whole pixels).
void boardCrop(int w, int h, int& cw, int& ch);

// Decodes `bytes`; the image's board crop covers coverW x coverH where the picture is that large.
// With middleOnly the caller wants only the middle 16:10 box (the default framing): a JPEG is
// then decoded only around that box, and the image is that part (its own middle box is the same
// part of the photo, to a block's width).
DecodeResult decodePhoto(std::span<const std::uint8_t> bytes, int coverW, int coverH, bool middleOnly = false);

// The EXIF orientation found in an EXIF block (the APP1 payload after "Exif\0\0", or a bare TIFF
// block); 1 when there is none or it is out of range.
int exifOrientation(std::span<const std::uint8_t> exif);

}  // namespace game::photos
