// The document file commands: open, save, save as, close, and the secondary
// volume of an anatomical document.
#include "app/cerebrix_zn.h"

#include "foundation/regular_file.h"

#include "app/document_window.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "scripting/script_state.h"
#include "views/slice/cerebrix_zn_view.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <new>

namespace {

// A file name inside a script line, with backslashes and quotes escaped.
QString scriptQuoted(QString name)
{
    // Backslashes must be doubled first. The second replacement adds a backslash before each
    // quote, and in the reverse order that new backslash would itself be doubled and the quote
    // would end the string early.
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    name.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Another document window whose document's file is `fileName`.
MDIWindow* otherWindowHoldingFile(const QList<QWidget*>& windows, const QString& fileName, const QWidget* own)
{
    // QFileInfo compares the files and not the text of the names, so a relative and an absolute
    // path to the same existing file match.
    const QFileInfo file(fileName);
    for (QWidget* w : windows) {
        auto* window = qobject_cast<MDIWindow*>(w);
        if (window && window != own && window->doc && QFileInfo(window->doc->FileName) == file)
            return window;
    }
    return nullptr;
}

// The Save As filter of a document type; empty for any other type.
QString saveFilterOf(const QString& type)
{
    const QString t = type.toLower();
    if (isDocumentKind(t, DocumentKind::VMR))
        return QStringLiteral("Anatomical 3D MRI Files (*.vmr)");
    if (isDocumentKind(t, DocumentKind::AMR))
        return QStringLiteral("Anatomical MRI Files (*.amr)");
    if (isDocumentKind(t, DocumentKind::FMR))
        return QStringLiteral("Functional MRI Files (*.fmr)");
    if (isDocumentKind(t, DocumentKind::DMR))
        return QStringLiteral("Diffusion-weighted MRI Files (*.dmr)");
    return QString();
}

}  // namespace

// Checks the name, builds a window that stays hidden, loads into it, and shows it only after the
// load has succeeded. Returns null on each failure. internalOpen leaves out the recent-files
// entry, the delayed workspace update and the log line, but the window, tool boxes and script
// registration are handled the same way.
CerebrixZnDoc* CerebrixZn::openFile(QString fileName, bool internalOpen)
{
    // A cancelled file dialog arrives here as an empty name, because slotFileOpen passes its
    // result on unchecked.
    if (fileName.isEmpty()) {
        setStatusBarString(QStringLiteral(" Loading aborted"));
        return nullptr;
    }
    const QString ext = getExtension(fileName);
    if (ext != QLatin1String("fmr") && ext != QLatin1String("vmr") && ext != QLatin1String("amr") &&
        ext != QLatin1String("dmr")) {
        showWarningMessageBox(QStringLiteral("ERROR: Unknown file format!\n\nYou can try to register unknown file "
                                             "formats using the \"File -> Register User File Format\" menu item."));
        return nullptr;
    }
    showBusyCursor();
    QString name = fileName;
    QString folder;
    if (fileName.contains(QLatin1Char('/'))) {
        name = getFileNameFromFullFileName(fileName);
        folder = selectPath(fileName);
        QDir::setCurrent(folder);   // file dialogs start here next time
    } else {
        // A bare name is looked up in the current folder. fileName is completed here, so the
        // existence test, the load and the log line all use the path and not the short name.
        folder = getCurrentDir();
        fileName = combinePathAndFileName(folder, name);
    }
    if (!isRegularFile(fileName)) {
        // Each way out after showBusyCursor has to hide the cursor itself; here that comes before
        // the message box, which waits for the user.
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("ERROR - Can not find file \"%1\".").arg(fileName));
        setStatusBarString(QStringLiteral(" Loading aborted"));
        return nullptr;
    }

    // Read before the new window joins the workspace, which changes the answer.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    MDIWindow* window = newMDIWindow(false);
    CerebrixZnDoc* doc = window->doc;
    // ext has no dot but TypeExtension does: "vmr" becomes ".vmr". The type, names and folder are
    // all set before load runs, so the document already knows what it is while it reads.
    doc->TypeExtension = QLatin1Char('.') + ext;
    doc->FileName = fileName;
    doc->DocumentName = name;
    doc->ProjectFolder = folder;
    g_LastFileExt = doc->TypeExtension;
    if (!window->load(fileName)) {
        // The window was created for this file alone, so a failed load has to remove it again; doc
        // must not be used after this.
        destroyChildWindow(window);
        hideBusyCursor();
        setStatusBarString(QStringLiteral(" Loading aborted"));
        return nullptr;
    }
    if (window->view)
        window->view->slotDocumentChangedUpdate();
    window->adjustMDIWindowSize();
    // The subwindow frame around the document window is what the workspace shows, maximizes and
    // activates, so those calls go to the parent widget.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (maximized)
        frame->showMaximized();
    else
        frame->show();
    workspaceZN()->setActiveSubWindow(frame);
    setStatusBarString(QStringLiteral(" Loaded document: ") + fileName);
    hideBusyCursor();

    if (!internalOpen) {
        addToRecentlyOpenedFiles(fileName);
        updateRecentlyOpenedFiles();
        updateWorkspaceItemsDelayed();
    }
    // Comes after the activation above, because the mesh tool box is read from the active window.
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    // A script call registers the document it returns itself.
    registerNewDocumentForScripts(doc);
    if (!internalOpen)
        appendLogLine(QStringLiteral("CerebrixZn.OpenDocument( %1 );").arg(scriptQuoted(fileName)));
    if (m_showVolumeToolsAfterOpen && isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
        slotShowVolumeToolsDelayed();
    return doc;
}

// Opens a project and, if a mesh name is given, loads the mesh afterwards. The mesh is queued only
// if the file exists and ends in .srf in any letter case. The timer returns to the event loop
// first, and slotOpenFileName then picks the name up from pendingFileName.
void CerebrixZn::openFileFromMessage(QString fileName, QString meshFileName)
{
    processPendingEvents();
    openFile(fileName, false);
    processPendingEvents();
    if (!meshFileName.isEmpty() && QFile::exists(meshFileName) && meshFileName.toLower().endsWith(QLatin1String(".srf"))) {
        pendingFileName = meshFileName;
        QTimer::singleShot(300, this, &CerebrixZn::slotOpenFileName);
    }
}

// Takes its file from pendingFileName, since a timer slot gets no argument; the member must be set
// before the slot runs. The ending decides between a mesh and a project.
void CerebrixZn::slotOpenFileName()
{
    if (pendingFileName.toLower().endsWith(QLatin1String(".srf"))) {
        loadMesh(pendingFileName);   // into the 3D window of the document just opened
        return;
    }
    openFile(pendingFileName, false);
}

CerebrixZnDoc* CerebrixZn::createEmptyVMR(QString filename, int DimX, int DimY, int DimZ)
{
    return createEmptyVMR(filename, DimX, DimY, DimZ, false);
}

// Builds a zero-filled VMR document in a new window, with no file read or written. Returns null if
// a size is not positive or the voxels cannot be allocated, and leaves no new window behind in
// either case.
CerebrixZnDoc* CerebrixZn::createEmptyVMR(QString filename, int DimX, int DimY, int DimZ, bool)
{
    // Both answers are taken before newMDIWindow, which can change them: the maximized state is
    // reused for the new frame, and the active window gets the focus back below.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    QWidget* active = workspaceZN()->activeChildWindow();
    // A product beyond 2^40 voxels cannot be held; it would also overflow.
    if (DimX <= 0 || DimY <= 0 || DimZ <= 0 || quint64(DimX) * quint64(DimY) > (quint64(1) << 40) / quint64(DimZ)) {
        // 65536 x 65536 x 512 ends here, because 2^32 is more than 2^40 / 512 = 2^31, while 256 x
        // 256 x 256 passes with 65536 against 2^32. The tests for zero come first, so the division
        // never has a zero divisor.
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for VMR data set."));
        return nullptr;
    }
    MDIWindow* window = newMDIWindow(false);
    processPendingEvents();
    // The earlier window keeps the focus while the new document is still without data; the new
    // view takes it at the end.
    if (auto* w = qobject_cast<MDIWindow*>(active); w && w->view)
        w->view->setFocus(Qt::OtherFocusReason);
    else if (auto* g = qobject_cast<MDIWindowOpenGL*>(active); g && g->glView)
        g->glView->setFocus(Qt::OtherFocusReason);
    CerebrixZnDoc* doc = window->doc;
    doc->TypeExtension = DocumentKind::VMR;
    doc->FileName = filename;
    doc->DocumentName = getFileNameFromFullFileName(filename);
    doc->ProjectFolder = selectPath(filename);
    doc->ResolutionX = DimX;
    doc->ResolutionY = DimY;
    doc->DimZ = DimZ;
    try {
        // Each factor is widened before multiplying. 2048 x 2048 x 512 is 2^31, which no longer
        // fits a 32-bit int.
        doc->VMRData.assign(size_t(DimX) * size_t(DimY) * size_t(DimZ), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for VMR data set."));
        // Unlike at the size check, the window exists by now and has to be removed.
        destroyChildWindow(window);
        return nullptr;
    }
    doc->LayoutNRows = 2;
    doc->LayoutNColumns = 2;
    // Integer halving: 256 gives 128 and 255 gives 127. updateCrossInAllVMRs takes the same point
    // as its zero offset.
    doc->CrossX = float(DimX / 2);
    doc->CrossY = float(DimY / 2);
    doc->CrossZ = float(DimZ / 2);
    doc->rotationX = doc->rotationY = doc->rotationZ = 0.0f;
    doc->translationX = doc->translationY = doc->translationZ = 0.0f;
    doc->scaleX = doc->scaleY = doc->scaleZ = 256.0f;
    if (window->view)
        window->view->updateTitle();
    // The volume exists only in memory, so it counts as changed until it is saved.
    doc->setModifiedFlag(true);
    if (window->view)
        window->view->slotDocumentChangedUpdate();
    window->adjustMDIWindowSize();
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (maximized)
        frame->showMaximized();
    else
        frame->show();
    if (window->view)
        window->view->setFocus(Qt::OtherFocusReason);
    hideBusyCursor();
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    return doc;
}

void CerebrixZn::slotFileOpen()
{
    setStatusBarString(QStringLiteral(" Opening file..."));
    if (qobject_cast<MDIWindowOpenGL*>(workspaceZN()->activeChildWindow())) {
        QTimer::singleShot(100, this, &CerebrixZn::slotLoadMeshDelayed);   // a 3D window opens meshes
        return;
    }
    const QString filters =
        tr("All Cerebrix Project Files (*.fmr *.vmr *.amr *.dmr)") +
        QStringLiteral(";;Functional MRI Files, \"*.fmr\" (*.fmr);;Anatomical 3D MRI Files, \"*.vmr\" (*.vmr);;"
                       "Anatomical coplanar MRI Files, \"*.amr\" (*.amr);;Diffusion-weighted MRI Files, \"*.dmr\" "
                       "(*.dmr)");
    const QString name = chooseOpenFileName(this, QStringLiteral("Open File"), getCurrentDir(), filters);
    // A cancelled dialog needs no test here: openFile reports an empty name as aborted.
    openFile(name, false);
}

void CerebrixZn::slotFileSave()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return;
    setStatusBarString(QStringLiteral(" Saving file..."));
    if (auto* window = qobject_cast<MDIWindow*>(active); window && window->doc) {
        CerebrixZnDoc* doc = window->doc;
        // An untitled document has no file name chosen by the user yet, so Save becomes Save As,
        // which sets its own status text.
        if (doc->DocumentName.startsWith(QLatin1String("untitled"))) {
            slotFileSaveAs();
            return;
        }
        showBusyCursor();
        // The document reports its own failure; a saved document is no longer
        // asked about when its window closes.
        if (doc->save())
            doc->setModifiedFlag(false);
        g_LastFileExt = doc->TypeExtension;
        hideBusyCursor();
    } else if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        if (CXZNOpenGLView* view = openGLViewOf(scene->glView))
            view->slotSaveMesh();   // a 3D window saves its current mesh
    }
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotFileSaveAs()
{
    saveDocAs(QString());
}

// Asks for a file name and saves the active document under it; a name passed in is only the
// dialog's suggestion. Returns false without an active window, for a type that has no filter, on
// cancel, on a clash with another window and on a failed write. For a window without a 2D document
// it returns true, whatever the mesh save does.
bool CerebrixZn::saveDocAs(QString name)
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return false;
    setStatusBarString(QStringLiteral(" Saving project under new filename..."));
    auto* window = qobject_cast<MDIWindow*>(active);
    if (!window || !window->doc) {
        if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active))
            if (CXZNOpenGLView* view = openGLViewOf(scene->glView))
                view->slotSaveMesh();   // a 3D window saves its current mesh under a new name
        return true;
    }
    // The document can be closed while the file dialog is open. The QPointer then turns null, and
    // the test after the dialog treats that like a cancel.
    const QPointer<CerebrixZnDoc> doc = window->doc.data();
    const QString filter = saveFilterOf(doc->TypeExtension);
    if (filter.isEmpty())
        return false;
    if (name.isEmpty())
        name = doc->FileName;
    // tr takes a C string; the temporary byte array behind it lives until the end of this
    // statement, which covers the whole dialog call.
    const QString chosen = chooseSaveFileName(this, QStringLiteral("Save File"), name, tr(filter.toLatin1().constData()));
    if (chosen.isEmpty() || !doc) {
        setStatusBarString(QStringLiteral(" Saving aborted."));
        return false;
    }
    // No two windows hold one file: the next save of either would overwrite
    // the other's work.
    if (const MDIWindow* holder =
            otherWindowHoldingFile(workspaceZN()->childWindows(), doc->saveAsFileName(chosen), window)) {
        // The clash is tested on the name that saveAsFileName gives for the choice, not on the raw
        // text from the dialog. The holder found has a document, as otherWindowHoldingFile skips
        // windows without one.
        showWarningMessageBox(QStringLiteral("ERROR: \"%1\" is the file of another open window (\"%2\"). Close that "
                                             "window first, or save under another name.")
                                  .arg(holder->doc->FileName, holder->windowTitle().trimmed()));
        setStatusBarString(QStringLiteral(" Saving aborted."));
        return false;
    }
    showBusyCursor();
    const bool saved = doc->saveAs(chosen, false);
    hideBusyCursor();
    if (!saved) {
        showWarningMessageBox(withReason(QStringLiteral(" ERROR: Could not save file! "), doc->SaveFailureReason));
        return false;
    }
    // Folder, type and file name are read back from the document after the save, not taken from
    // the dialog's text.
    QDir::setCurrent(doc->ProjectFolder);
    g_LastFileExt = doc->TypeExtension;
    addToRecentlyOpenedFiles(doc->FileName);
    updateRecentlyOpenedFiles();
    updateWorkspaceItemsDelayed();
    setStatusBarString(QStringLiteral("Ready."));
    return true;
}

void CerebrixZn::slotFileClose()
{
    setStatusBarString(QStringLiteral(" Closing file..."));
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return;
    setStatusBarString(QStringLiteral(" Closing window..."));
    if (!closeChildWindow(active)) {
        setStatusBarString(QStringLiteral("Ready."));
        return;   // Cancel keeps the window and its changes
    }
    // Reached only when a window has really closed, so the dialogs are checked against the windows
    // that remain.
    checkDialogsDelayed();
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotLoadSecondaryVMR()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open VMR File"), getCurrentDir(),
                                            QStringLiteral("Anatomical 3D MRI Files (*.vmr)"));
    doc->loadSecondaryVMR(name, true, false);
    // Gives the keyboard back to the slice view after the file dialog; a document without a view
    // is left alone.
    if (auto* view = qobject_cast<QWidget*>(doc->View.data()))
        view->setFocus();
}

void CerebrixZn::slotSaveSecondaryVMR()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    // Without a loaded secondary volume there is nothing to write, so no dialog opens.
    if (!doc || doc->SecondaryVMRData.empty())
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save VMR File"), QString(),
                                      QStringLiteral("Anatomical 3D MRI Files (*.vmr)"));
    // "brain" becomes "brain.vmr", and a name with another extension keeps it and gets .vmr added.
    // The empty name is excluded, or a cancelled dialog would turn into a file called ".vmr".
    if (!name.isEmpty() && getExtension(name) != QLatin1String("vmr"))
        name += QStringLiteral(".vmr");
    if (!name.isEmpty()) {   // a cancelled dialog keeps the secondary volume's names
        doc->SecondaryVMRFileName = name;
        doc->SecondaryVMRName = getFileNameFromFullFileName(name);
    }
    doc->saveSecondaryVMR(name);
    if (auto* view = qobject_cast<QWidget*>(doc->View.data()))
        view->setFocus();
}

void CerebrixZn::slotLoadMSKAsSecondaryVMR()
{
    // The mask is shown through the secondary volume of a VMR document, so without such a document
    // the command ends before any dialog opens.
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    setStatusBarString(QStringLiteral(" Load a mask (MSK) file and visualize it as a VMR..."));
    const QString name = chooseOpenFileName(this, QStringLiteral("Open MSK File"), getCurrentDir(),
                                            QStringLiteral("Mask Files (*.msk)"));
    doc->loadMaskAsSecondaryVMR(name);
}
