/*
 * Turns UTF-8 text into measured lines and then into one surface. layout() decodes the text,
 * splits it at newlines and hands each paragraph to a Breaker, which appends finished lines to the
 * block. truncate() may then cut that block, and render() draws what is left. Breaking works on
 * code points so that a character is never split; lines are encoded back to UTF-8 for measuring
 * and drawing. The same font must be used for layout and render, since the block holds pixel
 * positions.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kMaxSurfaceSide = 4096;  // bad data (huge sizes, endless text) stays bounded

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters of scripts written without spaces: a line may break between any two of them.
bool breaksFreely(char32_t c) {
    return TextLayout::isHan(c) || TextLayout::isKana(c) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool isClosing(char32_t c) {
    static const std::u32string closers =
        U"、。，．：；！？）」』】〕〉》〟”’ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・々)]},.!?:;%";
    return closers.find(c) != std::u32string::npos;
}

bool isOpening(char32_t c) {
    static const std::u32string openers = U"（「『【〔〈《〝“‘([{";
    return openers.find(c) != std::u32string::npos;
}

// The order of the tests matters: spaces decide first, then the punctuation rules, and only then
// the script. One freely breaking side is enough, so a line may break between a Latin letter and a
// Han character.
bool canBreakBetween(char32_t prev, char32_t cur) {
    if (isSpace(cur)) return false;  // spaces stay with the word before them
    if (isSpace(prev)) return true;
    if (isClosing(cur) || isOpening(prev)) return false;
    return breaksFreely(prev) || breaksFreely(cur);
}

std::u32string rtrim(std::u32string s) {
    while (!s.empty() && isSpace(s.back())) s.pop_back();
    return s;
}

struct Breaker {
    TTF_Font* font;
    int maxWidth;
    std::vector<TextLine>* out;

    // Measured without trailing spaces, so a space at the end of a line cannot push its word to
    // the next one.
    int width(const std::u32string& s) const { return TextLayout::measure(font, TextLayout::encodeUtf8(rtrim(s))); }
    void push(const std::u32string& s) {
        std::u32string t = rtrim(s);
        out->push_back({TextLayout::encodeUtf8(t), width(t)});
    }
    // Appends `unit` to `line` character by character, pushing full lines.
    void splitInto(std::u32string& line, const std::u32string& unit) {
        for (char32_t c : unit) {
            std::u32string next = line + c;
            // The test for an empty line puts at least one character on each line, even when
            // maxWidth is narrower than a glyph. Spaces stay on the current line whatever its
            // width.
            if (!line.empty() && !isSpace(c) && width(next) > maxWidth) {
                push(line);
                line = std::u32string(1, c);
            } else {
                line = next;
            }
        }
    }
    void paragraph(const std::u32string& p) {
        if (maxWidth <= 0) {
            push(p);
            return;
        }
        // Units are the pieces that must stay together, each with its trailing spaces: "ab cd"
        // gives "ab " and "cd".
        std::vector<std::u32string> units;
        size_t start = 0;
        for (size_t i = 1; i <= p.size(); ++i)
            if (i == p.size() || canBreakBetween(p[i - 1], p[i])) {
                units.push_back(p.substr(start, i - start));
                start = i;
            }
        std::u32string line;
        for (const auto& u : units) {
            std::u32string candidate = line + u;
            if (width(candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            // A line of spaces alone is not pushed, so it makes no blank line; the spaces are
            // dropped if the next unit fits by itself.
            if (!rtrim(line).empty()) {
                push(line);
                line.clear();
            }
            if (width(u) <= maxWidth)
                line = u;
            else
                splitInto(line, u);
        }
        // Runs for an empty paragraph too, which keeps blank lines between newlines.
        push(line);
    }
};

}  // namespace

namespace TextLayout {

// The lead byte gives the length and the first bits, and each following byte adds six: C3 A9
// starts as 0x03 and becomes 0xE9.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        char32_t cp = 0;
        if (c < 0x80)
            len = 1, cp = c;
        else if ((c >> 5) == 0x6)
            len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE)
            len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E)
            len = 4, cp = c & 0x07;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t kMinOf[5] = {0, 0, 0x80, 0x800, 0x10000};  // shortest form per length
        // Refuses overlong forms, surrogates and values past the Unicode range: C0 80 would decode
        // to 0, below the 0x80 that two bytes must reach.
        if (ok && (cp < kMinOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte only, so valid characters after a broken lead byte survive: E3
            // followed by "AB" gives U+FFFD, A, B.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Does not check its input; it expects code points such as decodeUtf8 produces.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

bool isKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// A failed measurement counts as width 0, which the Breaker takes as fitting.
int measure(TTF_Font* font, const std::string& utf8) {
    if (!font || utf8.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

TextBlock layout(TTF_Font* font, const std::string& utf8, int maxWidth, float lineSpacing) {
    TextBlock b;
    if (!font || utf8.empty()) return b;
    if (!std::isfinite(lineSpacing) || lineSpacing <= 0) lineSpacing = 1;
    b.lineHeight = TTF_FontHeight(font);
    // At least one pixel, so a tiny spacing still moves each line down.
    b.lineSkip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    Breaker br{font, maxWidth, &b.lines};
    std::u32string text = decodeUtf8(utf8);
    size_t start = 0;
    // Runs one step past the end to close the last paragraph, so "a\n" gives two lines, the second
    // empty.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != U'\n') continue;
        std::u32string p = text.substr(start, i - start);
        if (!p.empty() && p.back() == U'\r') p.pop_back();
        br.paragraph(p);
        start = i + 1;
    }
    for (auto& l : b.lines) b.width = std::max(b.width, l.width);
    b.height = b.lines.empty() ? 0 : static_cast<int>(b.lines.size() - 1) * b.lineSkip + b.lineHeight;
    return b;
}

// With lineSkip 20 and lineHeight 18, a maxHeight of 50 keeps two lines, as the third would end at
// 58. If the first line is too tall the block becomes empty and render() returns null. The width
// is taken again because the widest line may be gone.
void truncate(TextBlock& b, int maxHeight) {
    size_t keep = 0;
    while (keep < b.lines.size() && static_cast<int>(keep) * b.lineSkip + b.lineHeight <= maxHeight) ++keep;
    b.lines.resize(keep);
    b.width = 0;
    for (auto& l : b.lines) b.width = std::max(b.width, l.width);
    b.height = b.lines.empty() ? 0 : static_cast<int>(b.lines.size() - 1) * b.lineSkip + b.lineHeight;
}

SDL_Surface* render(TTF_Font* font, const TextBlock& b, float hAlign) {
    if (!font || b.lines.empty() || b.width <= 0 || b.height <= 0) return nullptr;
    int w = std::min(b.width, kMaxSurfaceSide), h = std::min(b.height, kMaxSurfaceSide);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    // White with no coverage: blending white glyphs onto it keeps the colour white at the edges.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const TextLine& line = b.lines[i];
        int y = static_cast<int>(i) * b.lineSkip;
        if (line.text.empty() || y >= h) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.text.c_str(), white);
        if (!s) continue;
        // Blending keeps a line's transparent background from erasing the line above where tight
        // spacing makes them overlap.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        // Shares out the free width by hAlign: a line of 60 in a block of 100 at 0.5 starts at 20.
        SDL_Rect dst{static_cast<int>(std::lround((b.width - s->w) * hAlign)), y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
    }
    return out;
}

}  // namespace TextLayout

}  // namespace eng
