#pragma once
// Process-wide values of the surface scenes, with a reset for tests.

struct SurfaceGlobals
{
    // Axes mode of a new scene (0 to 3).
    int showAxesAsDefault = 1;
    // Set while a viewpoint dialog is refreshed from its view, so that its
    // handlers can tell such a refresh from a user's change.
    bool updateViewpointDlgCalledFromExtern = false;
};

SurfaceGlobals& surfaceGlobals();
void resetSurfaceGlobals();
