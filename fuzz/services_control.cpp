// pp-services's control endpoints (faults, reset, what was received, the version file, event
// popups, content packs, remote values, push messages): the first byte picks one, the rest is its
// JSON body or query, sent with the token. Faults chosen are cleared after each input, so none
// can stall the run.
#include <cstddef>
#include <cstdint>

#include "fuzz/ServicesFuzz.h"

namespace {

const fuzz::Endpoint kEndpoints[] = {
    {"POST", "/_control/fault"},      {"POST", "/_control/reset"},       {"POST", "/_control/version"},
    {"POST", "/_control/eventpopup"}, {"POST", "/_control/content"},     {"POST", "/_control/remote-config"},
    {"POST", "/_control/push"},       {"POST", "/_control/topic-fault"}, {"GET", "/_control/received?"},
    {"GET", "/_control/events?"},     {"GET", "/_control/faults?"},      {"GET", "/?"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::sendPicked(kEndpoints, data, size, true);
    fuzz::services().faults().clear();
    fuzz::services().checkPage();
    return 0;
}
