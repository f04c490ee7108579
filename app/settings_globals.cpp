#include "app/settings_globals.h"

void resetSettingsGlobals()
{
    g_LastFileExt.clear();
    g_DefaultBrightness = 50;
    g_DefaultContrast = 50;
    g_BlackIntensityThreshold = 100;
    NrOfWorkerThreads = 1;
    NrOfThreadsEqualsNrOfProcessors = true;
    g_SurfModuleColorTracking = true;
    g_MeshMirrorPolicy = 0;
    g_DoubleBuffer = true;
}

int workerThreadsFromIdealCount(int idealThreadCount)
{
    return idealThreadCount < 1 ? 1 : idealThreadCount;
}
