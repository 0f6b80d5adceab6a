// The automation request parser: any line is answered with one JSON object, never a crash.
// Requests that would run long (many frames) or end the run are cut down before they are served.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/automation/Automation.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& engine = fuzz::engine(0);
    eng::Automation* channel = engine.automation();
    if (!channel) std::abort();
    std::string line(reinterpret_cast<const char*>(data), size);
    nlohmann::json req = nlohmann::json::parse(line, nullptr, false);
    if (req.is_object()) {
        auto cmd = req.find("cmd");
        if (cmd != req.end() && *cmd == "quit") return 0;
        auto frames = req.find("frames");
        bool spans = cmd != req.end() && (*cmd == "wait" || *cmd == "step" || *cmd == "drag");
        if ((frames != req.end() && frames->is_number() && frames->get<double>() > 8 && frames->get<double>() <= 1e5) ||
            (spans && frames == req.end())) {
            req["frames"] = 2;
            line = req.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    std::string answer = channel->serveNow(line);
    nlohmann::json a = nlohmann::json::parse(answer, nullptr, false);
    if (!a.is_object() || !a.contains("ok")) std::abort();  // every request gets one answer object
    return 0;
}
