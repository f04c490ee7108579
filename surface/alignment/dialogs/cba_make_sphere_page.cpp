// The "Make Sphere" page: the mesh morphed to a sphere and its distortion corrected.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_rules.h"
#include "surface/alignment/cortex_alignment_view.h"

void CortexBasedAlignmentDlg::connectMakeSpherePage()
{
    connect(MorphToSphereBtn, &QPushButton::clicked, this, &CortexBasedAlignmentDlg::clickedMorphToSphere);
    connect(CorrectDistortionBtn, &QPushButton::clicked, this, &CortexBasedAlignmentDlg::clickedDistortionCorrection);
}

void CortexBasedAlignmentDlg::clickedMorphToSphere()
{
    if (!mesh())
        return;
    SurfaceScene& scene = openGLView->scene();
    if (m_LinkedMeshFileName->text().isEmpty()) {
        // A mesh that was never read or saved links to a copy of itself saved
        // under a name the user gives; the mesh keeps its own name.
        QString folded = scene.currentFileName;
        if (!meshHasOwnFile(folded)) {
            bool replaceAsked = false;
            const QString chosen = chooseSaveFileNameUnquestioned(
                this, QStringLiteral("Save Folded Mesh (the sphere links to it)"),
                foldedCopyProposal(getCurrentDir(), *mesh()), QStringLiteral("Surface meshes (*.srf)"), replaceAsked);
            if (chosen.isEmpty())
                return;
            folded = withRequiredExtension(chosen, QStringLiteral("srf"));
            if (!scene.maySaveMeshAs(folded, replaceAsked) || !openGLView->saveMesh(folded, false))
                return;
        }
        const QString name = openGLView->loadLinkedMeshFromFile(folded);
        SurfaceMesh* m = mesh();
        if (name.isEmpty()) {
            m->linkedMeshOn = false;
            setCurvatureFromLinked(false);
            return;
        }
        m->linkedMeshOn = true;
        setCurvatureFromLinked(true);
        m->linkedMeshFile = name;
        showFileName(m_LinkedMeshFileName, name);
        useLinkedMeshLengths();
    }
    MorphingParameters& p = scene.morphing;
    p.sphereMode = true;
    p.sphereProjection = false;
    p.alignmentMode = false;
    MorphRunValues v = runValues(AlignmentRun::MorphToSphere);
    v.sphereRadius = openGLView->computePotentialSphereRadius();
    if (!(v.sphereRadius > 0))
        return;
    writeRunParameters(AlignmentRun::MorphToSphere, v, p);
    openGLView->redraw();
    openGLView->updateMeshToolBox();
    // A run refused (the mesh can not become a sphere) has said why and left the mesh where it is.
    if (runMorphing() != MorphingStatus::Failed)
        openGLView->centerMorphedHemisphere();
}

void CortexBasedAlignmentDlg::clickedDistortionCorrection()
{
    SurfaceMesh* m = mesh();
    if (!m)
        return;
    if (m_LinkedMeshFileName->text().isEmpty() || !m->linkedMeshFile || m->linkedMeshFile->isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: No linked mesh available. Select the folded version of the "
                                          "spherical mesh in the \"Curvature\" tab."),
                           this);
        return;
    }
    const QString linked = *m->linkedMeshFile;
    if (openGLView->loadLinkedMeshFromFile(linked).isEmpty()) {
        if ((m = mesh()))
            m->linkedMeshOn = false;
        setCurvatureFromLinked(false);
        showInfoMessageBox(QStringLiteral("ERROR: Could not load linked mesh file: %1").arg(linked), this);
        return;
    }
    useLinkedMeshLengths();
    MorphingParameters& p = openGLView->scene().morphing;
    p.sphereMode = false;
    p.sphereProjection = true;
    p.alignmentMode = false;
    MorphRunValues v = runValues(AlignmentRun::CorrectDistortion);
    v.sphereRadius = openGLView->computePotentialSphereRadius();
    openGLView->centerMorphedHemisphere();
    if (!(v.sphereRadius > 0))
        return;
    writeRunParameters(AlignmentRun::CorrectDistortion, v, p);
    openGLView->redraw();
    openGLView->updateMeshToolBox();
    if (!mesh())
        return;
    const MorphingStatus status = runMorphing();
    if (status == MorphingStatus::Completed || status == MorphingStatus::Converged)
        openGLView->smoothCorrectedSphere(60, 0.8f, 20);
    openGLView->centerMorphedHemisphere();
    p.distortionPause = false;
    openGLView->redraw();
    // A correction that failed has said so and left the sphere as it was: nothing to save.
    if (status == MorphingStatus::Failed)
        return;
    // The figures of the sphere offered, smoothed and centred as it is saved.
    openGLView->logCorrectedSphere();
    const QString name = askMeshSaveName(distortionCorrectedSphereName(openGLView->scene().currentFileName), true);
    if (!name.isEmpty())
        openGLView->saveMesh(name, true);
}
