#include "platform/Device.h"

#include "platform/DeviceLocale.h"

namespace plat {

namespace {
std::optional<DeviceLocale> gOverride;
DeviceLocale current() { return gOverride ? *gOverride : DeviceLocale::fromEnvironment(); }
}  // namespace

SystemLanguage Device::language() {
    DeviceLocale l = current();
    return languageFromCode(l.language, l.isTraditionalChinese());
}

std::string Device::countryCode() { return current().country; }

void Device::overrideLocale(const std::string& localeName) { gOverride = DeviceLocale::parse(localeName); }

void Device::clearOverride() { gOverride.reset(); }

}  // namespace plat
