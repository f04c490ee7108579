/*
 * Runs two modal dialogs that edit the mesh time-course service of one scene. Creating and saving
 * an MTC happens while the first dialog is open; its other slots just fill line edits and set
 * flags. After OK the runner copies those choices out, deletes the dialog and then detaches, links
 * or reads files for the current mesh. The second dialog copies three selection options from the
 * service and back. Both runs are tied to the view through a DialogWatch, so what the dialogs
 * worked on is checked again once they end.
 */
#include "surface/maps/dialogs/mesh_time_courses_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course_service.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QPointer>

#include <cmath>

namespace {

// Halves move away from zero: 2.5 gives int(3.0) = 3 and -2.5 gives int(-3.0) = -3. The sign test
// is needed because int() cuts toward zero, so adding 0.5 to -2.5 would yield -2.
int roundedHalfAway(float x)
{
    return x >= 0 ? int(x + 0.5f) : int(x - 0.5f);
}

}  // namespace

MeshTimeCoursesDlg::MeshTimeCoursesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MeshTimeCoursesDlgBase(parent, name, modal, flags)
{
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(CreateMTCBtn, &QPushButton::clicked, this, &MeshTimeCoursesDlg::slotCreateMTC);
    connect(DetachMTCBtn, &QPushButton::clicked, this, &MeshTimeCoursesDlg::slotDetachMTC);
    connect(BrowseMTCBtn, &QPushButton::clicked, this, &MeshTimeCoursesDlg::slotBrowseMTCFileName);
    connect(BrowseSSMBtn, &QPushButton::clicked, this, &MeshTimeCoursesDlg::slotBrowseSSMFileName);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The two access choices exclude each other.
    connect(StoreReferenceOp, &QRadioButton::clicked, this, [this](bool on) {
        if (on)
            LoadIntoMemoryOp->setChecked(false);
    });
    connect(LoadIntoMemoryOp, &QRadioButton::clicked, this, [this](bool on) {
        if (on)
            StoreReferenceOp->setChecked(false);
    });
}

void MeshTimeCoursesDlg::setCreateMTCFileName()
{
    if (view)
        CreateMTCFileNameEd->setText(view->proposedMTCFileName());
}

void MeshTimeCoursesDlg::slotCreateMTC()
{
    // The opener sets view after construction, so it can still be null here.
    if (!view || dialogLetGoOfView(this) || !view->currentMesh())
        return;
    // Both depths must be in the service before the time course is made. They are stored there at
    // once, so cancelling the dialog later does not take them back.
    view->samplingDepthStart() = float(SamplingFromSpinBox->value());
    view->samplingDepthEnd() = float(SamplingToSpinBox->value());
    showBusyCursor();
    const bool created = view->createMTCfromVTC(view->currentMesh());
    hideBusyCursor();
    if (!created || dialogLetGoOfView(this))   // the view may close while the time course is made
        return;
    QString name = CreateMTCFileNameEd->text();
    if (name.isEmpty())
        return;
    // Appends the suffix unless the file name already ends in it, in either case. A dot before the
    // last slash belongs to a folder: in "/data.v2/run1" the dot is at 5 and the slash at 8, so
    // the name becomes "/data.v2/run1.mtc". "run1.MTC" stays, and "run1.vtc" becomes
    // "run1.vtc.mtc".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < name.lastIndexOf(QLatin1Char('/')) || name.mid(dot + 1).toLower() != QLatin1String("mtc"))
        name += QLatin1String(".mtc");
    showBusyCursor();
    const bool saved = view->saveMTCFile(name, view->currentMesh());
    hideBusyCursor();
    if (saved)
        reject();   // nothing more for the opener to apply
}

void MeshTimeCoursesDlg::slotDetachMTC()
{
    // Nothing is freed here. The flag makes the opener detach after the dialog has closed, ahead
    // of all other choices made in it.
    detachRequested = true;
    accept();
}

void MeshTimeCoursesDlg::slotBrowseMTCFileName()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select MTC File"), getCurrentDir(),
                                            QStringLiteral("Mesh time course files (*.mtc)"));
    if (name.isEmpty())
        return;
    MTCFileNameEd->setText(name);
    // setChecked() does not emit clicked(), so the handlers that keep the two choices exclusive do
    // not run; both buttons have to be set by hand.
    StoreReferenceOp->setChecked(true);
    LoadIntoMemoryOp->setChecked(false);
    // Tells the opener that the line edit now holds a full path and not the bare name it was
    // filled with.
    mtcFileChosen = true;
}

void MeshTimeCoursesDlg::slotBrowseSSMFileName()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(),
                                            QStringLiteral("Cortex alignment files (*.ssm)"));
    if (name.isEmpty())
        return;
    SSMFileNameEd->setText(name);
    ssmFileChosen = true;
}

void runMeshTimeCoursesDlg(MeshTimeCourseService& service, QWidget* parent)
{
    SurfaceMesh* mesh = service.currentMesh();
    if (!mesh)
        return;
    // The parent can destroy the dialog while its event loop runs. The QPointer then turns null,
    // which is tested before the choices are read.
    const QPointer<MeshTimeCoursesDlg> dlg = new MeshTimeCoursesDlg(parent, "MeshTimeCoursesDlg", true);
    const DialogWatch watch(viewOfScene(service.scene()), dlg);
    dlg->view = &service;
    const MeshTimeCourse* tc = timeCourseOf(*mesh);
    // Remembered from before the dialog ran, to tell later whether the user changed the access
    // mode.
    const bool wasReference = tc && tc->mtcDataInFile;
    const QString linkedFile = tc ? tc->mtcFileName : QString();
    dlg->StoreReferenceOp->setChecked(wasReference);
    dlg->LoadIntoMemoryOp->setChecked(tc && tc->hasData());
    if (!linkedFile.isEmpty())
        dlg->MTCFileNameEd->setText(getFileNameFromFullFileName(linkedFile));
    if (const SphereMapping* ssm = sphereMappingOf(*mesh); ssm && !ssm->fileName.isEmpty())
        dlg->SSMFileNameEd->setText(getFileNameFromFullFileName(ssm->fileName));
    dlg->SamplingFromSpinBox->setValue(roundedHalfAway(service.samplingDepthStart()));
    dlg->SamplingToSpinBox->setValue(roundedHalfAway(service.samplingDepthEnd()));
    dlg->setCreateMTCFileName();
    enteringModalDlg();
    const int result = runDialogOver(*dlg, watch).result;
    leavingModalDlg();
    // Deleting a null pointer does nothing, so this also covers a dialog that is already gone.
    if (result != QDialog::Accepted || watch.viewLetGo() || !dlg) {
        delete dlg.data();
        return;
    }
    // The event loop may have changed the current mesh, so the pointer from before the dialog is
    // not reused.
    mesh = service.currentMesh();
    if (!mesh) {
        delete dlg;
        return;
    }
    if (dlg->detachRequested) {
        delete dlg;
        (void)service.freeMTCMemory(mesh, false);   // kept when the user says so
        return;
    }
    service.samplingDepthStart() = float(dlg->SamplingFromSpinBox->value());
    service.samplingDepthEnd() = float(dlg->SamplingToSpinBox->value());
    const bool reference = dlg->StoreReferenceOp->isChecked();
    const bool memory = dlg->LoadIntoMemoryOp->isChecked();
    // Looking at one button is enough to notice a switch: going from reference to memory turns
    // StoreReferenceOp from true to false.
    const bool modeChanged = reference != wasReference;
    const bool mtcChosen = dlg->mtcFileChosen;
    const bool ssmChosen = dlg->ssmFileChosen;
    // The full name: the chosen file, or the linked one (the line edit shows only its name).
    const QString mtcName = mtcChosen ? dlg->MTCFileNameEd->text() : linkedFile;
    const QString ssmName = dlg->SSMFileNameEd->text();
    // All widget values must be copied by this point, because the dialog is deleted before files
    // are read or messages appear.
    const bool editEmpty = dlg->MTCFileNameEd->text().isEmpty();
    delete dlg;
    // With neither a new file nor a new mode the time course is left alone. Otherwise there are
    // three outcomes: no file name gives a warning if a reference was wanted, neither button
    // checked frees the time course, and the rest links the file. Switching a linked "a.mtc" from
    // reference to memory passes its stored full name with true as the last argument.
    if (mtcChosen || modeChanged) {
        if (editEmpty || mtcName.isEmpty()) {
            if (reference)
                showWarningMessageBox(QStringLiteral("ERROR: The mesh time course has no file to refer to - save it "
                                                     "as MTC file first."));
        } else if (!reference && !memory) {
            (void)service.freeMTCMemory(mesh, false);
        } else {
            // The old time course stays unless the file is read whole.
            service.linkMTCFile(mesh, mtcName, !reference);
        }
    }
    // Independent of how the MTC part ended, so one OK can apply both files.
    if (ssmChosen)
        readSphereToSphereMappingForSingleStudy(ssmName, *mesh);
}

TimeCourseSelectionOptionsDlg::TimeCourseSelectionOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void runTimeCourseSelectionOptionsDlg(MeshTimeCourseService& service, QWidget* parent)
{
    const QPointer<TimeCourseSelectionOptionsDlg> dlg = new TimeCourseSelectionOptionsDlg(parent);
    const DialogWatch watch(viewOfScene(service.scene()), dlg);
    dlg->setModal(true);
    // Adding 0.5 before the cut rounds to the nearest whole number for an area of zero or more:
    // 49.6 becomes 50. After OK the rounded value replaces the service's fraction.
    dlg->m_SpreadArea->setValue(int(service.maxSpreadArea + 0.5f));
    dlg->m_TrueSurfaceToVoxelSelection->setChecked(service.surfacePatchToVoxels);
    dlg->m_SurfaceVoxelClusterAccess->setChecked(service.vertexVoxelClusterAccess);
    enteringModalDlg();
    // The service changes on OK alone; the pointer test covers a dialog destroyed during its loop.
    if (runDialogOver(*dlg, watch).accepted() && dlg) {
        service.maxSpreadArea = float(dlg->m_SpreadArea->value());
        service.surfacePatchToVoxels = dlg->m_TrueSurfaceToVoxelSelection->isChecked();
        service.vertexVoxelClusterAccess = dlg->m_SurfaceVoxelClusterAccess->isChecked();
    }
    leavingModalDlg();
    delete dlg.data();
}
