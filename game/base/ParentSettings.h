#pragma once
// The parents' choices, kept in the shared preferences and read by whatever they change. Every
// default leaves the game exactly as it plays without them.
//
// Readers poll: revision() grows on every change, so a component that caches a choice compares
// the revision it saw with the current one once a frame and re-reads when they differ. Setters
// clamp their value into range and save the preferences at once, so a choice survives a crash.
#include <cstdint>

namespace game::parents {

class ParentSettings {
public:
    // Preference keys (int 0/1 for switches, float 0..1 for volumes, int minutes for play time).
    static constexpr const char* kMusicVolumeKey = "parents_music_volume";
    static constexpr const char* kMusicMuteKey = "parents_music_mute";
    static constexpr const char* kEffectsVolumeKey = "parents_effects_volume";
    static constexpr const char* kEffectsMuteKey = "parents_effects_mute";
    static constexpr const char* kPlayMinutesKey = "parents_play_minutes";
    static constexpr const char* kCalmMotionKey = "parents_calm_motion";
    static constexpr const char* kLeftHandKey = "parents_left_hand";
    static constexpr const char* kTapToPlaceKey = "parents_tap_to_place";
    static constexpr const char* kHelpingHandKey = "parents_helping_hand";
    static constexpr const char* kAnalyticsOffKey = "parents_analytics_off";
    // Switch play: on/off, the seconds between the ring's own steps, and two switches (the child
    // steps with one and chooses with the other, so the ring never steps by itself).
    static constexpr const char* kSwitchPlayKey = "parents_switch_play";
    static constexpr const char* kSwitchSecondsKey = "parents_switch_seconds";
    static constexpr const char* kTwoSwitchesKey = "parents_two_switches";

    // Switch play's step time: 1 to 5 s in half seconds, default 2.
    static constexpr float kMinSwitchSeconds = 1.0f;
    static constexpr float kMaxSwitchSeconds = 5.0f;
    static constexpr float kDefaultSwitchSeconds = 2.0f;

    // Play time: 0 is off; any other value is clamped into [kMinPlayMinutes, kMaxPlayMinutes].
    static constexpr int kMinPlayMinutes = 10;
    static constexpr int kMaxPlayMinutes = 60;

    static float musicVolume();  // 0..1, default 1
    static bool musicMuted();    // default false
    static float effectsVolume();
    static bool effectsMuted();
    // What the music and the effects (praise voices included) should play at: 0 when muted.
    static float effectiveMusicVolume();
    static float effectiveEffectsVolume();
    static int playMinutes();  // 0 (off) or 10..60
    static bool calmMotion();
    static bool leftHand();
    static bool tapToPlace();
    static bool helpingHand();
    static bool analyticsOff();
    static bool switchPlay();
    static float switchSeconds();  // 1..5 in halves
    static bool twoSwitches();

    static void setMusicVolume(float volume);
    static void setMusicMuted(bool muted);
    static void setEffectsVolume(float volume);
    static void setEffectsMuted(bool muted);
    static void setPlayMinutes(int minutes);
    static void setCalmMotion(bool on);
    static void setLeftHand(bool on);
    static void setTapToPlace(bool on);
    static void setHelpingHand(bool on);
    static void setAnalyticsOff(bool off);
    static void setSwitchPlay(bool on);
    static void setSwitchSeconds(float seconds);  // rounded to a half second, clamped
    static void setTwoSwitches(bool two);

    // Grows by one on every setter call; starts at 1 so a reader that remembers 0 reads once.
    static std::uint64_t revision();
    // Back to the defaults (tests and the engine's start-up).
    static void resetAll();
};

}  // namespace game::parents
