/*
 * Registers the routes through which a person or a script watches and steers the services: JSON
 * endpoints under /_control/, the page at "/" and its script. An access check runs ahead of all
 * routing, so it also covers the routes the services mount themselves. Faults and received
 * requests are held by the shared context, and the page's forms change them through the same JSON
 * endpoints a script would use. The handlers keep references to the context, the access rules and
 * the service list, so all three must outlive the server.
 */
#include "server/Control.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/Access.h"
#include "server/Faults.h"
#include "server/Json.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

// Works in one pass, so the "&" of an entity it has just written is not escaped again: "<a>"
// becomes "&lt;a&gt;". Both kinds of quote are covered, so the result also fits inside an
// attribute value.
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

// A body sent as "data=" + JSON reads best with its JSON indented. Bodies are cut for the page:
// one request may be megabytes, and the page shows hundreds.
std::string shown(const std::string& body) {
    constexpr size_t kShown = 64 * 1024;
    const std::string prefix = "data=";
    // Only the part after "data=" is indented; any other body is shown as it came.
    std::string text =
        body.compare(0, prefix.size(), prefix) == 0 ? prefix + prettyJson(body.substr(prefix.size())) : body;
    // The limit applies to the indented text, while the number printed is the size of the body as
    // received. A body a little under 64 KiB can therefore still be cut once indentation has
    // lengthened it.
    if (text.size() > kShown) text = text.substr(0, kShown) + "\n… (" + std::to_string(body.size()) + " bytes in all)";
    return text;
}

// The page's buttons: JSON to the control endpoint with the token the page carries.
const char* kPageScript = R"JS(
const token = document.querySelector('meta[name="pp-token"]').content;
function control(path, body) {
  return fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json', 'X-PP-Token': token},
                      body: JSON.stringify(body)})
    .then(r => r.json())
    .then(j => { document.getElementById('status').textContent = j.ok ? 'Done.' : (j.error || 'Refused.');
                 if (j.ok) location.reload(); });
}
// Each form of the page names the control path it sends its fields to, as one JSON object: empty
// fields are left out, number fields are sent as numbers, and the button pressed adds its own.
for (const form of document.querySelectorAll('form[data-control]')) {
  form.addEventListener('submit', e => {
    e.preventDefault();
    const body = {};
    for (const field of form.elements) {
      if (!field.name || field.value === '' || field.tagName === 'BUTTON') continue;
      body[field.name] = field.type === 'number' ? Number(field.value) : field.value;
    }
    if (e.submitter && e.submitter.name) body[e.submitter.name] = e.submitter.value;
    control(form.dataset.control, body);
  });
}
document.getElementById('clear').addEventListener('click', () => control('/_control/reset', {}));
document.getElementById('forget').addEventListener('click', () => control('/_control/reset', {store: true}));
)JS";

void answer(httplib::Response& res, int status, const json& j) {
    res.status = status;
    res.set_content(j.dump() + "\n", "application/json");
}

}  // namespace

void mountControl(ServiceContext& ctx, const Access& access, const std::vector<std::unique_ptr<Service>>& services) {
    // Collected once, so services must know their paths before this call. The handlers capture the
    // list by value because this local is gone when they run.
    std::vector<std::string> paths;
    for (auto& s : services)
        for (auto& p : s->paths()) paths.push_back(p);

    // The server has a single slot for this handler: setting another one later would replace the
    // access check.
    ctx.server.set_pre_routing_handler([&access](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (int status = access.check(req, why); status != 0) {
            answer(res, status, {{"ok", false}, {"error", why}});
            // Handled ends the request with the refusal just written; Unhandled lets normal
            // routing go on.
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Choose a fault: {"path": "/q.php", "fault": "500"}. The path is one the page lists (a
    // fault on it covers every request below it) or any exact request path.
    ctx.server.Post("/_control/fault", [&ctx](const httplib::Request& req, httplib::Response& res) {
        std::string path, fault;
        json j = parseJson(req.body);
        // value() with a null default makes a missing member fail the is_string() test instead of
        // throwing. Both texts stay empty unless both members are strings, so half a request is
        // refused below.
        if (j.is_object() && j.value("path", json()).is_string() && j.value("fault", json()).is_string()) {
            path = j["path"];
            fault = j["fault"];
        }
        auto f = faultFromName(fault);
        // The empty test must come before path[0], and `f` is tested here because it is
        // dereferenced below.
        if (path.empty() || path[0] != '/' || !f)
            return answer(res, 400, {{"ok", false}, {"error", "want path and fault"}, {"faults", faultNames()}});
        ctx.faults.set(path, *f);
        answer(res, 200, {{"ok", true}, {"path", path}, {"fault", faultName(*f)}});
    });
    ctx.server.Get("/_control/faults", [&ctx, paths](const httplib::Request&, httplib::Response& res) {
        json f = json::object();
        for (auto& [p, v] : ctx.faults.all()) f[p] = faultName(v);
        answer(res, 200, {{"ok", true}, {"faults", f}, {"names", faultNames()}, {"paths", paths}});
    });
    // Clears every fault; with {"store": true} also forgets everything received.
    ctx.server.Post("/_control/reset", [&ctx](const httplib::Request& req, httplib::Response& res) {
        // Done before the body is read, so an empty or broken body still clears the faults.
        ctx.faults.clear();
        json j = parseJson(req.body);
        // Only the JSON value true counts; 1 or "true" leaves the store as it is.
        if (j.is_object() && j.value("store", json()) == true) ctx.store.clear();
        answer(res, 200, {{"ok", true}});
    });
    // What was received, newest first: ?service=log&limit=50, and &before=ID for the page after.
    ctx.server.Get("/_control/received", [&ctx](const httplib::Request& req, httplib::Response& res) {
        int limit = 1000;
        // Without the parameter the limit is 1000. Otherwise it is held between 1 and 100000:
        // "abc" reads as 0 and becomes 1, and 500000 becomes 100000.
        if (req.has_param("limit"))
            limit = std::max(1, std::min(100000, std::atoi(req.get_param_value("limit").c_str())));
        json rows = json::array();
        // A missing parameter is an empty text, which atoll reads as 0; that is the value passed
        // on when no page position was asked for.
        const int64_t before = std::atoll(req.get_param_value("before").c_str());
        for (auto& r : ctx.store.received(req.get_param_value("service"), limit, before))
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
    ctx.server.Get("/_control/events", [&ctx](const httplib::Request&, httplib::Response& res) {
        json rows = json::array();
        for (auto& e : ctx.store.events()) {
            // The stored record is text; parsing it nests it as JSON rather than as a quoted
            // string.
            json row = {{"id", e.id},
                        {"received", e.receivedId},
                        {"event", e.event},
                        {"time", e.time},
                        {"record", parseJson(e.record)}};
            // Present only when the event has one, so a reader must not count on the member.
            if (!e.logId.empty()) row["log_id"] = e.logId;
            rows.push_back(std::move(row));
        }
        answer(res, 200, {{"ok", true}, {"events", rows}});
    });

    // The script has an address of its own because the page's policy allows scripts from this
    // server but no inline ones. It is not a control path, so it loads without the token, which
    // the script reads from the page's meta tag.
    ctx.server.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPageScript, "text/javascript");
    });
    // The page: the faults, their buttons, and everything received, newest first, kPageRows at a
    // time (&before=ID pages on). Everything from outside is escaped text; no script but the
    // page's own may run.
    ctx.server.Get("/", [&ctx, &access, paths, &services](const httplib::Request& req, httplib::Response& res) {
        constexpr int kPageRows = 200;
        // Escaped once here, then used in the meta tag and in the paging links.
        const std::string token = html(access.token());
        const int64_t before = std::atoll(req.get_param_value("before").c_str());
        std::string page =
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"pp-token\" content=\"" +
            token +
            "\"><title>Puzzle Parade local services</title>"
            "<style>body{font-family:sans-serif;margin:2em;color:#24305e}pre{background:#f4f4f8;padding:.6em;"
            "white-space:pre-wrap;word-break:break-all}td,th{padding:.2em .6em;text-align:left;vertical-align:top}"
            ".note{color:#777}</style><script src=\"/page.js\" defer></script></head><body>"
            "<h1>Puzzle Parade local services</h1>"
            "<p>Everything the game sent, newest first. Nothing here leaves this machine.</p><h2>Faults</h2>"
            "<form id=\"fault\" data-control=\"/_control/fault\"><select name=\"path\">";
        for (auto& p : paths) page += "<option>" + html(p) + "</option>";
        page += "</select> <select name=\"fault\">";
        for (auto& n : faultNames()) page += "<option>" + html(n) + "</option>";
        // The page script finds the buttons and the status text by these ids. Both extra buttons
        // have type "button", so they do not submit the form they stand in.
        page +=
            "</select> <button id=\"set\">Set</button> <button type=\"button\" id=\"clear\">Clear all faults</button> "
            "<button type=\"button\" id=\"forget\">Forget everything received</button> <span id=\"status\"></span>"
            "</form><table id=\"faults\">";
        // Shows the listed paths only; a fault set on some other exact path appears in
        // /_control/faults.
        for (auto& p : paths) page += "<tr><td>" + html(p) + "</td><td>" + faultName(ctx.faults.get(p)) + "</td></tr>";
        page += "</table>";
        // Sections are inserted as finished HTML, so each service has to escape its own values.
        for (auto& s : services) page += s->pageSection(ctx);
        const int64_t total = ctx.store.receivedCount();
        page += "<h2>Received</h2><p class=\"note\">" + std::to_string(total) + " request(s) in all.</p>";
        auto rows = ctx.store.received("", kPageRows, before);
        if (rows.empty()) page += "<p class=\"note\">Nothing yet.</p>";
        // Each body is cut first and escaped afterwards; the other way round, the cut could fall
        // in the middle of an entity such as "&amp;".
        for (auto& r : rows)
            page += "<div class=\"row\"><h3>" + html(r.at) + " UTC &middot; " + html(r.service) + " &middot; " +
                    html(r.method) + " " + html(r.path) + " <span class=\"note\">" + html(r.note) +
                    "</span></h3><pre>" + html(shown(r.body)) + "</pre></div>";
        page += "<p>";
        // A plain link cannot send the X-PP-Token header, so the token travels in the address.
        if (before > 0) page += "<a id=\"newest\" href=\"/?token=" + token + "\">Newest</a> ";
        // A short page means there is nothing older, and the size test also keeps back() off an
        // empty list. With 200 rows ending at id 801 the link asks for before=801; ending at id 1
        // there is no link.
        if (rows.size() == size_t(kPageRows) && rows.back().id > 1)
            page += "<a id=\"older\" href=\"/?token=" + token + "&amp;before=" + std::to_string(rows.back().id) +
                    "\">Older</a>";
        page += "</p></body></html>\n";
        // form-action 'none' blocks ordinary form submission, so the forms work only through the
        // script's fetch, which connect-src 'self' permits. The inline style block needs
        // 'unsafe-inline'.
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; connect-src 'self'; style-src 'unsafe-inline'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        // The page's own address may carry the token as a query parameter; this keeps the browser
        // from passing that address on as a referrer.
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(page, "text/html; charset=utf-8");
    });
}

}  // namespace pps
