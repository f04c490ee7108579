/*
 * Turns the answers of the create-project dialog into the settings a document is created from.
 * Part of them also goes into process-wide variables, so later creations can start from the same
 * format, delimiter, byte order, naming scheme and skip count. The naming boxes are first reduced
 * to one number by namingSchemeOf. The storage format passes in and out by reference, because only
 * an FMR sets its own.
 */
#include "import/dialogs/create_project_values.h"

#include "import/import_globals.h"

int namingSchemeOf(const CreateProjectDlgValues& v)
{
    // The tests are independent and run in rising order, so with boxes 1 and 4 both checked the
    // result is 4.
    int scheme = 0;
    if (v.namesVolChangeSlicesContinuous)
        scheme = 1;
    if (v.namesVolChangeSlices1N)
        scheme = 2;
    if (v.namesVolFixedSlicesContinuous)
        scheme = 3;
    if (v.namesAlphaSort)
        scheme = 4;
    return scheme;
}

bool applyCreateProjectDlgValues(const CreateProjectDlgValues& v, ProjectCreationSettings& s,
                                 int& dataStorageFormat)
{
    s.createSourceFormat = v.sourceType;
    g_DefaultCreateType = v.sourceType;
    s.createBigEndian = v.bigEndian;
    RawDataEndianType = v.bigEndian ? 2 : 1;
    s.createDelimiter = v.delimiter;
    g_CreateProjectDelimiter = v.delimiter;
    s.createNamesVolFixedSlicesContinuous = v.namesVolFixedSlicesContinuous;
    s.createNamesVolChangeSlices1N = v.namesVolChangeSlices1N;
    // Scheme 0 means that no box is checked; the scheme kept from an earlier creation then stays.
    if (const int scheme = namingSchemeOf(v))
        g_CreateNamingScheme = scheme;
    s.createInvertAnalyze = v.invertAnalyze;
    g_AdjustAnalyzeAxesFromSPM2CX = v.invertAnalyze;
    s.createNrOfSlices = v.nrOfSlices;
    // The skipped volumes are taken off here: 100 volumes with 2 to skip store 98 and 2.
    s.createNrOfVolumes = v.nrOfVolumes - v.skipVolumes;
    s.createNrOfSkippedVolumes = v.skipVolumes;
    g_CreateProjectSkipNVolumes = v.skipVolumes;
    s.createAMRFromFirstVolume = v.pseudoAMR;
    bool ok = false;
    s.createFirstFileNumber = v.firstFileNumber.toInt(&ok);
    if (!ok)
        s.createFirstFileNumber = 0;
    s.createFirstVolumeNumber = v.firstVolumeNumber.toInt(&ok);
    if (!ok)
        s.createFirstVolumeNumber = 0;
    s.createImageColumns = v.imageColumns;
    s.createImageRows = v.imageRows;
    s.createSliceColumns = v.mosaicColumns;
    s.createSliceRows = v.mosaicRows;
    // The first character is the count per side: "2 x 2" gives 2, and an empty text gives 1.
    s.createVolumesPerImageSide = v.volumesInImage.isEmpty() ? 1 : v.volumesInImage.left(1).toInt();
    if (s.createVolumesPerImageSide < 1)
        s.createVolumesPerImageSide = 1;
    s.createBytesPerPixel = v.bytesPerPixel;
    s.createFileNumberDigits = v.fileNumberDigits;
    s.createVolumeNumberDigits = v.volumeNumberDigits;
    s.createFileNamePrefix = v.filePrefix;
    s.createFileExtension = v.fileExtension;
    s.createDataPrefix = v.stcPrefix;
    s.createSourceFolder = v.sourceFolder;
    s.createTargetFolder = v.targetFolder;
    s.createFirstSourceFile = v.firstSourceFile;
    s.createAMR = v.amr;
    s.createFMR = v.fmr;
    s.createVMR = v.vmr;
    s.createDMR = false;
    s.createDeleteSourceFiles = v.deleteSourceFiles;
    s.createMosaic = v.mosaic;
    s.createSlicesTimeLooping = v.slicesTimeLooping;
    s.createAnalyzeSliceFiles = v.analyzeSliceFiles;
    s.createGEFolders = v.geFolders;
    s.createGEFolderStep = v.geFolderStep;
    s.createDicomLayout = v.yokogawaFile ? 2 : 0;
    s.createSliceMosaics = false;
    s.createProjectFile.clear();
    if (v.fmr) {
        s.createDataExtension = QStringLiteral("stc");
        dataStorageFormat = 2;
    }
    // The storage format may already be above 1 for a project that is no FMR, so this test looks
    // at the format and not at the kind.
    if (dataStorageFormat > 1 && s.createDataPrefix.endsWith(QLatin1Char('-')))
        s.createDataPrefix.chop(1);
    // By now all settings are written, also when the result is false.
    return !(v.fmr && s.createNrOfVolumes < 1);
}
