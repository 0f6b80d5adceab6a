// A parent's picture file: any bytes decoded as the import does (format by signature, size checks
// before decoding, scaled decoding, first frame, orientation), and a decoded picture framed and
// resampled into a small board, its half and its card, and encoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/photos/PhotoBoard.h"
#include "game/photos/PhotoDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::photos;
    std::span<const std::uint8_t> bytes(data, size);
    (void)exifOrientation(bytes);
    DecodeResult d = decodePhoto(bytes, 160, 100);
    if (d.error != PhotoError::None) return 0;
    if (d.image.rgb.size() != static_cast<size_t>(d.image.width) * d.image.height * 3) __builtin_trap();
    Crop c{size % 7 / 6.0, size % 5 / 4.0, 1.0 + size % 4};
    RgbaPicture board = renderCrop(d.image, c, 160, 100);
    RgbaPicture half = halve(board);
    RgbaPicture card = makeThumb(board);
    (void)encodePng(half);
    (void)encodePng(card);
    return 0;
}
