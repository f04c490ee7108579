#pragma once
// Files of the outside source-analysis program: its dipole models (".bsa",
// ".fsa"; three header lines, then one dipole per line: type word, location,
// orientation, colour red + 256 green + 65536 blue, state, size) and the
// rewriting of a head-surface-points file (".sfh") with the names of the
// volume and the mesh they belong to.
//
//   std::vector<DipoleRecord> table; QString why;
//   if (!readBesaDipoleFile(name, table, why)) showWarningMessageBox(why);

#include "emeg/dipole_record.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Parses a dipole model into `out`, which changes only on success. Blank
// lines are skipped; a line without its ten values is refused, naming it.
// Integers may be written "0x1f" (hexadecimal) or "017" (octal).
[[nodiscard]] bool parseBesaDipoleText(const QByteArray& text, const QString& sourceName,
                                       std::vector<DipoleRecord>& out, QString& why);
// The same for a file: "ERROR - Can not open dipole file ..." when it cannot be read.
[[nodiscard]] bool readBesaDipoleFile(const QString& fileName, std::vector<DipoleRecord>& out, QString& why);

// The subject's landmarks in the order AC, PC, AP, PP, SP, IP, RP, LP.
using SfhLandmarks = std::array<std::array<int, 3>, 8>;

// The new text of a head-surface-points file: its own lines up to the first
// "Volume:" or "Surface:" line, later lines that are neither such a line nor
// a landmark line, then "Volume:" and "Surface:" with the names (slashes made
// backslashes) and the landmark lines: all eight, or "AC: " alone when
// `allLandmarks` is not set. Rewriting the result again gives the same text.
QByteArray sfhRewrittenText(const QByteArray& old, const QString& volumeFile, const QString& surfaceFile,
                            const SfhLandmarks& landmarks, bool allLandmarks);
// Reads the file and replaces it safely with that text; "WARNING: Can not open
// SFH file to add volume and surface file information: ..." when it cannot be read or replaced.
[[nodiscard]] bool rewriteSfhFile(const QString& fileName, const QString& volumeFile, const QString& surfaceFile,
                                  const SfhLandmarks& landmarks, bool allLandmarks, QString& why);
