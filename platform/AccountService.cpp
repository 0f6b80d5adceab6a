/*
 * Passes both questions on to the account facility, wrapping the gate's bool in a GateResult for
 * the callback.
 */
#include "platform/AccountService.h"

#include <utility>

#include "platform/Facilities.h"

namespace plat {

void AccountService::ParentalGate(std::function<void(GateResult)> callback) {
    Facilities::account().parentalGate([cb = std::move(callback)](bool passed) {
        if (cb) cb(GateResult{passed});
    });
}

bool AccountService::IsSignedIn() { return Facilities::account().isSignedIn(); }

}  // namespace plat
