#pragma once
// Fit files of the registration engine (20 lines "$key = value", values as
// "%+25.17E" in the C locale, angles in degrees), the inversion of a fit and
// the two report boxes. Results: 0 done, 1 after the warning boxes.
//
//   if (fExportFit(&fit, "export.txt") == 0) { ... }
//   fitRec back;  if (invertFit(&fit, &back) == 0) { ... }

#include <QByteArray>
#include <QString>

struct fitRec;

// The 20 lines of a fit file.
QByteArray fitFileText(const fitRec& fit);
// Reads the lines into the fit (fields up to a failing line take the file's
// values); on failure `why` gets the message and the result is 1.
int parseFitFile(const QByteArray& bytes, fitRec* fit, QString& why);

// Writes the file through a temporary file, so a failed write keeps the old one.
int fExportFit(const fitRec* fit, const char* fileName);
int importFit(fitRec* fit, const char* fileName);
// The backward fit: same origin, inverse matrix, translation -A^-1 d, gam and lbd negated, angles 0.
int invertFit(const fitRec* fit, fitRec* inverse);
// Six boxes with the fit; always 0.
int exportFit(const fitRec* fit);
// Two boxes: mean scale, skew and rotation of the matrix, then the error and the ratio in dB; always 0.
int exportSummary(const fitRec* fit, double err, double snr);
