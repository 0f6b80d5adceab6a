/*
 * Chooses a CJK face for a text and hands out SDL_ttf fonts for it. font() takes its path from
 * fileFor(), which asks fontconfig once for both weights, then opens the face or resizes the one
 * already open. Open fonts are cached by face index and weight but not by size, so a request for
 * another size changes the shared TTF_Font. The file table and the cache are function-local
 * statics used without a lock.
 */
#include "engine/ui/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/TextLayout.h"

namespace eng {

namespace {

struct FontFile {
    // Set even when nothing is found, so a failed search is not repeated.
    bool searched = false;
    std::string path;
    bool collection = false;
};

// Asks fontconfig for a family; returns the file only when the match really is that family (a
// missing family otherwise comes back as whatever fontconfig substitutes).
std::string matchFamily(const std::string& pattern, const std::string& mustContain) {
    if (!FcInit()) return {};
    std::string found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return {};
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // An empty mustContain accepts whatever font matches, as the sans-serif fallback
            // needs.
            bool ok = mustContain.empty();
            // A font may list several family names; the loop stops at the first that contains the
            // wanted one or when the names run out.
            for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                ok = std::string(reinterpret_cast<const char*>(family)).find(mustContain) != std::string::npos;
            // The file name belongs to match, so it is copied before the pattern is destroyed.
            if (ok) found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
}

FontFile& search(FontFile files[2], bool bold) {
    FontFile& f = files[bold ? 1 : 0];
    if (f.searched) return f;
    f.searched = true;
    f.path = matchFamily(bold ? "Noto Sans CJK JP:weight=bold" : "Noto Sans CJK JP:weight=regular", "Noto Sans CJK");
    if (!f.path.empty()) {
        f.collection = true;
        return f;
    }
    if (bold) {
        // Without a bold collection, bold takes over the regular result, whatever that is: the
        // collection, sans-serif or an empty path. The recursion is one level deep, since the
        // regular search does not enter this branch.
        f = search(files, false);
        f.searched = true;
        return f;
    }
    Log::warning(
        "Fonts: Noto Sans CJK not found through fontconfig (fonts-noto-cjk); using sans-serif, which has no Hangul");
    f.path = matchFamily("sans-serif", "");
    if (f.path.empty()) Log::error("Fonts: no font file found; texts will not show");
    return f;
}

// Both files are looked up at the first use; fontconfig is then shut down again, since nothing else
// in the process uses it and it would otherwise hold its configuration until exit.
FontFile& fileFor(bool bold) {
    static FontFile files[2];
    if (!files[0].searched || !files[1].searched) {
        search(files, false);
        search(files, true);
        FcFini();
    }
    return files[bold ? 1 : 0];
}

struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;
    // Remembers a failed open, so later calls return null without trying or logging again,
    // whatever size they ask for.
    bool failed = false;
};

struct FontCache {
    std::map<std::pair<int, bool>, OpenFont> fonts;
    ~FontCache() {
        for (auto& [k, f] : fonts)
            if (f.font) TTF_CloseFont(f.font);
    }
};

FontCache& cache() {
    static FontCache c;
    return c;
}

// Brings language codes to one form: "zh_TW" becomes "zh-tw".
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

}  // namespace

FontFace FontLibrary::faceFor(const std::string& language, const std::string& text) {
    std::string l = lower(language);
    auto starts = [&](const char* p) { return l.rfind(p, 0) == 0; };
    if (starts("ko") || l == "kr") return FontFace::Korean;
    if (starts("ja") || l == "jp") return FontFace::Japanese;
    if (starts("zh") || l == "cn" || l == "tw") {
        // "zh-Hant" and "zh-HK" end up here as Traditional; plain "zh", "zh-CN" and "cn" fall
        // through to Simplified.
        if (l == "tw" || l.find("hant") != std::string::npos || l.find("-tw") != std::string::npos ||
            l.find("-hk") != std::string::npos || l.find("-mo") != std::string::npos)
            return FontFace::TraditionalChinese;
        return FontFace::SimplifiedChinese;
    }
    return detectFace(text);
}

// Hangul decides at once, but kana and Han are only noted until the end, because a Japanese text
// may begin with Han and show its first kana later.
FontFace FontLibrary::detectFace(const std::string& utf8) {
    bool kana = false, han = false;
    for (char32_t c : TextLayout::decodeUtf8(utf8)) {
        if (TextLayout::isHangul(c)) return FontFace::Korean;
        if (TextLayout::isKana(c))
            kana = true;
        else if (TextLayout::isHan(c))
            han = true;
    }
    if (kana) return FontFace::Japanese;
    if (han) return FontFace::SimplifiedChinese;
    return FontFace::Japanese;
}

const char* FontLibrary::faceName(FontFace face) {
    switch (face) {
        case FontFace::Japanese: return "JP";
        case FontFace::Korean: return "KR";
        case FontFace::SimplifiedChinese: return "SC";
        case FontFace::TraditionalChinese: return "TC";
    }
    return "JP";
}

std::string FontLibrary::fontFile(bool bold) { return fileFor(bold).path; }
bool FontLibrary::hasCollection() { return fileFor(false).collection; }

TTF_Font* FontLibrary::font(FontFace face, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const FontFile& file = fileFor(bold);
    if (file.path.empty()) return nullptr;
    // A failed TTF_Init is not recorded, so the next call tries again.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    // The FontFace values double as indexes into the collection. A fallback file is opened at
    // index 0, so all faces then share one cached font per weight.
    int index = file.collection ? static_cast<int>(face) : 0;
    OpenFont& f = cache().fonts[{index, bold}];
    if (f.failed) return nullptr;
    if (!f.font) {
        f.font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, index);
        if (!f.font) {
            Log::error("Fonts: cannot open " + file.path + " face " + std::to_string(index) + ": " + TTF_GetError());
            f.failed = true;
            return nullptr;
        }
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.size = pixelSize;
    } else if (f.size != pixelSize) {
        // On failure f.size keeps the old value, so the next call for this size tries again.
        if (TTF_SetFontSize(f.font, pixelSize) != 0) return nullptr;
        f.size = pixelSize;
    }
    return f.font;
}

}  // namespace eng
