/*
 * Carries one project creation from filled document settings to files in place or a clean-up.
 * createProjectWith resets what headers will supply, settles which source files to read and in
 * which order, then passes the document, a CreationRun and a StagedFiles to one builder. The
 * builder's result decides the end: staged and committed files are removed on failure, and sources
 * are deleted on success if asked. The remaining functions work on the document's geometry, its
 * image size check and its closing state.
 */
#include "import/creation/project_creation.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/series_files.h"
#include "import/creation/slice_positions.h"
#include "import/creation/dicom_stack_order.h"
#include "import/creation/source_discovery.h"
#include "import/creation/staged_files.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/philips_par.h"
#include "import/import_globals.h"
#include "import/loaders/scanner_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The title also serves as the test for something to create: an empty one makes createProjectWith
// return false before any dialog or state exists. The first-volume case comes first, since such a
// run also has its project kind set.
QString creationTitle(const CerebrixZnDoc& d)
{
    if (d.createFirstVolumeOnly)
        return d.createDMR ? QStringLiteral("  First DMR Volume...") : QStringLiteral("  First FMR Volume...");
    if (d.createFMR)
        return QStringLiteral("  Creating FMR Project...");
    if (d.createVMR)
        return QStringLiteral("  Creating VMR Project...");
    if (d.createAMR)
        return QStringLiteral("  Creating AMR Project...");
    if (d.createDMR)
        return QStringLiteral("  Creating DMR Project...");
    return QString();
}

// A DICOM file (its "DICM" mark at byte 128) given as one of the other
// built-in scanner formats is refused before anything is read as that format.
bool sourceMatchesFormat(const QString& file, const QString& format, QString& why)
{
    // Only the formats listed here are checked; DICOM itself and user formats pass untouched. The
    // comparison is in upper case, so "tiff" is checked as well.
    static const QStringList notDicom{"SIEMENS", "ANALYZE", "GE_I",  "GE_MR", "PHILIPS_REC",
                                      "BMP",     "PNG",     "TIFF", "MA",    "BSHORT"};
    if (!notDicom.contains(format.toUpper()))
        return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true;   // a missing file is reported by the reader
    // 132 bytes are the 128 before the mark plus its four letters; a shorter file cannot carry the
    // mark and passes.
    const QByteArray head = f.read(132);
    if (head.size() < 132 || head.mid(128, 4) != "DICM")
        return true;
    why = QStringLiteral("ERROR: \"%1\" is a DICOM file, but the file type given is %2. No project was created - "
                         "create it with the file type DICOM.")
              .arg(file, format);
    return false;
}

// Tests the kinds in a fixed order, functional before VMR; what remains goes to the slice image
// builder.
bool runBuilder(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out)
{
    if (d.createFMR || d.createDMR)
        return createFunctionalProject(d, run, out);
    if (d.createVMR)
        return createAnatomicalProject(d, run, out);
    return createSliceImageProject(d, run, out);
}

}  // namespace

QString imageSizeMismatch(const CerebrixZnDoc& d, const QString& file, int& columns, int& rows, const char* whole)
{
    // A negative column count marks the first image of a series. Its size becomes the reference
    // through the two references, so for that image only the buffer length can still fail the test
    // below.
    if (columns < 0) {
        columns = d.ResolutionX;
        rows = d.ResolutionY;
    }
    // The product is formed in 64 bits, as 50000 x 50000 pixels would already overflow an int. The
    // buffer must hold exactly one value per pixel.
    if (d.ResolutionX == columns && d.ResolutionY == rows && qint64(d.ImportBuffer.size()) == qint64(columns) * rows)
        return QString();
    // The parentheses join the three pieces before arg runs, so that %4 and %5 in the last piece
    // are filled too.
    return (QStringLiteral("ERROR: Image \"%1\" has %2 x %3 pixels, ") + QLatin1String(whole)
            + QStringLiteral(" %4 x %5."))
        .arg(file)
        .arg(d.ResolutionX)
        .arg(d.ResolutionY)
        .arg(columns)
        .arg(rows);
}

void applyPhilipsGeometry(CerebrixZnDoc& d, const philipshdr& par)
{
    // The present scan parameters are an input to the geometry, so they are replaced only after it
    // has been computed.
    const PhilipsGeometry g = philipsGeometry(par, d.ScanPositionParams);
    d.ScanPositionParams = g.params;
    d.philipsOffcentresPermuted = g.offcentresPermuted;
    d.InplaneResolutionX = g.InplaneResolutionX;
    d.InplaneResolutionY = g.InplaneResolutionY;
    d.SliceThickness = g.SliceThickness;
    d.SliceGap = g.SliceGap;
    d.FoVCols = g.FoVCols;
    d.FoVRows = g.FoVRows;
    d.scanPosInfoRead = true;
}

void applyAnalyzeVoxelSize(CerebrixZnDoc& d, const QString& imageFile)
{
    dsr hdr;
    QString order;
    // When the header cannot be read, the four values stay as they were, which is -1 if nothing
    // has set them since createProjectWith began. The voxel sizes start at index 1 of pixdim.
    if (readAnalyzeHeader(removeExtension(imageFile) + QStringLiteral(".hdr"), order, &hdr)) {
        d.InplaneResolutionX = hdr.dime.pixdim[1];
        d.InplaneResolutionY = hdr.dime.pixdim[2];
        d.SliceThickness = hdr.dime.pixdim[3];
        d.SliceGap = 0.0f;
    }
}

void completeDocumentSlicePositions(CerebrixZnDoc& d, int n, bool imaMosaic)
{
    if (isSourceFormat(d, "DICOM")) {
        // The slices' positions (an evenly spaced stack: the order checked
        // that) give their distance where the spacing tag is missing or says
        // another.
        const double distance = sliceDistanceFromPositions(d.ScanPositionParams, n);
        // The tolerance is 2 percent of the measured distance, but at least 0.02. With thickness
        // 3.0 and gap 0, a distance of 3.05 differs by 0.05, within 0.061, and the tag stays; 3.3
        // differs by 0.3, beyond 0.066, and the gap is taken from the positions. A distance of 0
        // or less cannot overrule the tag.
        const bool tagDisagrees = d.SliceGap != kSliceGapFromPositions && distance > 0.0 &&
                                  std::fabs(double(d.SliceThickness + d.SliceGap) - distance) >
                                      std::max(0.02, 0.02 * distance);
        if (d.SliceGap == kSliceGapFromPositions || tagDisagrees)
            sliceGapFromPositions(d.ScanPositionParams, n, d.SliceThickness, d.SliceGap);
    }
    completeSlicePositions(d.ScanPositionParams, n, imaMosaic);
    // Subtracting spacings leaves tiny remainders, of either sign; these become a plain 0.
    if (std::fabs(d.SliceGap) < 1e-6f)
        d.SliceGap = 0.0f;
}

// Thickness and gap come from the caller, not from the document's own fields. Rows pair with
// ResolutionY and columns with ResolutionX.
SlicePositionValues documentPositionValues(const CerebrixZnDoc& d, double sliceThickness, double gapThickness)
{
    SlicePositionValues v;
    v.nrOfSlices = d.createNrOfSlices;
    v.params = d.ScanPositionParams;
    v.matrixRows = d.ResolutionY;
    v.matrixCols = d.ResolutionX;
    v.fovRows = d.FoVRows;
    v.fovCols = d.FoVCols;
    v.sliceThickness = sliceThickness;
    v.gapThickness = gapThickness;
    v.coordinateSystem = d.posCoordinateSystem;
    return v;
}

void logInfoLine(const QString& text)
{
    appendLogLine(QStringLiteral("// INFO: ") + text);
    appendAtEndOfHTMLInfoPage(QStringLiteral("\n<h3><font face=\"Helvetica, Arial\" color=#ff5555>\n<b>INFO:</b>"
                                             "</font> <font face=\"Helvetica, Arial\" color=#ffffff> ")
                              + text + QStringLiteral("</font></h3>\n </body>\n</html>\n"));
}

void markCreatedProject(CerebrixZnDoc& d, const CreationRun& run, const QString& name)
{
    if (run.showProgress && run.progress)
        run.progress->setValue(100);
    d.setTitle(QStringLiteral(" ") + name);
    d.ModifiedFlag = true;
}

bool createProjectWith(CerebrixZnDoc& d, bool showProgress, CreationImageLoader& loader)
{
    const QString title = creationTitle(d);
    if (title.isEmpty())
        return false;
    clearStopComputations();   // a stop asked from here on ends the creation
    ProgressRequest request;
    request.labelText = title;
    request.windowTitle = title;
    request.cancelText = QStringLiteral(" Abort project creation ");
    request.abortText = request.cancelText;
    request.maximum = 100;
    request.objectName = QStringLiteral("ProgressDlg");
    const std::unique_ptr<ProgressDialogHandle> progress = feedbackSink().newProgress(request);

    CreationRun run;
    // The dialog handle exists even in a headless run, so showProgress, not the pointer, guards
    // each use of it here.
    run.showProgress = showProgress;
    run.progress = progress.get();
    run.loader = &loader;
    // Whatever ends the run, nothing the loader loads ahead outlives it.
    struct EndLoads {
        // Covers the early returns and any exception that is not caught below. The normal path
        // calls endRun itself as well, so a loader must accept being ended twice.
        CreationImageLoader& loader;
        ~EndLoads() { loader.endRun(); }
    } endLoads{loader};
    if (showProgress) {
        progress->setValue(1);
        processPendingEvents();
    }
    const int K = d.createNrOfSkippedVolumes;
    run.firstSliceNumber = d.createFirstFileNumber;
    run.firstVolumeNumber = d.createFirstVolumeNumber + K;
    // volumeEnd is one past the last volume, counted with the skipped ones: with K = 2 and 100
    // volumes to create it is 102. A first-volume run over time-looped slices still needs the
    // volume count of the whole series.
    run.volumeEnd = d.createFirstVolumeOnly && d.createSlicesTimeLooping ? K + d.createSeriesNrOfVolumes
                                                                         : d.createNrOfVolumes + K;
    run.namingScheme = g_CreateNamingScheme;
    run.threads = NrOfWorkerThreads;
    if (!d.createSourceFolder.isEmpty())
        QDir::setCurrent(d.createSourceFolder);
    // Read after the change of directory, so it is the absolute source folder when that could be
    // entered, else the directory in use before.
    run.listFolder = QDir::currentPath();

    // Negative values mark what no header has supplied yet, so sizes from an earlier creation in
    // this document cannot pass for the new ones.
    d.InplaneResolutionX = d.InplaneResolutionY = d.SliceThickness = d.SliceGap = -1.0f;
    d.ScanPositionParams[scanpos::headerGapThickness] = -1.0;
    run.isUserFormat = isUserSourceFormat(d.createSourceFormat);

    // Common exit for failures before the builder runs. An empty message shows no box, yet the run
    // still ends with false.
    auto failed = [&](const QString& message) {
        if (!message.isEmpty())
            showWarningMessageBox(message);
        if (showProgress)
            progress->setValue(100);
        return false;
    };
    QString why;
    const QString firstSource = QFileInfo(d.createFirstSourceFile).isRelative()
                                    ? QDir(run.listFolder).filePath(d.createFirstSourceFile)
                                    : d.createFirstSourceFile;
    if (!sourceMatchesFormat(firstSource, d.createSourceFormat, why))
        return failed(why);
    // Discovery runs under naming scheme 4, the one script calls set. PHILIPS_REC is left out, as
    // it has its own preparation below.
    if (run.namingScheme == 4 && d.createSourceFormat != QLatin1String("PHILIPS_REC")
        && !discoverSourceFiles(d, run, why))
        return failed(why);
    if (!orderDicomStack(d, run, why))
        return failed(why);
    if (run.isUserFormat && !readUserFormatFile(userFormatFilePath(d.createSourceFormat), run.uff))
        return failed(QStringLiteral("No USER file format defined\n -> Use File->Open to open your format, Click "
                                     "Set As Default. "));
    if (d.createSourceFormat == QLatin1String("PHILIPS_REC") && !preparePhilipsRecSeries(d, run, why))
        return failed(why);
    // Headers left from an earlier import are reset before the builder reads the first image.
    initDicomHeader(&d.dicomHeader);
    d.geHeader.Columns = -1;

    StagedFiles out;
    bool ok = false;
    try {
        ok = runBuilder(d, run, out);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory for creating the project!"));
        ok = false;
    }
    // Loading ahead has to stop before files are removed, both the results of a failed run and the
    // sources of a finished one.
    loader.endRun();
    if (!ok) {
        // Nothing of a failed or cancelled run stays behind.
        out.discardAll();
        // discardAll deals with the staged files; those already put in place are listed by
        // committed() and need removing one by one.
        for (const QString& file : out.committed())
            QFile::remove(file);
        if (showProgress)
            progress->setValue(100);
        return false;
    }
    // Sources are deleted only once the project is complete.
    if (d.createDeleteSourceFiles)
        for (const QString& file : run.readSources)
            QFile::remove(file);
    return true;
}
