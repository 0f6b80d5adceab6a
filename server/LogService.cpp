// The log server: POST "/q.php" with the body "data=" followed by a JSON object (the body is
// taken as it is: the JSON after "data=" is not form-decoded). Answers 200 "OK" once the request
// is stored; a body of another shape is stored too, with a note, and answered 400.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/Faults.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

class LogService : public Service {
public:
    const char* name() const override { return "log"; }
    std::vector<std::string> paths() const override { return {"/q.php"}; }

    void mount(ServiceContext& ctx) override {
        ctx.server.Post("/q.php", [&ctx](const httplib::Request& req, httplib::Response& res) {
            // A faulty answer is recorded before it is given: a reset or a stall must not leave
            // the record to land after the client has moved on.
            if (Fault f = ctx.faults.get(req.path); f != Fault::None) {
                ctx.store.addReceived("log", req.method, req.path, req.body, std::string("fault: ") + faultName(f));
                ctx.faults.apply(req, res);
                return;
            }
            handle(ctx, req, res);
        });
    }

    static void handle(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
        static const std::string kPrefix = "data=";
        auto bad = [&](const std::string& why) {
            ctx.store.addReceived("log", req.method, req.path, req.body, why);
            res.status = 400;
            res.set_content(why + "\n", "text/plain");
        };
        if (req.body.compare(0, kPrefix.size(), kPrefix) != 0) return bad("not a form body starting with data=");
        nlohmann::ordered_json root = nlohmann::ordered_json::parse(req.body.substr(kPrefix.size()), nullptr, false);
        if (root.is_discarded() || !root.is_object()) return bad("data is not a JSON object");
        const auto log = root.find("log");
        if (log == root.end() || !log->is_array()) return bad("data has no log array");
        int64_t id =
            ctx.store.addReceived("log", req.method, req.path, req.body, std::to_string(log->size()) + " event(s)");
        if (id == 0) {
            res.status = 500;
            res.set_content("store failed\n", "text/plain");
            return;
        }
        for (const auto& entry : *log) {
            std::string event, time;
            if (entry.is_object()) {
                if (auto e = entry.find("event"); e != entry.end() && e->is_string()) event = *e;
                if (auto t = entry.find("time"); t != entry.end() && t->is_string()) time = *t;
            }
            ctx.store.addEvent(id, event, time, entry.dump());
        }
        res.status = 200;
        res.set_content("OK", "text/plain");
    }
};

}  // namespace

std::unique_ptr<Service> makeLogService() { return std::make_unique<LogService>(); }

}  // namespace pps
