#pragma once
// The marker segments at the head of a JPEG file (before its first scan), for code that reads a
// header field without decoding: the frame size, an APP1 EXIF block. Never throws; reads only
// within the bytes given.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace eng {

class JpegSegments {
public:
    struct Segment {
        std::uint8_t marker;  // the byte after 0xFF (0xC0 a baseline frame, 0xE1 APP1, ...)
        std::size_t at;       // offset of its 0xFF; the payload starts at at + 4
        std::size_t length;   // the segment's length field: its payload plus the two length bytes
    };
    // Calls `visit` for each segment after the start-of-image marker, up to and including the
    // first scan's; `visit` returns false to stop. A segment may reach past the end of the bytes
    // (check at + 2 + length before reading its payload). False when a byte that is not a marker
    // stands where one was due, or a length is under 2.
    static bool walk(std::span<const std::uint8_t> bytes, const std::function<bool(const Segment&)>& visit);
};

}  // namespace eng
