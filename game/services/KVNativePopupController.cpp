#include "game/services/KVNativePopupController.h"

#include "platform/Toast.h"

namespace Kestrova::Util {

void KVNativePopupController::ShowToast(const std::string& msg, bool isLong) { plat::Toast::show(msg, isLong); }

}  // namespace Kestrova::Util
