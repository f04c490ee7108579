#pragma once
// The pure parts of the single-study and correlation option dialogs: the
// two-factor grid, level names, the design-matrix preview, the check of the
// two-gamma fields and the hand-over of the haemodynamic settings.
//
//   const QStringList cells = twoFactorGridCells(2, 2, {"A", "B", "C"});   // A B C C
//   const int columns = fillDesignPreview(doc, 3, 200, values, names);
//   if (!twoGammaFieldsValid(fields)) showWarningMessageBox(kDispersionMessage);

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class CerebrixZnDoc;
struct GLMState;

// Cell texts row after row: cell (r, c) names condition min(c + r x columns,
// conditions - 1); all empty without conditions.
QStringList twoFactorGridCells(int rows, int columns, const QStringList& conditionNames);
// "A1 ", "A2 ", ... (prefix 'A' or 'B'), each with a trailing blank.
QStringList twoFactorLevelHeaders(QChar prefix, int count);
// A header as the rename prompt offers it: less one trailing blank.
QString levelNameForPrompt(const QString& header);
// The header after a rename to `typed`: nothing (keep the old one) for an
// empty text; else the text with a blank appended unless it ends in one.
std::optional<QString> renamedLevelHeader(const QString& typed);

// The preview of the design: the nrOfPredictors predictors (predictor p at
// p x nrOfTimePoints + t) and a "Constant" column as the document's design
// matrix, all-zero columns and their names dropped. Returns the columns kept.
int fillDesignPreview(GLMState& g, int nrOfPredictors, int nrOfTimePoints, const std::vector<float>& values,
                      const QStringList& names);

// A line edit's number; a text that is no number gives 0.
float fieldNumber(const QString& text);
// Two-gamma fields as shown (response peak - 1, undershoot peak - 1, onset,
// ratio, response dispersion, undershoot dispersion): both dispersions must
// be above 0 (a zero one turns the response into NaN).
bool twoGammaFieldsValid(const std::array<float, 6>& fields);
inline const QString kDispersionMessage =
    QStringLiteral("ERROR: The response and undershoot dispersions must be greater than 0.\n\nThe HRF settings were not changed.");

// Writes the two-gamma parameters (stored form), the shift, delta and tau into
// the document and into the process-wide settings that new documents take.
void storeHRFSettings(CerebrixZnDoc& doc, const std::array<float, 7>& twoGamma, int delay, float delta, float tau);
