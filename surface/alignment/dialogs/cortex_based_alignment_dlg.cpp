// The frame of the cortex-based alignment dialog: construction, filling from
// the view, page switching and the shared helpers of the pages.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_dialog_state.h"
#include "surface/alignment/alignment_state.h"
#include "surface/maps/surface_map_service.h"
#include "surface/alignment/cortex_alignment_view.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>

CortexBasedAlignmentDlg::CortexBasedAlignmentDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    layout()->setContentsMargins(16, 22, 16, 16);
    layout()->setSpacing(12);
    // Activating the layout applies the new margins and spacing now, so that the minimum size
    // hints read next already include them.
    layout()->activate();
    setMinimumSize(minimumSizeHint());
    resize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    InitialCurvatureSMPListTrWdg->setHeaderLabels(
        {QStringLiteral("Curvature SMP files"), QStringLiteral("Morphed sphere SRF files")});
    CurvatureAveragingListTrWdg->setHeaderLabels(
        {QStringLiteral("Curvature SMP files"), QStringLiteral("Sphere-to-sphere mapping files")});
    for (QTreeWidget* list : {InitialCurvatureSMPListTrWdg, CurvatureAveragingListTrWdg}) {
        list->setAllColumnsShowFocus(true);
        list->setItemsExpandable(false);
        list->setSortingEnabled(false);
        list->setAlternatingRowColors(true);
        list->setRootIsDecorated(false);
        list->setMaximumHeight(32767);
        list->clear();
        // Events of both lists pass through this dialog's eventFilter before the lists see them.
        list->installEventFilter(this);
    }
    // Two independent pairs in one group.
    for (QRadioButton* b : {m_CurvatureFromCurrentMesh, m_CurvatureFromLinkedMesh, CurvatureBlueGoldOp,
                            CurvatureDarkLightGreyOp})
        b->setAutoExclusive(false);
    clickedBlueGoldCurvature();
    connect(tabCbAlignment, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    connect(tabCbAlignment, &QTabWidget::currentChanged, this,
            [this](int i) { pageChanged(tabCbAlignment->widget(i)); });
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(QuitInAlignGroupBtn, &QPushButton::clicked, this, &QDialog::reject);
    connectCurvaturePage();
    connectMakeSpherePage();
    connectSampleSpherePage();
    connectTargetSpherePage();
    connectAlignPairPage();
    connectAlignGroupPage();
    connectOptionsPage();
}

AlignmentState& CortexBasedAlignmentDlg::state()
{
    return alignmentStateOf(openGLView->scene());
}

// Null without a view or without a current mesh; callers have to test it.
SurfaceMesh* CortexBasedAlignmentDlg::mesh()
{
    return openGLView ? openGLView->scene().current() : nullptr;
}

// An empty name clears both the text and the tool tip, which is how a field is reset.
void CortexBasedAlignmentDlg::showFileName(QLineEdit* edit, const QString& fileName)
{
    edit->setText(getFileNameFromFullFileName(fileName));
    edit->setToolTip(fileName);
}

// Needs setView first. Without a view or a mesh it returns at once and leaves the controls as the
// constructor set them. The order matters in places: names are stored before the helpers that read
// them are called.
void CortexBasedAlignmentDlg::initFromView()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    AlignmentState& s = state();
    setCurvatureFromLinked(m->linkedMeshOn);
    if (m->linkedMeshFile && !m->linkedMeshFile->isEmpty())
        showFileName(m_LinkedMeshFileName, *m->linkedMeshFile);
    // These run values are fixed starting points and do not come from the scene, so filling the
    // dialog again discards what was entered.
    m_NrOfToSphereMorphingSteps->setValue(800);
    m_NrOfSphereDistortionCorrectionSteps->setValue(3000);
    ToSphereForceStartDSpBx->setValue(0.01);
    ToSphereForceEndDSpBx->setValue(0.69);
    AlignmentForceDSpBx->setValue(0.5);
    // Surface type 1 starts with weaker distortion correction: for the morph to the sphere 0.001
    // to 0.03 instead of 0.01 to 0.1, for the separate correction run 0.1 to 0.16 instead of 0.2
    // to 0.33.
    const bool extended = m->surfaceType == 1;
    ToSphereCorrectionForceStartDSpBx->setValue(extended ? 0.001 : 0.01);
    ToSphereCorrectionForceEndDSpBx->setValue(extended ? 0.03 : 0.1);
    DistortionCorrectionForceStartDSpBx->setValue(extended ? 0.1 : 0.2);
    DistortionCorrectionForceEndDSpBx->setValue(extended ? 0.16 : 0.33);
    const MorphingParameters& p = openGLView->scene().morphing;
    m_EnableAutoSaving->setChecked(p.saveSteps);
    m_AutoSaveMorphingSteps->setValue(p.saveStepInterval);
    targetPMPFileName = openGLView->targetPMPFileName();
    showFileName(m_TargetCurvaturePMPFile, targetPMPFileName);
    // Blending takes precedence: if both flags are set, the button for source and target together
    // is checked.
    const SurfaceMapService& maps = SurfaceMapService::of(openGLView->scene());
    (maps.blendSphereMapsWithSMPs ? m_ShowSourceAndTargetOnSphere
                                  : maps.showSphereMaps ? m_ShowTargetPMPOnSphere : m_ShowSourceSMPOnSphere)
        ->setChecked(true);
    // The remembered source file is taken over only while its maps are still the ones loaded in
    // the view; otherwise the dialog would name a file that is not on the mesh.
    const QString source = AlignmentDialogState::of(openGLView->scene()).sourceSMPFileName;
    if (!source.isEmpty() && source == openGLView->loadedMapFileName()) {
        sourceSMPFileName = source;
        showFileName(m_SourceCurvatureSMPFile, sourceSMPFileName);
    }
    // Patches already loaded in the view are offered again. setPOIFields also checks the
    // restriction option, so the dialog then opens with the alignment restricted.
    if (!openGLView->patchNames().isEmpty()) {
        poiFileName = openGLView->poiFileName();
        setPOIFields();
    }
    initCurvatureListView();
    (!s.averageShape ? m_AverageCurvatureOption : m_AverageShapeOption)->setChecked(true);
    if (s.averageShape)
        CurvatureAveragingListTrWdg->setHeaderLabels(
            {QStringLiteral("Folded sphere mesh files"), QStringLiteral("Sphere-to-sphere mapping files")});
    // Two fiber groups in the view are taken as the sign that the coordinate circles are on show.
    // Only the box is set, nothing is drawn.
    m_ShowSphericalCoordinateSystem->setChecked(openGLView->fiberGroupCount() == 2);
    AlignToGroupAverageOp->setChecked(true);
    if (s.alignEachToTarget)
        AlignEachSphereToTargetOp->setChecked(true);
    (s.lowResolution ? LowResolutionOp : StandardResolutionOp)->setChecked(true);
}

void CortexBasedAlignmentDlg::pageChanged()
{
    if (!openGLView)
        return;
    // Indexes count from 0 in the tab order of the form, so moving a tab there means changing the
    // branches below.
    const int page = tabCbAlignment->currentIndex();
    // The scene's file is only a first proposal; once a sphere name is set, coming back to the
    // page does not replace it.
    if (page == 2 && cortexSphereFileName.isEmpty()) {
        cortexSphereFileName = openGLView->scene().currentFileName;
        showFileName(m_CortexSphereFile, cortexSphereFileName);
    } else if (page == 3) {
        // The target maps may have changed while another page was in front.
        checkSpinPMP();
    } else if (page == 4) {
        const QString source = AlignmentDialogState::of(openGLView->scene()).sourceSMPFileName;
        if (!source.isEmpty() && source == openGLView->loadedMapFileName()) {
            sourceSMPFileName = source;
            showFileName(m_SourceCurvatureSMPFile, sourceSMPFileName);
        } else {
            // The view now holds other maps, so the old name must not be used as the source any
            // longer.
            sourceSMPFileName.clear();
        }
    }
}

// Fills only the values that belong to the given run; the others keep the defaults of
// MorphRunValues. The auto-save settings apply to all runs.
MorphRunValues CortexBasedAlignmentDlg::runValues(AlignmentRun run)
{
    MorphRunValues v;
    v.saveSteps = m_EnableAutoSaving->isChecked();
    v.saveStepInterval = m_AutoSaveMorphingSteps->value();
    switch (run) {
    case AlignmentRun::MorphToSphere:
        v.iterations = m_NrOfToSphereMorphingSteps->value();
        v.distortionStart = ToSphereCorrectionForceStartDSpBx->value();
        v.distortionEnd = ToSphereCorrectionForceEndDSpBx->value();
        v.sphereForceStart = ToSphereForceStartDSpBx->value();
        v.sphereForceEnd = ToSphereForceEndDSpBx->value();
        break;
    case AlignmentRun::CorrectDistortion:
        v.iterations = m_NrOfSphereDistortionCorrectionSteps->value();
        v.distortionStart = DistortionCorrectionForceStartDSpBx->value();
        v.distortionEnd = DistortionCorrectionForceEndDSpBx->value();
        break;
    case AlignmentRun::SetStdSphereVertices: break;
    case AlignmentRun::Align:
        v.iterations = m_NrOfAlignmentSteps->value();
        v.alignmentForce = AlignmentForceDSpBx->value();
        // -1 means no restriction. An empty patch list gives the same value, because its current
        // index is -1.
        v.maskSelector = RestrictToPOIOption->isChecked() ? POINameCmBx->currentIndex() : -1;
        break;
    }
    return v;
}

QString CortexBasedAlignmentDlg::askSaveName(const QString& title, const QString& filter, const QString& proposal,
                                             const QString& extension, bool announce)
{
    // A bare proposal such as "a.smp" is placed in the current directory; an absolute path is used
    // as it is.
    const QString start =
        QFileInfo(proposal).isAbsolute() ? proposal : combinePathAndFileName(getCurrentDir(), proposal);
    if (announce)
        enteringModalDlg();
    const QString name = chooseSaveFileName(this, title, start, filter);
    // Has to match the enteringModalDlg call above, so it comes before the name is examined and is
    // reached on Cancel as well.
    if (announce)
        leavingModalDlg();
    // Cancel is kept apart from the extension step, so an empty name stays empty and does not turn
    // into a bare extension.
    return name.isEmpty() ? QString() : withRequiredExtension(name, extension);
}

QString CortexBasedAlignmentDlg::askMeshSaveName(const QString& proposal, bool announce)
{
    const QString start =
        QFileInfo(proposal).isAbsolute() ? proposal : combinePathAndFileName(getCurrentDir(), proposal);
    if (announce)
        enteringModalDlg();
    // Set by the chooser and handed on to maySaveMeshAs, which thereby learns whether the user has
    // already been asked about replacing a file.
    bool replaceAsked = false;
    const QString chosen = chooseSaveFileNameUnquestioned(this, QStringLiteral("Save SRF File"), start,
                                                          QStringLiteral("Surface meshes (*.srf)"), replaceAsked);
    if (announce)
        leavingModalDlg();
    // Returns only after leavingModalDlg, so a cancelled chooser does not leave the modal
    // announcement open.
    if (chosen.isEmpty())
        return {};
    // The extension is completed before the scene is asked, so it judges the name that will really
    // be written. A refusal looks like Cancel to the caller: both give an empty string.
    const QString name = withRequiredExtension(chosen, QStringLiteral("srf"));
    return openGLView->scene().maySaveMeshAs(name, replaceAsked) ? name : QString();
}

QString CortexBasedAlignmentDlg::askOpenName(const QString& title, const QString& filter)
{
    return chooseOpenFileName(this, title, getCurrentDir(), filter);
}

// Both buttons are set because the constructor turned off their automatic exclusion; checking one
// does not uncheck the other.
void CortexBasedAlignmentDlg::setCurvatureFromLinked(bool linked)
{
    m_CurvatureFromLinkedMesh->setChecked(linked);
    m_CurvatureFromCurrentMesh->setChecked(!linked);
}

// m_Running is true exactly as long as startMorphing runs. reject and closeEvent test it, so
// events handled during the run cannot close the dialog underneath the engine.
MorphingStatus CortexBasedAlignmentDlg::runMorphing()
{
    m_Running = true;
    const MorphingStatus status = openGLView->startMorphing();
    m_Running = false;
    return status;
}

// Both quit buttons and the Escape key end up here; during a run they have no effect.
void CortexBasedAlignmentDlg::reject()
{
    if (!m_Running)
        QDialog::reject();
}

// Closing the window by its frame arrives here. Ignoring the event keeps the dialog open until the
// run has returned.
void CortexBasedAlignmentDlg::closeEvent(QCloseEvent* event)
{
    if (m_Running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
