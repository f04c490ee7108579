#include "views/slice/cerebrix_zn_view.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "views/slice/anatomical_reslice.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"
#include "views/slice/mosaic_render.h"
#include "views/slice/slice_overlays.h"
#include "views/slice/slice_view_globals.h"
#include "views/slice/three_plane_render.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The time-course windows the document lists, as their plot records.
std::vector<const TimeCoursePlotData*> timeCourseWindowsOf(const CerebrixZnDoc& d)
{
    std::vector<const TimeCoursePlotData*> out;
    for (const QPointer<QObject>& w : d.TimeCourseWindows)
        if (const auto* plot = qobject_cast<const TimeCoursePlotDlg*>(w.data()))
            out.push_back(plot);
    return out;
}

bool isType(const CerebrixZnDoc* d, const char* ext)
{
    return d && d->TypeExtension.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

bool isSliceProject(const CerebrixZnDoc* d)
{
    return isType(d, ".fmr") || isType(d, ".dmr") || isType(d, ".amr");
}

// Voxels the anatomical volume of the document must hold.
qint64 volumeVoxels(const CerebrixZnDoc& d, int slices)
{
    return qint64(d.ResolutionX) * d.ResolutionY * slices;
}

AnatomicalColours viewColours(const CerebrixZnDoc& d)
{
    AnatomicalColours c;
    std::copy_n(g_intensity_lut_r.begin(), 216, c.greyR.begin());
    std::copy_n(g_intensity_lut_g.begin(), 216, c.greyG.begin());
    std::copy_n(g_intensity_lut_b.begin(), 216, c.greyB.begin());
    c.overlayR = d.overlayColorR;
    c.overlayG = d.overlayColorG;
    c.overlayB = d.overlayColorB;
    return c;
}

}  // namespace

CerebrixZnView::CerebrixZnView(QWidget* parent, CerebrixZnDoc* doc, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_doc(doc)
{
    static constexpr QRgb kPointColours[12] = {
        qRgb(255, 0, 0),    qRgb(0, 255, 0),     qRgb(0, 0, 255),     qRgb(255, 255, 0),
        qRgb(255, 0, 255),  qRgb(0, 255, 255),   qRgb(255, 64, 64),   qRgb(64, 255, 64),
        qRgb(64, 64, 255),  qRgb(255, 255, 64),  qRgb(255, 64, 255),  qRgb(64, 255, 255)};
    for (size_t i = 0; i < matchingPointColours.size(); ++i)
        matchingPointColours[i] = i < 12 ? kPointColours[i] : qRgb(255, 255, 200);

    setAutoFillBackground(true);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    if (doc)
        connect(doc, &CerebrixZnDoc::documentChanged, this, &CerebrixZnView::slotDocumentChangedUpdate);

    const CerebrixZn* main = cxznMainWnd();
    const QColor background = !main || main->useBackgroundBitmap ? QColor(39, 59, 91) : main->backgroundColor;
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, background);
    setPalette(pal);

    // The last view made decides the colours of voxel values in all views.
    if (doc) {
        std::copy(doc->overlayColorR.begin(), doc->overlayColorR.end(), g_lut_r.begin());
        std::copy(doc->overlayColorG.begin(), doc->overlayColorG.end(), g_lut_g.begin());
        std::copy(doc->overlayColorB.begin(), doc->overlayColorB.end(), g_lut_b.begin());
        std::copy_n(doc->GreyTableR.begin(), 216, g_intensity_lut_r.begin());
        std::copy_n(doc->GreyTableG.begin(), 216, g_intensity_lut_g.begin());
        std::copy_n(doc->GreyTableB.begin(), 216, g_intensity_lut_b.begin());
    }
}

CerebrixZnView::~CerebrixZnView()
{
    if (!closingCX)
        if (CerebrixZn* main = cxznMainWnd())
            main->checkDialogsDelayed();
}

CerebrixZnDoc* CerebrixZnView::document() const
{
    return m_doc;
}

void CerebrixZnView::updateTitle()
{
    if (!m_doc)
        return;
    QString title = QLatin1Char(' ') + m_doc->DocumentName;
    if (!m_doc->SecondaryVMRData.empty()) {
        QString mark = QStringLiteral("<-");
        if (m_doc->ShowSecondaryVMR)
            mark = m_doc->SecondaryBlendMode == 1   ? QStringLiteral("<->")
                   : m_doc->SecondaryBlendMode == 2 ? QStringLiteral("<=>")
                                                    : QStringLiteral("->");
        title += QStringLiteral("  ") + mark + QStringLiteral("  ") + m_doc->SecondaryVMRName;
    }
    m_doc->setTitle(title);
    if (CerebrixZn* main = cxznMainWnd())
        main->updateWorkspaceItemsDelayed();
}

SinglePlane CerebrixZnView::singlePlane() const
{
    if (showSagittalOnly)
        return SinglePlane::Sagittal;
    if (showCoronalOnly)
        return SinglePlane::Coronal;
    if (showTransversalOnly)
        return SinglePlane::Transversal;
    if (showFourthQuadrantOnly)
        return SinglePlane::Fourth;
    return SinglePlane::None;
}

bool CerebrixZnView::anyAlignmentMode() const
{
    return m_doc && (m_doc->singleVMRTransformationMode || m_doc->vmrVmrAlignmentMode || m_doc->fmrVmrAlignmentMode);
}

SliceLayout CerebrixZnView::sliceLayout() const
{
    SliceLayout l;
    if (m_doc) {
        l.dimX = m_doc->ResolutionX;
        l.dimY = m_doc->ResolutionY;
        l.dimZ = m_doc->DimZ;
    }
    l.twoRowLayout = twoRowLayout;
    l.arrangement2 = g_3DToolsQuadrantArrangement2;
    l.single = singlePlane();
    return l;
}

float CerebrixZnView::currentScale() const
{
    if (isSliceProject(m_doc))
        return viewScale(mosaicPictureSize(m_doc->ResolutionX, m_doc->ResolutionY, m_doc->LayoutNColumns,
                                           m_doc->LayoutNRows),
                         size());
    return viewScale(pictureSize(sliceLayout()), size());
}

void CerebrixZnView::getVMRColor(int value, int& r, int& g, int& b, bool invert) const
{
    if (!m_doc) {
        r = g = b = 0;
        return;
    }
    vmrColor(viewColours(*m_doc), value, invert, r, g, b);
}

// ---- Rebuilding the pictures ----

void CerebrixZnView::slotDocumentChanged()
{
    if (!m_doc)
        return;
    if (isType(m_doc, ".fmr") || isType(m_doc, ".dmr")) {
        if (m_doc->ShowAMRFile)
            renderMultipleBmps();
    } else if (isType(m_doc, ".amr")) {
        renderMultipleBmps();
    } else if (isType(m_doc, ".vmr")) {
        render3DVolume(m_doc->ShowSecondaryVMR ? 1 : 0, 0);
        if (m_doc->showTargetVolume)
            render3DVolume(m_doc->fmrVmrAlignmentMode && !m_doc->correspondingPointsMode ? 0 : 1, 1);
        if (anyAlignmentMode() && !m_doc->showTargetVolume)
            resampleVolumeTraSagCor();
    }
}

void CerebrixZnView::slotDocumentChangedUpdate()
{
    slotDocumentChanged();
    update();
}

void CerebrixZnView::slotDocumentChangedRepaint()
{
    slotDocumentChanged();
    repaint();
}

void CerebrixZnView::fillThreePlaneInput(ThreePlaneInput& in, int volume, int target) const
{
    const CerebrixZnDoc& d = *m_doc;
    in.primary = d.VMRData.data();
    in.dimX = d.ResolutionX;
    in.dimY = d.ResolutionY;
    in.dimZ = d.DimZ;
    if (d.SecondaryDimZ > 0 && qint64(d.SecondaryVMRData.size()) >= volumeVoxels(d, d.SecondaryDimZ)) {
        in.secondary = d.SecondaryVMRData.data();
        in.secondaryDimZ = d.SecondaryDimZ;
    }
    in.volume = volume;
    const VoxelPoint cross{d.CrossX, d.CrossY, d.CrossZ};
    const VoxelPoint second{d.secondCrossX, d.secondCrossY, d.secondCrossZ};
    in.cross = volume == 1 && d.correspondingPointsMode ? second : cross;
    in.blendMode = d.SecondaryBlendMode;
    in.arrangement2 = g_3DToolsQuadrantArrangement2;
    in.colours = viewColours(d);
    if (d.clusterCount > 0 && !d.clusterVoxels.empty()) {
        in.regions = &d.clusterVoxels;
        in.regionColours = regionOutlineColours(int(d.clusterVoxels.size()), timeCourseWindowsOf(d));
    }
    in.outlineCross = cross;
    in.markPoints = twoRowLayout;
    if (in.markPoints) {
        in.targetPoints = target != 0 && volume == 1;
        const auto& points = in.targetPoints ? targetPoints : sourcePoints;
        for (int p = 0; p <= std::min(lastMatchingPoint, 19); ++p) {
            in.points.push_back(MatchingPoint{points[size_t(p)].x, points[size_t(p)].y, points[size_t(p)].z});
            in.pointColours.push_back(matchingPointColours[size_t(p)]);
        }
        in.markCross = in.targetPoints && d.correspondingPointsMode ? second : cross;
    }
}

void CerebrixZnView::render3DVolume(int volume, int target)
{
    if (!m_doc || (volume != 0 && volume != 1))
        return;
    const CerebrixZnDoc& d = *m_doc;
    if (d.DimZ <= 0 || qint64(d.VMRData.size()) < volumeVoxels(d, d.DimZ))
        return;
    ThreePlaneInput in;
    fillThreePlaneInput(in, volume, target);
    QImage picture = renderThreePlanes(in);
    if (picture.isNull())
        return;
    if (target != 0) {
        secondBuffer = picture;
        return;
    }
    sliceBuffer = picture;
    if (volumeRendered && !renderBuffer.isNull()) {
        // The rendering goes into the quadrant that holds no plane.
        QPainter painter(&sliceBuffer);
        painter.drawImage(renderingQuadrantOrigin(sliceLayout()), renderBuffer);
    }
}

void CerebrixZnView::render3DVolumeAndRepaint()
{
    if (!m_doc)
        return;
    render3DVolume(m_doc->ShowSecondaryVMR ? 1 : 0, 0);
    if (m_doc->showTargetVolume)
        render3DVolume(m_doc->fmrVmrAlignmentMode && !m_doc->correspondingPointsMode ? 0 : 1, 1);
    if (anyAlignmentMode() && !m_doc->showTargetVolume)
        resampleVolumeTraSagCor();
    repaint();
}

void CerebrixZnView::resampleVolumeTraSagCor()
{
    if (!m_doc || !anyAlignmentMode())
        return;
    const CerebrixZnDoc& d = *m_doc;
    if (d.DimZ <= 0 || qint64(d.VMRData.size()) < volumeVoxels(d, d.DimZ))
        return;
    const bool hasSecondary =
        d.SecondaryDimZ > 0 && qint64(d.SecondaryVMRData.size()) >= volumeVoxels(d, d.SecondaryDimZ);
    ResliceInput in;
    in.dimX = d.ResolutionX;
    in.dimY = d.ResolutionY;
    in.n = largestDimension(sliceLayout());
    if (d.vmrVmrAlignmentMode) {
        in.source = d.VMRData.data();
        in.sourceSlices = d.DimZ;
        if (hasSecondary) {
            in.target = d.SecondaryVMRData.data();
            in.targetSlices = d.SecondaryDimZ;
        }
        in.order = d.vmrTransformOrder;
    } else if (d.fmrVmrAlignmentMode) {
        if (!hasSecondary)
            return;
        in.source = d.SecondaryVMRData.data();
        in.sourceSlices = d.SecondaryDimZ;
        in.target = d.VMRData.data();
        in.targetSlices = d.DimZ;
        in.order = d.fmrTransformOrder;
    } else {
        in.source = d.VMRData.data();
        in.sourceSlices = d.DimZ;
        in.order = d.vmrTransformOrder;
    }
    in.cross = VoxelPoint{d.CrossX, d.CrossY, d.CrossZ};
    in.tx = d.translationX;
    in.ty = d.translationY;
    in.tz = d.translationZ;
    in.rx = d.rotationX;
    in.ry = d.rotationY;
    in.rz = d.rotationZ;
    in.sx = d.scaleX;
    in.sy = d.scaleY;
    in.sz = d.scaleZ;
    in.trilinear = d.trilinearDisplay;
    in.invert = d.invertedDisplay;
    in.mosaic = d.mosaicDisplay;
    in.mosaicSize = d.mosaicSize;
    in.transparent = d.transparentDisplay;
    in.blendEdges = d.blendEdgesDisplay;
    in.lowEdgeThreshold = d.lowEdgeThreshold;
    in.highEdgeThreshold = d.highEdgeThreshold;
    in.transparency = d.blendFactor;
    in.colours = viewColours(d);
    in.markPoints = twoRowLayout;
    in.transformSourcePoints = d.vmrVmrAlignmentMode;
    for (int p = 0; p <= std::min(lastMatchingPoint, 19); ++p) {
        const auto k = size_t(p);
        in.targetPoints.push_back(MatchingPoint{targetPoints[k].x, targetPoints[k].y, targetPoints[k].z});
        in.sourcePoints.push_back(MatchingPoint{sourcePoints[k].x, sourcePoints[k].y, sourcePoints[k].z});
        in.pointColours.push_back(matchingPointColours[k]);
    }
    in.primarySlices = d.DimZ;
    in.secondarySlices = hasSecondary ? d.SecondaryDimZ : 0;
    QImage picture = resliceTransformedVolume(in);
    if (!picture.isNull())
        secondBuffer = picture;
}

void CerebrixZnView::resampleVolumeTraSagCorAndRepaint()
{
    if (!m_doc || !anyAlignmentMode())
        return;
    if (!m_doc->showTargetVolume) {
        resampleVolumeTraSagCor();
        repaint();
    }
}

void CerebrixZnView::renderMultipleBmps()
{
    if (!m_doc)
        return;
    const CerebrixZnDoc& d = *m_doc;
    const bool functional = isType(m_doc, ".fmr") || isType(m_doc, ".dmr");
    MosaicInput in;
    in.slices = &d.SlicePixmaps;
    in.sliceCount = functional && d.ShowAMRFile ? d.NrOfSlices : d.NrOfImages;
    in.rows = d.LayoutNRows;
    in.columns = d.LayoutNColumns;
    in.firstDisplaySlice = d.firstDisplaySlice;
    in.resolutionX = d.ResolutionX;
    in.resolutionY = d.ResolutionY;
    in.paintMaps = functional;
    in.mapSliceCount = d.NrOfSlices;
    in.maps = {&d.sliceMaps, &d.sliceMaps2, &d.sliceMaps3, &d.sliceMaps4};
    in.shown = d.sliceMapShown;
    in.overlaid = d.nrOfShownSliceMapSets;
    in.clusterSizes = &d.sliceMapClusterSizes;
    in.colouring.mapType = d.currentMapType;
    in.colouring.threshMin = d.currentThreshMin;
    in.colouring.threshMax = d.currentThreshMax;
    in.colouring.lagMin = d.ccLagMin;
    in.colouring.lagMax = d.ccLagMax;
    in.colouring.nrOfLags = d.currentNrOfLags;
    in.colouring.colourByCorrelation = d.ccShowCorrelationValues;
    in.colouring.clusterSize = d.sliceMapClusterThreshold;
    in.colouring.showPositive = d.sliceMapShowPositive;
    in.colouring.showNegative = d.sliceMapShowNegative;
    in.overlayR = d.overlayColorR;
    in.overlayG = d.overlayColorG;
    in.overlayB = d.overlayColorB;
    renderMosaic(in, sliceBuffer);
}

// ---- Mouse positions ----

bool CerebrixZnView::getXYZCoordsFromMousePosVMR(int& x, int& y, int& z, int& column, int& row) const
{
    if (!m_doc)
        return false;
    const SliceLayout l = sliceLayout();
    const VoxelPoint cross{m_doc->CrossX, m_doc->CrossY, m_doc->CrossZ};
    const VoxelPoint second = m_doc->correspondingPointsMode
                                  ? VoxelPoint{m_doc->secondCrossX, m_doc->secondCrossY, m_doc->secondCrossZ}
                                  : cross;
    const int n = largestDimension(l);
    RenderingLookup rendering;
    if (volumeRendered && qint64(renderX.size()) >= qint64(n) * n && renderY.size() == renderX.size() &&
        renderZ.size() == renderX.size())
        rendering = [this, n](int u, int v, int& rx, int& ry, int& rz) {
            const size_t i = size_t(v) * size_t(n) + size_t(u);
            if (renderX[i] == -1)
                return false;
            rx = renderX[i];
            ry = renderY[i];
            rz = renderZ[i];
            return true;
        };
    const VoxelHit hit = voxelUnderMouse(l, currentScale(), QPointF(mousePos), cross, second, rendering);
    x = hit.x;
    y = hit.y;
    z = hit.z;
    column = hit.column;
    row = hit.row;
    return hit.valid;
}

bool CerebrixZnView::getXYCoordsFromMousePosFMR(int& x, int& y, int& column, int& row) const
{
    if (!m_doc)
        return false;
    const SlicePixelHit hit =
        slicePixelUnderMouse(m_doc->ResolutionX, m_doc->ResolutionY, currentScale(), QPointF(mousePos));
    x = hit.x;
    y = hit.y;
    column = hit.column;
    row = hit.row;
    return hit.valid;
}

// ---- Painting ----

void CerebrixZnView::composePicture()
{
    const int w = sliceBuffer.width(), h = sliceBuffer.height();
    const SinglePlane single = isType(m_doc, ".vmr") ? singlePlane() : SinglePlane::None;
    if (single != SinglePlane::None) {
        const bool arrangement2 = g_3DToolsQuadrantArrangement2;
        QPoint origin(0, 0);
        switch (single) {
        case SinglePlane::Coronal:
            origin = QPoint(w / 2, 0);
            break;
        case SinglePlane::Transversal:
            origin = arrangement2 ? QPoint(w / 2, h / 2) : QPoint(0, h / 2);
            break;
        case SinglePlane::Fourth:
            origin = arrangement2 ? QPoint(0, h / 2) : QPoint(w / 2, h / 2);
            break;
        default:
            break;
        }
        const QImage quadrant = sliceBuffer.copy(QRect(origin, QSize(w / 2, h / 2)));
        composedBuffer = quadrant.scaled(quadrant.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return;
    }
    if (twoRowLayout && isType(m_doc, ".vmr")) {
        composedBuffer = QImage(w + w / 2, h, QImage::Format_RGB32);
        composedBuffer.fill(qRgb(0, 0, 0));   // the lower row stays black unless filled below
        QPainter painter(&composedBuffer);
        const QSize q(w / 2, h / 2);
        const QPoint from[3] = {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w / 2, h / 2)};
        for (int i = 0; i < 3; ++i)
            painter.drawImage(QPoint(i * (w / 2), 0), sliceBuffer, QRect(from[i], q));
        const bool hasSecondary = !m_doc->SecondaryVMRData.empty();
        const bool lowerRow = secondBuffer.size() == sliceBuffer.size() &&
                              ((m_doc->showTargetVolume && hasSecondary) ||
                               (!m_doc->showTargetVolume && anyAlignmentMode() && !m_doc->VMRData.empty()));
        if (lowerRow)
            for (int i = 0; i < 3; ++i)
                painter.drawImage(QPoint(i * (w / 2), h / 2), secondBuffer, QRect(from[i], q));
        return;
    }
    composedBuffer = sliceBuffer;
}

void CerebrixZnView::paintEvent(QPaintEvent*)
{
    if (sliceBuffer.isNull() || sliceBuffer.width() == 0 || sliceBuffer.height() == 0)
        return;   // the background shows
    composePicture();
    QImage picture;
    if (!fitToWindow) {
        picture = composedBuffer;
    } else {
        const float sx = float(width()) / float(composedBuffer.width());
        const float sy = float(height()) / float(composedBuffer.height());
        if (sx == 1.0f && sy == 1.0f) {
            picture = composedBuffer;
        } else {
            const float s = std::min(sx, sy);
            const QSize size = keepAspectRatio ? QSize(std::max(1, int(float(composedBuffer.width()) * s)),
                                                       std::max(1, int(float(composedBuffer.height()) * s)))
                                               : this->size();
            picture = composedBuffer.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    drawOnZoomedBuffer(picture);
    zoomedBuffer = picture;
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void CerebrixZnView::drawOnZoomedBuffer(QImage& target)
{
    if (!m_doc || target.isNull())
        return;
    const CerebrixZnDoc& d = *m_doc;
    const bool single = singlePlane() != SinglePlane::None;
    if (isType(m_doc, ".fmr") || isType(m_doc, ".dmr"))
        drawRegionRectangles(target, regionRectanglesOf(timeCourseWindowsOf(d)), d.NrOfSlices, d.firstDisplaySlice,
                             d.LayoutNRows, d.LayoutNColumns, d.ResolutionX, d.ResolutionY);
    if (isSliceProject(m_doc) && d.showSliceNumbers) {
        const bool functional = isType(m_doc, ".fmr") || isType(m_doc, ".dmr");
        drawSliceNumbers(target, functional ? d.NrOfSlices : d.NrOfImages, d.firstDisplaySlice, d.LayoutNRows,
                         d.LayoutNColumns, d.ResolutionX, d.ResolutionY);
    }
    if (isType(m_doc, ".vmr")) {
        const SliceLayout l = sliceLayout();
        if (d.showCross) {
            CrossStyle style;
            style.length = d.crossLength;
            style.gap = d.crossGapSize;
            style.thickness = std::max(1, d.crossThickness);
            style.lowerRowCopy = anyAlignmentMode();
            const VoxelPoint cross{d.CrossX, d.CrossY, d.CrossZ};
            const VoxelPoint second = d.correspondingPointsMode
                                          ? VoxelPoint{d.secondCrossX, d.secondCrossY, d.secondCrossZ}
                                          : cross;
            drawOrthoCross(target, l, cross, second, style);
        }
        // The map legend of a GLM takes the right edge.
        if (d.showLabels)
            drawPlaneLabels(target, l, d.RadiologicalConvention, d.NrOfPredictors > 0 && d.showStatisticsText);
    }
    if (d.showBordersBetweenSlices && !(single && isType(m_doc, ".vmr"))) {
        if (isType(m_doc, ".vmr"))
            drawImageBorders(target, 2, twoRowLayout ? 3 : 2);
        else
            drawImageBorders(target, d.LayoutNRows, d.LayoutNColumns);
    }
}

void CerebrixZnView::updateDirtyRegion()
{
    QSize picture = sliceBuffer.size();
    if (fitToWindow)
        picture = zoomedBuffer.isNull() ? composedBuffer.size() : zoomedBuffer.size();
    const int w = picture.width(), h = picture.height();
    update(QRect(0, h, width(), height() - h));
    update(QRect(w, 0, width() - w, height()));
}
