/*
 * Runs the photo import from the command line: each path goes through one shared PhotoStore, and
 * its result becomes one printed line, worded by errorText() where the store refused the file.
 */
#include "game/photos/PhotoCommands.h"

#include "game/photos/PhotoStore.h"
#include "game/services/Localization.h"
#include "platform/Device.h"

namespace game::photos {

std::string errorText(PhotoError e, std::optional<plat::SystemLanguage> language) {
    std::string key = std::string("photos_error_") + errorName(e);
    std::string t = language ? Kestrova::Util::Localization::GetTermTranslation(key, *language)
                             : Kestrova::Util::Localization::GetTermTranslation(key);
    // A term without a translation comes back empty; the short name, such as too_small, is then
    // shown instead of a blank.
    return t.empty() ? errorName(e) : t;
}

int addPhotosCommand(const std::vector<std::string>& files, std::FILE* out) {
    PhotoStore store;
    int failed = 0;
    const plat::SystemLanguage lang = plat::Device::language();
    for (const std::string& f : files) {
        AddResult r = store.addFile(f);
        std::string line;
        if (r.error == PhotoError::None) {
            line = Kestrova::Util::Localization::GetTermTranslation("photos_added", lang) + " (" + r.id + ")";
        } else {
            // A refusal is only counted, so the files after it are still tried.
            ++failed;
            line = errorText(r.error, lang);
        }
        std::fprintf(out, "%s: %s\n", f.c_str(), line.c_str());
    }
    return failed ? 1 : 0;
}

}  // namespace game::photos
