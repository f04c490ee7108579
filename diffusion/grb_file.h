#pragma once
// GRB gradient tables: the text file of one gradient direction and b value per
// volume. Written with every value at column 23 and numbers of at most six
// significant digits; read as whitespace tokens (labels and column head are
// any text). A reader takes at most `limit` entries of the M the file
// declares and asks `acceptCount(M)` first, so a caller can question a count
// that differs from its volumes.
//
//   GRBTable t;
//   const GRBRead r = readGRBFile(name, doc.NrOfVolumes, [&](int m) { return m == n || ask(m); }, t, why);
//   if (r == GRBRead::Failed) showWarningMessageBox(why);

#include "diffusion/diffusion_state.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct GRBTable {
    int declaredEntries = 0;                      // M of the file
    bool withBValues = true;
    std::vector<GradientDirection> directions;    // min(M, limit) entries
    std::vector<float> bValues;                   // as many; empty without b values
};

enum class GRBRead { Read, Declined, Failed };

// A number as the file writes it: six significant digits, plain or exponent
// notation ("1000", "0.707107", "1e-05", "1.23457e+06").
QByteArray grbNumber(float value);

// The file text of n entries: entry i from directions[i] and bValues[i]
// (0 where a vector is shorter).
QByteArray grbText(const std::vector<GradientDirection>& directions, const std::vector<float>& bValues, int n);

// Writes grbText safely; false with the reason when the file cannot be written.
[[nodiscard]] bool writeGRBFile(const QString& fileName, const std::vector<GradientDirection>& directions,
                                const std::vector<float>& bValues, int n, QString& why);

// Parses a GRB text. Declined when acceptCount says no; Failed with a reason
// for a header or an entry that is missing or no number. `out` changes only on Read.
[[nodiscard]] GRBRead parseGRB(const QByteArray& text, int limit, const std::function<bool(int declared)>& acceptCount,
                               GRBTable& out, QString& why);

// The same for a regular file; Failed with "ERROR - Can not open file: ..." when it cannot be read.
[[nodiscard]] GRBRead readGRBFile(const QString& fileName, int limit,
                                  const std::function<bool(int declared)>& acceptCount, GRBTable& out, QString& why);

// The question of the readers when the file's count differs from the volumes.
QString grbCountQuestion(int declared, int volumes);
