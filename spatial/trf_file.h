#pragma once

// The TRF transformation file: a text file of keywords padded to 20
// characters holding either the 4 x 4 matrix or the nine translation,
// rotation and scale values (in TRF axis names: x = volume Z, y = volume X,
// z = volume Y), then the descriptive fields of the transformation. Version 5
// is written; versions 3 to 5 are read (higher numbers like 5).
//
//   TrfFileRecord rec;
//   QString why;
//   if (!readTrfFile(path, rec, why)) { showInfoMessageBox(why); return false; }
//   applyTrfFileRecord(doc, rec);      // the document changes only here

#include "spatial/transformation_state.h"

#include <QString>

#include <array>

struct TrfFileRecord {
    int version = 5;
    bool matrixFormat = false;
    C3dMatrix matrix;                     // matrix files: the rows as written (volume axes)
    // Parameter files, in volume axes (already mapped from the TRF names).
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {256.0f, 256.0f, 256.0f};
    bool scaleAsFoV = true;
    QString orderOfRotations;             // volume axis names
    int transformationType = 0;
    int coordinateSystem = 0;
    bool hasFmrVmrFields = false;         // rows of the FMR-VMR values (type not 2)
    int nSlicesFMRVMR = 1;
    float slThickFMRVMR = 3.0f;
    float slGapFMRVMR = 0.0f;
    int createFMR3DMethod = 0;
    bool hasAlignmentStep = false;
    int alignmentStep = 0;
    bool hasExtraVMRTransf = false;       // a matrix followed the count
    C3dMatrix extraVMRTransf;
    bool hasFileNames = false;
    QString trfSourceFile;
    QString trfTargetFile;
};

// Text of a version-5 file of the transformation.
[[nodiscard]] QString trfFileText(const TrfTransformation& t, bool matrixFormat);
[[nodiscard]] bool writeTrfFile(const QString& path, const TrfTransformation& t, bool matrixFormat, QString& why);

// Parses a whole file. False with a one-line reason; oldVersion (when given)
// tells a refused version 1 or 2 from a malformed file.
[[nodiscard]] bool parseTrfText(const QString& text, TrfFileRecord& out, QString& why, bool* oldVersion = nullptr);
[[nodiscard]] bool readTrfFile(const QString& path, TrfFileRecord& out, QString& why, bool* oldVersion = nullptr,
                               bool* cannotOpen = nullptr);

// Puts a read file into the transformation: the file's values replace the
// parameters, and trfMatrix becomes the file's matrix, or with trfMode 2 the
// file's matrix combined with the one of the old parameters.
void applyTrfFileRecord(TransformationState& state, const TrfFileRecord& rec);

// The message shown for a refused old file.
inline const QString kOldTrfVersionText = QStringLiteral(
    "INFO: Old TRF file versions are currently not supported by Cerebrix ZN. Please recreate the file and then "
    "proceed.");
