/*
 * Steps from marker to marker by their length fields, handing each segment to the visitor without
 * reading its payload.
 */
#include "engine/data/JpegSegments.h"

namespace eng {

bool JpegSegments::walk(std::span<const std::uint8_t> b, const std::function<bool(const Segment&)>& visit) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
            at += 2;
            continue;
        }
        std::size_t length = (std::size_t(b[at + 2]) << 8) | b[at + 3];
        if (length < 2) return false;
        if (!visit({marker, at, length}) || marker == 0xDA || marker == 0xD9) return true;
        // The length counts its own two bytes but not the marker's two: at 2 with length 16, the
        // next marker is due at 20.
        at += 2 + length;
    }
    return true;
}

}  // namespace eng
