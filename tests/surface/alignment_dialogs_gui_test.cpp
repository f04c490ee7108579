// The patch copy, mesh-to-mesh and group-alignment parameter dialogs
// offscreen: forms, browse rules, the parameter table with its GAP file, the
// view's mesh-to-mesh command opening the patch copy for two meshes, and a
// group run with a patch copy through the view's operations.

#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/maps/smp_file.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/alignment/dialogs/cb_group_align_parameters_dlg.h"
#include "surface/alignment/dialogs/copy_poi_labels_dlg.h"
#include "surface/alignment/dialogs/mesh_to_mesh_morphing_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/when_modal_shows.h"
#include "tests/surface/alignment_test_support.h"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

TEST(CopyPOILabelsDlg, BrowsingKeepsFullPathsOfTheExpectedKind)
{
    RecordingFeedback rec;
    // This global path is where the atlas browsing is expected to start, in its AtlasBrains
    // folder.
    PathToCerebrix = QStringLiteral("/opt/cxzn");
    CopyPOILabelsDlg dlg(nullptr, "CopyPOILabelsDlg", true);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("CopyPOILabelsDlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Copy POIs From Aligned Mesh"));
    EXPECT_EQ(dlg.size(), QSize(489, 218));
    // Qt lets Enter press a focused button that has autoDefault on, which would start the copy.
    EXPECT_FALSE(dlg.CopyPOIsBtn->autoDefault());

    // The recorder answers the file dialogs from this list, so none opens. The backslashes check
    // that the stored path is turned to forward slashes.
    rec.fileAnswers = {QStringLiteral("C:\\atlas\\Atlas_RH.poi")};
    dlg.clickedBrowseTargetMeshPOIFile();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("neurological convention")));
    EXPECT_EQ(rec.fileDialogFolders.last(), QStringLiteral("/opt/cxzn/AtlasBrains"));
    EXPECT_EQ(dlg.m_TargetMeshPOIFileName, QStringLiteral("C:/atlas/Atlas_RH.poi"));
    EXPECT_EQ(dlg.TargetMeshPOIFile->text(), QStringLiteral("Atlas_RH.poi"));
    EXPECT_EQ(dlg.TargetMeshPOIFile->toolTip(), QStringLiteral("C:/atlas/Atlas_RH.poi"));

    rec.clear();
    // With this flag set the hint about the neurological convention must not come.
    dlg.m_RadiologicalConvention = true;
    rec.fileAnswers = {QStringLiteral("/d/notes.txt")};
    dlg.clickedBrowseTargetMeshPOIFile();
    EXPECT_TRUE(rec.messages.empty());
    // A file of another kind is ignored and the name chosen before stays.
    EXPECT_EQ(dlg.m_TargetMeshPOIFileName, QStringLiteral("C:/atlas/Atlas_RH.poi"));

    // The answers are used in order, one per browse call. The upper-case ending checks that the
    // kind is recognised in either case.
    rec.fileAnswers = {QStringLiteral("/data/s1/S1_SPH.srf"), QStringLiteral("/data/s1/S1_SPH_INV.SSM")};
    dlg.clickedBrowseSourceMesh();
    dlg.clickedBrowseSourceMeshMappingFile();
    // Browsing for the mapping starts in the folder of the mesh chosen just before.
    EXPECT_EQ(rec.fileDialogFolders.last(), QStringLiteral("/data/s1"));
    EXPECT_EQ(dlg.m_SSMFileName, QStringLiteral("/data/s1/S1_SPH_INV.SSM"));
    EXPECT_EQ(dlg.SourceMeshSphereToSphereMappingFile->text(), QStringLiteral("S1_SPH_INV.SSM"));
}

TEST(MeshToMeshMorphingDlg, OnlyBrowsingFillsTheFourNames)
{
    RecordingFeedback rec;
    MeshToMeshMorphingDlg dlg(nullptr, "MeshToMeshMorphingDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Mesh-To-Mesh Morphing"));
    EXPECT_EQ(dlg.size(), QSize(495, 249));
    // The order follows the four calls below: mesh 1, mapping 2, mapping 1, mesh 2. The SMP file
    // therefore goes to mapping 1.
    rec.fileAnswers = {QStringLiteral("/d/a.srf"), QStringLiteral("/d/b.ssm"), QStringLiteral("/d/b.smp"),
                       QStringLiteral("/d/c.srf")};
    dlg.clickedBrowseMesh1();
    dlg.clickedBrowseSSM2();
    dlg.clickedBrowseSSM1();  // not an SSM file: ignored
    dlg.clickedBrowseMesh2();
    // Typing changes only the shown text; the name that a run would use must stay empty, as
    // checked below.
    dlg.m_SphereToSphereMappingFile1->setText(QStringLiteral("typed.ssm"));
    EXPECT_EQ(dlg.m_Mesh1File, QStringLiteral("/d/a.srf"));
    EXPECT_EQ(dlg.m_Mesh2File, QStringLiteral("/d/c.srf"));
    EXPECT_EQ(dlg.m_SSM2File, QStringLiteral("/d/b.ssm"));
    EXPECT_TRUE(dlg.m_SSM1File.isEmpty());
    // The dialog was never run with exec(), but accepting it still sets its result.
    dlg.StartMorphingBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(CbGroupAlignParametersDlg, EditsLoadsAndSavesTheViewsTable)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CXZNOpenGLView view;
    // A reference to the view's own table, so the checks below see at once what the dialog writes.
    GroupAlignParameters& p = alignmentStateOf(view.scene()).groupAlignParameters;
    CbGroupAlignParametersDlg dlg(nullptr, "CbGroupAlignParametersDlg", true);
    // The dialog reads and writes its values through this view, so it must be set before
    // updateTable().
    dlg.m_View = &view;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Cortex-Based Group Alignment Parameters"));
    EXPECT_EQ(dlg.GroupAlignParameterTable->verticalHeaderItem(3)->text(), QStringLiteral("Smooth Level 4 "));
    EXPECT_EQ(dlg.GroupAlignParameterTable->horizontalHeaderItem(3)->text(), QStringLiteral("Nr of Updates"));
    dlg.updateTable();
    EXPECT_EQ(dlg.GroupAlignParameterTable->item(0, 1)->text(), QStringLiteral("0.5"));

    // "abc" in a cell reads as 0; Save appends ".gap" and writes the cells.
    dlg.GroupAlignParameterTable->item(2, 0)->setText(QStringLiteral("abc"));
    rec.fileAnswers = {dir.filePath("params")};
    dlg.saveGroupAlignParameters();
    // The table is stored row by row with four values per level: row 2, column 0 is 2 * 4 + 0 = 8.
    EXPECT_EQ(p[8], 0.0f);
    ASSERT_TRUE(QFile::exists(dir.filePath("params.gap")));
    // The third level is one line with its values separated by blanks, beginning with the 0 that
    // "abc" became. The line breaks around it make sure that the whole row is compared.
    EXPECT_TRUE(fileBytes(dir.filePath("params.gap")).contains("\n0 0.7 300 4\n"));

    // Load takes effect at once, also when the dialog is then cancelled; 3 levels change nothing.
    writeBytes(dir.filePath("b.gap"), "FileVersion: 1 NrOfSmoothLevels: 4 NrOfParameters: 4 "
                                      "9 8 7 6 9 8 7 6 9 8 7 6 9 8 7 6");
    rec.fileAnswers = {dir.filePath("b.gap")};
    dlg.loadGroupAlignParameters();
    EXPECT_EQ(p[0], 9.0f);
    // The cells must be refreshed as well as the stored values, or the next save would write the
    // old numbers back.
    EXPECT_EQ(dlg.GroupAlignParameterTable->item(0, 0)->text(), QStringLiteral("9"));
    writeBytes(dir.filePath("c.gap"), "FileVersion: 1 NrOfSmoothLevels: 3 NrOfParameters: 4 1 1 1");
    // The refused file holds only ones, so a partial load would show as 1 in p[0].
    EXPECT_FALSE(view.loadGroupAlignParameters(dir.filePath("c.gap")));
    EXPECT_EQ(p[0], 9.0f);
    EXPECT_FALSE(view.loadGroupAlignParameters(dir.filePath("missing.gap")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR - Can not open file!")));
    dlg.CancelBtn->click();
    // Cancelling does not bring back the values from before the load.
    EXPECT_EQ(p[0], 9.0f);
}

TEST(CopyPOILabelsDlg, MeshToMeshCommandOpensItOnlyForTwoMeshes)
{
    RecordingFeedback rec;
    CXZNOpenGLView view;
    view.scene().placeBuiltMesh(icosphere(3), false);
    // Called before anything waits for a dialog: one that wrongly opened here would have nobody to
    // close it.
    view.mapMesh2ToMesh1();  // one mesh: nothing opens
    view.scene().placeBuiltMesh(icosphere(3), true);
    view.scene().meshes[1].fileName = QStringLiteral("/data/S1_LH_SPH.srf");
    QString shownMesh;
    // The wait must be set up before the command, because the command returns only after its modal
    // dialog has closed. `shownMesh` is captured by reference and keeps the text after the dialog
    // is gone.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<CopyPOILabelsDlg*>(w);
        ASSERT_TRUE(dlg);
        shownMesh = dlg->SourceMeshFile->text();
        dlg->reject();
    });
    view.mapMesh2ToMesh1();
    EXPECT_TRUE(dialog.ran());
    // The field shows the file name without its folder and is filled from the second mesh, the
    // only one given a name here.
    EXPECT_EQ(shownMesh, QStringLiteral("S1_LH_SPH.srf"));
    EXPECT_EQ(view.scene().meshCount, 2);  // rejected: nothing copied
}

// Through the view's own operations: three synthetic subjects aligned as a
// group (one update per level, short runs) end with their SSM files, and the
// atlas patches of the standard sphere reach the first subject's sphere.
TEST(ViewAlignment, GroupRunThenAtlasPatchesOntoASubjectSphere)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CXZNOpenGLView view;
    // Static, because the engine's inputs keep its address beyond the call that makes them; a
    // static also needs no capture in the lambda.
    static std::uint8_t voxel = 0;
    installMorphingEngine([](SurfaceScene& s) {
        MorphingInputs in;
        in.volume.data = &voxel;
        // A volume of a single voxel fills the engine's volume input, as this run has no real data
        // to give it.
        in.volume.dimX = in.volume.dimY = in.volume.dimZ = 1;
        addAlignmentInputs(s, in);
        return in;
    });
    AlignmentState& a = alignmentStateOf(view.scene());
    // Matches the icosphere(5) subjects below, which have 10242 vertices.
    a.lowResolution = true;
    // One row of four values per smoothing level; the last of each row is the number of updates,
    // here 1 to keep the run short.
    a.groupAlignParameters = {1, 0.5f, 20, 1, 0.9f, 0.6f, 20, 1, 0.7f, 0.7f, 20, 1, 0.5f, 0.8f, 20, 1};
    MorphingParameters& p = view.scene().morphing;
    p.alignmentMode = p.sphereProjection = true;
    p.keepSurfaceAreaConstant = p.useAverageLength = false;
    p.surfaceFindingForce = 0;
    p.screenUpdatePeriod = 20;
    for (int i = 1; i <= 3; ++i) {
        SurfaceMesh s = icosphere(5);
        // The subjects share one pattern shifted by 0.05, 0.10 and 0.15 radians, so they are alike
        // but leave something to align.
        const float turn = 0.05f * float(i);
        // Four maps per subject, one for each smoothing level. The functions capture `turn` by
        // value.
        giveMaps(s, {[=](float x, float, float) { return std::sin(turn + (x - 128) / 30); },
                     [=](float, float y, float) { return std::sin(turn + (y - 128) / 30); },
                     [=](float, float, float z) { return std::sin(turn + (z - 128) / 30); },
                     [=](float x, float y, float) { return std::sin(turn + (x - y) / 40); }});
        QDir(dir.path()).mkpath(QStringLiteral("s%1").arg(i));
        const QString smp = dir.filePath(QStringLiteral("s%1/s%1_SPH_CURVATURE.smp").arg(i));
        QString why;
        ASSERT_TRUE(writeSmpFile(smp, *surfaceMapsOf(s), s.nrOfVertices, why)) << why.toStdString();
        a.groupAlignmentFiles << smp;
    }
    // The result is compared as a number because the view returns an int. The run must complete,
    // as the checks below depend on the files it leaves.
    ASSERT_EQ(view.alignGroupOfSpheres(false), int(AlignmentRunResult::Completed)) << rec.lastMessageText().toStdString();
    // The results go to each subject's own folder: s1/s1_SPH_CURVATURE.smp leads to
    // s1/S1_SPH_GROUPALIGNED.ssm and its _INV partner.
    for (int i = 1; i <= 3; ++i)
        for (const char* end : {".ssm", "_INV.ssm"})
            EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("s%1/S%1_SPH_GROUPALIGNED%2").arg(i).arg(end))));
    EXPECT_TRUE(QFile::exists(dir.filePath("AveragePMP-1-1.pmp")));

    // The same topology as the aligned spheres, so the atlas vertices and the entries of the
    // mappings count the same sphere.
    SurfaceMesh atlas = icosphere(5);
    ASSERT_TRUE(ensurePatches(atlas).appendPOI(QStringLiteral("V1"), {0, 1, 2, 3, 4}));
    const QString poi = dir.filePath("Atlas_LH.poi");
    ASSERT_TRUE(savePOIFile(atlas, poi));
    // The run itself has to have written this sphere, so the copy below also checks that it is
    // there and can be read.
    const QString sphere = dir.filePath("s1/S1_SPH_GROUPALIGNED.srf");
    ASSERT_TRUE(view.copyPOIsFromTargetSphere(poi, sphere, dir.filePath("s1/S1_SPH_GROUPALIGNED_INV.ssm")))
        << rec.lastMessageText().toStdString();
    EXPECT_EQ(view.scene().meshCount, 1);
    const MeshPatchesOfInterest* copied = patchesOf(*view.scene().current());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->m_POINames, QStringList{QStringLiteral("V1")});
    // Which vertices arrive depends on the alignment, so only a patch that is not empty is asked
    // for.
    EXPECT_FALSE(copied->verticesOf(0).empty());
    // The copy is saved next to the subject's sphere and not next to the atlas file.
    EXPECT_TRUE(QFile::exists(dir.filePath("s1/Atlas_LH_Copied.poi")));
}
