// The workspace offscreen: the current document of every window kind, the
// dialogs that follow the active window, the close questions, and documents
// opened, arranged, saved and closed through the main window's commands.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Drives the real main window with document windows that are either filled in by hand or read from
// small volume files in a temporary directory. Commands run through the window's slots, its menu
// actions or events, and the results are read from the documents, the window sizes and the files
// on disk. Questions and file dialogs are answered from lists queued in a RecordingFeedback, which
// also keeps the messages shown. Most checks depend on which window is active, so windows are
// activated and events processed before the state is read. Deletions that wait for the event loop
// are delivered explicitly before pointers or window counts are checked.
class WorkspaceTest : public MainWindowSuite
{
protected:

    // A VMR of 8 x 6 x 4 voxels, optionally with a transversal slice frame.
    QString writeVolume(const QString& name, bool transversal = false)
    {
        VmrFileRecord rec;
        rec.dimX = 8;
        rec.dimY = 6;
        rec.dimZ = 4;
        rec.voxels.resize(8 * 6 * 4);
        // The 192 voxels hold 1 to 192, so the values 200, 250 and 251 that tests write later
        // can't be mistaken for original data.
        std::iota(rec.voxels.begin(), rec.voxels.end(), static_cast<unsigned char>(1));
        if (transversal) {
            // Rows along x and columns along y make z the slice normal, which is what marks the
            // volume as transversal.
            rec.position.PosInfosVerified = 1;
            rec.position.RowDirX = 1;
            rec.position.ColDirY = 1;
            rec.position.SliceNCenterZ = 30;
        }
        const QString path = dir.filePath(name);
        QString why;
        // An ASSERT would return without a value, which a function returning QString can't do,
        // hence EXPECT.
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    // A document window with a document of the given type, shown and active.
    MDIWindow* addDocumentWindow(const char* type, const char* name = "doc")
    {
        // The document gets a type and a name but no data, and no file is written under FileName.
        // Tests that need sizes set them on the document themselves.
        MDIWindow* w = window->newMDIWindow(true);
        w->doc->TypeExtension = QString::fromLatin1(type);
        w->doc->DocumentName = QString::fromLatin1(name) + QString::fromLatin1(type);
        w->doc->FileName = dir.filePath(w->doc->DocumentName);
        activate(w);
        return w;
    }
    void activate(QWidget* w)
    {
        // The workspace activates frames, not their contents: the document window's parent is its
        // QMdiSubWindow. Processing events lets handlers of the activation run before the caller
        // goes on.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
    }
    // Counts frames, so 3D windows are included.
    int windowCount() const { return int(window->workspaceZN()->subWindowList().size()); }
    void settle()
    {
        // Handling a resize or layout event can post further events, so one pass may leave the
        // sizes unfinished.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

};

}  // namespace

// Every query for the current document is asked with each kind of window active; a query whose
// type doesn't match must give null, not the last matching document.
TEST_F(WorkspaceTest, CurrentDocumentOfEveryWindowKind)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    MDIWindow* fmr = addDocumentWindow(".fmr");
    MDIWindow* dmr = addDocumentWindow(".dmr");
    MDIWindow* amr = addDocumentWindow(".amr");
    // The first 3D window belongs to the volume and passes its document on; the second has none.
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(vmr);
    MDIWindowOpenGL* bare = window->newMDIWindowOpenGL(nullptr);
    // Only these two documents show a map. The 3D window of the volume must still give null for
    // the map query, although its document has one.
    fmr->doc->mapOverlayShown = true;
    vmr->doc->mapOverlayShown = true;
    EXPECT_TRUE(vmr->doc->Has3DView);
    EXPECT_EQ(scene->objectName(), "MDIWindowOpenGL");
    EXPECT_EQ(vmr->objectName(), "MDIWindow");

    struct Case {
        const char* name;
        QWidget* active;
        // checkDoc, VMR, FMR, DMR, AMR, FMRorDMRorAMR, WithMap
        std::array<CerebrixZnDoc*, 7> expected;
    };
    CerebrixZnDoc* v = vmr->doc;
    CerebrixZnDoc* f = fmr->doc;
    CerebrixZnDoc* d = dmr->doc;
    CerebrixZnDoc* a = amr->doc;
    const Case cases[] = {
        {"anatomical", vmr, {v, v, nullptr, nullptr, nullptr, nullptr, v}},
        {"functional", fmr, {f, nullptr, f, nullptr, nullptr, f, f}},
        {"diffusion", dmr, {d, nullptr, nullptr, d, nullptr, d, nullptr}},
        {"slice images", amr, {a, nullptr, nullptr, nullptr, a, a, nullptr}},
        {"3D window of the volume", scene, {v, v, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"3D window without a document", bare, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activate(c.active);
        // All queries start from the active window, so a failed activation would make the whole
        // row meaningless.
        ASSERT_EQ(window->workspaceZN()->activeChildWindow(), c.active);
        const std::array<CerebrixZnDoc*, 7> got{window->checkDoc(),           window->checkDocIsVMR(),
                                                window->checkDocIsFMR(),       window->checkDocIsDMR(),
                                                window->checkDocIsAMR(),       window->checkDocIsFMRorDMRorAMR(),
                                                window->checkDocWithMap()};
        EXPECT_EQ(got, c.expected);
    }

    // Closing the volume's window takes its 3D window along. Each window goes
    // while its frame is still whole (a frame half destroyed is no frame to
    // what the window's going walks over), now and from the event loop.
    const auto goesInAWholeFrame = [](QWidget* w, bool& whole) {
        // By the time a QMdiSubWindow's base destructor deletes its children, the object is no
        // longer a QMdiSubWindow and the cast yields null. The flag therefore becomes true only if
        // the content was destroyed before its frame began to go. It also stays false if the
        // signal never arrives.
        QObject* frame = w->parentWidget();
        QObject::connect(w, &QObject::destroyed, frame, [frame, &whole] {
            whole = qobject_cast<QMdiSubWindow*>(frame) != nullptr;
        });
    };
    bool volumeWhole = false, sceneWhole = false;
    goesInAWholeFrame(vmr, volumeWhole);
    goesInAWholeFrame(scene, sceneWhole);
    // The guards are taken before the deletion, since the raw pointers can't be tested afterwards.
    const QPointer<MDIWindowOpenGL> sceneGuard(scene);
    const QPointer<QWidget> volumeFrame(vmr->parentWidget());
    window->destroyChildWindow(vmr);
    EXPECT_TRUE(sceneGuard.isNull());
    EXPECT_TRUE(volumeFrame.isNull());
    EXPECT_TRUE(volumeWhole);
    EXPECT_TRUE(sceneWhole);
    // Six windows were opened; the volume and its 3D window are gone.
    EXPECT_EQ(windowCount(), 4);

    bool later = false;
    goesInAWholeFrame(bare, later);
    const QPointer<QWidget> bareGuard(bare), bareFrame(bare->parentWidget());
    // The later variant must leave the window alive until the deferred deletion is delivered,
    // which the next lines do by hand instead of waiting for the event loop.
    deleteChildWindow(bare, WindowDeletion::Later);
    EXPECT_FALSE(bareGuard.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bareGuard.isNull());
    EXPECT_TRUE(bareFrame.isNull());
    EXPECT_TRUE(later);
    EXPECT_EQ(windowCount(), 3);
}

// Walks back and forth between a volume and a functional project and checks which followed dialogs
// are visible and which document each was last bound to.
TEST_F(WorkspaceTest, DialogsFollowTheActiveWindow)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    MDIWindow* fmr = addDocumentWindow(".fmr");
    // Holds the last document handed to each dialog's bind hook. The hooks refer to this map, so
    // it has to outlive their use.
    std::map<FollowedDialog, CerebrixZnDoc*> bound;
    // Registers a plain dialog with the main window. The returned QPointer tells later whether the
    // main window has deleted it.
    auto dialog = [&](FollowedDialog which, bool reopen) {
        auto* d = new QDialog(window);
        CerebrixZn::FollowedDialogHooks hooks;
        hooks.bind = [&bound, which](CerebrixZnDoc* doc) { bound[which] = doc; };
        hooks.reopenFlag = [reopen] { return reopen; };
        window->setFollowedDialog(which, d, hooks);
        return QPointer<QDialog>(d);
    };
    const auto tools = dialog(FollowedDialog::VolumeTools, true);
    const auto segmentation = dialog(FollowedDialog::AdvancedSegmentation, false);
    const auto fmrProperties = dialog(FollowedDialog::FMRProperties, true);
    const auto regions = dialog(FollowedDialog::RegionOfInterest, false);
    const auto acPoint = dialog(FollowedDialog::FindACPoint, false);
    // The dialog was created without a name, so this one comes from its registration.
    EXPECT_EQ(tools->objectName(), "VolumeToolsDlg");

    struct Step {
        const char* name;
        QWidget* activate;
        bool showRegions;   // the user shows the region dialog before the switch
        std::array<bool, 4> visible;   // tools, segmentation, FMR properties, regions
        CerebrixZnDoc* toolsBound;
    };
    // A hidden dialog keeps its binding: the volume tools stay bound to the volume while the
    // functional project is active. The segmentation dialog comes up for a volume even though its
    // reopen flag is false.
    const Step steps[] = {
        {"anatomical shows tools and segmentation", vmr, false, {true, true, false, false}, vmr->doc},
        {"functional hides them and shows its properties", fmr, true, {false, false, true, false}, vmr->doc},
        // the region dialog comes back with the volume it was last shown for
        {"back to anatomical", vmr, false, {true, true, false, true}, vmr->doc},
        {"regions shown for the volume", fmr, false, {false, false, true, false}, vmr->doc},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Shown before the switch, while the volume is still active; the region dialog is then
        // remembered for that volume and returns with it in the third step.
        if (s.showRegions)
            regions->show();
        activate(s.activate);
        // If activation has already run the slot, this is a second call for the same window, and
        // the expected states must hold after it too.
        window->slotActiveWindowChanged(s.activate);   // as after a load, whatever the toolkit did
        EXPECT_EQ(tools->isVisible(), s.visible[0]);
        EXPECT_EQ(segmentation->isVisible(), s.visible[1]);
        EXPECT_EQ(fmrProperties->isVisible(), s.visible[2]);
        EXPECT_EQ(regions->isVisible(), s.visible[3]);
        EXPECT_EQ(bound[FollowedDialog::VolumeTools], s.toolsBound);
    }
    EXPECT_TRUE(acPoint.isNull());   // the point dialogs go when a volume becomes active
    EXPECT_EQ(bound[FollowedDialog::FMRProperties], fmr->doc.data());
    EXPECT_EQ(bound[FollowedDialog::RegionOfInterest], vmr->doc.data());   // functional projects do not bind it

    // One second after the last window closed every dialog is gone.
    window->destroyChildWindow(vmr);
    // Both windows have to be gone first, as the clean-up applies to an empty workspace. Calling
    // checkDialogs directly spares the test the delay.
    window->destroyChildWindow(fmr);
    window->checkDialogs();
    EXPECT_TRUE(tools.isNull() && segmentation.isNull() && fmrProperties.isNull() && regions.isNull());
}

// The clean-up after the last window closed waits while a followed dialog
// runs a modal dialog of its own (made on its stack): the dialog goes once
// the modal one has returned.
TEST_F(WorkspaceTest, TheCleanUpWaitsForAModalDialogOfAFollowedDialog)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    auto* regions = new QDialog(window);
    // Empty hooks are allowed: this dialog neither binds a document nor reports a reopen flag.
    window->setFollowedDialog(FollowedDialog::RegionOfInterest, regions, {});
    const QPointer<QDialog> guarded(regions);
    bool keptUnderModal = false;
    // Starts as the opposite of the expected result, so Rejected can only come from the dialog
    // itself.
    QDialog::DialogCode answer = QDialog::Accepted;
    {
        // The modal dialog is a child of the followed one but lives on the stack. Deleting the
        // parent now would make Qt delete this stack object as well.
        QDialog own(regions);   // as the region dialog's Define VOI dialog
        // Has to be set up before exec, which blocks until the dialog closes; the callback runs
        // inside that call. The guard is read there because the modal dialog is open only at that
        // time.
        const ModalCheck check = whenModalShows([&](QWidget*) {
            window->destroyChildWindow(vmr);   // a script closes the last window
            window->checkDialogs();
            keptUnderModal = !guarded.isNull();
            // Ends exec below; without it the test would not go on.
            own.reject();
        });
        answer = QDialog::DialogCode(own.exec());
        // Without this, a callback that was never called could pass unnoticed.
        EXPECT_TRUE(check.ran());
    }
    EXPECT_TRUE(keptUnderModal) << "the followed dialog went under its own modal dialog";
    EXPECT_EQ(answer, QDialog::Rejected);
    // The modal dialog has left its scope, so the same clean-up now deletes the followed dialog.
    window->checkDialogs();
    EXPECT_TRUE(guarded.isNull());
}

// Three ways of closing must ask the same single question and obey its answer. Over the table only
// Cancel keeps the window and only Save changes the file.
TEST_F(WorkspaceTest, ClosingAModifiedDocumentAsks)
{
    enum class Path { FileClose, CloseBox, WorkspaceButton };
    struct Case {
        const char* name;
        Path path;
        SaveChoice answer;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"File > Close, Save", Path::FileClose, SaveChoice::Save, true, true},
        {"File > Close, Discard", Path::FileClose, SaveChoice::Discard, true, false},
        {"File > Close, Cancel", Path::FileClose, SaveChoice::Cancel, false, false},
        {"close box, Cancel", Path::CloseBox, SaveChoice::Cancel, false, false},
        {"close box, Save", Path::CloseBox, SaveChoice::Save, true, true},
        {"workspace button, Cancel", Path::WorkspaceButton, SaveChoice::Cancel, false, false},
        {"workspace button, Discard", Path::WorkspaceButton, SaveChoice::Discard, true, false},
    };
    const QString path = writeVolume(QStringLiteral("edit.vmr"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback rec;
        rec.saveChoices = {c.answer};
        // Restores the file for each row. Otherwise the 200 written by the first Save would still
        // be on disk and the Discard row would seem to have saved.
        writeVolume(QStringLiteral("edit.vmr"));
        CerebrixZnDoc* doc = window->openFile(path, false);
        ASSERT_NE(doc, nullptr);
        QPointer<CerebrixZnDoc> guard(doc);
        // Voxel 0 is 1 on disk. Writing into the array doesn't mark the document, so the flag is
        // set by hand; without it there would be no question.
        doc->VMRData[0] = 200;
        doc->setModifiedFlag(true);
        QWidget* w = window->workspaceZN()->activeChildWindow();
        switch (c.path) {
        case Path::FileClose:
            window->slotFileClose();
            break;
        case Path::CloseBox:
            w->parentWidget()->close();
            break;
        case Path::WorkspaceButton: {
            QAction close;
            // The action carries the window's position in childWindows as its data, and that
            // number is how the slot finds the window to close.
            close.setData(int(window->workspaceZN()->childWindows().indexOf(w)));
            QObject::connect(&close, &QAction::triggered, window, &CerebrixZn::clickedOnWorkspaceButtonClose);
            close.trigger();
            break;
        }
        }
        // A closed window may be deleted only by a deferred event. Delivering it here lets the
        // guard show whether the document went.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exactly one question: none would lose the edit silently, a second would ask twice. It
        // also makes the index below valid.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(rec.messages[0].text.contains("\"edit.vmr\" has been modified"));
        EXPECT_EQ(guard.isNull(), c.closes);
        // Only a cancelled close leaves the document alive, so doc may be used only in this
        // branch. The window is then removed so that the next row starts with an empty workspace.
        if (!c.closes) {
            EXPECT_TRUE(doc->isModified());
            window->destroyChildWindow(w);   // clean up without asking again
        }
        VmrFileRecord onDisk;
        QString why;
        ASSERT_TRUE(readVmrFile(path, onDisk, why));
        EXPECT_EQ(onDisk.voxels[0] == 200, c.written);
    }
    EXPECT_EQ(windowCount(), 0);
}

// One session from opening to closing, through the menu actions. The steps build on each other:
// the second document stays active until it is closed.
TEST_F(WorkspaceTest, DocumentsAreOpenedArrangedSavedAndClosedFromTheMenus)
{
    RecordingFeedback rec;
    const QString first = writeVolume(QStringLiteral("first.vmr"));
    const QString second = writeVolume(QStringLiteral("second.vmr"));
    // Each file dialog takes the next answer, so the first Open gets first.vmr and the second gets
    // second.vmr.
    rec.fileAnswers = {first, second};
    // Triggering a disabled action does nothing, so the enabled state is checked to keep a dead
    // command from looking like a silent success. A failed ASSERT leaves only this lambda, not the
    // test.
    auto trigger = [&](const char* name) {
        QAction* a = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    };
    trigger("fileOpenAction");
    trigger("fileOpenAction");
    ASSERT_EQ(windowCount(), 2);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("CerebrixZn.OpenDocument( \"%1\" );").arg(second)));
    EXPECT_EQ(window->workspaceZN()->activeChildWindow()->windowTitle(), " second.vmr");
    // Only the last two entries are compared, as the list may hold earlier ones.
    EXPECT_EQ(window->recentlyOpenedVMRFiles.mid(window->recentlyOpenedVMRFiles.size() - 2),
              (QStringList{first, second}));

    // Arranged: tiled windows get their content's proportions.
    window->workspaceZN()->tileWorkspace();
    settle();
    for (QWidget* w : window->workspaceZN()->childWindows())
        EXPECT_TRUE(window->isChildWindowSquare(w));

    // An edit of the active (second) document is saved in place.
    CerebrixZnDoc* doc = window->checkDoc();
    // The edits below are checked in second.vmr, so it has to be the active document.
    ASSERT_EQ(doc->FileName, second);
    doc->VMRData[5] = 250;
    doc->setModifiedFlag(true);
    trigger("fileSaveAction");
    EXPECT_FALSE(doc->isModified());
    VmrFileRecord onDisk;
    QString why;
    ASSERT_TRUE(readVmrFile(second, onDisk, why));
    EXPECT_EQ(onDisk.voxels[5], 250);

    // Save As that cannot write keeps the mark and says so; one that works renames.
    doc->VMRData[6] = 251;
    doc->setModifiedFlag(true);
    // A directory already has the chosen name, so opening it as a file for writing fails on any
    // platform.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.vmr")));
    rec.clear();
    rec.fileAnswers = {dir.filePath(QStringLiteral("taken.vmr"))};
    trigger("fileSaveAsAction");
    EXPECT_TRUE(rec.hasMessageContaining(" ERROR: Could not save file! "));
    EXPECT_TRUE(doc->isModified());
    // The new name may be taken over only after a successful write; otherwise the next Save would
    // go to the wrong place.
    EXPECT_EQ(doc->FileName, second);
    // Given without an extension; the document ends up as renamed.vmr.
    rec.fileAnswers = {dir.filePath(QStringLiteral("renamed"))};
    trigger("fileSaveAsAction");
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->FileName, dir.filePath(QStringLiteral("renamed.vmr")));
    EXPECT_EQ(window->workspaceZN()->activeChildWindow()->windowTitle(), " renamed.vmr");

    // Both closed without a question: nothing is left unsaved.
    rec.clear();
    // The first close leaves the other document active, and the second closes that one.
    trigger("fileCloseAction");
    trigger("fileCloseAction");
    EXPECT_EQ(windowCount(), 0);
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(WorkspaceTest, UntitledDocumentsGoToSaveAsAndOpeningErrorsLeaveNoWindow)
{
    RecordingFeedback rec;
    // The name alone makes this document untitled, although its file exists. Save then asks for a
    // name instead of overwriting untitled.vmr.
    CerebrixZnDoc* doc = window->openFile(writeVolume(QStringLiteral("untitled.vmr")), false);
    ASSERT_NE(doc, nullptr);
    rec.fileAnswers = {dir.filePath(QStringLiteral("named.vmr"))};
    window->slotFileSave();
    EXPECT_EQ(doc->DocumentName, "named.vmr");
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("named.vmr"))));

    struct Case {
        const char* name;
        QString file;
        const char* message;   // empty: status text only
    };
    // A file of two bytes exists and has the right extension, so it fails only while being read.
    QFile bad(dir.filePath(QStringLiteral("short.vmr")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x08\x00", 2);
    bad.close();
    const Case cases[] = {
        {"cancelled dialog", QString(), ""},
        {"unknown type", dir.filePath(QStringLiteral("scan.nii")), "ERROR: Unknown file format!"},
        {"missing file", dir.filePath(QStringLiteral("none.vmr")), "ERROR - Can not find file"},
        {"truncated volume", bad.fileName(), "ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        EXPECT_EQ(window->openFile(c.file, false), nullptr);
        // The one window left is the document saved above as named.vmr; a failed opening must
        // neither add a window nor remove this one.
        EXPECT_EQ(windowCount(), 1);
        if (*c.message) {
            EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message)));
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
        // Wrapping one side in std::string compares the text; two char pointers would compare
        // addresses. The unknown type is left out of the check on the status text.
        if (c.name != std::string("unknown type")) {
            EXPECT_EQ(rec.statusTexts.last(), " Loading aborted");
        }
    }
}

// The conversion writes a sagittal copy, opens it and closes the transversal original, which has
// an unsaved change here.
TEST_F(WorkspaceTest, TransversalVolumeIsReplacedByItsSagittalCopy)
{
    RecordingFeedback rec;
    const QString source = writeVolume(QStringLiteral("tra.vmr"), true);
    CerebrixZnDoc* doc = window->openFile(source, false);
    ASSERT_NE(doc, nullptr);
    doc->setModifiedFlag(true);   // an unsaved change is asked about before the window closes
    // One answer for each step: yes to the conversion, the name of the copy, and Discard when the
    // original closes.
    rec.answers = {true};
    rec.fileAnswers = {dir.filePath(QStringLiteral("tra_SAG"))};
    rec.saveChoices = {SaveChoice::Discard};
    ASSERT_TRUE(doc->checkToSAG(false));
    // The original's window may still await its deletion. After this, doc must no longer be used,
    // so the result is fetched anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(windowCount(), 1);
    CerebrixZnDoc* result = window->checkDoc();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->DocumentName, "tra_SAG.vmr");
    // Transversal 8 x 6 x 4: rows along x become the right-left axis.
    EXPECT_EQ((std::array<int, 3>{result->ResolutionX, result->ResolutionY, result->DimZ}),
              (std::array<int, 3>{6, 4, 8}));
    EXPECT_TRUE(result->RadiologicalConvention);
    EXPECT_EQ(rec.messages.size(), 2u);   // the sagittal question and the close question
    VmrFileRecord onDisk;
    QString why;
    ASSERT_TRUE(readVmrFile(source, onDisk, why));
    EXPECT_EQ(onDisk.dimX, 8);   // the source file is unchanged
}

TEST_F(WorkspaceTest, ZoomMosaicCrossAndSmallCommands)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    // The sizes are set by hand on a document without voxels; the layout arithmetic needs no data.
    vmr->doc->ResolutionX = 256;
    vmr->doc->ResolutionY = 256;
    vmr->doc->DimZ = 200;
    vmr->adjustMDIWindowSize();
    settle();
    EXPECT_EQ(vmr->view->size(), QSize(512, 512));
    window->slotZoomIn();
    settle();
    // One zoom step doubles the 512 x 512 view, and the window follows without a separate call to
    // adjust it.
    EXPECT_EQ(vmr->doc->LayoutZoomLevel, 2);
    EXPECT_EQ(vmr->view->size(), QSize(1024, 1024));
    // Ten is the highest level, so a further zoom in leaves it unchanged.
    vmr->doc->LayoutZoomLevel = 10;
    window->slotZoomIn();
    EXPECT_EQ(vmr->doc->LayoutZoomLevel, 10);
    // The command uses the flag up: it skips its work once and clears it, so the next command runs
    // normally.
    g_ShiftReleaseKey = true;   // Shift at the last release: the command changes nothing
    window->slotZoomOut();
    EXPECT_EQ(vmr->doc->LayoutZoomLevel, 10);
    EXPECT_FALSE(g_ShiftReleaseKey);

    // The new window becomes active, so the row commands below act on it and no longer on the
    // volume.
    MDIWindow* fmr = addDocumentWindow(".fmr");
    fmr->doc->ResolutionX = fmr->doc->ResolutionY = 64;
    fmr->doc->LayoutNColumns = 4;
    fmr->doc->LayoutNRows = 1;
    fmr->doc->LayoutZoomLevel = 2;
    // One row is the minimum, so this changes nothing. The two increases then give 3 rows, and the
    // view becomes 4 * 64 * 2 = 512 by 3 * 64 * 2 = 384.
    window->slotDecreaseRows();
    EXPECT_EQ(fmr->doc->LayoutNRows, 1);
    window->slotIncreaseRows();
    window->slotIncreaseRows();
    settle();
    EXPECT_EQ(fmr->view->size(), QSize(512, 384));

    // The cross of every volume follows, held inside it.
    window->updateCrossInAllVMRs(200, 0, -300);
    // The functional window is active, yet the volume's cross moves. The coordinate 0 lands on the
    // middle, 128, while 200 and -300 fall outside and stop at 255 and 0.
    EXPECT_EQ(vmr->doc->CrossX, 255.0f);
    EXPECT_EQ(vmr->doc->CrossY, 128.0f);
    EXPECT_EQ(vmr->doc->CrossZ, 0.0f);

    struct Probe {
        const char* name;
        QByteArray bytes;
        int type;
    };
    const Probe probes[] = {{"magic", QByteArray::fromHex("D4C3B2A1"), 1},
                            {"other", QByteArray::fromHex("01000000"), 2},
                            {"empty", QByteArray(), 2}};
    // A file that starts with the magic bytes is type 1. Any other readable file counts as type 2,
    // even an empty one, and 0 is left for a file that can't be opened.
    for (const Probe& p : probes) {
        QFile f(dir.filePath(QLatin1String(p.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.bytes);
        f.close();
        EXPECT_EQ(CerebrixZn::getVMPType(f.fileName()), p.type) << p.name;
    }
    EXPECT_EQ(CerebrixZn::getVMPType(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST_F(WorkspaceTest, DragReleaseSquaresTheWindowAndFullScreenHidesTheBars)
{
    MDIWindow* vmr = addDocumentWindow(".vmr");
    vmr->doc->ResolutionX = vmr->doc->ResolutionY = 256;
    auto* frame = qobject_cast<QMdiSubWindow*>(vmr->parentWidget());
    // The frame is larger than the view by its borders and title bar. Taking off the current view
    // size and adding the wanted one gives the view exactly 600 x 500.
    frame->resize(frame->size() - vmr->view->size() + QSize(600, 500));
    settle();
    ASSERT_EQ(vmr->view->size(), QSize(600, 500));
    // Null asks about the active window, as the same call shows after the release, when the answer
    // turns to true.
    EXPECT_FALSE(window->isChildWindowSquare(nullptr));

    // A release ends a drag that a press on the frame's edge started.
    WorkspaceState& st = window->workspaceState();
    // Stands in for the press on the frame's edge. Any value other than (-1, -1) means a drag is
    // under way, and the release has to reset it.
    st.dragStart = QPoint(10, 10);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vmr->view, &release);
    settle();
    EXPECT_EQ(st.dragStart, QPoint(-1, -1));
    // Squaring after a drag fits both sides, so the shorter side, 500, wins over 600.
    EXPECT_EQ(vmr->view->size(), QSize(500, 500));
    EXPECT_TRUE(window->isChildWindowSquare(nullptr));

    window->switchFullScreen();
    EXPECT_FALSE(window->standardToolBar()->isVisible());
    EXPECT_FALSE(window->toolBox()->isVisible());
    window->switchFullScreen();
    EXPECT_TRUE(window->standardToolBar()->isVisible());
    EXPECT_TRUE(window->toolBox()->isVisible());

    // The overlay colour table after start-up.
    const VoiList& vl = window->voiList;
    EXPECT_EQ((std::array<int, 3>{vl.overlayColorsR[0], vl.overlayColorsG[0], vl.overlayColorsB[0]}),
              (std::array<int, 3>{138, 169, 217}));
    // Samples one channel each of entries 200, 6 and 254, which all have to be at full value; the
    // last entry, 255, is black.
    EXPECT_EQ((std::array<int, 3>{vl.overlayColorsR[200], vl.overlayColorsG[6], vl.overlayColorsB[254]}),
              (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ((std::array<int, 3>{vl.overlayColorsR[255], vl.overlayColorsG[255], vl.overlayColorsB[255]}),
              (std::array<int, 3>{0, 0, 0}));
    // No overlay colour is selected at the start.
    EXPECT_EQ(st.selectedOverlayColor, -1);
}

// Closing a maximized document leaves the workspace maximized: the window
// that follows comes up maximized, by File > Close and by the frame's button.
TEST_F(WorkspaceTest, ClosingAMaximizedDocumentKeepsTheMaximizedMode)
{
    MDIWindow* first = addDocumentWindow(".fmr", "first");
    MDIWindow* second = addDocumentWindow(".fmr", "second");
    MDIWindow* third = addDocumentWindow(".fmr", "third");
    auto frameOf = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    // Guards rather than raw pointers, because one of these frames is deleted before the final
    // comparison.
    const QPointer<QMdiSubWindow> firstFrame = frameOf(first), secondFrame = frameOf(second);
    frameOf(third)->showMaximized();
    settle();
    ASSERT_TRUE(frameOf(third)->isMaximized());

    // Closes the third window, the active one. Its document is unmodified, so no question holds up
    // the close.
    window->slotFileClose();
    settle();
    ASSERT_EQ(windowCount(), 2);
    QMdiSubWindow* next = window->workspaceZN()->activeSubWindow();
    ASSERT_NE(next, nullptr);
    // The window that follows was never maximized itself, so the state must have been carried over
    // from the closed one.
    EXPECT_TRUE(next->isMaximized());

    QPointer<QMdiSubWindow> closing = next;
    // The frame's own close takes another route than the menu command but must carry the state
    // over too.
    next->close();
    settle();
    // The deletion is delivered between two rounds of events: the first lets the close finish, the
    // second lets the workspace settle on its next window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_EQ(windowCount(), 1);
    EXPECT_TRUE(closing.isNull());
    QMdiSubWindow* last = window->workspaceZN()->activeSubWindow();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isMaximized());
    // Which of the two windows comes up next is left open, so either is accepted.
    EXPECT_TRUE(last == firstFrame || last == secondFrame);

    // A normal window that closes changes nothing for the others.
    last->showNormal();
    // Opened after the remaining window went back to normal, so closing it must not bring a
    // maximized state back.
    addDocumentWindow(".fmr", "fourth");
    window->slotFileClose();
    settle();
    ASSERT_NE(window->workspaceZN()->activeSubWindow(), nullptr);
    EXPECT_FALSE(window->workspaceZN()->activeSubWindow()->isMaximized());
}
