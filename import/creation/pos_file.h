#pragma once
// Reader of the slice position files (".pos") that project creation writes
// beside a project: a stream of blank-separated "key value" pairs. Files
// without a "FileVersion:" line are version 1 (slice count, one slab centre);
// version 2 adds the project type; version 3 gives the first and last slice
// centres. The keys after the first are passed over, not compared.
//
//   PosFileRecord pos;
//   QString why;
//   if (!readPosFile(name, pos, why)) showWarningMessageBox(why);

#include <QByteArray>
#include <QString>

#include <array>

struct PosFileRecord {
    int version = 1;
    QString projectType;                 // upper-cased; empty before version 2
    int nrOfSlices = 0;
    bool twoCentres = false;             // version 3: first and last slice centre
    std::array<float, 3> slice1Center{};  // the one centre of versions 1 and 2
    std::array<float, 3> sliceNCenter{};  // same as slice1Center before version 3
    std::array<float, 3> rowDir{};
    std::array<float, 3> colDir{};
    int coordinateSystem = 0;            // 0: not in the file (read for FMR files only)

    // The slab centre: the mean of both slice centres in single precision.
    std::array<float, 3> centre() const;
};

// Parses the text of a position file; false with the reason when it is short,
// holds a non-number where a number belongs, or has an unknown version.
bool parsePosText(const QByteArray& text, PosFileRecord& out, QString& why);
// Reads the file: "ERROR: Can not open POS file: \"<name>\" !" when it cannot
// be opened; otherwise as parsePosText (the reason names the file).
bool readPosFile(const QString& fileName, PosFileRecord& out, QString& why);
