#pragma once
// The UI's fonts: Noto Sans CJK, one collection file found through fontconfig, opened per face
// (Japanese 0, Korean 1, Simplified Chinese 2, Traditional Chinese 3); every face also carries
// Latin. A text picks its face by its language, else by its characters (Hangul: Korean, kana:
// Japanese, Han only: Simplified Chinese, anything else: any face). Without the collection, the
// system's sans-serif font is used for every face (logged once; it has no Hangul).
//
// Main thread only. Fonts stay open for the process; the size is set per call, so a returned font
// is good until the next call for the same face.
#include <SDL_ttf.h>

#include <string>

namespace eng {

enum class FontFace { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

class FontLibrary {
public:
    // language: "ko", "ja", "zh" / "zh-Hans", "zh-Hant" / "zh-TW" / "zh-HK" (region suffixes and
    // "_" accepted); any other value or "" decides by the characters of text.
    static FontFace faceFor(const std::string& language, const std::string& text);
    static FontFace detectFace(const std::string& utf8);
    static const char* faceName(FontFace face);

    // The font at `pixelSize` (clamped to 1..1024); null when no font file can be opened.
    static TTF_Font* font(FontFace face, int pixelSize, bool bold = false);
    // The file that font() opens ("" when none was found).
    static std::string fontFile(bool bold = false);
    // True when the CJK collection was found (false: a fallback font serves every face).
    static bool hasCollection();
};

}  // namespace eng
