#pragma once
// The hosted services kit: analytics, remote configuration, crash reporting and push messaging
// behind one narrow interface. The desktop implementation (installed by default) talks to the
// local services over the JSON endpoints of docs/hosted-kit.md; RecordingHostedKit.h keeps what it
// is asked for tests. Every analytics event also goes to the engine trace ("analytics") from
// whichever kit is installed, so tests and tools see it without a server.
//
// Main thread only. Answers (the dependency check, a fetch, a token, a message, a topic call)
// arrive later on the main thread, from pump(), which the app's host calls once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

using KitValue = std::variant<int64_t, double, std::string>;
struct KitParam {
    std::string name;
    KitValue value;
};

struct KitMessage {
    std::string from;  // the sender id ("/topics/kv_lang_en" for a topic message)
    std::string text;  // the "text" member of the message's data, or ""
};

class HostedKit {
public:
    virtual ~HostedKit() = default;

    // Dependency check: `done` gets "available" when the kit is ready, another status otherwise.
    virtual void checkDependencies(std::function<void(const std::string& status)> done) = 0;

    // Analytics. Until collection is enabled the kit holds events back and sends them once it is.
    virtual void setAnalyticsCollection(bool enabled) = 0;
    virtual void logEvent(const std::string& name, const std::vector<KitParam>& params) = 0;
    // The same, and `outcome` is told on the main thread whether the event reached the receiver
    // (true) or was given up (false: refused, no answer, pushed out of a full queue). An event
    // held back while collection is off is told nothing until it goes. A kit that cannot tell
    // (this default) never calls it.
    virtual void logEventTracked(const std::string& name, const std::vector<KitParam>& params,
                                 std::function<void(bool delivered)> outcome) {
        (void)outcome;
        logEvent(name, params);
    }

    // Remote configuration. Defaults, then the values of the last activated fetch; a fetch only
    // changes what the getters answer once activate() has been called after it. `done` gets
    // whether the fetch succeeded.
    virtual void setRemoteDefaults(const std::vector<std::pair<std::string, std::string>>& defaults) = 0;
    virtual void fetchRemote(std::function<void(bool ok)> done) = 0;
    virtual void activateRemote() = 0;
    // The active value of `key` as text, none when neither fetched nor defaulted.
    virtual std::optional<std::string> remoteValue(const std::string& key) = 0;

    // Crash reporting: whether uncaught errors are collected as fatal, and a non-fatal report.
    virtual void setCrashCollection(bool enabled) = 0;
    virtual void reportNonFatal(const std::string& message) = 0;

    // Push messaging. Handlers are called on the main thread; a token may be handed out again.
    virtual void setMessagingHandlers(std::function<void(const std::string& token)> onToken,
                                      std::function<void(const KitMessage&)> onMessage) = 0;
    // `done` gets "" on success, else the error's text.
    virtual void subscribe(const std::string& topic, std::function<void(const std::string& error)> done) = 0;
    virtual void unsubscribe(const std::string& topic, std::function<void(const std::string& error)> done) = 0;

    // Delivers answers that have arrived. Called once per frame by the host.
    virtual void pump() = 0;
};

class HostedKits {
public:
    static HostedKit& kit();
    static void install(std::unique_ptr<HostedKit> kit);
    // Back to a fresh desktop kit (each new engine does it).
    static void reset();
    // The origin of the kit's endpoints for the desktop kit ("http://127.0.0.1:8787/kit"); an
    // address off this machine is always reached over https.
    static void setDesktopEndpoint(const std::string& url);
    static const std::string& desktopEndpoint();
    // The id the desktop kit sends with its token request (the install id).
    static void setInstallId(const std::string& id);
    // The preference key under which the desktop kit keeps its push token across starts.
    static constexpr const char* kPushTokenKey = "kit_push_token";
};

// Records one analytics event in the engine trace and the log; every kit calls it.
void traceAnalytics(const std::string& name, const std::vector<KitParam>& params);
// `token` shortened for logs: its first 6 characters and its length.
std::string maskToken(const std::string& token);

}  // namespace plat
