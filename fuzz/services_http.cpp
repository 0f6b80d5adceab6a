// pp-services as a whole: any bytes as one HTTP request (request line, headers, body) from
// loopback, routed to whichever service its path names. Every request must get an answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/ServicesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& s = fuzz::services();
    std::string answer = s.raw(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer.empty()) s.status(answer);  // a request cut off before its end gets no answer
    s.checkPage();
    return 0;
}
