#pragma once
// Process-wide values of the scanner import, kept for the whole run.
//
//   RawDataEndianType = 2;            // the next IMA or raw load reads big-endian
//   resetImportGlobals();             // tests: back to the start values

#include "foundation/startup_values.h"

#include <QtGlobal>

// Byte order of the scanner data: 1 little-endian, 2 big-endian. The user's
// choice, and the DICOM readers store the order they detect in it.
inline qint32 RawDataEndianType = 2;
// Image statistics leave out the top rows (one eighth of the width), and the
// mosaic DICOM loaders take their black threshold from the image corner.
inline bool bAutoThreshold = false;

inline StartupValues s_importGlobalsStart(RawDataEndianType, bAutoThreshold);

inline void resetImportGlobals()
{
    s_importGlobalsStart.restore();
}
