#pragma once
// One event of the event log: a name, the local time it was made ("yyyy-MM-dd HH:mm:ss") and its
// parameters (a JSON object in member order, or null for none).
#include <string>

#include <nlohmann/json.hpp>

namespace Kestrova::Util {

using EventData = nlohmann::ordered_json;

class KVEventLog {
public:
    KVEventLog(std::string name, EventData data);
    KVEventLog(std::string name, std::string time, EventData data)
        : name(std::move(name)), time(std::move(time)), data(std::move(data)) {}

    std::string name;
    std::string time;
    EventData data;

    bool operator==(const KVEventLog& o) const { return name == o.name && time == o.time && data == o.data; }
};

}  // namespace Kestrova::Util
