// "Autom. Segm.": the options dialog, then the run with the slice view, the
// cut question, the progress dialog beside the workspace and the 3D view.

#include "volumetools/volume_tools_dlg.h"

#include "anatomy/dialogs/automatic_segmentation_dlg.h"
#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/wait_helpers.h"
#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"
#include "surface/scene/morphing_parameters.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/cerebrix_zn_view.h"
#include "volumetools/auto_segmentation_run.h"
#include "volumetools/get_integer_input_dlg.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The run calls back into this object for whatever needs a window. It lives on the stack of
// slotAutomaticSegmentationDlg for one run. Events are processed while the run works, so the tool
// window or the progress dialog may disappear in between; each callback that uses one of them
// tests its pointer first and does nothing, or goes on without it, when it is gone.
class WindowHost : public AutoSegmentationHost
{
public:
    explicit WindowHost(VolumeToolsDlg& tools) : m_tools(&tools) {}

    void redraw(CerebrixZnDoc& doc) override
    {
        if (auto* v = qobject_cast<CerebrixZnView*>(doc.getCerebrixView()))
            v->slotDocumentChangedUpdate();
    }
    void processEvents() override { QApplication::processEvents(); }
    // A wait function set in the static autoSegmentationWait takes the place of MySleep, so the
    // pauses of a run can be replaced from outside without touching the run.
    void sleep(int ms) override
    {
        if (VolumeToolsDlg::autoSegmentationWait)
            VolumeToolsDlg::autoSegmentationWait(ms);
        else
            MySleep(ms);
    }
    void setTitle(const QString& title) override
    {
        if (m_progress)
            m_progress->setWindowTitle(title);
    }
    void showCutLine(int cut) override
    {
        if (m_tools)
            m_tools->slotUpdateCutLineInHistoPlot(cut);
    }
    // Returns the number the user accepted, or nullopt when the dialog ends in any other way. An
    // empty result therefore means "not confirmed" and must not be read as a cut of 0.
    std::optional<int> confirmCut(int estimate) override
    {
        auto dlg = std::make_unique<GetIntegerInputDlg>(m_progress ? m_progress.data() : nullptr, "GetIntegerInputDlg",
                                                        true);
        // Connected before the range and the value are set, so the line in the histogram already
        // follows the estimate as it is put in, not just the user's later changes.
        if (m_tools)
            QObject::connect(dlg->ValueSpinBox, &QSpinBox::valueChanged, m_tools.data(),
                             &VolumeToolsDlg::slotUpdateCutLineInHistoPlot);
        dlg->setWindowTitle(kCerebrixTitle);
        dlg->GetInputLbl->setText(QStringLiteral("Accept or adjust white/grey matter cut value:"));
        // The range has to come before the value, because a spin box clamps what it is given. With
        // Qt's default range of 0 to 99 an estimate of 150 would become 99; with this range 150
        // stays, while 230 becomes 220 and 10 becomes 20.
        dlg->ValueSpinBox->setRange(20, 220);
        dlg->ValueSpinBox->setValue(estimate);
        // The document is busy while it is segmented: it stays until the run ends.
        if (runDialogHoldingNothing(*dlg) != QDialog::Accepted)
            return std::nullopt;
        return dlg->ValueSpinBox->value();
    }
    // Clears the shared pointer and nothing more; the plot window itself is not closed or deleted
    // here.
    void releaseHistogramPlot() override { g_pHistoSmoothedPlot = nullptr; }
    // slotSurfaceModule reports no result, so success is read from the document afterwards: it
    // must have a 3D view, and that view must have a scene.
    bool openSurfaceView(CerebrixZnDoc& doc) override
    {
        if (m_tools)
            m_tools->slotSurfaceModule();
        return doc.Has3DView && sceneOfView(doc.Linked3DView.data());
    }
    bool mayReplaceMeshes(CerebrixZnDoc& doc) override
    {
        SurfaceScene* scene = doc.Has3DView ? sceneOfView(doc.Linked3DView.data()) : nullptr;
        // Without a scene there is nothing to replace, so the answer is yes and no question is
        // put. The answer is kept for reconstructBoundary, which may run several times after one
        // question.
        m_meshesAsked = !scene || mayReplace(*scene, ReplacedContent::Meshes);
        return m_meshesAsked;
    }
    // Asked before the run started (or the run made the 3D window): the
    // meshes each reconstruction replaces are the user's answered ones or the run's own.
    void reconstructBoundary(CerebrixZnDoc& doc, int capacity) override
    {
        SurfaceScene* scene = doc.Has3DView ? sceneOfView(doc.Linked3DView.data()) : nullptr;
        // Declared outside the condition so that the grant lives until reconstructBoundary has
        // returned; inside the if block it would end before the work starts. It stays empty when
        // there is no scene or no yes.
        std::optional<ReplaceGranted> asked;
        if (scene && m_meshesAsked)
            asked.emplace(*scene, ReplacedContent::Meshes);
        doc.reconstructBoundary(capacity);
    }
    void refreshWindow(CerebrixZnDoc& doc) override
    {
        if (auto* view = qobject_cast<CXZNOpenGLView*>(doc.Linked3DView.data()))
            view->refreshWindow();
    }
    // Writes the run's settings into the scene's own morphing parameters before starting, so they
    // replace what was there and remain after the call. Without a 3D scene it returns silently.
    void morph(CerebrixZnDoc& doc, const MeshMorphSettings& s) override
    {
        SurfaceScene* scene = doc.Has3DView ? sceneOfView(doc.Linked3DView.data()) : nullptr;
        if (!scene)
            return;
        MorphingParameters& p = scene->morphing;
        p.nrOfMorphingIterations = s.iterations;
        p.smoothingForce = float(s.smoothingForce);
        p.surfaceFindingForce = float(s.volumeForce);
        p.findIntensity = s.volumeValue;
        p.smoothingMode = s.smoothingMode;
        p.screenUpdatePeriod = s.screenUpdatePeriod;
        p.useMaxVertexMove = s.useMaxVertexMove;
        p.updateCurvatureColors = s.convexConcaveColors;
        (void)startMorphing(*scene, false);
    }
    bool saveMesh(CerebrixZnDoc& doc, const QString& fileName) override { return doc.saveMesh(fileName); }
    void progressStarted(ProgressDialogHandle& progress) override
    {
        // Stored before any early return, since setTitle and confirmCut use the widget even when
        // there is no main window to place it in.
        m_progress = progress.widget();
        CerebrixZn* main = cxznMainWnd();
        if (!m_progress || !main)
            return;
        if (auto* dialog = qobject_cast<QProgressDialog*>(m_progress.data()))
            QObject::connect(dialog, &QProgressDialog::canceled, main, &CerebrixZn::slotStopComputations);
        if (QMdiArea* area = main->workspace()) {
            // Lines up the right edge of the dialog with that of the workspace. With the corner at
            // global x 1900 and a frame 400 wide, the dialog moves to x 1500.
            const QPoint topRight = area->mapToGlobal(QPoint(area->width(), 0));
            const QRect frame = m_progress->frameGeometry();
            m_progress->move(topRight.x() - frame.width(), topRight.y());
        }
    }
    void hideTools() override
    {
        if (m_tools)
            m_tools->hide();
    }
    void showTools() override
    {
        if (m_tools)
            m_tools->show();
    }

private:
    QPointer<VolumeToolsDlg> m_tools;
    QPointer<QWidget> m_progress;
    // Also true when mayReplaceMeshes found no scene and did not need to ask; false until that
    // method has been called.
    bool m_meshesAsked = false;
};

// Takes the values out of the dialog once, so the run works on a copy. Most come from widgets, but
// peakToPeak, relativeCut and verifyCut are plain members of the dialog.
AutoSegmentationOptions optionsOf(const AutomaticSegmentationDlg& dlg)
{
    AutoSegmentationOptions o;
    o.sigmaFilter = dlg.m_ApplySigmaFilter->isChecked();
    o.sigmaPasses = dlg.m_NrOfSigmaFilterApplications->value();
    o.sigmaRange = dlg.m_SigmaFilterRange->value();
    o.fillVentricles = dlg.m_FillVentricles->isChecked();
    o.applyBrainMask = dlg.m_ApplyBrainTalMask->isChecked();
    o.brainMaskFile = dlg.BrainMaskFileEd->text();
    o.acpcSpace = dlg.AssumeACPCSpaceForMaskingOp->isChecked();
    o.talFile = dlg.TalFileEd->text();
    o.findPeaks = dlg.m_FindGMWMIntensityPeaks->isChecked();
    o.peakToPeak = dlg.m_UsePeakToPeakDistance;
    o.relativeCut = dlg.m_RelativeCutPoint;
    o.verifyCut = dlg.m_VerifyCutValue;
    o.disconnectHemis = dlg.m_DisconnectHemis->isChecked();
    o.segmentWM = dlg.m_SegmentWhiteMatter->isChecked();
    o.dilateWM = dlg.m_DilateWhiteMatter->isChecked();
    o.smoothWM = dlg.m_SmoothWhiteMatter->isChecked();
    o.smoothWMPasses = dlg.m_NxSmoothWM->value();
    o.removeBridgesLH = dlg.m_RemoveBridgesLH->isChecked();
    o.removeBridgesRH = dlg.m_RemoveBridgesRH->isChecked();
    o.createWMSRF = dlg.m_CreateWMSRF->isChecked();
    o.createGMSRF = dlg.m_CreateGMSRF->isChecked();
    o.reconstructLH = dlg.m_AutoReconstructLeftHemisphere->isChecked();
    o.reconstructRH = dlg.m_AutoReconstructRightHemisphere->isChecked();
    // The thread count comes from a global setting, not from the dialog.
    o.threads = NrOfWorkerThreads;
    return o;
}

}  // namespace

void VolumeToolsDlg::slotAutomaticSegmentationDlg()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    auto dlg = std::make_unique<AutomaticSegmentationDlg>(this);
    dlg->setObjectName(QStringLiteral("AutomaticSegmentationDlg"));
    dlg->m_Doc = d;
    dlg->init();
    // The second test covers a tool window that was bound to another document while the dialog was
    // open: the options were chosen for d and must not be used then.
    if (!runDialogOver(*dlg, d).accepted() || m_pDoc != d)
        return;
    const AutoSegmentationOptions options = optionsOf(*dlg);
    // Declared before the run that is given it, so it is destroyed after the run.
    WindowHost host(*this);
    AutoSegmentationRun run(host, options);
    (void)run.run(*d);
}
