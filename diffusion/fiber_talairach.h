#pragma once
// Fibres between AC-PC and Talairach space, piecewise linear per axis with
// the document's landmarks (AC to 128 on every axis, PC to 151 along x), and
// the column rule of the fibre transformation dialog.
//
//   QString why;
//   if (!fibersAcpcToTalairach(store, doc.landmarks(), why)) showWarningMessageBox(why);

#include <QString>

#include <array>

class FiberStore;
struct TalairachLandmarks;

// One coordinate along axis 0 (x: AP, AC, PC, PP), 1 (y: SP, AC, IP) or
// 2 (z: RP, AC, LP): the ratio in single precision, the product in double.
float fiberAcpcToTalairach(const TalairachLandmarks& marks, int axis, float v);
float fiberTalairachToAcpc(const TalairachLandmarks& marks, int axis, float v);

// Every point of every group; false (message in why, no point moved) unless
// the landmarks are distinct and in order. The drawing caches are cleared.
bool fibersAcpcToTalairach(FiberStore& store, const TalairachLandmarks& marks, QString& why);
bool fibersTalairachToAcpc(FiberStore& store, const TalairachLandmarks& marks, QString& why);

// The X, Y and Z columns of the dialog as internal x, y, z: fibres in
// internal coordinates (type 2) take x from Y, y from Z and z from X; others
// take the columns as they stand. `internalRule` forces the first reading.
std::array<float, 3> fiberColumnsToAxes(const std::array<float, 3>& columns, int fiberCoordsType,
                                        bool internalRule = false);
// The inverse: what the X, Y and Z columns show for internal x, y, z.
std::array<float, 3> fiberAxesToColumns(const std::array<float, 3>& axes, int fiberCoordsType,
                                        bool internalRule = false);
