// The ".roi" region files of functional projects: the slice view writes its
// document's rectangle regions and turns a file's regions back into
// time-course windows.

#include "views/slice/cerebrix_zn_view.h"

#include "foundation/regular_file.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "plots/time_course_plot_dlg.h"
#include "views/slice/roi_file.h"

#include <QFile>

#include <new>

namespace {

// Regions travel as records of a slice number, four corners and two pixel lists. Saving gathers
// them from the document's time-course windows. Loading first validates the file, then computes
// each mean curve from the slice time courses, and only then opens one window per region. Slice
// numbers and corners pass through unchanged in both directions, and roiFileName is set only once
// a save or load has succeeded.
bool isFMR(const CerebrixZnDoc* d)
{
    return d && isDocumentKind(d->TypeExtension, DocumentKind::FMR);
}

}  // namespace

void CerebrixZnView::saveFMRROIs(QString fileName)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    RoiFileRecord record;
    // The stored count and the list length are not assumed to agree; the smaller one limits the
    // loop.
    const qsizetype n = std::min<qsizetype>(d.NrOfTimeCourseWindows, d.TimeCourseWindows.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto* w = qobject_cast<const TimeCoursePlotDlg*>(d.TimeCourseWindows[i].data());
        if (!w)
            continue;
        // Only the first curve of a window is kept; its pixel lists belong to it.
        RoiPlotEntry p;
        // For windows filled by finishRectangle this is the slice number counted from 1, as
        // loadTimeCourseSTC expects it on loading.
        p.fromSlice = w->regionIndices[0];
        p.left = w->regionX1[0];
        p.right = w->regionX2[0];
        p.top = w->regionY1[0];
        p.bottom = w->regionY2[0];
        p.pixelsX = w->roiPixelsX;
        p.pixelsY = w->roiPixelsY;
        record.plots.push_back(std::move(p));
    }
    QString why;
    // With no usable window the record has no plots, and it is written all the same.
    if (!writeRoiFile(fileName, record, why)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not open .ROI file for saving regions-of-interest !\n\n%1")
                                  .arg(why),
                              this);
        return;
    }
    d.roiFileName = fileName;
}

// Adds to sums and does not clear it, so the caller must initialise NrOfVolumes values. The time
// courses come from the slice that is loaded at the moment; the unnamed slice argument is ignored.
// Returns true even when there was nothing to add.
bool CerebrixZnView::getTimeCourseForPixelsInROI(CerebrixZnDoc* doc, float* sums, int, int nrOfPixels,
                                                 QVector<int>& xs, QVector<int>& ys)
{
    if (!doc || !sums || nrOfPixels <= 0 || doc->NrOfVolumes <= 0)
        return true;
    // The shortest of the three counts wins, so coordinates are always taken in pairs: 10
    // requested pixels with 8 x and 9 y values use 8.
    const size_t n = std::min({size_t(nrOfPixels), size_t(xs.size()), size_t(ys.size())});
    std::vector<float> total(size_t(doc->NrOfVolumes), 0.0f);
    addSlicePixelTimeCourses(doc->sliceTimeCourse, doc->ResolutionX, doc->ResolutionY, doc->NrOfVolumes,
                             std::vector<int>(xs.begin(), xs.begin() + qsizetype(n)),
                             std::vector<int>(ys.begin(), ys.begin() + qsizetype(n)), total);
    for (size_t t = 0; t < total.size(); ++t)
        sums[t] += total[t];
    return true;
}

bool CerebrixZnView::loadFMRROIs(QString fileName)
{
    if (!isFMR(m_doc))
        return false;
    CerebrixZnDoc& d = *m_doc;
    // A probe only, to give an unreadable file its own message; the file object is closed again
    // before readRoiFile opens the file by name.
    if (QFile file(fileName); !openRegularFile(file)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Can not open .ROI file for loading previously defined regions-of-interest !"), this);
        return false;
    }
    // The whole file is checked against the project before anything is made from it.
    RoiFileRecord record;
    QString why;
    if (!readRoiFile(fileName, RoiSliceGrid{d.NrOfSlices, d.ResolutionX, d.ResolutionY}, record, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: The regions-of-interest file \"%1\" can not be loaded: %2.")
                                  .arg(getFileNameFromFullFileName(fileName), why),
                              this);
        return false;
    }
    const int volumes = d.NrOfVolumes;
    // A file without regions passes even in a project without volumes; it then loads successfully
    // and opens no window.
    if (volumes < 1 && !record.plots.empty()) {
        showWarningMessageBox(QStringLiteral("ERROR: The project holds no volumes to take region time courses from."),
                              this);
        return false;
    }
    // Negative sizes are raised to 0 before the conversion, since size_t would turn them into huge
    // numbers.
    const size_t plane = size_t(std::max(d.ResolutionX, 0)) * size_t(std::max(d.ResolutionY, 0));
    std::vector<std::vector<float>> means;
    try {
        // All curves are allocated up front, so running out of memory here is reported before any
        // slice is read.
        means.assign(record.plots.size(), std::vector<float>(size_t(std::max(volumes, 0)), 0.0f));
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"), this);
        return false;
    }
    // Every region's time course first: a slice that fails to load leaves no window.
    showBusyCursor();
    for (size_t i = 0; i < record.plots.size(); ++i) {
        const RoiPlotEntry& p = record.plots[i];
        // Both numbers count from 1. Consecutive regions on the same slice share one load.
        if (d.loadedSTCSlice != p.fromSlice && !d.loadTimeCourseSTC(p.fromSlice)) {
            hideBusyCursor();
            return false;
        }
        // The slice must cover every volume before pixels are added from it: 64 x 64 pixels and
        // 100 volumes need 409600 values. The cursor is restored before the message appears.
        if (d.sliceTimeCourse.size() < plane * size_t(std::max(volumes, 0))) {
            hideBusyCursor();
            showWarningMessageBox(QStringLiteral("ERROR: The time courses of slice %1 are shorter than the project's "
                                                 "%2 volumes.")
                                      .arg(p.fromSlice)
                                      .arg(volumes),
                                  this);
            return false;
        }
        addSlicePixelTimeCourses(d.sliceTimeCourse, d.ResolutionX, d.ResolutionY, volumes, p.pixelsX, p.pixelsY,
                                 means[i]);
        const float n = float(p.pixelsX.size());
        for (float& v : means[i])
            v /= n;
    }
    hideBusyCursor();

    QWidget* previous = nullptr;
    // The stack starts below the last open window, and each window made in the loop becomes the
    // anchor of the next.
    if (!d.TimeCourseWindows.isEmpty())
        previous = qobject_cast<QWidget*>(d.TimeCourseWindows.last().data());
    for (size_t i = 0; i < record.plots.size(); ++i) {
        const RoiPlotEntry& p = record.plots[i];
        auto* w = new TimeCoursePlotDlg(this);
        w->document = &d;
        w->sourceKind = kTimeCourseSourceSlices;
        w->dataFileName = d.FileName;
        TimeCourseRegionCurve curve;
        // The curve is moved out of means, as each entry is needed only once.
        curve.values = std::move(means[i]);
        curve.voxelCount = int(p.pixelsX.size());
        curve.regionIndex = p.fromSlice;
        curve.x1 = p.left;
        curve.x2 = p.right;
        curve.y1 = p.top;
        curve.y2 = p.bottom;
        curve.sourceFile = getFileNameFromFullFileName(d.FileName);
        if (!w->addCurve(curve)) {
            delete w;
            return false;
        }
        w->regionNumberText = QString::number(p.fromSlice);
        // The pixel lists go back into the window so that a later saveFMRROIs can write them
        // again.
        w->roiPixelsX = p.pixelsX;
        w->roiPixelsY = p.pixelsY;
        w->registerWithDocument();
        w->windowNumberText = QString::number(d.NrOfTimeCourseWindows);
        placeTimeCourseWindow(w, previous);
        w->show();
        w->updateRenderArea(true);
        w->updateAVGPlot();
        previous = w;
    }
    d.roiFileName = fileName;
    return true;
}
