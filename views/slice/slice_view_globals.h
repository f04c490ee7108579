#pragma once
// Process-wide state of the slice views.

// The transversal plane sits in the lower-right quadrant (z across, x down)
// and the volume rendering in the lower-left one; clear: the reverse.
inline bool g_3DToolsQuadrantArrangement2 = false;
