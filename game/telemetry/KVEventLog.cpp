/*
 * Builds an event stamped with the moment of its construction, with name and data moved in, not
 * copied.
 */
#include "game/telemetry/KVEventLog.h"

#include "game/services/DateTimeUtils.h"

namespace Kestrova::Util {

KVEventLog::KVEventLog(std::string name, EventData data)
    : name(std::move(name)),
      time(DateTimeUtils::ConvertDateTimeToText(DateTimeUtils::Now(), "yyyy-MM-dd HH:mm:ss")),
      data(std::move(data)) {}

}  // namespace Kestrova::Util
