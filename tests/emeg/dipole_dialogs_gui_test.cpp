// The dipole and vector properties dialog and the head fiducials dialog on a
// 3D view with a sphere mesh, offscreen: edits by object name, Cancel
// restoring through the in-memory copy, OK writing the regions back, save
// names, the dialog closing with its view, the fiducials' Set boxes,
// Reset, FDP file and toggle, and the colours loaded dipoles paint in.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/fiducials_dlg.h"
#include "emeg/vector_dipole_properties_dlg.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Size and name are fixed, so a test states only what it varies: place, direction, colour and
// flags.
DipoleRecord record(C3dVector p, C3dVector o, int r, int g, int b, int flags = 0)
{
    DipoleRecord d;
    d.position = p;
    d.orientation = o;
    d.red = r, d.green = g, d.blue = b;
    d.size = 4.f;
    d.flags = flags;
    d.name = QStringLiteral("Dip");
    return d;
}

// The window, its VOI list and the temporary folder come from MainWindowSuite. This class adds a
// view holding one sphere mesh, which each test may destroy or rebuild.
class DipoleDialogs : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        SurfaceMesh sphere;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 40, 128, 128, 128, sphere, why)) << why.toStdString();
        // The mesh goes through a file because addMesh takes a path. The path is kept as a member
        // so that a test can build a second view from the same file.
        meshPath = dir.filePath(QStringLiteral("head.srf"));
        ASSERT_TRUE(writeSrfFile(meshPath, sphere, why)) << why.toStdString();
        view = std::make_unique<CXZNOpenGLView>();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // the view and its mesh 0 unchecked.
        ASSERT_TRUE(view->addMesh(meshPath));
    }
    void TearDown() override
    {
        // The view goes before the base fixture takes its window down. Resetting an already empty
        // pointer does nothing, so tests may have destroyed the view themselves.
        view.reset();
        MainWindowSuite::TearDown();
    }
    // Looks through all descendants for a widget of this type and object name. It is static so
    // that lambdas without captures can call it.
    template <class T>
    static T* child(QWidget* w, const char* name)
    {
        // The check is an EXPECT because GoogleTest's fatal ASSERT cannot be used in a function
        // that returns a value. After a miss the caller gets null.
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Answers file questions from fileAnswers in the order given there, and collects the messages
    // that would otherwise be shown.
    RecordingFeedback feedback;
    QString meshPath;
    std::unique_ptr<CXZNOpenGLView> view;
};

}  // namespace

TEST_F(DipoleDialogs, TheXColumnEditsZOnlyThatComponentAndCancelRestores)
{
    // A reference to the view's own table, so the checks after the dialog see what Cancel put
    // back.
    DipoleTables& t = view->dipoleTables();
    t.dipoles = {record({10.4f, -3.6f, 7.2f}, {0.6f, 0.8f, 0.f}, 255, 0, 0),
                 record({1.f, 2.f, 3.f}, {0.f, 0.f, 1.f}, 0, 0, 255)};
    // The check is set up before the dialog is opened, since the opening call returns only when
    // the dialog closes. The lambda therefore has to end by pressing a button that closes it.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("VectorDipolePropertiesDlg"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" Dipole Properties"));
        EXPECT_EQ(child<QLabel>(w, "NrOfVectorsLbl")->text(), QStringLiteral("Nr of dipoles:"));
        EXPECT_EQ(child<QLineEdit>(w, "NrOfDipolesEd")->text(), QStringLiteral("2"));
        // Column 1 is headed "X" and holds the box of the record's z.
        auto* grid = qobject_cast<QGridLayout*>(child<QWidget>(w, "VectorInfoGrpBx")->layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->objectName(), QStringLiteral("XLbl"));
        EXPECT_EQ(grid->itemAtPosition(1, 1)->widget()->objectName(), QStringLiteral("DipolePosZSpBx"));
        auto* posZ = child<QSpinBox>(w, "DipolePosZSpBx");
        // The boxes hold whole numbers: 7.2 shows as 7 and 10.4 as 10. For -3.6 the result is -4,
        // where cutting off the fraction would give -3.
        EXPECT_EQ(posZ->value(), 7);
        EXPECT_EQ(child<QSpinBox>(w, "DipolePosXSpBx")->value(), 10);
        EXPECT_EQ(child<QSpinBox>(w, "DipolePosYSpBx")->value(), -4);   // N(-3.6)
        // Each setValue reaches the record at once through the box's change signal. The checks
        // below read the table before any button is pressed.
        posZ->setValue(20);
        child<QSpinBox>(w, "DipoleOriZSpBx")->setValue(1);
        child<QSpinBox>(w, "DipoleColorG")->setValue(128);
        auto* v = qobject_cast<VectorDipolePropertiesDlg*>(w);
        ASSERT_NE(v, nullptr);
        const DipoleRecord& d = v->view->dipoleTables().dipoles[0];
        // Writing all the boxes back would leave 10 and -4 here, so an edit may store only its own
        // component.
        EXPECT_FLOAT_EQ(d.position.x, 10.4f);   // the other components keep their fractions
        EXPECT_FLOAT_EQ(d.position.y, -3.6f);
        EXPECT_FLOAT_EQ(d.position.z, 20.f);
        EXPECT_FLOAT_EQ(d.orientation.x, 0.6f);
        EXPECT_FLOAT_EQ(d.orientation.y, 0.8f);
        // The orientation is not brought back to length 1: (0.6, 0.8, 1) has a length of about
        // 1.41.
        EXPECT_FLOAT_EQ(d.orientation.z, 1.f);
        EXPECT_EQ(d.green, 128);
        EXPECT_EQ(d.red, 255);
        // The selection box counts from 1, so 2 means dipoles[1]. Its z orientation of 1 equals
        // the value just typed for the first dipole; the blue of 255 is what tells the two apart.
        child<QSpinBox>(w, "SelectedDipoleSpBx")->setValue(2);
        EXPECT_EQ(child<QSpinBox>(w, "DipoleOriZSpBx")->value(), 1);
        EXPECT_EQ(child<QSpinBox>(w, "DipoleColorB")->value(), 255);
        child<QPushButton>(w, "CancelBtn")->click();
    });
    view->callDipolePropertiesDlg();
    // Without this check a dialog that never appeared would let the test pass with none of the
    // lambda's checks made.
    ASSERT_TRUE(dialog.ran());
    ASSERT_EQ(t.dipoles.size(), 2u);
    // The fraction is back as well. Restoring from the box would have given 7.
    EXPECT_FLOAT_EQ(t.dipoles[0].position.z, 7.2f);
    EXPECT_FLOAT_EQ(t.dipoles[0].orientation.z, 0.f);
    EXPECT_EQ(t.dipoles[0].green, 0);
    EXPECT_EQ(t.dipoles[0].name, QStringLiteral("Dip"));
    // The closed dialog must not stay behind as a child of the view.
    EXPECT_EQ(view->findChild<QDialog*>(), nullptr);
}

TEST_F(DipoleDialogs, VectorOkWritesTenRegionsAndSaveNamesGetTheirExtension)
{
    DipoleTables& t = view->dipoleTables();
    // Vector k has orientation (k, 2k, 0) and red 10k, so a value found later tells which vector
    // it came from. Twelve vectors are two more than the ten regions.
    for (int k = 0; k < 12; ++k)
        t.unfoldingVectors.push_back(record({float(k), 0.f, 0.f}, {float(k), 2.f * float(k), 0.f}, 10 * k, 0, 51));
    // A copy, not a reference, so that the last region can be compared with its state before OK.
    const std::array<float, 2> beyond = view->scene().morphing.regionVectors[9];
    // One name has a foreign extension and must become model.txt.uvc. The other already ends in
    // the right one, in capitals, and must stay as it is.
    const QString txt = dir.filePath(QStringLiteral("model.txt")), upper = dir.filePath(QStringLiteral("model.UVC"));
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" Unfolding Vector Properties"));
        EXPECT_EQ(child<QSpinBox>(w, "SelectedDipoleSpBx")->maximum(), 12);
        // Two answers for the two clicks on Save, used in this order.
        feedback.fileAnswers = {txt, upper};
        child<QPushButton>(w, "SaveDipolesBtn")->click();
        child<QPushButton>(w, "SaveDipolesBtn")->click();
        // Box value 4 selects unfoldingVectors[3], whose y orientation is 6 before the edit.
        child<QSpinBox>(w, "SelectedDipoleSpBx")->setValue(4);
        child<QSpinBox>(w, "DipoleOriYSpBx")->setValue(-5);
        child<QPushButton>(w, "OkBtn")->click();
    });
    view->callUnfoldingVectorPropertiesDlg();
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(QFile::exists(txt + QStringLiteral(".uvc")));
    EXPECT_TRUE(QFile::exists(upper));
    EXPECT_FALSE(QFile::exists(upper + QStringLiteral(".uvc")));
    const auto& regions = view->scene().morphing.regionVectors;
    // Region 3 takes x = 3 unchanged and y = -(-5) = 5.
    EXPECT_FLOAT_EQ(regions[3][0], 3.f);
    EXPECT_FLOAT_EQ(regions[3][1], 5.f);   // minus the orientation's y
    // Vector 2 was not edited, yet its y of 4 arrives as -4: OK writes the regions of all vectors
    // that have one.
    EXPECT_FLOAT_EQ(regions[2][1], -4.f);
    EXPECT_NE(regions[9], beyond);
    // Vector 5 has red 10 * 5 = 50. The paint table holds colours as fractions of 255.
    EXPECT_FLOAT_EQ(view->scene().paint.concave[5].r, 50.f / 255.f);
    EXPECT_FLOAT_EQ(view->scene().paint.concave[5].b, 51.f / 255.f);
    // Vectors 10 and 11 have no region: nothing else changed.
    EXPECT_EQ(view->scene().paint.concave[11], PaintColorTables().concave[11]);
}

// Checks that the dialog does not outlive what it edits, whether the view itself goes or only its
// meshes.
TEST_F(DipoleDialogs, ThePropertiesDialogClosesWithItsView)
{
    struct Case {
        bool vectorMode;
        bool closeTheView;   // else the scene lets go of all its meshes
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto& [vectorMode, closeTheView] : cases) {
        SCOPED_TRACE(testing::Message() << (vectorMode ? "vectors" : "dipoles")
                                        << (closeTheView ? ", view closed" : ", scene emptied"));
        // The cases that close the view leave the pointer empty, so the next case starts with a
        // new one.
        if (!view) {
            view = std::make_unique<CXZNOpenGLView>();
            ASSERT_TRUE(view->addMesh(meshPath));
        }
        // Both tables get the same record, so the dialog has one entry to show in either mode.
        view->dipoleTables().dipoles = {record({1, 2, 3}, {0, 0, 1}, 1, 2, 3)};
        view->dipoleTables().unfoldingVectors = view->dipoleTables().dipoles;
        // A QPointer turns null when its widget is deleted, which lets the test ask about the
        // dialog after it is gone.
        QPointer<QWidget> shown;
        bool closedWithTheView = false;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            shown = w;
            // In the first branch the opener is still running with a reference to the view. Once
            // the dialog has closed it must not use that reference again.
            if (closeTheView)
                view.reset();   // the 3D window goes while the dialog is up
            else
                deleteAllMeshesAsked(view->scene());
            // Noted before the reject below, so only a close caused by the view or the scene
            // counts.
            closedWithTheView = !w->isVisible();
            // Lets the opener return if the dialog stayed up, so a fault ends as a failed check
            // and not as a hang.
            if (w->isVisible())
                qobject_cast<QDialog*>(w)->reject();
        });
        runVectorDipolePropertiesDlg(*view, vectorMode);
        ASSERT_TRUE(dialog.ran());
        EXPECT_TRUE(closedWithTheView);
        EXPECT_TRUE(shown.isNull());   // deleted by its opener
        EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
    }
}

TEST_F(DipoleDialogs, SavingIntoAMissingFolderIsReported)
{
    view->dipoleTables().dipoles = {record({1, 2, 3}, {0, 0, 0}, 1, 2, 3)};
    // The failure has to show in three ways: a false result, exactly one message, and no file
    // made.
    EXPECT_FALSE(view->writeDipoleFile(dir.filePath(QStringLiteral("missing/a.dpl"))));
    EXPECT_EQ(feedback.messages.size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/a.dpl"))));
}

TEST_F(DipoleDialogs, FiducialsDialogSetBoxesResetFileAndToggle)
{
    view->setFiducials();
    FiducialsDlg* dlg = window->fiducialsDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->objectName(), QStringLiteral("FiducialsDlg"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->FitFiducialsBtn->isVisible());   // no head points file
    // The menu is not opened here, so its check marks are brought up to date by hand before one is
    // read.
    view->updateContextMenuStates();
    EXPECT_TRUE(view->contextMenu()->findChild<QAction*>(QStringLiteral("setFiducials"))->isChecked());

    HeadFiducials& f = view->dipoleTables().fiducials;
    // The three fields test a plain number, a word and a very small number. The word counts as 0,
    // and 0.000012 comes back as 1.2e-05.
    dlg->VertexXEd->setText(QStringLiteral("1.5"));
    dlg->VertexYEd->setText(QStringLiteral("abc"));
    dlg->VertexZEd->setText(QStringLiteral("0.000012"));
    // Ticking a Set box takes the point from the three Vertex fields and fills the fiducial's own
    // fields.
    dlg->SetNasionOption->click();
    EXPECT_TRUE(f.isDefined(Fiducial::Nasion));
    EXPECT_EQ(dlg->NasionXEd->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dlg->NasionYEd->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->NasionZEd->text(), QStringLiteral("1.2e-05"));
    // Only X changes. The other two fields still hold "abc" and 0.000012, so the right point
    // becomes (12.5, 0, 1.2e-05), as the saved file shows below.
    dlg->VertexXEd->setText(QStringLiteral("12.5"));
    dlg->SetRightPreauricularOption->click();
    dlg->SetNasionOption->click();   // unticked: the flag goes, the point stays
    EXPECT_FALSE(f.isDefined(Fiducial::Nasion));
    EXPECT_TRUE(dlg->NasionXEd->text().isEmpty());
    // Whether a fiducial is set is told by its flag alone; code that reads a point has to ask
    // isDefined first.
    EXPECT_FLOAT_EQ(f.point(Fiducial::Nasion).x, 1.5f);

    // A name without an extension is saved with .fdp added.
    feedback.fileAnswers = {dir.filePath(QStringLiteral("head"))};
    dlg->SaveMeshFiducialsBtn->click();
    QFile saved(dir.filePath(QStringLiteral("head.fdp")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The nasion was unticked before saving, but its point is still written. The file carries
    // coordinates without regard to the flags.
    EXPECT_TRUE(text.contains("Nasion:            1.5 0 1.2e-05\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("RightPreauricular: 12.5 0 1.2e-05\n")) << text.toStdString();

    dlg->ResetBtn->click();
    EXPECT_FALSE(f.isDefined(Fiducial::RightPreauricular));
    EXPECT_FALSE(dlg->SetRightPreauricularOption->isChecked());
    feedback.fileAnswers = {saved.fileName()};
    dlg->LoadMeshFiducialsBtn->click();
    // Loading sets all three flags, including the left point that was never ticked and reads as 0.
    EXPECT_TRUE(f.allDefined());
    EXPECT_EQ(dlg->LeftPreauricularXEd->text(), QStringLiteral("0"));
    EXPECT_TRUE(dlg->SetLeftPreauricularOption->isChecked());

    view->setFiducials();   // a toggle: hidden, kept
    EXPECT_FALSE(dlg->isVisible());
    // The dialog is hidden, not deleted, so dlg stays valid up to the reset of the view at the
    // end.
    EXPECT_EQ(window->fiducialsDlg.data(), dlg);
    window->slotSetHeadFiducials();   // no active window: nothing shows, the title changes
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Head Mesh Fiducials"));
    view->setFiducials();
    EXPECT_TRUE(dlg->isVisible());
    view.reset();   // a view that goes takes the dialog with it
    // The window's pointer is asked, because dlg itself may no longer be used.
    EXPECT_EQ(window->fiducialsDlg.data(), nullptr);
}

// Fields narrower than their numbers show the numbers' start (the leading
// digits), not their end: "57.5835" must not read as "7.5835".
TEST_F(DipoleDialogs, FiducialsFieldsShowTheStartOfTheirNumbers)
{
    view->setFiducials();
    FiducialsDlg* dlg = window->fiducialsDlg;
    ASSERT_NE(dlg, nullptr);
    HeadFiducials& f = view->dipoleTables().fiducials;
    // The values have at most six significant digits, so their texts are complete and a full field
    // can be compared exactly.
    f.set(Fiducial::Nasion, C3dVector(57.5835f, -102.125f, 128.0f));
    f.set(Fiducial::LeftPreauricular, C3dVector(-71.2468f, 3.14159f, 99.8125f));
    f.set(Fiducial::RightPreauricular, C3dVector(70.9375f, -0.015625f, 101.531f));
    // The points were set directly in the data, so the dialog has to be told to reread them. The
    // Vertex fields are filled by a call of their own.
    dlg->updateDlgVars();
    dlg->showSelectedVertex(C3dVector(57.5835f, -102.125f, 128.0f));
    QApplication::processEvents();
    EXPECT_EQ(dlg->NasionXEd->text(), QStringLiteral("57.5835"));
    EXPECT_EQ(dlg->VertexXEd->text(), QStringLiteral("57.5835"));
    const QList<QLineEdit*> fields = dlg->findChildren<QLineEdit*>();
    // Three coordinates each for the three fiducials and the selected vertex make 12.
    ASSERT_EQ(fields.size(), 12);
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_FALSE(field->text().isEmpty());
        // QLineEdit::setText leaves the cursor at the end and scrolls there when the text is too
        // wide. With the cursor at 0 the leading digits show.
        EXPECT_EQ(field->cursorPosition(), 0) << field->text().toStdString();
    }
}

// "Compute vectors" of the painting dialog: one vector per painted region,
// at its mean vertex, shown at once.
TEST_F(DipoleDialogs, PaintingDialogComputesTheUnfoldingVectors)
{
    SurfaceMesh& m = view->scene().meshes[0];
    // Code 0 lies outside the paint codes, so only the three vertices set below count as painted.
    std::fill(m.colorCodes.begin(), m.colorCodes.end(), 0);
    // Codes 10007 and 10006 both give paint index 3, since (code - 10000) / 2 drops the odd bit.
    m.colorCodes[5] = 10000 + 2 * 3 + 1;   // odd and even codes of paint index 3: region 3
    m.colorCodes[9] = 10000 + 2 * 3;
    m.colorCodes[11] = 10000 + 2 * 12;    // paint index 12 has no region
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* compute = child<QPushButton>(w, "ShowUnfoldingVectorsBtn");
        EXPECT_TRUE(compute->isEnabled());
        compute->click();
        // The option was not clicked here; computing the vectors ticks it.
        EXPECT_TRUE(child<QCheckBox>(w, "ShowUnfoldingVectorsOp")->isChecked());
        child<QPushButton>(w, "OkBtn")->click();
    });
    view->slotFloodfillOptionsDlg();
    ASSERT_TRUE(dialog.ran());
    const std::vector<DipoleRecord>& v = view->dipoleTables().unfoldingVectors;
    // Vertices 5 and 9 share one vector, and vertex 11 adds none.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].name, QStringLiteral("UnfoldVector"));
    // Vector positions are relative to the mesh centre, so the centre is taken off the mean of the
    // two vertices.
    EXPECT_FLOAT_EQ(v[0].position.x, (m.vertexX[5] + m.vertexX[9]) / 2 - m.centerX);
    EXPECT_TRUE(view->scene().render.showUnfoldingVectors);
}

// Loading dipoles paints their balls into the document's overlay in their
// own colours; a VOI keeps the colour the user gave it, in the list and in
// the VOI file, and repainting the VOIs drops the dipoles' colours.
TEST_F(DipoleDialogs, LoadingDipolesLeavesTheVOIsTheirColours)
{
    // The document lives on the stack and ends before the view does, which is why the test
    // detaches it in its last line.
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    view->setAssociatedDoc(&doc, nullptr);
    VoiList& list = window->voiList;
    appendVoi(list, QStringLiteral("Blue VOI"), {{100, 100, 100}, {101, 100, 100}}, doc.acPoint, false, false);
    ASSERT_EQ(list.nrOfVOIs, 1);
    // A colour that neither dipole has, so a dipole colour written over it would show.
    list.overlayColorsR[0] = 138, list.overlayColorsG[0] = 169, list.overlayColorsB[0] = 217;
    // The last record ends without a line break and still has to be read whole.
    const QByteArray dpl = "FileVersion: 1\nCoordsType:  CXI\nOrigin:      0 0 0\nNrOfDipoles: 2\n"
                           "\"Red\"   0 0 0   1 0 0   255 0 0   0   4   -1\n"
                           "\"Green\"   10 0 0   1 0 0   0 255 0   0   4   -1";
    // With a byte array given, the table comes from memory and the file name stays empty.
    ASSERT_TRUE(view->readDipoleFile(QString(), &dpl));
    EXPECT_EQ((std::array<int, 3>{list.overlayColorsR[0], list.overlayColorsG[0], list.overlayColorsB[0]}),
              (std::array<int, 3>{138, 169, 217}));
    // The second dipole has red 0, so a colour wrongly written to this entry would change the 169.
    EXPECT_EQ(list.overlayColorsR[1], 169) << "the second entry keeps its start colour";
    // A ball's label is its dipole's index, and the same index finds its colour here.
    ASSERT_EQ(doc.overlayLabelColors.size(), 2u);
    EXPECT_EQ(doc.overlayLabelColors[0], (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(doc.overlayLabelColors[1], (std::array<std::uint8_t, 3>{0, 255, 0}));
    // The index runs z * 256 * 256 + y * 256 + x. Position 0 0 0 lands on voxel (128, 128, 128),
    // the middle of the volume.
    EXPECT_EQ(doc.voiOverlay[size_t(128) * 256 * 256 + 128 * 256 + 128], 0) << "the first ball at the centre";
    const QString file = dir.filePath(QStringLiteral("blue.voi"));
    ASSERT_TRUE(saveVOIFile(list, file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().contains("ColorOfVOI: 138 169 217"));
    // The overlay is fetched through overlayForVOIs() and not through voiOverlay, as the labels
    // will now stand for VOIs and the dipoles' colours no longer fit them.
    doc.overlayForVOIs().assign(doc.voiOverlay.size(), 255);
    EXPECT_TRUE(doc.overlayLabelColors.empty());
    view->setAssociatedDoc(nullptr, nullptr);
}
