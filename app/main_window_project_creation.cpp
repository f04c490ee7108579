// Project creation from scanner files: File > New Project (the create-project
// dialog), the wizard's hand-over and the CreateProject... script calls. Each
// fills a new document's creation settings; the document builds the project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/project_creation_hooks.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/script_creation.h"
#include "import/dialogs/create_project_dlg.h"
#include "import/import_globals.h"
#include "preprocessing/output_claim.h"
#include "scripting/script_state.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/modal_dialog_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMetaObject>

namespace {

// Turns creation settings, whether from a dialog, the wizard or a script call, into a finished
// project in its own child window. A window is opened, a fill step writes the document's settings,
// the output names are claimed, and only then is the data built, by an installed hook or else by
// the document itself. If asked for, a one-volume project is built first and its image is linked
// to the main project afterwards. A refused claim or failed build destroys the window, and files
// already placed are removed again. Dialog and wizard share one path; the script calls use a
// shorter one that ends in finishScriptCreation.
bool runCreateProject(CerebrixZnDoc& doc)
{
    if (g_ProjectCreationHooks.createProject)
        return g_ProjectCreationHooks.createProject(doc);
    return doc.createProject(true);
}

}  // namespace

void CerebrixZn::slotFileNew()
{
    setStatusBarString(QStringLiteral(" Creating a new project..."));
    // The side bar's help shows the page on creating projects while the dialog runs.
    const QString helpPage = QDir(PathToCerebrix).filePath(QStringLiteral("ContextHelp/CreateProject.html"));
    QTextBrowser* help = helpBrowser();
    // Remembered because the page is turned back later only if it was really changed here; without
    // a help browser or the page file, the dialog runs with the help left as it is.
    const bool helpShown = help && QFileInfo::exists(helpPage);
    if (helpShown)
        help->setSource(QUrl::fromLocalFile(helpPage));
    auto* dlg = new CreateProjectDlg(this);
    dlg->setObjectName(QStringLiteral("CreateProjectDlg"));
    dlg->setModal(true);
    presetCreateProjectDlg(*dlg, getCurrentDir());
    // GO creates the project while the dialog is open: a refusal keeps every value typed.
    dlg->setAcceptAction([this, dlg] {
        // Read afresh at each press of the button, so values corrected after a refusal are the
        // ones used. The inner function may hold them by reference because it is called before
        // createProjectFilledBy returns.
        const CreateProjectDlgValues values = dlg->values();
        return createProjectFilledBy([&values](ProjectCreationSettings& s, int& storageFormat) {
            return applyCreateProjectDlgValues(values, s, storageFormat);
        });
    });
    const bool created = runDialogHoldingNothing(*dlg) == QDialog::Accepted;   // a new project of its own values
    delete dlg;
    // Only a cancelled dialog restores the help page shown before; after a creation the page
    // stays.
    if (!created && helpShown && help)
        help->backward();
}

// Opens a creation window, lets fill write the settings straight into its document and goes on to
// the build. The result becomes the dialog's or wizard's answer: false keeps it open. A false from
// fill means that no volumes are left to process, and the window is destroyed before the message
// appears.
bool CerebrixZn::createProjectFilledBy(
    const std::function<bool(ProjectCreationSettings&, int& storageFormat)>& fill)
{
    // Asked before the new window joins the workspace, so the answer describes the windows the
    // user already had.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newCreationWindow();
    CerebrixZnDoc* doc = window->doc;
    // The storage format travels beside the settings in a local that starts with the document's
    // own value, so a fill that leaves it alone changes nothing.
    int storageFormat = doc->DataStorageFormat;
    const bool volumesLeft = fill(*doc, storageFormat);
    doc->DataStorageFormat = storageFormat;
    if (!volumesLeft) {
        destroyChildWindow(window);
        showWarningMessageBox(QString::fromLatin1(kNoVolumesToProcess));
        return false;
    }
    processPendingEvents();
    return createProjectFromDlgOrWzd(window, doc, maximized);
}

// Makes the window a project is built in and gives the focus back to the window that was active,
// so the user's view keeps it during the build. showCreatedWindow brings the new window forward
// once there is something to show.
MDIWindow* CerebrixZn::newCreationWindow()
{
    // Taken before the new window is made, since making one can change which child is active.
    QWidget* active = workspaceZN()->activeChildWindow();
    MDIWindow* window = newMDIWindow(false);
    processPendingEvents();
    // The active child is either a slice window or a 3D window. With no active child both casts
    // give null and the focus is left alone.
    if (auto* previous = qobject_cast<MDIWindow*>(active); previous && previous->view)
        previous->view->setFocus(Qt::OtherFocusReason);
    else if (auto* previous3D = qobject_cast<MDIWindowOpenGL*>(active); previous3D && previous3D->glView)
        previous3D->glView->setFocus(Qt::OtherFocusReason);
    return window;
}

// Builds a project of just the first volume in a temporary window, turns it into the image
// untitled_firstvol_as_anat.amr in the target folder and saves the small project beside it. The
// callers link that image to the main project by this fixed name, so the name must stay the same
// in all these places. The temporary window is destroyed on success and on failure.
bool CerebrixZn::createFirstVolumeProject(CerebrixZnDoc* doc)
{
    if (g_ProjectCreationHooks.createFirstVolumeProject)
        return g_ProjectCreationHooks.createFirstVolumeProject(*doc);
    MDIWindow* firstWindow = newMDIWindow(false);
    CerebrixZnDoc* first = firstWindow->doc;
    first->createFirstVolumeOnly = true;
    // One volume with a stride of one describes the plain case; time looping replaces both
    // numbers, because the images of one volume then do not lie next to each other in the series.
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
    // The one-volume build sets the alphabetical naming; the main creation keeps its own.
    const qint32 namingScheme = g_CreateNamingScheme;
    // A bare first file lies in the source folder, not wherever the current folder is.
    QString firstFile = doc->createFirstSourceFile;
    // A name that already has a folder is kept. For example, "a.dcm" with source folder "/scans"
    // becomes "/scans/a.dcm", while "/other/a.dcm" stays as it is.
    if (getPathFromFullFileName(firstFile).isEmpty() && !doc->createSourceFolder.isEmpty())
        firstFile = combinePathAndFileName(doc->createSourceFolder, firstFile);
    // The arguments follow the order of createProjectFromScriptFMR: one volume, none skipped, and
    // no first-volume image of its own, which would start the same work again.
    bool ok = first->createProjectSkipVolsFMR(
        doc->createDMR, doc->createSourceFormat, firstFile, 1, 0, false, doc->createNrOfSlices,
        doc->createDataPrefix, doc->createBigEndian ? 1 : 0,   // any value but 0 means big-endian
        doc->createImageColumns, doc->createImageRows,
        doc->createBytesPerPixel, doc->createTargetFolder, doc->createMosaic, doc->createVolumesPerImageSide,
        doc->createSliceColumns, doc->createSliceRows);
    // Put back before the result is looked at, so a failed build does not leave the changed scheme
    // behind either.
    g_CreateNamingScheme = namingScheme;
    if (ok) {
        // The document gets its name and folder before it is converted and saved. A functional
        // project in "/out" is first "/out/untitled.fmr" and ends as "/out/untitled_firstvol.fmr";
        // a diffusion project has the ending dmr instead.
        first->FileName = target + QStringLiteral("untitled.") + kind;
        first->DocumentName = QStringLiteral("untitled.") + kind;
        first->ProjectFolder = target;
        // The steps are joined by &&, so the first failure skips the rest and makes the whole
        // function return false.
        ok = first->convertFuncToAMR(target + QStringLiteral("untitled_firstvol_as_anat.amr"), 256, 256, true, false,
                                     false, 40.0f, 0)
             && first->save() && first->saveAs(target + QStringLiteral("untitled_firstvol.") + kind);
    }
    destroyChildWindow(firstWindow);
    processPendingEvents();
    return ok;
}

// Applies only to diffusion projects that are to be stored in format 3; for anything else it
// returns true at once, so callers can chain it after every build.
bool CerebrixZn::convertCreatedDiffusionData(CerebrixZnDoc* doc)
{
    if (!doc->createDMR || doc->DataStorageFormat != 3)
        return true;
    // The document is set to format 2 first, so that it does not already carry the target number
    // when the conversion to 3 starts.
    doc->DataStorageFormat = 2;
    const bool ok = doc->convertAndSaveSTCDWIToStorageFormat(3);
    // The volume data is released whether or not the conversion worked, so it has to be loaded
    // again by whatever needs it next.
    doc->freeVolumeTimeCourseMem();
    return ok;   // a failure was reported by the conversion
}

// Sizes the window to its content, then shows it in the state the other children had. A window
// without a QMdiSubWindow around it is not shown here, but its view still gets the focus.
void CerebrixZn::showCreatedWindow(MDIWindow* window, bool maximized)
{
    window->adjustMDIWindowSize();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (maximized)
            frame->showMaximized();
        else
            frame->show();
        workspaceZN()->setActiveSubWindow(frame);
    }
    if (window->view)
        window->view->setFocus(Qt::OtherFocusReason);
}

// Runs the whole creation for a window whose settings are already filled. It takes over the
// window: on false the window has been destroyed, and the caller must not use it or the document
// again. The order is claim, optional first-volume build, main build, display, link, save and
// follow-up.
bool CerebrixZn::createProjectFromDlgOrWzd(MDIWindow* window, CerebrixZnDoc* doc, bool maximized)
{
    // Copies of what the user gave. The first-volume build works on the same document and may
    // change both fields, so they are restored from here, and the log line at the end is written
    // from them too.
    const QString firstFile = doc->createFirstSourceFile;
    const QString format = doc->createSourceFormat;
    auto abandon = [&] {
        destroyChildWindow(window);
        setStatusBarString(QStringLiteral("Ready."));
    };
    OutputClaim claim;   // until the project is in place
    // Claimed before anything is written, so a refusal has nothing to remove and only the window
    // has to go.
    if (!claimCreationOutput(*doc, doc->DataStorageFormat, claim)) {
        abandon();
        return false;
    }
    // What the creation places goes again unless its project is in place too.
    PlacementRecord placing(claim.names().value(0), creationOutputFiles(*doc, doc->DataStorageFormat));
    // For failures after the first file may have been written. The window goes first, then the
    // files its document was working with.
    auto abandonPlaced = [&] {
        abandon();
        placing.removeOutputs();
    };
    const bool functional = doc->createFMR || doc->createDMR;
    const bool firstVolume = functional && doc->createAMRFromFirstVolume;
    if (firstVolume) {
        const bool built = createFirstVolumeProject(doc);
        // Restored before the result is checked, because the main build needs the original values.
        doc->createFirstSourceFile = firstFile;
        doc->createSourceFormat = format;
        if (!built) {
            abandonPlaced();
            return false;
        }
    }
    // The conversion runs only after a successful build, and a failure of either undoes the
    // creation as a whole.
    if (!runCreateProject(*doc) || !convertCreatedDiffusionData(doc)) {
        abandonPlaced();
        return false;
    }
    showCreatedWindow(window, maximized);
    // Linked before the save below, so the project is saved with its link. A failed link is no
    // reason to stop: the project is kept without it.
    if (firstVolume && doc->linkAMRFile(combinePathAndFileName(doc->createTargetFolder,
                                                               QStringLiteral("untitled_firstvol_as_anat.amr")))
        && window->view)
        window->view->slotDocumentChangedUpdate();
    if (functional) {
        // The first save goes to the name creation gave the project. If it fails there is no
        // usable project on disk, so everything placed is removed.
        if (!doc->save()) {
            showWarningMessageBox(QStringLiteral(" ERROR - Could not save FMR file! "));
            abandonPlaced();
            return false;
        }
        // An empty project file means the user chose no name of their own, and the save above is
        // enough.
        if (!doc->createProjectFile.isEmpty()) {
            showBusyCursor();
            const bool saved = doc->saveAs(doc->createProjectFile);
            hideBusyCursor();
            if (!saved) {
                // The project stays open under the name creation gave it.
                showWarningMessageBox(QStringLiteral(" ERROR - Could not save FMR file! "));
                return true;
            }
            // The process's current folder moves to the project, so later relative paths and
            // folder presets start from there.
            QDir::setCurrent(doc->ProjectFolder);
            g_LastFileExt = doc->TypeExtension;
            addToRecentlyOpenedFiles(doc->FileName);
            updateRecentlyOpenedFiles();
            updateWorkspaceItemsDelayed();
        }
    } else if (doc->createAMR) {
        // Without a chosen name the user is asked for one, and declining leaves the image open and
        // unsaved. A failed save also only warns, as the image in the window is still complete.
        if (doc->createProjectFile.isEmpty())
            (void)saveDocAs(doc->FileName);
        else if (!doc->save())
            showWarningMessageBox(QStringLiteral(" ERROR - Could not save AMR file! "));
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        workspaceZN()->setActiveSubWindow(frame);
    if (window->view)
        window->view->setFocus(Qt::OtherFocusReason);
    updateWorkspaceItemsDelayed();
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    openCreationFollowUp(doc);
    setStatusBarString(QStringLiteral("Ready."));
    // Scripts and the log learn of the document only here, after the steps that can still destroy
    // its window.
    registerNewDocumentForScripts(doc);
    appendLogLine(creationEchoLine(*doc, format, firstFile));
    return true;
}

// Opens what the user is likely to need next for the new kind of project. An AMR project matches
// none of the branches and gets no follow-up.
void CerebrixZn::openCreationFollowUp(CerebrixZnDoc* doc)
{
    if (doc->createFMR) {
        slotFMRProjectProperties();
    } else if (doc->createDMR) {
        slotDMRProjectProperties();
        // The project was already saved before the gradients were read, so it is saved again, but
        // only if a gradient file was named and could be read.
        if (!doc->createGradientFile.isEmpty() && doc->readGRBIntoDMR(doc->createGradientFile)
            && !doc->save())
            showWarningMessageBox(QStringLiteral(" ERROR - Could not save DMR file! "));
    } else if (doc->createVMR) {
        // The slot is looked up by name first; indexOfSlot gives -1 if this window has none, and
        // the call is then left out.
        if (metaObject()->indexOfSlot("slotVolumeTools()") >= 0)
            QMetaObject::invokeMethod(this, "slotVolumeTools");
        // The new volume's checks (convention, contrast, save, voxel size,
        // orientation) follow once its window and the volume tools are up.
        QTimer::singleShot(800, doc, [doc] { doc->checkVMRStandardsAfterCreation(); });
    }
}

// ---- Script calls ----

CerebrixZnDoc* CerebrixZn::createProjectFromScriptImage(const ScriptImageCreation& c)
{
    // The same sequence as for the dialog, without first-volume image, diffusion conversion or
    // follow-up windows. The result is null on any failure, and the window is gone by then.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newCreationWindow();
    CerebrixZnDoc* doc = window->doc;
    fillScriptImageCreation(*doc, c, getCurrentDir());
    OutputClaim claim;   // until the project is in place
    if (!claimCreationOutput(*doc, doc->DataStorageFormat, claim)) {
        destroyChildWindow(window);
        return nullptr;
    }
    // What the creation places goes again unless its project is in place too.
    PlacementRecord placing(claim.names().value(0), creationOutputFiles(*doc, doc->DataStorageFormat));
    if (!runCreateProject(*doc)) {
        destroyChildWindow(window);
        placing.removeOutputs();
        return nullptr;
    }
    CerebrixZnDoc* made = finishScriptCreation(window, maximized, imageCreationEchoLine(c));
    // finishScriptCreation has already destroyed the window when it returns null, so only the
    // files are left to remove.
    if (!made)
        placing.removeOutputs();
    return made;
}

CerebrixZnDoc* CerebrixZn::createProjectFromScriptVMR(QString strFileType, QString strFirstFile, int NrOfSlices,
                                                      bool BigEndianByteOrder, int x_res, int y_res,
                                                      int byte_per_pixel)
{
    // The values are matched to the members of ScriptImageCreation by position, so their order
    // must follow that type. The leading false asks for a VMR, where the AMR call passes true.
    return createProjectFromScriptImage(
        {false, strFileType, strFirstFile, NrOfSlices, BigEndianByteOrder, x_res, y_res, byte_per_pixel});
}

CerebrixZnDoc* CerebrixZn::createProjectFromScriptAMR(QString strFileType, QString strFirstFile, int NrOfSlices,
                                                      bool BigEndianByteOrder, int x_res, int y_res,
                                                      int byte_per_pixel)
{
    return createProjectFromScriptImage(
        {true, strFileType, strFirstFile, NrOfSlices, BigEndianByteOrder, x_res, y_res, byte_per_pixel});
}

CerebrixZnDoc* CerebrixZn::createProjectFromScriptFMR(bool CreateDMRProject, QString strFileType,
                                                      QString strFirstFile, int NrOfVolumes, int SkipNVolumes,
                                                      bool CreatePseudoAMR, int NrOfSlices, QString strSTCPrefix,
                                                      bool BigEndianByteOrder, int x_res, int y_res,
                                                      int byte_per_pixel, QString strTargetFolder,
                                                      bool MosaicSequence, int n_vols_in_ima, int bf_x_res,
                                                      int bf_y_res, bool SlicesTimeLooping)
{
    // The call's arguments are gathered once and used twice: to fill the document, and at the end
    // to write the log line from what the script passed, not from what the build made of it.
    ScriptFMRCreation c;
    c.dmr = CreateDMRProject;
    c.fileType = strFileType;
    c.firstFile = strFirstFile;
    c.nrOfVolumes = NrOfVolumes;
    c.skipNVolumes = SkipNVolumes;
    c.pseudoAMR = CreatePseudoAMR;
    c.nrOfSlices = NrOfSlices;
    c.stcPrefix = strSTCPrefix;
    c.bigEndian = BigEndianByteOrder;
    c.xRes = x_res;
    c.yRes = y_res;
    c.bytesPerPixel = byte_per_pixel;
    c.targetFolder = strTargetFolder;
    c.mosaic = MosaicSequence;
    c.volsInIma = n_vols_in_ima;
    c.mosaicXRes = bf_x_res;
    c.mosaicYRes = bf_y_res;
    c.slicesTimeLooping = SlicesTimeLooping;

    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newCreationWindow();
    CerebrixZnDoc* doc = window->doc;
    int storageFormat = doc->DataStorageFormat;
    if (!fillScriptFMRCreation(*doc, storageFormat, c, getCurrentDir())) {
        showInfoMessageBox(QStringLiteral(
            "ERROR in script function \"createProjectFromScriptFMR\": No volumes to process specified!"));
        destroyChildWindow(window);
        return nullptr;
    }
    // Must be set before the claim, since the names claimed and the list of output files both
    // depend on the storage format.
    doc->DataStorageFormat = storageFormat;
    OutputClaim claim;   // until the project is in place
    if (!claimCreationOutput(*doc, doc->DataStorageFormat, claim)) {
        destroyChildWindow(window);
        return nullptr;
    }
    // What the creation places goes again unless its project is in place too.
    PlacementRecord placing(claim.names().value(0), creationOutputFiles(*doc, doc->DataStorageFormat));
    // Returns a null pointer so that each failing step can end with a single return.
    const auto fail = [&] {
        destroyChildWindow(window);
        placing.removeOutputs();
        return nullptr;
    };
    if (CreatePseudoAMR) {
        // The one-volume build reads the first file with its folder.
        const QString bareFirst = doc->createFirstSourceFile;
        const QString sourceFormat = doc->createSourceFormat;
        doc->createFirstSourceFile = combinePathAndFileName(doc->createSourceFolder, bareFirst);
        const bool built = createFirstVolumeProject(doc);
        // The full path was needed only for the first volume. The main build gets the bare name
        // back, and the restore comes before the check so it holds on either outcome.
        doc->createFirstSourceFile = bareFirst;
        doc->createSourceFormat = sourceFormat;
        if (!built)
            return fail();
    }
    if (!runCreateProject(*doc) || !convertCreatedDiffusionData(doc))
        return fail();
    CerebrixZnDoc* made = finishScriptCreation(window, maximized, fmrCreationEchoLine(c));
    if (!made)
        placing.removeOutputs();
    return made;
}

CerebrixZnDoc* CerebrixZn::createProjectFromScriptFMR(bool CreateDMRProject, QString strFileType,
                                                      QString strFirstFile, int NrOfVolumes, int SkipNVolumes,
                                                      bool CreatePseudoAMR, int NrOfSlices, QString strSTCPrefix,
                                                      bool BigEndianByteOrder, int x_res, int y_res,
                                                      int byte_per_pixel, QString strTargetFolder,
                                                      bool MosaicSequence, int n_vols_in_ima, int bf_x_res,
                                                      int bf_y_res)
{
    // The closing false turns time looping off and selects the longer overload; without it the
    // function would call itself.
    return createProjectFromScriptFMR(CreateDMRProject, strFileType, strFirstFile, NrOfVolumes, SkipNVolumes,
                                      CreatePseudoAMR, NrOfSlices, strSTCPrefix, BigEndianByteOrder, x_res, y_res,
                                      byte_per_pixel, strTargetFolder, MosaicSequence, n_vols_in_ima, bf_x_res,
                                      bf_y_res, false);
}

// Shows, links, saves and registers a project built by a script. Only functional and diffusion
// projects are saved here. If that save fails the window is destroyed and null is returned,
// leaving the placed files for the caller to remove.
CerebrixZnDoc* CerebrixZn::finishScriptCreation(MDIWindow* window, bool maximized, const QString& echoLine)
{
    CerebrixZnDoc* doc = window->doc;
    showCreatedWindow(window, maximized);
    if (doc->createFMR || doc->createDMR) {
        if (doc->createAMRFromFirstVolume
            && doc->linkAMRFile(
                combinePathAndFileName(doc->createTargetFolder, QStringLiteral("untitled_firstvol_as_anat.amr")))
            && window->view)
            window->view->slotDocumentChangedUpdate();
        if (!doc->save()) {
            showWarningMessageBox(QStringLiteral(" ERROR - Could not save FMR file! "));
            destroyChildWindow(window);
            return nullptr;
        }
        if (window->view)
            window->view->setFocus(Qt::OtherFocusReason);
    }
    updateWorkspaceItemsDelayed();
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    registerNewDocumentForScripts(doc);
    appendLogLine(echoLine);
    return doc;
}
