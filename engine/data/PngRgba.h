#pragma once
// An 8-bit RGB PNG without a transparent colour read straight into RGBA rows (alpha 255): the
// pixels the image library gives once converted to RGBA, without its RGB copy of the whole
// picture beside them while they are converted (a 6-megapixel background: 18 MB less at once).
#include <cstdint>
#include <filesystem>
#include <functional>

namespace eng {

// Gives the memory for w x h RGBA pixels (rows `pitch` bytes apart), or null to give up.
using RgbaRows = std::function<std::uint8_t*(int w, int h, int& pitch)>;

// True when `file` is such a PNG and its pixels were written into the memory `rows` gave. False
// for any other file (another PNG layout too) before asking for memory, and for a broken one
// (the memory's contents are then undefined): the caller reads it another way.
bool readRgbPngAsRgba(const std::filesystem::path& file, const RgbaRows& rows);

}  // namespace eng
