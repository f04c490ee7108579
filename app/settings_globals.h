#pragma once
// Process-wide preferences that the stored settings and the Preferences
// command keep outside the main window, read by views and computations.
//
//   const int threads = NrOfWorkerThreads;          // next multi-threaded run
//   resetSettingsGlobals();                         // tests: back to start values

#include <QString>

// Extension, with its leading dot, of the document last opened, saved or created.
inline QString g_LastFileExt;
// Brightness and contrast of the intensity adjustments of anatomical and AMR data.
inline int g_DefaultBrightness = 50;
inline int g_DefaultContrast = 50;
// Voxel values below it count as background in intensity statistics.
inline unsigned short g_BlackIntensityThreshold = 100;
// Worker threads of the multi-threaded computations.
inline int NrOfWorkerThreads = 1;
inline bool NrOfThreadsEqualsNrOfProcessors = true;
// Colour tracking of the 3D view's materials.
inline bool g_SurfModuleColorTracking = true;
// Left-right flip of meshes: 0 none, 1 always, 2 from the document's setting.
inline int g_MeshMirrorPolicy = 2;
// 3D views start with perspective (not orthographic) viewing.
inline bool g_UsePerspectiveViewingAsDefault = true;
// Whether 3D views draw double-buffered (each new view reports what it got).
inline bool g_DoubleBuffer = true;

// Puts every value above back to its start value.
void resetSettingsGlobals();

// The worker-thread count used at start when it follows the processors:
// the toolkit's ideal thread count, or 1 when it cannot tell (-1 or less).
int workerThreadsFromIdealCount(int idealThreadCount);
