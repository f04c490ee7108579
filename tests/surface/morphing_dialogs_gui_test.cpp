// The mesh morphing dialog, the auto cut dialog and its calcarine list,
// driven offscreen by object name: the form as built, filling from the
// scene and storing on GO, the mode presets, linking the folded mesh (also
// by saving a never-saved mesh first), the reference lengths, and an auto cut
// of an inflated sphere linked to itself.

#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/dialogs/auto_cut_unfold_dlg.h"
#include "surface/morphing/dialogs/mesh_morphing_dlg.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/mesh_file_commands.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fixture runs each test in a temporary folder and replaces the morphing engine with a
// recorder, so GO shows up as a parameter set in runs and moves no vertex. The dialogs work on the
// shared scene and edit state through the pointers that view() hands out. Messages, file requests
// and their queued answers go through feedback, which lives as long as the scene does.
class MorphingDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        // A never-saved mesh has the bare name untitled.srf, which resolves against the current
        // directory. Moving into the temporary folder keeps that lookup, and the files a test
        // writes, out of the folder the tests were started from.
        QDir::setCurrent(dir.path());
        // The recorder copies scene.morphing at the moment of the call, so later changes to the
        // scene do not alter an entry. Returning true makes the start count as successful.
        setMorphingEngine([this](SurfaceScene& s, bool) {
            runs.push_back(s.morphing);
            return true;
        });
    }
    void TearDown() override
    {
        // The engine is kept outside the fixture and captures this, so it has to be removed before
        // the fixture goes. The old directory is restored before dir is destroyed, because some
        // platforms refuse to delete the current directory.
        setMorphingEngine({});
        QDir::setCurrent(previousDir);
    }
    // Builds a sphere around (128, 128, 150), hands it over to the scene and returns the scene's
    // own mesh, which the tests then change in place. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function with a result.
    SurfaceMesh& addSphere(float radius, int surfaceType = 2)
    {
        SurfaceMesh m;
        QString why;
        EXPECT_TRUE(buildSphereMesh(4, radius, 128, 128, 150, m, why)) << why.toStdString();
        m.surfaceType = surfaceType;
        return *scene.placeBuiltMesh(std::move(m), false);
    }
    QString writeMesh(const SurfaceMesh& m, const QString& name)
    {
        QString why;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeSrfFile(path, m, why)) << why.toStdString();
        return path;
    }
    // Each call gives a new view on the same scene and edit state. The callback counts into
    // toolBoxUpdates, which tells an action that was carried out from one that was refused.
    MorphingDialogView view() { return {&scene, &edit, [this] { ++toolBoxUpdates; }}; }

    RecordingFeedback feedback;
    QTemporaryDir dir;
    QString previousDir;
    SurfaceScene scene;
    PickEditState edit;
    std::vector<MorphingParameters> runs;
    int toolBoxUpdates = 0;
};

}  // namespace

TEST_F(MorphingDialogs, TheFormAsBuilt)
{
    MeshMorphingDlg dlg;
    EXPECT_EQ(dlg.objectName(), "MeshMorphingDlgBase");
    EXPECT_EQ(dlg.windowTitle(), " Mesh Morphing");
    EXPECT_EQ(dlg.size(), QSize(477, 468));
    for (const char* name : {"m_NrOfFlatteningIterations", "m_ScreenUpdatePeriod", "m_MaxVertexMoveCriterion",
                             "m_MorphSmoothTau", "m_BorderAdjustRefLength", "m_VMRFindSurfTau", "m_VMRFindSurfValue",
                             "m_MorphLengthTau"}) {
        // findChild gives null for a missing name and also for a widget of another type, so the
        // ASSERT guards the next line as well as checking the form.
        auto* edit = dlg.findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->text(), "Edit") << name;
    }
    EXPECT_TRUE(dlg.m_LinkedMeshFileName->text().isEmpty());
    EXPECT_FALSE(dlg.m_LinkedMeshFileName->isEnabled());
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(dlg.DistortionValueLbl->text(), "Value::");
    EXPECT_EQ(dlg.SmoothValueLbl->text(), "Value:");
    EXPECT_EQ(dlg.AutoCutBtn->text(), "  &Auto Cut...");
    EXPECT_EQ(dlg.GoBtn->shortcut(), QKeySequence("Alt+G"));
    MeshMorphingDlg named(nullptr, "MeshMorphingDlg", true);
    EXPECT_EQ(named.objectName(), "MeshMorphingDlg");
    EXPECT_TRUE(named.isModal());
}

TEST_F(MorphingDialogs, WithoutAMeshNothingOpens)
{
    EXPECT_FALSE(runMeshMorphingDlg(view(), nullptr));
    EXPECT_TRUE(runs.empty());
}

TEST_F(MorphingDialogs, GoStoresTheFieldsAndStartsQuitKeepsThem)
{
    addSphere(60, 1);
    // Switched on beforehand so that the check after Quit can see it cleared; the mesh has no
    // link, and keeping the area needs one.
    scene.morphing.keepSurfaceAreaConstant = true;
    {
        // The check is armed before the call because runMeshMorphingDlg returns after the dialog
        // has closed. The lambda plays the user, and dialog.ran() below proves it was reached, as
        // its expectations would otherwise be skipped unnoticed.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshMorphingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), "MeshMorphingDlg");
            EXPECT_EQ(dlg->m_NrOfFlatteningIterations->text(), "500");
            EXPECT_EQ(dlg->m_MorphSmoothTau->text(), "0.05");
            EXPECT_FALSE(dlg->m_ConstantSurfaceArea->isChecked()) << "an unlinked mesh keeps no area";
            EXPECT_FALSE(dlg->m_ConstantSurfaceArea->isEnabled());
            EXPECT_FALSE(dlg->m_DistortionCorrectionFlag->isEnabled());
            dlg->m_NrOfFlatteningIterations->setText("100");
            dlg->QuitBtn->click();
        });
        EXPECT_FALSE(runMeshMorphingDlg(view(), nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(scene.morphing.nrOfMorphingIterations, 500);
    EXPECT_FALSE(scene.morphing.keepSurfaceAreaConstant) << "Quit on an unlinked mesh clears the area switch";

    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshMorphingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_NrOfFlatteningIterations->setText("120");
            dlg->m_ScreenUpdatePeriod->setText("0");
            dlg->m_MorphSmoothTau->setText("0.25");
            dlg->m_MorphLengthTau->setText("0.5");
            dlg->m_SmoothingMode->click();
            dlg->GoBtn->click();
        });
        EXPECT_TRUE(runMeshMorphingDlg(view(), nullptr));
        EXPECT_TRUE(dialog.ran());
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].nrOfMorphingIterations, 120);
    EXPECT_EQ(runs[0].screenUpdatePeriod, 1) << "an interval of 0 would divide by zero";
    // The typed 0.25 survives the click on the smoothing box that followed it, while the 0.5 typed
    // for the length force gives way to 0.18.
    EXPECT_FLOAT_EQ(runs[0].smoothingForce, 0.25f);
    EXPECT_FLOAT_EQ(runs[0].distortionReductionForce, 0.18f) << "surface type 1";
    EXPECT_TRUE(runs[0].smoothingMode);
    EXPECT_EQ(toolBoxUpdates, 1);
}

TEST_F(MorphingDialogs, ModePresets)
{
    addSphere(60, 1);
    MeshMorphingDlg dlg;
    dlg.setView(view());
    dlg.setValues(morphingFormValuesOf(scene.morphing));
    // Without a linked mesh the box is disabled, and click() on a disabled Qt button does nothing.
    // The test enables it by hand to reach the presets without linking.
    dlg.m_DistortionCorrectionFlag->setEnabled(true);
    // setChecked changes the state without the clicked signal a user would cause, so these two
    // boxes are set up without acting like a choice. The click below must clear both.
    dlg.m_SmoothingMode->setChecked(true);
    dlg.m_UseMaxVertexMove->setChecked(true);
    dlg.m_DistortionCorrectionFlag->click();
    EXPECT_FALSE(dlg.m_SmoothingMode->isChecked());
    EXPECT_FALSE(dlg.m_UseMaxVertexMove->isChecked());
    EXPECT_EQ(dlg.m_MorphLengthTau->text(), "0.18");
    EXPECT_EQ(dlg.m_NrOfFlatteningIterations->text(), "2000");
    EXPECT_EQ(dlg.m_ScreenUpdatePeriod->text(), "50");
    EXPECT_EQ(dlg.m_BorderAdjustRefLength->text(), "1.0");
    // The type is changed after setView, so the next presets show that the dialog reads it from
    // the scene at the click: type 1 gave 0.18, type 0 gives 0.35.
    scene.current()->surfaceType = 0;
    dlg.m_DistortionCorrectionFlag->click();  // off: no presets
    dlg.m_DistortionCorrectionFlag->click();
    EXPECT_EQ(dlg.m_MorphLengthTau->text(), "0.35");
    dlg.m_FlatteningMethod1->click();
    EXPECT_FALSE(dlg.m_DistortionCorrectionFlag->isChecked());
    dlg.m_SmoothingMode->click();
    EXPECT_FALSE(dlg.m_FlatteningMethod1->isChecked());
    EXPECT_TRUE(scene.morphing.useAverageLength) << "presets reach the scene only on GO";
}

TEST_F(MorphingDialogs, InflationLinksANeverSavedMeshToAFoldedCopyItNames)
{
    SurfaceMesh& m = addSphere(60);
    ASSERT_EQ(m.fileName, "untitled.srf");
    // A stray file of that name must not become the reference.
    SurfaceMesh stray;
    QString why;
    // The stray has another size than the scene's mesh; if it were taken as the reference, linkedX
    // could not equal vertexX below.
    ASSERT_TRUE(buildSphereMesh(3, 10, 0, 0, 0, stray, why));
    writeMesh(stray, QStringLiteral("untitled.srf"));
    const QByteArray strayBytes = fileBytes(dir.filePath("untitled.srf"));
    MeshMorphingDlg dlg;
    dlg.setView(view());
    dlg.setValues(morphingFormValuesOf(scene.morphing));
    {   // The name is asked for; cancelled, nothing is written or linked.
        // No answer is queued in feedback, which counts as cancelling the file request. The box is
        // clicked off afterwards so that the next click switches the mode on again.
        dlg.m_InflationMode->click();
        EXPECT_FALSE(m.linkedMeshOn);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"untitled.srf"});
        dlg.m_InflationMode->click();   // off again
    }
    feedback.fileAnswers.push_back(dir.filePath("folded"));
    dlg.m_InflationMode->click();
    const QString folded = dir.filePath(QStringLiteral("folded.srf"));
    // The data folder holds the folded copy the user named (with its viewpoint), and no working file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"folded.srf", "folded.vwp", "untitled.srf"}));
    EXPECT_EQ(m.fileName, "untitled.srf");   // the mesh keeps its own name
    EXPECT_EQ(QFileInfo(scene.currentFileName).fileName(), "untitled.srf");
    EXPECT_TRUE(m.linkedMeshOn);
    ASSERT_TRUE(m.linkedMeshFile.has_value());
    EXPECT_EQ(*m.linkedMeshFile, folded);
    // The folded copy is written from the mesh's present positions, so linked and current
    // coordinates agree exactly.
    EXPECT_EQ(m.linkedX, m.vertexX);
    EXPECT_EQ(dlg.m_LinkedMeshFileName->text(), folded);
    QFile strayAfter(dir.filePath("untitled.srf"));
    ASSERT_TRUE(strayAfter.open(QIODevice::ReadOnly));
    EXPECT_EQ(strayAfter.readAll(), strayBytes);
    EXPECT_TRUE(dlg.m_UseLinkedMeshFile->isChecked());
    EXPECT_TRUE(dlg.m_ConstantSurfaceArea->isEnabled() && dlg.m_ConstantSurfaceArea->isChecked());
    EXPECT_TRUE(dlg.m_DistortionCorrectionFlag->isEnabled());
    EXPECT_TRUE(dlg.m_UseReferencedMesh->isChecked());
    EXPECT_FALSE(dlg.m_UseAverageLength->isChecked());
    EXPECT_EQ(dlg.m_MorphSmoothTau->text(), "0.8");
    EXPECT_EQ(dlg.m_ScreenUpdatePeriod->text(), "30");
    // Unlike the mode presets, linking takes effect at once: the table hangs on the mesh and the
    // scene's flag is set with no GO pressed.
    EXPECT_NE(referenceLengthsOf(m), nullptr);
    EXPECT_TRUE(scene.morphing.useReferencedMeshLengths);

    // "Use average length" drops the reference distances.
    dlg.m_UseAverageLength->click();
    EXPECT_FALSE(dlg.m_UseReferencedMesh->isChecked());
    EXPECT_EQ(referenceLengthsOf(m), nullptr);
    EXPECT_TRUE(scene.morphing.useAverageLength);
    EXPECT_FALSE(scene.morphing.useReferencedMeshLengths);

    // Unchecking the link drops the linked coordinates and the two options.
    dlg.m_UseLinkedMeshFile->click();
    EXPECT_FALSE(m.linkedMeshOn);
    EXPECT_TRUE(m.linkedX.empty());
    EXPECT_TRUE(dlg.m_LinkedMeshFileName->text().isEmpty());
    EXPECT_FALSE(dlg.m_ConstantSurfaceArea->isEnabled());
    EXPECT_FALSE(dlg.m_DistortionCorrectionFlag->isEnabled());
}

// A mesh inflated from its own file links to that file: saving it before
// closing asks for another name and refuses the folded mesh's.
TEST_F(MorphingDialogs, AnInflatedMeshIsNeverSavedOverTheFoldedMeshItLinksTo)
{
    addSphere(60);
    const QString brain = dir.filePath("brain.srf");
    ASSERT_TRUE(scene.saveMesh(brain, true));
    QFile before(brain);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray foldedBytes = before.readAll();
    MeshMorphingDlg dlg;
    dlg.setView(view());
    dlg.setValues(morphingFormValuesOf(scene.morphing));
    dlg.m_InflationMode->click();
    SurfaceMesh& m = *scene.current();
    ASSERT_TRUE(m.linkedMeshFile.has_value());
    EXPECT_EQ(*m.linkedMeshFile, brain);
    EXPECT_TRUE(feedback.fileDialogFolders.isEmpty());   // its own file: nothing asked
    // The move makes the mesh differ from brain.srf, so an accidental overwrite would show in the
    // byte comparison below.
    m.vertexX[0] += 5;   // the inflation's result

    // The user picks the folded mesh's own file. The save is refused with a message and the call
    // returns false; the name offered was brain_MORPHED.srf.
    feedback.fileAnswers.push_back(brain);
    EXPECT_FALSE(saveSceneMeshBeforeClosing(scene, 0, nullptr));
    ASSERT_FALSE(feedback.fileDialogFolders.isEmpty());
    EXPECT_TRUE(feedback.fileDialogFolders.back().endsWith("brain_MORPHED.srf"))
        << feedback.fileDialogFolders.back().toStdString();
    EXPECT_TRUE(feedback.lastMessageText().contains("holds the folded mesh")) << feedback.lastMessageText().toStdString();
    QFile still(brain);
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll(), foldedBytes);

    feedback.fileAnswers.push_back(dir.filePath("brain_INFL.srf"));
    EXPECT_TRUE(saveSceneMeshBeforeClosing(scene, 0, nullptr));
    EXPECT_EQ(m.fileName, dir.filePath("brain_INFL.srf"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("brain_INFL.srf")));
}

TEST_F(MorphingDialogs, BrowsingTheFoldedMesh)
{
    SurfaceMesh& m = addSphere(60);
    SurfaceMesh folded;
    QString why;
    // The folded sphere has radius 40 against 60 in the scene, so edge lengths tell which mesh
    // they were measured on. Its first argument matches addSphere's 4, giving equal vertex counts;
    // the other mesh uses 3 and cannot be matched.
    ASSERT_TRUE(buildSphereMesh(4, 40, 128, 128, 150, folded, why));
    const QString foldedFile = writeMesh(folded, QStringLiteral("folded.srf"));
    SurfaceMesh other;
    ASSERT_TRUE(buildSphereMesh(3, 40, 128, 128, 150, other, why));
    const QString otherFile = writeMesh(other, QStringLiteral("other.srf"));
    MeshMorphingDlg dlg;
    dlg.setView(view());
    dlg.setValues(morphingFormValuesOf(scene.morphing));

    // A cancelled choice leaves the mesh unlinked and the box unchecked.
    dlg.m_UseLinkedMeshFile->click();
    EXPECT_FALSE(dlg.m_UseLinkedMeshFile->isChecked());
    EXPECT_FALSE(m.linkedMeshOn);

    // Another vertex count: the reader's message, the average length stays.
    feedback.fileAnswers.push_back(otherFile);
    dlg.BrowseIndirectMeshBtn->click();
    EXPECT_FALSE(m.linkedMeshOn);
    EXPECT_FALSE(dlg.m_UseLinkedMeshFile->isChecked());
    EXPECT_TRUE(dlg.m_UseAverageLength->isChecked());
    EXPECT_FALSE(feedback.messages.empty());

    feedback.fileAnswers.push_back(foldedFile);
    dlg.BrowseIndirectMeshBtn->click();
    EXPECT_TRUE(m.linkedMeshOn);
    EXPECT_EQ(dlg.m_LinkedMeshFileName->text(), foldedFile);
    EXPECT_TRUE(dlg.m_UseReferencedMesh->isChecked());
    ASSERT_NE(referenceLengthsOf(m), nullptr);
    // The table is addressed by vertex and place in the ring, not by neighbour index: at(5, 1) is
    // the edge from vertex 5 to ring(5)[1]. The expected length comes from the folded mesh's
    // coordinates.
    const int nb = m.neighbors->ring(5)[1];
    EXPECT_NEAR(referenceLengthsOf(m)->at(5, 1),
                std::hypot(folded.vertexX[5] - folded.vertexX[nb], folded.vertexY[5] - folded.vertexY[nb],
                           folded.vertexZ[5] - folded.vertexZ[nb]),
                1e-4);
}

TEST_F(MorphingDialogs, AutoCutDialogAndCalcarineList)
{
    AutoCutUnfoldDlg dlg(nullptr, "AutoCutUnfoldDlg", true);
    EXPECT_EQ(dlg.windowTitle(), " Auto Cutting and Flattening Preparation");
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked());
    // Checking the auto cut selects automatic unfolding, and unchecking it goes back to manual.
    // Choosing automatic by hand switches manual off as well.
    dlg.m_AutoCut->click();
    EXPECT_TRUE(dlg.AutomaticUnfoldingOp->isChecked());
    EXPECT_FALSE(dlg.ManualUnfoldingOp->isChecked());
    dlg.m_AutoCut->click();
    EXPECT_TRUE(dlg.ManualUnfoldingOp->isChecked());
    EXPECT_FALSE(dlg.AutomaticUnfoldingOp->isChecked());
    dlg.AutomaticUnfoldingOp->click();
    EXPECT_FALSE(dlg.ManualUnfoldingOp->isChecked());

    dlg.setCalcarineVertices({7, 8, -1, -1, -1});
    // With 100 vertices, valid indices run from 0 to 99; -1 stands for an empty entry.
    dlg.setVertexCount(100);
    // One opening of the list: the five typed texts, whether OK or Cancel closes it, the list held
    // afterwards and whether a warning is due. The cases run on one dialog, so each starts from
    // the list the one before left.
    struct Case
    {
        QStringList typed;
        bool ok;
        std::array<int, 5> stored;
        bool warned;
    };
    // In the first case abc is read as 0 and 99 is still accepted. In the second, 100 and -7 lie
    // outside the mesh and become -1, with a warning. The third is cancelled, so 1 to 5 are
    // dropped and the second list stays.
    for (const Case& c : {Case{{"12", "abc", "-1", "99", "0"}, true, {12, 0, -1, 99, 0}, false},
                          Case{{"100", "5", "-7", "3", "4"}, true, {-1, 5, -1, 3, 4}, true},
                          Case{{"1", "2", "3", "4", "5"}, false, {-1, 5, -1, 3, 4}, false}}) {
        feedback.clear();
        const ModalCheck shown = whenModalShows([&](QWidget* w) {
            auto* cal = qobject_cast<CalcarineCutDlg*>(w);
            ASSERT_NE(cal, nullptr);
            EXPECT_EQ(cal->objectName(), "CalcarineCutDlg");
            EXPECT_EQ(cal->windowTitle(), " Calcarine Cut");
            QLineEdit* edits[5] = {cal->Vertex1Edit, cal->Vertex2Edit, cal->Vertex3Edit, cal->Vertex4Edit,
                                   cal->Vertex5Edit};
            for (int k = 0; k < 5; ++k) {
                EXPECT_EQ(edits[k]->text(), QString::number(dlg.calcarineVertices()[size_t(k)]));
                edits[k]->setText(c.typed[k]);
            }
            (c.ok ? cal->OkBtn : cal->CancelBtn)->click();
        });
        dlg.CalcarineCutOptionsBtn->click();
        EXPECT_TRUE(shown.ran());
        EXPECT_EQ(dlg.calcarineVertices(), c.stored) << c.typed.join(' ').toStdString();
        EXPECT_EQ(feedback.hasMessageContaining("not vertices of the mesh"), c.warned);
    }
}

TEST_F(MorphingDialogs, AutoCutOfALinkedInflatedSphere)
{
    SurfaceMesh& m = addSphere(70);
    MeshMorphingDlg dlg;
    dlg.setView(view());
    dlg.setValues(morphingFormValuesOf(scene.morphing));
    // The first two entries are picked vertices, the -1 entries are unused. The cut takes its
    // starting points from this history, which is why vertices 10 and 400 are checked afterwards.
    edit.pickHistory = {10, 400, -1, -1, -1};

    // Not linked: the warning, nothing cut.
    {
        const ModalCheck shown = whenModalShows([](QWidget* w) { qobject_cast<AutoCutUnfoldDlg*>(w)->ApplyBtn->click(); });
        dlg.AutoCutBtn->click();
        EXPECT_TRUE(shown.ran());
    }
    EXPECT_TRUE(feedback.hasMessageContaining("Establish a link from the inflated cortex mesh to the folded version."));
    EXPECT_EQ(std::count(m.colorCodes.begin(), m.colorCodes.end(), -1000), 0);

    m.linkedX = m.vertexX;
    m.linkedY = m.vertexY;
    m.linkedZ = m.vertexZ;
    m.linkedMeshOn = true;  // linked coordinates without normals: the curvature uses the mesh's own
    {
        const ModalCheck shown = whenModalShows([](QWidget* w) {
            auto* cut = qobject_cast<AutoCutUnfoldDlg*>(w);
            ASSERT_NE(cut, nullptr);
            EXPECT_TRUE(cut->m_AutoCut->isChecked() && cut->m_ProjectOnPlane->isChecked() &&
                        cut->m_PrepareUnfolding->isChecked() && cut->AutomaticUnfoldingOp->isChecked());
            EXPECT_FALSE(cut->m_CalcarineCut->isChecked());
            cut->m_CalcarineCut->setChecked(true);
            cut->ApplyBtn->click();
        });
        dlg.AutoCutBtn->click();
        EXPECT_TRUE(shown.ran());
    }
    const int n = m.nrOfVertices;
    const auto deleted = std::count(m.colorCodes.begin(), m.colorCodes.end(), -1000);
    EXPECT_GT(deleted, n / 20) << "the medial wall is cut away";
    EXPECT_LT(deleted, n / 2);
    for (int v : {10, 400})  // cut, then the regions' borders start there
        EXPECT_TRUE(m.colorCodes[size_t(v)] == -1000 || m.colorCodes[size_t(v)] >= 10000) << v;
    int painted = 0;
    // Colour codes 10000 to 10009 form five pairs, 10000 and 10001 for e = 0 up to 10008 and 10009
    // for e = 4. The comparison binds tighter than +=, so a pair adds 1 if some vertex carries
    // either code.
    for (int e = 0; e < 5; ++e)
        painted += std::count(m.colorCodes.begin(), m.colorCodes.end(), 10000 + 2 * e) +
                       std::count(m.colorCodes.begin(), m.colorCodes.end(), 10001 + 2 * e) >
                   0;
    EXPECT_GE(painted, 3);
    EXPECT_TRUE(std::all_of(m.vertexZ.begin(), m.vertexZ.end(), [](float z) { return z == 128.0f; }));
    EXPECT_TRUE(scene.morphing.useCalcarineCut);
    EXPECT_TRUE(scene.morphing.unfoldingMode);
    EXPECT_EQ(dlg.m_NrOfFlatteningIterations->text(), "400");
    EXPECT_EQ(dlg.m_ScreenUpdatePeriod->text(), "30");
    EXPECT_EQ(dlg.m_MorphSmoothTau->text(), "0.5");
    EXPECT_TRUE(dlg.m_FlatteningMethod1->isChecked());
    EXPECT_FALSE(scene.render.deletionModeOn);
    EXPECT_EQ(edit.paintColorIndex, 0);
    EXPECT_EQ(m.colorCodesUndo.size(), size_t(n));
    // One update from the successful cut; the refused attempt before the link did not trigger one.
    EXPECT_EQ(toolBoxUpdates, 1);
}

TEST_F(MorphingDialogs, AMeshReadWithItsFoldedFileUsesItsEdgeLengths)
{
    SurfaceMesh folded;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 40, 128, 128, 128, folded, why));
    const QString foldedFile = writeMesh(folded, QStringLiteral("folded.srf"));
    SurfaceMesh inflated;
    ASSERT_TRUE(buildSphereMesh(3, 70, 128, 128, 128, inflated, why));
    // The folded file's name is set before writing, so it travels in the mesh file. The second
    // mesh names gone.srf instead, which is never written.
    inflated.linkedMeshFile = foldedFile;
    const QString inflatedFile = writeMesh(inflated, QStringLiteral("inflated.srf"));
    SurfaceMesh lost = copyOfGeometry(inflated);
    lost.surfaceType = inflated.surfaceType;
    lost.linkedMeshFile = dir.filePath(QStringLiteral("gone.srf"));
    const QString lostFile = writeMesh(lost, QStringLiteral("lost.srf"));

    CXZNOpenGLView view;
    ASSERT_TRUE(view.slotLoadMesh(inflatedFile));
    // m refers to the first mesh and is not used after the second load, which replaces the current
    // mesh; the later checks ask current() again.
    const SurfaceMesh& m = *view.scene().current();
    EXPECT_TRUE(m.linkedMeshOn);
    ASSERT_NE(referenceLengthsOf(m), nullptr);
    EXPECT_TRUE(view.scene().morphing.useReferencedMeshLengths);
    EXPECT_FALSE(view.scene().morphing.useAverageLength);

    // A missing folded file does not fail the load: the mesh opens unlinked and without a table.
    ASSERT_TRUE(view.slotLoadMesh(lostFile));
    EXPECT_FALSE(view.scene().current()->linkedMeshOn);
    EXPECT_EQ(referenceLengthsOf(*view.scene().current()), nullptr);
}
