#pragma once
// The two answers the app takes from the outside account service of a phone: a parental gate
// before anything meant for adults, and whether a user is signed in. The desktop has no such
// service: the gate is our own adult check (ParentalGate.h) and nobody is ever signed in.
#include <functional>

namespace plat {

struct GateResult {
    bool result = false;  // true only when the adult check was passed
};

class AccountService {
public:
    // Shows the adult check; `callback` receives the answer later, on the main thread (false also
    // when the user gave up). A null callback is allowed (the answer is dropped).
    static void ParentalGate(std::function<void(GateResult)> callback);
    // Answered at once.
    static bool IsSignedIn();
};

}  // namespace plat
