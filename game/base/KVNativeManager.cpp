/*
 * Forwards device questions to the platform layer and keeps no state of its own.
 */
#include "game/base/KVNativeManager.h"

#include "platform/Device.h"
#include "platform/Facilities.h"
#include "platform/UrlOpener.h"

namespace Kestrova::Util {

std::string KVNativeManager::GetCountryCodeFromNative() { return plat::Device::countryCode(); }

std::string KVNativeManager::GetLanguageCodeFromNative() { return plat::Device::languageCode(); }

std::string KVNativeManager::GetOsVersion() { return plat::Facilities::device().osVersion(); }

bool KVNativeManager::DetectAppInstalled(const std::string& urlscheme) {
    return plat::Facilities::device().isAppInstalled(urlscheme);
}

// The result is true whatever becomes of the open request, so callers cannot use it to learn
// whether an app was installed or opened.
bool KVNativeManager::DetectAppInstalledAndOpen(const std::string& urlscheme) {
    plat::UrlOpener::open(urlscheme);
    return true;
}

}  // namespace Kestrova::Util
