#pragma once
// The sound library's ALSA driver prints its own error lines on stderr while it probes for a
// sound card; on a machine without one that is a screenful of noise before our single clear
// warning. silenceAlsaErrors() installs a quiet error handler in the ALSA library when it is
// present (loaded at run time, so the game needs no ALSA to build or run). Call before the audio
// subsystem starts; idempotent; main thread.
namespace eng::internal {
void silenceAlsaErrors();
}
