#pragma once

// The CPS file of corresponding point pairs: version, the pairs (source x y z,
// target x y z in voxels), and from version 2 on the slice-direction method and
// the 90-degree reorientation matrix of the functional source volume.
// Keywords are skipped by position on reading, as whitespace-separated tokens.
//
//   CpsFileRecord rec;
//   QString why;
//   if (readCpsFile(path, rec, why)) applyCpsRecord(doc.correspondingPoints(), rec);

#include "foundation/3dmath/c3d_matrix.h"
#include "spatial/corresponding_points.h"

#include <QString>

#include <array>
#include <vector>

struct CpsFileRecord {
    int version = 2;
    std::vector<std::array<float, 6>> pairs;   // source x, y, z, target x, y, z
    bool hasOrientation = false;               // version 2: the two fields below were read
    int createFMR3DMethod = 0;
    C3dMatrix sourceToSAGMatrix;
};

[[nodiscard]] QString cpsFileText(const CpsFileRecord& rec);   // always written as version 2
[[nodiscard]] bool writeCpsFile(const QString& path, const CpsFileRecord& rec, QString& why);
// False (out untouched, why set) for a count above the table's 20 slots or
// below 0, a token that is not a number, or a file that ends early.
[[nodiscard]] bool parseCpsText(const QString& text, CpsFileRecord& out, QString& why);
[[nodiscard]] bool readCpsFile(const QString& path, CpsFileRecord& out, QString& why);

// The complete pairs of the table (slots 0 .. count - 1) with the orientation fields.
[[nodiscard]] CpsFileRecord cpsRecordFromTable(const CorrespondingPointsTable& t, int createFMR3DMethod,
                                               const C3dMatrix& sourceToSAGMatrix);
// The record's pairs go into slots 0 .. n - 1 and n becomes the count; the
// current slot and the other slots stay as they are.
void applyCpsRecord(CorrespondingPointsTable& t, const CpsFileRecord& rec);

// The operations behind "Load..." and "Save...": each reports its failure
// once in a warning box. Loading leaves the table as it was on failure and
// hands the record back for the orientation question.
[[nodiscard]] bool loadCorrespondingPointsFile(const QString& path, CorrespondingPointsTable& t, CpsFileRecord& rec);
[[nodiscard]] bool saveCorrespondingPointsFile(const QString& path, const CorrespondingPointsTable& t,
                                               int createFMR3DMethod, const C3dMatrix& sourceToSAGMatrix);
// The save name: ".cps" appended unless the extension, in lower case, is cps.
[[nodiscard]] QString cpsSaveName(const QString& chosen);
