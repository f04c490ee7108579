/*
 * Runs the settings form for mesh morphing and, once it is accepted, starts the morphing. Values
 * travel from the scene's parameters into the form and back again, but the link to a folded
 * reference mesh and the choice of reference lengths are written to the mesh and the parameters
 * while the dialog is still open. The mode boxes switch each other off and may preset fields. The
 * auto cut slot works on the mesh directly and then refreshes the form, so that the final read of
 * the form agrees with what the cut prepared.
 */
#include "surface/morphing/dialogs/mesh_morphing_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/dialogs/auto_cut_unfold_dlg.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/scene/scene_picking.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/mesh_file_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

// The slots hang on clicked, which only a user's click or click() emits, so setChecked calls in
// this code do not trigger them. Go merely closes the dialog; runMeshMorphingDlg starts the work
// afterwards.
MeshMorphingDlg::MeshMorphingDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MeshMorphingDlgBase(parent, name, modal, flags)
{
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_SmoothingMode, &QCheckBox::clicked, this, &MeshMorphingDlg::slotSmoothingMode);
    connect(m_InflationMode, &QCheckBox::clicked, this, &MeshMorphingDlg::slotInflationMode);
    connect(m_FlatteningMethod1, &QCheckBox::clicked, this, &MeshMorphingDlg::slotUnfoldingMode);
    connect(m_DistortionCorrectionFlag, &QCheckBox::clicked, this, &MeshMorphingDlg::slotDistortionCorrectionMode);
    connect(m_UseAverageLength, &QCheckBox::clicked, this, &MeshMorphingDlg::slotUseAvgLength);
    connect(m_UseReferencedMesh, &QCheckBox::clicked, this, &MeshMorphingDlg::slotUseLinkedMeshLengths);
    connect(m_UseLinkedMeshFile, &QCheckBox::clicked, this, &MeshMorphingDlg::slotUseLinkedMeshVertices);
    connect(BrowseIndirectMeshBtn, &QPushButton::clicked, this, &MeshMorphingDlg::slotBrowseLinkedMeshFile);
    connect(AutoCutBtn, &QPushButton::clicked, this, &MeshMorphingDlg::slotInvokeAutoCutUnfoldDlg);
}

// Looked up in the scene at each call instead of being stored; null without a scene or a current
// mesh, which the slots test for.
SurfaceMesh* MeshMorphingDlg::mesh() const
{
    return m_View.scene ? m_View.scene->current() : nullptr;
}

// Fills the widgets without running any mode slot, so presets such as the 500 inflation iterations
// do not overwrite the given values.
void MeshMorphingDlg::setValues(const MorphingFormValues& v)
{
    m_NrOfFlatteningIterations->setText(v.iterations);
    m_ScreenUpdatePeriod->setText(v.updatePeriod);
    m_MaxVertexMoveCriterion->setText(v.stepCriterion);
    m_UseMaxVertexMove->setChecked(v.useStepCriterion);
    m_ConvexConcaveColors->setChecked(v.curvatureColors);
    m_MorphSmoothTau->setText(v.smoothingForce);
    m_VMRFindSurfTau->setText(v.surfaceFindingForce);
    m_VMRFindSurfValue->setText(v.findIntensity);
    m_VMRFindWithTriLin->setChecked(v.trilinear);
    m_MorphLengthTau->setText(v.distortionForce);
    m_UseAverageLength->setChecked(v.averageLength);
    m_UseReferencedMesh->setChecked(v.referencedMesh);
    m_ConstantSurfaceArea->setChecked(v.constantArea);
    m_FlatteningMethod1->setChecked(v.unfoldingMode);
    m_InflationMode->setChecked(v.inflationMode);
    m_SmoothingMode->setChecked(v.smoothingMode);
    m_DistortionCorrectionFlag->setChecked(v.distortionCorrection);
    m_BorderAdjustRefLength->setText(v.borderControl);
}

// The counterpart of setValues: a field added to one has to be added to the other, or it is lost
// on the way. Numbers stay as typed text.
MorphingFormValues MeshMorphingDlg::values() const
{
    MorphingFormValues v;
    v.iterations = m_NrOfFlatteningIterations->text();
    v.updatePeriod = m_ScreenUpdatePeriod->text();
    v.stepCriterion = m_MaxVertexMoveCriterion->text();
    v.useStepCriterion = m_UseMaxVertexMove->isChecked();
    v.curvatureColors = m_ConvexConcaveColors->isChecked();
    v.smoothingForce = m_MorphSmoothTau->text();
    v.surfaceFindingForce = m_VMRFindSurfTau->text();
    v.findIntensity = m_VMRFindSurfValue->text();
    v.trilinear = m_VMRFindWithTriLin->isChecked();
    v.distortionForce = m_MorphLengthTau->text();
    v.averageLength = m_UseAverageLength->isChecked();
    v.referencedMesh = m_UseReferencedMesh->isChecked();
    v.constantArea = m_ConstantSurfaceArea->isChecked();
    v.unfoldingMode = m_FlatteningMethod1->isChecked();
    v.inflationMode = m_InflationMode->isChecked();
    v.smoothingMode = m_SmoothingMode->isChecked();
    v.distortionCorrection = m_DistortionCorrectionFlag->isChecked();
    v.borderControl = m_BorderAdjustRefLength->text();
    return v;
}

// Only the other modes are cleared. Clicking a ticked mode off therefore leaves all four off.
void MeshMorphingDlg::slotSmoothingMode()
{
    m_FlatteningMethod1->setChecked(false);
    m_InflationMode->setChecked(false);
    m_DistortionCorrectionFlag->setChecked(false);
}

void MeshMorphingDlg::slotUnfoldingMode()
{
    m_SmoothingMode->setChecked(false);
    m_InflationMode->setChecked(false);
    m_DistortionCorrectionFlag->setChecked(false);
}

// Brings the form and the mesh's link flag in line with the outcome of a link attempt; an empty
// name means that there is no link.
void MeshMorphingDlg::showLinkResult(const QString& name)
{
    const bool linked = !name.isEmpty();
    {
        // The signals of both widgets are blocked so that showing the result can not be taken for
        // a user's request to link.
        const QSignalBlocker a(m_UseLinkedMeshFile), b(m_LinkedMeshFileName);
        m_UseLinkedMeshFile->setChecked(linked);
        m_LinkedMeshFileName->setText(name);
    }
    m_ConstantSurfaceArea->setEnabled(linked);
    if (linked)
        m_ConstantSurfaceArea->setChecked(true);
    m_DistortionCorrectionFlag->setEnabled(linked);
    if (SurfaceMesh* m = mesh())
        m->linkedMeshOn = linked;
    // These boxes and the file name above have to be set before the call below, which returns at
    // once unless the referenced mesh box is ticked and which reads the name from the field.
    m_UseReferencedMesh->setChecked(linked);
    m_UseAverageLength->setChecked(!linked);
    slotUseLinkedMeshLengths();
}

// Inflation presets its fields and makes sure that a folded mesh is linked, because the reference
// lengths come from there. An existing link is kept; otherwise the mesh's own file is linked, or a
// copy that the user saves.
void MeshMorphingDlg::slotInflationMode()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    m_FlatteningMethod1->setChecked(false);
    m_SmoothingMode->setChecked(false);
    m_DistortionCorrectionFlag->setChecked(false);
    // The box was just unticked: the other modes are off, but neither the fields nor the link
    // change.
    if (!m_InflationMode->isChecked())
        return;
    m_MorphSmoothTau->setText(QStringLiteral("0.8"));
    m_NrOfFlatteningIterations->setText(QStringLiteral("500"));
    m_ScreenUpdatePeriod->setText(QStringLiteral("30"));
    if (m_UseLinkedMeshFile->isChecked())
        return;
    SurfaceScene& scene = *m_View.scene;
    // A mesh without a file of its own ("untitled.srf" of a new mesh) links
    // to a copy saved under a name the user gives, not to some file of its
    // name; the mesh keeps its own name.
    const bool ownFile = !scene.currentFileName.isEmpty() && scene.currentFileName == m->fileName &&
                         QFileInfo(m->fileName).fileName() != QLatin1String("untitled.srf") &&
                         QFileInfo(m->fileName).isFile();
    const QString folded = ownFile ? scene.currentFileName : saveFoldedMeshCopyForLink(scene, this);
    // No copy was saved, so the form falls back to its unlinked state; the inflation mode itself
    // stays ticked.
    if (folded.isEmpty()) {
        showLinkResult(QString());
        return;
    }
    // An empty result means that the vertices could not be read. The mesh's stored file name is
    // then left alone and the form shows no link.
    const QString name = readLinkedMeshVertices(folded, *m, false);
    if (!name.isEmpty())
        m->linkedMeshFile = name;
    showLinkResult(name);
}

// The other modes are cleared even without a mesh; the presets need one because the force depends
// on its surface type.
void MeshMorphingDlg::slotDistortionCorrectionMode()
{
    m_SmoothingMode->setChecked(false);
    m_InflationMode->setChecked(false);
    m_FlatteningMethod1->setChecked(false);
    SurfaceMesh* m = mesh();
    if (!m || !m_DistortionCorrectionFlag->isChecked())
        return;
    m_UseMaxVertexMove->setChecked(false);
    m_MorphSmoothTau->setText(QStringLiteral("0.8"));
    m_ConstantSurfaceArea->setChecked(true);
    // A mesh of type 1 gets the weaker force 0.18, any other type 0.35.
    m_MorphLengthTau->setText(m->surfaceType == 1 ? QStringLiteral("0.18") : QStringLiteral("0.35"));
    m_BorderAdjustRefLength->setText(QStringLiteral("1.0"));
    m_NrOfFlatteningIterations->setText(QStringLiteral("2000"));
    m_ScreenUpdatePeriod->setText(QStringLiteral("50"));
}

// Writes to the scene's parameters at the click, not when the dialog is accepted. Choosing the
// average also drops the reference distances held by the mesh; unticking only clears the average
// flag and selects no other source.
void MeshMorphingDlg::slotUseAvgLength()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    MorphingParameters& p = m_View.scene->morphing;
    if (m_UseAverageLength->isChecked()) {
        m_UseReferencedMesh->setChecked(false);
        p.useAverageLength = true;
        p.useReferencedMeshLengths = false;
        m->referenceDistances.reset();
    } else {
        p.useAverageLength = false;
    }
}

// Tries to take the reference lengths from the linked file. When that fails or there is no mesh,
// both the boxes and the parameters return to the average length, so one source is always selected
// after a failed attempt.
void MeshMorphingDlg::slotUseLinkedMeshLengths()
{
    if (!m_UseReferencedMesh->isChecked() || !m_View.scene)
        return;
    MorphingParameters& p = m_View.scene->morphing;
    SurfaceMesh* m = mesh();
    if (m && linkReferenceLengths(p, *m, m_LinkedMeshFileName->text(), false)) {
        m_UseAverageLength->setChecked(false);
        return;
    }
    if (!m)
        showWarningMessageBox(QStringLiteral("No linked mesh file !"), this);
    m_UseReferencedMesh->setChecked(false);
    m_UseAverageLength->setChecked(true);
    p.useAverageLength = true;
    p.useReferencedMeshLengths = false;
}

// Unticking frees the linked arrays and disables the two options that need a link; ticking asks
// for a file.
void MeshMorphingDlg::slotUseLinkedMeshVertices()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    if (!m_UseLinkedMeshFile->isChecked()) {
        m->releaseLinkedArrays();
        m_LinkedMeshFileName->clear();
        m_ConstantSurfaceArea->setEnabled(false);
        m_DistortionCorrectionFlag->setEnabled(false);
    } else {
        slotBrowseLinkedMeshFile();
    }
    // The box is read again because the file dialog may have changed it. Ticking it on an unlinked
    // mesh and then cancelling the choice unticks it, and the flag stays false.
    m->linkedMeshOn = m_UseLinkedMeshFile->isChecked();
}

void MeshMorphingDlg::slotBrowseLinkedMeshFile()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Select SRF File"), getCurrentDir(),
                                            QStringLiteral("Surface meshes (*.srf)"));
    if (file.isEmpty()) {
        // Nothing chosen: the box shows the link as it is.
        const QSignalBlocker block(m_UseLinkedMeshFile);
        m_UseLinkedMeshFile->setChecked(m->linkedMeshOn);
        return;
    }
    // Changes the working directory of the whole process, so relative paths resolve against the
    // chosen folder from now on.
    QDir::setCurrent(QFileInfo(file).absolutePath());
    const QString name = readLinkedMeshVertices(file, *m, false);
    if (!name.isEmpty())
        m->linkedMeshFile = name;
    showLinkResult(name);
}

// Runs the options dialog, then the chosen steps in a fixed order: cut, define regions and prepare
// the parameters, project onto the plane. The cut settings are a local copy that the steps share
// and that is written back near the end.
void MeshMorphingDlg::slotInvokeAutoCutUnfoldDlg()
{
    SurfaceMesh* m = mesh();
    if (!m || !m_View.edit)
        return;
    SurfaceScene& scene = *m_View.scene;
    MorphingParameters& p = scene.morphing;
    AutoCutUnfoldDlg dlg(this, "AutoCutUnfoldDlg", true);
    dlg.m_AutoCut->setChecked(true);
    dlg.m_ProjectOnPlane->setChecked(true);
    dlg.m_PrepareUnfolding->setChecked(true);
    dlg.AutomaticUnfoldingOp->setChecked(true);
    dlg.m_CalcarineCut->setChecked(p.useCalcarineCut);
    dlg.setCalcarineVertices(m_View.edit->pickHistory);
    dlg.setVertexCount(m->nrOfVertices);
    // The nested dialog runs its own event loop, in which the view can go away. The mesh pointer
    // and scene references taken above may be used again only after this test.
    if (!runDialogOver(dlg, this).accepted() || dialogLetGoOfView(&dlg))
        return;
    m_View.edit->pickHistory = dlg.calcarineVertices();
    // Lets pending events such as repaints run before the long computation blocks the interface.
    QApplication::processEvents();
    if (!m->linkedMeshOn) {
        showWarningMessageBox(
            QStringLiteral("ERROR: No mesh linked\n\nEstablish a link from the inflated cortex mesh to the folded version."),
            this);
        return;
    }
    showBusyCursor();
    // Both parameters have to be current before the next call, which takes them along into the cut
    // settings.
    p.leftHemisphere = scene.isSurfLeftHemisphere();
    p.useCalcarineCut = dlg.m_CalcarineCut->isChecked();
    CutSettings cut = cutSettingsOf(scene.render, *m_View.edit, p);
    if (dlg.m_AutoCut->isChecked()) {
        scene.releaseVertexTriangles();
        const bool cutDone = autoCutInflatedCortexMesh(scene, cut);   // a failure said why, the mesh kept
        // The flag is copied back because the cut receives the settings by name and can change
        // them; the parameters follow whatever it left there.
        p.useCalcarineCut = cut.useCalcarine;
        scene.updateCurrentMesh();
        // Preparation and projection are skipped after a failed cut, and the cut settings are not
        // written back. The busy cursor has to be hidden on this path too.
        if (!cutDone) {
            hideBusyCursor();
            return;
        }
    }
    if (dlg.m_PrepareUnfolding->isChecked()) {
        if (dlg.AutomaticUnfoldingOp->isChecked())
            autoDefineUnfoldingRegions(scene, cut);
        // The order matters: colours are computed from the curvature, smoothed twice, and only
        // then copied, so the undo colours hold the smoothed state.
        computeConvexConcaveColors(*m);
        smoothCurvatureColors(*m);
        smoothCurvatureColors(*m);
        m->colorCodesUndo = m->colorCodes;
        prepareUnfoldingMode(p, cut, m);
        // The form has to show the prepared parameters, since accepting it later stores its texts
        // over them. The two forces pass through text with the precision argument 2.
        m_NrOfFlatteningIterations->setText(strfromint(p.nrOfMorphingIterations));
        m_UseMaxVertexMove->setChecked(p.useMaxVertexMove);
        m_MorphSmoothTau->setText(strfromfloat(p.smoothingForce, 2));
        m_VMRFindSurfTau->setText(strfromfloat(p.surfaceFindingForce, 2));
        m_ScreenUpdatePeriod->setText(strfromint(p.screenUpdatePeriod));
        m_ConvexConcaveColors->setChecked(p.updateCurvatureColors);
        m_InflationMode->setChecked(p.inflationMode);
        m_SmoothingMode->setChecked(p.smoothingMode);
        m_DistortionCorrectionFlag->setChecked(p.distortionCorrection);
        m_ConstantSurfaceArea->setChecked(p.keepSurfaceAreaConstant);
        m_FlatteningMethod1->setChecked(p.unfoldingMode);
        scene.render.showUnfoldingVectors = true;
    }
    // Hands the settings, as the steps above left them, back to the render and edit state.
    takeCutSettings(cut, scene.render, *m_View.edit);
    if (dlg.m_ProjectOnPlane->isChecked())
        projectMeshOnXYPlane(*m);  // the normals stay those of the inflated mesh: they pick the side of the push
    hideBusyCursor();
    SceneRenderState& r = scene.render;
    // Ends the selection, cutting and filling modes before the tool box is told to refresh.
    r.polygonSelectionMode = r.meshSelectionMode = r.cutMeshMode = r.fillColorMode = false;
    if (m_View.meshToolBoxChanged)
        m_View.meshToolBoxChanged();
    scene.updateCurrentMesh();
}

// Returns true only when the dialog was accepted and startMorphing succeeded; false also covers a
// missing mesh, a cancelled dialog and a view that closed meanwhile.
bool runMeshMorphingDlg(const MorphingDialogView& view, QWidget* parent)
{
    SurfaceScene* scene = view.scene;
    SurfaceMesh* m = scene ? scene->current() : nullptr;
    if (!m)
        return false;
    MorphingParameters& p = scene->morphing;
    MeshMorphingDlg dlg(parent, "MeshMorphingDlg", true);
    dlg.setValues(morphingFormValuesOf(p));
    // Linked vertices correspond to the mesh's own one by one, so a link with another vertex count
    // is dropped before the form is filled from it.
    if (m->linkedMeshOn && m->linkedNrOfVertices != m->nrOfVertices) {
        m->dropLink(0);
        m->linkedMeshFile = QString();
    }
    const bool linked = m->linkedMeshOn;
    dlg.m_UseLinkedMeshFile->setChecked(linked);
    dlg.m_LinkedMeshFileName->setText(linked ? m->linkedMeshFile.value_or(QString()) : QString());
    // Keeping the area constant needs the linked mesh, so the stored parameter is overruled in the
    // form when there is none.
    if (!linked)
        dlg.m_ConstantSurfaceArea->setChecked(false);
    dlg.m_ConstantSurfaceArea->setEnabled(linked);
    dlg.m_DistortionCorrectionFlag->setEnabled(linked);
    dlg.setView(view);
    const DialogRun run = runDialogOver(dlg, viewOfScene(*scene));
    const int result = run.result;
    // Must come before any further use of the mesh, scene or parameters, since they may be gone
    // with the view.
    if (run.holderGone || dialogLetGoOfView(&dlg))
        return false;   // the mesh went with its view
    // Done for a cancelled dialog as well, because linking changes the mesh while the dialog is
    // open and the name has to match that link.
    if (m->linkedMeshOn) {
        m->linkedMeshFile = dlg.m_LinkedMeshFileName->text();
    } else {
        m->linkedMeshFile = QString();
        p.keepSurfaceAreaConstant = false;
    }
    if (result != QDialog::Accepted)
        return false;
    storeMorphingFormValues(dlg.values(), m->surfaceType, p);
    // A ticked box alone is not enough: without linked coordinates the link is off, and the area
    // option, which the form may just have stored as on, is cleared again.
    m->linkedMeshOn = dlg.m_UseLinkedMeshFile->isChecked() && !m->linkedX.empty();
    if (m->linkedMeshOn)
        m->linkedMeshFile = dlg.m_LinkedMeshFileName->text();
    else
        p.keepSurfaceAreaConstant = false;
    scene->updateCurrentMesh();
    if (view.meshToolBoxChanged)
        view.meshToolBoxChanged();
    // The current mesh is checked once more after the updates; when there is none, startMorphing
    // is not called.
    return scene->currentMesh >= 0 && startMorphing(*scene, true);
}
