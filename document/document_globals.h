#pragma once

// Process-wide values of the document model. A new document takes its
// defaults from them; closing a VMR writes its spread values back and every
// document writes its GLM interpolation option back.

#include "foundation/startup_values.h"

class CerebrixZnDoc;

// Document whose design matrix the design-matrix callbacks read.
inline CerebrixZnDoc* g_pDoc = nullptr;

// Defaults of a new document.
inline int newdoc_ima_zoom = 1;
inline float ima_zoom = 1.0f;
inline int G_NRowBmps = 1;
inline int G_NColBmps = 1;
inline int g_DefaultFuncSpreadAllDims = 10;
inline int g_DefaultFuncSpreadX = 10;
inline int g_DefaultFuncSpreadY = 10;
inline int g_DefaultFuncSpreadZ = 10;
inline bool g_ShowNegativeBetaContribsGLM = true;
inline bool g_InterpolationGLM = true;
inline bool g_SetHighBitToZero = false;

// Time-course segmentation and haemodynamic settings. Documents copy them
// when they are made and keep their own values from then on.
inline int G_segsize = 10;
inline int G_segmoffset = 0;
inline int G_hemodelay = 1;
inline float G_hemo_delta = 2.5f;
inline float G_hemo_tau = 1.25f;

// The start-up values of every variable above.
inline StartupValues s_documentGlobalsStart(g_pDoc, newdoc_ima_zoom, ima_zoom, G_NRowBmps, G_NColBmps,
                                            g_DefaultFuncSpreadAllDims, g_DefaultFuncSpreadX, g_DefaultFuncSpreadY,
                                            g_DefaultFuncSpreadZ, g_ShowNegativeBetaContribsGLM, g_InterpolationGLM,
                                            g_SetHighBitToZero, G_segsize, G_segmoffset, G_hemodelay, G_hemo_delta,
                                            G_hemo_tau);

// Restores every value above to its start-up value (for tests).
inline void resetDocumentGlobals()
{
    s_documentGlobalsStart.restore();
}
