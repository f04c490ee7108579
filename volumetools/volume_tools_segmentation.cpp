// The "Segmentation" tab: each button turns the box, range and mark value
// into one document operation; reloads from the file, drawing with the
// mouse, the segmentation options with their Canny and bridge-removal
// requests, and the cut line in the smoothed histogram plot.

#include "volumetools/volume_tools_dlg.h"

#include "anatomy/dialogs/segmentation_options_dlg.h"
#include "anatomy/topology/bridge_removal.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"
#include "plots/render_area.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <algorithm>
#include <memory>

namespace {

// Limits a grey value to one byte's range: -5 becomes 0, 300 becomes 255 and 100 stays. The slots
// below pass mark values and intensity bounds through it before handing them to the document.
int markValue(int v)
{
    return std::clamp(v, 0, 255);
}

}  // namespace

// Splits the plot's axis at v by writing the first two entries of its first interval set. With v =
// 120 the first interval runs from -120 to 120, and the second starts at 121 with its end stored
// as 0. Both intervals are rewritten on each call, so no earlier cut line survives. The plot is
// not redrawn here; the caller does that.
void setCutLineIntervals(Plot2DData& plot, int v)
{
    SegmentIntervals& s = plot.segmentIntervals[0];
    s.NrOfSegIntervals = 2;
    s.segIntervalStart[0] = -v;
    s.segIntervalEnd[0] = v;
    s.segIntervalStart[1] = v + 1;
    s.segIntervalEnd[1] = 0;
    plot.showSegmentationInfos = true;
    plot.segmentationInfosAvailable = true;
    plot.xAxisZeroAtFirstInterval = false;
    plot.xAxisZeroIndex = 0;
}

int VolumeToolsDlg::boxMinX() const { return m_MinXValue->value(); }
int VolumeToolsDlg::boxMaxX() const { return m_MaxXValue->value(); }
int VolumeToolsDlg::boxMinY() const { return m_MinYValue->value(); }
int VolumeToolsDlg::boxMaxY() const { return m_MaxYValue->value(); }
int VolumeToolsDlg::boxMinZ() const { return m_MinZValue->value(); }
int VolumeToolsDlg::boxMaxZ() const { return m_MaxZValue->value(); }

// Reads the six box fields and fits them to the document's volume. The entries of v come in pairs,
// minimum then maximum, for X, Y and Z, and the operations below rely on that order. Without a
// document the box is returned as constructed.
ToolsBox VolumeToolsDlg::toolsBox(bool insideDimension) const
{
    ToolsBox b;
    if (!m_pDoc)
        return b;
    const int dims[3] = {m_pDoc->dimX(), m_pDoc->dimY(), m_pDoc->DimZ};
    const int values[6] = {boxMinX(), boxMaxX(), boxMinY(), boxMaxY(), boxMinZ(), boxMaxZ()};
    for (int i = 0; i < 6; ++i) {
        // i / 2 picks the axis, so entries 2 and 3 are both held against the Y dimension. For a
        // dimension of 256 a typed 300 becomes 256, or 255 with insideDimension, which is the last
        // valid voxel index.
        const int d = dims[i / 2] - (insideDimension ? 1 : 0);
        // The lower limit is applied last, so a dimension of 0 with insideDimension gives 0 and
        // not -1.
        b.v[i] = std::max(0, std::min(values[i], d));
    }
    return b;
}

// Shared frame of the segmentation buttons: it does nothing without a document, otherwise runs op
// under the busy cursor with the fitted box and then refreshes the slice view, if there is one. op
// is finished before this returns, so a caller may capture its locals by reference.
void VolumeToolsDlg::runSegmentationOperation(const std::function<void(CerebrixZnDoc&, const ToolsBox&)>& op,
                                              bool insideDimension)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    showBusyCursor();
    op(*d, toolsBox(insideDimension));
    hideBusyCursor();
    if (CerebrixZnView* v = view())
        v->slotDocumentChangedUpdate();
}

void VolumeToolsDlg::slotGrowRegion()
{
    // The fields are read before the operation starts and captured by value, so the whole run
    // works with one fixed set of numbers.
    const int mark = markValue(m_NewMarkValue->value());
    const int lo = markValue(m_MinIntensityValue->value()), hi = markValue(m_MaxIntensityValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox& b) {
        d.growRegion(mark, lo, hi, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5], nullptr, 1, 225);
    });
}

void VolumeToolsDlg::slotExpandSegmentation()
{
    const int mark = markValue(m_NewMarkValue->value());
    const int lo = markValue(m_MinIntensityValue->value()), hi = markValue(m_MaxIntensityValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox& b) {
        d.expandSegmentation(mark, lo, hi, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotMarkVoxelsInIntensityRange()
{
    const int mark = markValue(m_NewMarkValue->value());
    const int lo = markValue(m_MinIntensityValue->value()), hi = markValue(m_MaxIntensityValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox& b) {
        d.markVoxelsInIntensityRange(mark, lo, hi, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotMarkVoxelsInBoundingBox()
{
    const int mark = markValue(m_NewMarkValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox& b) {
        d.markVoxelsInBoundingBox(mark, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotDilateBorder()
{
    // The grey values are constants here, so the mark and intensity fields have no influence; only
    // the box limits the work. The same holds for the border smoothing and the reconstruction
    // step.
    runSegmentationOperation([](CerebrixZnDoc& d, const ToolsBox& b) {
        d.dilateBorder(235, 100, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotSmoothBorder()
{
    runSegmentationOperation([](CerebrixZnDoc& d, const ToolsBox& b) {
        d.smoothBorder(235, 100, 240, 0.55f, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotSmoothGaussian()
{
    const int fwhm = m_FWHM->value(), range = m_SigmaFilterRangeValue->value();
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox& b) {
        d.smoothGaussianVMR(false, fwhm, range, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotSigmaFilter()
{
    const int fwhm = m_FWHM->value(), range = m_SigmaFilterRangeValue->value();
    // Same document call as the Gaussian smoothing, with the first argument true to select the
    // sigma filter. It also asks for the box inside the dimension, so the upper bounds end at the
    // last voxel index.
    runSegmentationOperation(
        [=](CerebrixZnDoc& d, const ToolsBox& b) {
            d.smoothGaussianVMR(true, fwhm, range, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
        },
        true);
}

void VolumeToolsDlg::slotPrepareForReconstruction()
{
    runSegmentationOperation([](CerebrixZnDoc& d, const ToolsBox& b) {
        d.prepareBorderReconstruction(240, 100, 255, b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
    });
}

void VolumeToolsDlg::slotReloadVMR()
{
    // The box is ignored because the whole file is read again. The result is dropped: the view is
    // refreshed whether or not the reading worked.
    runSegmentationOperation([](CerebrixZnDoc& d, const ToolsBox&) { (void)d.readVMR(d.FileName, true, false); });
}

void VolumeToolsDlg::slotReloadMarkedSegment()
{
    const int mark = markValue(m_NewMarkValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox&) { d.reloadMarkedSegment(d.FileName, mark); });
}

void VolumeToolsDlg::slotReloadNonMarkedSegment()
{
    const int mark = markValue(m_NewMarkValue->value());
    runSegmentationOperation([=](CerebrixZnDoc& d, const ToolsBox&) { d.reloadNonMarkedSegment(d.FileName, mark); });
}

void VolumeToolsDlg::slotChangeMinIntensityValue()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeMaxIntensityValue()
{
    applyByRule();
}

void VolumeToolsDlg::slotChangeNewMarkValue()
{
    applyByRule();
}

void VolumeToolsDlg::slotDrawWithMouse()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // With immediate application switched on, applySettings takes over completely. Otherwise only
    // the four drawing values are copied to the document, and other changes in the window stay
    // pending.
    if (applyImmediately()) {
        applySettings(false);
        return;
    }
    d->drawWithMouse = m_DrawWithMouse->isChecked();
    d->drawBrushSize = m_MousePenWidth->value();
    d->drawValue = static_cast<unsigned char>(m_NewMarkValue->value());
    d->drawIn2D = DrawWithMouse2DOp->isChecked();
}

void VolumeToolsDlg::slotDrawWithMouseIn2D()
{
    // Both buttons are set before the common slot runs, because that slot reads only the 2D button
    // to choose between the two modes.
    DrawWithMouse2DOp->setChecked(true);
    DrawWithMouse3DOp->setChecked(false);
    slotDrawWithMouse();
}

void VolumeToolsDlg::slotDrawWithMouseIn3D()
{
    DrawWithMouse3DOp->setChecked(true);
    DrawWithMouse2DOp->setChecked(false);
    slotDrawWithMouse();
}

void VolumeToolsDlg::slotSegmentationOptionsDlg()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // Held by pointer so that the dialog can be destroyed before the long operations further down
    // start, rather than at the end of the slot.
    auto dlg = std::make_unique<SegmentationOptionsDlg>(this, "SegmentationOptionsDlg", true);
    dlg->m_Doc = d;
    dlg->m_VolumeToolsDlg = this;
    dlg->m_MarkValue = markValue(m_NewMarkValue->value());
    // Taken with upper bounds one below the dimensions, for the dialog and for the Canny run after
    // it.
    const ToolsBox box = toolsBox(true);
    std::copy(std::begin(box.v), std::end(box.v), dlg->m_Box);
    dlg->m_SmoothLagsNormal->setChecked(d->mapSmoothingLagMode == 1);
    dlg->m_SmoothLagsCircular->setChecked(d->mapSmoothingLagMode == 2);
    // The button is the negation of the document's flag, both here and when it is read back:
    // keeping significance means the R values are not smoothed.
    dlg->m_SmoothRValuesInCCMaps->setChecked(!d->mapSmoothingKeepSignificance);
    dlg->m_FullSegmentationResultAsForeground->setChecked(d->SecondaryBlendMode == 1);
    dlg->m_SegmentationBorderAsForeground->setChecked(d->SecondaryBlendMode == 2);
    dlg->m_IncludeEdgeThinning->setChecked(true);
    dlg->EdgeFilterFWHMSpBx->setValue(3);
    const DialogRun run = runDialogOver(*dlg, d);
    // The choices belong to the document the dialog was opened for. They are dropped when the
    // holder is gone or this window has been bound to another document in the meantime.
    if (run.holderGone || m_pDoc != d)
        return;
    const int result = run.result;
    if (result == QDialog::Accepted) {
        // Border is tested first, so it wins if both buttons are checked; with neither checked the
        // mode is 0. The lag mode below works the same way, with circular before normal.
        d->SecondaryBlendMode = dlg->m_SegmentationBorderAsForeground->isChecked()       ? 2
                                : dlg->m_FullSegmentationResultAsForeground->isChecked() ? 1
                                                                                         : 0;
        d->mapSmoothingLagMode = dlg->m_SmoothLagsCircular->isChecked() ? 2 : dlg->m_SmoothLagsNormal->isChecked() ? 1 : 0;
        d->mapSmoothingKeepSignificance = !dlg->m_SmoothRValuesInCCMaps->isChecked();
        if (dlg->m_ApplySubSpaceSelection) {
            if (dlg->m_TALSpace->isChecked())
                setBoxToTALSpace();
            else if (dlg->m_FullSpace->isChecked())
                setBoxToFullSpace();
            else if (dlg->m_HemiSeparation->isChecked())
                setBoxToHemiSeparationWall();
        }
        // Everything still needed is copied out first, since the reset below destroys the dialog
        // and its widgets.
        const int fwhm = dlg->EdgeFilterFWHMSpBx->value();
        const bool thinning = dlg->m_IncludeEdgeThinning->isChecked();
        const bool canny = dlg->m_ApplyCannyFilter;
        dlg.reset();
        if (!canny)
            return;
        slotSwitchToMiniDialog();
        processPendingEvents();
        // Processing events can unbind the document, so m_pDoc is tested again and the local d is
        // no longer used from here on.
        if (!m_pDoc)
            return;
        // The box handed in by the helper is ignored in favour of the one read earlier, whose
        // bounds stay inside the volume.
        runSegmentationOperation([&](CerebrixZnDoc& doc, const ToolsBox&) {
            doc.applyCannyFilterVMR(fwhm, thinning, box.v[0], box.v[1], box.v[2], box.v[3], box.v[4], box.v[5], 1,
                                    nullptr);
        });
        return;
    }
    // Reached only when the dialog did not end with Accepted. Bridge removal is requested through
    // its own flag, so a plain cancel passes through here and starts nothing.
    const bool bridges = dlg->m_StartBridgeRemoval;
    const int grey = dlg->m_GreyMatterValue, white = dlg->m_WhiteMatterValue, threshold = dlg->m_ThresholdValue;
    const QString presegmented = dlg->m_PresegmentedFileName, source = dlg->m_SourceFileName;
    dlg.reset();
    repaint();
    processPendingEvents();
    if (bridges && m_pDoc)
        (void)launchBridgeRemoval(*m_pDoc, grey, white, threshold, presegmented, source, true, false, nullptr, 100);
}

void VolumeToolsDlg::slotUpdateCutLineInHistoPlot(int v)
{
    Plot2DDlg* plot = g_pHistoSmoothedPlot;
    if (!plot)
        return;
    // The intervals are changed first and the redraw is requested afterwards, for the plot and
    // also for its render area when that exists.
    setCutLineIntervals(*plot, v);
    plot->update();
    if (plot->renderArea)
        plot->renderArea->update();
}
