// The log server: POST "/q.php" with the body "data=" followed by a JSON object (the body is
// taken as it is: the JSON after "data=" is not form-decoded). Answers 200 "OK" once the request
// is stored; a body of another shape is stored too, with a note, and answered 400.
//
// The body is read here rather than by the HTTP library, which would refuse a form body past a
// few kilobytes: a log of many events is one form body up to the services' payload cap. Each
// request is stored in one transaction, and an entry carrying a string "log_id" (an id its device
// made for the event) is stored once with the same record, so a resend after a lost answer never counts it twice.
#include <httplib.h>

#include "server/Faults.h"
#include "server/Json.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

class LogService : public Service {
public:
    const char* name() const override { return "log"; }
    std::vector<std::string> paths() const override { return {"/q.php"}; }

    void mount(ServiceContext& ctx) override {
        ctx.server.Post(
            "/q.php", [&ctx](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
                std::string body;
                if (!read([&body](const char* data, size_t n) {
                        body.append(data, n);
                        return true;
                    })) {
                    res.status = 400;
                    return;
                }
                // A faulty answer is recorded before it is given: a reset or a stall must not leave
                // the record to land after the client has moved on.
                if (Fault f = ctx.faults.get(req.path); f != Fault::None) {
                    ctx.store.addReceived("log", req.method, req.path, body, std::string("fault: ") + faultName(f));
                    ctx.faults.apply(req, res);
                    return;
                }
                handle(ctx, req, body, res);
            });
    }

    static void handle(ServiceContext& ctx, const httplib::Request& req, const std::string& body,
                       httplib::Response& res) {
        static const std::string kPrefix = "data=";
        auto bad = [&](const std::string& why) {
            ctx.store.addReceived("log", req.method, req.path, body, why);
            res.status = 400;
            res.set_content(why + "\n", "text/plain");
        };
        if (body.compare(0, kPrefix.size(), kPrefix) != 0) return bad("not a form body starting with data=");
        nlohmann::ordered_json root = parseJson(std::string_view(body).substr(kPrefix.size()));
        if (root.is_discarded() || !root.is_object()) return bad("data is not a JSON object");
        const auto log = root.find("log");
        if (log == root.end() || !log->is_array()) return bad("data has no log array");
        std::vector<EventRow> events;
        events.reserve(log->size());
        for (const auto& entry : *log) {
            EventRow row;
            if (entry.is_object()) {
                if (auto e = entry.find("event"); e != entry.end() && e->is_string()) row.event = *e;
                if (auto t = entry.find("time"); t != entry.end() && t->is_string()) row.time = *t;
                if (auto i = entry.find("log_id"); i != entry.end() && i->is_string()) row.logId = *i;
            }
            row.record = entry.dump();
            events.push_back(std::move(row));
        }
        LogStored stored =
            ctx.store.addLog(req.method, req.path, body, std::to_string(log->size()) + " event(s)", events);
        if (stored.receivedId == 0) {
            res.status = 500;
            res.set_content("store failed\n", "text/plain");
            return;
        }
        res.status = 200;
        res.set_content("OK", "text/plain");
    }
};

}  // namespace

std::unique_ptr<Service> makeLogService() { return std::make_unique<LogService>(); }

}  // namespace pps
