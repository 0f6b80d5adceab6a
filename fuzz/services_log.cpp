// pp-services's log service: any bytes as the body of POST /q.php (the game's event log, "data="
// and a JSON object), stored or refused; then the page, which must show whatever was stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/ServicesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& s = fuzz::services();
    std::string_view body(reinterpret_cast<const char*>(data), size);
    int status = s.status(s.request("POST", "/q.php", "application/x-www-form-urlencoded", body));
    if (status != 200 && status != 400) std::abort();
    s.checkPage();
    return 0;
}
