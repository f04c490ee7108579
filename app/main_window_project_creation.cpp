// File > New Project: the create-project dialog fills a new document's
// creation settings and the document builds the project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/create_project_dlg.h"
#include "scripting/script_state.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QMdiSubWindow>

void CerebrixZn::slotFileNew()
{
    setStatusBarString(QStringLiteral(" Creating a new project..."));
    auto* dlg = new CreateProjectDlg(this);
    dlg->setObjectName(QStringLiteral("CreateProjectDlg"));
    dlg->setModal(true);
    presetCreateProjectDlg(*dlg, getCurrentDir());
    if (dlg->exec() != QDialog::Accepted) {
        delete dlg;
        return;
    }
    const CreateProjectDlgValues values = dlg->values();
    delete dlg;
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newMDIWindow(false);
    processPendingEvents();
    CerebrixZnDoc* doc = window->doc;
    int storageFormat = doc->DataStorageFormat;
    const bool volumesLeft = applyCreateProjectDlgValues(values, *doc, storageFormat);
    doc->DataStorageFormat = storageFormat;
    if (!volumesLeft) {
        destroyChildWindow(window);
        showWarningMessageBox(QString::fromLatin1(kNoVolumesToProcess));
        return;
    }
    processPendingEvents();
    createProjectFromDlgOrWzd(window, doc, maximized);
}

bool CerebrixZn::createFirstVolumeProject(CerebrixZnDoc* doc)
{
    MDIWindow* firstWindow = newMDIWindow(false);
    CerebrixZnDoc* first = firstWindow->doc;
    first->createFirstVolumeOnly = true;
    first->createSeriesNrOfVolumes = 1;
    first->createSeriesImageStride = 1;
    if (doc->createSlicesTimeLooping) {
        first->createSeriesNrOfVolumes = doc->createNrOfVolumes + doc->createNrOfSkippedVolumes;
        first->createSeriesImageStride = doc->createNrOfVolumes;
    }
    first->createSlicesTimeLooping = doc->createSlicesTimeLooping;
    first->createGEFolders = doc->createGEFolders;
    first->createGEFolderStep = doc->createGEFolderStep;
    first->createDataExtension = doc->createDataExtension;
    first->DataStorageFormat = doc->DataStorageFormat;
    const QString target = addPathSlash(doc->createTargetFolder);
    const QString kind = doc->createDMR ? QStringLiteral("dmr") : QStringLiteral("fmr");
    bool ok = first->createProjectSkipVolsFMR(
        doc->createDMR, doc->createSourceFormat, doc->createFirstSourceFile, 1, 0, false, doc->createNrOfSlices,
        doc->createDataPrefix, doc->createBigEndian ? 2 : 1, doc->createImageColumns, doc->createImageRows,
        doc->createBytesPerPixel, doc->createTargetFolder, doc->createMosaic, doc->createVolumesPerImageSide,
        doc->createSliceColumns, doc->createSliceRows);
    if (ok) {
        first->FileName = target + QStringLiteral("untitled.") + kind;
        first->DocumentName = QStringLiteral("untitled.") + kind;
        first->ProjectFolder = target;
        ok = first->convertFuncToAMR(target + QStringLiteral("untitled_firstvol_as_anat.amr"), 256, 256, true, false,
                                     false, 40.0f, 0)
             && first->save() && first->saveAs(target + QStringLiteral("untitled_firstvol.") + kind);
    }
    destroyChildWindow(firstWindow);
    processPendingEvents();
    return ok;
}

void CerebrixZn::createProjectFromDlgOrWzd(MDIWindow* window, CerebrixZnDoc* doc, bool maximized)
{
    const QString firstFile = doc->createFirstSourceFile;
    const QString format = doc->createSourceFormat;
    const bool firstVolume = (doc->createFMR || doc->createDMR) && doc->createAMRFromFirstVolume;
    if (firstVolume) {
        const bool built = createFirstVolumeProject(doc);
        doc->createFirstSourceFile = firstFile;
        doc->createSourceFormat = format;
        if (!built) {
            destroyChildWindow(window);
            setStatusBarString(QStringLiteral("Ready."));
            return;
        }
    }
    if (!doc->createProject(true)) {
        destroyChildWindow(window);
        setStatusBarString(QStringLiteral("Ready."));
        return;
    }
    window->adjustMDIWindowSize();
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame) {
        if (maximized)
            frame->showMaximized();
        else
            frame->show();
        workspaceZN()->setActiveSubWindow(frame);
    }
    if (window->view)
        window->view->setFocus(Qt::OtherFocusReason);
    if (firstVolume && doc->linkAMRFile(combinePathAndFileName(doc->createTargetFolder,
                                                               QStringLiteral("untitled_firstvol_as_anat.amr")))
        && window->view)
        window->view->slotDocumentChangedUpdate();
    if ((doc->createFMR || doc->createDMR) && !doc->save())
        showWarningMessageBox(QStringLiteral(" ERROR - Could not save FMR file! "));
    updateWorkspaceItemsDelayed();
    slotUpdateToolBoxState();
    setStatusBarString(QStringLiteral("Ready."));
    registerNewDocumentForScripts(doc);
}
