#pragma once

// Project-creation settings of a document: filled by the create-project
// dialog, the wizard and the script entries (and createProjectSkipVolsFMR)
// before CerebrixZnDoc::createProject runs; read by project creation and the
// scanner loaders; kept after the call. One field per value: the shell's
// older names map as follows.
//
//   createFileType                    -> createSourceFormat
//   createFMRProject, createDMRProject,
//   createVMRProject, createAMRProject -> createFMR, createDMR, createVMR, createAMR
//   createSkipNVolumes                -> createNrOfSkippedVolumes
//   createNrOfFirstFile, createNrOfFirstVol -> createFirstFileNumber, createFirstVolumeNumber
//   createXResolution, createYResolution    -> createImageColumns, createImageRows (dialog m_XResolution, m_YResolution)
//   createMosaicXResolution, createMosaicYResolution -> createSliceColumns, createSliceRows (m_MosaicXResolution, ...)
//   createNrOfVolsInIma               -> createVolumesPerImageSide
//   createNameField1, createNameField2 -> createFileNumberDigits, createVolumeNumberDigits
//   createPrefix                      -> createFileNamePrefix
//   createSTCPrefix                   -> createDataPrefix
//   createMosaicSequence              -> createMosaic
//   createPseudoAMR                   -> createAMRFromFirstVolume
//   createNamingVolFixed, createNamingVolChange1N -> createNamesVolFixedSlicesContinuous, createNamesVolChangeSlices1N
//   createFirstVolumeRange (two ints) -> createSeriesNrOfVolumes, createSeriesImageStride
//   createVendorCode (2: Yokogawa)    -> createDicomLayout
//   createOptionFlag, createOptionValue -> createGEFolders, createGEFolderStep
//   createHeaderFlag                  -> createAnalyzeSliceFiles
//   createProjectFileName             -> createProjectFile
//   createGRBFile                     -> createGradientFile
//   storageFormat                     -> FunctionalHeader::DataStorageFormat
// The process-wide creation values (g_CreateNamingScheme, g_DefaultCreateType,
// ...) are in import/import_globals.h.
//
//   doc.createFMR = true;
//   doc.createSourceFormat = QStringLiteral("DICOM");
//   doc.createFirstSourceFile = "/data/run1/0001.dcm"; ... doc.createProject(true);

#include <QString>

#include <array>
#include <cstdint>

struct ProjectCreationSettings {
    // What to build.
    bool createFMR = false;
    bool createDMR = false;
    bool createVMR = false;
    bool createAMR = false;
    QString createSourceFormat;          // "DICOM", "SIEMENS", "ANALYZE", ... or a user format's name
    QString createFirstSourceFile;
    QString createSourceFolder;
    QString createTargetFolder;
    int createNrOfSlices = 0;
    int createNrOfVolumes = 0;           // volumes converted: the run's minus the skipped ones
    int createNrOfSkippedVolumes = 0;
    // Numbered source file names.
    int createFirstFileNumber = 0;
    int createFirstVolumeNumber = 0;
    QString createFileNamePrefix;
    QString createDelimiter;
    QString createFileExtension;
    int createFileNumberDigits = 0;      // leading zeros; 0: none
    int createVolumeNumberDigits = 0;
    bool createNamesVolFixedSlicesContinuous = false;
    bool createNamesVolChangeSlices1N = false;
    // Source images.
    int createImageColumns = 0;          // of the whole mosaic image for mosaics
    int createImageRows = 0;
    bool createMosaic = false;
    int createVolumesPerImageSide = 0;   // mosaics: N x N volumes per image
    int createSliceColumns = 0;          // mosaics: one slice tile
    int createSliceRows = 0;
    bool createSliceMosaics = false;
    int createBytesPerPixel = 0;         // 1, 2 or 4 (float)
    bool createBigEndian = false;
    bool createInvertAnalyze = false;
    bool createAnalyzeSliceFiles = false;
    bool createSlicesTimeLooping = false;
    // Output.
    QString createDataPrefix;
    QString createDataExtension;         // "stc" or "dwi"
    bool createDeleteSourceFiles = false;
    bool createAMRFromFirstVolume = false;
    bool createFirstVolumeOnly = false;
    int createSeriesNrOfVolumes = 1;     // first-volume project with time looping
    int createSeriesImageStride = 1;
    bool createGEFolders = true;         // GE_I images in numbered sub-folders
    int createGEFolderStep = 20;
    int createDicomLayout = 0;           // 2: one multi-slice DICOM file, 0: one image per file
    QString createGradientFile;          // DMR gradient table read afterwards
    QString createProjectFile;           // full path the project is saved under; empty: default name
    // Numbers of the first converted source image, kept by a created project.
    int sourceFirstVolumeNumber = 0;
    int sourceFirstFileNumber = 0;

    // The DICOM header record itself is ScannerImportState::dicomHeader.
    // Scan position from the scanner headers; the position of each value is
    // named in import/loaders/scanner_image.h (scanpos::Slice1CenterX, ...).
    // The slice normal sits at 7 to 9 (counted from 1), the values that
    // setSmallPosValuesToZero leaves alone.
    std::array<double, 17> ScanPositionParams{};
    bool scanPosInfoRead = false;
    bool ScanPositionParamsFromHeader = false;
    bool setHighBitToZero = false;       // from g_SetHighBitToZero
    // Value range used to scale 32-bit raw data.
    bool foreignRangeFromData = true;
    std::uint32_t foreignIntMin = 0;
    std::uint32_t foreignIntMax = 0;
    float foreignFloatMin = 0.0f;
    float foreignFloatMax = 0.0f;
};
