/*
 * Shows one document as three orthogonal planes of a volume or as a mosaic of slices, and turns
 * keys and mouse into changes of that document. Building and painting are separate: a document
 * change renders into sliceBuffer and secondBuffer, while painting composes these, scales the
 * result to the window and draws crosses, legends and lines on the scaled copy. Input handlers
 * change the document or the layout flags first and then ask for a rebuild. Mouse positions go
 * back to voxels through the same layout and scale as the picture. Grey tables are shared between
 * views through globals, and some features are reached through hooks that may be unset.
 */
#include "views/slice/cerebrix_zn_view.h"

#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "preprocessing/stc_files.h"
#include "views/slice/anatomical_reslice.h"
#include "views/slice/cluster_filter.h"
#include "views/slice/document_overlays.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"
#include "views/slice/mosaic_render.h"
#include "views/slice/slice_lines.h"
#include "views/slice/slice_overlays.h"
#include "views/slice/slice_view_globals.h"
#include "views/slice/stat_legend.h"
#include "views/slice/talairach_grid.h"
#include "views/slice/region_time_course.h"
#include "views/slice/voxel_report_text.h"
#include "views/slice/three_plane_render.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

// The time-course windows the document lists, as their plot records.
std::vector<const TimeCoursePlotData*> timeCourseWindowsOf(const CerebrixZnDoc& d)
{
    std::vector<const TimeCoursePlotData*> out;
    // The list holds guarded pointers, so a window destroyed since reads as null. The cast gives
    // null for it and for objects of another class, and both are left out.
    for (const QPointer<QObject>& w : d.TimeCourseWindows)
        if (const auto* plot = qobject_cast<const TimeCoursePlotDlg*>(w.data()))
            out.push_back(plot);
    return out;
}

// One line per shown anatomical map at voxel (x, y, z), each ended by "<br>".
QString mapReportLines(const CerebrixZnDoc& d, int x, int y, int z)
{
    if (d.vmpNrOfMaps <= 0 || d.vmpNrOfShownMaps <= 0 || !mapStoreHasData(d))
        return {};
    // The map box is inclusive at both ends, which is why the sizes below add 1.
    if (x < d.vmpXStart || x > d.vmpXEnd || y < d.vmpYStart || y > d.vmpYEnd || z < d.vmpZStart || z > d.vmpZEnd)
        return {};
    const size_t sx = size_t(d.vmpXEnd - d.vmpXStart + 1), sy = size_t(d.vmpYEnd - d.vmpYStart + 1);
    // Index within the map box, x fastest. For a box starting at (10, 20, 0) with 10 x 10 voxels
    // per slice, voxel (12, 23, 2) gives 2 * 100 + 3 * 10 + 2 = 232.
    const size_t at = size_t(z - d.vmpZStart) * sx * sy + size_t(y - d.vmpYStart) * sx + size_t(x - d.vmpXStart);
    QString lines;
    // The shown count and the list of shown maps are separate fields, so the smaller one bounds
    // the loop.
    const int shown = std::min<int>(d.vmpNrOfShownMaps, int(d.vmpShownMaps.size()));
    for (int j = 0; j < shown; ++j) {
        const int m = d.vmpShownMaps[size_t(j)];
        // A stale map number, or a map with too few values for this voxel, is skipped without
        // ending the report for the others.
        if (m < 0 || m >= int(d.VMPs.size()) || at >= d.VMPs[size_t(m)].vmpData.size())
            continue;
        const VolumeMapAR& map = d.VMPs[size_t(m)];
        MapReportInput in;
        // Maps are indexed from 0 and reported from 1.
        in.mapNumber = m + 1;
        in.value = map.vmpData[at];
        in.vmpType = map.vmpMapType;
        in.df1 = map.vmpDF1;
        in.df2 = map.vmpDF2;
        in.currentMapType = d.currentMapType;
        in.rfxGLM = d.rfxGLM != 0;
        in.nrOfSubjects = d.glmNrOfSubjects;
        in.rfxTwoGroups = d.rfxTwoGroups;
        lines += anatomicalMapText(in) + QStringLiteral("<br>");
    }
    return lines;
}

bool isType(const CerebrixZnDoc* d, QLatin1String ext)
{
    return d && isDocumentKind(d->TypeExtension, ext);
}

// These kinds are drawn as a mosaic of slices; a VMR is drawn as three planes. Scale, keys and
// mouse handling branch on this.
bool isSliceProject(const CerebrixZnDoc* d)
{
    return isType(d, DocumentKind::FMR) || isType(d, DocumentKind::DMR) || isType(d, DocumentKind::AMR);
}

// Voxels the anatomical volume of the document must hold.
qint64 volumeVoxels(const CerebrixZnDoc& d, int slices)
{
    // Widened to 64 bits before multiplying, so large dimensions do not overflow int. Callers
    // compare this with the buffer size before they hand out a raw pointer.
    return qint64(d.ResolutionX) * d.ResolutionY * slices;
}

AnatomicalColours viewColours(const CerebrixZnDoc& d)
{
    AnatomicalColours c;
    // The 216 grey entries come from the global tables shared by the views, the overlay colours
    // from this document.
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
    // Points beyond the twelfth share one pale yellow.
    for (size_t i = 0; i < matchingPointColours.size(); ++i)
        matchingPointColours[i] = i < 12 ? kPointColours[i] : qRgb(255, 255, 200);

    setAutoFillBackground(true);
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking, Qt sends move events only while a button is held, and the voxel report
    // under the mouse would stop following it.
    setMouseTracking(true);
    if (doc)
        connect(doc, &CerebrixZnDoc::documentChanged, this, &CerebrixZnView::slotDocumentChangedUpdate);

    const CerebrixZn* main = cxznMainWnd();
    const QColor background = !main || main->useBackgroundBitmap ? QColor(39, 59, 91) : main->backgroundColor;
    QPalette pal = palette();
    // All three colour groups are set, so the background stays the same when the window loses
    // focus or is disabled.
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
    // A menu still open (an entry closed the window) goes once its run ends.
    if (contextMenu)
        contextMenu->deleteLater();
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
        // The mark tells the state of the secondary volume: <- loaded but not shown, -> shown in
        // blend mode 0, <-> in mode 1 and <=> in mode 2. Code that changes either field calls this
        // again to keep the title right.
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
    // The flags are tested in a fixed order, so if several were set the first would win. The key
    // and mouse handlers keep at most one set.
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
    // Besides the drawing of the lower row, this decides whether secondBuffer may hold a resliced
    // volume.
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

// Mouse lookups divide by this value, so it has to match the scaling done while painting; both
// start from the unscaled picture size of the present layout.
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
    if (isType(m_doc, DocumentKind::FMR) || isType(m_doc, DocumentKind::DMR)) {
        // With ShowAMRFile off, a functional project keeps the picture it has.
        if (m_doc->ShowAMRFile)
            renderMultipleBmps();
    } else if (isType(m_doc, DocumentKind::AMR)) {
        renderMultipleBmps();
    } else if (isType(m_doc, DocumentKind::VMR)) {
        render3DVolume(m_doc->ShowSecondaryVMR ? 1 : 0, 0);
        // The untransformed second picture shows the primary volume during plain FMR to VMR
        // alignment and the secondary volume otherwise.
        if (m_doc->showTargetVolume)
            render3DVolume(m_doc->fmrVmrAlignmentMode && !m_doc->correspondingPointsMode ? 0 : 1, 1);
        // secondBuffer has two possible contents: the untransformed volume just above, or the
        // resliced one. Testing showTargetVolume here keeps the second from overwriting the first.
        if (anyAlignmentMode() && !m_doc->showTargetVolume)
            resampleVolumeTraSagCor();
    }
}

void CerebrixZnView::slotDocumentChangedUpdate()
{
    // update() only queues a paint event, so several changes in a row can merge into one painting.
    slotDocumentChanged();
    update();
}

void CerebrixZnView::slotDocumentChangedRepaint()
{
    // repaint() paints before it returns, so repeated key steps each become visible.
    slotDocumentChanged();
    repaint();
}

// The input receives raw pointers into the document, so it has to be used up before the document's
// vectors change. The caller must have checked the document and the size of the primary volume.
void CerebrixZnView::fillThreePlaneInput(ThreePlaneInput& in, int volume, int target) const
{
    const CerebrixZnDoc& d = *m_doc;
    in.primary = d.VMRData.data();
    in.dimX = d.ResolutionX;
    in.dimY = d.ResolutionY;
    in.dimZ = d.DimZ;
    // The slice count alone is not trusted to describe the buffer: a secondary volume with too few
    // voxels is treated as absent.
    if (d.SecondaryDimZ > 0 && qint64(d.SecondaryVMRData.size()) >= volumeVoxels(d, d.SecondaryDimZ)) {
        in.secondary = d.SecondaryVMRData.data();
        in.secondaryDimZ = d.SecondaryDimZ;
    }
    in.volume = volume;
    const VoxelPoint cross{d.CrossX, d.CrossY, d.CrossZ};
    const VoxelPoint second{d.secondCrossX, d.secondCrossY, d.secondCrossZ};
    // The two volumes have separate crosses in corresponding-points mode; otherwise both use the
    // main one.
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
        const CorrespondingPointsTable& t = d.CorrespondingPoints;
        const auto& px = in.targetPoints ? t.targetX : t.sourceX;
        const auto& py = in.targetPoints ? t.targetY : t.sourceY;
        const auto& pz = in.targetPoints ? t.targetZ : t.sourceZ;
        // The bound is inclusive: a value of 3 passes entries 0 to 3, and 0 still passes entry 0.
        // The clamp ends the loop at index 19. Unset entries are passed on as well, which keeps
        // points and colours at the same index.
        for (int p = 0; p <= std::clamp(t.nrOfCorrespondingPoints, 0, 19); ++p) {
            in.points.push_back(MatchingPoint{px[size_t(p)], py[size_t(p)], pz[size_t(p)]});
            in.pointColours.push_back(matchingPointColours[size_t(p)]);
        }
        in.markCross = in.targetPoints && d.correspondingPointsMode ? second : cross;
    }
}

// Volume 0 is the primary and 1 the secondary; target 0 fills sliceBuffer and any other value
// secondBuffer. On an early return the buffers keep their former picture.
void CerebrixZnView::render3DVolume(int volume, int target)
{
    if (!m_doc || (volume != 0 && volume != 1))
        return;
    const CerebrixZnDoc& d = *m_doc;
    if (d.DimZ <= 0 || qint64(d.VMRData.size()) < volumeVoxels(d, d.DimZ))
        return;
    ThreePlaneInput in;
    fillThreePlaneInput(in, volume, target);
    // Moving the old state out clears the member, so no overlay remains when maps are switched
    // off. The old state lives on in this local while the new one is built from it.
    std::shared_ptr<MapOverlayState> previous = std::move(m_mapOverlay);
    if (m_doc->mapOverlayShown && m_doc->vmpNrOfShownMaps > 0) {
        m_mapOverlay = std::make_shared<MapOverlayState>(*m_doc, previous.get());
        in.maps = &m_mapOverlay->rule();
        in.mapOpacity = m_doc->mapOpacity;
    }
    // VOI overlay in the colours of the VOI list.
    const VoiList* vois = g_SliceViewHooks.voiList ? g_SliceViewHooks.voiList() : nullptr;
    // Declared at function level because the input stores pointers to them; they must still exist
    // when the planes are rendered below.
    std::array<std::uint8_t, 256> labelRed{}, labelGreen{}, labelBlue{};
    // The overlay is indexed like the volume, so it is used only when it has at least as many
    // voxels.
    if (vois && d.showVOIOverlay && qint64(d.voiOverlay.size()) >= volumeVoxels(d, d.DimZ)) {
        in.marks = VolumeRef{d.voiOverlay.data(), d.ResolutionX, d.ResolutionY, d.DimZ};
        in.markRed = &vois->overlayColorsR;
        in.markGreen = &vois->overlayColorsG;
        in.markBlue = &vois->overlayColorsB;
        if (!d.overlayLabelColors.empty()) {   // labels of their own colours (dipoles)
            labelRed = vois->overlayColorsR, labelGreen = vois->overlayColorsG, labelBlue = vois->overlayColorsB;
            // Labels without a colour of their own keep the one from the VOI list, because the
            // tables were copied in full first.
            for (size_t i = 0; i < d.overlayLabelColors.size() && i < labelRed.size(); ++i) {
                labelRed[i] = d.overlayLabelColors[i][0];
                labelGreen[i] = d.overlayLabelColors[i][1];
                labelBlue[i] = d.overlayLabelColors[i][2];
            }
            in.markRed = &labelRed, in.markGreen = &labelGreen, in.markBlue = &labelBlue;
        }
        in.markOpacity = d.markOpacity;
    }
    QImage picture = renderThreePlanes(in);
    if (picture.isNull())
        return;
    // The second picture never receives the volume rendering, which belongs to the main picture's
    // free quadrant.
    if (target != 0) {
        secondBuffer = picture;
        return;
    }
    sliceBuffer = picture;
    // Once taken over, the rendering is kept in the view: later rebuilds paint renderBuffer again
    // even when the document offers no new image.
    if (m_doc->volumeRendered && !m_doc->renderImage.isNull()) {
        renderBuffer = m_doc->renderImage;
        volumeRendered = true;
    }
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
    // The same rebuild as after a document change of a VMR, but without the kind test and painted
    // at once. Dragging the cross uses it, so callers must already know that the document is a
    // volume.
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
    // The mode decides which volume moves. In VMR to VMR alignment the primary is transformed
    // against the secondary; in FMR to VMR alignment the secondary is transformed against the
    // primary; in the single mode the primary moves with no target.
    if (d.vmrVmrAlignmentMode) {
        in.source = d.VMRData.data();
        in.sourceSlices = d.DimZ;
        // Without a secondary volume the target stays null, and the moved primary is shown
        // unmixed.
        if (hasSecondary) {
            in.target = d.SecondaryVMRData.data();
            in.targetSlices = d.SecondaryDimZ;
        }
        in.order = d.vmrTransformOrder;
    } else if (d.fmrVmrAlignmentMode) {
        // Here the secondary is the moving volume, so there is nothing to reslice without it.
        if (!hasSecondary)
            return;
        in.source = d.SecondaryVMRData.data();
        // The edge display shows the source's edge volume when it has one.
        if (d.blendEdgesDisplay && qint64(d.GradientVolume.size()) >= volumeVoxels(d, d.SecondaryDimZ))
            in.source = d.GradientVolume.data();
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
    // Source points are carried along only where the primary volume is the one being transformed.
    in.transformSourcePoints = d.vmrVmrAlignmentMode;
    const CorrespondingPointsTable& t = d.CorrespondingPoints;
    // Both point lists and the colours are filled in step, since the marking code pairs them by
    // index. As above, the bound is inclusive and ends at 19.
    for (int p = 0; p <= std::clamp(t.nrOfCorrespondingPoints, 0, 19); ++p) {
        const auto k = size_t(p);
        in.targetPoints.push_back(MatchingPoint{t.targetX[k], t.targetY[k], t.targetZ[k]});
        in.sourcePoints.push_back(MatchingPoint{t.sourceX[k], t.sourceY[k], t.sourceZ[k]});
        in.pointColours.push_back(matchingPointColours[k]);
    }
    in.primarySlices = d.DimZ;
    in.secondarySlices = hasSecondary ? d.SecondaryDimZ : 0;
    QImage picture = resliceTransformedVolume(in);
    // A null picture means unusable input; the former second picture is then kept.
    if (!picture.isNull())
        secondBuffer = picture;
}

void CerebrixZnView::resampleVolumeTraSagCorAndRepaint()
{
    if (!m_doc || !anyAlignmentMode())
        return;
    // With the untransformed target on display the resliced picture is not visible, so neither
    // work nor painting is needed.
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
    const bool functional = isType(m_doc, DocumentKind::FMR) || isType(m_doc, DocumentKind::DMR);
    MosaicInput in;
    in.slices = &d.SlicePixmaps;
    // With ShowAMRFile on, a functional project has one image per slice; otherwise all its images
    // are paged through.
    in.sliceCount = functional && d.ShowAMRFile ? d.NrOfSlices : d.NrOfImages;
    in.rows = d.LayoutNRows;
    in.columns = d.LayoutNColumns;
    in.firstDisplaySlice = d.firstDisplaySlice;
    in.resolutionX = d.ResolutionX;
    in.resolutionY = d.ResolutionY;
    // Statistical maps belong to functional slices, so an AMR mosaic is drawn without them.
    in.paintMaps = functional;
    in.mapSliceCount = d.NrOfSlices;
    // The pointers refer to the document's own map sets and hold only for the call below.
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
    // The layout must still be the one the user clicked on. A caller that wants to switch the
    // layout has to ask for the voxel first.
    const SliceLayout l = sliceLayout();
    const VoxelPoint cross{m_doc->CrossX, m_doc->CrossY, m_doc->CrossZ};
    const VoxelPoint second = m_doc->correspondingPointsMode
                                  ? VoxelPoint{m_doc->secondCrossX, m_doc->secondCrossY, m_doc->secondCrossZ}
                                  : cross;
    const int n = largestDimension(l);
    RenderingLookup rendering;
    const VolumeRenderTables& tables = m_doc->renderTables;
    // The lookup tables are used only if they were made for the present cube side; with another n
    // their pixels would not match the quadrant.
    if (volumeRendered && tables.n == n)
        rendering = [&tables](int u, int v, int& rx, int& ry, int& rz) { return tables.voxelAt(u, v, rx, ry, rz); };
    const VoxelHit hit = voxelUnderMouse(l, currentScale(), QPointF(mousePos), cross, second, rendering);
    // The outputs are written even for an invalid hit, so a caller may use column and row after a
    // false result.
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
    // The column and row are mosaic tiles, x and y the pixel within the tile. The first displayed
    // slice is not included; callers add it.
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
    // Single-plane flags apply to volumes only; a mosaic goes through unchanged even if one is
    // set.
    const SinglePlane single = isType(m_doc, DocumentKind::VMR) ? singlePlane() : SinglePlane::None;
    if (single != SinglePlane::None) {
        const bool arrangement2 = g_3DToolsQuadrantArrangement2;
        QPoint origin(0, 0);
        // For a 512 x 512 picture the coronal plane starts at (256, 0). The transversal starts at
        // (256, 256) in arrangement 2 and at (0, 256) otherwise, and the fourth quadrant takes the
        // other of these two. The sagittal plane keeps (0, 0).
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
        // The quadrant is doubled, so the composed picture has the size of the whole one. The
        // brush relies on this when it halves picture coordinates in single-plane view.
        composedBuffer = quadrant.scaled(quadrant.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return;
    }
    if (twoRowLayout && isType(m_doc, DocumentKind::VMR)) {
        // Three quadrants across and two down: a 512 x 512 picture becomes 768 x 512.
        composedBuffer = QImage(w + w / 2, h, QImage::Format_RGB32);
        composedBuffer.fill(qRgb(0, 0, 0));   // the lower row stays black unless filled below
        QPainter painter(&composedBuffer);
        const QSize q(w / 2, h / 2);
        // The upper left, upper right and lower right quadrants are laid side by side; the lower
        // left one is not shown here.
        const QPoint from[3] = {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w / 2, h / 2)};
        for (int i = 0; i < 3; ++i)
            painter.drawImage(QPoint(i * (w / 2), 0), sliceBuffer, QRect(from[i], q));
        const bool hasSecondary = !m_doc->SecondaryVMRData.empty();
        // The sizes must agree because the same source rectangles are used for both pictures; a
        // second picture left from another size is not drawn.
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
        // The smaller ratio makes the whole picture fit: a 512 x 512 picture in an 800 x 600
        // window gets min(1.56, 1.17) and becomes 600 x 600. Without keepAspectRatio it fills the
        // window and the axes scale separately.
        const float sx = float(width()) / float(composedBuffer.width());
        const float sy = float(height()) / float(composedBuffer.height());
        if (sx == 1.0f && sy == 1.0f) {
            picture = composedBuffer;
        } else {
            const float s = std::min(sx, sy);
            // At least one pixel a side, since scaling to an empty size would give a null image in
            // a very small window.
            const QSize size = keepAspectRatio ? QSize(std::max(1, int(float(composedBuffer.width()) * s)),
                                                       std::max(1, int(float(composedBuffer.height()) * s)))
                                               : this->size();
            picture = composedBuffer.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // Drawn after scaling, so lines and text are not enlarged in blocks with the voxels. The image
    // is a shared copy until drawn on, so the composed picture stays free of overlays.
    drawOnZoomedBuffer(picture);
    // Kept because its size tells updateDirtyRegion how far the picture reaches.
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
    const bool functional = isType(m_doc, DocumentKind::FMR) || isType(m_doc, DocumentKind::DMR);
    // Region rectangles come first, so the legend and slice numbers stay readable on top of them.
    if (functional)
        drawRegionRectangles(target, regionRectanglesOf(timeCourseWindowsOf(d)), d.NrOfSlices, d.firstDisplaySlice,
                             d.LayoutNRows, d.LayoutNColumns, d.ResolutionX, d.ResolutionY);
    if (functional && d.showStatisticsThreshold)
        showStatisticsFMR(target);
    if (isSliceProject(m_doc) && d.showSliceNumbers) {
        drawSliceNumbers(target, functional ? d.NrOfSlices : d.NrOfImages, d.firstDisplaySlice, d.LayoutNRows,
                         d.LayoutNColumns, d.ResolutionX, d.ResolutionY);
    }
    if (isType(m_doc, DocumentKind::VMR)) {
        const SliceLayout l = sliceLayout();
        if (d.showFullTALGrid || d.showPartialTALGrid)
            showTalairachGrid(target);
        if (d.showCross) {
            CrossStyle style;
            style.length = d.crossLength;
            style.gap = d.crossGapSize;
            // A stored thickness of 0 or less still draws a line of one pixel.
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
        if (d.showStatisticsThreshold)
            showStatisticsVMR(target);
        if (d.fmrVmrAlignmentMode && d.showSliceLines)
            showFMRDMRSliceLinesOnVMR(target);
        // This runs inside painting, on each paint of a volume while the option is on; a hook that
        // forces a repaint of this view from here would recurse.
        if (d.volumeToolsFollowView && g_SliceViewHooks.updateVolumeTools)
            g_SliceViewHooks.updateVolumeTools(m_doc);
    }
    // A single plane has no neighbours to separate. Volumes are split into 2 x 2 or 2 x 3 fields,
    // mosaics into their rows and columns.
    if (d.showBordersBetweenSlices && !(single && isType(m_doc, DocumentKind::VMR))) {
        if (isType(m_doc, DocumentKind::VMR))
            drawImageBorders(target, 2, twoRowLayout ? 3 : 2);
        else
            drawImageBorders(target, d.LayoutNRows, d.LayoutNColumns);
    }
}

// ---- Anatomical overlays ----

namespace {

// Widget pixels per picture pixel of a target drawn for the layout.
float targetScale(const SliceLayout& l, const QImage& target)
{
    // A target 768 wide for a picture 512 wide gives 1.5; an empty picture gives 0 instead of a
    // division by zero. Width alone is used, so horizontal and vertical scale are taken as equal.
    const QSize picture = pictureSize(l);
    return picture.width() > 0 ? float(target.width()) / float(picture.width()) : 0.0f;
}

}  // namespace

void CerebrixZnView::showTalairachGrid(QImage& target)
{
    if (!isType(m_doc, DocumentKind::VMR))
        return;
    const CerebrixZnDoc& d = *m_doc;
    TalairachGridInput in;
    in.landmarks = d.landmarks();
    in.layout = sliceLayout();
    // The scale comes from the image being drawn on, not from the widget, so the grid fits the
    // picture that was actually scaled.
    in.scale = targetScale(in.layout, target);
    in.voxelSizeX = d.VoxelSizeX;
    in.voxelSizeY = d.VoxelSizeY;
    in.voxelSizeZ = d.VoxelSizeZ;
    in.offsetX = d.OffsetX;
    in.offsetY = d.OffsetY;
    in.offsetZ = d.OffsetZ;
    in.full = d.showFullTALGrid;
    QFont font(QApplication::font().family());
    // The order matters: the point size needs the scale set above, the metrics need the finished
    // font, and the grid needs the metrics to place its labels.
    font.setPointSize(std::max(1, talairachGridPointSize(in)));
    font.setWeight(QFont::Normal);
    const QFontMetrics fm(font);
    in.metrics = GridFontMetrics{fm.height(), fm.horizontalAdvance(QLatin1Char('A')),
                                 fm.horizontalAdvance(QLatin1Char('a'))};
    paintTalairachGrid(target, talairachGrid(in), font);
}

namespace {

// Legend texts measured with the font they are drawn in.
template <typename Layout>
void paintLegend(QImage& target, int pointSize, Layout layout)
{
    // Text widths are known only once the font exists, so the layout step comes in as a function
    // and receives the measuring function and line height. The same font then draws the legend,
    // which keeps positions and text in agreement.
    const QFont font = legendFont(QApplication::font(), pointSize);
    const QFontMetrics fm(font);
    const StatLegend legend = layout([&fm](const QString& t) { return fm.horizontalAdvance(t); }, fm.height());
    paintStatLegend(target, legend, font);
}

}  // namespace

void CerebrixZnView::showStatisticsVMR(QImage& target)
{
    // One legend can describe one map, so it is drawn only when exactly one is shown.
    if (!isType(m_doc, DocumentKind::VMR) || !mapStoreHasData(*m_doc) || m_doc->vmpNrOfShownMaps != 1 ||
        m_doc->vmpShownMaps.empty())
        return;
    CerebrixZnDoc& d = *m_doc;
    const int m = d.vmpShownMaps.front();
    if (m < 0 || size_t(m) >= d.VMPs.size())
        return;
    const VolumeMapAR& map = d.VMPs[size_t(m)];
    // Painting the legend also changes the document: the voxel report reads currentMapType and
    // thus follows the map on display.
    d.currentMapType = map.vmpMapType;
    LegendInput in;
    in.width = target.width();
    in.mapType = map.vmpMapType;
    in.threshMin = map.vmpThreshMin;
    in.threshMax = map.vmpThreshMax;
    in.df1 = map.vmpDF1;
    in.df2 = map.vmpDF2;
    in.currentDF1 = d.currentDF1;
    in.currentDF2 = d.currentDF2;
    in.bonferroni = map.vmpBonferroniValue;
    in.useFDR = map.vmpUseFDR;
    const int fdr = map.vmpFDRLevelIndex;
    // The table holds three values per level, the first being the q value. Level 2 uses entries 6
    // to 8, so the table must have at least 9.
    in.hasFDRValue = fdr >= 0 && size_t(fdr) * 3 + 2 < map.vmpFDRTable.size();
    in.fdrQ = in.hasFDRValue ? map.vmpFDRTable[size_t(fdr) * 3] : 0.0f;
    in.lagMin = map.vmpLagMin;
    in.lagMax = map.vmpLagMax;
    in.showPvals = map.vmpCCOverlay != 0;
    in.showPositive = d.sliceMapShowPositive;
    in.showNegative = d.sliceMapShowNegative;
    in.rfxGLM = d.rfxGLM;
    in.nrOfSubjects = d.glmNrOfSubjects;
    in.rfxTwoGroups = d.rfxTwoGroups;
    // A map has its own colours only if all three channel tables reach its index.
    in.hasColourTable = size_t(m) < d.mapLutR.size() && size_t(m) < d.mapLutG.size() && size_t(m) < d.mapLutB.size();
    if (in.hasColourTable) {
        in.lutR = d.mapLutR[size_t(m)];
        in.lutG = d.mapLutG[size_t(m)];
        in.lutB = d.mapLutB[size_t(m)];
    }
    VmrLegendGeometry g;
    g.largestDim = largestDimension(sliceLayout());
    g.twoRowLayout = twoRowLayout;
    g.singlePlane = singlePlane() != SinglePlane::None;
    // The point size is worked out from the same geometry that the layout uses, so g has to be
    // complete before this call. The lambda's references are used within the call only.
    paintLegend(target, vmrLegendPointSize(vmrLegendScale(in.width, g)),
                [&](const TextWidth& w, int h) { return layoutVmrLegend(in, g, w, h); });
}

void CerebrixZnView::showStatisticsFMR(QImage& target)
{
    if (!(isType(m_doc, DocumentKind::FMR) || isType(m_doc, DocumentKind::DMR)))
        return;
    const CerebrixZnDoc& d = *m_doc;
    // Nothing is painted for a legend when no map set is shown or when both signs are hidden.
    if (d.nrOfShownSliceMapSets == 0 || (!d.sliceMapShowPositive && !d.sliceMapShowNegative))
        return;
    LegendInput in;
    in.width = target.width();
    in.mapType = d.currentMapType;
    in.threshMin = d.currentThreshMin;
    in.threshMax = d.currentThreshMax;
    // The slice maps have one pair of degrees of freedom, so it serves both as the map's own and
    // as the current one.
    in.df1 = in.currentDF1 = d.currentDF1;
    in.df2 = in.currentDF2 = d.currentDF2;
    in.bonferroni = d.fmrBonferroniValue;
    in.useFDR = d.fmrUseFDR;
    in.hasFDRValue = !d.fmrFDRTable.empty();
    in.fdrQ = d.fmrFDRq;
    in.lagMin = d.ccLagMin;
    in.lagMax = d.ccLagMax;
    in.showPvals = d.ccShowCorrelationValues;
    in.showPositive = d.sliceMapShowPositive;
    in.showNegative = d.sliceMapShowNegative;
    in.rfxGLM = d.rfxGLM;
    in.nrOfSubjects = d.glmNrOfSubjects;
    in.rfxTwoGroups = d.rfxTwoGroups;
    // The document's overlay table serves as the legend's colour table; its first 20 entries are
    // copied.
    for (size_t i = 0; i < 20; ++i) {
        in.lutR[i] = d.overlayColorR[i];
        in.lutG[i] = d.overlayColorG[i];
        in.lutB[i] = d.overlayColorB[i];
    }
    FmrLegendGeometry g;
    g.columns = d.LayoutNColumns;
    g.dimX = d.ResolutionX;
    g.dimY = d.ResolutionY;
    g.imagesShown = d.ShowAMRFile;
    paintLegend(target, fmrLegendPointSize(fmrLegendScale(in.width, g)),
                [&](const TextWidth& w, int h) { return layoutFmrLegend(in, g, w, h); });
}

void CerebrixZnView::showFMRDMRSliceLinesOnVMR(QImage& target)
{
    if (!isType(m_doc, DocumentKind::VMR))
        return;
    const CerebrixZnDoc& d = *m_doc;
    QString project = d.coregSourceFileName;
    // The document's own project name goes first and the hook is asked only when it is empty.
    if (project.isEmpty() && g_SliceViewHooks.fmrFileForAlignment)
        project = g_SliceViewHooks.fmrFileForAlignment();
    if (project.isEmpty())
        return;   // the name only says that a project is chosen; the probe fields give the geometry
    const FmrDmrProbe& p = d.headerProbe;
    SliceLinesInput in;
    in.nrOfSlices = p.probeNrOfSlices;
    in.resolutionX = p.probeResolutionX;
    in.resolutionY = p.probeResolutionY;
    in.inplaneResolutionX = p.probeInplaneResolutionX;
    in.inplaneResolutionY = p.probeInplaneResolutionY;
    in.sliceThickness = p.probeSliceThickness;
    in.gapThickness = p.probeSliceGap;
    in.initialAlignment = d.initialAlignmentMatrix;
    // The current alignment values are read on each paint, so the lines move along while the user
    // changes the transformation.
    in.tx = d.translationX, in.ty = d.translationY, in.tz = d.translationZ;
    in.rx = d.rotationX, in.ry = d.rotationY, in.rz = d.rotationZ;
    in.sx = d.scaleX, in.sy = d.scaleY, in.sz = d.scaleZ;
    in.cross = VoxelPoint{d.CrossX, d.CrossY, d.CrossZ};
    in.layout = sliceLayout();
    in.scale = targetScale(in.layout, target);
    // The fourth quadrant is not one of the three planes, so slice lines have no place there.
    if (in.layout.single == SinglePlane::Fourth)
        return;
    paintSliceLines(target, sliceLines(in), sliceLinePenWidth(in));
}

// ---- Map colours and clusters ----

void CerebrixZnView::getVMPColorForVoxel(int x, int y, int z, int& r, int& g, int& b, int anatomicalR,
                                         int anatomicalG, int anatomicalB)
{
    // A red of -1 stands for no colour. It is set before anything can return, so the caller can
    // test it even without a document.
    r = -1;
    if (!m_doc)
        return;
    // The state of the last rebuild serves every voxel of a picture; a call
    // without one labels the clusters once for the call.
    std::shared_ptr<MapOverlayState> maps = m_mapOverlay;
    // Building the state means labelling clusters, which is costly for a single voxel; a caller
    // asking for many voxels should have a rebuilt picture with maps first.
    if (!maps)
        maps = std::make_shared<MapOverlayState>(*m_doc);
    const MapColour c = maps->rule().colourOf(x, y, z, anatomicalR, anatomicalG, anatomicalB);
    r = c.r, g = c.g, b = c.b;
}

bool CerebrixZnView::isVoxelSignificant(int x, int y, int z, float* value, int* map) const
{
    // The leading :: picks the free function of the same name; without it the name would find this
    // member instead.
    return m_doc && ::isVoxelSignificant(*m_doc, mapDisplayOf(*m_doc), x, y, z, value, map);
}

int CerebrixZnView::getVMPColorFromStatValAsByte(float value) const
{
    // -1 without a document.
    return m_doc ? ::getVMPColorFromStatValAsByte(*m_doc, mapDisplayOf(*m_doc), value) : -1;
}

bool CerebrixZnView::check3DMapClusterSize(int map, int x, int y, int z, bool collect, bool restrict)
{
    return m_doc && ::check3DMapClusterSize(clusterFillInputOf(*m_doc), *m_doc, map, x, y, z, collect, restrict);
}

bool CerebrixZnView::check3DMapClusterSizeExcludeMarked(int map, int x, int y, int z, bool collect, bool restrict)
{
    // The cluster size set in the document is passed along here.
    return m_doc && ::check3DMapClusterSizeExcludeMarked(clusterFillInputOf(*m_doc), *m_doc, map, x, y, z, collect,
                                                         restrict, m_doc->currentClusterSize);
}

void CerebrixZnView::updateDirtyRegion()
{
    QSize picture = sliceBuffer.size();
    if (fitToWindow)
        picture = zoomedBuffer.isNull() ? composedBuffer.size() : zoomedBuffer.size();
    const int w = picture.width(), h = picture.height();
    // Only the strips below and to the right of the picture are repainted. For a 600 x 600 picture
    // in an 800 x 600 widget that is an empty strip below and one of 200 x 600 at the right.
    update(QRect(0, h, width(), height() - h));
    update(QRect(w, 0, width() - w, height()));
}

// ---- Keys and mouse ----

void CerebrixZnView::crossMoved()
{
    // Callers must have tested the document. The cross is already changed and clamped when this is
    // called.
    CerebrixZnDoc& d = *m_doc;
    // The report follows the cross as it follows the mouse.
    reportVoxel(int(d.CrossX), int(d.CrossY), int(d.CrossZ));
    CerebrixZn* main = cxznMainWnd();
    if (g_linkCrossAcrossVMRs && !d.correspondingPointsMode && main) {
        // Linked volumes may differ in size, so the cross is passed relative to the centre: x =
        // 100 in 256 columns becomes -28. The method then returns without rebuilding here.
        main->updateCrossInAllVMRs(int(d.CrossX) - d.ResolutionX / 2, int(d.CrossY) - d.ResolutionY / 2,
                                   int(d.CrossZ) - d.DimZ / 2);
        return;
    }
    slotDocumentChangedRepaint();
}

void CerebrixZnView::fitActiveWindow()
{
    if (CerebrixZn* main = cxznMainWnd())
        main->makeChildWindowSquare(nullptr, 0);
}

void CerebrixZnView::keyPressEvent(QKeyEvent* event)
{
    if (!m_doc) {
        QWidget::keyPressEvent(event);
        return;
    }
    CerebrixZnDoc& d = *m_doc;
    const int key = event->key();
    if (isSliceProject(&d)) {
        if (key == Qt::Key_PageDown || key == Qt::Key_Plus || key == Qt::Key_Right) {
            // Paging stops at the last image: with 25 slices, a step of 10 from 20 would give 30
            // and is set to 24.
            d.firstDisplaySlice += d.forwardSliceStep;
            if (d.ShowAMRFile) {
                if (d.firstDisplaySlice >= d.NrOfSlices) {
                    d.firstDisplaySlice = std::max(d.NrOfSlices - 1, 0);
                    reachedLastSlice = true;
                }
            } else if (d.firstDisplaySlice >= d.NrOfImages) {
                d.firstDisplaySlice = std::max(d.NrOfImages - 1, 0);
            }
            slotDocumentChangedRepaint();
        } else if (key == Qt::Key_PageUp || key == Qt::Key_Minus || key == Qt::Key_Left) {
            d.firstDisplaySlice -= d.backwardSliceStep;
            if (d.firstDisplaySlice < 0) {
                d.firstDisplaySlice = 0;
                // Paging back past the first image turns ShowAMRFile on again for an FMR if the
                // last slice was once reached with it on.
                if (isType(&d, DocumentKind::FMR) && (reachedLastSlice || d.ShowAMRFile))
                    d.ShowAMRFile = true;
            }
            slotDocumentChangedRepaint();
        }
        return;
    }
    if (!isType(&d, DocumentKind::VMR))
        return;

    // Single-precision steps: five rises of 0.1 from 0 land exactly on 1.
    const auto raise = [](float& v, float step) { v = std::min(v + step, 1.0f); };
    // Opacities stop at 0 and 1, so 0.05 lowered by 0.1 gives 0. The blend factor further down
    // wraps around instead.
    const auto lower = [](float& v, float step) { v = std::max(v - step, 0.0f); };
    const bool hasSecondary = !d.SecondaryVMRData.empty();
    // One voxel back (not below 0) or on (not past size - 1) along a cross axis.
    const auto crossBack = [this](float& c) {
        c = std::max(c - 1.0f, 0.0f);
        crossMoved();
    };
    const auto crossOn = [this](float& c, int size) {
        c = std::min(c + 1.0f, float(size - 1));
        crossMoved();
    };
    // A display switch that needs the secondary volume: toggled with one, off without.
    const auto secondarySwitch = [&](bool& on) {
        // Without a secondary volume the switch is forced off and nothing is redrawn.
        if (!hasSecondary) {
            on = false;
            return;
        }
        on = !on;
        updateTitle();
        slotDocumentChangedRepaint();
    };

    // Tested before Ctrl alone, which would otherwise catch this combination too. It changes the
    // opacity of the VOI marks.
    if (g_CtrlKey && g_ShiftKey) {
        if (d.transparentDisplay)
            return;
        if (key == Qt::Key_Up) {
            raise(d.markOpacity, 0.1f);
            slotDocumentChangedRepaint();
        } else if (key == Qt::Key_Down) {
            lower(d.markOpacity, 0.1f);
            slotDocumentChangedRepaint();
        }
        return;
    }
    if (g_CtrlKey) {
        // While a blend is on display, Ctrl with an arrow changes the blend factor, so map opacity
        // cannot be reached by these keys until the blend is off.
        const bool blend = d.transparentDisplay || d.blendEdgesDisplay;
        if (blend && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
            float& t = d.blendFactor;
            if (key == Qt::Key_Up) {
                // Steps wrap around: 0.9 + 0.2 passes 1 and becomes 0, and downward 0.1 - 0.2
                // becomes 1.
                t = t + 0.2f;
                if (t > 1.0f)
                    t = 0.0f;
            } else if (key == Qt::Key_Down) {
                t = t - 0.2f;
                if (t < 0.0f)
                    t = 1.0f;
            } else if (key == Qt::Key_Right) {
                // Right jumps to 1, or to 0 when already there; Left does the reverse. An
                // in-between value thus goes to the end named by the key first.
                t = t == 1.0f ? 0.0f : 1.0f;
            } else {
                t = t == 0.0f ? 1.0f : 0.0f;
            }
            resampleVolumeTraSagCorAndRepaint();
        } else if (key == Qt::Key_Up) {
            raise(d.mapOpacity, 0.1f);
            slotDocumentChangedRepaint();
        } else if (key == Qt::Key_Down) {
            lower(d.mapOpacity, 0.1f);
            slotDocumentChangedRepaint();
        } else if (key == Qt::Key_T) {
            // Ctrl+T walks through sagittal, coronal, transversal and back to all planes. Clearing
            // the flag just left before setting the next keeps at most one set.
            showFourthQuadrantOnly = false;
            if (showSagittalOnly) {
                showSagittalOnly = false;
                showCoronalOnly = true;
            } else if (showCoronalOnly) {
                showCoronalOnly = false;
                showTransversalOnly = true;
            } else if (showTransversalOnly) {
                showTransversalOnly = false;
            } else {
                showSagittalOnly = true;
            }
            twoRowLayout = false;
            slotDocumentChangedRepaint();
            fitActiveWindow();
        } else if (key == Qt::Key_G) {
            showFourthQuadrantOnly = !showFourthQuadrantOnly;
            showSagittalOnly = showCoronalOnly = showTransversalOnly = false;
            // The two-row layout and a single plane exclude each other, so each change of the
            // single plane leaves the former.
            twoRowLayout = false;
            slotDocumentChangedRepaint();
            fitActiveWindow();
        }
        return;
    }
    if (g_ShiftKey) {
        // Up and Down move along x with Shift and along y without; Left and Right move along z.
        if (key == Qt::Key_Up)
            crossBack(d.CrossX);
        else if (key == Qt::Key_Down)
            crossOn(d.CrossX, d.ResolutionX);
        else if (key == Qt::Key_G && g_SliceViewHooks.growRegion) {
            g_SliceViewHooks.growRegion(&d);
        }
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        crossBack(d.CrossY);
        break;
    case Qt::Key_Down:
        crossOn(d.CrossY, d.ResolutionY);
        break;
    case Qt::Key_Left:
        crossBack(d.CrossZ);
        break;
    case Qt::Key_Right:
        crossOn(d.CrossZ, d.DimZ);
        break;
    case Qt::Key_F5:
        secondarySwitch(d.showTargetVolume);
        break;
    case Qt::Key_F8:
        secondarySwitch(d.ShowSecondaryVMR);
        break;
    case Qt::Key_F9:
        if (hasSecondary) {
            d.ShowSecondaryVMR = true;
            // The mode runs 0, 1, 2 and back to 0. The secondary volume is switched on as well,
            // since the blend would otherwise not be visible.
            d.SecondaryBlendMode = (d.SecondaryBlendMode + 1) % 3;
            updateTitle();
            slotDocumentChangedRepaint();
        } else {
            d.ShowSecondaryVMR = false;
            d.SecondaryBlendMode = 0;
        }
        break;
    case Qt::Key_F12:
        if (hasSecondary) {
            // The target display must go off first, because the reslicing call below does nothing
            // while it is on.
            d.showTargetVolume = false;
            d.transparentDisplay = !d.transparentDisplay;
            resampleVolumeTraSagCorAndRepaint();
        } else {
            d.transparentDisplay = false;
            d.blendFactor = 0.6f;
        }
        break;
    case Qt::Key_I:
        d.invertedDisplay = !d.invertedDisplay;
        slotDocumentChangedRepaint();
        break;
    case Qt::Key_A:
        d.showCross = !d.showCross;
        slotDocumentChangedRepaint();
        break;
    default:
        break;
    }
}

void CerebrixZnView::keyReleaseEvent(QKeyEvent* event)
{
    // The modifier flags are globals shared with other code; the key and mouse handlers here read
    // them to choose a command.
    g_CtrlKey = g_ShiftKey = g_AltKey = false;
    QWidget::keyReleaseEvent(event);
}

void CerebrixZnView::toggleEnlargedPlane()
{
    showFourthQuadrantOnly = false;
    // Going back: zoomedSingleSlice remembers the layout that was left, 2 for two rows and 1 for
    // the square one, and -1 means nothing is enlarged.
    if (showSagittalOnly || showCoronalOnly || showTransversalOnly) {
        showSagittalOnly = showCoronalOnly = showTransversalOnly = false;
        twoRowLayout = zoomedSingleSlice == 2;
        zoomedSingleSlice = -1;
    } else {
        zoomedSingleSlice = twoRowLayout ? 2 : 1;
        int x = 0, y = 0, z = 0, column = 0, row = 0;
        // The position has to be looked up before the flags change, because the lookup uses the
        // layout still on screen.
        getXYZCoordsFromMousePosVMR(x, y, z, column, row);
        // Column 0 of row 0 gives 0, the sagittal plane, and column 1 of row 0 gives 1, the
        // coronal. Other fields show the transversal, such as column 2 of row 0 in the two-row
        // layout with k = 2.
        const int k = column + 2 * row;
        if (k == 0)
            showSagittalOnly = true;
        else if (k == 1)
            showCoronalOnly = true;
        else
            showTransversalOnly = true;
        twoRowLayout = false;
    }
    slotDocumentChangedUpdate();
    fitActiveWindow();
}

void CerebrixZnView::toggleEnlargedSlice()
{
    CerebrixZnDoc& d = *m_doc;
    int x = 0, y = 0, column = 0, row = 0;
    if (d.EnlargedSlice < 0) {
        getXYCoordsFromMousePosFMR(x, y, column, row);
        // Tile to image number: row 1, column 2 with 5 columns and a first slice of 10 gives 5 + 2
        // + 10 = 17.
        const int slice = row * d.LayoutNColumns + column + d.firstDisplaySlice;
        // Only an image the mosaic holds can be enlarged.
        if (column < 0 || row < 0 || column >= d.LayoutNColumns || row >= d.LayoutNRows || slice < 0 ||
            slice >= std::max(d.NrOfImages, 1))
            return;
        d.EnlargedSlice = slice;
        zoomedSingleSlice = slice;
        // The layout is saved before it becomes 1 x 1. The counts are stored in the document but
        // the first slice in the view, so the view that enlarged a slice is the one that can
        // restore it fully.
        d.SavedLayoutNColumns = d.LayoutNColumns;
        d.SavedLayoutNRows = d.LayoutNRows;
        d.LayoutNColumns = d.LayoutNRows = 1;
        savedFirstDisplaySlice = d.firstDisplaySlice;
        // A 1 x 1 mosaic that starts at this slice shows just this slice, so no separate drawing
        // path is needed.
        d.firstDisplaySlice = slice;
    } else {
        d.EnlargedSlice = -1;
        zoomedSingleSlice = -1;
        d.LayoutNColumns = d.SavedLayoutNColumns;
        d.LayoutNRows = d.SavedLayoutNRows;
        d.firstDisplaySlice = savedFirstDisplaySlice;
    }
    slotDocumentChangedUpdate();
    fitActiveWindow();
}

void CerebrixZnView::drawBrush(int x, int y, int z, int column, int row, unsigned char value)
{
    CerebrixZnDoc& d = *m_doc;
    if (d.ResolutionX <= 0 || d.ResolutionY <= 0 || d.DimZ <= 0 ||
        d.VMRData.size() < size_t(d.ResolutionX) * size_t(d.ResolutionY) * size_t(d.DimZ))
        return;
    const bool arrangement2 = g_3DToolsQuadrantArrangement2;
    // Axis across the drawn plane: 0 x, 1 y, 2 z; 3 the rendering; -1 nothing.
    int across = -1;
    // Finds the plane from the field under the mouse. The fields of the lower row swap with the
    // quadrant arrangement; column 2 of row 0 is the third field of the two-row layout.
    if (column == 0 && row == 0)
        across = 2;
    else if (column == 1 && row == 0)
        across = 0;
    else if (column == 0 && row == 1)
        across = arrangement2 ? 3 : 1;
    else if ((column == 1 && row == 1) || (column == 2 && row == 0))
        across = arrangement2 ? 1 : 3;
    if (across < 0)
        return;
    const int size = std::max(d.drawBrushSize, 1);
    // h and o place even and odd brushes: size 3 covers -1 to +1, size 4 covers -2 to +1 and size
    // 1 the voxel alone.
    const int h = size / 2, o = size % 2;
    if (across == 3) {
        // The brush square sits on the rendering pixel under the mouse; each
        // pixel that shows a voxel paints that voxel and takes the cross there.
        const SliceLayout l = sliceLayout();
        const int n = largestDimension(l);
        const VolumeRenderTables& tables = d.renderTables;
        // Pixels can be traced to voxels only with a rendering on display whose tables fit the
        // present cube side.
        if (!volumeRendered || tables.n != n || n <= 0)
            return;
        const QPoint p = picturePixelOfWidgetPoint(QPointF(mousePos), currentScale());
        if (p.x() < 0 || p.y() < 0)
            return;
        // A single plane is shown doubled, so its pixels are halved; otherwise the remainder by n
        // gives the position within the quadrant.
        const int u0 = l.single != SinglePlane::None ? p.x() / 2 : p.x() % n;
        const int v0 = l.single != SinglePlane::None ? p.y() / 2 : p.y() % n;
        bool painted = false;
        for (int u = u0 - h; u <= u0 + h + o - 1; ++u)
            for (int v = v0 - h; v <= v0 + h + o - 1; ++v) {
                int vx = 0, vy = 0, vz = 0;
                // Brush pixels beyond the quadrant are moved to its edge, so a voxel there may be
                // written more than once with the same value.
                if (!tables.voxelAt(std::clamp(u, 0, n - 1), std::clamp(v, 0, n - 1), vx, vy, vz))
                    continue;
                if (vx < 0 || vy < 0 || vz < 0 || vx >= d.ResolutionX || vy >= d.ResolutionY || vz >= d.DimZ)
                    continue;
                // The cross ends on the last voxel painted, that of the highest u and v with a
                // hit.
                d.CrossX = float(vx);
                d.CrossY = float(vy);
                d.CrossZ = float(vz);
                d.VMRData[(size_t(vz) * size_t(d.ResolutionY) + size_t(vy)) * size_t(d.ResolutionX) + size_t(vx)] =
                    value;
                painted = true;
            }
        if (painted)
            d.setModifiedFlag(true);
        return;
    }
    const int centre[3] = {x, y, z};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // With drawIn2D the brush is one voxel deep along the axis across the plane; without it
        // the brush is a cube.
        const bool flat = a == across && d.drawIn2D;
        lo[a] = flat ? centre[a] : centre[a] - h;
        hi[a] = flat ? centre[a] : centre[a] + h + o - 1;
    }
    const int dimX = d.ResolutionX, dimY = d.ResolutionY, dimZ = d.DimZ;
    bool changed = false;
    // The ranges are cut to the volume, so a brush over the edge paints just its inner part, and
    // one wholly outside leaves the document unmodified.
    for (int vz = std::max(lo[2], 0); vz <= std::min(hi[2], dimZ - 1); ++vz)
        for (int vy = std::max(lo[1], 0); vy <= std::min(hi[1], dimY - 1); ++vy)
            for (int vx = std::max(lo[0], 0); vx <= std::min(hi[0], dimX - 1); ++vx) {
                d.VMRData[(size_t(vz) * size_t(dimY) + size_t(vy)) * size_t(dimX) + size_t(vx)] = value;
                changed = true;
            }
    // Painted voxels are unsaved work: closing must ask.
    if (changed)
        d.setModifiedFlag(true);
}

void CerebrixZnView::dragCrossVMR(QMouseEvent* event)
{
    // Callers must have tested the document and its kind. The cross is moved, the brush applied
    // and the picture rebuilt in that order, so the picture shows the painted voxels.
    CerebrixZnDoc& d = *m_doc;
    if (d.VMRData.empty())
        return;
    mousePos = event->position().toPoint();
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    if (!getXYZCoordsFromMousePosVMR(x, y, z, column, row))
        return;
    // Row 1 is the lower row, which has a cross of its own in corresponding-points mode.
    if (row == 1 && d.correspondingPointsMode) {
        d.secondCrossX = float(x);
        d.secondCrossY = float(y);
        d.secondCrossZ = float(z);
    } else {
        d.CrossX = float(x);
        d.CrossY = float(y);
        d.CrossZ = float(z);
    }
    // By default drawing asks for Shift or Ctrl, so a plain drag moves the cross without changing
    // voxels.
    const bool requiresCtrl = QSettings().value(QStringLiteral("VMRMouseDrawingRequiresCtrl"), true).toBool();
    const bool drawModifier = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // Shift erases, as it paints 0 instead of the draw value.
    if (d.drawWithMouse && !d.correspondingPointsMode && (!requiresCtrl || drawModifier))
        drawBrush(x, y, z, column, row, g_ShiftKey ? 0 : d.drawValue);
    if (g_linkCrossAcrossVMRs && !d.correspondingPointsMode) {
        if (CerebrixZn* main = cxznMainWnd()) {
            // The same centre-relative hand-over as for the cross keys, again without a rebuild
            // here.
            main->updateCrossInAllVMRs(int(d.CrossX) - d.ResolutionX / 2, int(d.CrossY) - d.ResolutionY / 2,
                                       int(d.CrossZ) - d.DimZ / 2);
            return;
        }
    }
    render3DVolumeAndRepaint();
}

void CerebrixZnView::mousePressEvent(QMouseEvent* event)
{
    if (!m_doc) {
        QWidget::mousePressEvent(event);
        return;
    }
    CerebrixZnDoc& d = *m_doc;
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (isSliceProject(&d)) {
        // Ctrl with the right button enlarges one slice or goes back.
        if (g_CtrlKey && right) {
            mousePos = event->position().toPoint();
            toggleEnlargedSlice();
            return;
        }
        // Shift suppresses the region rectangle, and an AMR has no time courses to mark regions
        // for.
        if (!g_ShiftKey && (isType(&d, DocumentKind::FMR) || isType(&d, DocumentKind::DMR)))
            startRectangle(event);
        return;
    }
    if (!isType(&d, DocumentKind::VMR))
        return;
    if (g_CtrlKey && right) {
        mousePos = event->position().toPoint();
        toggleEnlargedPlane();
        return;
    }
    // Stored before the menu opens, because menu entries such as the matching point look up the
    // voxel from mousePos.
    mousePos = event->position().toPoint();
    if (right) {
        rightMouseVMR();
        return;
    }
    // Ctrl or Shift with the left button asks for the time course, unless drawing is on; then
    // these modifiers belong to the brush.
    if (left && (g_CtrlKey || g_ShiftKey) && !d.drawWithMouse) {
        showTimeCourse();
        return;
    }
    if (left)
        dragCrossVMR(event);
}

void CerebrixZnView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_doc)
        return;
    if (isType(m_doc, DocumentKind::FMR) || isType(m_doc, DocumentKind::DMR))
        followRectangle(event);
    // Ctrl and Shift hold the report still, so a value can be kept while the mouse moves away.
    if (isType(m_doc, DocumentKind::FMR) && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        reportPixelUnderMouse(event);
        return;
    }
    if (!isType(m_doc, DocumentKind::VMR))
        return;
    if (event->buttons() & Qt::LeftButton) {
        if (m_doc->VMRData.empty())
            return;
        // The cross moves first, so the report that follows reads the voxel after any painting.
        dragCrossVMR(event);
    }
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        reportVoxelUnderMouse(event);
}

void CerebrixZnView::reportVoxelUnderMouse(QMouseEvent* event)
{
    mousePos = event->position().toPoint();
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    if (getXYZCoordsFromMousePosVMR(x, y, z, column, row))
        reportVoxel(x, y, z);
}

void CerebrixZnView::reportVoxel(int x, int y, int z)
{
    // Shared by mouse moves and cross keys; callers must have tested the document.
    const CerebrixZnDoc& d = *m_doc;
    if (x < 0 || y < 0 || z < 0 || x >= d.ResolutionX || y >= d.ResolutionY || z >= d.DimZ)
        return;
    updateBetaPlotForVoxel(x, y, z);
    const size_t index = (size_t(z) * size_t(d.ResolutionY) + size_t(y)) * size_t(d.ResolutionX) + size_t(x);
    // The index is built from the primary dimensions, so the secondary volume is read only when it
    // has the same number of slices.
    const bool secondary = d.ShowSecondaryVMR && d.SecondaryDimZ == d.DimZ && index < d.SecondaryVMRData.size();
    const std::vector<unsigned char>& volume = secondary ? d.SecondaryVMRData : d.VMRData;
    if (index >= volume.size())
        return;
    // The report names the axes in the order z, x, y.
    const QString voxelText = QStringLiteral("  Voxel:  x = %1 y = %2 z = %3  Intensity = %4")
                                  .arg(z)
                                  .arg(x)
                                  .arg(y)
                                  .arg(int(volume[index]));
    const QString maps = mapReportLines(d, x, y, z);
    const VoiList* vois = g_SliceViewHooks.voiList ? g_SliceViewHooks.voiList() : nullptr;
    const QString voi = voiReportText(d.showVOIOverlay, d.voiOverlay, index, vois ? vois->voiNames : QStringList());
    CerebrixZn* main = cxznMainWnd();
    QTabWidget* tabs = main ? main->sideBarTabs() : nullptr;
    // The full page is used only while the info tab is really visible; otherwise the same texts go
    // to the status bar.
    if (tabs && tabs->currentIndex() == 1 && tabs->isVisible() && main->infoPage()) {
        QPalette palette = main->infoPage()->palette();
        palette.setBrush(QPalette::Base, QBrush(Qt::black));
        main->infoPage()->setPalette(palette);
        addOnTopOfHTMLInfoPageReplaceStandard(voxelReportPage(voxelText, maps, voi));
        setStatusBarString(QStringLiteral("Ready."));
        return;
    }
    setStatusBarString(voxelText + maps + voi);
}

void CerebrixZnView::reportPixelUnderMouse(QMouseEvent* event)
{
    const CerebrixZnDoc& d = *m_doc;
    mousePos = event->position().toPoint();
    const float scale = currentScale();
    // These values are divisors below, so zero has to be ruled out first.
    if (scale <= 0.0f || d.ResolutionX <= 0 || d.ResolutionY <= 0 || d.NrOfSlices <= 0)
        return;
    // Picture pixel by truncation; left of or above the picture is no tile.
    const double fx = mousePos.x() / double(scale), fy = mousePos.y() / double(scale);
    // Tested before the cast, since int() would turn -0.5 into pixel 0.
    if (fx < 0.0 || fy < 0.0)
        return;
    const int px = int(fx), py = int(fy);
    // With 64 columns per image, picture pixel 150 is tile 2, pixel 22.
    const int column = px / d.ResolutionX, x = px % d.ResolutionX;
    const int row = py / d.ResolutionY, y = py % d.ResolutionY;
    if (column >= d.LayoutNColumns || row >= d.LayoutNRows)
        return;
    const int image = row * d.LayoutNColumns + column + d.firstDisplaySlice;
    if (image < 0 || image >= d.NrOfImages)
        return;
    // Images run through all slices of one volume before the next: with 25 slices, image 57 is
    // volume 2, slice 7, and is reported as 3 and 8.
    const int volume = image / d.NrOfSlices, slice = image % d.NrOfSlices;
    updateBetaPlotForPixel(slice, x, y);
    QString text = QString::asprintf("  volume: %i  slice: %i  x: %i  y: %i", volume + 1, slice + 1, x, y);
    const size_t plane = size_t(d.ResolutionX) * size_t(d.ResolutionY);
    // The loaded slice is stored as one plane after another, one per volume, so the volume number
    // takes the place of z.
    const size_t index = size_t(volume) * plane + size_t(y) * size_t(d.ResolutionX) + size_t(x);
    std::int16_t value = 0;
    // loadedSTCSlice counts from 1, slice from 0. If reading the file fails, the value is left out
    // and the rest of the report still appears.
    QString why;
    // The slice in memory answers at once; any other slice from its data file.
    if (d.loadedSTCSlice == slice + 1 && volume < d.NrOfVolumes && index < d.sliceTimeCourse.size())
        text += QString::asprintf("  value: %i", int(d.sliceTimeCourse[index]));
    else if (volume < d.NrOfVolumes && readStcSample(d.stcLocation(), d.stcGeometry(), slice, volume, x, y, value, why))
        text += QString::asprintf("  value: %i", int(value));
    const size_t pixel = size_t(y) * size_t(d.ResolutionX) + size_t(x);
    // The first map set is reported, and only if it has data for this slice and pixel.
    if (slice < int(d.sliceMaps.size()) && pixel < d.sliceMaps[size_t(slice)].size()) {
        SliceMapReportInput in;
        in.value = d.sliceMaps[size_t(slice)][pixel];
        in.mapType = d.currentMapType;
        in.df1 = d.currentDF1;
        in.df2 = d.currentDF2;
        in.rfxGLM = d.rfxGLM != 0;
        in.nrOfSubjects = d.glmNrOfSubjects;
        in.rfxTwoGroups = d.rfxTwoGroups;
        text += sliceMapText(in);
    }
    setStatusBarString(text);
}

// ---- Context menu ----

void CerebrixZnView::createVMRContextMenu()
{
    // The menu has no parent widget, so the view must free it. Deleting null is allowed when no
    // earlier menu exists.
    delete contextMenu;
    contextMenu = new QMenu;
    contextMenu->setObjectName(QStringLiteral("sliceViewContextMenu"));
    contextMenu->addAction(tr("Show ROI Time Course"), this, &CerebrixZnView::slotShowROITimeCourse);
    contextMenu->addSeparator();
    contextMenu->addAction(tr("Track Fibers From Cross Position"), this,
                           &CerebrixZnView::slotTrackFibersFromCrossPosition);
    contextMenu->addAction(tr("Track Fibers From VOIs..."), this, &CerebrixZnView::slotTrackFibersFromVOIs);
    // A matching point can be set only while both volumes with their own crosses are on display.
    if (twoRowLayout && m_doc && m_doc->correspondingPointsMode) {
        contextMenu->addSeparator();
        contextMenu->addAction(tr("Set Point For Coregistration..."), this, &CerebrixZnView::slotSpecifyMatchingPoint);
    }
    contextMenu->addSeparator();
    // The setting changes the wording; both texts lead to the same slot.
    const bool besa = QSettings().value(QStringLiteral("UserHasBESA"), false).toBool();
    contextMenu->addAction(besa ? tr("Send Seed Point To BESA...") : tr("Seed Point For Dipole Model..."), this,
                           &CerebrixZnView::slotSendSeedToBESADlg);
}

void CerebrixZnView::rightMouseVMR()
{
    createVMRContextMenu();
    // exec() runs its own event loop, in which an entry can destroy this view. The guarded pointer
    // tells afterwards whether members may be touched, and the menu is reached through a local for
    // the same reason.
    QPointer<CerebrixZnView> self(this);
    QMenu* menu = contextMenu;
    const CommandHold hold(parentWidget());   // an entry's commands hold this view's window
    menu->exec(QCursor::pos(), menu->actions().value(0));
    // An entry may have closed the window and with it this view.
    if (self)
        contextMenu = nullptr;
    // If the destructor already queued this menu for deletion, deleting it here makes Qt drop the
    // queued request.
    delete menu;
}

// The menu is opened from the mouse press. This empty handler accepts the event, whereas the
// QWidget default ignores it and so passes it on to the parent.
void CerebrixZnView::contextMenuEvent(QContextMenuEvent*) {}

void CerebrixZnView::setFocusSelf()
{
    if (QWidget* w = parentWidget()) {
        // Shown first, because a minimised window cannot take the focus.
        w->showNormal();
        w->setFocus(Qt::OtherFocusReason);
    }
}

void CerebrixZnView::slotShowROITimeCourse()
{
    showTimeCourse();
}

void CerebrixZnView::slotTrackFibersFromCrossPosition()
{
    // The tracking code registers itself through the hook; while it is unset the user gets a
    // message.
    if (g_SliceViewHooks.trackFibersFromCrossPosition)
        g_SliceViewHooks.trackFibersFromCrossPosition(this);
    else
        showInfoMessageBox(QString::fromLatin1(kFiberTrackingNotAvailable), this);
}

void CerebrixZnView::slotTrackFibersFromVOIs()
{
    if (g_SliceViewHooks.trackFibersFromVOIs)
        g_SliceViewHooks.trackFibersFromVOIs(this);
    else
        showInfoMessageBox(QString::fromLatin1(kFiberTrackingNotAvailable), this);
}

void CerebrixZnView::slotSpecifyMatchingPoint()
{
    if (!g_SliceViewHooks.specifyMatchingPoint)
        return;
    int x = 0, y = 0, z = 0, column = 0, row = 0;
    // The voxel only proves that the press hit a plane; the hook receives whether it was in the
    // lower row.
    if (getXYZCoordsFromMousePosVMR(x, y, z, column, row))
        g_SliceViewHooks.specifyMatchingPoint(this, row == 1);
}

void CerebrixZnView::slotSendSeedToBESADlg()
{
    // A hook replaces the view's own export when set.
    if (g_SliceViewHooks.sendSeedToBESA)
        g_SliceViewHooks.sendSeedToBESA(this);
    else
        sendSeedFromPressedVoxel(true);
}
