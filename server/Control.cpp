#include "server/Control.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/Faults.h"
#include "server/Json.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

std::string html(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string htmlEscape(const std::string& s) { return html(s); }

namespace {

// A body sent as "data=" + JSON reads best with its JSON indented.
std::string pretty(const std::string& body) {
    const std::string prefix = "data=";
    if (body.compare(0, prefix.size(), prefix) == 0) {
        json j = json::parse(body.substr(prefix.size()), nullptr, false);
        if (!j.is_discarded()) return prefix + j.dump(2);
    }
    return body;
}

bool fromLoopback(const httplib::Request& req, httplib::Response& res) {
    if (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1") return true;
    res.status = 403;
    res.set_content("loopback only\n", "text/plain");
    return false;
}

void answer(httplib::Response& res, int status, const json& j) {
    res.status = status;
    res.set_content(j.dump() + "\n", "application/json");
}

}  // namespace

void mountControl(ServiceContext& ctx, const std::vector<std::unique_ptr<Service>>& services) {
    std::vector<std::string> paths;
    for (auto& s : services)
        for (auto& p : s->paths()) paths.push_back(p);

    // Choose a fault: JSON {"path": "/q.php", "fault": "500"} or the same as form fields.
    ctx.server.Post("/_control/fault", [&ctx, paths](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        std::string path, fault;
        if (req.has_param("path")) {
            path = req.get_param_value("path");
            fault = req.get_param_value("fault");
        } else {
            json j = json::parse(req.body, nullptr, false);
            if (j.is_object() && j.value("path", json()).is_string() && j.value("fault", json()).is_string()) {
                path = j["path"];
                fault = j["fault"];
            }
        }
        auto f = faultFromName(fault);
        if (path.empty() || !f)
            return answer(res, 400, {{"ok", false}, {"error", "want path and fault"}, {"faults", faultNames()}});
        ctx.faults.set(path, *f);
        if (req.has_param("path")) {  // from the root page's form
            res.set_redirect("/");
            return;
        }
        answer(res, 200, {{"ok", true}, {"path", path}, {"fault", faultName(*f)}});
    });
    ctx.server.Get("/_control/faults", [&ctx, paths](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        json f = json::object();
        for (auto& [p, v] : ctx.faults.all()) f[p] = faultName(v);
        answer(res, 200, {{"ok", true}, {"faults", f}, {"names", faultNames()}, {"paths", paths}});
    });
    // Clears every fault; with {"store": true} also forgets everything received.
    ctx.server.Post("/_control/reset", [&ctx](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        ctx.faults.clear();
        json j = json::parse(req.body, nullptr, false);
        if (j.is_object() && j.value("store", false)) ctx.store.clear();
        answer(res, 200, {{"ok", true}});
    });
    // What was received, newest first: ?service=log&limit=50.
    ctx.server.Get("/_control/received", [&ctx](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        int limit = 1000;
        if (req.has_param("limit"))
            limit = std::max(1, std::min(100000, std::atoi(req.get_param_value("limit").c_str())));
        json rows = json::array();
        for (auto& r : ctx.store.received(req.get_param_value("service"), limit))
            rows.push_back({{"id", r.id},
                            {"at", r.at},
                            {"service", r.service},
                            {"method", r.method},
                            {"path", r.path},
                            {"body", r.body},
                            {"note", r.note}});
        answer(res, 200, {{"ok", true}, {"received", rows}});
    });
    // Every event the log service stored, in the order it received them.
    ctx.server.Get("/_control/events", [&ctx](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        json rows = json::array();
        for (auto& e : ctx.store.events()) {
            json row = {{"id", e.id},
                        {"received", e.receivedId},
                        {"event", e.event},
                        {"time", e.time},
                        {"record", parseJson(e.record)}};
            if (!e.eventId.empty()) row["event_id"] = e.eventId;
            rows.push_back(std::move(row));
        }
        answer(res, 200, {{"ok", true}, {"events", rows}});
    });

    ctx.server.Get("/", [&ctx, paths, &services](const httplib::Request& req, httplib::Response& res) {
        if (!fromLoopback(req, res)) return;
        std::string page =
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Puzzle Parade local services</title>"
            "<style>body{font-family:sans-serif;margin:2em;color:#24305e}pre{background:#f4f4f8;padding:.6em;"
            "white-space:pre-wrap;word-break:break-all}td,th{padding:.2em .6em;text-align:left;vertical-align:top}"
            ".note{color:#777}</style></head><body><h1>Puzzle Parade local services</h1>"
            "<p>Everything the game sent, newest first. Nothing here leaves this machine.</p><h2>Faults</h2>"
            "<form method=\"post\" action=\"/_control/fault\"><select name=\"path\">";
        for (auto& p : paths) page += "<option>" + html(p) + "</option>";
        page += "</select> <select name=\"fault\">";
        for (auto& n : faultNames()) page += "<option>" + html(n) + "</option>";
        page += "</select> <button>Set</button></form><table>";
        for (auto& p : paths) page += "<tr><td>" + html(p) + "</td><td>" + faultName(ctx.faults.get(p)) + "</td></tr>";
        page += "</table>";
        for (auto& s : services) page += s->pageSection(ctx);
        page += "<h2>Received</h2>";
        auto rows = ctx.store.received("", 200);
        if (rows.empty()) page += "<p class=\"note\">Nothing yet.</p>";
        for (auto& r : rows)
            page += "<h3>" + html(r.at) + " UTC &middot; " + html(r.service) + " &middot; " + html(r.method) + " " +
                    html(r.path) + " <span class=\"note\">" + html(r.note) + "</span></h3><pre>" +
                    html(pretty(r.body)) + "</pre>";
        page += "</body></html>\n";
        res.set_content(page, "text/html; charset=utf-8");
    });
}

}  // namespace pps
