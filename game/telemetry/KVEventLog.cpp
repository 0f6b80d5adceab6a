/*
 * Stamps an event with the current time and a fresh id, which NewId draws from a generator that
 * each thread seeds once for itself, so concurrent calls share no state.
 */
#include "game/telemetry/KVEventLog.h"

#include <random>

#include "game/services/DateTimeUtils.h"

namespace Kestrova::Util {

KVEventLog::KVEventLog(std::string name, EventData data)
    : name(std::move(name)),
      time(DateTimeUtils::ConvertDateTimeToText(DateTimeUtils::Now(), "yyyy-MM-dd HH:mm:ss")),
      data(std::move(data)),
      id(NewId()) {}

std::string KVEventLog::NewId() {
    thread_local std::mt19937_64 bits{std::random_device{}()};
    static const char* kHex = "0123456789abcdef";
    std::string s(32, '0');
    for (int half = 0; half < 2; ++half) {
        uint64_t v = bits();
        // The lowest four bits go first, so each half holds its number with the digits reversed.
        for (int i = 0; i < 16; ++i, v >>= 4) s[size_t(half * 16 + i)] = kHex[v & 15];
    }
    return s;
}

}  // namespace Kestrova::Util
