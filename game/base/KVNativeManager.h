#pragma once
// Device questions: locale, OS version, other apps. Answers come from the platform's device
// facility (plat::Facilities::device()).
#include <string>

namespace Kestrova::Util {

class KVNativeManager {
public:
    // Upper case ("KR"); may be empty.
    static std::string GetCountryCodeFromNative();
    // Lower case ("ko").
    static std::string GetLanguageCodeFromNative();
    static std::string GetOsVersion();
    // Whether an app answering the URL's scheme is installed (the configured sibling apps).
    static bool DetectAppInstalled(const std::string& urlscheme);
    // Opens the URL (through the link opener's rules); true.
    static bool DetectAppInstalledAndOpen(const std::string& urlscheme);
};

}  // namespace Kestrova::Util
