/*
 * Answers language and country questions from one locale: the override while one is set, otherwise
 * whatever the installed device facility reports. The locale is looked up again on each call, so
 * no answer outlives a change.
 */
#include "platform/Device.h"

#include "platform/DeviceLocale.h"
#include "platform/Facilities.h"

namespace plat {

namespace {
std::optional<DeviceLocale> gOverride;
DeviceLocale current() { return gOverride ? *gOverride : Facilities::device().locale(); }
}  // namespace

SystemLanguage Device::language() {
    DeviceLocale l = current();
    return languageFromCode(l.language, l.isTraditionalChinese());
}

std::string Device::countryCode() { return current().country; }

std::string Device::languageCode() { return current().language; }

void Device::overrideLocale(const std::string& localeName) { gOverride = DeviceLocale::parse(localeName); }

void Device::clearOverride() { gOverride.reset(); }

}  // namespace plat
