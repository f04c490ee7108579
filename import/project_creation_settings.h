#pragma once

// Values of the create-project dialog kept by a document.

#include <QString>

#include <array>

struct ProjectCreationSettings {
    QString FirstSourceFile;
    QString TargetFileName;     // read by the standards check after creation
    QString TargetFolder;
    QString SourceFolder;
    QString FileTypeName;
    int ImageSizeX = 64;
    int ImageSizeY = 64;
    bool CreateFlag1 = false;
    bool CreateFlag2 = false;
    bool CreateFlag3 = true;
    bool CreateFlag4 = false;
    int CreateNumber = 20;
    unsigned char OptionsByte = 32;
    int CreateInt1 = 1;
    int CreateInt2 = 1;
    int DicomHeaderValue = -1;
    std::array<double, 17> ScanPositionParams{};   // filled from the scanner headers
    bool ScanPositionParamsValid = false;
    bool ScanPositionParamsFromHeader = false;
    bool SetHighBitToZero = false;         // from g_SetHighBitToZero
    bool ForeignImportFlag1 = true;
    bool ForeignImportFlag2 = true;
    bool CreateProjectFlag = true;         // read by project creation

    // Creation settings the scanner image loaders read.
    QString createSourceFormat;            // "DICOM", "SIEMENS", "GE_I", "GE_MR", "ANALYZE", ...
    int createDicomLayout = 0;             // 2: one multi-frame DICOM file
    bool createInvertAnalyze = false;      // ANALYZE images turned by 180 degrees
    int createNrOfSlices = 0;              // slices per volume
};
