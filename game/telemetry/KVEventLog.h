#pragma once
// One event of the event log: a name, the local time it was made ("yyyy-MM-dd HH:mm:ss"), its
// parameters (a JSON object in member order, or null for none) and its id: 32 random hex digits
// drawn on this device when the event is made, kept with it until it is delivered, so the log
// server can tell a resend from a new event.
#include <string>

#include <nlohmann/json.hpp>

namespace Kestrova::Util {

using EventData = nlohmann::ordered_json;

class KVEventLog {
public:
    KVEventLog(std::string name, EventData data);
    KVEventLog(std::string name, std::string time, EventData data, std::string id = NewId())
        : name(std::move(name)), time(std::move(time)), data(std::move(data)), id(std::move(id)) {}

    // A fresh event id.
    static std::string NewId();

    std::string name;
    std::string time;
    EventData data;
    std::string id;

    bool operator==(const KVEventLog& o) const { return name == o.name && time == o.time && data == o.data; }
};

}  // namespace Kestrova::Util
