#pragma once
// Native dialogs and toasts. Toasts are drawn by the platform layer above everything.
#include <string>

namespace Kestrova::Util {

class KVNativePopupController {
public:
    static void ShowToast(const std::string& msg, bool isLong);
};

}  // namespace Kestrova::Util
