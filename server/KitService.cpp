// The hosted kit's endpoints: analytics events and screen views, remote configuration, crash
// reports, push tokens, topic subscriptions, test messages, and the push server's registration
// path. JSON in, JSON out; every endpoint honours the faults. See docs/hosted-kit.md.
#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "server/Faults.h"
#include "server/Json.h"
#include "server/Service.h"
#include "server/Store.h"

namespace pps {

namespace {

using json = nlohmann::ordered_json;

// Namespaces in the store. Remote values map key to text, and tokens map token to the install they
// were issued to. Subscriptions live in a further namespace for each token, "topics/" followed by
// the token.
constexpr const char* kRemoteNs = "remote-config";
constexpr const char* kTokenNs = "push-token";
constexpr size_t kMaxQueued = 100;

// Makes 40 hex digits, 160 bits. The generator is shared by all worker threads and changes with
// each draw, so the lock covers the whole loop. A draw of 26 gives 26 % 16 = 10, the digit "a".
std::string randomToken() {
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(m);
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 40; ++i) t += hex[rng() % 16];
    return t;
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

class KitService : public Service {
public:
    const char* name() const override { return "kit"; }
    std::vector<std::string> paths() const override {
        // The last entry stands for the pattern route mounted below, where the first path segment
        // is free. The /_control routes are mounted too but not listed here.
        return {"/kit/analytics",       "/kit/remote-config",      "/kit/crash",       "/kit/messaging/token",
                "/kit/messaging/topic", "/kit/messaging/messages", "/{app}/subscribe/"};
    }

    // The handlers keep references to ctx, and some keep `this`, so both must outlive the server's
    // last request. Service handlers ask faulted first, before reading the body's JSON, so a
    // chosen fault also hides validation errors.
    void mount(ServiceContext& ctx) override {
        auto& srv = ctx.server;
        srv.Post("/kit/analytics", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "analytics", req, res)) return;
            json j = parseJson(req.body);
            // For anything but an object, discarded text included, both lookups become j.end(), so
            // the single check below covers bad JSON, a wrong type and a missing name. params may
            // be absent, but when present must be an array.
            auto name = j.is_object() ? j.find("name") : j.end();
            auto params = j.is_object() ? j.find("params") : j.end();
            if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
                (params != j.end() && !params->is_array()))
                return bad(ctx, "analytics", req, res, "want {\"name\": text, \"params\": [...]}");
            std::string note = name->get<std::string>();
            // Puts the screen into the note: a screen_view whose screen_name is "Home" is noted as
            // "screen_view: Home". A value that is not a string is appended as its JSON text.
            if (note == "screen_view" && params != j.end())
                for (auto& p : *params)
                    if (p.is_object() && p.value("name", "") == "screen_name" && p.contains("value"))
                        note += ": " + (p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump());
            ctx.store.addReceived("analytics", req.method, req.path, req.body, note);
            answer(res, 200, {{"ok", true}});
        });
        srv.Get("/kit/remote-config", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "remote-config", req, res)) return;
            // Starts as an object so that an empty configuration is answered as {} rather than
            // null.
            json values = json::object();
            for (auto& [k, v] : ctx.store.values(kRemoteNs)) values[k] = v;
            ctx.store.addReceived("remote-config", req.method, req.path, "",
                                  std::to_string(values.size()) + " value(s)");
            answer(res, 200, {{"values", values}});
        });
        srv.Post("/kit/crash", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "crash", req, res)) return;
            json j = parseJson(req.body);
            if (!j.is_object() || !j.contains("message") || !j["message"].is_string())
                return bad(ctx, "crash", req, res, "want {\"message\": text, \"fatal\": bool}");
            ctx.store.addReceived("crash", req.method, req.path, req.body,
                                  j.value("fatal", false) ? "fatal" : "non-fatal");
            answer(res, 200, {{"ok", true}});
        });
        srv.Post("/kit/messaging/token", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "push", req, res)) return;
            json j = parseJson(req.body);
            std::string install = j.is_object() ? j.value("install", "") : "";
            // A token this install already holds is handed back, so its topics stay with it.
            std::string held = j.is_object() && j.contains("token") && j["token"].is_string() ? j["token"] : "";
            bool known = false;
            // Both halves must match: a token held by another install, or one the store does not
            // know, gets a fresh token instead of being taken over.
            for (auto& [t, who] : ctx.store.values(kTokenNs)) known = known || (t == held && who == install);
            std::string token = known ? held : randomToken();
            ctx.store.setValue(kTokenNs, token, install);
            ctx.store.addReceived("push", req.method, req.path, install, known ? "token renewed" : "token issued");
            answer(res, 200, {{"token", token}});
        });
        srv.Post("/kit/messaging/topic", [this, &ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "push", req, res)) return;
            json j = parseJson(req.body);
            if (!j.is_object() || !j.contains("token") || !j["token"].is_string() || !j.contains("topic") ||
                !j["topic"].is_string() || !j.contains("subscribe") || !j["subscribe"].is_boolean())
                return bad(ctx, "push", req, res, "want {\"token\", \"topic\", \"subscribe\"}");
            std::string token = j["token"], topic = j["topic"];
            // Checked before anything is written, so no topics are stored under a token that was
            // not issued here.
            if (!knownToken(ctx, token)) return bad(ctx, "push", req, res, "unknown token");
            bool on = j["subscribe"];
            // The test refusal applies to subscribing alone; unsubscribing from the failing topic
            // still goes through. failTopic takes mutex_ itself, so it must not be called with
            // that lock held.
            if (on && failTopic(topic)) {
                ctx.store.addReceived("push", req.method, req.path, req.body, "subscription refused (test)");
                return answer(res, 409, {{"ok", false}, {"error", "subscription refused"}});
            }
            // The key's presence marks a subscription; the readers below ignore the "1".
            // Unsubscribing passes no value in its place.
            ctx.store.setValue("topics/" + token, topic, on ? std::optional<std::string>("1") : std::nullopt);
            ctx.store.addReceived("push", req.method, req.path, req.body, (on ? "subscribe " : "unsubscribe ") + topic);
            answer(res, 200, {{"ok", true}});
        });
        srv.Get("/kit/messaging/messages", [this, &ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "push", req, res)) return;
            std::string token = req.get_param_value("token");
            json list = json::array();
            // Held from lookup to erase, so a message pushed meanwhile lands either in this answer
            // or in a new queue, and two polls cannot both take the same one.
            std::lock_guard lock(mutex_);
            if (auto it = queued_.find(token); it != queued_.end()) {
                for (auto& m : it->second) list.push_back(m);
                // Fetching drains the queue: a second request straight after gets an empty list,
                // as does a token nobody has sent to.
                queued_.erase(it);
            }
            answer(res, 200, {{"messages", list}});
        });
        srv.Post(R"(/([A-Za-z0-9_.\-]+)/subscribe/)", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (faulted(ctx, "push-server", req, res)) return;
            json j = parseJson(req.body);
            if (!j.is_object()) return bad(ctx, "push-server", req, res, "not a JSON object");
            ctx.store.addReceived("push-server", req.method, req.path, req.body,
                                  "registration of " + req.matches[1].str());
            answer(res, 200, {{"ok", true}});
        });

        // Control: the remote values, test messages and a topic that refuses subscriptions.
        srv.Post("/_control/remote-config", [&ctx](const httplib::Request& req, httplib::Response& res) {
            // Control handlers check the caller's address and skip faulted, so a fault set on a
            // path cannot block the controls here.
            if (!loopback(req, res)) return;
            std::string key;
            std::optional<std::string> value;
            json j = parseJson(req.body);
            if (j.is_object() && j.contains("key") && j["key"].is_string()) key = j["key"];
            // The value stays unset when it is missing, null, or sent along with a "delete"
            // member, and unset is what removes the key. Other types are stored as JSON text, so
            // true becomes "true" and 3 becomes "3".
            if (j.is_object() && j.contains("value") && !j["value"].is_null() && !j.contains("delete"))
                value = j["value"].is_string() ? j["value"].get<std::string>() : j["value"].dump();
            // Lengths are in bytes: a key of 200 is accepted, one of 201 gets 400, as does a
            // missing or non-string key.
            if (key.empty() || key.size() > 200) return answer(res, 400, {{"ok", false}, {"error", "want a key"}});
            ctx.store.setValue(kRemoteNs, key, value);
            answer(res, 200, {{"ok", true}});
        });
        srv.Post("/_control/push", [this, &ctx](const httplib::Request& req, httplib::Response& res) {
            if (!loopback(req, res)) return;
            json j = parseJson(req.body);
            if (!j.is_object()) return answer(res, 400, {{"ok", false}, {"error", "want a JSON object"}});
            std::string topic = j.value("topic", ""), token = j.value("token", "");
            std::string from = j.value("from", "");
            // Without an explicit sender the message appears to come from its topic: topic "news"
            // gives "/topics/news".
            json message = {{"from", from.empty() ? "/topics/" + topic : from},
                            {"data", j.value("data", json::object())}};
            if (j.contains("text") && j["text"].is_string()) message["data"]["text"] = j["text"];
            int reached = 0;
            // Covers the whole delivery loop, so a poll sees this message in all the queues it
            // reaches or in none of them.
            std::lock_guard lock(mutex_);
            for (auto& [t, install] : ctx.store.values(kTokenNs)) {
                // Token and topic widen the target rather than narrow it: a token is reached if it
                // is the one named or if it holds the topic. One matching both ways still gets a
                // single copy and counts once in reached.
                bool hit = !token.empty() ? t == token : false;
                if (!topic.empty())
                    for (auto& [held, on] : ctx.store.values("topics/" + t))
                        if (held == topic) hit = true;
                if (!hit) continue;
                auto& q = queued_[t];
                // Drops the oldest message to make room, so a token that is not polled keeps its
                // latest 100: the 101st message pushes out the first.
                if (q.size() >= kMaxQueued) q.pop_front();
                q.push_back(message);
                ++reached;
            }
            ctx.store.addReceived("push", req.method, req.path, j.dump(), "test message to " + std::to_string(reached));
            answer(res, 200, {{"ok", true}, {"reached", reached}});
        });
        srv.Post("/_control/topic-fault", [this](const httplib::Request& req, httplib::Response& res) {
            if (!loopback(req, res)) return;
            json j = parseJson(req.body);
            std::lock_guard lock(mutex_);
            // One topic fails at a time: a new name replaces the last, and an empty or missing
            // one, or a body that is not an object, ends the refusals.
            failing_ = j.is_object() ? j.value("topic", "") : "";
            answer(res, 200, {{"ok", true}});
        });
        srv.Get("/_control/topics", [&ctx](const httplib::Request& req, httplib::Response& res) {
            if (!loopback(req, res)) return;
            json out = json::object();
            // Goes by issued tokens, so a token without subscriptions still appears, with an empty
            // list.
            for (auto& [t, install] : ctx.store.values(kTokenNs)) {
                json list = json::array();
                for (auto& [topic, on] : ctx.store.values("topics/" + t)) list.push_back(topic);
                out[t] = list;
            }
            answer(res, 200, {{"ok", true}, {"tokens", out}});
        });
    }

    std::string pageSection(ServiceContext& ctx) const override {
        std::string page = "<h2>Remote configuration</h2><table>";
        // Keys and values come from requests, so both are escaped before they enter the page.
        for (auto& [k, v] : ctx.store.values(kRemoteNs))
            page += "<tr><td>" + htmlEscape(k) + "</td><td>" + htmlEscape(v) + "</td></tr>";
        page +=
            "</table><form data-control=\"/_control/remote-config\">"
            "<input name=\"key\" placeholder=\"business_show\"> <input name=\"value\" placeholder=\"true\"> "
            "<button>Set</button> <button name=\"delete\" value=\"1\">Delete</button></form>"
            "<h2>Push test message</h2><form data-control=\"/_control/push\">"
            "<input name=\"topic\" placeholder=\"kv_lang_en\"> <input name=\"text\" placeholder=\"Hello\"> "
            "<button>Send</button></form>";
        return page;
    }

private:
    // Returns true when a fault is chosen for the path; the handler must then return without
    // touching res. The request is recorded before apply because a stall can hold apply for a long
    // time, and the record should not wait for that.
    static bool faulted(ServiceContext& ctx, const char* service, const httplib::Request& req, httplib::Response& res) {
        Fault f = ctx.faults.get(req.path);
        if (f == Fault::None) return false;
        ctx.store.addReceived(service, req.method, req.path, req.body, std::string("fault: ") + faultName(f));
        ctx.faults.apply(req, res);
        return true;
    }
    // Records the refused request with the reason as its note and sends the same reason to the
    // client with status 400, so the log and the answer agree.
    static void bad(ServiceContext& ctx, const char* service, const httplib::Request& req, httplib::Response& res,
                    const std::string& why) {
        ctx.store.addReceived(service, req.method, req.path, req.body, why);
        answer(res, 400, {{"ok", false}, {"error", why}});
    }
    // Compares exact text, so other spellings of a loopback address get 403. On false the answer
    // is already written and the caller just returns. Requests through HttpServer::serveRaw pass,
    // since their stream reports 127.0.0.1.
    static bool loopback(const httplib::Request& req, httplib::Response& res) {
        if (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1") return true;
        answer(res, 403, {{"ok", false}, {"error", "loopback only"}});
        return false;
    }
    // Reads the tokens from the store on each call, so it sees one issued a moment ago by another
    // worker.
    static bool knownToken(ServiceContext& ctx, const std::string& token) {
        for (auto& [t, install] : ctx.store.values(kTokenNs))
            if (t == token) return true;
        return false;
    }
    bool failTopic(const std::string& topic) {
        std::lock_guard lock(mutex_);
        return !failing_.empty() && failing_ == topic;
    }

    // Guards queued_ and failing_, which handlers on different worker threads share.
    std::mutex mutex_;
    // Waiting messages by token, in memory alone, so they end with the service. A queue appears
    // with the first message and is erased when fetched.
    std::map<std::string, std::deque<json>> queued_;
    std::string failing_;
};

}  // namespace

std::unique_ptr<Service> makeKitService() { return std::make_unique<KitService>(); }

}  // namespace pps
