/*
 * Reads the first source file chosen in the create-project wizard and turns the wizard's results
 * into project-creation settings and summary text. The analysis picks a reader by data format,
 * works on a copy of the results and hands it back only when the header was read. Users may then
 * correct the counts on later pages. At the end the same results feed makeProjectSummaryHTML for
 * display and applyCreateProjectWzdValues for the document, which also updates the process-wide
 * creation values.
 */
#include "import/dialogs/create_project_wizard_values.h"

#include "foundation/path_helpers.h"
#include "import/dialogs/first_source_file.h"
#include "import/dialogs/projects_source_files.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/header_pages.h"
#include "import/headers/philips_par.h"
#include "import/headers/siemens_protocol.h"
#include "import/import_globals.h"

#include <algorithm>
#include <cmath>

namespace {

// Fills the results from a DICOM header in three steps: sizes and byte order, then the mosaic
// layout from the Siemens protocol, then the volume count from the files on disk. The order
// matters, since the file count is divided by the slice count or multiplied by the volumes per
// file found before it.
bool analyzeDicom(const QString& fileName, CreateProjectWzdValues& v, QString& page)
{
    dcmhdr hdr;
    initDicomHeader(&hdr);
    if (!readDicomHeader(fileName, &hdr, nullptr, 0))
        return false;
    v.columns = hdr.Columns;
    v.rows = hdr.Rows;
    v.bigEndian = hdr.DataByteOrder == 2;
    v.philipsData = dicomFieldText(hdr.Manufacturer).toUpper().contains(QLatin1String("PHILIPS"));
    const bool functional = v.projectType == WizardProjectType::FMR || v.projectType == WizardProjectType::DMR;
    // Only functional and diffusion images of at least 256 pixels in both directions count as
    // mosaics: 384 x 384 does, 128 x 128 does not, and neither does an anatomical image of 512 x
    // 512.
    v.mosaic = functional && hdr.Columns > 255 && hdr.Rows > 255;
    if (v.mosaic) {
        int slices = 0, base = 0, lines = 0, volumes = 0, order = 0, tr = 0, te = 0;
        if (getSiemensDicomInfo(fileName, &slices, &base, &lines, &volumes, &order, &tr, &te)) {
            // The layout holds optional values; one that could not be derived leaves the earlier
            // result in place.
            const MosaicProtocolLayout m =
                mosaicLayoutFromProtocol(slices, base, lines, volumes, hdr.Columns, hdr.Rows, v.sliceColumns);
            if (m.nrOfSlices)
                v.nrOfSlices = *m.nrOfSlices;
            if (m.sliceColumns)
                v.sliceColumns = *m.sliceColumns;
            if (m.sliceRows)
                v.sliceRows = *m.sliceRows;
            if (m.nrOfVolumes)
                v.nrOfVolumes = *m.nrOfVolumes;
            // Needs the slice columns set just above; with the old value the ratio would belong to
            // another layout.
            v.volumesInFile = volumesInMosaicFile(v.columns, v.sliceColumns, m.tilesPerRow, v.volumesInFile);
            v.mosaicDim = m.tilesPerRow;
            // The protocol's values go into the header structure so that the header page made
            // below shows them.
            hdr.SliceAcquisitionOrder = order;
            hdr.TR = tr;
            hdr.TE = te;
        }
    }
    // The files of the series found beside the chosen one hold the volumes
    // that can be converted, whatever the protocol planned.
    if (functional) {
        int files = dicomSeriesFileCount(fileName);
        if (files == 0) {
            // Names outside the renamed-series scheme (vol_0001.dcm, ...): the files
            // of the same prefix and extension from the chosen one on, when more than one.
            FirstFileNameInput in;
            in.typeName = QStringLiteral("DICOM");
            in.fileName = fileName;
            in.delimiter = QStringLiteral("-");
            in.functional = true;
            const FirstFileNaming n = parseFirstSourceFileName(in);
            // A count of 1 is treated as no series and leaves the volume count as it is.
            const int named = countSeriesFiles(fileName, n.prefix, n.extension);
            files = named > 1 ? named : 0;
        }
        // A mosaic file holds whole volumes: 200 files of 4 volumes each give 800. The lower limit
        // of 1 covers a volumes-per-file count that is still 0. Otherwise a file counts as one
        // slice: 3000 files with 30 slices give 100 volumes, while 3001 do not divide evenly and
        // change nothing.
        if (files > 0 && v.mosaic)
            v.nrOfVolumes = files * std::max(v.volumesInFile, 1);
        else if (files > 0 && v.nrOfSlices > 0 && files % v.nrOfSlices == 0)
            v.nrOfVolumes = files / v.nrOfSlices;
    }
    page = makeDicomHeaderHTML(fileName, &hdr);
    // Bits become bytes, 16 giving 2; a header without a bit count is taken as 2 bytes per pixel.
    v.bytesPerPixel = hdr.BitsAllocated > 0 ? hdr.BitsAllocated / 8 : 2;
    return true;
}

// Takes the image size and slice count from the first three dimensions of the ANALYZE header. The
// header and not the chosen file is read and shown, and the volume count is left alone.
bool analyzeAnalyze(const QString& fileName, CreateProjectWzdValues& v, QString& page)
{
    // The header of the pair also when its image file was chosen.
    const QString header = analyzeHeaderFileFor(fileName);
    dsr hdr;
    QString order;
    if (header.isEmpty() || !readAnalyzeHeader(header, order, &hdr))
        return false;
    page = makeAnalyzeHeaderHTML(header, order, &hdr);
    // The byte order is the one the header reader reports in its text argument.
    v.bigEndian = order == QLatin1String("BigEndian");
    v.columns = hdr.dime.dim[1];
    v.rows = hdr.dime.dim[2];
    v.nrOfSlices = hdr.dime.dim[3];
    v.bytesPerPixel = hdr.dime.bitpix > 0 ? hdr.dime.bitpix / 8 : 2;
    return true;
}

bool analyzePhilips(const QString& fileName, CreateProjectWzdValues& v, QString& page)
{
    // The PAR beside the REC, ".par" in any letter case.
    QString par = philipsCompanionFile(fileName);
    // The name built here is used when no companion was found, so the reader still gets a definite
    // file to try.
    if (par.isEmpty())
        par = removeExtension(fileName) + QStringLiteral(".par");
    philipshdr hdr;
    initPhilipsHeader(&hdr);
    if (!readPhilipsHeader(par, &hdr))
        return false;
    page = makePhilipsHeaderHTML(par, &hdr);
    v.columns = hdr.ReconResolutionX;
    v.rows = hdr.ReconResolutionY;
    v.bigEndian = false;
    // Counts of 0 or less are not taken over, so the slice and volume pages keep what was known
    // before.
    if (hdr.NrOfSlices > 0)
        v.nrOfSlices = hdr.NrOfSlices;
    if (hdr.NrOfDynamics > 0)
        v.nrOfVolumes = hdr.NrOfDynamics;
    v.bytesPerPixel = hdr.ImagePixelSize > 0 ? hdr.ImagePixelSize / 8 : 2;
    // Order 2 in the PAR header means all scans of one slice follow each other; the summary page
    // leaves this result untouched for PHILIPS_REC data.
    v.allScansPerSlice = hdr.ImageOrder == 2;
    return true;
}

}  // namespace

// AMR and VMR hold a single volume, so both volume pages are passed over for them.
int wizardPageAfterSlices(int projectType)
{
    if (projectType == WizardProjectType::FMR)
        return kWzdNrOfVolumesPage;
    if (projectType == WizardProjectType::DMR)
        return kWzdNrOfDirectionVolumesPage;
    return kWzdConclusionPage;
}

// Copies the results into the settings field by field. A refusal comes early: the project file,
// source format, byte order and counts are then already stored, while the storage format and the
// process-wide skip count still have their old values.
bool applyCreateProjectWzdValues(const CreateProjectWzdValues& v, ProjectCreationSettings& s,
                                 int& dataStorageFormat)
{
    s.createDicomLayout = 0;
    // The separator is added only when the folder does not end with one: "/data" and "run.fmr" as
    // well as "/data/" and "run.fmr" give "/data/run.fmr".
    s.createProjectFile = v.targetFolder.isEmpty() ? v.projectFileName
                                                   : (v.targetFolder.endsWith(QLatin1Char('/'))
                                                          ? v.targetFolder + v.projectFileName
                                                          : v.targetFolder + QLatin1Char('/') + v.projectFileName);
    s.createFirstSourceFile = v.firstSourceFile;
    g_DefaultCreateType = v.dataFormatName;
    s.createSourceFormat = v.dataFormatName;
    s.createBigEndian = v.bigEndian;
    RawDataEndianType = v.bigEndian ? 2 : 1;
    s.createNrOfSlices = v.nrOfSlices;
    // A skip count of -1 means it was never set. Without the limit, 100 volumes minus -1 would
    // store 101.
    const int skipped = std::max(v.nrOfVolumesToSkip, 0);
    s.createNrOfSkippedVolumes = skipped;
    s.createNrOfVolumes = v.nrOfVolumes - skipped;
    const bool fmr = v.projectType == WizardProjectType::FMR;
    const bool dmr = v.projectType == WizardProjectType::DMR;
    // Diffusion runs are refused like functional ones: nothing to convert.
    if ((fmr || dmr) && s.createNrOfVolumes < 1)
        return false;
    g_CreateProjectSkipNVolumes = skipped;
    s.createAMRFromFirstVolume = true;
    s.createImageColumns = v.columns;
    s.createImageRows = v.rows;
    s.createSliceColumns = v.sliceColumns;
    s.createSliceRows = v.sliceRows;
    // The results hold the volumes of the whole file and the settings those along one side, so 4
    // becomes 2 and 9 becomes 3. The limit keeps a negative count away from the square root.
    s.createVolumesPerImageSide = int(std::sqrt(double(std::max(v.volumesInFile, 0))));
    s.createBytesPerPixel = v.bytesPerPixel;
    s.createDataPrefix = v.dataPrefix;
    if (fmr) {
        s.createDataExtension = QStringLiteral("stc");
        dataStorageFormat = 2;
    } else if (dmr) {
        s.createDataExtension = QStringLiteral("dwi");
        dataStorageFormat = 3;
    }
    // With the prefix "Untitled-" an FMR or DMR stores "Untitled"; an AMR or VMR keeps the hyphen
    // unless the caller's storage format was already above 1.
    if (dataStorageFormat > 1 && s.createDataPrefix.endsWith(QLatin1Char('-')))
        s.createDataPrefix.chop(1);
    // A first file typed with its folder names the folder too: the listing
    // never falls back to wherever the current folder is.
    s.createSourceFolder = v.sourceFolder.isEmpty() ? getPathFromFullFileName(v.firstSourceFile) : v.sourceFolder;
    s.createTargetFolder = v.targetFolder;
    s.createFMR = fmr;
    s.createAMR = v.projectType == WizardProjectType::AMR;
    s.createVMR = v.projectType == WizardProjectType::VMR;
    s.createDMR = dmr;
    s.createDeleteSourceFiles = false;
    s.createMosaic = v.mosaic;
    s.createSlicesTimeLooping = v.allScansPerSlice;
    s.createGradientFile = v.gradientsFile;
    return true;
}

// Builds a two-column table from the results alone, so they must be complete before the call.
QString makeProjectSummaryHTML(const CreateProjectWzdValues& v)
{
    // Both texts are filled in by one arg() call, so a "%2" inside a project name is not mistaken
    // for the second placeholder.
    const QString row = QStringLiteral("<tr><td align=\"right\">%1</td><td><b>%2</b></td></tr>");
    QString html = QStringLiteral("<html><head><title>Project Summary</title></head><body><table border=\"0\" "
                                  "cellpadding=\"8\" cellspacing=\"1\">");
    html += row.arg(QStringLiteral("Project type:"), v.projectTypeName);
    html += row.arg(QStringLiteral("Project name:"), v.projectFileName);
    html += row.arg(QStringLiteral("Data format:"), v.dataFormatName);
    html += row.arg(QStringLiteral("Number of slices:"), QString::number(v.nrOfSlices));
    // An FMR shows how its count comes about: 100 volumes with 2 to skip read "98 (100 - 2)". A
    // DMR skips none and shows the plain count.
    if (v.projectType == WizardProjectType::FMR)
        html += QStringLiteral("<tr><td align=\"right\">Number of volumes:</td><td><b>%1</b> (%2 - %3)</td></tr>")
                    .arg(v.nrOfVolumes - v.nrOfVolumesToSkip)
                    .arg(v.nrOfVolumes)
                    .arg(v.nrOfVolumesToSkip);
    else if (v.projectType == WizardProjectType::DMR)
        html += row.arg(QStringLiteral("Number of volumes:"), QString::number(v.nrOfVolumes));
    // For mosaics the size of the whole image comes first and that of one slice in brackets, such
    // as "384 x 384 [64 x 64]".
    if (v.mosaic && (v.projectType == WizardProjectType::FMR || v.projectType == WizardProjectType::DMR))
        html += QStringLiteral("<tr><td align=\"right\">Dimensions:</td><td><b>%1 x %2 [%3 x %4]</b></td></tr>")
                    .arg(v.columns)
                    .arg(v.rows)
                    .arg(v.sliceColumns)
                    .arg(v.sliceRows);
    else
        html += QStringLiteral("<tr><td align=\"right\">Dimensions:</td><td><b>%1 x %2</b></td></tr>")
                    .arg(v.columns)
                    .arg(v.rows);
    html += QStringLiteral("</table></body></html>");
    return html;
}

// An image of 768 columns with slices of 64 and 6 tiles per row gives 768 / 64 / 6 = 2, so 2 x 2 =
// 4 volumes lie in the file. A ratio of 1.5 matches no whole number and returns the current count.
int volumesInMosaicFile(int columns, int sliceColumns, int mosaicDim, int current)
{
    // Unset sizes are -1 or 0 and would make the divisions below meaningless.
    if (sliceColumns <= 0 || mosaicDim <= 0)
        return current;
    const float r = float(columns) / float(sliceColumns) / float(mosaicDim);
    for (int n = 1; n <= 4; ++n)
        if (r == float(n))
            return n * n;
    return current;
}

bool analyzeWizardFirstSourceFile(const QString& fileName, CreateProjectWzdValues& v, QString& page)
{
    // The readers change the copy step by step; the caller's results are replaced only at the end,
    // so a failure halfway leaves no mixture of two files.
    CreateProjectWzdValues next = v;
    next.philipsData = false;
    bool ok = false;
    // A format outside 1 to 3 leaves ok false and ends like an unreadable header.
    switch (next.dataFormat) {
    case 1: ok = analyzeDicom(fileName, next, page); break;
    case 2: ok = analyzeAnalyze(fileName, next, page); break;
    case 3: ok = analyzePhilips(fileName, next, page); break;
    default: break;
    }
    if (!ok)
        return false;
    next.firstSourceFile = fileName;
    next.sourceFolder = getPathFromFullFileName(fileName);
    // Each newly analysed file sets the target folder back to its own folder; a folder chosen on
    // the summary page before is replaced.
    next.targetFolder = next.sourceFolder;
    v = next;
    return true;
}
