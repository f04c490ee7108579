// Time-course windows of the slice view: a clicked voxel or its map cluster,
// a VOI, or a rectangle of a functional slice becomes a curve of the
// document's last time-course window, a further curve, or a new window.
// The sums come from views/slice/region_time_course.h.

#include "views/slice/cerebrix_zn_view.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/form_dialog_base.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "views/slice/region_time_course.h"
#include "views/slice/slice_view_globals.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Regions of anatomical voxels are summed, divided by their voxel count and handed to plot windows
// as mean curves. Clicks and VOIs run through sumDocumentRegion, are recorded in the document's
// region table and end in showRTCWindow; a rectangle goes from press over drag to release and
// finishRectangle fills the window itself. On the anatomical path the document's tcNewWindow and
// tcAddCurve choose between new window, added curve and replaced curve, so they must be set before
// showRTCWindow. clusterIndex ties a curve to its table entry, which is why the region is stored
// before the curve is shown.
bool hasType(const CerebrixZnDoc& d, QLatin1String ext)
{
    return isDocumentKind(d.TypeExtension, ext);
}

RegionGrid regionGridOf(const CerebrixZnDoc& d)
{
    RegionGrid g;
    // Only the base part is assigned; whatever RegionGrid adds to VtcGrid keeps its default.
    static_cast<VtcGrid&>(g) = vtcGridOf(d);
    return g;
}

bool hasVolumeMaps(const CerebrixZnDoc& d)
{
    // The list is tested for entries as well as the count, because front() on an empty vector is
    // undefined. Only the first map's data is looked at.
    return d.vmpNrOfMaps > 0 && !d.VMPs.empty() && !d.VMPs.front().vmpData.empty();
}

// The document's region table: a new region (mode new) or the
// current one emptied and refilled.
void storeRegion(CerebrixZnDoc& d, std::vector<ClusterVoxel> voxels, bool asNew)
{
    // Taken before the move below, after which voxels no longer tells the size.
    const int size = static_cast<int>(voxels.size());
    // An index outside the table also appends, so replacing works when no region is current. With
    // two entries and clusterIndex -1 the region becomes entry 2 and clusterCount 3.
    if (asNew || d.clusterIndex < 0 || d.clusterIndex >= static_cast<int>(d.clusterVoxels.size())) {
        d.clusterVoxels.push_back(std::move(voxels));
        d.clusterSizes.resize(d.clusterVoxels.size(), 0);
        d.clusterIndex = static_cast<int>(d.clusterVoxels.size()) - 1;
    } else {
        d.clusterVoxels[size_t(d.clusterIndex)] = std::move(voxels);
        // Keeps the sizes parallel to the regions even if the two vectors differed in length; the
        // current entry's size is written below for both branches.
        d.clusterSizes.resize(d.clusterVoxels.size(), 0);
    }
    d.clusterSizes[size_t(d.clusterIndex)] = size;
    d.clusterCount = static_cast<int>(d.clusterVoxels.size());
}

// Refreshes the controls of a window whose curves changed in place.
void refreshReusedWindow(TimeCoursePlotDlg& w)
{
    // The control counts curves from 1, so nrOfCurves selects the last one, the curve that was
    // just added or replaced.
    setValueSilently(w.m_CurrentTC, w.nrOfCurves);
    setValueSilently(w.m_LastTime, w.nrOfTimePoints);
    w.m_NRTCsLbl->setText(QString::asprintf("/%i", w.nrOfCurves));
    if (w.nrOfCurves > 1)
        w.m_AverageTCs->setChecked(true);
    w.rescaleRequested = true;
    w.updateRenderArea(false);
    // The average was computed from the old curves, so it is marked outdated before updateAVGPlot
    // runs.
    if (w.m_EventRelatedAVG->isChecked())
        w.avgPlotNeedsUpdate = true;
    w.updateAVGPlot();
}

// A replaced curve that belonged to a surface patch takes the patch with it;
// the later patches of every window move down by one.
void dropReplacedPatch(CerebrixZnDoc& d, TimeCoursePlotDlg& w, int newPatch)
{
    // A replacement hits the last curve, so that is the slot examined. Nothing is dropped when
    // this curve has no patch (negative index) or when the new curve brings a patch of its own.
    const int k = w.nrOfCurves - 1;
    if (k < 0 || k >= kMaxTimeCourseCurves || w.funcPatchIndices[size_t(k)] < 0 || newPatch >= 0)
        return;
    const auto& hooks = g_TimeCoursePlotHooks;
    QObject* view = hooks.surfaceViewOf ? hooks.surfaceViewOf(&d) : nullptr;
    if (view == nullptr || !hooks.deleteFuncPatch)
        return;
    // Copied before the slot is cleared, because the renumbering below still needs the number of
    // the deleted patch.
    const int patch = w.funcPatchIndices[size_t(k)];
    hooks.deleteFuncPatch(view, patch);
    w.funcPatchIndices[size_t(k)] = -1;
    // Windows of the document and of the surface view can both refer to patches, so both sets are
    // renumbered: after patch 2 is deleted, a curve that named patch 3 must name 2.
    QList<TimeCoursePlotDlg*> windows = openTimeCourseWindows(d);
    if (hooks.meshWindows)
        windows += hooks.meshWindows(view);
    for (TimeCoursePlotDlg* other : windows)
        shiftPatchIndicesAbove(*other, patch);
}

}  // namespace

// ---- Placement ----

void CerebrixZnView::placeTimeCourseWindow(QWidget* window, QWidget* previous)
{
    // The size has to be settled first, since the frame width is needed to align the window at the
    // right edge.
    window->adjustSize();
    const QRect frame = window->frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    int x = 0, y = 0;
    if (previous != nullptr) {
        const QRect before = previous->frameGeometry();
        x = before.x();
        // A further window goes directly below the previous one, with the same left edge.
        y = before.y() + before.height();
    } else {
        CerebrixZn* main = cxznMainWnd();
        QWidget* workspace = main ? main->workspaceZN() : nullptr;
        // Without a workspace the right edge of the screen is used. QRect::right() is the last
        // pixel inside, hence the + 1: on a screen 1920 wide it gives 1920, and a frame 400 wide
        // starts at 1480.
        const QPoint topRight = workspace ? workspace->mapToGlobal(QPoint(workspace->width(), 0))
                                          : QPoint(screenRect.right() + 1, screenRect.top());
        x = topRight.x() - frame.width();
        y = topRight.y();
    }
    // The corner is capped 50 pixels before the right and lower screen limits, so a long stack of
    // windows does not run off the bottom: at height 1080, y is at most 1030.
    window->move(std::min(x, screenRect.width() - 50), std::min(y, screenRect.height() - 50));
}

// ---- Voxels and clusters ----

void CerebrixZnView::showTimeCourse()
{
    if (!m_doc || m_doc->VMRData.empty())
        return;
    CerebrixZnDoc& d = *m_doc;
    // Ctrl+Shift asks for a new window and Shift alone for a further curve; with neither flag set,
    // the last curve is replaced.
    d.tcNewWindow = g_CtrlKey && g_ShiftKey;
    d.tcAddCurve = g_ShiftKey && !g_CtrlKey;
    const QList<TimeCoursePlotDlg*> windows = openTimeCourseWindows(d);
    // With no window open there is nothing to add to or replace, so the keys are overruled.
    if (windows.isEmpty()) {
        d.tcNewWindow = true;
        d.tcAddCurve = false;
    }
    // Replacing a curve reuses its region.
    if (!d.tcNewWindow && !windows.isEmpty()) {
        const TimeCoursePlotDlg* last = windows.last();
        // The clamp keeps the index inside regionIndices even for a window without curves, where
        // nrOfCurves - 1 is -1.
        const int k = std::clamp(last->nrOfCurves - 1, 0, kMaxTimeCourseCurves - 1);
        d.clusterIndex = last->regionIndices[size_t(k)];
    }
    // No time courses in memory and none linked: the flags are cleared on this exit too, so that
    // they do not steer a later request.
    if (d.VTCData.empty() && !d.VTCLinked) {
        d.tcNewWindow = d.tcAddCurve = false;
        return;
    }
    // The pressed voxel through the one mouse mapping of the view.
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    if (getXYZCoordsFromMousePosVMR(x, y, z, column, row))
        showTC(x, y, z, false, -1, -1, -1, -1, QString(), false);
    // The flags hold for one click only. m_doc is read again after showTC instead of relying on
    // the earlier test.
    if (m_doc)
        m_doc->tcNewWindow = m_doc->tcAddCurve = false;
}

// Needs a document; the callers have tested m_doc. On false the user has already been told why.
// True does not promise a curve: out.count can still be 0, so callers test it before dividing.
bool CerebrixZnView::sumDocumentRegion(const std::vector<ClusterVoxel>& voxels, RegionSums& out)
{
    const CerebrixZnDoc& d = *m_doc;
    const RegionGrid grid = regionGridOf(d);
    VtcSamples samples;
    QString why;
    if (d.VTCLinked) {
        // A diffusion volume stands in for a missing VTC.
        const QString path =
            d.LinkedVTCFile.isEmpty() && !d.LinkedVDWFile.isEmpty() ? d.LinkedVDWFile : d.LinkedVTCFile;
        // A failed open keeps the link: the data still live only in the file.
        if (!samples.openFile(path, grid.dataOffset, why)) {
            showWarningMessageBox(why, this);
            return false;
        }
    } else {
        samples.useMemory(d.VTCData.data(), d.VTCData.size());
    }
    if (!sumRegionTimeCourses(grid, voxels, samples, out, why)) {
        showWarningMessageBox(why, this);
        return false;
    }
    return true;
}

// Takes the whole map cluster when maps are overlaid and singleVoxel is false, otherwise just the
// voxel. With maps overlaid, a voxel that is not significant yields no curve; there is no fallback
// to the single voxel.
void CerebrixZnView::showTC(int x, int y, int z, bool singleVoxel, int, int, int, int, QString name, bool)
{
    if (!m_doc || m_doc->VTCNrOfVolumes < 1)
        return;
    CerebrixZnDoc& d = *m_doc;
    // This changes the document, not just this call: the flag stays off afterwards.
    if (!hasVolumeMaps(d))
        d.volumeMapsOverlaid = false;
    const bool asNew = d.tcNewWindow || d.tcAddCurve;
    RegionSums sums;
    if (d.volumeMapsOverlaid && !singleVoxel) {
        int map = -1;
        // map receives the map in which the voxel is significant, and the cluster search below
        // runs in that map.
        if (!isVoxelSignificant(x, y, z, nullptr, &map) || map < 0)
            return;
        // The search leaves its voxels in the region table at clusterIndex, so the index is
        // checked against the table before it is used.
        if (!check3DMapClusterSizeExcludeMarked(map, x, y, z, true, true))
            return;
        if (d.clusterIndex < 0 || d.clusterIndex >= int(d.clusterVoxels.size()))
            return;
        // The cluster is already in the table when it is summed, so a failure has to take a newly
        // added entry out again. An entry that was refilled for a replacement stays.
        if (!sumDocumentRegion(d.clusterVoxels[size_t(d.clusterIndex)], sums) || sums.count == 0) {
            // A region that shows no curve does not stay.
            if (asNew)
                removePlottedRegion(d, d.clusterIndex);
            return;
        }
    } else {
        if (!regionGridOf(d).insideMargin(x, y, z))
            return;
        const std::vector<ClusterVoxel> voxel{ClusterVoxel{x, y, z, 0}};
        // Here the sum comes first and the region is stored only if it succeeds, so a failure
        // leaves the table untouched.
        if (!sumDocumentRegion(voxel, sums) || sums.count == 0)
            return;
        storeRegion(d, voxel, asNew);
    }
    int cx = 0, cy = 0, cz = 0;
    sums.centre(cx, cy, cz);
    showRTCWindow(sums.sums.data(), sums.count, cx, cy, cz, -1, -1, -1, -1, name, false, -1);
}

// ---- VOIs ----

void CerebrixZnView::showVOITC(int voiIndex, int, int, int, QString voiName, bool newWindow, bool addCurve, bool)
{
    const VoiList* list = g_SliceViewHooks.voiList ? g_SliceViewHooks.voiList() : nullptr;
    if (!m_doc || list == nullptr || m_doc->VTCNrOfVolumes < 1)
        return;
    CerebrixZnDoc& d = *m_doc;
    // The name and the index hint are resolved together to a position in the current list; a
    // negative result means there is no such VOI.
    const int i = voiIndexOfNameAndHint(*list, voiName, voiIndex);
    if (i < 0)
        return;
    // An empty region table forces a new window even if a further curve was asked for, and a new
    // window takes precedence over adding.
    d.tcNewWindow = newWindow || d.clusterVoxels.empty();
    d.tcAddCurve = addCurve && !d.tcNewWindow;
    if (!hasVolumeMaps(d))
        d.volumeMapsOverlaid = false;
    std::vector<ClusterVoxel> kept;
    for (const ClusterVoxel& v : voiVoxels(*list, i, d.acPoint, d.RadiologicalConvention)) {
        // The significance filter needs overlaid maps; without them the VOI keeps all its voxels
        // even when voiSignificantOnly is set.
        if (list->voiSignificantOnly && d.volumeMapsOverlaid && !isVoxelSignificant(v.x, v.y, v.z))
            continue;
        kept.push_back(v);
    }
    RegionSums sums;
    if (!sumDocumentRegion(kept, sums) || sums.count == 0) {
        d.tcNewWindow = d.tcAddCurve = false;
        return;
    }
    // Stored only after the sums succeeded, and before showRTCWindow, which copies clusterIndex
    // into the curve.
    storeRegion(d, std::move(kept), d.tcNewWindow || d.tcAddCurve);
    int cx = 0, cy = 0, cz = 0;
    sums.centre(cx, cy, cz);
    // The cross moves to the mean position, rounded by adding 0.5 and truncating: a sum of 257
    // over 2 voxels is 128.5, which becomes 129.
    d.CrossX = float(static_cast<int>(double(sums.sumX) / sums.count + 0.5));
    d.CrossY = float(static_cast<int>(double(sums.sumY) / sums.count + 0.5));
    d.CrossZ = float(static_cast<int>(double(sums.sumZ) / sums.count + 0.5));
    showRTCWindow(sums.sums.data(), sums.count, cx, cy, cz, -1, -1, -1, -1, voiName, false, -1);
    if (m_doc)
        m_doc->tcNewWindow = m_doc->tcAddCurve = false;
}

// Resolves the VOI by name with the index as a hint and passes the centre back through cx, cy and
// cz. overlayForVOIs is evaluated as an argument, so the label colours are cleared even when the
// name matches no VOI.
bool CerebrixZnView::addVOIToVMROverlay(QString name, int& cx, int& cy, int& cz, int voiIndex)
{
    const VoiList* list = g_SliceViewHooks.voiList ? g_SliceViewHooks.voiList() : nullptr;
    if (!m_doc || list == nullptr)
        return false;
    CerebrixZnDoc& d = *m_doc;
    return addVOIToOverlay(*list, voiIndexOfNameAndHint(*list, name, voiIndex), d.acPoint, d.RadiologicalConvention, d.ResolutionX, d.ResolutionY, d.DimZ,
                           d.overlayForVOIs(), cx, cy, cz);
}

// ---- Filling a window ----

void CerebrixZnView::showRTCWindow(const float* sums, int count, int x, int y, int z, int, int, int, int,
                                   QString name, bool, int patchIndex)
{
    if (!m_doc || sums == nullptr || count < 1)
        return;
    CerebrixZnDoc& d = *m_doc;
    const int n = d.VTCNrOfVolumes;
    if (n < 1)
        return;
    const QList<TimeCoursePlotDlg*> windows = openTimeCourseWindows(d);
    TimeCoursePlotDlg* last = windows.isEmpty() ? nullptr : windows.last();
    // Windows of kind kTimeCourseSourceMTC or above do not take these curves, so a new one is
    // forced. This also guarantees that last is not null wherever tcNewWindow is false below.
    if (last == nullptr || last->sourceKind >= kTimeCourseSourceMTC) {
        d.tcNewWindow = true;
        d.tcAddCurve = false;
    }
    TimeCourseRegionCurve curve;
    curve.values.resize(size_t(n));
    // sums must hold one total per volume, n in all. Dividing by the voxel count gives the mean: a
    // total of 300 over 3 voxels is plotted as 100.
    for (int t = 0; t < n; ++t)
        curve.values[size_t(t)] = sums[t] / float(count);
    curve.voxelCount = count;
    curve.regionIndex = d.clusterIndex >= 0 ? d.clusterIndex : -1;
    curve.funcPatchIndex = patchIndex;
    // The centre relative to the AC point, in the order z, x, y.
    curve.x1 = acRelativeRounded(d.acPoint.z, z);
    curve.x2 = acRelativeRounded(d.acPoint.x, x);
    curve.y1 = acRelativeRounded(d.acPoint.y, y);
    curve.y2 = 0;
    curve.sourceFile = d.DocumentName;
    const QString texts[3] = {acRelativeText(d.acPoint.z, z), acRelativeText(d.acPoint.x, x),
                              acRelativeText(d.acPoint.y, y)};
    QString why;
    if (!d.tcNewWindow) {
        const CurveRequest request = d.tcAddCurve ? CurveRequest::Add : CurveRequest::Replace;
        // Must run before placeCurve, because it reads the old curve's patch index from the slot
        // that the new curve takes over.
        if (request == CurveRequest::Replace)
            dropReplacedPatch(d, *last, patchIndex);
        if (!placeCurve(*last, curve, request, why)) {
            showWarningMessageBox(why, this);
            return;
        }
        last->regionX1Text = texts[0];
        last->regionX2Text = texts[1];
        last->regionY1Text = texts[2];
        last->regionY2Text.clear();
        refreshReusedWindow(*last);
    } else {
        auto* w = new TimeCoursePlotDlg(this);
        w->document = &d;
        w->sourceKind = hasType(d, DocumentKind::VMR) ? kTimeCourseSourceVTC : kTimeCourseSourceSlices;
        // Same choice as in sumDocumentRegion: the diffusion file is named only when no VTC file
        // is linked.
        w->dataFileName = d.LinkedVTCFile.isEmpty() && !d.LinkedVDWFile.isEmpty() ? d.LinkedVDWFile : d.LinkedVTCFile;
        // The window is neither registered nor shown yet, so deleting it is all the cleanup
        // needed.
        if (!w->addCurve(curve)) {
            delete w;
            return;
        }
        w->regionX1Text = texts[0];
        w->regionX2Text = texts[1];
        w->regionY1Text = texts[2];
        w->regionY2Text.clear();
        w->registerWithDocument();
        w->windowNumberText = name.isEmpty() ? QString::number(d.NrOfTimeCourseWindows) : name;
        // last was looked up before the registration and so still means the earlier window; null
        // puts the first window at the top right.
        placeTimeCourseWindow(w, last);
        w->show();
        w->updateRenderArea(true);
        w->updateAVGPlot();
    }
    slotDocumentChangedUpdate();
}

// ---- Rectangles of functional and diffusion projects ----

void CerebrixZnView::startRectangle(QMouseEvent* event)
{
    rubberBandActive = true;
    // Start and end coincide until the mouse moves, so a plain click arrives in finishRectangle as
    // an empty rectangle, which widenEmpty handles.
    dragStart = dragEnd = event->position().toPoint();
    // Created on first use and then kept. It has no parent and is therefore a top-level widget,
    // which is why its geometry is given in global coordinates.
    if (!rubberBand)
        rubberBand = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    rubberBandOrigin = mapToGlobal(dragStart);
    rubberBand->setGeometry(QRect(rubberBandOrigin, QSize(-1, -1)));
    rubberBand->show();
}

void CerebrixZnView::followRectangle(QMouseEvent* event)
{
    // While Shift is down the end point stays where it was. buttons() is needed here because
    // button() reports no button for move events.
    if (g_ShiftKey || !rubberBandActive || !(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        return;
    dragEnd = event->position().toPoint();
    // normalized() lets the user drag up or to the left; dragStart and dragEnd themselves keep
    // their order.
    if (rubberBand)
        rubberBand->setGeometry(QRect(rubberBandOrigin, mapToGlobal(dragEnd)).normalized());
}

void CerebrixZnView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_doc || event->button() != Qt::LeftButton || !rubberBandActive ||
        !(hasType(*m_doc, DocumentKind::FMR) || hasType(*m_doc, DocumentKind::DMR))) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before finishRectangle, so the drag is over even if that returns early.
    rubberBandActive = false;
    if (rubberBand)
        rubberBand->hide();
    finishRectangle();
}

void CerebrixZnView::finishRectangle()
{
    CerebrixZnDoc& d = *m_doc;
    const float s = currentScale();
    // These values are divisors or array sizes below, so zero or negative ones end the call here.
    if (s <= 0.0f || d.ResolutionX <= 0 || d.ResolutionY <= 0 || d.NrOfSlices <= 0 || d.NrOfVolumes <= 0)
        return;
    // Picture pixels by truncation.
    const int sx = int(dragStart.x() / s), sy = int(dragStart.y() / s);
    const int ex = int(dragEnd.x() / s), ey = int(dragEnd.y() / s);
    // The picture is a mosaic of slices: division gives the tile, the remainder the pixel in it.
    // At scale 2 a mouse x of 300 is picture pixel 150; with 64 columns per slice that is tile 2,
    // pixel 22.
    const int c1 = sx / d.ResolutionX, r1 = sy / d.ResolutionY, c2 = ex / d.ResolutionX, r2 = ey / d.ResolutionY;
    if (c1 >= d.LayoutNColumns || c2 >= d.LayoutNColumns || r1 >= d.LayoutNRows || r2 >= d.LayoutNRows)
        return;
    SliceRectangle rect{sx % d.ResolutionX, sy % d.ResolutionY, ex % d.ResolutionX, ey % d.ResolutionY};
    rect.widenEmpty();
    // The tile under the release point decides the slice. With 4 layout columns, row 1, column 2
    // and first slice 0, the image number is 6.
    const int image = r2 * d.LayoutNColumns + c2 + d.firstDisplaySlice;
    // The second remainder also brings negative numbers into range: with 20 slices, 21 becomes 1
    // and -1 becomes 19.
    const int slice = ((image % d.NrOfSlices) + d.NrOfSlices) % d.NrOfSlices;
    // loadedSTCSlice counts from 1 while slice counts from 0. The file is read only if another
    // slice is loaded.
    if (d.loadedSTCSlice != slice + 1) {
        showBusyCursor();
        const bool loaded = d.loadTimeCourseSTC(slice + 1);
        hideBusyCursor();
        if (!loaded)
            return;
    }
    SliceRegionInput in;
    in.columns = d.ResolutionX;
    in.rows = d.ResolutionY;
    in.nrOfVolumes = d.NrOfVolumes;
    in.timeCourses = &d.sliceTimeCourse;
    const bool alt = g_AltKey || g_AltReleaseKey;
    // Alt leaves the map out of the input, as does a slice without map data. The cluster sizes
    // have their own bounds check because that list may be shorter than the maps.
    if (!alt && slice < int(d.sliceMaps.size()) && !d.sliceMaps[size_t(slice)].empty()) {
        in.map = &d.sliceMaps[size_t(slice)];
        if (slice < int(d.sliceMapClusterSizes.size()))
            in.clusterSizes = &d.sliceMapClusterSizes[size_t(slice)];
    }
    in.mapType = d.currentMapType;
    in.threshMin = d.currentThreshMin;
    in.showPositive = d.sliceMapShowPositive;
    in.showNegative = d.sliceMapShowNegative;
    in.minClusterSize = d.sliceMapClusterThreshold;
    SliceRegionSums sums;
    QString why;
    if (!sumSliceRectangle(in, rect, sums, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    // No pixel was counted, so there is no mean to form; the view is only repainted.
    if (sums.count == 0) {
        slotDocumentChangedRepaint();
        return;
    }
    TimeCourseRegionCurve curve;
    curve.values.resize(sums.sums.size());
    for (size_t t = 0; t < sums.sums.size(); ++t)
        curve.values[t] = sums.sums[t] / float(sums.count);
    curve.voxelCount = sums.count;
    // Here regionIndex is the slice number counted from 1, not a region table index as in
    // showRTCWindow. The corners count from 1 as well, so pixel 22 is stored as 23.
    curve.regionIndex = slice + 1;
    curve.x1 = rect.x1 + 1;
    curve.x2 = rect.x2 + 1;
    curve.y1 = rect.y1 + 1;
    curve.y2 = rect.y2 + 1;
    curve.sourceFile = d.DocumentName;
    const QList<TimeCoursePlotDlg*> windows = openTimeCourseWindows(d);
    TimeCoursePlotDlg* last = windows.isEmpty() ? nullptr : windows.last();
    // Ctrl takes precedence over Shift: Shift is looked at only when an existing window is reused.
    const bool newWindow = last == nullptr || g_CtrlKey || g_CtrlReleaseKey;
    TimeCoursePlotDlg* w = last;
    if (!newWindow) {
        // The curves of a window share one number of time points, so a window of another length is
        // refused before anything in it changes.
        if (last->nrOfTimePoints != d.NrOfVolumes) {
            showWarningMessageBox(QStringLiteral("ERROR: Added ROI time courses have different number of time points!"),
                                  this);
            return;
        }
        const bool add = g_ShiftKey || g_ShiftReleaseKey;
        if (!placeCurve(*last, curve, add ? CurveRequest::Add : CurveRequest::Replace, why)) {
            showWarningMessageBox(why, this);
            return;
        }
    } else {
        w = new TimeCoursePlotDlg(this);
        w->document = &d;
        w->sourceKind = kTimeCourseSourceSlices;
        w->dataFileName = d.FileName;
        if (!w->addCurve(curve)) {
            delete w;
            return;
        }
    }
    // Only the first curve of a window keeps its pixel list.
    if (w->nrOfCurves == 1) {
        // Also reached when the only curve of a window is replaced, so the list follows the curve
        // shown.
        w->roiPixelsX = sums.pixelsX;
        w->roiPixelsY = sums.pixelsY;
    }
    if (newWindow) {
        w->registerWithDocument();
        w->windowNumberText = QString::number(d.NrOfTimeCourseWindows);
        placeTimeCourseWindow(w, last);
        w->show();
        w->updateRenderArea(true);
        w->updateAVGPlot();
    } else {
        refreshReusedWindow(*w);
    }
    slotDocumentChangedRepaint();
}

void CerebrixZnView::slotSelectFibersFromVoxel()
{
    if (!m_doc || !g_SliceViewHooks.selectFibersFromVoxel)
        return;
    // Uses the last mouse position; a position that maps to no voxel does nothing.
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    if (getXYZCoordsFromMousePosVMR(x, y, z, column, row))
        g_SliceViewHooks.selectFibersFromVoxel(m_doc, x, y, z);
}
