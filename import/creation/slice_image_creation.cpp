// The slice-image (AMR) branch of project creation: every image read in 16
// bits, one display range from their statistics, one slice image each.

#include "import/creation/project_creation.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/series_files.h"
#include "import/creation/staged_files.h"
#include "import/import_globals.h"

#include <QDir>

#include <cmath>

namespace {

// Always returns false, so a caller can end with "return fail(...)". An empty message ends the run
// without a message box, as after a cancel or a failed load.
bool fail(const CreationRun& run, const QString& message)
{
    if (!message.isEmpty())
        showInfoMessageBox(message);
    if (run.showProgress && run.progress)
        run.progress->setValue(100);
    return false;
}

}  // namespace

// Works in two passes because the display range is common to the whole stack: the first pass loads
// every image and sums its range, the second converts the kept pixels with the averaged range. All
// images are therefore in memory at once when the first pass ends.
bool createSliceImageProject(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out)
{
    const int n = d.createNrOfSlices;
    d.FileName = QStringLiteral("untitled.amr");
    d.TypeExtension = DocumentKind::AMR;
    d.DocumentName = QStringLiteral("untitled.amr");
    d.ResolutionX = d.createImageColumns;
    d.ResolutionY = d.createImageRows;
    if (n < 1)
        return fail(run, QStringLiteral("ERROR: Can not create a project of %1 slices!").arg(n));
    // Asking for the last image first reports a list that is too short before any image is loaded.
    // Other reasons for a failed lookup are left to the loop, which shows im.why.
    if (run.namingScheme == 4) {
        const SeriesImage last = sliceImageSeriesImage(d, run, n - 1);
        if (!last.ok && last.listIndex >= run.sourceFileList.size())
            return fail(run, tooFewSourceFilesMessage(run, last.listIndex, "project"));
    }
    std::vector<std::vector<std::int16_t>> images(static_cast<size_t>(n));
    int columns = -1, rows = -1;
    long long low = 0, high = 0;
    for (int s = 0; s < n; ++s) {
        if (run.showProgress) {
            // Loading takes the bar up to 70 and conversion from there to 99. With 10 images the
            // first pass starts at 7, and the second ends at 29 + 70 = 99.
            if (run.progress)
                run.progress->setValue(int(float(s + 1) / float(n) * 70.0f));
            processPendingEvents();
            if (run.progress && run.progress->wasCanceled())
                return fail(run, QString());
        }
        if (g_StopComputations)
            return fail(run, QString());
        const SeriesImage im = sliceImageSeriesImage(d, run, s);
        if (!im.ok)
            return fail(run, im.why);
        // The image after this one may be loaded while this one is.
        if (s + 1 < n) {
            const SeriesImage next = sliceImageSeriesImage(d, run, s + 1);
            if (next.ok)
                run.loader->expectNext(next.load);
        }
        if (!run.loader->load(d, im.load))
            return fail(run, QString());
        const QString mismatch = imageSizeMismatch(d, im.load.file, columns, rows, "the first image");
        if (!mismatch.isEmpty())
            return fail(run, mismatch);
        // ImportBuffer belongs to the document and is read again after every load, so the pixels
        // are copied out before the next image arrives.
        images[size_t(s)].assign(d.ImportBuffer.begin(), d.ImportBuffer.end());
        // Each image adds its mean less and plus the scaled deviation, both cut to whole numbers.
        // Two images with ranges 200 to 800 and 400 to 1000 sum to 600 and 1800, which the
        // division after the loop turns into 300 and 900.
        const int m = int(d.intensityMean);
        const int sd = int(d.intensityStdDev * AnatStdDevScale);
        low += m - sd;
        high += m + sd;
        run.noteSource(im.load.file);
    }
    if (n >= 2) {
        low /= n;
        high /= n;
    }
    // Constant images have no spread: keep the range one value wide.
    if (high < low + 1)
        high = low + 1;
    d.SlicePixmaps.clear();
    d.SlicePixmaps.resize(size_t(n));
    // Counted up again as images are converted, so after a cancel it equals the number of pixmaps
    // filled so far.
    d.NrOfImages = 0;
    for (int s = 0; s < n; ++s) {
        if (run.showProgress) {
            if (run.progress)
                run.progress->setValue(int(float(s + 1) / float(n) * 29.0f + 70.0f));
            processPendingEvents();
            if (run.progress && run.progress->wasCanceled())
                return fail(run, QString());
        }
        if (g_StopComputations)
            return fail(run, QString());
        ++d.NrOfImages;
        d.convertImageToPixmap(images[size_t(s)].data(), d.SlicePixmaps[size_t(s)], int(low), int(high), rows,
                               columns);
        // Swapping with an empty vector releases the pixels at once; clear() would keep the
        // capacity, and the raw images would stay in memory beside the growing pixmaps.
        std::vector<std::int16_t>().swap(images[size_t(s)]);
    }
    d.computeDefaultLayout(n);
    d.AMRImageIndex = 0;
    d.FileName = combinePathAndFileName(d.createTargetFolder, d.createProjectFile.isEmpty()
                                                                  ? QStringLiteral("untitled.amr")
                                                                  : d.createProjectFile);
    d.DocumentName = getFileNameFromFullFileName(d.FileName);
    QDir::setCurrent(d.createTargetFolder);
    d.ProjectFolder = addPathSlash(d.createTargetFolder);
    QString why;
    // Committed only after every image is converted, so a cancel or a load error has returned
    // before this point.
    if (!out.commitAll(why))
        return fail(run, why);
    d.createSourceFormat.clear();
    markCreatedProject(d, run, d.DocumentName);
    emit d.documentChanged();
    return true;
}
