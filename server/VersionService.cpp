// The version service: the version file per app and device class, at
//   GET /app/version/<app id>_<phone|tablet>   (the production address)
//   GET /version/<app id>_<phone|tablet>       (the test address)
// and the content list it points to, GET /list/<app id>.
//
// The version file served is chosen with POST /_control/version {"case": NAME} (loopback only);
// GET /_control/version lists the cases. The content list's address in the version file names
// the same host the request came to, so the game finds it wherever the services run.
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/ContentService.h"
#include "server/Faults.h"
#include "server/Json.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

// The cases, in the order the page lists them.
const std::vector<std::string>& caseNames() {
    // These strings are matched by name in versionFile and serveVersion, so a rename has to be
    // made there too. A name added here without a branch there serves the plain no_update file.
    static const std::vector<std::string> names = {"no_update",    "notice",         "force_update", "comma_version",
                                                   "invalid_json", "missing_member", "wrong_type",   "empty_list"};
    return names;
}

json appInfo(const std::string& notice, int force, const std::string& version) {
    return json{{"notice", notice}, {"force_update", force}, {"version", version}};
}

// Starts from a complete file and lets the chosen case change one part; no_update has no branch
// and gets it unchanged. invalid_json never comes here, as serveVersion answers it first.
json versionFile(const std::string& which, const std::string& listUrl, const std::string& origin) {
    json root = {{"app_info", appInfo("", 0, "1.0.0")},
                 {"listdata", {{"url", listUrl}}},
                 {"event", eventRecordsFor(origin)},
                 {"notice", ""},
                 {"version", 1}};
    // The text holds a backslash and the letter n, two characters, not a line break.
    if (which == "notice")
        root["app_info"] = appInfo("A new version is ready!\\nUpdate now to get new puzzles.", 0, "99.0.0");
    else if (which == "force_update")
        root["app_info"] = appInfo("Please update Puzzle Parade to keep playing.", 1, "99.0.0");
    else if (which == "comma_version")
        root["app_info"] = appInfo("", 0, "10,2");
    else if (which == "missing_member")
        root.erase("listdata");
    else if (which == "wrong_type")
        root["event"] = "none";
    else if (which == "empty_list")
        root["listdata"]["url"] = listUrl + "?empty=1";
    return root;
}

json contentList(bool empty, const std::string& origin) {
    return json{{"data", {{"album_list", empty ? json::array() : contentAlbums(origin)}}}};
}

class VersionService : public Service {
public:
    const char* name() const override { return "version"; }
    std::vector<std::string> paths() const override { return {"/app/version", "/version", "/list"}; }
    void mount(ServiceContext& ctx) override {
        // The handlers keep references to this service and to ctx, both of which main keeps until
        // the listener thread has joined.
        auto serveVersion = [this, &ctx](const httplib::Request& req, httplib::Response& res) {
            // A true result ends the request here, before anything is recorded.
            if (ctx.faults.apply(req, res)) return;
            // Read once, so the recorded note and the file served name the same case even if a
            // control request changes it meanwhile.
            std::string which = current();
            ctx.store.addReceived("version", req.method, req.path, "", "case: " + which);
            std::string origin = "http://" + req.get_header_value("Host");
            // The id group is greedy, so my_app_phone gives my_app and the list path /list/my_app.
            // The device class is matched but not used, so phone and tablet get the same file.
            std::string app = req.matches.size() > 1 ? std::string(req.matches[1]) : "";
            // The text breaks off inside an object. A json value cannot be dumped as broken JSON,
            // so this answer is a literal.
            if (which == "invalid_json") {
                res.set_content("{\"app_info\": {\"version\": \"2\", ", "application/json");
                return;
            }
            res.set_content(versionFile(which, origin + "/list/" + app, origin).dump(2) + "\n", "application/json");
        };
        ctx.server.Get(R"(/app/version/([A-Za-z0-9_.-]+)_(phone|tablet))", serveVersion);
        ctx.server.Get(R"(/version/([A-Za-z0-9_.-]+)_(phone|tablet))", serveVersion);
        ctx.server.Get(R"(/list/([A-Za-z0-9_.-]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (ctx.faults.apply(req, res)) return;
            // The parameter's presence counts, not its value. The empty_list case adds ?empty=1 to
            // the list address and so leads to an empty album_list.
            bool empty = req.has_param("empty");
            ctx.store.addReceived("version", req.method, req.path, empty ? "empty=1" : "", "content list");
            res.set_content(contentList(empty, "http://" + req.get_header_value("Host")).dump(2) + "\n",
                            "application/json");
        });
        ctx.server.Get("/_control/version", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(json{{"ok", true}, {"case", current()}, {"cases", caseNames()}}.dump() + "\n",
                            "application/json");
        });
        ctx.server.Post("/_control/version", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.remote_addr != "127.0.0.1" && req.remote_addr != "::1") {
                res.status = 403;
                res.set_content("loopback only\n", "text/plain");
                return;
            }
            json body = parseJson(req.body);
            // A JSON body wins over the parameter: ?case=notice with a body naming empty_list
            // selects empty_list. With neither, the name is empty and is refused as unknown.
            std::string which = req.get_param_value("case");
            if (body.is_object() && body.contains("case") && body["case"].is_string()) which = body["case"];
            // Checked before it is stored, so case_ holds a name from the list.
            bool known = std::find(caseNames().begin(), caseNames().end(), which) != caseNames().end();
            if (!known) {
                res.status = 400;
                res.set_content(json{{"ok", false}, {"error", "unknown case"}, {"cases", caseNames()}}.dump() + "\n",
                                "application/json");
                return;
            }
            {
                std::lock_guard lock(mutex_);
                case_ = which;
            }
            res.set_content(json{{"ok", true}, {"case", which}}.dump() + "\n", "application/json");
        });
    }

private:
    // Returns a copy taken under the lock, as requests run on several threads.
    std::string current() {
        std::lock_guard lock(mutex_);
        return case_;
    }
    std::mutex mutex_;
    // Held in memory, not in the store, so a restart goes back to no_update.
    std::string case_ = "no_update";
};

}  // namespace

std::unique_ptr<Service> makeVersionService() { return std::make_unique<VersionService>(); }

}  // namespace pps
