#pragma once
// Whether this machine may have somewhere to play sound: a sound server's socket, an ALSA or OSS
// playback device, an ALSA configuration of its own, or a driver asked for by name. When none of
// them exists, opening the sound library's device drivers only fails, and failing costs the start
// up to a tenth of a second (the ALSA driver's device watcher is joined as it shuts down), so the
// caller goes straight to the silent driver. A false "may exist" only costs that tenth; a false
// "none" would silence a machine that has sound, so every doubt answers "may exist".
#include <filesystem>
#include <functional>
#include <string>

namespace eng::internal {

struct SoundProbeInput {
    // Environment lookup: the value of a variable, or null when it is not set.
    std::function<const char*(const char*)> env;
    // Where the file system starts ("/" for the machine; a test folder in tests).
    std::filesystem::path root = "/";
    unsigned uid = 0;
};

bool soundOutputMayExist(const SoundProbeInput& in);
// The machine's own environment, file system and user.
bool soundOutputMayExist();

}  // namespace eng::internal
