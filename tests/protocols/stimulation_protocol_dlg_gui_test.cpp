// The stimulation protocol editor offscreen, driven by object name: its form,
// edits through the widgets, the check timer and apply button against the
// active window, PRT load and save, imports, the options dialog, the plot
// window, a closing target window or 3D window and a script edit refreshing
// the editor.
#include "foundation/color_chooser.h"
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/project_file.h"
#include "foundation/path_helpers.h"
#include "foundation/recording_feedback.h"
#include "plots/render_area.h"
#include "protocols/protocol_model.h"
#include "protocols/protocol_plot.h"
#include "protocols/protocol_time_course_plot_dlg.h"
#include "protocols/prt_file.h"
#include "protocols/stimulation_protocol_dlg.h"
#include "protocols/stimulation_protocol_options_dlg.h"
#include "scripting/cerebrix_zn_interface.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/view/cxzn_opengl_view.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The search goes through the whole widget tree by type and object name, so a renamed or retyped
// widget shows up here as a failure that prints its name. EXPECT does not stop the test: the null
// pointer is still returned to the caller.
template <class T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// qWait runs the event loop for the given milliseconds, so timers that fall due and deferred
// deletions are handled as they would be in the running program. The extra processEvents picks up
// what was posted at the very end of the wait.
void settle(int ms = 150)
{
    QTest::qWait(ms);
    QApplication::processEvents();
}

TEST(StimulationProtocolForm, OpensFoldedWithFocusOnClose)
{
    StimulationProtocolDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Stimulation Protocol"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::Tool);
    EXPECT_TRUE(dlg.testAttribute(Qt::WA_DeleteOnClose));
    // This dialog lives on the stack. With delete-on-close left on, closing it would call delete
    // on an object that was not made with new.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.show();
    settle(10);
    auto* intervals = child<QGroupBox>(&dlg, "IntervalsGrpBx");
    auto* units = child<QGroupBox>(&dlg, "TimeUnitsGrpBx");
    auto* expand = child<QPushButton>(&dlg, "ExpandBtn");
    EXPECT_FALSE(intervals->isVisible());
    EXPECT_FALSE(units->isVisible());
    EXPECT_EQ(expand->text(), QStringLiteral("Intervals >>"));
    EXPECT_EQ(dlg.focusWidget(), child<QPushButton>(&dlg, "CloseBtn"));
    EXPECT_EQ(child<QPushButton>(&dlg, "CloseBtn")->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    EXPECT_EQ(child<QPushButton>(&dlg, "EditConditionColorBtn")->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
    EXPECT_NE(dlg.findChild<QListWidget*>(QStringLiteral("m_ConditionList")), nullptr);
    // The height is taken after the first layout pass, since the second click on the button has to
    // bring back exactly this value.
    const int folded = dlg.height();
    expand->click();
    settle(10);
    EXPECT_TRUE(intervals->isVisible());
    EXPECT_EQ(expand->text(), QStringLiteral("Intervals <<"));
    EXPECT_GT(dlg.height(), folded);
    // Unfolding has to leave room to resize, so the upper limit is checked as well as the growth.
    EXPECT_EQ(dlg.maximumSize(), QSize(1000, 1000));
    expand->click();
    settle(10);
    EXPECT_FALSE(units->isVisible());
    EXPECT_EQ(dlg.height(), folded);
}

// Each test gets a fresh main window and temporary folder. The main window pointer, the closing
// flag, the two choosers and the refresh hook are global, so TearDown has to put them back or the
// next test would inherit them.
class EditorOnMainWindow : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        closingCX = false;
        window = new CerebrixZn;
        // Code that reaches the main window through the global pointer needs it set before any
        // document window or editor is made.
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        // ASSERT in SetUp is fatal, so the test body is not run without a folder to write to.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The chooser is emptied first because its lambda came from the test body that has just
        // ended. The saved one goes back once the window is gone.
        StimulationProtocolDlg::nameChooser() = {};
        // The QPointer is null if the window has already been deleted, and deleting null does
        // nothing. The global pointer is cleared after this line, so code that runs during the
        // destruction still finds it set.
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        // The hook outlives the window. Emptying it keeps a function set during the test from
        // being called once the editor is gone.
        setProtocolEditorRefreshHook({});
        StimulationProtocolDlg::nameChooser() = savedName;
        colorChooser() = savedColor;
    }
    // Makes a document window that looks as if it came from a project in the temporary folder:
    // type ".fmr" and name "run" give the document name "run.fmr" and a matching full path.
    // ProjectFolder carries its trailing slash. The 40 volumes and the TR of 2000 are the numbers
    // that the expectations in the tests are worked out from.
    MDIWindow* addDocumentWindow(const char* type, const char* name)
    {
        MDIWindow* w = window->newMDIWindow(true);
        w->doc->TypeExtension = QString::fromLatin1(type);
        w->doc->DocumentName = QString::fromLatin1(name) + QString::fromLatin1(type);
        w->doc->FileName = dir.filePath(w->doc->DocumentName);
        w->doc->ProjectFolder = dir.path() + QLatin1Char('/');
        w->doc->NrOfVolumes = 40;
        w->doc->TR = 2000.0f;
        // Activated last, so that whatever reacts to the window change finds the document fields
        // filled.
        activate(w);
        return w;
    }
    void activate(QWidget* w)
    {
        // The workspace activates the QMdiSubWindow frame, which is the parent of the document
        // window, not the document window itself.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
    }
    // Goes through the menu action and not a constructor, so the enabled state of the action and
    // the choice of target from the active window are tested too. The result can be null, which is
    // why the callers assert on it before use.
    StimulationProtocolDlg* openEditor()
    {
        auto* action = window->findChild<QAction*>(QStringLiteral("stimulationProtocolAction"));
        EXPECT_NE(action, nullptr);
        EXPECT_TRUE(action && action->isEnabled());
        if (action)
            action->trigger();
        return window->m_stimulationProtocolDlg.data();
    }
    // Adds a condition and renames it through the same buttons a user presses. The rename button
    // works on the current condition, so this relies on the new one being current after the click.
    void addNamedCondition(StimulationProtocolDlg* dlg, const QString& name)
    {
        child<QPushButton>(dlg, "AddConditionBtn")->click();
        settle();
        // The name is captured by value because the chooser stays installed after this function
        // has returned, until the next call or TearDown replaces it.
        StimulationProtocolDlg::nameChooser() = [name](QWidget*, const QString&) { return std::optional<QString>(name); };
        child<QPushButton>(dlg, "EditConditionNameBtn")->click();
    }

    // Stands in for message boxes and file dialogs: the tests queue answers in fileAnswers and
    // read back what was shown from messages.
    RecordingFeedback feedback;
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    // Both choosers are copied by value while the fixture is constructed, which is before SetUp
    // and before a test replaces them. A reference would follow the replacement and restore
    // nothing.
    const std::function<std::optional<QString>(QWidget*, const QString&)> savedName = StimulationProtocolDlg::nameChooser();
    const ColorChooser savedColor = colorChooser();
};

TEST_F(EditorOnMainWindow, BuildMarkConvertSaveApplyAndReadBack)
{
    MDIWindow* fmr = addDocumentWindow(".fmr", "run");
    StimulationProtocolDlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->objectName(), QStringLiteral("StimulationProtocolDlg"));
    EXPECT_EQ(dlg->protocolDoc(), fmr->doc.data());
    EXPECT_EQ(child<QLineEdit>(dlg, "m_TR")->text(), QStringLiteral("2000"));
    // With no condition yet the field shows 1. It takes the 40 volumes of the run once conditions
    // have been added, as checked below.
    EXPECT_EQ(child<QSpinBox>(dlg, "NrOfTimePointsSpBx")->value(), 1);

    addNamedCondition(dlg, QStringLiteral("Rest"));
    addNamedCondition(dlg, QStringLiteral("Faces"));
    auto* list = child<QListWidget>(dlg, "m_ConditionList");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Faces"));
    EXPECT_EQ(dlg->editor().copy.conditions[1].green, 255);   // second added colour 75, 255, 165
    EXPECT_EQ(child<QSpinBox>(dlg, "NrOfTimePointsSpBx")->value(), 40);   // the run's volumes

    // Intervals through the widgets: block duration 3, from 10 gives 10..12.
    child<QPushButton>(dlg, "ExpandBtn")->click();
    list->setCurrentRow(0);
    child<QSpinBox>(dlg, "EventDurationSpBx")->setValue(3);
    child<QPushButton>(dlg, "AddIntervalBtn")->click();
    EXPECT_EQ(child<QLineEdit>(dlg, "m_NrOfIntervals")->text(), QStringLiteral("1"));
    child<QSpinBox>(dlg, "m_IntervalFrom")->setValue(10);
    EXPECT_EQ(child<QSpinBox>(dlg, "m_IntervalTo")->value(), 12);

    // Marks in the plot become intervals of Faces.
    list->setCurrentRow(1);
    child<QPushButton>(dlg, "PlotWindowBtn")->click();
    settle(20);
    ProtocolTimeCoursePlotDlg* plot = dlg->plotDlg();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->objectName(), QStringLiteral("ProtocolTimeCoursePlotDlg"));
    EXPECT_EQ(plot->nrOfTimePoints, 40);
    child<QSpinBox>(plot, "m_SegmentSize")->setValue(10);
    child<QSpinBox>(plot, "m_SegmentOffset")->setValue(0);
    // Switched off here so that the check after the transfer can tell whether adding marks
    // switches it on again.
    plot->ShowProtocolOp->setChecked(false);
    plot->repaint();
    // The click position is computed with the plot's own geometry function from the actual canvas
    // size, so the test does not depend on fonts or window style.
    const ProtocolPlotGeometry g = protocolPlotGeometry(plot->canvas->width(), plot->canvas->height(), 40);
    // With segments of 10 and no offset, time point 25.5 falls in the third segment. That marks
    // indices 20 to 29, counted from zero, and leaves index 19 at -1. The protocol counts from
    // one, so the same segment becomes the interval 21..30.
    QTest::mouseClick(plot->canvas, Qt::LeftButton, {}, QPoint(g.x(25.5), plot->canvas->height() / 2));
    EXPECT_EQ(plot->timePointMarks[20], 0.5f);
    EXPECT_EQ(plot->timePointMarks[29], 0.5f);
    EXPECT_EQ(plot->timePointMarks[19], -1.0f);
    child<QPushButton>(plot, "AddToProtocolBtn")->click();
    EXPECT_EQ(dlg->editor().copy.conditions[1].from, std::vector<int>{21});
    EXPECT_EQ(dlg->editor().copy.conditions[1].to, std::vector<int>{30});
    EXPECT_EQ(plot->timePointMarks[20], -1.0f);   // cleared
    // The first condition has held its interval from 10 since the step above, so the second half
    // of this test is false here and the check box itself has to be on.
    EXPECT_TRUE(plot->ShowProtocolOp->isChecked() || dlg->editor().copy.conditions[0].from.empty());

    // Milliseconds and back.
    child<QCheckBox>(dlg, "m_TimeInMSecs")->click();
    EXPECT_EQ(dlg->editor().copy.conditions[0].from, std::vector<int>{18000});
    EXPECT_EQ(child<QLabel>(dlg, "EventDurationLbl")->text(), QStringLiteral("Event duration"));
    child<QCheckBox>(dlg, "m_TimeInVolumes")->click();
    EXPECT_EQ(dlg->editor().copy.conditions[0].to, std::vector<int>{12});

    // The check timer: title and apply button follow the active window.
    QMetaObject::invokeMethod(dlg, "timerTick");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Stimulation Protocol - OK"));
    auto* apply = child<QPushButton>(dlg, "ApplyToDocOrMeshBtn");
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(apply->text(), QStringLiteral("Apply To FMR"));
    // Adding a window also activates it, so from here on the FMR that the editor works on is no
    // longer the active document.
    MDIWindow* vmr = addDocumentWindow(".vmr", "anat");
    QMetaObject::invokeMethod(dlg, "timerTick");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(apply->text(), QStringLiteral("Apply"));
    apply->click();   // not the target's window: nothing
    EXPECT_EQ(fmr->doc->nrOfConditions, 0);
    EXPECT_EQ(vmr->doc->nrOfConditions, 0);

    // Save with the FMR active: written and applied.
    activate(fmr);
    const QString saved = dir.filePath(QStringLiteral("design"));
    // The answer has no extension, so this also checks that ".prt" is appended and that the
    // document stores the completed name.
    feedback.fileAnswers.push_back(saved);
    child<QPushButton>(dlg, "SavePRTBtn")->click();
    ASSERT_TRUE(QFile::exists(saved + QStringLiteral(".prt")));
    EXPECT_EQ(fmr->doc->nrOfConditions, 2);
    EXPECT_EQ(fmr->doc->protocolFileName, saved + QStringLiteral(".prt"));
    EXPECT_EQ(fmr->doc->conditions[1].name, QStringLiteral("Faces"));
    PrtProtocol prt;
    QString why;
    // The file is read by the parser directly, which separates a writing error from one in the way
    // the editor applies its copy.
    ASSERT_TRUE(readPrtFile(saved + QStringLiteral(".prt"), prt, why));
    EXPECT_EQ(prt.conditions[0].to, std::vector<int>{12});
    EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();

    // The project file written and read again links the protocol, whose
    // conditions load back.
    fmr->doc->NrOfSlices = 2;
    fmr->doc->ResolutionX = fmr->doc->ResolutionY = 8;
    ASSERT_EQ(fmr->doc->saveFMRFile(), 1) << feedback.lastMessageText().toStdString();
    ProjectFileRecord record;
    ProjectReadError error = ProjectReadError::None;
    ASSERT_TRUE(readFmrFile(fmr->doc->FileName, record, error, why)) << why.toStdString();
    ASSERT_EQ(record.ProtocolFiles.size(), 1);
    // This document belongs to no window and starts without conditions, so whatever it holds
    // afterwards came from the files on disk.
    CerebrixZnDoc reopened;
    reopened.TypeExtension = QStringLiteral(".fmr");
    reopened.ProjectFolder = dir.path() + QLatin1Char('/');
    // The name recorded in the project file is joined with the project folder, as the link need
    // not hold a full path.
    reopened.protocolFileName = combinePathAndFileName(dir.path(), record.ProtocolFiles.first());
    ASSERT_TRUE(mayReplaceDocumentProtocol(&reopened).loadStimulationProtocol(true));
    ASSERT_EQ(reopened.nrOfConditions, 2);
    EXPECT_EQ(reopened.conditions[1].name, QStringLiteral("Faces"));
    EXPECT_EQ(reopened.conditions[1].from, std::vector<int>{21});
}

TEST_F(EditorOnMainWindow, SaveRulesAndFailures)
{
    SKIP_WITHOUT_PYTHON();
    MDIWindow* fmr = addDocumentWindow(".fmr", "run");
    StimulationProtocolDlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    // The extension rule in three cases: a bare name gets ".prt", an existing one is kept in
    // whatever case it was typed, and a foreign one is extended, not replaced.
    const struct {
        const char* answer;
        const char* written;
    } names[] = {{"a", "a.prt"}, {"b.PRT", "b.PRT"}, {"c.txt", "c.txt.prt"}};
    for (const auto& n : names) {
        feedback.fileAnswers.push_back(dir.filePath(QLatin1String(n.answer)));
        child<QPushButton>(dlg, "SavePRTBtn")->click();
        EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(n.written)))) << n.written;
    }
    // An empty copy is a valid PRT with no condition, as a small reader parses it.
    const QString empty = dir.filePath(QStringLiteral("a.prt"));
    // The script splits the file at white space and prints the word after each of two keys, so the
    // layout of the lines does not matter. Version 2 with no conditions comes back as the numbers
    // 2 and 0.
    const auto counts = referenceNumbers(QStringLiteral(R"(
import sys
words = open(sys.argv[1], encoding='latin-1').read().split()
print(words[words.index('FileVersion:') + 1], words[words.index('NrOfConditions:') + 1])
)"),
                                         {empty});
    EXPECT_EQ(counts, (std::vector<double>{2, 0}));
    // A failed write keeps the old file and the document.
    addNamedCondition(dlg, QStringLiteral("Rest"));
    QFile old(empty);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // The saves above have already touched this field, so a distinct value is put in to make an
    // unwanted change visible.
    fmr->doc->protocolFileName = QStringLiteral("kept.prt");
    // The folder does not exist, so the file can not be opened for writing and the save has to
    // stop there.
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("missing/folder/x.prt")));
    child<QPushButton>(dlg, "SavePRTBtn")->click();
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("ERROR: Can not open .PRT file !"));
    // The editor's copy holds Rest by now while the document holds nothing. A count of 1 here
    // would mean that the copy was applied in spite of the failed write.
    EXPECT_EQ(fmr->doc->nrOfConditions, 0);
    EXPECT_EQ(fmr->doc->protocolFileName, QStringLiteral("kept.prt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);

    // A PRT that can not be read changes nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.prt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The header announces four conditions and condition A announces two intervals, but the text
    // breaks off inside the first one. The reader is well past the header when it fails, so a
    // half-filled result must not reach the editor or the document.
    bad.write("FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: x\nBackgroundColor: 0 0 0\n"
              "TextColor: 1 1 1\nTimeCourseColor: 1 1 1\nTimeCourseThick: 3\nReferenceFuncColor: 0 0 80\n"
              "ReferenceFuncThick: 3\nNrOfConditions: 4\n\nA\n2\n1");
    // Closing flushes the text to disk, which has to happen before the editor opens the file.
    bad.close();
    feedback.fileAnswers.push_back(bad.fileName());
    child<QPushButton>(dlg, "LoadPRTBtn")->click();
    // The one condition is Rest, added before the failed save.
    EXPECT_EQ(dlg->editor().nrOfConditions(), 1);
    EXPECT_EQ(fmr->doc->nrOfConditions, 0);
    EXPECT_EQ(fmr->doc->protocolFileName, QStringLiteral("kept.prt"));

    // A good one is loaded and applied to the active target.
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("b.PRT")));
    child<QPushButton>(dlg, "LoadPRTBtn")->click();
    EXPECT_EQ(dlg->editor().nrOfConditions(), 0);
    EXPECT_EQ(fmr->doc->protocolFileName, dir.filePath(QStringLiteral("b.PRT")));
}

TEST_F(EditorOnMainWindow, ImportByFullPathAndClosingTheTargetWindow)
{
    MDIWindow* fmr = addDocumentWindow(".fmr", "run");
    StimulationProtocolDlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    // A folder other than the project's: the import has to use the full path from the file dialog
    // and not join the bare name to the project folder.
    QTemporaryDir elsewhere;
    QFile ref(elsewhere.filePath(QStringLiteral("c.REF")));
    ASSERT_TRUE(ref.open(QIODevice::WriteOnly));
    // The row has two distinct values, 1 and 2, and yields two conditions named after them. The
    // upper-case extension is part of the check.
    ref.write("1 1 2 2 2 1 1\n");
    ref.close();
    feedback.fileAnswers.push_back(ref.fileName());
    dlg->slotImportREFFile();
    EXPECT_EQ(fmr->doc->nrOfConditions, 2);
    EXPECT_EQ(dlg->editor().nrOfConditions(), 2);
    EXPECT_EQ(child<QListWidget>(dlg, "m_ConditionList")->count(), 2);

    QFile exp(elsewhere.filePath(QStringLiteral("s.exp")));
    ASSERT_TRUE(exp.open(QIODevice::WriteOnly));
    // Two lines give two conditions. The name is the picture file without its extension, so the
    // second one is called b.
    exp.write("a.bmp 10\nb.bmp 20\n");
    exp.close();
    // The imported protocol is in no file: importing over it asks; Cancel keeps it.
    feedback.clear();
    feedback.fileAnswers.push_back(exp.fileName());
    dlg->slotImportVantrelSessionFile();
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0].kind, MessageKind::SaveDiscardCancel);
    EXPECT_EQ(fmr->doc->nrOfConditions, 2);
    EXPECT_EQ(fmr->doc->conditions[1].name, QStringLiteral("2"));
    feedback.clear();
    // The same import again, now answered with Discard. The choice stays in force for the failed
    // import below as well.
    feedback.defaultSaveChoice = SaveChoice::Discard;
    feedback.fileAnswers.push_back(exp.fileName());
    dlg->slotImportVantrelSessionFile();
    EXPECT_EQ(fmr->doc->protocolFileName, QStringLiteral("untitled.prt"));
    EXPECT_EQ(dlg->editor().copy.conditions[1].name, QStringLiteral("b"));

    // A failed import keeps the name.
    fmr->doc->protocolFileName = QStringLiteral("kept.prt");
    QFile badRtp(elsewhere.filePath(QStringLiteral("bad.rtp")));
    ASSERT_TRUE(badRtp.open(QIODevice::WriteOnly));
    badRtp.write("nothing of a protocol\n");
    badRtp.close();
    feedback.fileAnswers.push_back(badRtp.fileName());
    feedback.clear();
    dlg->slotImportRTPFile();
    EXPECT_EQ(feedback.messages.size(), 2u);   // the question, answered Discard, then the refusal
    EXPECT_EQ(dlg->editor().nrOfConditions(), 2);
    EXPECT_EQ(fmr->doc->protocolFileName, QStringLiteral("kept.prt"));

    // The target's window closes: the editor lets the document go.
    window->destroyChildWindow(fmr);
    settle(10);
    EXPECT_EQ(dlg->protocolDoc(), nullptr);
    EXPECT_EQ(dlg->getMaxTimePoint(), 20);   // no data length read any more: the last interval end
    feedback.clear();
    // This import needs a document, so without one it has to end in the message before asking for
    // a file.
    dlg->slotImportPRTFromTDATFile();
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("INFO - To use this function, a document must be available."));
}

// A mesh target lets go when its mesh leaves the view: the 3D window closes
// (the time-point field then read the freed mesh), or its scene is emptied.
TEST_F(EditorOnMainWindow, MeshTargetEndsWithItsView)
{
    MDIWindow* vmr = addDocumentWindow(".vmr", "anat");
    // The volume document gets 40 and the mesh below gets 60 time points, so the number the editor
    // reports tells which of the two it read.
    vmr->doc->VTCNrOfVolumes = 40;
    // Opens a 3D window on the volume, puts a sphere with a time course into its scene and
    // activates it, which makes the mesh the target for the next openEditor. EXPECT is used
    // throughout because the fatal ASSERT macros do not compile in a function that returns a
    // value.
    const auto meshWindow = [&] {
        MDIWindowOpenGL* w = window->newMDIWindowOpenGL(vmr);
        CXZNOpenGLView* view = w ? openGLViewOf(w->glView) : nullptr;
        SurfaceMesh sphere;
        QString why;
        EXPECT_TRUE(view && buildSphereMesh(3, 40.0f, 0, 0, 0, sphere, why)) << why.toStdString();
        // The pair type is spelled out because a plain nullptr would be deduced as another type,
        // and the return statements of a lambda must agree. The caller asserts on the null view.
        if (!view)
            return std::pair<MDIWindowOpenGL*, CXZNOpenGLView*>{w, nullptr};
        // The sphere is moved into the scene, so only the returned pointer may be used from here
        // on.
        SurfaceMesh* mesh = view->scene().placeBuiltMesh(std::move(sphere), false);
        EXPECT_TRUE(mesh);
        if (mesh)
            ensureTimeCourse(*mesh).mtcNrOfTimePoints = 60;
        activate(w);
        return std::pair{w, view};
    };
    for (const bool closeWindow : {true, false}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "scene emptied");
        auto [w3d, view] = meshWindow();
        ASSERT_TRUE(view);
        // The loop does not close the editor between its rounds, so the second round also checks
        // that the action turns it to the new mesh.
        StimulationProtocolDlg* dlg = openEditor();
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->protocolMesh(), view->scene().current());
        addNamedCondition(dlg, QStringLiteral("Rest"));
        EXPECT_EQ(dlg->getMaxTimePoint(), 60);   // the mesh's time course is read
        if (closeWindow) {
            window->destroyChildWindow(w3d);
            settle(10);
        } else {
            deleteAllMeshesAsked(view->scene());
        }
        EXPECT_EQ(dlg->protocolMesh(), nullptr);
        auto* points = child<QSpinBox>(dlg, "NrOfTimePointsSpBx");
        // Changing the field makes the editor look up its time points again, at a moment when the
        // mesh has gone.
        points->setValue(points->value() + 5);
        settle(10);
        // No target is left and Rest has no interval, so nothing remains to give a length. With
        // intervals in the copy the last end would be reported.
        EXPECT_EQ(dlg->getMaxTimePoint(), 0);
        // In the second round only the scene was emptied, so its window is still open and is
        // closed here.
        if (!closeWindow)
            window->destroyChildWindow(w3d);
        settle(10);
    }
}

TEST_F(EditorOnMainWindow, OptionsDialogResults)
{
    addDocumentWindow(".fmr", "run");
    StimulationProtocolDlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    addNamedCondition(dlg, QStringLiteral("Rest"));
    // The intervals are written straight into the editor's copy, so the count has to be set to
    // match the two vectors.
    dlg->editor().copy.conditions[0].from = {3, 20};
    dlg->editor().copy.conditions[0].to = {6, 25};
    dlg->editor().copy.conditions[0].nrOfIntervals = 2;
    colorChooser() = [](QWidget*, const QColor&) { return QColor(10, 20, 30); };
    // Opens the options dialog, optionally changes the colour, presses the named button and
    // returns the dialog's result code. It stays at -1 if the dialog never appeared.
    const auto run = [&](const char* button, bool changeColour) {
        int result = -1;
        // This has to be in place before OptionsBtn is clicked, because that click does not return
        // until the modal dialog has closed. The callback works inside the dialog's own event
        // loop.
        const ModalCheck dialog = whenModalShows([&result, button, changeColour](QWidget* w) {
            auto* options = qobject_cast<StimulationProtocolOptionsDlg*>(w);
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->objectName(), QStringLiteral("StimulationProtocolOptionsDlg"));
            // The field is back at 1 on every opening, so the -5 entered in an earlier run has not
            // been carried over.
            EXPECT_EQ(options->NrOfVolumesSpinBox->value(), 1);
            if (changeColour)
                options->TimeCourseColorBtn->click();
            options->NrOfVolumesSpinBox->setValue(-5);
            options->findChild<QAbstractButton*>(QLatin1String(button))->click();
            if (options->isVisible()) {   // the check keeps the dialog open
                EXPECT_EQ(qstrcmp(button, "CheckProtocolBtn"), 0);
                // Without this the dialog would stay open and the click that opened it would not
                // return.
                options->CancelBtn->click();
            }
            // The code is read here because the dialog is certain to exist only during the
            // callback.
            result = options->result();
        });
        child<QPushButton>(dlg, "OptionsBtn")->click();
        EXPECT_TRUE(dialog.ran());
        return result;
    };
    EXPECT_EQ(run("CancelBtn", true), 0);
    EXPECT_EQ(dlg->editor().copy.timeCourseColor, (std::array<int, 3>{255, 255, 255}));
    // Shift returns 0 just like Cancel: the intervals move but the changed colour is dropped. With
    // -5 the interval 3..6 becomes -2..1 and is cut to 1..1, while 20..25 becomes 15..20 with
    // nothing cut.
    EXPECT_EQ(run("ShiftBtn", true), 0);
    EXPECT_EQ(dlg->editor().copy.timeCourseColor, (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(dlg->editor().copy.conditions[0].from, (std::vector<int>{1, 15}));   // 3..6 - 5 -> 1..1
    EXPECT_EQ(dlg->editor().copy.conditions[0].to, (std::vector<int>{1, 20}));
    EXPECT_EQ(run("OkBtn", true), 1);
    EXPECT_EQ(dlg->editor().copy.timeCourseColor, (std::array<int, 3>{10, 20, 30}));
    feedback.fileAnswers.clear();   // the imports that follow are cancelled
    // The dialog only reports which import was asked for, by its own code above 1, and the editor
    // acts on it after the dialog has closed.
    EXPECT_EQ(run("ImportTDATBtn", false), 10);
    EXPECT_EQ(run("ImportVantrelBtn", false), 11);
    EXPECT_EQ(run("ImportRTPBtn", false), 13);
    feedback.clear();
    // After the shift the intervals 1..1 and 15..20 do not touch, so the check has nothing to
    // complain about.
    run("CheckProtocolBtn", false);
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("Protocol OK: No overlapping condition intervals."));
}

TEST_F(EditorOnMainWindow, ScriptEditsRefreshTheOpenEditor)
{
    resetScriptState();
    // The script below addresses this document as p_fmr, which is the document name p.fmr with the
    // dot replaced.
    MDIWindow* fmr = addDocumentWindow(".fmr", "p");
    StimulationProtocolDlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    addNamedCondition(dlg, QStringLiteral("Rest"));
    auto* list = child<QListWidget>(dlg, "m_ConditionList");
    list->setCurrentRow(0);
    child<QPushButton>(dlg, "AddIntervalBtn")->click();
    // Makes sure the field is enabled beforehand, otherwise finding it disabled at the end would
    // prove nothing.
    ASSERT_TRUE(child<QSpinBox>(dlg, "m_Interval")->isEnabled());

    ScriptRuntime runtime;
    auto app = std::make_unique<CerebrixZnInterface>(nullptr);
    app->setScriptRuntime(&runtime);
    // Has to come before the script runs, since this is what makes the document known to it.
    registerNewDocumentForScripts(fmr->doc.data());
    ScriptProject project;
    project.addScript(QStringLiteral("t.qs"), QStringLiteral("function Main() { p_fmr.AddCondition(\"Faces\"); }"));
    runtime.project() = std::move(project);
    runtime.callFunction(QStringLiteral("Main"));
    // The document has the condition; the editor redrew from its own copy.
    EXPECT_EQ(fmr->doc->nrOfConditions, 1);
    EXPECT_EQ(list->count(), 1);
    // The list has one entry before and after the script, so the count can not show a refresh. The
    // lost selection does, and with no condition selected the interval field is disabled too.
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_FALSE(child<QSpinBox>(dlg, "m_Interval")->isEnabled());
    // The interface holds a pointer to the runtime, so it goes first. The shared script state is
    // then cleared for the tests that follow.
    app.reset();
    resetScriptState();
}

}  // namespace
