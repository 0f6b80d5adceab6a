#include "platform/AccountService.h"

#include <utility>

#include "platform/ParentalGate.h"

namespace plat {

void AccountService::ParentalGate(std::function<void(GateResult)> callback) {
    plat::ParentalGate::open([cb = std::move(callback)](bool passed) {
        if (cb) cb(GateResult{passed});
    });
}

bool AccountService::IsSignedIn() { return false; }

}  // namespace plat
