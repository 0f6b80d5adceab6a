#pragma once
// Stepping through a list that wraps around: the themes of a puzzle, the boards of the jigsaw.

namespace kit {

// 0-based: the index after `index` in 0..count-1, from the last back to 0.
constexpr int NextIndex(int index, int count) { return index + 1 >= count ? 0 : index + 1; }

}  // namespace kit
