#pragma once
// The patch routine run by the title scene at every start, and the app's network probe.
//
// The probe resolves a host name (a setting; the default resolves on this machine) on a worker
// thread; the routine that asks waits for it frame by frame, at most probeWaitSeconds, and counts
// a lookup still running then as offline. forceOffline makes every probe fail (tests, a parent's
// choice). Main thread only, except the lookup itself.
#include <string>

#include "engine/core/Routine.h"

namespace Kestrova::Util::Patcher {

class KVPatcherModule {
public:
    static inline std::string strVersionFileText;

    static inline std::string probeHost = "localhost";
    static inline double probeWaitSeconds = 3.0;
    static inline bool forceOffline = false;

    // Obtains the version file of this run (fetched, or the stored copy) and parses it.
    static eng::Routine KVPatchInit();

    // Runs the probe; its answer is then read with IsEnableInternet().
    static eng::Routine ProbeNetwork();
    // The answer of the last finished probe.
    static bool IsEnableInternet();
    static bool GetNetworkState() { return lastProbe_; }

    static void resetForTests();

private:
    static eng::Routine RunPatch();
    static bool CheckVersionFileWhenFirstOpen(const std::string& versionFileInfo);
    static inline bool lastProbe_ = false;
};

}  // namespace Kestrova::Util::Patcher
