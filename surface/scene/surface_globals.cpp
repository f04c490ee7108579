/*
 * Holds the single SurfaceGlobals instance; a reset assigns defaults in place.
 */
#include "surface/scene/surface_globals.h"

namespace {
SurfaceGlobals g_surfaceGlobals;
}

SurfaceGlobals& surfaceGlobals()
{
    return g_surfaceGlobals;
}

void resetSurfaceGlobals()
{
    g_surfaceGlobals = SurfaceGlobals{};
}
