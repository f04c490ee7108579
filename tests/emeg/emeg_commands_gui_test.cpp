// The EEG/MEG commands of the main window: which view each one reaches from
// each kind of active window and the status text it leaves, the EEG-MEG
// menu's visibility, and the commands end to end on a VMR's 3D window with a
// mesh: a DPL file loads, the slices and the cross follow the active dipole,
// the dipole is painted into the volume and edited in Dipole Properties.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/emeg_suite_dlg.h"
#include "emeg/fiducials_dlg.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSettings>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for a 3D view: records the operations it is asked for.
class RecordingView : public QWidget
{
    Q_OBJECT
public:
    // Names of the slots called, in order. The test clears the list before each run, so a stray or
    // doubled call shows up.
    QStringList calls;
public slots:
    // The program cannot know this class, which is local to the test, so a command can reach these
    // slots only by name. Each name must therefore match the operation string in the command table
    // below.
    void loadSurfacePoints() { calls << QStringLiteral("loadSurfacePoints"); }
    void loadDipoleModel() { calls << QStringLiteral("loadDipoleModel"); }
    void removeDipoles() { calls << QStringLiteral("removeDipoles"); }
    void setFiducials() { calls << QStringLiteral("setFiducials"); }
    void fitFiducials() { calls << QStringLiteral("fitFiducials"); }
    void fitSurfacePoints() { calls << QStringLiteral("fitSurfacePoints"); }
    void callDipolePropertiesDlg() { calls << QStringLiteral("callDipolePropertiesDlg"); }
    void callUnfoldingVectorPropertiesDlg() { calls << QStringLiteral("callUnfoldingVectorPropertiesDlg"); }
};

class EMEGCommands : public MainWindowSuite
{
protected:
    // Document windows sit inside a QMdiSubWindow, which is what the workspace activates. A null
    // widget, or one whose parent is no subwindow, leaves no window active. The events are
    // processed so that whatever the change has queued is done before the next step.
    void activate(QWidget* w)
    {
        window->workspaceZN()->setActiveSubWindow(w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr);
        QApplication::processEvents();
    }
    // Gives null for an unknown name, and callers use the result directly, so the names must match
    // the object names of the main window's actions.
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    RecordingFeedback feedback;
};

}  // namespace

TEST_F(EMEGCommands, EachSlotReachesTheViewOfA3DWindowOrOfALinked2DWindow)
{
    MDIWindow* linked = window->newMDIWindow(true);
    linked->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindow* unlinked = window->newMDIWindow(true);
    unlinked->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(nullptr);
    auto* linkedView = new RecordingView;
    linkedView->setParent(linked);
    // The link is the pointer and the flag together, so both are set. The unlinked window gets
    // neither and stands for a volume without a 3D view.
    linked->doc->Linked3DView = linkedView;
    linked->doc->Has3DView = true;
    auto* sceneView = new RecordingView;
    // The parent owns the recorder and deletes it with the window, so the test does not delete it.
    sceneView->setParent(scene);
    scene->glView = sceneView;
    auto* plot = new QWidget;   // any other kind of window
    window->workspaceZN()->addSubWindow(plot);

    // Seven of the eight commands share this text, even those that load nothing. Setting the
    // fiducials is the one with its own.
    const QString textA =
        QStringLiteral(" Loading surface points for interaction with BESA (dipole seeding and visualization)...");
    const struct {
        const char* slot;
        const char* operation;
        QString status;
    } commands[] = {
        {"slotLoadSurfacePoints", "loadSurfacePoints", textA},
        {"slotLoadDipoleModel", "loadDipoleModel", textA},
        {"slotRemoveDipoles", "removeDipoles", textA},
        {"slotSetFiducials", "setFiducials", QStringLiteral(" Specify fiducial points on mesh...")},
        {"slotFitFiducials", "fitFiducials", textA},
        {"slotFitSurfacePoints", "fitSurfacePoints", textA},
        {"slotDipoleProperties", "callDipolePropertiesDlg", textA},
        {"slotUnfoldingVectorProperties", "callUnfoldingVectorPropertiesDlg", textA},
    };
    // A null reached means that the command finds no view: it must then return false and leave
    // both recorders empty.
    const struct {
        const char* name;
        QWidget* active;
        RecordingView* reached;
    } windows[] = {
        {"none", nullptr, nullptr},          {"2D linked", linked, linkedView}, {"2D unlinked", unlinked, nullptr},
        {"3D", scene, sceneView},            {"plot", plot, nullptr},
    };
    // Eight commands against five windows make 40 runs on the same two recorders, hence the
    // clearing at the start of each.
    for (const auto& s : commands) {
        const SurfaceCommand* command = surfaceCommandForSlot(s.slot);
        ASSERT_NE(command, nullptr) << s.slot;
        EXPECT_STREQ(command->operation, s.operation);
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(s.slot) + " / " + w.name);
            linkedView->calls.clear();
            sceneView->calls.clear();
            feedback.clear();
            // The active window is handed over as an argument, so these runs do not depend on what
            // the workspace has activated.
            EXPECT_EQ(runSurfaceCommand(*command, w.active), w.reached != nullptr);
            const QStringList expected{QLatin1String(s.operation)};
            // Both recorders are compared on each run, so a command that reached the wrong view as
            // well as the right one would fail.
            EXPECT_EQ(linkedView->calls, w.reached == linkedView ? expected : QStringList());
            EXPECT_EQ(sceneView->calls, w.reached == sceneView ? expected : QStringList());
            // Nothing is said without a view.
            EXPECT_EQ(feedback.statusTexts, w.reached ? QStringList{s.status} : QStringList());
            EXPECT_TRUE(feedback.messages.empty());
        }
    }
}

TEST_F(EMEGCommands, TheMenuShowsWhileTheUserHasBESA)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("eegMegBesaMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->menuAction()->isVisible());
    window->userHasBESA = true;
    // The flag alone is not relied on to change the menu; this call brings the menu's visibility
    // in line with it.
    window->showEEGMEGMenu();
    EXPECT_TRUE(menu->menuAction()->isVisible());
    for (const char* name : {"loadSurfacePointsAction", "loadDipoleModelAction", "removeDipolesAction",
                             "setFiducialsAction", "fitFiducialsAction", "fitSurfacePointsAction",
                             "headMeshFiducialsAction", "emegSourceAnalysisAction", "dipolePropertiesAction"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("tmsNeuronavigationAction")->isEnabled());
}

TEST_F(EMEGCommands, ADipoleFileOnAVMRsMeshFollowedByTheSlicesAndEdited)
{
    MDIWindow* vmr = window->newMDIWindow(true);
    CerebrixZnDoc& doc = *vmr->doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 64;
    // One grey value for each of the 64 x 64 x 64 voxels, matching the three dimensions set just
    // above.
    doc.VMRData.assign(size_t(64 * 64 * 64), 100);
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(vmr);
    CXZNOpenGLView* view = openGLViewOf(scene->glView);
    ASSERT_NE(view, nullptr);
    SurfaceMesh sphere;
    QString why;
    // The sphere's centre, 32, is the middle of the 64-voxel volume and also the origin written in
    // the dipole file, so mesh, volume and dipoles share one centre.
    ASSERT_TRUE(buildSphereMesh(3, 20, 32, 32, 32, sphere, why)) << why.toStdString();
    const QString mesh = dir.filePath(QStringLiteral("head.srf"));
    ASSERT_TRUE(writeSrfFile(mesh, sphere, why)) << why.toStdString();
    ASSERT_TRUE(view->addMesh(mesh));
    view->scene().meshes[0].traSliceShown = true;

    const QString dpl = dir.filePath(QStringLiteral("two.dpl"));
    QFile f(dpl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Positions are relative to the origin line. The first number after the colour is 0 in one row
    // and 2 in the other, and the second row is the one found active after loading.
    f.write("FileVersion: 1\nCoordsType:  CXI\nOrigin:      32 32 32\nNrOfDipoles: 2\n"
            "\"first\"   -4 0.5 6   0 0 1   255 0 0   0   2   -1\n"
            "\"second\"   3 -2 1.4   0.6 0.8 0   0 255 0   2   3   -1");
    f.close();

    activate(scene);
    // Queued answer for the file dialog that the load command opens, so it has to be in place
    // before the action is triggered.
    feedback.fileAnswers = {dpl};
    action("loadDipoleModelAction")->trigger();
    DipoleTables& t = view->dipoleTables();
    ASSERT_EQ(t.dipoles.size(), 2u);
    // The active (second) dipole: transversal slice N(-2 + 32), cross at the rounded point.
    EXPECT_EQ(view->scene().meshes[0].traSlicePos, 30);
    // Origin plus position, rounded: 32 + 3 = 35, 32 - 2 = 30, and 32 + 1.4 = 33.4, which becomes
    // 33.
    EXPECT_EQ(doc.CrossX, 35.f);
    EXPECT_EQ(doc.CrossY, 30.f);
    EXPECT_EQ(doc.CrossZ, 33.f);
    // Painted into the volume's labels: a 3 x 3 x 3 ball of label 0 ... and r = 3 of label 1.
    ASSERT_EQ(doc.voiOverlay.size(), size_t(64 * 64 * 64));
    // x runs fastest, then y, then z. Voxel (35, 30, 33) is at (33 * 64 + 30) * 64 + 35 = 137123.
    auto at = [&doc](int x, int y, int z) { return doc.voiOverlay[size_t((z * 64 + y) * 64 + x)]; };
    EXPECT_EQ(at(28, 33, 38), 0);
    EXPECT_EQ(at(35, 30, 33), 1);
    // A corner voxel far from both dipoles keeps 255, the value for no label; 0 cannot serve for
    // that, as it is the first dipole's label.
    EXPECT_EQ(at(0, 0, 0), 255);
    // The balls take the dipoles' colours; the VOI list's colours stay the VOIs'.
    ASSERT_EQ(doc.overlayLabelColors.size(), 2u);
    EXPECT_EQ(doc.overlayLabelColors[1], (std::array<std::uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(window->voiList.overlayColorsG[1], 214);

    // Page Down: the first dipole becomes active and the slices follow it.
    view->stepActiveDipole(1);
    // Stepping forward from the last of two dipoles wraps round to index 0.
    EXPECT_EQ(t.activeDipole(), 0);
    EXPECT_EQ(view->scene().meshes[0].traSlicePos, 33);   // N(0.5 + 32)
    QTest::keyClick(view, Qt::Key_PageUp);   // back past the first: the last one
    EXPECT_EQ(t.activeDipole(), 1);
    EXPECT_EQ(view->scene().meshes[0].traSlicePos, 30);
    // Makes the first dipole active again, since the dialog below edits the active one and the
    // checks look at index 0.
    view->stepActiveDipole(1);

    // From the 2D window, the 3D view's dipoles.
    activate(vmr);
    // The check is set up before the action is triggered, because a modal dialog holds up the
    // trigger call until something closes it.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        w->findChild<QSpinBox*>(QStringLiteral("DipolePosXSpBx"))->setValue(-10);
        w->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    action("dipolePropertiesAction")->trigger();
    ASSERT_TRUE(dialog.ran());
    EXPECT_FLOAT_EQ(t.dipoles[0].position.x, -10.f);
    // Only x was changed in the dialog. The half in y must come through unrounded.
    EXPECT_FLOAT_EQ(t.dipoles[0].position.y, 0.5f);

    action("emegSourceAnalysisAction")->trigger();
    ASSERT_NE(window->emegSuiteDlg, nullptr);
    EXPECT_TRUE(window->emegSuiteDlg->isVisible());
    // The 2D window is still the active one, so the suite has found the mesh through the linked 3D
    // view.
    EXPECT_EQ(window->emegSuiteDlg->SourceSpaceEd->text(), mesh);

    action("headMeshFiducialsAction")->trigger();
    ASSERT_NE(window->fiducialsDlg, nullptr);
    EXPECT_EQ(window->fiducialsDlg->windowTitle(), QStringLiteral("Head Mesh Fiducials"));

    action("removeDipolesAction")->trigger();
    EXPECT_TRUE(t.dipoles.empty());
}

TEST_F(EMEGCommands, ModelFilesByExtensionAndTheSeedWithoutBESA)
{
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(nullptr);
    CXZNOpenGLView* view = openGLViewOf(scene->glView);
    ASSERT_NE(view, nullptr);
    // Without a mesh a model file is read but stays unattached.
    const QString fsa = dir.filePath(QStringLiteral("model.BSA"));
    QFile f(fsa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The colour is one hexadecimal number, 0x10, which is 16 and ends up as the red part of the
    // record.
    f.write("FSA_1.10\nheads\n====\nSngDip 1 2 3 0 0 1 0x10 2 5.0\n");
    f.close();
    activate(scene);
    feedback.fileAnswers = {fsa};
    view->loadDipoleModel();
    ASSERT_EQ(view->dipoleTables().dipoles.size(), 1u);
    EXPECT_EQ(view->dipoleTables().dipoles[0].red, 16);

    // With "UserHasBESA" on, nothing is read before a fitted head transformation.
    QSettings().setValue(QStringLiteral("UserHasBESA"), true);
    // The answer is there to be taken, so finding it still in the list afterwards proves that no
    // file was asked for before the message.
    feedback.fileAnswers = {fsa};
    view->loadDipoleModel();
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Please load an .sfh file")));
    EXPECT_EQ(feedback.fileAnswers.size(), 1u);
    // QSettings values outlast the test, so the setting is turned off again for those that follow.
    QSettings().setValue(QStringLiteral("UserHasBESA"), false);
}

#include "emeg_commands_gui_test.moc"
