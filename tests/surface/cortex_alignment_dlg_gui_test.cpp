// The cortex-based alignment dialog over a recording view: the parameter set
// each run button hands the engine, page switching, the curvature radio
// pairs, the four curvature maps of a folded standard sphere, the lists with
// their Delete keys, mode clicks and files, target-map wrapping and presets,
// and the faults it must not repeat (PMP Cancel, failed loads, stray mappings).
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_dialog_state.h"
#include "surface/alignment/alignment_list_files.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/srf_file.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records every call; the scene is real, the engines are not.
class FakeView : public CortexAlignmentView
{
public:
    // Gives the scene a current mesh before a test starts, so view.scene().current() can be used
    // at once. The first argument is the triangle count as text, as createSphere below also passes
    // it.
    FakeView() { m_scene.createSurface(QStringLiteral("1280"), 50, 0, 0, 0, false); }

    QStringList calls;
    std::vector<MorphingParameters> runs;  // the parameters of each morphing run
    // Shared outcome of loadMesh, loadLinkedMeshFromFile, loadSMPs, loadSphericalCoordinateMaps
    // and loadPOIFile. addMesh, saveMesh and createSphere do not look at it: they return what the
    // real scene returns, so a test can let a save succeed while the load after it fails.
    bool loadResult = true;
    // maps is the number of maps on the current mesh, targetMaps that of the loaded target. A
    // successful loadSMPs sets maps to targetMaps, so a source file loaded here matches its target
    // in number.
    int maps = 0, targetMaps = 0;
    QString mapFile = QStringLiteral("untitled.smp");
    // One entry for each map that createCurvatureSMP makes. smoothSMP and setMapLook then write
    // into the last entry, so looks[i] tells the whole story of the i-th map created.
    struct Look { QString name; bool colored; MapColors colors; int smoothPasses = 0; };
    std::vector<Look> looks;

    SurfaceScene& scene() override { return m_scene; }
    void redraw() override {}
    void updateMeshToolBox() override {}
    void renderWireframe() override { calls << "wireframe"; }
    void renderGouraud() override { calls << "gouraud"; }
    void setParallelProjection() override { calls << "parallel"; }
    void showCoordinateCircles(bool show) override { calls << QStringLiteral("circles %1").arg(show); }
    int fiberGroupCount() override { return 0; }
    bool loadMesh(const QString& f) override { calls << "loadMesh " + f; return loadResult; }
    bool addMesh(const QString& f) override { calls << "addMesh " + f; return m_scene.addMesh(f); }
    bool saveMesh(const QString& f, bool rename) override { calls << "saveMesh " + f; return m_scene.saveMesh(f, rename); }
    bool createSphere(int triangles, float radius) override
    {
        calls << QStringLiteral("sphere %1 %2").arg(triangles).arg(radius);
        return m_scene.createSurface(QString::number(triangles), radius, 0, 0, 0, false);
    }
    QString loadLinkedMesh(QWidget*) override { return {}; }
    // Answers with the name on success and an empty string on failure, and leaves the mesh
    // untouched: no linked vertices are read. Tests that need them fill them in themselves.
    QString loadLinkedMeshFromFile(const QString& f) override { calls << "link " + f; return loadResult ? f : QString(); }
    bool computeReferenceLengths(const QString&) override { return true; }
    int mapCount() override { return maps; }
    QString loadedMapFileName() override { return mapFile; }
    bool loadSMPs(const QString& f) override
    {
        calls << "loadSMPs " + f;
        if (loadResult)
            mapFile = f, maps = targetMaps;
        return loadResult;
    }
    bool saveSMPs(const QString& f) override { calls << "saveSMPs " + f; return true; }
    // The entry and the count grow together, which makes maps - 1 the index of the map that
    // looks.back() describes. The two methods below rely on that.
    bool createCurvatureSMP(bool linked, bool grey) override
    {
        calls << QStringLiteral("curvature %1 %2").arg(linked).arg(grey);
        looks.push_back({});
        ++maps;
        return true;
    }
    // Counts one pass per call, and only for the newest map. A call for another index still
    // succeeds but leaves no trace, so smoothing the wrong map shows up as a pass count that is
    // too low.
    bool smoothSMP(int map) override
    {
        if (map == maps - 1 && !looks.empty())
            ++looks.back().smoothPasses;
        return true;
    }
    void saveMeshColorsForUndo() override {}
    void showSMP(int index) override { calls << QStringLiteral("show %1").arg(index); }
    void showMapWithSphereMaps(int index) override { calls << QStringLiteral("show with target %1").arg(index); }
    void updateMapDisplay() override { calls << "map display"; }
    // A null colors pointer means that the map is given a name but no colours of its own; colored
    // records that difference. The colours are copied, so the caller's array need not outlive the
    // call.
    void setMapLook(int map, const QString& name, const MapColors* colors) override
    {
        if (map == maps - 1 && !looks.empty())
            looks.back().name = name, looks.back().colored = colors, looks.back().colors = colors ? *colors : MapColors{};
    }
    MorphingStatus startMorphing() override
    {
        // Stores a copy, because the scene has a single parameter set that the next button
        // overwrites. runs[i] therefore keeps what the i-th run was started with.
        runs.push_back(m_scene.morphing);
        return MorphingStatus::Completed;
    }
    MorphingStatus smoothCorrectedSphere(int iterations, float, int) override
    {
        calls << QStringLiteral("smooth corrected sphere %1").arg(iterations);
        return MorphingStatus::Completed;
    }
    void logCorrectedSphere() override { calls << "log corrected sphere"; }
    // Deliberately unlike the radius of 50 the mesh is built with, so a run that carries 60 must
    // have taken it from here.
    float computePotentialSphereRadius() override { return 60; }
    void centerMorphedHemisphere() override {}
    bool mapSphereToSphere() override { calls << "map spheres"; return true; }
    // Reads the scene's own state instead of a flag. mapSphereToSphere above reports success
    // without filling that state, so a test that needs a mapping writes the entries itself.
    bool hasSphereMapping() override { return !alignmentStateOf(m_scene).mapping.isEmpty(); }
    bool saveSphereToSphereMapping(const QString& f) override { calls << "saveSSM " + f; return true; }
    bool readSphereToSphereMapping(const QString& f) override { calls << "readSSM " + f; return true; }
    bool setSphereVerticesToHemiVertices(bool longEdges, float) override
    {
        calls << QStringLiteral("set vertices %1").arg(longEdges);
        return true;
    }
    int targetMapCount() override { return targetMaps; }
    QString targetPMPFileName() override { return {}; }
    void setTargetPMPFileName(const QString&) override {}
    bool fillSphereMapFromSMPs() override { return true; }
    bool saveSphericalCoordinateMaps(const QString& f) override { calls << "savePMP " + f; return true; }
    bool loadSphericalCoordinateMaps(const QString& f) override { calls << "loadPMP " + f; return loadResult; }
    void prepareSphereMapMaskFromPOI() override { calls << "mask"; }
    bool loadPOIFile(const QString&) override { return loadResult; }
    QStringList patchNames() override { return {}; }
    QString poiFileName() override { return {}; }
    bool alignEachSourceToTarget() override { calls << "align each"; return true; }
    bool alignGroupOfSpheres(bool continueRun) override { calls << QStringLiteral("group %1").arg(continueRun); return true; }
    bool averageCurvatureOrShapeOfSpheres() override { calls << "average"; return true; }
    void runGroupAlignParametersDlg(QWidget*) override {}
    void callMeshToMeshMorphingDlg() override {}
    void callCopyPOIsFromTargetSphereDlg() override {}

private:
    SurfaceScene m_scene;
};

class AlignmentDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        before = QDir::currentPath();
        // Relative names and the names the dialog offers resolve inside the temporary folder.
        // TearDown moves back out before the fixture's members, and with them the folder, are
        // destroyed.
        QDir::setCurrent(dir.path());
        dlg.setView(&view);
        dlg.initFromView();
    }
    void TearDown() override { QDir::setCurrent(before); }
    // Sends the key straight to the widget and returns after it has been handled, so a test can
    // check the result on the next line. The dialog is shown and activated first because a widget
    // reports focus only in an active window. A failed ASSERT in here ends this helper, not the
    // test that called it.
    void pressKey(QWidget* w, int key)
    {
        if (!dlg.isVisible()) {
            dlg.show();
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        }
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    RecordingFeedback rec;
    QTemporaryDir dir;
    QString before;
    // Declared before the dialog, which is handed its address in SetUp. Members are destroyed in
    // reverse order, so the view outlives the dialog.
    FakeView view;
    CortexBasedAlignmentDlg dlg;
};

}  // namespace

// Clicks the three run buttons in turn and compares the copies kept in view.runs with one row
// each, in click order. No file answer is queued, so the correction's save chooser comes back
// without a name and nothing further is written.
TEST_F(AlignmentDlgTest, EachRunButtonHandsTheEngineItsParameterSet)
{
    // A mesh with its own file links itself for "&Morph".
    const QString own = dir.filePath("s1_LH_RECOSM.srf");
    ASSERT_TRUE(view.saveMesh(own, true));
    dlg.MorphToSphereBtn->click();
    dlg.CorrectDistortionBtn->click();
    view.targetMaps = view.maps = 4;
    dlg.AlignCurvatureBtn->click();
    // Stops the test here if a button started no run, since the loop below would otherwise index
    // past the end of runs.
    ASSERT_EQ(view.runs.size(), 3u);
    struct Row { const char* button; int iterations; bool sphereMode, projection, alignment, pause; float force; };
    const Row rows[] = {
        {"&Morph", 800, true, false, false, false, 0.01f},
        {"&Correct", 3000, false, true, false, true, 0.2f},
        {"Align", 600, false, true, true, false, 0},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].button);
        const MorphingParameters& p = view.runs[i];
        EXPECT_EQ(p.nrOfMorphingIterations, rows[i].iterations);
        EXPECT_EQ(p.sphereMode, rows[i].sphereMode);
        EXPECT_EQ(p.sphereProjection, rows[i].projection);
        EXPECT_EQ(p.alignmentMode, rows[i].alignment);
        EXPECT_EQ(p.distortionPause, rows[i].pause);
        EXPECT_FLOAT_EQ(p.distortionReductionForce, rows[i].force);
    }
    EXPECT_FLOAT_EQ(view.runs[0].sphereRadius, 60);
    EXPECT_DOUBLE_EQ(view.runs[0].endSphereForce, 0.69 / 100);
    EXPECT_FLOAT_EQ(view.runs[2].alignmentForce, 0.5f);
    EXPECT_EQ(view.runs[2].maskSelector, -1);
    EXPECT_TRUE(view.calls.contains("link " + own));
    // The smoothing after the correction goes through smoothCorrectedSphere and not startMorphing,
    // so it appears among the calls and does not add a fourth run.
    EXPECT_TRUE(view.calls.contains("smooth corrected sphere 60"));
    // The figures logged are those of the smoothed sphere offered for saving.
    EXPECT_GT(view.calls.indexOf("log corrected sphere"), view.calls.indexOf("smooth corrected sphere 60"));
    // The correction offers the "_SPHERE" name in the current folder.
    ASSERT_FALSE(rec.fileDialogFolders.isEmpty());
    // The name is derived from that of the mesh: s1_LH_RECOSM.srf loses its last part and becomes
    // s1_LH_SPHERE.srf. Only the end is compared, as the chooser is given the folder too.
    EXPECT_TRUE(rec.fileDialogFolders.back().endsWith("s1_LH_SPHERE.srf")) << rec.fileDialogFolders.back().toStdString();
}

TEST_F(AlignmentDlgTest, MorphOfANeverSavedMeshLinksToAFoldedCopyItNames)
{
    view.scene().currentFileName = QStringLiteral("untitled.srf");
    // An empty file with the mesh's default name lies in the current folder. A check for mere
    // existence would take the mesh for a saved one and link it to this file.
    QFile stray(dir.filePath("untitled.srf"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    dlg.MorphToSphereBtn->click();   // no name given: nothing saved or run
    EXPECT_TRUE(view.runs.empty());
    EXPECT_FALSE(view.calls.contains("link untitled.srf"));
    EXPECT_FALSE(view.calls.filter("saveMesh").size());
    // The answer has no suffix; the dialog is expected to add ".srf" before both the save and the
    // link, so that the two use the same name.
    rec.fileAnswers.push_back(dir.filePath("folded"));
    dlg.MorphToSphereBtn->click();
    EXPECT_TRUE(view.calls.contains("saveMesh " + dir.filePath("folded.srf")));
    EXPECT_TRUE(view.calls.contains("link " + dir.filePath("folded.srf")));
    EXPECT_EQ(view.runs.size(), 1u);
    EXPECT_EQ(view.scene().currentFileName, "untitled.srf");   // the mesh keeps its name
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tmp_morph_sphere.srf")));
    // A folded copy that can not be linked morphs nothing.
    dlg.m_LinkedMeshFileName->clear();
    view.scene().current()->linkedMeshOn = false;   // the fake link read no vertices
    // saveMesh does not depend on loadResult, so the copy can still be written and it is the link
    // that fails. The run count then has to stay at the 1 of the previous click.
    view.loadResult = false;
    rec.fileAnswers.push_back(dir.filePath("second_folded.srf"));
    dlg.MorphToSphereBtn->click();
    EXPECT_EQ(view.runs.size(), 1u);
    EXPECT_TRUE(dlg.m_CurvatureFromCurrentMesh->isChecked());
}

TEST_F(AlignmentDlgTest, PagesTakeTheirNamesByTheRules)
{
    // File names are shown short, with the full path in the tooltip and in the dialog's member.
    // The member is what the later comparisons look at.
    dlg.show();
    view.scene().currentFileName = dir.filePath("s1_SPHERE.srf");
    dlg.tabCbAlignment->setCurrentIndex(2);
    EXPECT_EQ(dlg.m_CortexSphereFile->text(), QStringLiteral("s1_SPHERE.srf"));
    EXPECT_EQ(dlg.m_CortexSphereFile->toolTip(), dir.filePath("s1_SPHERE.srf"));
    view.scene().currentFileName = dir.filePath("other.srf");
    // Page 2 is already current, and setting the same index again signals no change. Leaving for
    // page 0 and coming back makes the dialog go through its page-entry rules a second time, now
    // with "other.srf" as the current mesh; the sphere name found before must survive that.
    dlg.tabCbAlignment->setCurrentIndex(0);
    dlg.tabCbAlignment->setCurrentIndex(2);
    EXPECT_EQ(dlg.cortexSphereFileName, dir.filePath("s1_SPHERE.srf"));
    // "Align Pair" takes the source maps only while the mesh still holds them.
    AlignmentDialogState::of(view.scene()).sourceSMPFileName = "/d/s1.smp";
    view.mapFile = "/d/s1.smp";
    dlg.tabCbAlignment->setCurrentIndex(4);
    EXPECT_EQ(dlg.sourceSMPFileName, QStringLiteral("/d/s1.smp"));
    // The remembered source file is still s1.smp but the mesh now reports s2.smp, so the name used
    // for aligning is dropped on the next visit. The text field is a separate matter and keeps
    // showing s1.smp.
    view.mapFile = "/d/s2.smp";
    dlg.tabCbAlignment->setCurrentIndex(3);
    dlg.tabCbAlignment->setCurrentIndex(4);
    EXPECT_TRUE(dlg.sourceSMPFileName.isEmpty());
    EXPECT_EQ(dlg.m_SourceCurvatureSMPFile->text(), QStringLiteral("s1.smp"));
}

// Colour scheme and curvature source are independent choices. If the four buttons formed one
// exclusive group, choosing grey would uncheck the current-mesh source, which is what the first
// checks would catch.
TEST_F(AlignmentDlgTest, CurvatureRadioButtonsAreTwoPairs)
{
    dlg.CurvatureDarkLightGreyOp->click();
    EXPECT_TRUE(dlg.m_CurvatureFromCurrentMesh->isChecked());
    EXPECT_FALSE(dlg.CurvatureBlueGoldOp->isChecked());
    // Without linked vertices the linked choice falls back to the current mesh.
    dlg.m_CurvatureFromLinkedMesh->click();
    EXPECT_TRUE(dlg.m_CurvatureFromCurrentMesh->isChecked());
    EXPECT_FALSE(dlg.m_CurvatureFromLinkedMesh->isChecked());
    SurfaceMesh& m = *view.scene().current();
    // Filling linkedX alone is enough for the linked choice to be accepted; the values do not
    // matter here, as the fake computes no curvature.
    m.linkedX = m.vertexX;
    dlg.m_CurvatureFromLinkedMesh->click();
    EXPECT_TRUE(dlg.m_CurvatureFromLinkedMesh->isChecked());
    EXPECT_FALSE(dlg.m_CurvatureFromCurrentMesh->isChecked());
    EXPECT_TRUE(dlg.CurvatureDarkLightGreyOp->isChecked());
    dlg.CreateCurvatureSMPBtn->click();
    // The two flags are written as digits: the first 1 is the linked mesh, the second the grey
    // scheme, so both pairs reach the view in one call.
    EXPECT_TRUE(view.calls.contains("curvature 1 1"));
}

TEST_F(AlignmentDlgTest, SourceCurvatureMakesFourMapsAndStopsAfterAFailedLoad)
{
    dlg.stdSphereWithSetVerticesFileName = dir.filePath("s1_LH_WM_SPH.srf");
    rec.fileAnswers = {dir.filePath("maps")};
    dlg.SphereCurvatureBtn->click();
    ASSERT_EQ(view.looks.size(), 4u);
    const MapColors blueGold{{{0, 0, 100}, {0, 0, 255}, {100, 100, 0}, {255, 255, 0}}};
    MapColors third = blueGold;
    // The map with 20 passes differs from the other coloured ones in its last colour alone, which
    // here equals the third.
    third[3] = {100, 100, 0};
    struct Expect { const char* name; int passes; bool colored; MapColors colors; };
    const Expect expected[] = {{"Curvature, sm0", 0, false, {}},
                               {"Curvature, sm5", 5, true, blueGold},
                               {"Curvature, sm20", 20, true, third},
                               {"Curvature, sm60", 60, true, blueGold}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(view.looks[i].name, QString::fromLatin1(expected[i].name));
        // The count starts at zero with each new map, so these are total passes per map: the third
        // map gets 20 of its own, not 15 on top of the second's 5.
        EXPECT_EQ(view.looks[i].smoothPasses, expected[i].passes);
        EXPECT_EQ(view.looks[i].colored, expected[i].colored);
        if (expected[i].colored)
            EXPECT_EQ(view.looks[i].colors, expected[i].colors);
    }
    // The chooser was answered with "maps", and ".smp" is added before saving. The name it had
    // offered comes from the sphere's: s1_LH_WM_SPH.srf gives s1_LH_WM_SPH_CURVATURE.smp.
    EXPECT_TRUE(view.calls.contains("saveSMPs " + dir.filePath("maps.smp")));
    EXPECT_EQ(rec.fileDialogFolders.back(), dir.filePath("s1_LH_WM_SPH_CURVATURE.smp"));
    // A folded sphere that can not be read: nothing is computed or saved.
    view.calls.clear();
    view.loadResult = false;
    rec.fileAnswers = {dir.filePath("other.srf")};
    dlg.LoadFoldedSphereMeshBtn->click();
    // The failed load does not replace the earlier name. Even with that usable-looking name in
    // place, the next click must compute nothing while loading fails.
    EXPECT_EQ(dlg.stdSphereWithSetVerticesFileName, dir.filePath("s1_LH_WM_SPH.srf"));
    dlg.SphereCurvatureBtn->click();
    // filter matches case-sensitively, so "curvature" finds the recorded computation but not a
    // file name that contains "_CURVATURE".
    EXPECT_FALSE(view.calls.filter("curvature").size() || view.calls.filter("saveSMPs").size());
}

TEST_F(AlignmentDlgTest, SetStdSphereVerticesNeedsTheMappingOfTheseSpheres)
{
    // The folded mesh: a standard-size sphere saved as a file.
    ASSERT_TRUE(view.createSphere(81920, 100));
    const QString folded = dir.filePath("s1_LH_WM.srf");
    ASSERT_TRUE(view.saveMesh(folded, true));
    dlg.foldedMeshFileName = folded;
    dlg.cortexSphereFileName = dir.filePath("s1_SPHERE.srf");
    // Drops the sphere and save calls made while preparing, so the empty list checked after the
    // click proves that the refusal came before any call the fake records.
    view.calls.clear();
    dlg.SetSphereToMeshBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("No sphere-to-sphere mapping for the current standard sphere"));
    EXPECT_TRUE(view.calls.isEmpty());
    // A mapping for a low-resolution sphere does not fit the standard resolution.
    SceneSphereMapping& mapping = alignmentStateOf(view.scene()).mapping;
    // 10242 entries belong to a sphere of 20480 triangles (20480 / 2 + 2), not to the 40962
    // vertices of the folded mesh. The mapping is otherwise complete, with the cortex sphere's
    // name set below, so the size is what gets it refused.
    mapping.entries.assign(10242, 0);
    mapping.firstCount = 10242, mapping.secondCount = 40962;
    AlignmentDialogState::of(view.scene()).mappingSphere = dlg.cortexSphereFileName;
    // The message expected next begins like the one already recorded; without clearing, the old
    // one would satisfy the check.
    rec.clear();
    dlg.SetSphereToMeshBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("No sphere-to-sphere mapping"));
    mapping.entries.assign(40962, 0);
    mapping.firstCount = 40962;
    dlg.SetSphereToMeshBtn->click();
    EXPECT_TRUE(view.calls.contains("set vertices 0"));
    // "_SPH" is appended to the folded mesh's name and the result saved without a name being
    // supplied by the test.
    EXPECT_TRUE(view.calls.contains("saveMesh " + dir.filePath("s1_LH_WM_SPH.srf")));
    ASSERT_FALSE(view.runs.empty());
    // The set vertices are followed by a short smoothing run through startMorphing, which is why
    // it is found at the end of runs.
    EXPECT_EQ(view.runs.back().nrOfMorphingIterations, 5);
    EXPECT_TRUE(view.runs.back().smoothingMode);
}

TEST_F(AlignmentDlgTest, TargetMapsWrapPresetAndPmpCancelKeepsTheScene)
{
    dlg.show();
    // Set before page 3 is opened, because the list of target maps is filled when the page is
    // entered.
    view.targetMaps = 4;
    dlg.tabCbAlignment->setCurrentIndex(3);
    ASSERT_EQ(dlg.m_TargetPMPCbBx->count(), 4);
    EXPECT_EQ(dlg.m_TargetPMPCbBx->itemText(1), QStringLiteral("PMP 2, Curvature, sm5"));
    // A spin box clamps what it is given to its range, so the range has to reach one step past
    // both ends for wrapping to work: with four maps, 0 turns into 4 and 5 into 1.
    dlg.SpinTargetPMP->setValue(0);
    EXPECT_EQ(dlg.SpinTargetPMP->value(), 4);
    dlg.SpinTargetPMP->setValue(5);
    EXPECT_EQ(dlg.SpinTargetPMP->value(), 1);
    // Choosing a map also loads its preset force and step count. The map number counts from 1, in
    // the spin box as in the scene, while the combo box index counts from 0, hence 3 here and 2
    // below.
    dlg.SpinTargetPMP->setValue(3);
    EXPECT_EQ(view.scene().morphing.selectedTargetMap, 3);
    EXPECT_DOUBLE_EQ(dlg.AlignmentForceDSpBx->value(), 0.7);
    EXPECT_EQ(dlg.m_NrOfAlignmentSteps->value(), 450);
    EXPECT_EQ(dlg.m_TargetPMPCbBx->currentIndex(), 2);
    view.calls.clear();
    dlg.LoadTargetCurvaturePMPBtn->click();  // cancelled
    EXPECT_TRUE(view.calls.isEmpty());
    // A target file that fails to load leaves the names alone.
    view.loadResult = false;
    rec.fileAnswers = {dir.filePath("t.pmp")};
    dlg.LoadTargetCurvaturePMPBtn->click();
    EXPECT_TRUE(dlg.targetPMPFileName.isEmpty());
    view.targetMaps = 0;
    // Goes to another page and back so that page 3 is set up anew, this time with no target maps:
    // the list empties and the spin box is disabled.
    dlg.tabCbAlignment->setCurrentIndex(4);
    dlg.tabCbAlignment->setCurrentIndex(3);
    EXPECT_FALSE(dlg.SpinTargetPMP->isEnabled());
    EXPECT_EQ(dlg.m_TargetPMPCbBx->count(), 0);
}

TEST_F(AlignmentDlgTest, ListsEditByKeysModesAndFiles)
{
    // A reference into the scene's state, not a copy. The test uses it both to see what the dialog
    // did and to change the lists behind its back.
    AlignmentState& s = alignmentStateOf(view.scene());
    for (const char* f : {"/d/s1/S1_SPH_CURVATURE.smp", "/d/s2/S2_SPH_CURVATURE.smp", "/d/s3/S3_SPH_CURVATURE.smp"}) {
        rec.fileAnswers = {QString::fromLatin1(f)};
        dlg.AddCurvatureSMPFileForGroupAlignmentBtn->click();
    }
    // A file with another suffix is refused, so the count below stays at the three valid entries.
    rec.fileAnswers = {QStringLiteral("/d/wrong.txt")};
    dlg.AddCurvatureSMPFileForGroupAlignmentBtn->click();
    ASSERT_EQ(s.groupAlignmentFiles.size(), 3);
    QTreeWidget* group = dlg.InitialCurvatureSMPListTrWdg;
    EXPECT_EQ(group->topLevelItem(0)->text(1), QStringLiteral("S1_SPH_CURVATURE.srf"));
    group->setCurrentItem(group->topLevelItem(1));
    pressKey(dlg.AlignCurvatureBtn, Qt::Key_Delete);  // focus elsewhere: nothing
    EXPECT_EQ(s.groupAlignmentFiles.size(), 3);
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        // The current row is set again on each pass because the first key removes it. Delete takes
        // S2, S3 moves up to row 1, and Backspace then takes S3, leaving S1.
        group->setCurrentItem(group->topLevelItem(1));
        pressKey(group, key);
    }
    EXPECT_EQ(s.groupAlignmentFiles, QStringList{"/d/s1/S1_SPH_CURVATURE.smp"});
    EXPECT_EQ(group->topLevelItemCount(), 1);
    // The list goes out and comes back as a GAL file.
    rec.fileAnswers = {dir.filePath("group")};
    dlg.SaveGroupAlignmentListBtn->click();
    // Emptied directly, so the entry found after loading can only have come from the file. The
    // list was saved under "group" and is read as "group.gal", which shows that the suffix was
    // added.
    s.groupAlignmentFiles.clear();
    rec.fileAnswers = {dir.filePath("group.gal")};
    dlg.LoadGroupAlignmentListBtn->click();
    EXPECT_EQ(s.groupAlignmentFiles, QStringList{"/d/s1/S1_SPH_CURVATURE.smp"});
    // Align-each mode: GO aligns each entry, Continue starts nothing.
    dlg.AlignEachSphereToTargetOp->click();
    EXPECT_TRUE(s.alignEachToTarget);
    dlg.ContinueGroupAlignmentBtn->click();
    dlg.StartAlignGroupBtn->click();
    // Comparing the whole filtered list shows that Continue added no call of its own before GO.
    // The anchor limits the match to calls that begin with these words.
    EXPECT_EQ(view.calls.filter(QRegularExpression("^(group|align each)")), QStringList{"align each"});
    dlg.AlignToGroupAverageOp->click();
    dlg.ContinueGroupAlignmentBtn->click();
    EXPECT_TRUE(view.calls.contains("group 1"));
    // Averaging pairs; a mode click empties them, even on the checked mode.
    rec.fileAnswers = {"/d/s1/S1.smp", "/d/s1/S1.ssm", "/d/s2/S2.smp", "/d/s2/S2.ssm"};
    dlg.AddSMPFileForCurvatureAveraging->click();
    dlg.AddSMPFileForCurvatureAveraging->click();
    QTreeWidget* avg = dlg.CurvatureAveragingListTrWdg;
    avg->setCurrentItem(avg->topLevelItem(0));
    pressKey(avg, Qt::Key_Delete);
    // Files and mappings are parallel lists joined by index. Deleting row 0 must remove the first
    // entry from both, or the second sphere would be averaged with the first one's mapping.
    EXPECT_EQ(s.averageFiles, QStringList{"/d/s2/S2.smp"});
    EXPECT_EQ(s.averageMappings, QStringList{"/d/s2/S2.ssm"});
    // Clicking a radio button that is already checked emits clicked but no toggled, so the
    // emptying has to hang on the click itself.
    dlg.m_AverageCurvatureOption->click();
    EXPECT_TRUE(s.averageFiles.isEmpty() && s.averageMappings.isEmpty());
    EXPECT_EQ(avg->topLevelItemCount(), 0);
    dlg.m_AverageShapeOption->click();
    EXPECT_TRUE(s.averageShape);
    EXPECT_EQ(avg->headerItem()->text(0), QStringLiteral("Folded sphere mesh files"));
    // A short averaging list is refused and the lists stay.
    s.averageFiles = {"/kept.srf"}, s.averageMappings = {"/kept.ssm"};
    QFile bad(dir.filePath("short.sal"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The header announces two entries but a single pair follows. The list must be rejected as a
    // whole, without the one readable pair replacing what was there.
    bad.write("FileVersion: 1\n\nNrOfEntries: 2\n\"/a.srf\" \"/a.ssm\"\n");
    bad.close();
    rec.fileAnswers = {dir.filePath("short.sal")};
    dlg.LoadCurvatureShapeListBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining("Can not open averaging list file !"));
    EXPECT_EQ(s.averageFiles, QStringList{"/kept.srf"});
}

// "Save SRF File" after "&Correct": the folded mesh the sphere links to is
// refused before anything asks whether to replace it, and stays as it was on
// disk; another existing file is replaced only after a Yes; another name
// saves the sphere, which still links to the folded mesh.
TEST_F(AlignmentDlgTest, CorrectedSphereIsNeverSavedOverItsFoldedMesh)
{
    const QString folded = dir.filePath("s1_LH_RECOSM.srf");
    ASSERT_TRUE(view.saveMesh(folded, true));
    dlg.MorphToSphereBtn->click();   // the mesh links to its own file
    ASSERT_EQ(view.scene().current()->linkedMeshFile.value_or(QString()), folded);
    QFile file(folded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    file.close();
    SurfaceMesh& sphere = *view.scene().current();
    ASSERT_EQ(readLinkedMeshVertices(folded, sphere, false), folded);   // what the real view reads
    // Makes the mesh in memory differ from the file it was saved to. If the folded mesh were
    // overwritten, the byte comparison with onDisk would now notice.
    for (float& x : sphere.vertexX)
        x *= 1.5f;   // what the morph would have done

    // Counts the questions recorded since the last rec.clear(), so each part of the test clears
    // first and then expects its own number.
    auto questions = [&] {
        return std::count_if(rec.messages.begin(), rec.messages.end(),
                             [](const RecordingFeedback::Message& m) { return m.kind == MessageKind::Question; });
    };
    const int questioningChoosers = rec.saveChoosersAskingToReplace;
    rec.clear();
    rec.fileAnswers = {folded};
    dlg.CorrectDistortionBtn->click();
    EXPECT_TRUE(rec.lastMessageText().contains("holds the folded mesh")) << rec.lastMessageText().toStdString();
    EXPECT_EQ(questions(), 0) << "no Yes asked for that can not be granted";
    EXPECT_EQ(rec.saveChoosersAskingToReplace, questioningChoosers) << "nor by the chooser";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), onDisk) << "the folded mesh was replaced";
    file.close();

    // Another file that exists: asked once; No keeps it.
    const QString other = dir.filePath("other.srf");
    {
        // The inner scope closes the file, which puts "keep" on disk before the dialog looks at
        // it.
        QFile o(other);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write("keep");
    }
    rec.clear();
    rec.fileAnswers = {other};
    rec.answers = {false};
    dlg.CorrectDistortionBtn->click();
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(rec.hasMessageContaining("File name for saving already exists. Do you want to overwrite it ?"));
    {
        QFile o(other);
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        EXPECT_EQ(o.readAll(), "keep");
    }

    const QString saved = dir.filePath("s1_LH_SPHERE.srf");
    rec.fileAnswers = {saved};
    dlg.CorrectDistortionBtn->click();
    SurfaceMesh back;
    SrfExtras extras;
    QString why;
    // Reads the saved file directly instead of asking the scene, so the link to the folded mesh
    // and the stretched coordinates are proved to be in the file itself.
    ASSERT_TRUE(readSrfFile(saved, back, extras, why)) << why.toStdString();
    EXPECT_EQ(extras.linkedMeshName, folded);
    EXPECT_FLOAT_EQ(back.vertexX[1], sphere.vertexX[1]);
    // Unlike the folded copy written by "&Morph", this save gives the current mesh its new name.
    EXPECT_EQ(view.scene().currentFileName, saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), onDisk);
}
