#pragma once
// Process-wide values of the scanner import, kept for the whole run.
//
//   RawDataEndianType = 2;            // the next IMA or raw load reads big-endian
//   resetImportGlobals();             // tests: back to the start values

#include "foundation/startup_values.h"

#include <QString>
#include <QtGlobal>

// Byte order of the scanner data: 1 little-endian, 2 big-endian. The user's
// choice, and the DICOM readers store the order they detect in it.
inline qint32 RawDataEndianType = 2;
// Image statistics leave out the top rows (one eighth of the width), and the
// mosaic DICOM loaders take their black threshold from the image corner.
inline bool bAutoThreshold = false;


// Values kept between project creations for the whole run (not stored).
// Source format of the last creation; the create-project dialog preselects it.
inline QString g_DefaultCreateType = QStringLiteral("DICOM");
inline QString g_CreateProjectDelimiter = QStringLiteral("-");
// How successive source files are found: 1 volume number changes, file number
// over all images; 2 volume number changes, file number 1..slices; 3 volume
// number fixed, file number over all images; 4 alphanumerical folder sorting.
inline qint32 g_CreateNamingScheme = 4;
// ANALYZE images turned by 180 degrees in-plane, slices reversed (last choice).
inline bool g_AdjustAnalyzeAxesFromSPM2CX = false;
inline qint32 g_CreateProjectSkipNVolumes = 2;
// Standard deviations on each side of the mean that set the display range of slice images.
inline float AnatStdDevScale = 2.5f;

inline StartupValues s_importGlobalsStart(RawDataEndianType, bAutoThreshold, g_DefaultCreateType,
                                          g_CreateProjectDelimiter, g_CreateNamingScheme,
                                          g_AdjustAnalyzeAxesFromSPM2CX, g_CreateProjectSkipNVolumes,
                                          AnatStdDevScale);

inline void resetImportGlobals()
{
    s_importGlobalsStart.restore();
}
