// Each bundled plug-in from the Plugins menu through its real boxes and
// dialogs (and those of its launch) to its result; every dialog is answered
// with mouse clicks, as a user would, so input to them must get through while
// the plug-in runs.
#include "app/cerebrix_zn.h"
#include "anatomy/dialogs/automatic_segmentation_dlg.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/shell_globals.h"
#include "document/unsaved_document_results.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "foundation/widget_feedback.h"
#include "multivariate/dialogs/compute_ica_dlg.h"
#include "multivariate/dialogs/overlay_ica_dlg.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "spatial/vtc_file.h"
#include "tests/plugins/gds_sample.h"
#include "tests/support/ica_test_vtc.h"
#include "tests/support/main_window_suite.h"
#include "volumetools/volume_tools_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace {

// The program's real boxes and dialogs, with the log lines kept for the test.
class LoggingWidgetFeedback : public WidgetFeedback
{
public:
    void appendLog(const QString& line) override
    {
        lines << line;
        WidgetFeedback::appendLog(line);
    }
    QStringList lines;
};

// A click as the window system delivers it: to the dialog's window first.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QWidget* top = button->window();
    ASSERT_TRUE(top->windowHandle());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

// Answers each modal dialog once it is up, from typed queues, by clicking its
// buttons. A dialog still up a while after its answer did not take the input:
// it is noted and closed from code, so the test ends and fails.
class RealDialogs : public QObject
{
public:
    std::deque<QString> files;    // typed into file dialogs; an empty name cancels
    std::deque<QVariant> inputs;  // number dialogs; an invalid value cancels
    std::deque<bool> questions;   // Yes / No boxes
    std::deque<QMessageBox::StandardButton> choices;   // Save / Discard / Cancel boxes
    QStringList asked;            // texts of those
    std::function<void(QWidget*)> optionsDialog; // any other dialog
    QStringList boxes;            // texts of the information boxes, answered with OK
    QStringList stuck;            // dialogs that ignored their answer
    QStringList unexpected;       // dialogs without an answer in the queues

    RealDialogs()
    {
        connect(&m_timer, &QTimer::timeout, this, &RealDialogs::look);
        m_timer.start(20);
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal->property("answered").toBool()) {
            if (m_answeredAt.value(modal).hasExpired() && !modal->property("stuck").toBool()) {
                modal->setProperty("stuck", true);
                stuck << modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
            return;
        }
        modal->setProperty("answered", true);
        m_answeredAt.insert(modal, QDeadlineTimer(5000));
        // Answered outside this timer's handler: an answer that opens a
        // further dialog leaves the timer free to answer that one.
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                answer(target);
        });
    }

    void answer(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->button(QMessageBox::Save)) {
                if (choices.empty())
                    return note(modal);
                asked << box->text();
                click(box->button(choices.front()));
                choices.pop_front();
            } else if (box->button(QMessageBox::Yes)) {
                if (questions.empty())
                    return note(modal);
                const bool yes = questions.front();
                questions.pop_front();
                click(box->button(yes ? QMessageBox::Yes : QMessageBox::No));
            } else {
                boxes << box->text();
                click(box->button(QMessageBox::Ok));
            }
        } else if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
            if (files.empty())
                return note(modal);
            auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            const QString file = files.front();
            files.pop_front();
            auto* buttons = fileDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(buttons);
            if (file.isEmpty())
                return click(buttons->button(QDialogButtonBox::Cancel));
            name->setText(file);
            click(buttons->button(QDialogButtonBox::Open) ? buttons->button(QDialogButtonBox::Open)
                                                          : buttons->button(QDialogButtonBox::Save));
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            if (inputs.empty())
                return note(modal);
            auto* buttons = input->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            if (!inputs.front().isValid()) {
                inputs.pop_front();
                return click(buttons->button(QDialogButtonBox::Cancel));
            }
            if (input->inputMode() == QInputDialog::IntInput)
                input->setIntValue(inputs.front().toInt());
            else if (input->inputMode() == QInputDialog::DoubleInput)
                input->setDoubleValue(inputs.front().toDouble());
            else
                input->setTextValue(inputs.front().toString());
            inputs.pop_front();
            click(buttons->button(QDialogButtonBox::Ok));
        } else if (optionsDialog) {
            optionsDialog(modal);
        } else {
            note(modal);
        }
    }
    void note(QWidget* modal) { unexpected << modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle(); }

    QTimer m_timer;
    QHash<QWidget*, QDeadlineTimer> m_answeredAt;
};

class BundledPluginsTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        m_plugins = PathToPlugins;
        m_folder = QDir::currentPath();
        PathToPlugins = dir.filePath(QStringLiteral("Plugins"));
        QDir().mkpath(PathToPlugins);
        for (const char* name : {"DataSimulator.so", "Unmixer.so", "GroupUnmixer.so"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(CXZN_BUNDLED_PLUGIN_DIR "/") + name,
                                    PathToPlugins + "/" + name));
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_folder);
        PathToPlugins = m_plugins;
        MainWindowSuite::TearDown();
    }

    CerebrixZnDoc* vmrWindow(int dim)
    {
        MDIWindow* w = window->newMDIWindow(true);
        if (!w || !w->doc)
            return nullptr;
        w->doc->TypeExtension = QStringLiteral(".vmr");
        w->doc->ResolutionX = w->doc->ResolutionY = w->doc->DimZ = dim;
        w->doc->VMRData.assign(size_t(dim) * size_t(dim) * size_t(dim), 0);
        return w->doc;
    }

    // The simulator's study description, as its file dialog is answered.
    QString writeStudyGds()
    {
        const QString gds = dir.filePath(QStringLiteral("study.gds"));
        QFile f(gds);
        if (!f.open(QIODevice::WriteOnly) || !f.write(QByteArray::fromStdString(GdsSample().text())))
            return {};
        return gds;
    }

    // Chooses the entry of the Plugins menu as the user does.
    bool runFromMenu(const QString& text)
    {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("pluginsMenu"));
        if (!menu)
            return false;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        return false;
    }

    // Runs the simulator over the document's unsaved protocol: asked once,
    // answered with `answer`.
    void simulateOverUnsavedProtocol(const CerebrixZnDoc& doc, const QString& gds, QMessageBox::StandardButton answer)
    {
        dialogs.files = {gds};
        dialogs.choices = {answer};
        dialogs.asked.clear();
        dialogs.boxes.clear();
        ASSERT_TRUE(runFromMenu(QStringLiteral("Group Data Simulator v1.0...")));
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_TRUE(dialogs.asked[0].startsWith(
            QStringLiteral("The stimulation protocol of \"%1\" has been modified").arg(doc.DocumentName)))
            << dialogs.asked[0].toStdString();
        EXPECT_TRUE(dialogs.choices.empty());
    }

    OverlayICADlg* overlayOf(CerebrixZnDoc* doc) const
    {
        auto* view = qobject_cast<QWidget*>(doc->getCerebrixView());
        return view ? view->findChild<OverlayICADlg*>(QStringLiteral("OverlayICADlg")) : nullptr;
    }

    LoggingWidgetFeedback feedback; // made before the window, which attaches its log to it
    RealDialogs dialogs;

private:
    QString m_plugins, m_folder;
};

TEST_F(BundledPluginsTest, DataSimulatorRefusesASmallVolumeAndSimulatesOnA256Volume)
{
    ASSERT_TRUE(vmrWindow(128));
    ASSERT_TRUE(runFromMenu(QStringLiteral("Group Data Simulator v1.0...")));
    EXPECT_EQ(dialogs.boxes, QStringList{"This plugin requires a Talairach-VMR with \"256\" dimensions."});

    CerebrixZnDoc* doc = vmrWindow(256);
    ASSERT_TRUE(doc);
    const QString gds = writeStudyGds();
    ASSERT_FALSE(gds.isEmpty());
    dialogs.files = {gds};
    ASSERT_TRUE(runFromMenu(QStringLiteral("Group Data Simulator v1.0...")));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("// Plugin>  Group Data Simulator Plugin completed!")))
        << feedback.lines.join('\n').toStdString();
    EXPECT_TRUE(dialogs.files.empty());
    VtcFileRecord vtc;
    QString why;
    ASSERT_TRUE(readVtcFile(dir.filePath(QStringLiteral("S6_G2_Faces Houses.vtc")), false, true, vtc, why))
        << why.toStdString();
    EXPECT_EQ(vtc.NrOfVolumes, 126);
    EXPECT_EQ(vtc.dimX() * vtc.dimY() * vtc.dimZ(), 1000);
    EXPECT_TRUE(dialogs.stuck.isEmpty()) << dialogs.stuck.join(", ").toStdString();
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
}

// The simulator sets the protocol and the time course of the current VMR:
// over a protocol applied but not saved it first asks what the close asks.
// Cancel keeps the protocol, unsaved (so the close still asks), and the run
// stops without a further message; Discard lets the run replace it, asked once.
TEST_F(BundledPluginsTest, DataSimulatorAsksBeforeItReplacesAnUnsavedProtocol)
{
    const QString gds = writeStudyGds();
    ASSERT_FALSE(gds.isEmpty());
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
        SCOPED_TRACE(answer == QMessageBox::Cancel ? "cancel" : "discard");
        CerebrixZnDoc* doc = vmrWindow(256);
        ASSERT_TRUE(doc);
        addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 1, 5);
        doc->nrOfConditions = int(doc->conditions.size());
        ASSERT_TRUE(hasUnsavedProtocol(*doc));
        simulateOverUnsavedProtocol(*doc, gds, answer);
        if (HasFatalFailure())
            return;
        std::vector<ModifiedItem> atQuit;
        addUnsavedDocumentResults(doc, QStringLiteral("quitting Cerebrix ZN"), atQuit);
        if (answer == QMessageBox::Cancel) {
            EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join('\n').toStdString();
            EXPECT_FALSE(feedback.lines.contains(QStringLiteral("// Plugin>  Group Data Simulator Plugin completed!")));
            ASSERT_EQ(doc->conditions.size(), 1u);
            EXPECT_EQ(doc->conditions[0].name, "Faces");
            EXPECT_EQ(doc->conditions[0].from, std::vector<int>{1});
            EXPECT_EQ(doc->VTCNrOfVolumes, 0);
            EXPECT_EQ(atQuit.size(), 1u);
        } else {
            EXPECT_TRUE(dialogs.boxes.isEmpty()) << dialogs.boxes.join('\n').toStdString();
            EXPECT_EQ(doc->VTCNrOfVolumes, 126);
            EXPECT_TRUE(std::none_of(doc->conditions.begin(), doc->conditions.end(),
                                     [](const ProtocolCondition& c) { return c.name == "Faces"; }));
            EXPECT_TRUE(atQuit.empty());   // the plug-in's protocol is the file it wrote
        }
    }
    EXPECT_TRUE(dialogs.stuck.isEmpty()) << dialogs.stuck.join(", ").toStdString();
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
}

// A session that replaces a document's work from elsewhere: an applied,
// unsaved protocol and edited voxels meet the simulator's protocol load and
// the automatic segmentation's reload (both cancelled at their question), a
// second document's window closes under its dialog, and Quit saves both.
TEST_F(BundledPluginsTest, EditedSessionThroughPluginSegmentationAndAClosedDialogQuitsWithItsWorkSaved)
{
    const QString gds = writeStudyGds();
    ASSERT_FALSE(gds.isEmpty());
    const QString vmrFile = dir.filePath(QStringLiteral("s1_TAL.vmr"));
    const QString otherFile = dir.filePath(QStringLiteral("other.vmr"));
    {
        const std::vector<unsigned char> voxels(size_t(256) * 256 * 256, 60);
        ASSERT_TRUE(gSaveVMR(vmrFile, 256, 256, 256, voxels.data()));
        const std::vector<unsigned char> small(size_t(32) * 32 * 32, 100);
        ASSERT_TRUE(gSaveVMR(otherFile, 32, 32, 32, small.data()));
    }
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
    CerebrixZnDoc* doc = window->openFile(vmrFile, false);
    ASSERT_TRUE(doc);
    const QPointer<QWidget> docWindow = window->workspaceZN()->activeChildWindow();
    ASSERT_TRUE(docWindow);
    auto activate = [&](QWidget* w) {
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QApplication::processEvents();
    };

    // 1. The protocol changed and applied, 1,000 voxels changed; neither saved.
    addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 1, 5);
    doc->nrOfConditions = int(doc->conditions.size());
    ASSERT_TRUE(hasUnsavedProtocol(*doc));
    for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                doc->VMRData[(size_t(z) * 256 + size_t(y)) * 256 + size_t(x)] = 7;
    const std::vector<unsigned char> edited = doc->VMRData;
    ASSERT_TRUE(doc->isModified());
    auto workKept = [&] {
        EXPECT_EQ(doc->VMRData, edited);
        EXPECT_TRUE(doc->isModified());
        ASSERT_EQ(doc->conditions.size(), 1u);
        EXPECT_EQ(doc->conditions[0].name, "Faces");
        EXPECT_EQ(doc->conditions[0].from, std::vector<int>{1});
        EXPECT_TRUE(hasUnsavedProtocol(*doc));
    };

    // 2. The simulator would replace the protocol: Cancel keeps it.
    simulateOverUnsavedProtocol(*doc, gds, QMessageBox::Cancel);
    if (HasFatalFailure())
        return;
    workKept();

    // 3. The automatic segmentation would reload the volume: Cancel starts nothing.
    activate(docWindow);
    window->slotVolumeTools();
    auto* tools = qobject_cast<VolumeToolsDlg*>(window->followedDialog(FollowedDialog::VolumeTools));
    ASSERT_TRUE(tools);
    tools->bindDocument(doc);
    int segmentationDialogs = 0;
    dialogs.optionsDialog = [&](QWidget* w) {
        auto* dlg = qobject_cast<AutomaticSegmentationDlg*>(w);
        ASSERT_TRUE(dlg);
        ++segmentationDialogs;
        dlg->BrainMaskFileEd->setText(vmrFile);   // a file that exists
        dlg->accept();
    };
    {
        RecordingFeedback rec;
        rec.saveChoices = {SaveChoice::Cancel};
        tools->AutoSegmentationBtn->click();
        ASSERT_EQ(segmentationDialogs, 1);
        ASSERT_EQ(rec.messages.size(), 1u) << rec.lastMessageText().toStdString();
        EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(rec.messages[0].text.endsWith("before running the automatic segmentation?"))
            << rec.messages[0].text.toStdString();
    }
    workKept();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);

    // 4. A second document's window closes from a timer under its dialog.
    ASSERT_TRUE(window->openFile(otherFile, false));
    const QPointer<QWidget> otherWindow = window->workspaceZN()->activeChildWindow();
    ASSERT_TRUE(otherWindow && otherWindow != docWindow);
    bool closedUnder = false, openAfterClose = true;
    dialogs.optionsDialog = [&](QWidget* w) {
        ASSERT_EQ(w->objectName(), QStringLiteral("VMRPropertiesDlg"));
        const QPointer<QWidget> dialog(w);
        window->destroyChildWindow(otherWindow);
        closedUnder = true;
        openAfterClose = dialog && dialog->isVisible();
        if (auto* flip = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("FlipXAxisBtn")) : nullptr)
            flip->click();
        if (dialog && dialog->isVisible())
            qobject_cast<QDialog*>(dialog.data())->reject();
    };
    window->slotVMRProjectProperties();
    EXPECT_TRUE(closedUnder);
    EXPECT_FALSE(openAfterClose) << "the dialog stayed open without its document";
    // Closed under the dialog, it waited for the dialog's loop; it goes from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&otherWindow] { return otherWindow.isNull(); }, 2000));
    dialogs.optionsDialog = nullptr;
    QApplication::processEvents();
    workKept();

    // 5. Quit asks about both; Save writes both as they were held.
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Save;
    rec.fileAnswers = {dir.filePath(QStringLiteral("edited"))};
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    const QString name = QFileInfo(vmrFile).fileName();
    const QStringList expected{QStringLiteral("\"%1\" has been modified").arg(name),
                               QStringLiteral("The stimulation protocol of \"%1\" has been modified").arg(name)};
    ASSERT_EQ(rec.messages.size(), 2u) << rec.lastMessageText().toStdString();
    for (const QString& start : expected)
        EXPECT_EQ(std::count_if(rec.messages.begin(), rec.messages.end(),
                                [&](const RecordingFeedback::Message& m) {
                                    return m.kind == MessageKind::SaveDiscardCancel && m.text.startsWith(start) &&
                                           m.text.contains("quitting Cerebrix ZN");
                                }),
                  1)
            << start.toStdString();
    EXPECT_TRUE(rec.fileAnswers.empty());
    VmrFileRecord vmr;
    QString why;
    ASSERT_TRUE(readVmrFile(vmrFile, vmr, why)) << why.toStdString();
    EXPECT_EQ(vmr.voxels, edited);
    PrtProtocol prt;
    ASSERT_TRUE(readPrtFile(dir.filePath(QStringLiteral("edited.prt")), prt, why)) << why.toStdString();
    ASSERT_EQ(prt.conditions.size(), 1u);
    EXPECT_EQ(prt.conditions[0].name, "Faces");
    EXPECT_EQ(prt.conditions[0].from, std::vector<int>{1});
    EXPECT_EQ(prt.conditions[0].to, std::vector<int>{5});
    EXPECT_TRUE(dialogs.stuck.isEmpty()) << dialogs.stuck.join(", ").toStdString();
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
}

TEST_F(BundledPluginsTest, IcaThroughItsOptionsDialogThenGroupIcaOfThreeComponentFiles)
{
    SKIP_WITHOUT_PYTHON("numpy");
    CerebrixZnDoc* doc = vmrWindow(256);
    ASSERT_TRUE(doc);
    for (int s = 1; s <= 3; ++s)
        ASSERT_TRUE(writeIcaTestVtc(dir.filePath(QStringLiteral("s%1.vtc").arg(s)), 40, 10 + s));
    doc->LinkedVTCFile = dir.filePath(QStringLiteral("s1.vtc"));
    doc->VTCLinked = true;

    // The plug-in opens the options dialog (preset with the linked VTC), whose
    // Browse button opens a file dialog; Go runs the plug-in again, which asks
    // for a cluster size and a threshold (and about an eigen file once one exists).
    QString presetVtc;
    int options = 0;
    dialogs.optionsDialog = [&](QWidget* w) {
        auto* dlg = qobject_cast<ComputeICADlg*>(w);
        ASSERT_TRUE(dlg);
        if (options++ == 0)
            presetVtc = dlg->VTCInputFileEd->text();
        click(dlg->BrowseVTCFileBtn); // answered from dialogs.files
        dlg->LastEigenValueSpBx->setValue(3);
        click(dlg->GoBtn);
    };
    auto runIca = [&](int s, auto&& start) {
        dialogs.files = {dir.filePath(QStringLiteral("s%1.vtc").arg(s))};
        dialogs.questions = {};                        // no eigen file yet: not asked
        dialogs.inputs = {QVariant(4), QVariant(2.0)}; // cluster size, z threshold
        feedback.lines.clear();
        start();
        EXPECT_TRUE(feedback.lines.contains(QStringLiteral("// Plugin>  ICA Plugin completed!")))
            << s << feedback.lines.join('\n').toStdString();
        EXPECT_TRUE(dialogs.files.empty() && dialogs.questions.empty() && dialogs.inputs.empty()) << s;
        EXPECT_EQ(doc->cmpNrOfMaps, 3) << s;
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("s%1.ica").arg(s)))) << s;
    };
    runIca(1, [&] { ASSERT_TRUE(runFromMenu(QStringLiteral("Independent Component Analysis (ICA)..."))); });
    EXPECT_EQ(presetVtc, dir.filePath(QStringLiteral("s1.vtc")));
    OverlayICADlg* overlay = overlayOf(doc);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->ComponentListTrWdg->topLevelItemCount(), 3);
    for (int s = 2; s <= 3; ++s)
        runIca(s, [&] { window->callCortexBasedICADlg(); });
    EXPECT_EQ(options, 3);
    // Now the eigen file of s1 is there: Yes, then Cancel in the file dialog ends the run with a word.
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("s1.vtc.eig"))));
    dialogs.files = {dir.filePath(QStringLiteral("s1.vtc")), QString()};
    dialogs.questions = {true};
    dialogs.boxes.clear();
    feedback.lines.clear();
    window->callCortexBasedICADlg();
    EXPECT_FALSE(feedback.lines.contains(QStringLiteral("// Plugin>  ICA Plugin completed!")));
    EXPECT_TRUE(dialogs.files.empty() && dialogs.questions.empty());
    EXPECT_EQ(dialogs.boxes, QStringList{"No eigenvalues file was chosen; the ICA was stopped."});

    // The group ICA: its options file from a file dialog, two thresholds, no
    // mask, the number of group components and the kind of map.
    QFile group(dir.filePath(QStringLiteral("group.txt")));
    ASSERT_TRUE(group.open(QIODevice::WriteOnly));
    group.write("run.ica\n1\n3\n1\n3\ns1.ica\ns2.ica\ns3.ica\n");
    group.close();
    // Cancel at any of its five prompts ends the run with nothing saved.
    const QVariant cancel;
    const std::vector<std::deque<QVariant>> cancelledAt = {
        {cancel},
        {QVariant(0.0), cancel},
        {QVariant(0.0), QVariant(0.0), cancel},
        {QVariant(0.0), QVariant(0.0), QVariant(3), cancel},
        {QVariant(0.0), QVariant(0.0), QVariant(3), QVariant(3), cancel},
    };
    for (const std::deque<QVariant>& inputs : cancelledAt) {
        SCOPED_TRACE(inputs.size());
        dialogs.files = {group.fileName()};
        dialogs.inputs = inputs;
        dialogs.questions = inputs.size() > 2 ? std::deque<bool>{false} : std::deque<bool>{};   // the mask question
        feedback.lines.clear();
        ASSERT_TRUE(runFromMenu(QStringLiteral("Self-Organizing Group ICA...")));
        EXPECT_TRUE(dialogs.files.empty() && dialogs.questions.empty() && dialogs.inputs.empty());
        EXPECT_FALSE(feedback.lines.contains(QStringLiteral("// Plugin> Self-Organizing Group ICA Plugin completed!")));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("GRP_run.ica"))));
        EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
    }
    dialogs.files = {group.fileName()};
    dialogs.inputs = {QVariant(0.0), QVariant(0.0), QVariant(3), QVariant(1)};
    dialogs.questions = {false};
    feedback.lines.clear();
    ASSERT_TRUE(runFromMenu(QStringLiteral("Self-Organizing Group ICA...")));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("// Plugin> Self-Organizing Group ICA Plugin completed!")))
        << feedback.lines.join('\n').toStdString() << dialogs.boxes.join('\n').toStdString();
    EXPECT_TRUE(dialogs.files.empty() && dialogs.questions.empty() && dialogs.inputs.empty());
    CerebrixZnDoc maps;
    ASSERT_EQ(maps.loadCMPs(dir.filePath(QStringLiteral("GRP_run.ica")), true), 1);
    ASSERT_GE(maps.cmpNrOfMaps, 1);
    EXPECT_EQ(maps.CMPs[0].cmpMapName, QStringLiteral("Group-IC n. 1"));
    ASSERT_EQ(maps.CMPs[0].cmpData.size(), 1000u);
    // Components of the same blob in three runs: highly similar.
    EXPECT_GT(maps.CMPs[0].cmpComponentParams[0], 0.8f);
    CerebrixZnDoc individual;
    ASSERT_EQ(individual.loadCMPs(dir.filePath(QStringLiteral("IND_run.ica")), true), 1);
    EXPECT_EQ(individual.cmpNrOfMaps, 3 * maps.cmpNrOfMaps);

    EXPECT_TRUE(dialogs.stuck.isEmpty()) << dialogs.stuck.join(", ").toStdString();
    EXPECT_TRUE(dialogs.unexpected.isEmpty()) << dialogs.unexpected.join(", ").toStdString();
}

} // namespace
