// The neuronavigation panel offscreen, driven by its widgets' names: opened
// and hidden from the 3D view, the set-up table (a role belongs to one
// channel), scales, pen-button settings, TGP and CIP files through the
// panel's buttons, "Digitize DMP" on a version-2 movie registering the head
// and fitting the coil, and a replay whose window is closed mid-way; Record
// with the default set-up (its pen-button channel carries a marker), a held
// pen button that names the point it withdrew, cut DMP files refused with
// their reason, and the panel following its window.

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/neuronavigation/neuronavigation_dlg.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "emeg/neuronavigation/target_point.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Drives the panel the way a user does and then looks at two places: the widgets, and the
// Neuronavigation state kept by the 3D view. The fixture builds a volume window, a 3D window with
// a sphere mesh and the panel on top of it. File dialogs are answered from a queue, so a test
// pushes a path into feedback.fileAnswers before it clicks the button that asks for one. The
// recordings are written on the spot as DMP text with known geometry, which lets expected matrices
// and distances be worked out by hand. Since the state goes with its window, tests that delete the
// 3D window continue through dlg alone.
const C3dVector kCentre(128.f, 128.f, 128.f);
// Head fiducials in the head-marker frame; the mesh's lie 10 mm further along x.
const C3dVector kHead[3] = {C3dVector(0.f, 80.f, 10.f), C3dVector(-70.f, 0.f, -5.f), C3dVector(70.f, 0.f, -5.f)};
// Origin of the coil's marker frame in the movie, halfway between the first two coil markers at x
// = -17 and x = 23.
const C3dVector kCoilCentre(3.f, 40.f, 100.f);

// Lets pending events run where the program lets them (replay, "Digitize DMP").
class EventfulFeedback : public RecordingFeedback
{
public:
    // The replay runs inside a button's click handler, so a queued timer can only fire in the
    // middle of it through this call. The test that closes the window mid-way depends on that.
    void processEvents() override { QCoreApplication::processEvents(); }
};

class NeuronavigationPanel : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        MDIWindow* vmr = window->newMDIWindow(true);
        vmr->doc->TypeExtension = QStringLiteral(".vmr");
        scene = window->newMDIWindowOpenGL(vmr);
        view = openGLViewOf(scene->glView);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use view
        // and dlg without checking them again.
        ASSERT_NE(view, nullptr);
        SurfaceMesh sphere;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 90, 128, 128, 128, sphere, why)) << why.toStdString();
        // The sphere goes through a file because addMesh takes a path. The file stays in dir for
        // the whole test, and the last test loads it again into a second window.
        const QString mesh = dir.filePath(QStringLiteral("head.srf"));
        ASSERT_TRUE(writeSrfFile(mesh, sphere, why)) << why.toStdString();
        ASSERT_TRUE(view->addMesh(mesh));
        view->callDigitizerNeuronavigationDlg();
        dlg = window->neuronavigationDlg;
        ASSERT_NE(dlg.data(), nullptr);
        // Drops whatever was reported while the windows opened, so the message counts in the tests
        // start from zero.
        feedback.messages.clear();
    }
    // Refers to data held by the view, so it may be used only while the 3D window exists. Going
    // through the view on each call also gives the current state after a load.
    Neuronavigation& state() { return view->neuronavigation(); }
    // Puts the bytes on disk unchanged and returns the path for the file queue. The file is
    // closed, and so flushed, when f goes out of scope, before a button can read it. A failed open
    // is recorded as a test failure, but the path is still returned.
    QString write(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // A cell without an item reads as an empty string, so a missing entry shows up as a failed
    // comparison instead of a null access.
    QString table(int row, int col) const
    {
        const QTableWidgetItem* item = dlg->DigitizedSetupTableWdg->item(row, col);
        return item ? item->text() : QString();
    }
    // A version-2 movie: head and coil markers still, the pen held for three
    // samples each on nasion, left, right and the five model fiducials of the
    // coil, taken at the third (samples 3, 6, ..., 24: the mean of three is the point).
    // Both marker frames have ey = -y; no coordinate is 0 (which reads as unseen).
    QByteArray digitizingMovie()
    {
        CoilModel coil;
        coil.applyModel(0);
        std::vector<C3dVector> tips;
        // Turns a point of the head frame into tracker coordinates: the origin is added and y
        // changes sign. The nasion (0, 80, 10) becomes (1, -79, 11), and the left point (-70, 0,
        // -5) becomes (-69, 1, -4).
        for (const C3dVector& h : kHead)
            tips.push_back(C3dVector(h.x + 1.f, 1.f - h.y, h.z + 1.f));   // head frame origin (1, 1, 1)
        for (int i = 0; i < 5; ++i) {
            // The tips are the model's own fiducials placed in the coil frame, with the same flip
            // of y. A correct fit of the digitized points to the model is therefore the identity.
            const C3dVector m = coil.modelFiducials[size_t(i)];
            tips.push_back(kCoilCentre + C3dVector(m.x, -m.y, m.z));
        }
        QByteArray t = "FileVersion: 2\nNrOfChannels: 8\nNrOfSamples: 24\n";
        const char* names[] = {"Nasion", "LPA", "RPA", "C1", "C2", "C3", "C4", "C5"};
        // The header names the sample at which each point is taken, counted from 1: nasion 3, left
        // 6, and so on up to C5 at 24.
        for (int i = 0; i < 8; ++i)
            t += QByteArray(names[i]) + ": " + QByteArray::number(3 * (i + 1)) + '\n';
        for (int sample = 0; sample < 24; ++sample) {
            // Integer division holds each tip for three samples: indices 0 to 2 give the nasion,
            // 21 to 23 the fifth coil point. Sample 3 in the header is index 2, the last of its
            // three.
            const C3dVector d = tips[size_t(sample / 3)];
            // Channels 0 to 2 are the head markers, 3 to 5 the coil's and 6 and 7 the pen's. The
            // head origin is the midpoint of the first two, (1, 1, 1). The pen markers sit 170 and
            // 230 mm from the tip on one line, so going 170 mm on from the nearer one, the
            // distance the panel opens with, reaches the tip d.
            const C3dVector markers[8] = {{-9, 1, 1}, {11, 1, 1}, {2, 31, 1},
                                          kCoilCentre + C3dVector(-20, 0, 0), kCoilCentre + C3dVector(20, 0, 0),
                                          kCoilCentre + C3dVector(-20, 40, 0), d - C3dVector(0, 0, 170),
                                          d - C3dVector(0, 0, 230)};
            // Nine digits keep each float exact through the text, so the fits are not blurred by
            // the file format.
            for (const C3dVector& m : markers)
                t += "(" + QByteArray::number(m.x, 'g', 9) + ", " + QByteArray::number(m.y, 'g', 9) + ", " +
                     QByteArray::number(m.z, 'g', 9) + ")  ";
            t += '\n';
        }
        return t;
    }

    // `samples` samples with every marker seen: channel c at (10 c + 1, s + 1, c c + 1).
    static QByteArray steadyMovie(int samples)
    {
        // With x growing by c and z by c * c, the channels lie on a parabola and no three of them
        // are collinear, so a marker triple always spans a frame. Adding 1 throughout keeps zero,
        // which reads as unseen, out of the data.
        QByteArray movie = "FileVersion: 1\nNrOfChannels: 8\nNrOfSamples: " + QByteArray::number(samples) + '\n';
        for (int s = 0; s < samples; ++s) {
            for (int c = 0; c < 8; ++c)
                movie += "(" + QByteArray::number(c * 10 + 1) + ", " + QByteArray::number(s + 1) + ", " +
                         QByteArray::number(c * c + 1) + ")  ";
            movie += '\n';
        }
        return movie;
    }
    // Loads a steady movie and digitizes the three head fiducials through their boxes.
    void loadAndDigitizeTheHead(int samples)
    {
        // The answer has to be queued first, because the click below asks for the file name before
        // it returns.
        feedback.fileAnswers.push_back(write("steady.dmp", steadyMovie(samples)));
        dlg->LoadDigitizerCoordsBtn->click();
        ASSERT_EQ(state().movie.samples, samples);
        // The boxes are clicked in the order of the fiducial index, nasion, left, right.
        // Afterwards the index stands at 3, the first coil point.
        for (QCheckBox* box : {dlg->SetNasionOption, dlg->SetLeftPreauricularOption, dlg->SetRightPreauricularOption})
            box->click();
        ASSERT_EQ(state().digitizedHeadSet, (std::array<bool, 3>{true, true, true}));
        ASSERT_EQ(state().currentFiducialIndex, 3);
    }
    // Lets the event loop run for `ms` milliseconds, or until `done` holds.
    static void runEvents(int ms, const std::function<bool()>& done = [] { return false; })
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    EventfulFeedback feedback;
    MDIWindowOpenGL* scene = nullptr;
    CXZNOpenGLView* view = nullptr;
    // Becomes null by itself if the dialog is destroyed, which lets a test tell a hidden panel
    // from a deleted one.
    QPointer<NeuronavigationDlg> dlg;
};

TEST_F(NeuronavigationPanel, OpensWithTheDefaultSetupAndTogglesHidden)
{
    EXPECT_EQ(dlg->objectName(), QStringLiteral("NeuronavigationDlg"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->glView.data(), view);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Neuronavigation"));
    EXPECT_FALSE(dlg->SimulBtn->isVisible());
    EXPECT_EQ(dlg->NrOfChannelsSpBx->value(), 8);
    EXPECT_EQ(table(0, 0), QStringLiteral("Head marker 1"));
    EXPECT_EQ(table(6, 0), QStringLiteral("Digitizer stick 2"));
    EXPECT_EQ(table(3, 3), QStringLiteral("200"));
    EXPECT_EQ(table(7, 4), QStringLiteral("3"));
    EXPECT_EQ(dlg->ScaleZebrisXCoordinatesValue->text(), QStringLiteral("3"));
    ASSERT_EQ(dlg->CoilSelectionBox->count(), 8);
    EXPECT_EQ(dlg->CoilSelectionBox->itemText(6), QStringLiteral("Magstim Circular 90 mm"));
    EXPECT_FALSE(dlg->HeadOrCoilImageLbl->pixmap().isNull());   // the coil picture of model 0
    EXPECT_EQ(dlg->DistanceToDigitizerTipSpBx->value(), 170);
    // The space bar and Escape show nothing and close nothing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.data(), &press);
    }
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(feedback.messages.empty());
    QAction* menu = window->findChild<QAction*>(QStringLiteral("tmsNeuronavigationAction"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnabled());

    // A name the default set-up does not contain. If showing the panel again installed the
    // defaults, it would be overwritten.
    state().setup.channels[0].name = QStringLiteral("kept");
    view->callDigitizerNeuronavigationDlg();   // hides
    EXPECT_FALSE(dlg->isVisible());
    view->callDigitizerNeuronavigationDlg();   // shows again without a new set-up
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(state().setup.channels[0].name, QStringLiteral("kept"));
}

TEST_F(NeuronavigationPanel, SetupTableScalesAndPenButtonSettings)
{
    dlg->DigitizedSetupTableWdg->item(3, 0)->setText(QStringLiteral("Head marker 1"));
    EXPECT_EQ(table(0, 0), QStringLiteral("<none>"));
    EXPECT_EQ(state().setup.channelOf(kHeadMarker1), 3);
    EXPECT_EQ(state().setup.channels[0].name, QStringLiteral("<none>"));
    // Text that is not a number is taken as size 0.
    dlg->DigitizedSetupTableWdg->item(2, 4)->setText(QStringLiteral("big"));
    EXPECT_EQ(state().setup.channels[2].size, 0.f);
    dlg->DigitizedSetupTableWdg->item(2, 1)->setText(QStringLiteral("17"));
    EXPECT_EQ(state().setup.channels[2].red, 17);

    // The boxes hold a change in percent, so the factor is 1 + p / 100: 3 gives 1.03 and -100
    // gives 0. Empty or unreadable text counts as no change, factor 1.
    struct Scale {
        const char* text;
        float factor;
    } scales[] = {{"3", 1.03f}, {"-100", 0.f}, {"", 1.f}, {"x", 1.f}};
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.text);
        dlg->ScaleZebrisYCoordinatesValue->setText(QLatin1String(s.text));
        EXPECT_FLOAT_EQ(state().scale.y, s.factor);
    }
    // The box counts channels from 1, the state from 0.
    dlg->PenButtonChannelSpBx->setValue(8);
    EXPECT_EQ(state().penButtonChannel, 7);
    // An interval of 50 ends up as 100 in the state, and the box must show the value really in
    // use. The beam radius below is likewise raised from 0 to 1.
    dlg->PenButtonCancelIntervalSpBx->setValue(50);
    EXPECT_EQ(state().penButton.penButtonCancelDuration, 100);
    EXPECT_EQ(dlg->PenButtonCancelIntervalSpBx->value(), 100);
    dlg->BeamBeginRadiusSpBx->setValue(0);
    EXPECT_EQ(state().coilBeamBeginRadius, 1.f);
    dlg->RenderCoilWireframeBtn->click();
    EXPECT_EQ(state().coilRenderMode, 2);
    EXPECT_FALSE(dlg->RenderCoilFilledBtn->isChecked());
}

TEST_F(NeuronavigationPanel, TargetAndCoilPointFiles)
{
    view->defineNeuronavigationTargetPointFromVertex(5);
    ASSERT_EQ(state().targetPoints.size(), 1u);
    EXPECT_EQ(dlg->TargetPointSpBx->value(), 1);
    DipoleRecord& t = state().targetPoints[0];
    t.name = QStringLiteral("motor hand area");
    t.orientation = C3dVector(0.5f, -0.25f, 1.f);
    t.nearestVertex = 5;
    // A copy, not a reference: t points into the vector that is cleared before loading, and would
    // dangle by the time of the comparison.
    const DipoleRecord saved = t;
    // The name is given without an extension and the file is loaded back as target.tgp, so saving
    // has to append it.
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("target")));
    dlg->SaveTargetPointsBtn->click();
    state().targetPoints.clear();
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("target.tgp")));
    dlg->LoadTargetPointsBtn->click();
    ASSERT_EQ(state().targetPoints.size(), 1u);
    const DipoleRecord& back = state().targetPoints[0];
    EXPECT_EQ(back.name, saved.name);
    EXPECT_NEAR(back.position.x, saved.position.x, 1e-3);
    EXPECT_EQ(back.orientation.y, -0.25f);
    EXPECT_EQ(back.flags, 1);
    EXPECT_EQ(back.nearestVertex, 5);
    EXPECT_EQ(dlg->TargetPointXCoordValue->text(), QString::number(double(back.position.x), 'g', 6));
    // Choosing a number beyond the list blanks the coordinate fields, so the previous target's
    // position does not linger.
    dlg->selectTargetPoint(2);
    EXPECT_TRUE(dlg->TargetPointXCoordValue->text().isEmpty());

    // The header announces three points but two lines follow. The list then holds just the first,
    // and no message appears: the count of 1 after the next load belongs to the version error.
    const QByteArray three = "FileVersion: 1\nCoordsType:  CXI\nOrigin:      1 2 3\nNrOfTargetPoints: 3\n"
                             "\"a\"   1 2 3   0 0 0   255 20 60   1   2   -1\n\"b\"   4 5 6   0 0 0   1 2 3   1   2   -1\n";
    feedback.fileAnswers.push_back(write("three.tgp", three));
    dlg->LoadTargetPointsBtn->click();
    ASSERT_EQ(state().targetPoints.size(), 1u);
    EXPECT_EQ(state().targetPoints[0].name, QStringLiteral("a"));
    // The same text with another version number. The refusal must come before the list is touched,
    // so "a" is still there.
    feedback.fileAnswers.push_back(write("two.tgp", QByteArray(three).replace("FileVersion: 1", "FileVersion: 2")));
    dlg->LoadTargetPointsBtn->click();
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages.back().text, QStringLiteral("Unknown .TGP file version"));
    EXPECT_EQ(state().targetPoints[0].name, QStringLiteral("a"));

    // Twenty-one points are more than a coil image may have. The file is refused with the count in
    // the message, and the coil keeps its five fiducials.
    QByteArray cip = "N: 21\nCX: 257\nCY: 134\nW: 174\nWP: 512\nT: 53\nWO: 122\nWR: 134\n";
    for (int i = 0; i < 21; ++i)
        cip += "10 10\n";
    feedback.fileAnswers.push_back(write("many.cip", cip));
    dlg->LoadCoilImagePointsBtn->click();
    ASSERT_EQ(feedback.messages.size(), 2u);
    EXPECT_TRUE(feedback.messages.back().text.contains(QLatin1String("21 points")));
    EXPECT_EQ(state().coil.nrOfCoilFiducials, 5);
}

TEST_F(NeuronavigationPanel, DigitizeDmpRegistersTheHeadAndFitsTheCoil)
{
    HeadFiducials& mesh = view->dipoleTables().fiducials;
    // The mesh's fiducials lie 10 mm further along x than the digitized ones, so the head matrix
    // must show +10 in x and otherwise leave the points alone.
    for (int i = 0; i < 3; ++i)
        mesh.set(Fiducial(i), kCentre + kHead[i] + C3dVector(10.f, 0.f, 0.f));
    // Zero percent means a factor of 1. The x box opens at 3, which would stretch the digitized
    // points by 1.03 and spoil the pure shift expected below.
    for (QLineEdit* e : {dlg->ScaleZebrisXCoordinatesValue, dlg->ScaleZebrisYCoordinatesValue,
                         dlg->ScaleZebrisZCoordinatesValue})
        e->setText(QStringLiteral("0"));
    dlg->RerunDigitizationBtn->click();   // no movie yet: refused
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_TRUE(feedback.messages[0].text.contains(QLatin1String("version 2")));

    feedback.fileAnswers.push_back(write("digitizing.dmp", digitizingMovie()));
    dlg->LoadDigitizerCoordsBtn->click();
    ASSERT_EQ(state().movie.samples, 24);
    EXPECT_EQ(dlg->SampleSpBx->maximum(), 24);
    // Index 4 is the fifth coil point, whose sample number comes from the C5 line of the header.
    EXPECT_EQ(dlg->coilFiducialSamples[4], 24);
    EXPECT_TRUE(dlg->ShowDigitizerPenOption->isChecked());
    dlg->RerunDigitizationBtn->click();
    // Still the single message of the refused first attempt: the digitization itself has nothing
    // to report.
    EXPECT_EQ(feedback.messages.size(), 1u) << feedback.messages.back().text.toStdString();
    ASSERT_TRUE(state().frame.headCoregistered);
    const C3dMatrix& h = state().frame.headToMeshMatrix;
    EXPECT_NEAR(h(0, 3), 10.f, 1e-2);
    EXPECT_NEAR(h(1, 3), 0.f, 1e-2);
    EXPECT_NEAR(h(0, 0), 1.f, 1e-4);
    ASSERT_TRUE(state().coilFitted);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(state().coilFitMatrix(r, c), r == c ? 1.f : 0.f, 1e-2) << r << "," << c;
    // Three head and five coil points have been taken in turn, so the index stands one past the
    // last.
    EXPECT_EQ(state().currentFiducialIndex, 8);
    EXPECT_EQ(view->dipoleTables().dipoles.size(), 8u + 8u);   // a mark per fiducial
    // The field shows the point in the head frame: the raw tip at y = -79 reads as 1 - (-79) = 80.
    EXPECT_NEAR(dlg->NasionYEd->text().toFloat(), 80.f, 1e-3);
    EXPECT_TRUE(dlg->SetCoil5Option->isChecked());

    // A target straight below the coil, read while the movie replays.
    state().targetPoints = {targetPointRecord(kCentre + state().coilCenter)};
    dlg->TargetPointSpBx->setValue(1);
    view->runDigitizedPointsMovie();
    // The target sits on the coil centre, so it is 0 mm off the beam. The other read-out has 22
    // taken off the distance, which gives 0 - 22 = -22.
    EXPECT_EQ(dlg->DistanceFromBeamEd->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->DistanceFromCoilCenterEd->text(), QStringLiteral("-22"));
}

TEST_F(NeuronavigationPanel, AReplayClosedMidwayStopsCleanly)
{
    QByteArray movie = "FileVersion: 1\nNrOfChannels: 8\nNrOfSamples: 50\n";
    for (int s = 0; s < 50; ++s) {
        for (int c = 0; c < 8; ++c)
            movie += "(" + QByteArray::number(c * 10 + 1) + ", " + QByteArray::number(s + 1) + ", " +
                     QByteArray::number(c * c + 1) + ")  ";
        movie += '\n';
    }
    feedback.fileAnswers.push_back(write("long.dmp", movie));
    dlg->LoadDigitizerCoordsBtn->click();
    ASSERT_EQ(state().movie.samples, 50);
    // Queued before the click, because the replay runs inside click() and does not return until it
    // ends. The timer then fires during the replay and takes the window away under it.
    QTimer::singleShot(0, scene, [this] { delete scene; });
    dlg->RunRecordBtn->click();
    // The panel outlives the window and its pointer to the view has cleared itself. From here on
    // view and scene no longer point to live objects, so the remaining steps use dlg alone.
    EXPECT_TRUE(dlg->glView.isNull());
    dlg->RunRecordBtn->click();   // nothing to replay any more
    dlg->SampleSpBx->setValue(3);
}

TEST_F(NeuronavigationPanel, RecordWithTheDefaultSetupKeepsEveryFiducial)
{
    // The default pen-button channel 1 carries "Head marker 1", seen in every frame.
    loadAndDigitizeTheHead(120);   // 4.8 s at 40 ms a sample
    dlg->RecordBtn->click();
    ASSERT_TRUE(ZebrisIsRecording);
    // The one message comes at the start and names the conflict. Without special treatment a
    // marker seen in every frame would look like a button held down for good, and the points would
    // be withdrawn one by one.
    EXPECT_EQ(feedback.messages.size(), 1u);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("channel 1 carries the marker \"Head marker 1\"")));
    // Four seconds cover 100 of the 120 samples, far beyond any cancel interval, while the
    // recording is still under way for the next check.
    runEvents(4000);
    EXPECT_TRUE(ZebrisIsRecording);   // still replaying
    EXPECT_EQ(state().digitizedHeadSet, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(state().currentFiducialIndex, 3);
    for (QCheckBox* box : {dlg->SetNasionOption, dlg->SetLeftPreauricularOption, dlg->SetRightPreauricularOption})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(dlg->RightPreauricularXEd->text().isEmpty());
    EXPECT_FALSE(state().penButton.penButtonDown);
    EXPECT_EQ(feedback.messages.size(), 1u);
    dlg->RecordBtn->click();
    EXPECT_FALSE(ZebrisIsRecording);
}

TEST_F(NeuronavigationPanel, AHeldPenButtonSaysWhichPointItWithdrew)
{
    loadAndDigitizeTheHead(60);
    // Channel 8 given up as a marker carries the button; its marker is seen (held) throughout.
    dlg->DigitizedSetupTableWdg->item(7, 0)->setText(QStringLiteral("<none>"));
    // Channel 8 has just lost its role, so using it for the button causes no conflict, and Record
    // starts without a message.
    dlg->PenButtonChannelSpBx->setValue(8);
    dlg->PenButtonCancelIntervalSpBx->setValue(100);
    feedback.statusTexts.clear();
    feedback.logLines.clear();
    dlg->RecordBtn->click();
    EXPECT_TRUE(feedback.messages.empty()) << feedback.messages[0].text.toStdString();
    // Waits only until the right point is withdrawn, at most 2 s, which is less than the 2.4 s of
    // the recording. The second click then stops it at once, so the state is read just after the
    // first withdrawal.
    runEvents(2000, [this] { return !state().digitizedHeadSet[2]; });
    dlg->RecordBtn->click();
    EXPECT_EQ(state().digitizedHeadSet, (std::array<bool, 3>{true, true, false}));
    // The index steps back from 3 to 2, so the next point taken is again the right one.
    EXPECT_EQ(state().currentFiducialIndex, 2);
    EXPECT_FALSE(dlg->SetRightPreauricularOption->isChecked());
    EXPECT_TRUE(dlg->SetLeftPreauricularOption->isChecked());
    const QString said = QStringLiteral("Pen button held over 100 ms: Right Preauricular withdrawn");
    EXPECT_TRUE(feedback.statusTexts.contains(said)) << feedback.statusTexts.join('|').toStdString();
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("// ") + said)) << feedback.logLines.join('|').toStdString();
}

TEST_F(NeuronavigationPanel, ARecordingWithoutACompleteSampleIsRefusedWithItsReason)
{
    // A good recording is loaded first, so that a refused file can be seen to leave it alone.
    feedback.fileAnswers.push_back(write("steady.dmp", steadyMovie(4)));
    dlg->LoadDigitizerCoordsBtn->click();
    ASSERT_EQ(state().movie.samples, 4);
    const QByteArray whole = steadyMovie(4);
    // The header takes 46 characters, so searching from 50 finds the line end of the first sample,
    // at 146. Cutting 40 characters before it leaves five of the eight markers, which makes even
    // the first sample incomplete.
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"cut inside the first sample", whole.left(whole.indexOf('\n', 50) - 40), "before its first complete sample"},
        {"no samples", QByteArray(whole).replace("NrOfSamples: 4", "NrOfSamples: 0"), "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.messages.clear();
        feedback.fileAnswers.push_back(write("cut.dmp", c.text));
        dlg->LoadDigitizerCoordsBtn->click();
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_TRUE(feedback.messages[0].text.contains(QLatin1String(c.reason)))
            << feedback.messages[0].text.toStdString();
        EXPECT_EQ(state().movie.samples, 4);   // the loaded recording stays
    }
}

TEST_F(NeuronavigationPanel, ThePanelFollowsItsWindow)
{
    loadAndDigitizeTheHead(60);
    dlg->RecordBtn->click();
    ASSERT_TRUE(ZebrisIsRecording);
    // Cleared so that the check for an empty list near the end covers only what happens after the
    // window closes.
    feedback.messages.clear();   // the pen button's channel carries a marker
    delete scene;   // the 3D window closes under the panel while it records
    // The window is already gone; the null keeps the fixture's pointer from being used for it
    // again.
    scene = nullptr;
    ASSERT_FALSE(dlg.isNull());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->glView.isNull());
    EXPECT_FALSE(ZebrisIsRecording);
    // At 40 ms a sample, 100 ms is time for two more frames, so a timer left running would show
    // itself here.
    runEvents(100);   // no frame of the gone source arrives

    // The next 3D window's menu command shows the panel bound to that window, its own state shown.
    MDIWindow* vmr = window->newMDIWindow(true);
    vmr->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindowOpenGL* next = window->newMDIWindowOpenGL(vmr);
    CXZNOpenGLView* nextView = openGLViewOf(next->glView);
    ASSERT_NE(nextView, nullptr);
    ASSERT_TRUE(nextView->addMesh(dir.filePath(QStringLiteral("head.srf"))));
    // The menu command acts on the active window, so the new one has to be activated, and the
    // activation processed, before the command is run.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(next->parentWidget()));
    QApplication::processEvents();
    ASSERT_TRUE(window->runSurfaceCommand(QStringLiteral("slotDigitizerNeuronavigation")));
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(dlg->glView.data(), nextView);
    Neuronavigation& n = nextView->neuronavigation();
    EXPECT_TRUE(n.hasSetup);
    EXPECT_EQ(table(0, 0), QStringLiteral("Head marker 1"));
    // The three fiducials digitized earlier belong to the deleted window's state. The panel has to
    // refill its boxes and fields from the new view instead of keeping what it last showed.
    EXPECT_FALSE(dlg->SetNasionOption->isChecked());   // the closed window's fiducials are not shown
    EXPECT_TRUE(dlg->NasionXEd->text().isEmpty());
    feedback.fileAnswers.push_back(write("steady.dmp", steadyMovie(5)));
    dlg->LoadDigitizerCoordsBtn->click();
    EXPECT_EQ(n.movie.samples, 5);
    EXPECT_EQ(dlg->SampleSpBx->maximum(), 5);
    // The streamed text is evaluated only if the check fails, that is, when the list has a first
    // message to show.
    EXPECT_TRUE(feedback.messages.empty()) << feedback.messages[0].text.toStdString();

    // Here the 3D window stays and only its meshes go, and the panel must still hide and let go of
    // the view, just as when the window closes.
    deleteAllMeshesAsked(nextView->scene());   // nothing left to navigate on: the panel goes too
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->glView.isNull());
}

}  // namespace
