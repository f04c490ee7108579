#pragma once
// Values of the create-project dialog after GO and how they become a
// document's project-creation settings and the process-wide creation values.
//
//   CreateProjectDlgValues v = dlg.values();
//   int storage = doc.DataStorageFormat;
//   if (!applyCreateProjectDlgValues(v, doc, storage)) showWarningMessageBox(...);

#include "import/project_creation_settings.h"

#include <QString>

struct CreateProjectDlgValues {
    bool fmr = true, vmr = false, amr = false;
    QString sourceType;                // current entry of m_ProjectType
    bool bigEndian = false;
    QString delimiter;
    bool namesVolChangeSlicesContinuous = false;
    bool namesVolChangeSlices1N = false;
    bool namesVolFixedSlicesContinuous = false;
    bool namesAlphaSort = true;
    bool invertAnalyze = false;
    int nrOfSlices = 1;
    int nrOfVolumes = 1;
    int skipVolumes = 0;
    bool pseudoAMR = true;
    QString firstFileNumber;           // decimal text; 0 when not a number
    QString firstVolumeNumber;
    int imageColumns = 64, imageRows = 64;
    int mosaicColumns = 64, mosaicRows = 64;
    QString volumesInImage;            // "1", "2 x 2", "3 x 3", "4 x 4"
    int bytesPerPixel = 2;
    int fileNumberDigits = 0, volumeNumberDigits = 0;
    QString filePrefix, fileExtension, stcPrefix;
    QString sourceFolder, targetFolder, firstSourceFile;
    bool deleteSourceFiles = false, mosaic = false, slicesTimeLooping = false;
    bool analyzeSliceFiles = false;
    bool geFolders = true;
    int geFolderStep = 20;
    bool yokogawaFile = false;
};

// Naming scheme number of the checked box (the last checked of 1..4 wins);
// 0 when none is checked.
int namingSchemeOf(const CreateProjectDlgValues& v);

// Fills the settings and the process-wide values (g_DefaultCreateType,
// RawDataEndianType, ...). FMR: data extension "stc" and storage format 2;
// one trailing "-" of the data prefix dropped when the storage format is
// above 1. False for an FMR with no volume left to convert
// ("ERROR: No volumes to process specified!").
bool applyCreateProjectDlgValues(const CreateProjectDlgValues& v, ProjectCreationSettings& s,
                                 int& dataStorageFormat);

inline const char* kNoVolumesToProcess = "ERROR: No volumes to process specified!";
