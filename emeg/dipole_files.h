#pragma once
// DPL dipole files and UVC unfolding-vector files: one text layout, a header
// of four keyword lines and one line per record. Numbers are written with six
// significant digits ("%g"), names between double quotes in Latin-1. The same
// text is kept in a byte array by the properties dialog for its Cancel.
//
//   std::vector<DipoleRecord> table; QString why;
//   switch (readDipoleTableFile(DipoleFileKind::Dipoles, name, table, why)) {
//   case DipoleFileRead::Read: break;
//   case DipoleFileRead::UnknownVersion: showInfoMessageBox(why, parent); return false;
//   case DipoleFileRead::Failed: showWarningMessageBox(why, parent); return false;
//   }

#include "emeg/dipole_record.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class DipoleFileKind {
    Dipoles,            // DPL: flags and nearest vertex per record
    UnfoldingVectors,   // UVC: neither; an empty line closes the file
};

enum class DipoleFileRead { Read, UnknownVersion, Failed };

// The file's text; `origin` is the current mesh's centre.
QByteArray dipoleTableText(DipoleFileKind kind, const std::vector<DipoleRecord>& table, const C3dVector& origin);

// Parses a text into `out`, which changes only on Read. A vector file's
// records get flags 0 and nearest vertex -1; names are cut at 255 characters.
// `sourceName` names the file in messages (empty for text held in memory).
[[nodiscard]] DipoleFileRead parseDipoleTable(DipoleFileKind kind, const QByteArray& text, const QString& sourceName,
                                              std::vector<DipoleRecord>& out, QString& why);

// The same for a file: "ERROR - Can not open dipole file ..." (or vector file) when it cannot be read.
[[nodiscard]] DipoleFileRead readDipoleTableFile(DipoleFileKind kind, const QString& fileName,
                                                 std::vector<DipoleRecord>& out, QString& why);

// Replaces the file only when the whole text was written; false with the reason otherwise.
[[nodiscard]] bool writeDipoleTableFile(DipoleFileKind kind, const QString& fileName,
                                        const std::vector<DipoleRecord>& table, const C3dVector& origin,
                                        QString& why);
