/*
 * Shows the properties of the current mesh's time course, links a protocol to it and saves it
 * under the old or a new name. Save and Save As both end in accept, and newMTCFileName tells the
 * runner which of them was used. Choosing a protocol acts on the mesh at once, whereas the time
 * course is written only after the dialog has closed. The mesh can vanish with its view during the
 * run, so the runner checks this before touching its pointers again.
 */
#include "surface/mesh/dialogs/mtc_properties_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/maps/mesh_time_course_service.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QPointer>

MTCPropertiesDlg::MTCPropertiesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MTCPropertiesDlgBase(parent, name, modal, flags)
{
    connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveMTCBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveMTCAsBtn, &QPushButton::clicked, this, &MTCPropertiesDlg::slotSaveMTCAs);
    connect(BrowseProtocolBtn, &QPushButton::clicked, this, &MTCPropertiesDlg::slotBrowseProtocolFile);
}

// Cancelling the file chooser or declining to overwrite returns to the open dialog with no new
// name stored.
void MTCPropertiesDlg::slotSaveMTCAs()
{
    const MeshTimeCourse* tc = mesh ? timeCourseOf(*mesh) : nullptr;
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save MTC File"), tc ? tc->mtcFileName : QString(),
                                      QStringLiteral("Mesh time course files (*.mtc)"));
    leavingModalDlg();
    if (name.isEmpty())
        return;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/data.v1/run" becomes "/data.v1/run.mtc",
    // while "run.MTC" is kept.
    if (dot < 0 || dot < name.lastIndexOf(QLatin1Char('/')) || name.mid(dot + 1).toLower() != QLatin1String("mtc"))
        name += QLatin1String(".mtc");
    if (!checkOverwrite(name))
        return;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The name must be stored before accept, because the runner reads it once the dialog has
    // ended.
    newMTCFileName = name;
    accept();
}

// The choice takes effect immediately, so leaving with Quit afterwards does not undo it.
void MTCPropertiesDlg::slotBrowseProtocolFile()
{
    const QString folder = getCurrentDir();
    QString name = chooseOpenFileName(this, QStringLiteral("Select Reference PRT File"), folder,
                                      QStringLiteral("Stimulation protocol files (*.prt)"));
    if (name.isNull() || name.isEmpty())
        return;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A file in the current folder is reduced to its bare name, and that short form is also what
    // the service receives.
    if (selectPath(name) == folder)
        name = getFileNameFromFullFileName(name);
    LinkedProtocolFileNameEd->setText(name);
    if (!view || !mesh)
        return;
    // The old protocol goes only when the new one was read whole.
    if (name == QLatin1String("<none>"))
        view->deleteProtocol(mesh);
    else
        view->loadStimulationProtocol(mesh, name);
}

bool runMTCPropertiesDlg(MeshTimeCourseService& service, QWidget* parent)
{
    SurfaceMesh* mesh = service.currentMesh();
    if (!mesh)
        return false;
    MeshTimeCourse* tc = timeCourseOf(*mesh);
    if (!tc || tc->mtcNrOfTimePoints <= 0) {
        showInfoMessageBox(QStringLiteral("INFO: No MTC data attached to current mesh!"));
        return false;
    }
    const QPointer<MTCPropertiesDlg> dlg = new MTCPropertiesDlg(parent, "MTCPropertiesDlg", true);
    const DialogWatch watch(viewOfScene(service.scene()), dlg);
    dlg->view = &service;
    dlg->mesh = mesh;
    dlg->SaveMTCBtn->setFocus();
    // Moves the process working directory to the time course's folder; it is not restored
    // afterwards.
    if (!selectPath(tc->mtcFileName).isEmpty())
        QDir::setCurrent(selectPath(tc->mtcFileName));
    dlg->CurrentMTCFileEd->setText(tc->mtcFileName);
    dlg->BuiltFromVTCEd->setText(tc->mtcSourceVTCFileName);
    dlg->NrOfVerticesEd->setText(QString::number(tc->mtcNrOfVertices));
    dlg->NrOfTimePointsEd->setText(QString::number(tc->mtcNrOfTimePoints));
    dlg->DataAccessEd->setText(tc->mtcDataInFile ? QStringLiteral("File") : QStringLiteral("Memory"));
    dlg->TREd->setText(QString::number(double(tc->mtcTR), 'g', 6));
    const MeshProtocol* p = protocolOf(*mesh);
    dlg->LinkedProtocolFileNameEd->setText(p ? p->protocolFileName : QString());
    // Empty means Save As was not used, so the existing file name becomes the target.
    dlg->newMTCFileName = QString(QLatin1String(""));
    enteringModalDlg();
    const int result = runDialogOver(*dlg, watch).result;
    leavingModalDlg();
    // This test has to come before the next use of tc, a plain pointer that would dangle once the
    // view is gone.
    if (watch.viewLetGo() || !dlg) {   // the mesh and its time course went with the view
        delete dlg.data();
        return false;
    }
    const QString target = dlg->newMTCFileName.isEmpty() ? tc->mtcFileName : dlg->newMTCFileName;
    delete dlg;
    if (result != QDialog::Accepted)
        return false;
    showBusyCursor();
    // Data that is only linked from a file must be read into the time course before it can be
    // saved; if that fails nothing is written.
    if (!tc->hasData() && !service.readOnlyDataOfLinkedMTC(mesh)) {
        hideBusyCursor();
        return false;
    }
    const bool saved = service.saveMTCFile(target, mesh);
    if (saved && service.afterMTCSaved)
        service.afterMTCSaved();
    // The header size is taken from the file just written. If it cannot be read, the old size
    // stays, yet the save still counts as successful.
    if (saved && service.getInfosFromMTC(target))
        tc->mtcHeaderSize = service.mtcInfoHeaderSize;
    hideBusyCursor();
    return saved;
}
