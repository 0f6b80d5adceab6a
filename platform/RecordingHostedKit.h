/*
 * Plays the hosted services in memory, calling back inside each request instead of from pump().
 * Remote values keep their two steps: fetchRemote() notes whether a fetch succeeded, and
 * activateRemote() then copies serverValues to `active`, which remoteValue() searches before the
 * defaults. Subscribing and unsubscribing share topicCall(), which records the call and picks the
 * result.
 */
#pragma once
// A hosted kit for tests: answers from fields a test sets and keeps what it was asked. Events go
// to the engine trace like the desktop kit's. Install it with
// HostedKits::install(std::make_unique<RecordingHostedKit>()) and keep a pointer to read it back.
#include <map>
#include <string>
#include <vector>

#include "platform/HostedKit.h"

namespace plat {

class RecordingHostedKit : public HostedKit {
public:
    struct Event {
        std::string name;
        std::vector<KitParam> params;
    };
    std::string dependencyStatus = "available";
    bool fetchSucceeds = true;
    std::map<std::string, std::string> serverValues;  // what a fetch brings
    std::vector<std::string> failingTopics;           // subscribe/unsubscribe of these fail

    std::vector<Event> events;
    std::vector<std::pair<std::string, std::string>> defaults;
    std::map<std::string, std::string> active;
    std::vector<std::string> nonFatal;
    std::vector<std::string> topicCalls;  // "+topic" / "-topic", in order
    bool analytics = false, crashes = false;
    int fetches = 0, activations = 0;
    std::function<void(const std::string&)> onToken;
    std::function<void(const KitMessage&)> onMessage;

    void checkDependencies(std::function<void(const std::string&)> done) override { done(dependencyStatus); }
    void setAnalyticsCollection(bool enabled) override { analytics = enabled; }
    // Events are kept whether or not collection is enabled, so a test can also see those logged
    // before it is.
    void logEvent(const std::string& name, const std::vector<KitParam>& params) override {
        traceAnalytics(name, params);
        events.push_back({name, params});
    }
    void setRemoteDefaults(const std::vector<std::pair<std::string, std::string>>& d) override { defaults = d; }
    void fetchRemote(std::function<void(bool)> done) override {
        ++fetches;
        // Set before the callback runs, because the callback may call activateRemote() itself. A
        // failed fetch also cancels an earlier one that was not activated.
        fetched_ = fetchSucceeds;
        if (done) done(fetchSucceeds);
    }
    void activateRemote() override {
        ++activations;
        // The values are copied now, not at the fetch, and replace the whole map: a key no longer
        // in serverValues falls back to its default. Without a new successful fetch, another
        // activation only raises the counter.
        if (fetched_) active = serverValues;
        fetched_ = false;
    }
    std::optional<std::string> remoteValue(const std::string& key) override {
        if (auto it = active.find(key); it != active.end()) return it->second;
        // With duplicate keys the first default wins.
        for (auto& [k, v] : defaults)
            if (k == key) return v;
        return std::nullopt;
    }
    void setCrashCollection(bool enabled) override { crashes = enabled; }
    void reportNonFatal(const std::string& message) override { nonFatal.push_back(message); }
    void setMessagingHandlers(std::function<void(const std::string&)> t,
                              std::function<void(const KitMessage&)> m) override {
        onToken = std::move(t);
        onMessage = std::move(m);
    }
    void subscribe(const std::string& topic, std::function<void(const std::string&)> done) override {
        topicCall("+", topic, std::move(done));
    }
    void unsubscribe(const std::string& topic, std::function<void(const std::string&)> done) override {
        topicCall("-", topic, std::move(done));
    }
    void pump() override {}

private:
    // A failing call is recorded too: subscribing to "news" adds "+news" even if the answer is
    // "refused".
    void topicCall(const char* sign, const std::string& topic, std::function<void(const std::string&)> done) {
        topicCalls.push_back(sign + topic);
        bool fail = false;
        for (auto& t : failingTopics) fail = fail || t == topic;
        if (done) done(fail ? "refused" : "");
    }
    bool fetched_ = false;
};

}  // namespace plat
