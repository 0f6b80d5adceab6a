#include "game/photos/PhotoLibs.h"

namespace game::photos {

namespace {
// The sonames are those of the libraries the build found (CMakeLists.txt reads them).
template <class Table>
eng::LibraryGroup<Table>& group(const char* what, std::vector<eng::SharedLibraries::Library> libs,
                                void (*resolve)(Table&, eng::LibrarySymbols&), void (*onOpen)(const Table&) = nullptr) {
    // Never destroyed: an import may still let its lease go while the process exits.
    static auto* g = new eng::LibraryGroup<Table>(what, std::move(libs), resolve, onOpen);
    return *g;
}
}  // namespace

eng::LibraryGroup<HeifLib>& heifLib() {
    return group<HeifLib>("Reading HEIC photos", {{"heif", PP_SONAME_HEIF}},
                          [](HeifLib& t, eng::LibrarySymbols& s) { PP_HEIF_FUNCTIONS(ENG_LIB_RESOLVE) });
}

eng::LibraryGroup<WebpLib>& webpLib() {
    return group<WebpLib>("Reading WebP photos", {{"webp", PP_SONAME_WEBP}, {"demux", PP_SONAME_WEBPDEMUX}},
                          [](WebpLib& t, eng::LibrarySymbols& s) { PP_WEBP_FUNCTIONS(ENG_LIB_RESOLVE) });
}

eng::LibraryGroup<ExifLib>& exifLib() {
    return group<ExifLib>("Reading photo orientation", {{"exif", PP_SONAME_EXIF}},
                          [](ExifLib& t, eng::LibrarySymbols& s) { PP_EXIF_FUNCTIONS(ENG_LIB_RESOLVE) });
}

eng::LibraryGroup<LcmsLib>& lcmsLib() {
    return group<LcmsLib>(
        "Converting photo colours", {{"lcms", PP_SONAME_LCMS2}},
        [](LcmsLib& t, eng::LibrarySymbols& s) { PP_LCMS_FUNCTIONS(ENG_LIB_RESOLVE) },
        // A profile that cannot be read is taken as sRGB without a word on stderr.
        [](const LcmsLib& t) { t.cmsSetLogErrorHandler(nullptr); });
}

bool photoLibrariesLeased() {
    return heifLib().leased() || webpLib().leased() || exifLib().leased() || lcmsLib().leased();
}

}  // namespace game::photos
