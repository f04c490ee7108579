#pragma once
// The neuronavigation target point (one at a time) with its TGP text file,
// and the distances of the coil from it.
//
//   std::vector<DipoleRecord> read;
//   if (!readTgpFile(name, read, why)) showWarningMessageBox(why);
//   const TargetDistances d = targetDistances(target - centre, coilMatrix, coilThickness);

#include "emeg/dipole_record.h"
#include "foundation/3dmath/c3d_matrix.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A target at a vertex position (plain mesh coordinates).
DipoleRecord targetPointRecord(const C3dVector& position);

// The TGP text of the targets with the current mesh's centre as origin.
QByteArray tgpText(const std::vector<DipoleRecord>& targets, const C3dVector& origin);

enum class TgpRead { Read, UnknownVersion, Failed };
// Reads at most one target (the first of the file's count). A version
// above 1 gives UnknownVersion with "Unknown .TGP file version"; a short
// text or a negative count Failed with a reason naming the file.
[[nodiscard]] TgpRead parseTgp(const QByteArray& text, const QString& fileName, std::vector<DipoleRecord>& out,
                               QString& why);
// "ERROR - Can not open target point file \"%1\" !" when it can not be read.
[[nodiscard]] TgpRead readTgpFile(const QString& fileName, std::vector<DipoleRecord>& out, QString& why);
[[nodiscard]] bool writeTgpFile(const QString& fileName, const std::vector<DipoleRecord>& targets,
                                const C3dVector& origin, QString& why);

struct TargetDistances {
    float coil = 0.f;   // from the coil centre, less the coil's thickness
    float beam = 0.f;   // from the coil's axis line
};
// `target` mesh-centred; `coil` the coil model -> display matrix (axis: its third column).
TargetDistances targetDistances(const C3dVector& target, const C3dMatrix& coil, float coilThickness);
