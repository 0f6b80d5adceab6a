#pragma once
// Push registration and topics. The device registers once per process with the push server (a
// JSON record with its token and description, posted to pushServerUrl + "/" + app id +
// "/subscribe/") once the kit has handed out the first token, then brings its topic subscriptions
// in step with its language, country, time zone and app: it subscribes to new topics, drops those
// that no longer apply, and keeps the subscribed set in the preferences ("kv_topic_count",
// "kv_topic_01", ...), so each run only sends the differences.
//
// The stored set is rewritten in place once the step has finished: a game killed in the middle
// keeps the set it had. A topic whose subscription failed is not stored (tried again next run); a
// topic whose removal failed stays stored (its removal is tried again). The token is never logged
// whole, and a push server off this machine is reached over https.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "platform/HostedKit.h"

namespace Kestrova::Util {

class KVFCMTopicsRegister {
public:
    static constexpr const char* baseTopicKey = "kv_topic_";
    static constexpr const char* countKey = "kv_topic_count";
    // The most stored topics read back; a larger stored count is damage, not a longer list.
    static constexpr int kMaxStoredTopics = 64;
    static inline std::string deviceTokekn;
    static inline nlohmann::ordered_json userInfo = nlohmann::ordered_json::object();

    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const plat::KitMessage& e);
    // Builds the record, posts it and starts the topic step; at most once per process.
    static void InitUserInfoFCM();
    static void RegisterTokenToServer(const std::string& requestURL, const nlohmann::ordered_json& json);
    static void RegisterSubscriptTopics();
    static eng::Routine InitSubscriptTopics();

    // The topic list for a language text ("ko", "zh-Hant-TW"), an upper-case country, a UTC
    // offset in seconds and the app's package identifier.
    static std::vector<std::string> BuildTopics(const std::string& language, const std::string& country,
                                                int64_t utcOffsetSeconds, const std::string& packageId);
    // "kv_topic_" + position with at least two digits.
    static std::string TopicKey(int position);
    // The stored set, in order.
    static std::vector<std::string> StoredTopics();
    // Whether a topic step is running.
    static bool IsUpdating();

    static void resetForTests();
};

}  // namespace Kestrova::Util
