// The parental gate (a platform stand-in) shows its texts in the contents language, from the
// game's localization terms. Installed when the program starts.
#include "game/services/Localization.h"
#include "platform/ParentalGate.h"

namespace {

const bool kInstalled = [] {
    plat::ParentalGate::setLocalizer({
        [](const std::string& term) { return Kestrova::Util::Localization::GetTermTranslation(term); },
        [] { return Kestrova::Util::Localization::CurrentLanguageCode(); },
    });
    return true;
}();

}  // namespace
