#pragma once
// The GLM results file (binary, little-endian; version 4 written, 1 to 4
// read): model sizes and options, the extent of the data, the study list,
// the predictors, the design and (X'X)^-1, and all result maps as one block.
// The reader checks every count against the bytes left before it allocates.
// A GLM whose elements each had their own design (across referenced VTCs)
// is followed, after the maps, by a tagged block naming those VTCs; readers
// of the fields above never reach it.
//
//   GlmFileRecord glm; QString why;
//   if (!readGlmFile(path, glm, why)) showWarningMessageBox(why);

#include "glm/glm_state.h"
#include "spatial/vtc_creation_box.h"

#include <QString>
#include <QStringList>

#include <vector>

struct GlmFileRecord {
    int version = 4;
    int type = 1;                    // 0 FMR-STC, 1 VMR-VTC, 2 SRF-MTC
    bool rfx = false;
    int nrOfSubjects = 0;            // random effects
    int nrOfSubjectPredictors = 0;
    int nrOfTimePoints = 0;
    int nrOfPredictors = 0;
    int nrOfConfounds = 0;           // version 4; older files: studies (subjects for RFX)
    int nrOfStudies = 0;
    std::vector<int> confoundsPerStudy;
    int separatePredictors = 0;
    int transformation = 0;          // 3 percent signal change, else the z-transformation
    int resolution = 0;
    bool serialCorrelation = false;
    float meanAR1Before = -2.0f;
    float meanAR1After = -2.0f;
    int columns = 0, rows = 0, slices = 0;   // FMR-STC
    VolumeBox box;                           // VMR-VTC; the axes in the file's order
    int nrOfVertices = 0;                    // SRF-MTC
    bool maskUsed = false;
    int nrOfMaskVoxels = -1;
    QString maskFile;
    std::vector<int> studyTimePoints;
    QStringList functionalFiles, ssmFiles, designFiles;
    QStringList labels, names;
    std::vector<int> red, green, blue;
    std::vector<float> design;       // nrOfTimePoints x nrOfPredictors (not RFX)
    std::vector<float> xtxInverse;   // nrOfPredictors x nrOfPredictors (not RFX; from version 2)
    MapValues maps;                  // nrOfMaps() x nrOfElements()
    // The referenced VTCs each element's design came from (the block after
    // the maps); empty for one design over all elements.
    std::vector<ReferencedVtcStamp> referencedVtcs;

    long long nrOfMaps() const;
    long long nrOfElements() const;
};

[[nodiscard]] bool readGlmFile(const QString& path, GlmFileRecord& out, QString& why);
// Writes version 4 safely; the record's sizes must agree with its arrays.
// `opened` (when given) tells a failed write from a file that could not be made.
[[nodiscard]] bool writeGlmFile(const QString& path, const GlmFileRecord& glm, QString& why, bool* opened = nullptr);

// "FMR-STC GLM", "VMR-VTC GLM", "SRF-MTC GLM" for stored types 0, 1, 2.
QString glmTypeName(int storedType);
