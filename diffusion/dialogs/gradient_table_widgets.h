#pragma once
// The gradient table and its tools as both gradient dialogs show them: the
// table of directions and b values, the b-value range, the three
// interpretation lists and the verified box; filling from and copying into
// the document, and reading and writing GRB files into the table.
//
//   GradientTableWidgets g{GradientsTblWdg, BValueEd, FromVolSpBx, ToVolSpBx,
//                          {XDirInterpretationCmBx, YDirInterpretationCmBx, ZDirInterpretationCmBx},
//                          GradientsVerifiedOp};
//   g.fill(doc, n);

#include <QString>

#include <array>
#include <functional>

class CerebrixZnDoc;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QWidget;
struct DiffusionState;

struct GradientTableWidgets
{
    QTableWidget* table = nullptr;
    QLineEdit* bValue = nullptr;
    QSpinBox* fromVolume = nullptr;
    QSpinBox* toVolume = nullptr;
    std::array<QComboBox*, 3> interpretation{};
    QCheckBox* verified = nullptr;

    // The lists' texts, the columns, ranges; once after the form is built.
    void setUp() const;
    // n rows from the document's table (or the defaults), the codes, "1000", 1..n.
    void fill(const DiffusionState& state, int n) const;
    // The rows as numbers, the codes and the verified box into the document.
    void copyTo(DiffusionState& state, int n) const;
    // "Set": the b column of the rows From..To gets the text as typed.
    void setBValueForVolumesRange() const;
    // Reads a GRB file into the table (n: the data's volumes); true when read.
    bool loadGRB(QWidget* parent, int n) const;
    // Writes the first n rows as a GRB file.
    void saveGRB(QWidget* parent, int n) const;
};

// The tensor estimation both diffusion dialogs start; tests replace it with a recorder.
using TensorEstimator = std::function<bool(CerebrixZnDoc& doc, bool useMaskFile, int intensityThreshold)>;
TensorEstimator& tensorEstimator();
bool estimateTensorsOf(CerebrixZnDoc& doc, bool useMaskFile, int intensityThreshold);

// DDT files of both diffusion dialogs, the name shown in `nameEdit`: Save
// asks (proposing the field's name) and writes; Load asks and reads, the FA
// map built when asked. True when a file was written or read.
bool saveTensorsOfDialog(QWidget* dialog, CerebrixZnDoc& doc, QLineEdit* nameEdit);
bool loadTensorsOfDialog(QWidget* dialog, CerebrixZnDoc& doc, QLineEdit* nameEdit, bool withFAMap);
// The threshold box and its label enabled while intensity masking is on.
void enableIntensityThreshold(bool on, QSpinBox* threshold, QLabel* label);
