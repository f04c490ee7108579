#pragma once
// The group-alignment parameters: four numbers per smoothing level (entry
// 4L + k: alignment force, smoothing force, iterations, updates), and their
// GAP text file:
//
//   FileVersion:      1
//
//   NrOfSmoothLevels: 4
//   NrOfParameters:   4
//
//   1 0.5 300 3          (levels 0 to 3, shortest form, 6 significant digits)
//   ...
//
//   GroupAlignParameters p = defaultGroupAlignParameters();
//   QString why;
//   if (readGapFile(path, p, why) == GapReadResult::Refused) report(why);

#include <QByteArray>
#include <QString>

#include <array>

using GroupAlignParameters = std::array<float, 16>;

inline constexpr int kAlignForce = 0, kSmoothForce = 1, kIterations = 2, kUpdates = 3;

GroupAlignParameters defaultGroupAlignParameters();

// The text of a GAP file for the table.
QByteArray gapFileText(const GroupAlignParameters& p);

enum class GapReadResult { Read, CountsIgnored, NotOpened, Refused };

// Read: all 16 numbers taken. CountsIgnored: the levels or parameters are
// not 4 (table unchanged, no message). NotOpened: the file can not be
// opened. Refused with the reason: a header or a number is missing or is not
// a number. `table` is written only for Read.
GapReadResult readGapFile(const QString& fileName, GroupAlignParameters& table, QString& why);

// Writes the table safely; false with the reason (the old file kept).
bool writeGapFile(const QString& fileName, const GroupAlignParameters& table, QString& why);
