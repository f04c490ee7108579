#pragma once
// What the diffusion dialogs decide from plain values: the enabling of the
// VDW analysis dialog, the proposed DDT name, the masking threshold, the
// gradient table's cells (parsing, the b-value range, the texts of a table
// or of its defaults) and the VDW header's texts.
//
//   const auto e = vdwAnalysisEnabling(doc.VTCLinked, !doc.VTCData.empty(), !doc.LinkedVDWFile.isEmpty(), tensors);

#include <QString>
#include <QStringList>

#include <vector>

struct GradientDirection;

struct VDWAnalysisEnabling
{
    bool referenceOn = true;    // "Store reference to VDW file"
    bool inMemoryOn = false;    // "Load VDW into working memory"
    bool estimate = false;
    bool tensorActions = false;   // save, export and both map groups
};
VDWAnalysisEnabling vdwAnalysisEnabling(bool byReference, bool dataInMemory, bool vdwLinked, bool hasTensors);

// The save dialog's proposal: the current folder for an empty text, the
// folder joined with a bare file name, a path as it stands.
QString proposedDDTName(const QString& text, const QString& currentDir);
// The tensor file named after a data file (a project or a VDW file): its
// name with ".ddt" for its extension; `fallback` when there is none.
QString tensorFileNameFor(const QString& dataFile, const QString& fallback);
// The estimation's intensity threshold: the value when masking is on, else -1.
int estimationThreshold(bool intensityMasking, int value);
// name with ".ext" appended unless its last extension, lower-cased, is ext.
QString withFileExtension(const QString& name, const QString& ext);

// A cell of the gradient table as a number; no number gives 0.
float gradientCellValue(const QString& text);
// The rows' cell texts (x, y, z, b) of a table of n volumes: the document's
// entries, or "0", "0", "0", "1000" without a table.
std::vector<QStringList> gradientTableTexts(const std::vector<GradientDirection>& directions,
                                            const std::vector<float>& bValues, int n);
// Rows whose b column "Set" changes: From and To count from 1, rows outside
// the table are skipped (From above To changes none).
std::vector<int> bValueRangeRows(int fromVolume, int toVolume, int rows);

// "1x1x1", "2x2x2" or "3x3x3" for resolutions 1 to 3; empty for others.
QString vdwResolutionText(int resolution);
