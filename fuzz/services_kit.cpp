// pp-services's hosted kit: the first byte picks one of its endpoints, the rest is the request's
// JSON body (or its query, for the GETs); then the page, which must show whatever was stored.
#include <cstddef>
#include <cstdint>

#include "fuzz/ServicesFuzz.h"

namespace {

const fuzz::Endpoint kEndpoints[] = {
    {"POST", "/kit/analytics"},       {"POST", "/kit/crash"},          {"POST", "/kit/messaging/token"},
    {"POST", "/kit/messaging/topic"}, {"POST", "/org.app/subscribe/"}, {"GET", "/kit/messaging/messages?token="},
    {"GET", "/kit/remote-config?"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::sendPicked(kEndpoints, data, size, false);
    fuzz::services().checkPage();
    return 0;
}
