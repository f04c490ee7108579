/*
 * Records the start values of the listed preferences when the program loads, so that tests can
 * restore them; a preference missing from that list is not reset.
 */
#include "app/settings_globals.h"

#include "foundation/startup_values.h"

namespace {

StartupValues s_settingsGlobalsStart(g_LastFileExt, g_DefaultBrightness, g_DefaultContrast, g_BlackIntensityThreshold,
                                     NrOfWorkerThreads, NrOfThreadsEqualsNrOfProcessors, g_SurfModuleColorTracking,
                                     g_MeshMirrorPolicy, g_UsePerspectiveViewingAsDefault, g_DoubleBuffer);

}  // namespace

void resetSettingsGlobals()
{
    s_settingsGlobalsStart.restore();
}

int workerThreadsFromIdealCount(int idealThreadCount)
{
    // So -1 and 0 give 1, and 8 stays 8.
    return idealThreadCount < 1 ? 1 : idealThreadCount;
}
