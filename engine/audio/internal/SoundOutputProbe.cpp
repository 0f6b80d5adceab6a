#include "engine/audio/internal/SoundOutputProbe.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace eng::internal {

namespace fs = std::filesystem;

namespace {
bool set(const SoundProbeInput& in, const char* name) {
    const char* v = in.env ? in.env(name) : nullptr;
    return v && *v;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || ec;  // a path we may not look at may still be there
}

// `p` below the probe's root ("/dev/snd" -> root/dev/snd).
fs::path under(const SoundProbeInput& in, const fs::path& p) { return in.root / p.relative_path(); }

bool hasServerSocket(const fs::path& runtimeDir) {
    return present(runtimeDir / "pulse" / "native") || present(runtimeDir / "pipewire-0");
}
}  // namespace

bool soundOutputMayExist(const SoundProbeInput& in) {
    // A driver or server named by the user or the session decides for itself.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_AUDIO_DRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEV"})
        if (set(in, name)) return true;
    if (set(in, "XDG_RUNTIME_DIR") && hasServerSocket(under(in, in.env("XDG_RUNTIME_DIR")))) return true;
    if (hasServerSocket(under(in, "/run/user/" + std::to_string(in.uid)))) return true;
    // An ALSA configuration may define devices that are no card (a network or a plug-in sink).
    if (present(under(in, "/etc/asound.conf"))) return true;
    if (set(in, "HOME") && present(under(in, fs::path(in.env("HOME")) / ".asoundrc"))) return true;
    if (present(under(in, "/dev/dsp"))) return true;
    std::error_code ec;
    const fs::path snd = under(in, "/dev/snd");
    if (!fs::exists(snd, ec)) return ec.value() != 0;
    for (fs::directory_iterator it(snd, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;  // playback
    }
    return ec.value() != 0;
}

bool soundOutputMayExist() {
    SoundProbeInput in;
    in.env = [](const char* name) -> const char* { return std::getenv(name); };
    in.uid = static_cast<unsigned>(getuid());
    return soundOutputMayExist(in);
}

}  // namespace eng::internal
