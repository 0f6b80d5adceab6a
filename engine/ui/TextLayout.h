#pragma once
// Line breaking and rasterizing of UI text (pixels of one font size).
//
// Lines break at "\n", and, when a width is given, greedily at break opportunities: after spaces,
// and between characters of Chinese and Japanese text (not before closing punctuation such as
// 、。」) nor after opening punctuation). Korean and Latin break at spaces; a word wider than the
// line is broken between characters. Trailing spaces do not count towards a line's width.
// Invalid UTF-8 bytes show as U+FFFD.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace eng {

struct TextLine {
    std::string text;
    int width = 0;  // pixels
};

struct TextBlock {
    std::vector<TextLine> lines;
    int lineSkip = 0;    // pixels from one line's top to the next (font line skip × spacing)
    int lineHeight = 0;  // pixels of one line
    int width = 0;       // widest line
    int height = 0;      // (lines - 1) × lineSkip + lineHeight; 0 without lines
};

namespace TextLayout {
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);
bool isHangul(char32_t c);
bool isKana(char32_t c);
bool isHan(char32_t c);

// maxWidth <= 0: no wrapping. lineSpacing multiplies the font's line skip.
TextBlock layout(TTF_Font* font, const std::string& utf8, int maxWidth, float lineSpacing = 1.0f);
// Keeps the first lines that fit in maxHeight pixels.
void truncate(TextBlock& block, int maxHeight);
int measure(TTF_Font* font, const std::string& utf8);
// White glyphs, coverage in alpha (RGBA32), each line placed by hAlign (0 left, 0.5 centre,
// 1 right) in the block's width. Null for an empty block. Caller frees.
SDL_Surface* render(TTF_Font* font, const TextBlock& block, float hAlign);
}  // namespace TextLayout

}  // namespace eng
