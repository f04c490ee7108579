#pragma once
// The gradient table text file (".grb") that creation writes beside a
// diffusion project and that a wizard-made project reads back: "FileVersion:",
// "IncludeBValues:" yes or no, "NrOfEntries:", a column head, then one row of
// x, y, z (and b) per volume.
//
//   GradientTable t;
//   if (!readGradientTableFile(name, doc.NrOfVolumes, t, why)) showWarningMessageBox(why);

#include "diffusion/diffusion_state.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CerebrixZnDoc;

struct GradientTable {
    std::vector<GradientDirection> directions;
    std::vector<float> bValues;   // empty when the file has none
};

// Parses the text; the entry count must equal expectedEntries (the project's volumes).
[[nodiscard]] bool parseGradientTable(const QByteArray& text, int expectedEntries, GradientTable& out, QString& why);
[[nodiscard]] bool readGradientTableFile(const QString& fileName, int expectedEntries, GradientTable& out,
                                         QString& why);

// Reads the table into the diffusion project's gradient directions and b values;
// on failure says why and leaves the document as it was.
[[nodiscard]] bool readGradientTableIntoProject(CerebrixZnDoc& doc, const QString& fileName);
