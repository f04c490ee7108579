#pragma once

// The TAL file of the eight Talairach landmarks: a "Project:" line with the
// document's path, then one line per landmark ("AC: 128 130 127") in the
// order AC, PC, AP, PP, SP, IP, RP, LP. Labels are not compared on reading.
//
//   TalairachLandmarks marks;
//   QString why;
//   if (readTalFile(path, marks, why)) doc.landmarks() = marks;

#include "spatial/transformation_state.h"

#include <QString>

[[nodiscard]] QString talFileText(const TalairachLandmarks& marks, const QString& projectPath);
[[nodiscard]] bool writeTalFile(const QString& path, const TalairachLandmarks& marks, const QString& projectPath,
                                QString& why);
// False (out untouched) when the file is missing, short or not numeric.
[[nodiscard]] bool parseTalText(const QString& text, TalairachLandmarks& out, QString& why);
[[nodiscard]] bool readTalFile(const QString& path, TalairachLandmarks& out, QString& why);

// The order every Talairach mapping relies on: AP < AC < PC < PP along X,
// SP < AC < IP along Y, RP < AC < LP along Z. False with the message otherwise.
[[nodiscard]] bool checkTalairachLandmarkOrder(const TalairachLandmarks& marks, QString& why);

// The reference distances of the standard brain (millimetres = voxels).
inline constexpr int AP_AC = 70;
inline constexpr int AC_PC = 23;
inline constexpr int PC_PP = 79;
inline constexpr int SP_AC = 74;
inline constexpr int IP_AC = 42;
inline constexpr int RP_AC = 68;
inline constexpr int LP_AC = 68;
