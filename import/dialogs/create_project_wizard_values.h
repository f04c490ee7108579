#pragma once
// Results of the create-project wizard and how they become a document's
// project-creation settings and the process-wide creation values; the page
// order after the slice count and the summary text of the last page.
//
//   CreateProjectWzdValues v = wizard.values();
//   int storage = doc.DataStorageFormat;
//   if (!applyCreateProjectWzdValues(v, doc, storage)) showWarningMessageBox(kNoVolumesToProcess);

#include "import/project_creation_settings.h"

#include <QString>

// The project kinds the wizard offers (projectType).
namespace WizardProjectType {
inline constexpr int FMR = 1;
inline constexpr int AMR = 2;
inline constexpr int VMR = 3;
inline constexpr int DMR = 4;
} // namespace WizardProjectType

struct CreateProjectWzdValues {
    int projectType = -1;          // a WizardProjectType
    QString projectTypeName;
    int dataFormat = -1;           // 1 DICOM, 2 ANALYZE, 3 PHILIPS_REC
    QString dataFormatName;
    QString firstSourceFile;
    QString sourceFolder;
    QString targetFolder;
    QString projectFileName;       // project name + "." + type in lower case
    QString dataPrefix;            // project name + "-"
    QString gradientsFile;
    int bytesPerPixel = 2;
    int nrOfSlices = -1;
    int nrOfVolumes = -1;
    int nrOfVolumesToSkip = -1;
    int volumesInFile = 0;         // mosaics: 1, 4, 9 or 16
    int columns = -1;
    int rows = -1;
    int sliceColumns = -1;
    int sliceRows = -1;
    int mosaicDim = 0;
    bool bigEndian = false;
    bool mosaic = false;
    bool allScansPerSlice = false;
    bool philipsData = false;
};

// Page identifiers of the wizard (there is no page 7).
enum CreateProjectWzdPage {
    kWzdIntroPage = 0,
    kWzdProjectTypePage = 1,
    kWzdRawDataFormatPage = 2,
    kWzdSelectFirstFilePage = 3,
    kWzdNrOfSlicesPage = 4,
    kWzdNrOfVolumesPage = 5,
    kWzdNrOfDirectionVolumesPage = 6,
    kWzdConclusionPage = 8,
};

// The page after the slice count: volumes for FMR, direction volumes for DMR,
// else the summary.
int wizardPageAfterSlices(int projectType);

// Fills the settings and the process-wide values. FMR: "stc" and storage
// format 2; DMR: "dwi" and 3; then one trailing "-" of the data prefix is
// dropped when the storage format is above 1. False for an FMR or a DMR with
// no volume left to convert.
bool applyCreateProjectWzdValues(const CreateProjectWzdValues& v, ProjectCreationSettings& s,
                                 int& dataStorageFormat);

// Rich text of the summary page.
QString makeProjectSummaryHTML(const CreateProjectWzdValues& v);

// Volumes stored in one mosaic file: r x r for r = (columns / slice columns) /
// tiles of 1 to 4; `current` for any other ratio.
int volumesInMosaicFile(int columns, int sliceColumns, int mosaicDim, int current);

// Reads the header of the chosen first source file by `dataFormat` into the
// results (size, byte order, bytes per pixel, counts, Siemens mosaic layout,
// Philips order) and makes its header page. False, with the results as they
// were, when the header can not be read (the readers report their own errors).
bool analyzeWizardFirstSourceFile(const QString& fileName, CreateProjectWzdValues& v, QString& page);
