#pragma once
// The patch routine run by the title scene at every start, and the app's network probe.
//
// The probe asks whether the services can be reached: on the engine's worker pool (eng::wait::work)
// it resolves the host of the version service's address (probeHost in its place when set) and
// opens a TCP connection to its port, at most probeConnectMs per address. The routine that asks
// waits for it frame by frame, at most probeWaitSeconds, and counts a probe still running then as
// offline; an answer that comes later is dropped. forceOffline makes every probe fail (the command
// line's --offline, tests). Main thread only.
#include <string>

#include "engine/core/Routine.h"

namespace Kestrova::Util::Patcher {

class KVPatcherModule {
public:
    static inline std::string strVersionFileText;

    static inline std::string probeHost;
    static inline double probeWaitSeconds = 3.0;
    static inline int probeConnectMs = 1500;
    static inline bool forceOffline = false;

    // Obtains the version file of this run (fetched, or the stored copy) and parses it.
    static eng::Routine KVPatchInit();

    // Runs the probe; its answer is then read with IsEnableInternet().
    static eng::Routine ProbeNetwork();
    // The answer of the last finished probe.
    static bool IsEnableInternet();
    static bool GetNetworkState() { return lastProbe_; }

    // The --offline switch: no probe succeeds and no request of the process leaves the machine.
    static void SetOffline(bool offline);

    static void resetForTests();

private:
    static eng::Routine RunPatch();
    static bool CheckVersionFileWhenFirstOpen(const std::string& versionFileInfo);
    static inline bool lastProbe_ = false;
};

}  // namespace Kestrova::Util::Patcher
