#pragma once
// Every command of the main window (its menus, tool bars, the side panel's
// window menu and the volume tools' buttons, as the window itself lists them)
// run with two documents of one kind open: when a modal dialog comes up, the
// active document's window closes under it (as a script or a session manager
// closes it), then whatever dialog is still up is accepted (a question box is
// answered Yes, or Save). Each dialog must run through the one dialog helper
// and must have gone with the closed window, a question box too; the closed
// window leaves the workspace's list at once, while its document lives until
// the command returned and goes then; the program goes on and the second
// document is as it was.
//
//   class Shard : public ModalDialogsTable { };
//   TEST_P(Shard, ...) { runTable(GetParam()); }

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/v16_file.h"
#include "document/vmr_file.h"
#include "foundation/color_chooser.h"
#include "foundation/content_stamp.h"
#include "foundation/modal_dialog_run.h"
#include "foundation/recording_feedback.h"
#include "foundation/widget_feedback.h"
#include "spatial/vtc_file.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/app/recorded_browser.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "volumetools/volume_tools_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <vector>

enum class DocumentKind { Vmr, V16, Fmr, VtcVmr, Dmr, Mesh };

// Starts `stray` failing and closing any dialog that comes up while `inRow`
// is false (a command's late step between rows) rather than waiting for ever.
inline void failStrayDialogs(QTimer& stray, const bool& inRow)
{
    stray.setInterval(5);
    QObject::connect(&stray, &QTimer::timeout, [&inRow] {
        QWidget* modal = inRow ? nullptr : QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QDialog*>(modal)) {
            ADD_FAILURE() << "a dialog came up outside its command: " << d->objectName().toStdString();
            d->reject();
        }
    });
    stray.start();
}

// The program's own boxes, made before the recording sink so that it goes on top.
struct QuestionBoxes {
    WidgetFeedback boxes;
};

// Records everything as the recording sink does, but asks the yes/no and the
// Save/Discard/Cancel questions with the program's own boxes while
// `questionsInBoxes` is set: a command whose first modal window is such a
// question gets its row too.
class QuestionBoxFeedback : private QuestionBoxes, public RecordingFeedback
{
public:
    int messageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent) override
    {
        if (questionsInBoxes && (kind == MessageKind::Question || kind == MessageKind::SaveDiscardCancel)) {
            messages.push_back({kind, title, text});
            return boxes.messageBox(kind, title, text, parent);
        }
        return RecordingFeedback::messageBox(kind, title, text, parent);
    }
    bool questionsInBoxes = true;
};

inline const char* documentKindName(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Vmr: return "VMR";
    case DocumentKind::V16: return "V16";
    case DocumentKind::Fmr: return "FMR";
    case DocumentKind::VtcVmr: return "VTCLinkedVMR";
    case DocumentKind::Dmr: return "DMR";
    case DocumentKind::Mesh: return "Mesh";
    }
    return "";
}

class ModalDialogsTable : public MainWindowSuite
{
protected:
    // A command as the window lists it: where it sits and how it is found again
    // after the windows changed (the side panel rebuilds its menus).
    struct Command {
        QString where;   // "menu", "tool bar", "side panel", "volume tools"
        QString key;     // object name, or the entry's text
        QString label() const { return where + QStringLiteral(": ") + key; }
    };

    // What one run of a command saw.
    struct Seen {
        QStringList dialogs;      // object names of the modal dialogs, in order
        QStringList failures;
        bool closed = false;      // the active document's window was closed under a dialog
    };

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        savedChooser = colorChooser();
        colorChooser() = [](QWidget*, const QColor&) { return QColor(); };   // no colour dialog
    }
    void TearDown() override
    {
        colorChooser() = savedChooser;
        MainWindowSuite::TearDown();
    }

    // Commands that end the program or the session itself are run by the
    // Quit tests; what remains is every other entry the window shows.
    static bool runsHere(const QString& key)
    {
        static const std::set<QString> kOwnTests{QStringLiteral("fileQuitAction")};
        return !kOwnTests.count(key);
    }

    // ---- the documents -------------------------------------------------

    QString folderOf(int which) const { return dir.filePath(QStringLiteral("doc%1").arg(which)); }

    // Writes the files of document `which` (0: the one closed, 1: the one kept).
    void writeFiles(DocumentKind kind, int which)
    {
        const QString folder = folderOf(which);
        QDir().mkpath(folder);
        QString why;
        VmrFileRecord vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = kDim;
        vmr.voxels.resize(size_t(kDim * kDim * kDim));
        for (size_t i = 0; i < vmr.voxels.size(); ++i)
            vmr.voxels[i] = static_cast<unsigned char>(40 + (i * 7 + size_t(which) * 13) % 160);
        ASSERT_TRUE(writeVmrFile(folder + QStringLiteral("/anat.vmr"), vmr, why)) << why.toStdString();
        if (kind == DocumentKind::Vmr) {   // a second volume to coregister with
            for (size_t i = 0; i < vmr.voxels.size(); ++i)
                vmr.voxels[i] = static_cast<unsigned char>(30 + (i * 5 + size_t(which) * 3) % 170);
            ASSERT_TRUE(writeVmrFile(folder + QStringLiteral("/second.vmr"), vmr, why)) << why.toStdString();
        }
        if (kind == DocumentKind::V16) {
            std::vector<std::uint16_t> v16(vmr.voxels.size());
            for (size_t i = 0; i < v16.size(); ++i)
                v16[i] = std::uint16_t(300 + (i * 11 + size_t(which)) % 900);
            ASSERT_TRUE(writeV16File(folder + QStringLiteral("/anat.v16"), v16.data(), kDim, kDim, kDim, why))
                << why.toStdString();
        }
        if (kind == DocumentKind::VtcVmr) {
            VtcFileRecord vtc;
            vtc.SourceFile = QStringLiteral("run1.fmr");
            vtc.NrOfVolumes = 12;
            vtc.Resolution = 3;
            vtc.XStart = vtc.YStart = vtc.ZStart = 0;
            vtc.XEnd = vtc.YEnd = vtc.ZEnd = 30;
            vtc.Data.resize(size_t(12 * 10 * 10 * 10));
            for (size_t i = 0; i < vtc.Data.size(); ++i)
                vtc.Data[i] = std::uint16_t(1000 + ((i / 1000) % 2) * (20 + (i + size_t(which)) % 17));
            ASSERT_TRUE(writeVtcFile(folder + QStringLiteral("/run1.vtc"), vtc, why)) << why.toStdString();
        }
        if (kind == DocumentKind::Fmr)
            (void)writeFunctionalProject(folder, {4, 5, 3, 12}, 2, [which](int v, int s, int r, int c) {
                return std::int16_t(1000 + ((v / 3) % 2) * (10 + s + r + c + which));
            });
        if (kind == DocumentKind::Dmr) {
            const StcGeometry g{4, 5, 3, 7};
            (void)writeDiffusionProject(folder, QStringLiteral("dwi"), g,
                                        sampledDataSet(g, [which](int v, int s, int r, int c) {
                                            return std::int16_t(500 + 40 * (v == 0) + s + r + c + which);
                                        }));
        }
    }

    // Opens document `which`; returns its window (for a mesh, the 3D window).
    QWidget* openDocument(DocumentKind kind, int which)
    {
        const QString folder = folderOf(which);
        QString file = folder + QStringLiteral("/anat.vmr");
        if (kind == DocumentKind::Fmr)
            file = folder + QStringLiteral("/run1.fmr");
        else if (kind == DocumentKind::Dmr)
            file = folder + QStringLiteral("/dwi.dmr");
        CerebrixZnDoc* doc = window->openFile(file, false);
        if (!doc)
            return nullptr;
        if (kind == DocumentKind::VtcVmr && !doc->linkVTCFile(folder + QStringLiteral("/run1.vtc"), 1))
            return nullptr;
        if (kind == DocumentKind::Vmr) {
            doc->loadSecondaryVMR(folder + QStringLiteral("/second.vmr"), false, false);
            if (doc->SecondaryVMRData.empty())
                return nullptr;
        }
        if (kind == DocumentKind::V16 && doc->V16Data.empty() && !doc->readV16(doc->v16FileName()))
            return nullptr;   // the 16-bit volume beside the VMR
        doc->setModifiedFlag(false);
        QWidget* documentWindow = window->workspaceZN()->activeChildWindow();
        if (kind != DocumentKind::Mesh)
            return documentWindow;
        window->slotSwitchToSurfaceModule();
        CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
        if (!view || !view->scene().createSurface(QStringLiteral("1280"), 5.0f, 8, 8, 8, false))
            return nullptr;
        view->scene().current()->savedContentStamp = meshContentStamp(*view->scene().current());
        return view->parentWidget();   // the 3D window
    }

    // What a command could change of the kept document: its data, maps, meshes,
    // modified state, and every file in its folder.
    std::size_t stampOf(QWidget* documentWindow, int which) const
    {
        std::size_t h = 1;
        auto add = [&h](const void* data, std::size_t bytes) { h = contentStamp(data, bytes, h); };
        CerebrixZnDoc* doc = nullptr;
        if (auto* w = qobject_cast<MDIWindow*>(documentWindow))
            doc = w->document();
        if (auto* w = qobject_cast<MDIWindowOpenGL*>(documentWindow)) {
            doc = w->document();
            if (CXZNOpenGLView* view = openGLViewOf(w->glView))
                for (const SurfaceMesh& mesh : view->scene().meshes) {
                    const std::size_t m = meshContentStamp(mesh);
                    add(&m, sizeof m);
                }
        }
        if (doc) {
            add(doc->VMRData.data(), doc->VMRData.size());
            add(doc->V16Data.data(), doc->V16Data.size() * 2);
            add(doc->SecondaryVMRData.data(), doc->SecondaryVMRData.size());
            add(doc->VTCData.data(), doc->VTCData.size() * 2);
            const int counts[] = {doc->vmpNrOfMaps, doc->cmpNrOfMaps, doc->NrOfVolumes, doc->isModified() ? 1 : 0};
            add(counts, sizeof counts);
        }
        QDirIterator files(folderOf(which), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            const QByteArray name = f.fileName().toUtf8();
            add(name.constData(), size_t(name.size()));
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                add(bytes.constData(), size_t(bytes.size()));
            }
        }
        return h;
    }

    void closeAllWindows()
    {
        for (int i = 0; i < 5 && !window->workspaceZN()->childWindows().isEmpty(); ++i) {
            QList<QPointer<QWidget>> open;
            for (QWidget* w : window->workspaceZN()->childWindows())
                open << w;
            for (const QPointer<QWidget>& w : open)   // closing one may close others with it
                if (w)
                    window->destroyChildWindow(w);
            QApplication::processEvents();
        }
    }

    // Both documents open, the first one active; false when one would not open.
    bool enter(DocumentKind kind, QPointer<QWidget>& closed, QPointer<QWidget>& kept)
    {
        closeAllWindows();
        kept = openDocument(kind, 1);
        closed = openDocument(kind, 0);
        if (!closed || !kept)
            return false;
        // Unsaved changes in the closed document: the commands that ask
        // about them first (Save, Discard or Cancel) get their rows too.
        if (auto* w = qobject_cast<MDIWindow*>(closed.data()); w && w->document())
            w->document()->setModifiedFlag(true);
        if (auto* w = qobject_cast<MDIWindowOpenGL*>(closed.data()))
            if (CXZNOpenGLView* view = openGLViewOf(w->glView); view && view->scene().current())
                view->scene().current()->savedContentStamp.reset();   // a mesh not saved yet
        activate(closed);
        return true;
    }

    void activate(QWidget* documentWindow)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(documentWindow->parentWidget()))
            window->workspaceZN()->setActiveSubWindow(sub);
        QApplication::processEvents();
        window->slotUpdateToolBoxState();
        window->slotUpdateMeshToolBoxState();
        window->slotUpdateWorkspaceItems();
        QApplication::processEvents();
    }

    // ---- the commands, from the window itself --------------------------

    static void menuActions(QMenu* menu, std::vector<QAction*>& out, std::set<QMenu*>& seen)
    {
        if (!seen.insert(menu).second)
            return;
        emit menu->aboutToShow();   // menus that fill themselves when opened
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                menuActions(a->menu(), out, seen);
            else
                out.push_back(a);
        }
    }

    static QString keyOf(const QAction* a)
    {
        return a->objectName().isEmpty() ? a->text() : a->objectName();
    }

    VolumeToolsDlg* volumeTools()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* tools = qobject_cast<VolumeToolsDlg*>(w))
                return tools;
        return nullptr;
    }

    // Every entry the window offers now, with a way to run it.
    // Every command the window offers now, with the volume tools' buttons for
    // the kinds that have them; the environment variable `onlyVariable`, when
    // set, keeps the rows whose key holds its text.
    std::vector<Command> listedCommands(DocumentKind kind, const char* onlyVariable)
    {
        if (kind != DocumentKind::Fmr && kind != DocumentKind::Dmr) {
            window->slotVolumeTools();   // its buttons are commands too
            QApplication::processEvents();
        }
        std::vector<Command> commands;
        for (const auto& [command, trigger] : offered())
            commands.push_back(command);
        EXPECT_GT(commands.size(), 100u);   // the whole window was listed
        const QString only = qEnvironmentVariable(onlyVariable);
        if (!only.isEmpty())
            std::erase_if(commands, [&](const Command& c) { return !c.key.contains(only); });
        return commands;
    }

    std::vector<std::pair<Command, std::function<void()>>> offered()
    {
        std::vector<std::pair<Command, std::function<void()>>> out;
        std::set<QString> keys;
        auto addAction = [&](const QString& where, QAction* a) {
            const Command c{where, keyOf(a)};
            if (c.key.isEmpty() || !runsHere(c.key) || !keys.insert(c.label()).second)
                return;
            const QPointer<QAction> guarded(a);
            out.push_back({c, [guarded] {
                               if (guarded && guarded->isEnabled())
                                   guarded->trigger();
                           }});
        };
        std::vector<QAction*> actions;
        std::set<QMenu*> seen;
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            menuActions(menu, actions, seen);
        if (m_menuBarEntries)   // the menus the bar shows that are not its children (File, ...)
            for (QAction* a : window->menuBar()->actions())
                if (a->menu())
                    menuActions(a->menu(), actions, seen);
        for (QAction* a : actions)
            addAction(QStringLiteral("menu"), a);
        for (QToolBar* bar : {window->standardToolBar(), window->toolBox(), window->meshToolBox()})
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !a->menu())
                    addAction(QStringLiteral("tool bar"), a);
        for (QToolButton* button : window->workspaceToolBar()->findChildren<QToolButton*>()) {
            if (!button->isChecked() || !button->menu())
                continue;
            for (QAction* a : button->menu()->actions())
                if (!a->isSeparator() && !a->menu() && !a->text().isEmpty())
                    out.push_back({Command{QStringLiteral("side panel"), a->text()}, {}});
        }
        if (VolumeToolsDlg* tools = volumeTools())
            for (QPushButton* b : tools->findChildren<QPushButton*>())
                if (!b->objectName().isEmpty() && keys.insert(QStringLiteral("volume tools: ") + b->objectName()).second)
                    out.push_back({Command{QStringLiteral("volume tools"), b->objectName()}, {}});
        return out;
    }

    // Runs `c` as the window offers it now; false when it offers it no more.
    bool run(const Command& c)
    {
        if (c.where == QLatin1String("side panel")) {
            for (QToolButton* button : window->workspaceToolBar()->findChildren<QToolButton*>()) {
                if (!button->isChecked() || !button->menu())
                    continue;
                for (QAction* a : button->menu()->actions())
                    if (a->text() == c.key && a->isEnabled()) {
                        a->trigger();
                        return true;
                    }
            }
            return false;
        }
        if (c.where == QLatin1String("volume tools")) {
            VolumeToolsDlg* tools = volumeTools();
            QPushButton* b = tools ? tools->findChild<QPushButton*>(c.key) : nullptr;
            if (!b || !b->isEnabled())
                return false;
            b->click();
            return true;
        }
        for (auto& [command, trigger] : offered())
            if (command.label() == c.label() && trigger) {
                trigger();
                return true;
            }
        return false;
    }

    // ---- one row --------------------------------------------------------

    // What a command works on in a document window: its document, or its 3D view.
    static QObject* contentOf(QWidget* documentWindow)
    {
        if (auto* w = qobject_cast<MDIWindow*>(documentWindow))
            return w->document();
        if (auto* w = qobject_cast<MDIWindowOpenGL*>(documentWindow))
            return w->glView.data();
        return nullptr;
    }

    // Runs `c` with both documents open; the first modal dialog's document
    // window closes under it, then every dialog still up is accepted.
    Seen runRow(DocumentKind kind, const Command& c, QPointer<QWidget> closed, QPointer<QWidget> kept,
                std::size_t keptBefore)
    {
        Seen seen;
        bool inCommand = false;            // the command has not returned yet
        bool closedUnderCommand = false;   // the window closed before it returned
        QPointer<QObject> closedContent;   // the closed window's document or 3D view
        QTimer poll;
        answerEachModal(poll, [&](QWidget* modal, const QPointer<QWidget>& dialog, const QString& name) {
            seen.dialogs << name;
            const QString holds = dialogHolds(modal);
            if (holds.isEmpty())
                seen.failures << QStringLiteral("%1 was run without the dialog helper").arg(seen.dialogs.last());
            if (!seen.closed && closed) {
                const QPointer<QObject> holder = dialogHolder(modal);
                const bool heldSomething = !holder.isNull();
                seen.closed = true;
                closedUnderCommand = inCommand;
                closedContent = contentOf(closed);
                window->destroyChildWindow(closed);   // as a script closes it
                if (dialog && dialog->isVisible() && heldSomething && holder.isNull())
                    seen.failures << QStringLiteral("%1 stayed up without what it held").arg(seen.dialogs.last());
                if (closedUnderCommand) {
                    if (dialog && dialog->isVisible())
                        seen.failures << QStringLiteral("%1 stayed up after its command's window closed")
                                             .arg(seen.dialogs.last());
                    if (closedContent.isNull())
                        seen.failures << QStringLiteral("the closed window's document went while its command ran");
                }
                if (closed && window->workspaceZN()->childWindows().contains(closed.data()))
                    seen.failures << QStringLiteral("the closed window is still listed");
            }
        }, [&](const QPointer<QWidget>& dialog, const QString& name) {   // refused the accept, or too many
            if (dialog && dialog->isVisible())
                seen.failures << QStringLiteral("%1 could not be ended").arg(name);
        });
        poll.start();
        m_inRow = true;
        inCommand = true;
        const bool ran = run(c);
        inCommand = false;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (closedUnderCommand && !closedContent.isNull())
            seen.failures << QStringLiteral("the closed window's document outlived its command");
        if (ran) {
            // Some commands go on from a short timer of their own (a 3D
            // window's mesh dialogs): their steps are the command's too.
            QEventLoop settle;
            QTimer::singleShot(kDelayedStepsMs, &settle, &QEventLoop::quit);
            settle.exec();
        }
        poll.stop();
        m_inRow = false;
        (void)kind;
        if (!ran)
            return seen;
        QApplication::processEvents();
        if (!seen.closed)
            return seen;
        if (!window)
            seen.failures << QStringLiteral("the main window went");
        else if (!kept)
            seen.failures << QStringLiteral("the other document's window went");
        else if (stampOf(kept, 1) != keptBefore)
            seen.failures << QStringLiteral("the other document changed");
        return seen;
    }

    // Looks every millisecond for a modal dialog not seen yet: `seen` gets it
    // once, with its name ("objectName (Class)"), then it is answered as far
    // as it goes (answerYesOrAccept). One that had to be ended as cancelled is
    // told to `unended` and forgotten, to be looked at again should it stay up.
    using ModalSeen = std::function<void(QWidget* modal, const QPointer<QWidget>& dialog, const QString& name)>;
    using ModalUnended = std::function<void(const QPointer<QWidget>& dialog, const QString& name)>;
    static void answerEachModal(QTimer& poll, ModalSeen seen, ModalUnended unended = {})
    {
        auto handled = std::make_shared<std::set<QWidget*>>();
        auto steps = std::make_shared<int>(0);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [handled, steps, seen = std::move(seen),
                                                    unended = std::move(unended)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || handled->count(modal))
                return;
            handled->insert(modal);
            const QString name = modal->objectName() + QStringLiteral(" (") + modal->metaObject()->className() + ')';
            const QPointer<QWidget> dialog(modal);
            seen(modal, dialog, name);
            if (!answerYesOrAccept(dialog, *steps)) {
                handled->erase(modal);
                if (unended)
                    unended(dialog, name);
            }
        });
    }

    // Answers a modal dialog as far as it goes: a question box Yes (or Save),
    // another dialog accepted, the `steps`th time at most six; one that stays
    // up then ends as cancelled. False when it had to be ended so.
    static bool answerYesOrAccept(const QPointer<QWidget>& dialog, int& steps)
    {
        auto* d = qobject_cast<QDialog*>(dialog.data());
        auto* box = qobject_cast<QMessageBox*>(d);
        QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
        if (box && !yes)
            yes = box->button(QMessageBox::Save);
        if (yes && d->isVisible() && ++steps <= 6)
            yes->click();   // a question goes on as far as it can
        else if (d && d->isVisible() && ++steps <= 6)
            d->accept();
        if (!dialog || !dialog->isVisible())
            return true;
        if (d)
            d->reject();
        else
            dialog->close();
        return false;
    }

    // A new main window, as the program starts one, after a Quit took the last.
    void newMainWindow()
    {
        closingCX = false;
        resetScriptState();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
    }

    // Runs `c` inside the program's own loop and quits the program from its
    // first modal dialog: the loop ends, the window goes, no dialog stays.
    // Returns whether a dialog came up.
    bool runQuitRow(DocumentKind kind, const Command& c)
    {
        if (!window)
            newMainWindow();
        QPointer<QWidget> closed, kept;
        if (!enter(kind, closed, kept)) {
            ADD_FAILURE() << "the documents did not open";
            return false;
        }
        if (c.where == QLatin1String("volume tools") && !volumeTools()) {
            window->slotVolumeTools();
            QApplication::processEvents();
        }
        const std::size_t keptFiles = stampOf(nullptr, 1);
        bool shown = false;
        bool ran = true;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || shown || !window)
                return;
            shown = true;
            window->slotFileQuit();   // as a session's end or a script's Exit does
        });
        QObject row;   // the row's timers end with it
        QTimer::singleShot(0, &row, [&] {
            m_inRow = true;
            poll.start();
            ran = run(c);
            // No dialog, also after the command's own delayed steps: not this
            // table's row. A dialog of a delayed step that is up already (its
            // step came late) is left to the poll.
            QTimer::singleShot(kDelayedStepsMs, &row, [&] {
                if (!shown && window && !QApplication::activeModalWidget())
                    QCoreApplication::exit(kNoDialog);
            });
        });
        // Only a run that hangs is this slow.
        QTimer::singleShot(60000, &row, [] { QCoreApplication::exit(kStillRunning); });
        const int result = QApplication::exec();
        poll.stop();
        m_inRow = false;
        if (!ran || (result == kNoDialog && !shown))
            return false;
        // A dialog that came as the loop was told there was none: its Quit
        // goes on outside the loop (the program closes when its dialog has
        // gone), and the row is checked once it has ended.
        QElapsedTimer quitting;
        quitting.start();
        while (window && closingCX && !quitting.hasExpired(10000)) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QWidget* left = QApplication::activeModalWidget();
        EXPECT_NE(result, kStillRunning) << "the program went on after Quit (closing " << closingCX << ", window "
                                         << !window.isNull() << ", dialog "
                                         << (left ? left->metaObject()->className() : "none") << ")";
        EXPECT_TRUE(window.isNull()) << "the main window stayed after Quit";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog outlived the program's window";
        EXPECT_EQ(stampOf(nullptr, 1), keptFiles) << "the other document's files changed";
        if (window) {   // the next row starts from a fresh window either way
            closingCX = false;
            delete window.data();
        }
        return true;
    }

    // Every command the window offers for this kind of document, in its own order.
    void runTable(DocumentKind kind)
    {
        QuestionBoxFeedback feedback;
        RecordedBrowser browser;
        writeFiles(kind, 0);
        writeFiles(kind, 1);
        if (HasFatalFailure())
            return;
        QTimer stray;
        failStrayDialogs(stray, m_inRow);
        QPointer<QWidget> closed, kept;
        ASSERT_TRUE(enter(kind, closed, kept));
        // CXZN_MODAL_ROW=fileQuitAction (a command's key, or part of it) runs only its rows.
        const std::vector<Command> commands = listedCommands(kind, "CXZN_MODAL_ROW");
        const QString only = qEnvironmentVariable("CXZN_MODAL_ROW");
        if (::testing::Test::HasFailure())
            return;
        int withDialog = 0;
        int askingFirst = 0;   // rows whose first modal window is a question box
        std::set<QString> dialogs;
        std::vector<Command> withDialogs;
        for (const Command& c : commands) {
            SCOPED_TRACE(c.label().toStdString());
            if (!enter(kind, closed, kept)) {
                ADD_FAILURE() << "the documents did not open again";
                return;
            }
            if (c.where == QLatin1String("volume tools") && !volumeTools()) {
                window->slotVolumeTools();
                QApplication::processEvents();
            }
            feedback.answers.clear();
            feedback.fileAnswers.clear();
            const std::size_t keptBefore = stampOf(kept, 1);
            const Seen seen = runRow(kind, c, closed, kept, keptBefore);
            if (!seen.dialogs.isEmpty()) {
                ++withDialog;
                askingFirst += seen.dialogs.first().endsWith(QStringLiteral("(QMessageBox)")) ? 1 : 0;
                withDialogs.push_back(c);
            }
            for (const QString& d : seen.dialogs)
                dialogs.insert(d.section(QLatin1Char(' '), 0, 0));
            for (const QString& f : seen.failures)
                ADD_FAILURE() << f.toStdString() << " [" << seen.dialogs.join(QStringLiteral(", ")).toStdString()
                              << "]";
            ASSERT_TRUE(window) << "the program went";
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed up";
        }
        std::cout << documentKindName(kind) << ": " << commands.size() << " commands, " << withDialog
                  << " with a modal dialog (" << askingFirst << " asking first), " << dialogs.size() << " dialogs:";
        for (const QString& d : dialogs)
            std::cout << ' ' << d.toStdString();
        std::cout << '\n';
        if (only.isEmpty()) {
            EXPECT_GT(withDialog, 10);   // the table reached the dialogs
        }
        closeAllWindows();

        // Quit from each command's dialog ends the program.
        feedback.defaultSaveChoice = SaveChoice::Discard;
        feedback.questionsInBoxes = false;   // the Quit's own questions are answered by the queue
        int quitRows = 0;
        for (const Command& c : withDialogs) {
            SCOPED_TRACE("Quit under " + c.label().toStdString());
            quitRows += runQuitRow(kind, c) ? 1 : 0;
            if (HasFatalFailure())
                return;
        }
        if (only.isEmpty()) {
            EXPECT_GT(quitRows, 10);
        }
        if (!window)
            newMainWindow();   // for the suite's own end
    }

    static constexpr int kDim = 32;
    static constexpr int kStillRunning = 77;   // the loop's result when a run does not end
    static constexpr int kNoDialog = 78;
    static constexpr int kDelayedStepsMs = 150;   // longer than the program's own delayed steps (100 ms)
    ColorChooser savedChooser;
    bool m_inRow = false;
    bool m_menuBarEntries = false;   // list the menus of the bar's entries too (the closing walk's rows)
};
