/*
 * Drives the dialog that shifts, rotates and scales the current mesh, loads and saves those
 * numbers as TRF files, converts between ACPC and Talairach space and projects meshes into the
 * document's volume. Numbers travel from the line edits through values() to
 * applyMeshTransformValues. Apply does this without projection while the dialog stays open; after
 * OK, spatialTransformationOfMeshes does it with projection. TRF files go through the document's
 * own transformation fields, which are borrowed and then restored. Changes to the volume are
 * remembered in m_volumeChanged, which is consulted after the dialog was left without OK.
 */
#include "surface/view/mesh_transformations_dlg.h"

#include "surface/patches/marked_regions.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "surface/mesh/dialogs/mesh_transform_forms.h"
#include "surface/mesh/mesh_transformations.h"
#include "surface/scene/surface_scene.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

#include <charconv>
#include <memory>

namespace {

// The leading number of the text, 0 when there is none (independent of the locale).
float leadingNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here. "+2.5mm" then
    // gives 2.5, since text after the number is ignored.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto r = std::from_chars(first, last, value);
    // Text without a number and values beyond the range of double both come back as an error and
    // give 0.
    return r.ec == std::errc() ? float(value) : 0.0f;
}

// The whole text must be a number here: "2.5mm" gives 0, where leadingNumber gives 2.5.
float qtNumber(const QLineEdit* edit)
{
    return edit->text().toFloat();
}

}  // namespace

MeshTransformationsDlg::MeshTransformationsDlg(SurfaceScene& scene, CerebrixZnDoc* doc, QWidget* parent)
    : QDialog(parent), m_scene(scene), m_doc(doc)
{
    setupUi(this);
    setModal(true);
    connect(ApplyBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotApplyTransformation);
    connect(ResetBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotResetTransformationMatrix);
    connect(MatrixBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotShowTransformationMatrix);
    connect(LoadTRFBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotLoadSurfTRF);
    connect(SaveTRFBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotSaveSurfTRF);
    connect(FlipXAxisBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotFlipXAxis);
    connect(ACPC2TALBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotACPCToTAL);
    connect(UnTALBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotUndoTAL);
    connect(ProjectSRFintoVMRBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotShowSurfaceInVMR);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ProjectMarkedRegionsIntoVMRBtn, &QPushButton::clicked, this, &MeshTransformationsDlg::slotColorsToVMR);
    // These buttons work on the document, so they are disabled without one; their slots test m_doc
    // as well.
    const bool withDoc = m_doc != nullptr;
    ProjectMarkedRegionsIntoVMRBtn->setEnabled(withDoc);
    ACPC2TALBtn->setEnabled(withDoc);
    UnTALBtn->setEnabled(withDoc);
    ProjectSRFintoVMRBtn->setEnabled(withDoc);
    LoadTRFBtn->setEnabled(withDoc);
    SaveTRFBtn->setEnabled(withDoc);
    preset();
}

void MeshTransformationsDlg::preset()
{
    slotResetTransformationMatrix();
    const SurfaceMesh* m = m_scene.current();
    // The origin fields show the centre of the current mesh, or 128 on each axis when there is
    // none.
    const float c[3] = {m ? m->centerX : 128.0f, m ? m->centerY : 128.0f, m ? m->centerZ : 128.0f};
    QLineEdit* origin[3] = {OriginXEd, OriginYEd, OriginZEd};
    QLineEdit* next[3] = {NewOriginXEd, NewOriginYEd, NewOriginZEd};
    for (int i = 0; i < 3; ++i) {
        origin[i]->setText(QString::number(double(c[i]), 'g', 6));
        next[i]->setText(QStringLiteral("128"));
    }
}

// The flag picks the parser for shift, rotation and scale: leadingNumber when true, as for OK and
// for saving a TRF file, and qtNumber when false, as for Apply and the matrix display. The new
// origin is read with qtNumber in both cases.
MeshTransformValues MeshTransformationsDlg::values(bool cLibraryNumbers) const
{
    auto read = [&](const QLineEdit* e) { return cLibraryNumbers ? leadingNumber(e->text()) : qtNumber(e); };
    MeshTransformValues v;
    v.translation = {read(m_RealShiftSurfX), read(m_RealShiftSurfY), read(m_RealShiftSurfZ)};
    v.rotation = {read(m_RealRotSurfX), read(m_RealRotSurfY), read(m_RealRotSurfZ)};
    v.scale = {read(m_RealScaleSurfX), read(m_RealScaleSurfY), read(m_RealScaleSurfZ)};
    v.newOrigin = {qtNumber(NewOriginXEd), qtNumber(NewOriginYEd), qtNumber(NewOriginZEd)};
    v.backward = m_ApplyMatrixBackward->isChecked();
    v.projectX = m_ProjectMeshOnX->isChecked();
    v.projectY = m_ProjectMeshOnY->isChecked();
    v.projectZ = m_ProjectMeshOnZ->isChecked();
    v.axisValue = float(m_AxisProjectionValue->value());
    return v;
}

// False means there was no mesh or the values were refused, the latter after a warning. The scene
// is updated only when the transformation succeeded.
bool MeshTransformationsDlg::apply(bool withProjection, bool cLibraryNumbers)
{
    SurfaceMesh* m = m_scene.current();
    if (!m)
        return false;
    QString why;
    if (!applyMeshTransformValues(*m, values(cLibraryNumbers), m_scene.rotationOrder, withProjection, why)) {
        showWarningMessageBox(why);
        return false;
    }
    m_scene.updateCurrentMesh();
    return true;
}

void MeshTransformationsDlg::slotApplyTransformation()
{
    apply(false, false);
}

// Restores the identity: zero shift and rotation, and a scale of 1, since 0 would collapse the
// mesh. The origin fields and check boxes are left alone.
void MeshTransformationsDlg::slotResetTransformationMatrix()
{
    for (QLineEdit* e : {m_RealShiftSurfX, m_RealShiftSurfY, m_RealShiftSurfZ, m_RealRotSurfX, m_RealRotSurfY,
                         m_RealRotSurfZ})
        e->setText(QStringLiteral("0"));
    for (QLineEdit* e : {m_RealScaleSurfX, m_RealScaleSurfY, m_RealScaleSurfZ})
        e->setText(QStringLiteral("1"));
}

// The rotation of the fields in the view's order (translation and scale do not enter).
void MeshTransformationsDlg::slotShowTransformationMatrix()
{
    const MeshTransformValues v = values(false);
    showTransformationMatrix(this, meshRotationMatrix(m_scene.rotationOrder, v.rotation[0], v.rotation[1],
                                                      v.rotation[2], v.backward));
}

void MeshTransformationsDlg::slotLoadSurfTRF()
{
    if (!m_doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open TRF File"), getCurrentDir(),
                                            QStringLiteral("3D transformation files (*.trf)"));
    if (name.isEmpty())
        return;
    // The document's own transformation is kept whatever the file holds.
    const TrfTransformation kept = *m_doc;
    // The file is read into the document, the only holder of the loader here, and its result is
    // copied out before the old values return.
    const bool read = m_doc->loadTransformation(name, false, true);
    const TrfTransformation loaded = *m_doc;
    // Assigning through the base class reference replaces just the transformation part of the
    // document. It comes before the test of the result, so a failed load is undone as well.
    static_cast<TrfTransformation&>(*m_doc) = kept;
    if (!read)
        return;
    SurfaceTransformation& t = m_scene.storedTransformation;
    t.translation = {loaded.translationX, loaded.translationY, loaded.translationZ};
    t.rotation = {loaded.rotationX, loaded.rotationY, loaded.rotationZ};
    // Scales stored as a field of view are divided by 256 to become factors: 256 gives 1 and 128
    // gives 0.5. Other files already hold factors.
    const float fov = loaded.scaleAsFoV ? 256.0f : 1.0f;
    t.scale = {loaded.scaleX / fov, loaded.scaleY / fov, loaded.scaleZ / fov};
    // The order belongs to the scene, so later Apply, OK and matrix display use the order from the
    // file.
    m_scene.rotationOrder = loaded.orderOfRotations;
    // This only informs; the fields are still filled below.
    if (loaded.transformationType == 1)
        showWarningMessageBox(QStringLiteral("INFO: The loaded transformation parameters are from a FMR-VMR "
                                             "coregistration.\nThese transformations are not possible in the surface "
                                             "module."));
    QLineEdit* fields[9] = {m_RealShiftSurfX, m_RealShiftSurfY, m_RealShiftSurfZ, m_RealRotSurfX,  m_RealRotSurfY,
                            m_RealRotSurfZ,   m_RealScaleSurfX, m_RealScaleSurfY, m_RealScaleSurfZ};
    const float numbers[9] = {t.translation[0], t.translation[1], t.translation[2], t.rotation[0], t.rotation[1],
                              t.rotation[2],    t.scale[0],       t.scale[1],       t.scale[2]};
    // Apply and OK read these texts and not storedTransformation, so the fields must be filled for
    // the loaded numbers to take effect.
    for (int i = 0; i < 9; ++i)
        fields[i]->setText(strfromfloat(numbers[i], 3));
}

void MeshTransformationsDlg::slotSaveSurfTRF()
{
    if (!m_doc)
        return;
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save TRF File"), getCurrentDir(),
                                      QStringLiteral("3D transformation files (*.trf)"));
    leavingModalDlg();
    if (name.isEmpty())
        return;
    if (getExtension(name) != QLatin1String("trf"))
        name += QStringLiteral(".trf");
    // The document's transformation is set aside, filled from the fields for the writer, and put
    // back afterwards, so saving a file does not alter the document.
    const TrfTransformation kept = *m_doc;
    const MeshTransformValues v = values(true);
    m_doc->translationX = v.translation[0];
    m_doc->translationY = v.translation[1];
    m_doc->translationZ = v.translation[2];
    m_doc->rotationX = v.rotation[0];
    m_doc->rotationY = v.rotation[1];
    m_doc->rotationZ = v.rotation[2];
    m_doc->scaleX = v.scale[0];
    m_doc->scaleY = v.scale[1];
    m_doc->scaleZ = v.scale[2];
    m_doc->orderOfRotations = m_scene.rotationOrder;
    m_doc->transformationType = 2;
    // The fields hold plain factors, so the file must not mark them as a field of view; loading
    // would otherwise divide them by 256.
    m_doc->scaleAsFoV = false;
    m_doc->saveTransformation(name, false, true);
    static_cast<TrfTransformation&>(*m_doc) = kept;
}

void MeshTransformationsDlg::slotFlipXAxis()
{
    SurfaceMesh* m = m_scene.current();
    if (!m)
        return;
    showBusyCursor();
    flipMeshLeftRight(*m);
    m_scene.updateCurrentMesh();
    hideBusyCursor();
    // The flipped mesh gets a new name, "lh.srf" becoming "lh_FlippedLR.srf", so that a later save
    // under its own name does not replace the unflipped file. A second flip appends the suffix
    // again. The scene's name and the title have to follow.
    m->fileName = removeExtension(m->fileName) + QStringLiteral("_FlippedLR.srf");
    m_scene.currentFileName = m->fileName;
    m_scene.events().titleChanged(m->fileName);
}

void MeshTransformationsDlg::slotACPCToTAL()
{
    SurfaceMesh* m = m_scene.current();
    QString why;
    if (m && m_doc && !acpcToTalairachMesh(*m, *m_doc, why))
        showWarningMessageBox(why);
    m_scene.updateCurrentMesh();
    // Closing by reject keeps the caller from applying the numbers in the fields on top of the
    // conversion.
    reject();
}

void MeshTransformationsDlg::slotUndoTAL()
{
    SurfaceMesh* m = m_scene.current();
    QString why;
    if (m && m_doc && !talairachToAcpcMesh(*m, *m_doc, why))
        showWarningMessageBox(why);
    m_scene.updateCurrentMesh();
    // As with the opposite conversion, reject leaves the fields unapplied, even after a failure
    // message.
    reject();
}

void MeshTransformationsDlg::slotColorsToVMR()
{
    if (!m_doc)
        return;
    // Every entry of the scene's mesh container is passed on, not just the current mesh. The
    // pointers refer into that container, so it must not be resized while they are in use.
    std::vector<const SurfaceMesh*> meshes;
    for (const SurfaceMesh& m : m_scene.meshes)
        meshes.push_back(&m);
    try {
        projectMarkedRegions(meshes, {m_doc->ResolutionX, m_doc->ResolutionY, m_doc->DimZ}, m_doc->overlayForVOIs());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"));
        // Returning here leaves the overlay switch and the change flag as they were when memory
        // ran out.
        return;
    }
    m_doc->showVOIOverlay = true;
    // The dialog stays open, so the change is only noted; the document's signal follows when the
    // dialog is left without OK.
    m_volumeChanged = true;
}

void MeshTransformationsDlg::slotShowSurfaceInVMR()
{
    if (m_doc) {
        m_scene.projectMeshIntoVMR(*m_doc);
        m_volumeChanged = true;
    }
    // The caller sees a rejection, so the fields are not applied, but the flag set above still
    // makes it announce the changed volume.
    reject();
}

// Returns true only after OK, even if the values were then refused with a warning. The other
// buttons may have changed the mesh although the result is false.
bool spatialTransformationOfMeshes(SurfaceScene& scene, CerebrixZnDoc* doc, QWidget* parent)
{
    if (!scene.current())
        return false;
    // On the heap and watched: the view (maybe its parent) may go while it is open.
    const QPointer<MeshTransformationsDlg> dlg = new MeshTransformationsDlg(scene, doc, parent);
    const DialogWatch watch(viewOfScene(scene), dlg);
    dlg->setObjectName(QStringLiteral("MeshTransformationsDlg"));
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    // The dialog may have been destroyed with its parent, or the view may be gone. Either way the
    // function leaves without touching the scene again; deleting a null pointer does nothing.
    if (!dlg || watch.viewLetGo()) {
        delete dlg.data();
        return false;
    }
    // Ownership is taken only now that the dialog is known to exist. Deleting it also removes it
    // from its parent, so it is not destroyed twice.
    const std::unique_ptr<MeshTransformationsDlg> owned(dlg.data());
    if (accepted) {
        SurfaceMesh* m = scene.current();
        QString why;
        if (!applyMeshTransformValues(*m, dlg->values(true), scene.rotationOrder, true, why))
            showWarningMessageBox(why);
        scene.updateCurrentMesh();
        return true;
    }
    // When the volume was changed the document announces it; otherwise a redraw of the scene is
    // enough.
    if (dlg->volumeChanged() && doc)
        emit doc->documentChanged();
    else
        scene.events().redraw();
    return false;
}
