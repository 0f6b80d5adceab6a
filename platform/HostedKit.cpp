/*
 * Implements the hosted kit for the desktop as JSON requests over HTTP, and holds the kit in use.
 * Calls start a request and park it with its callback in pending_; pump() later finds the finished
 * ones and runs their callbacks, so nothing is answered unless pump() keeps being called.
 * Analytics pass through a queue that sends one event at a time, and message polling starts once a
 * push token is known. The activated remote values and the token are kept in the preferences, so
 * they outlast the kit object.
 */
#include "platform/HostedKit.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/Preferences.h"
#include "engine/net/WebRequest.h"

namespace plat {

namespace {

using json = nlohmann::json;

// Builds an object keyed by parameter name, so a repeated name keeps its last value. The request
// body in logEventTracked() uses a list instead, which keeps both.
json paramsJson(const std::vector<KitParam>& params) {
    json out = json::object();
    for (const auto& p : params) std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
    return out;
}

// Endpoint paths, relative to the kit's origin.
constexpr const char* kAnalytics = "/analytics";
constexpr const char* kRemote = "/remote-config";
constexpr const char* kCrash = "/crash";
constexpr const char* kToken = "/messaging/token";
constexpr const char* kTopic = "/messaging/topic";
constexpr const char* kMessages = "/messaging/messages";
constexpr const char* kActiveKey = "kit_remote_active";
constexpr const char* kTokenKey = HostedKits::kPushTokenKey;
constexpr double kMessagePollSeconds = 2.0;

bool isLoopbackUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string rest = url.substr(scheme + 3);
    for (const char* h : {"127.0.0.1", "localhost", "[::1]"}) {
        std::string host = h;
        // The character after the host must end it: "localhost:8787" and "localhost/kit" match,
        // while "localhostx" does not.
        if (rest.compare(0, host.size(), host) == 0 &&
            (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/'))
            return true;
    }
    return false;
}

std::string secure(const std::string& url) {
    if (url.rfind("http://", 0) == 0 && !isLoopbackUrl(url)) return "https://" + url.substr(7);
    return url;
}

// Lives outside the kit, so the endpoint and install id survive HostedKits::reset(). The endpoint
// is read afresh for each request, so a change applies from the next one on.
struct Settings {
    std::string endpoint = "http://127.0.0.1:8787/kit";
    std::string installId;
};
Settings& settings() {
    static Settings s;
    return s;
}

class DesktopHostedKit : public HostedKit {
public:
    void checkDependencies(std::function<void(const std::string&)> done) override {
        // Nothing to install on a desktop: ready on the next frame.
        later_.push_back([done = std::move(done)] { done("available"); });
    }

    // Switching on releases the held events in the order they were logged. Switching off holds
    // back later events only; those already in the send queue still go out.
    void setAnalyticsCollection(bool enabled) override {
        collecting_ = enabled;
        if (!enabled) return;
        auto held = std::move(held_);
        held_.clear();
        for (auto& body : held) queueAnalytics(std::move(body));
    }

    void logEvent(const std::string& name, const std::vector<KitParam>& params) override {
        logEventTracked(name, params, nullptr);
    }

    void logEventTracked(const std::string& name, const std::vector<KitParam>& params,
                         std::function<void(bool delivered)> outcome) override {
        // Traced before the collection check, so an event shows up in the trace and log even while
        // it is held back.
        traceAnalytics(name, params);
        json list = json::array();
        for (const auto& p : params) {
            json one = {{"name", p.name}};
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // The variant's type travels beside the value: an int64_t 3 becomes "type":
                    // "int", "value": 3.
                    one["type"] = std::is_same_v<T, int64_t> ? "int" : std::is_same_v<T, double> ? "double" : "string";
                    one["value"] = v;
                },
                p.value);
            list.push_back(one);
        }
        Analytic event{json{{"name", name}, {"params", list}}.dump(), std::move(outcome)};
        if (!collecting_) {
            // When the held list is full the new event is refused and the older ones stay; the
            // send queue does the opposite and drops its oldest.
            if (held_.size() < kMaxQueued)
                held_.push_back(std::move(event));
            else
                tell(event, false);
            return;
        }
        queueAnalytics(std::move(event));
    }

    void setRemoteDefaults(const std::vector<std::pair<std::string, std::string>>& defaults) override {
        defaults_ = defaults;
    }

    void fetchRemote(std::function<void(bool)> done) override {
        auto req = eng::WebRequest::get(secure(settings().endpoint + kRemote));
        req->setTimeouts(5, 10);
        req->setMaxBytes(256 * 1024);
        req->send();
        pending_.push_back({req, [this, done = std::move(done)](eng::WebRequest& r) {
                                bool ok = false;
                                if (r.result() == eng::WebResult::Success) {
                                    // Parsing with exceptions off turns malformed text into a
                                    // discarded value, which is_object() rejects. The earlier
                                    // fetched_ is replaced only once the answer has proved to be
                                    // well formed.
                                    json j = json::parse(r.text(), nullptr, false);
                                    if (j.is_object() && j.contains("values") && j["values"].is_object()) {
                                        fetched_.clear();
                                        // Values are kept as text: a string as it is, anything
                                        // else as its JSON, so 5 becomes "5" and true becomes
                                        // "true".
                                        for (auto& [k, v] : j["values"].items())
                                            fetched_.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
                                        hasFetch_ = ok = true;
                                    } else {
                                        eng::Log::warning("Remote configuration from " + r.url() +
                                                          " is not an object of values");
                                    }
                                }
                                if (done) done(ok);
                            }});
    }

    // Replaces the whole active set with the last fetch, so a key missing from that fetch falls
    // back to its default. Without a new successful fetch since the last activation it does
    // nothing.
    void activateRemote() override {
        if (!hasFetch_) return;
        hasFetch_ = false;
        json keep = json::object();
        for (auto& [k, v] : fetched_) keep[k] = v;
        auto& prefs = eng::Preferences::shared();
        prefs.setString(kActiveKey, keep.dump());
        prefs.save();
    }

    // Reads the active set from the preferences, so values activated in an earlier run answer
    // before any fetch. If the stored text doesn't parse, or the key isn't there as a string, the
    // defaults decide.
    std::optional<std::string> remoteValue(const std::string& key) override {
        json active = json::parse(eng::Preferences::shared().getString(kActiveKey, "{}"), nullptr, false);
        if (active.is_object())
            if (auto it = active.find(key); it != active.end() && it->is_string()) return it->get<std::string>();
        for (auto& [k, v] : defaults_)
            if (k == key) return v;
        return std::nullopt;
    }

    void setCrashCollection(bool enabled) override { crashes_ = enabled; }

    void reportNonFatal(const std::string& message) override {
        eng::Trace::record("crash_report", {{"message", message}, {"fatal", false}});
        // The empty callback means the outcome of the report is not looked at; pump() skips it.
        post(kCrash, json{{"message", message}, {"fatal", false}}.dump(), {});
    }

    void setMessagingHandlers(std::function<void(const std::string&)> onToken,
                              std::function<void(const KitMessage&)> onMessage) override {
        onToken_ = std::move(onToken);
        onMessage_ = std::move(onMessage);
        // One token request at a time, and none once a token is held. An answer still on its way
        // reaches the handler set last, because onToken_ is read on arrival.
        if (!token_.empty() || askingToken_) return;
        askingToken_ = true;
        json ask = {{"install", settings().installId}};
        // Offers the token kept from an earlier start along with the install id.
        if (auto held = eng::Preferences::shared().getString(kTokenKey, ""); !held.empty()) ask["token"] = held;
        post(kToken, ask.dump(), [this](eng::WebRequest& r) {
            // Cleared before the answer is judged, so after a failure a later
            // setMessagingHandlers() call can ask again.
            askingToken_ = false;
            json j = json::parse(r.text(), nullptr, false);
            if (r.result() != eng::WebResult::Success || !j.is_object() || !j.contains("token") ||
                !j["token"].is_string()) {
                eng::Log::warning("No push token from " + r.url());
                return;
            }
            token_ = j["token"].get<std::string>();
            auto& prefs = eng::Preferences::shared();
            if (prefs.getString(kTokenKey, "") != token_) {
                prefs.setString(kTokenKey, token_);
                prefs.save();
            }
            eng::Log::info("Push token received: " + maskToken(token_));
            if (onToken_) onToken_(token_);
        });
    }

    void subscribe(const std::string& topic, std::function<void(const std::string&)> done) override {
        topicCall(topic, true, std::move(done));
    }
    void unsubscribe(const std::string& topic, std::function<void(const std::string&)> done) override {
        topicCall(topic, false, std::move(done));
    }

    void pump() override {
        // Taken out as a batch: a callback that defers more work adds it to the fresh list, which
        // runs on the next pump() instead of extending this loop.
        auto later = std::move(later_);
        later_.clear();
        for (auto& f : later) f();
        for (size_t i = 0; i < pending_.size();) {
            if (!pending_[i].req->isDone()) {
                ++i;
                continue;
            }
            // The entry is moved out and erased before its callback runs, since the callback may
            // start a request and so reallocate pending_. `i` stays put because the next entry has
            // slid into its place.
            auto p = std::move(pending_[i]);
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            if (p.done) p.done(*p.req);
        }
        double now = eng::Time::unscaledTime();
        // One poll at a time, with starts at least 2 seconds apart. After a start at 10.0, an
        // answer at 10.3 means the next poll at 12.0; an answer at 13.5 lets the next start in
        // that same pump().
        if (!token_.empty() && onMessage_ && !polling_ && now >= nextPoll_) {
            nextPoll_ = now + kMessagePollSeconds;
            polling_ = true;
            auto req = eng::WebRequest::get(secure(settings().endpoint + kMessages + "?token=" + token_));
            req->setTimeouts(5, 10);
            req->setMaxBytes(256 * 1024);
            req->send();
            pending_.push_back({req, [this](eng::WebRequest& r) {
                                    polling_ = false;
                                    if (r.result() != eng::WebResult::Success) return;
                                    json j = json::parse(r.text(), nullptr, false);
                                    if (!j.is_object() || !j.contains("messages") || !j["messages"].is_array()) return;
                                    for (auto& m : j["messages"]) {
                                        if (!m.is_object()) continue;
                                        KitMessage msg;
                                        // A missing or wrongly typed member leaves its field
                                        // empty, and the message is still delivered; only entries
                                        // that aren't objects are skipped.
                                        if (m.contains("from") && m["from"].is_string()) msg.from = m["from"];
                                        if (m.contains("data") && m["data"].is_object() && m["data"].contains("text") &&
                                            m["data"]["text"].is_string())
                                            msg.text = m["data"]["text"];
                                        eng::Trace::record("push_message", {{"from", msg.from}, {"text", msg.text}});
                                        if (onMessage_) onMessage_(msg);
                                    }
                                }});
        }
    }

private:
    struct Pending {
        std::shared_ptr<eng::WebRequest> req;
        std::function<void(eng::WebRequest&)> done;
    };

    void post(const char* path, const std::string& body, std::function<void(eng::WebRequest&)> done) {
        auto req = eng::WebRequest::post(secure(settings().endpoint + path), body, "application/json");
        req->setTimeouts(5, 10);
        req->setMaxBytes(64 * 1024);
        req->send();
        pending_.push_back({req, std::move(done)});
    }

    // One analytics event's body and whom to tell how it ended.
    struct Analytic {
        std::string body;
        std::function<void(bool delivered)> outcome;
    };
    // Applies to held_ and analyticsQueue_ separately.
    static constexpr size_t kMaxQueued = 500;
    static void tell(const Analytic& event, bool delivered) {
        if (event.outcome) event.outcome(delivered);
    }

    // Events go out one at a time, so they arrive in the order they were logged.
    void queueAnalytics(Analytic event) {
        if (analyticsQueue_.size() >= kMaxQueued) {
            // Makes room by giving up the oldest waiting event. The one being sent has already
            // left the queue, so it is neither counted nor dropped.
            tell(analyticsQueue_.front(), false);
            analyticsQueue_.erase(analyticsQueue_.begin());
        }
        analyticsQueue_.push_back(std::move(event));
        if (!sendingAnalytics_) sendNextAnalytics();
    }
    // Sends the front event, and its answer calls this again until the queue is empty. An event
    // that fails is reported and not retried, so it can't block those behind it.
    void sendNextAnalytics() {
        if (analyticsQueue_.empty()) {
            sendingAnalytics_ = false;
            return;
        }
        sendingAnalytics_ = true;
        Analytic event = std::move(analyticsQueue_.front());
        analyticsQueue_.erase(analyticsQueue_.begin());
        post(kAnalytics, event.body, [this, outcome = std::move(event.outcome)](eng::WebRequest& r) {
            bool delivered = r.result() == eng::WebResult::Success;
            if (!delivered) eng::Log::warning("Analytics event not delivered to " + r.url());
            // sendingAnalytics_ is still true here, so an event logged from within the outcome
            // only joins the queue and doesn't start a second send.
            if (outcome) outcome(delivered);
            sendNextAnalytics();
        });
    }

    void topicCall(const std::string& topic, bool on, std::function<void(const std::string&)> done) {
        if (token_.empty()) {
            // Deferred to pump() so that `done` doesn't run inside the caller's own subscribe() or
            // unsubscribe().
            later_.push_back([done = std::move(done)] {
                if (done) done("no push token yet");
            });
            return;
        }
        post(kTopic, json{{"token", token_}, {"topic", topic}, {"subscribe", on}}.dump(),
             [done = std::move(done)](eng::WebRequest& r) {
                 std::string error;
                 if (r.result() != eng::WebResult::Success)
                     error = r.result() == eng::WebResult::ProtocolError
                                 ? "status " + std::to_string(r.responseCode())
                                 : (r.error().empty() ? std::string("no answer") : r.error());
                 if (done) done(error);
             });
    }

    bool collecting_ = false;
    bool crashes_ = false;
    std::vector<Analytic> held_, analyticsQueue_;
    bool sendingAnalytics_ = false;
    std::vector<std::pair<std::string, std::string>> defaults_, fetched_;
    // True from a successful fetch until activateRemote() takes its values.
    bool hasFetch_ = false;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> later_;
    std::function<void(const std::string&)> onToken_;
    std::function<void(const KitMessage&)> onMessage_;
    std::string token_;
    bool askingToken_ = false, polling_ = false;
    double nextPoll_ = 0;
};

// Empty until kit() is first called and again after reset(); kit() then builds a desktop kit.
std::unique_ptr<HostedKit>& slot() {
    static std::unique_ptr<HostedKit> k;
    return k;
}

}  // namespace

HostedKit& HostedKits::kit() {
    if (!slot()) slot() = std::make_unique<DesktopHostedKit>();
    return *slot();
}
// Destroys the previous kit, and with it the callbacks it had pending, so those are not called.
// References obtained from kit() earlier end here too.
void HostedKits::install(std::unique_ptr<HostedKit> kit) { slot() = std::move(kit); }
void HostedKits::reset() { slot().reset(); }
void HostedKits::setDesktopEndpoint(const std::string& url) { settings().endpoint = url; }
const std::string& HostedKits::desktopEndpoint() { return settings().endpoint; }
void HostedKits::setInstallId(const std::string& id) { settings().installId = id; }

void traceAnalytics(const std::string& name, const std::vector<KitParam>& params) {
    json p = paramsJson(params);
    eng::Trace::record("analytics", {{"name", name}, {"params", p}});
    eng::Log::info("[Analytics] " + name + " " + p.dump());
}

std::string maskToken(const std::string& token) {
    return token.substr(0, 6) + "… (" + std::to_string(token.size()) + " characters)";
}

}  // namespace plat
