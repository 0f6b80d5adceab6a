/*
 * Keeps the parents' choices in the engine's shared preferences and hands them out in a usable
 * range. Getters go to the preferences on each call, so this code holds no second copy that could
 * go stale. Setters store the value and then pass through changed(), which saves and raises the
 * revision that polling readers compare.
 */
#include "game/base/ParentSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/data/Preferences.h"

namespace game::parents {

namespace {

// Atomic, so one thread can read the count while another raises it.
std::atomic<std::uint64_t> gRevision{1};

eng::Preferences& prefs() { return eng::Preferences::shared(); }

// std::clamp would hand a NaN back unchanged, so any value that is not finite becomes full volume
// first. Otherwise 1.7 gives 1 and -0.2 gives 0.
float clampVolume(float volume) {
    if (!std::isfinite(volume)) return 1.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

// A missing key reads as off, and any number but 0 as on.
bool getSwitch(const char* key) { return prefs().getInt(key, 0) != 0; }

// Call it after the new value is set: the revision moves last, so a reader that sees it grow finds
// the new value. It grows even when the value set equals the old one.
void changed() {
    prefs().save();
    ++gRevision;
}

void setSwitch(const char* key, bool on) {
    prefs().setInt(key, on ? 1 : 0);
    changed();
}

}  // namespace

float ParentSettings::musicVolume() { return clampVolume(prefs().getFloat(kMusicVolumeKey, 1.0f)); }
bool ParentSettings::musicMuted() { return getSwitch(kMusicMuteKey); }
float ParentSettings::effectsVolume() { return clampVolume(prefs().getFloat(kEffectsVolumeKey, 1.0f)); }
bool ParentSettings::effectsMuted() { return getSwitch(kEffectsMuteKey); }
// Muting leaves the stored volume alone, so the earlier level is back once the mute is lifted.
float ParentSettings::effectiveMusicVolume() { return musicMuted() ? 0.0f : musicVolume(); }
float ParentSettings::effectiveEffectsVolume() { return effectsMuted() ? 0.0f : effectsVolume(); }

int ParentSettings::playMinutes() {
    const int minutes = prefs().getInt(kPlayMinutesKey, 0);
    if (minutes <= 0) return 0;
    // A stored 5 reads as 10 and a stored 90 as 60.
    return std::clamp(minutes, kMinPlayMinutes, kMaxPlayMinutes);
}

bool ParentSettings::calmMotion() { return getSwitch(kCalmMotionKey); }
bool ParentSettings::leftHand() { return getSwitch(kLeftHandKey); }
bool ParentSettings::tapToPlace() { return getSwitch(kTapToPlaceKey); }
bool ParentSettings::helpingHand() { return getSwitch(kHelpingHandKey); }
bool ParentSettings::analyticsOff() { return getSwitch(kAnalyticsOffKey); }
bool ParentSettings::switchPlay() { return getSwitch(kSwitchPlayKey); }
bool ParentSettings::twoSwitches() { return getSwitch(kTwoSwitchesKey); }

namespace {
float clampSwitchSeconds(float s) {
    if (!std::isfinite(s)) return ParentSettings::kDefaultSwitchSeconds;
    // Doubling, rounding and halving gives half-second steps: 2.3 becomes 4.6, then 5, then 2.5.
    // The limits are whole seconds, so the clamp afterwards keeps the result on a step.
    s = std::round(s * 2) / 2;
    return std::clamp(s, ParentSettings::kMinSwitchSeconds, ParentSettings::kMaxSwitchSeconds);
}
}  // namespace

float ParentSettings::switchSeconds() {
    return clampSwitchSeconds(prefs().getFloat(kSwitchSecondsKey, kDefaultSwitchSeconds));
}

void ParentSettings::setMusicVolume(float volume) {
    prefs().setFloat(kMusicVolumeKey, clampVolume(volume));
    changed();
}
void ParentSettings::setMusicMuted(bool muted) { setSwitch(kMusicMuteKey, muted); }
void ParentSettings::setEffectsVolume(float volume) {
    prefs().setFloat(kEffectsVolumeKey, clampVolume(volume));
    changed();
}
void ParentSettings::setEffectsMuted(bool muted) { setSwitch(kEffectsMuteKey, muted); }

void ParentSettings::setPlayMinutes(int minutes) {
    prefs().setInt(kPlayMinutesKey, minutes <= 0 ? 0 : std::clamp(minutes, kMinPlayMinutes, kMaxPlayMinutes));
    changed();
}

void ParentSettings::setCalmMotion(bool on) { setSwitch(kCalmMotionKey, on); }
void ParentSettings::setLeftHand(bool on) { setSwitch(kLeftHandKey, on); }
void ParentSettings::setTapToPlace(bool on) { setSwitch(kTapToPlaceKey, on); }
void ParentSettings::setHelpingHand(bool on) { setSwitch(kHelpingHandKey, on); }
void ParentSettings::setAnalyticsOff(bool off) { setSwitch(kAnalyticsOffKey, off); }
void ParentSettings::setSwitchPlay(bool on) { setSwitch(kSwitchPlayKey, on); }
void ParentSettings::setTwoSwitches(bool two) { setSwitch(kTwoSwitchesKey, two); }
void ParentSettings::setSwitchSeconds(float seconds) {
    prefs().setFloat(kSwitchSecondsKey, clampSwitchSeconds(seconds));
    changed();
}

std::uint64_t ParentSettings::revision() { return gRevision.load(); }

void ParentSettings::resetAll() {
    // Deleting a key brings its getter back to the default. A new setting must have its key added
    // here, or it keeps its value through a reset.
    for (const char* key : {kMusicVolumeKey, kMusicMuteKey, kEffectsVolumeKey, kEffectsMuteKey, kPlayMinutesKey,
                            kCalmMotionKey, kLeftHandKey, kTapToPlaceKey, kHelpingHandKey, kAnalyticsOffKey,
                            kSwitchPlayKey, kSwitchSecondsKey, kTwoSwitchesKey}) {
        prefs().deleteKey(key);
    }
    ++gRevision;
}

}  // namespace game::parents
