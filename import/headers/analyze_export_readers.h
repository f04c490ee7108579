#pragma once
// The readers the ANALYZE export takes its VTC and FMR sources with, put into
// g_AnalyzeExportReaders by the program at start-up (and by tests). Each one
// reports its own failure.
//
//   installAnalyzeExportReaders();
//   exportToAnalyze("/data/run1.vtc", "run1", false);

#include "import/headers/analyze_export.h"

// A VTC's box in the export's axis names (its first header pair is x, the
// fastest axis), its values and TR.
[[nodiscard]] bool readVtcForAnalyzeExport(const QString& vtcFile, VtcExportSource& out);
// An FMR's slice data as one volume array per volume, with its grid and voxel size.
[[nodiscard]] bool readFmrForAnalyzeExport(const QString& fmrFile, FmrExportSource& out);

// Installs the readers above; the VMP reader stays as it is.
void installAnalyzeExportReaders();
