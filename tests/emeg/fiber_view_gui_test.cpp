// The 3D view's fibre commands without OpenGL: FBR load and save through the
// view (messages, kept groups, the suffix rule of the save dialog), the
// tensor dialog's first opening and its controls, and the slice view's
// select-fibres hook reaching the linked view.
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "emeg/fibres/tensor_visualization_dlg.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "views/slice/slice_view_globals.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives a CXZNOpenGLView that is never shown and checks what its commands leave in the
// FiberStore, which view.fibers() returns by reference. The tests often set a flag or value to the
// opposite of the expected result first, so that a passing check proves the command changed it.
// Where a RecordingFeedback is declared, it collects the view's messages and its queued
// fileAnswers supply the names for the save dialog. The small group built here, one fibre of two
// points, gives the load, save and selection tests something to keep, write or hit.
FiberGroup oneGroup(const char* name)
{
    FiberGroup g;
    g.name = name;
    Fiber f;
    f.append({128, 128, 128}, {1, 2, 3});
    f.append({129, 128, 128}, {1, 2, 3});
    g.fibers.push_back(f);
    return g;
}

}  // namespace

// Failed loads come first, while the store still holds "kept", so a refused file that wiped or
// replaced the groups would show. The successful load follows, and the save slots then write the
// groups it brought in.
TEST(FiberViewCommands, LoadAndSaveThroughTheView)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CXZNOpenGLView view;
    FiberStore& store = view.fibers();
    store.fiberGroups = {oneGroup("kept")};
    // Switched on here so that the check after the good load can show that loading turns it off.
    DipoleTables::of(view.scene()).headCoordinateSystemDefined = true;

    // A damaged file is refused with a message; the groups stay.
    const QString bad = dir.filePath("bad.fbr");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header is readable but announces 99999 groups and then ends, so the loader has to refuse
    // a count that the file does not back up.
    file.write("FileVersion: 4 CoordsType: CXI FibersOriginX: 1 FibersOriginY: 2 FibersOriginZ: 3 NrOfGroups: 99999");
    file.close();
    EXPECT_FALSE(view.loadFibers(bad));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: The fiber (.FBR) file")));
    EXPECT_FALSE(view.loadFibers(dir.filePath("none.fbr")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("WARNING: Can not open fiber (.FBR) file: ")));
    // Asserted rather than expected, because the next line indexes the first group.
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    EXPECT_EQ(store.fiberGroups[0].name, "kept");

    // Saving, then loading a file of other groups replaces them and shows them.
    QString why;
    // Written with writeFbrFile and not through the view, so the load is tested apart from the
    // view's own saving. Two groups against the one in the store tell replacing from appending:
    // appending would give 3.
    ASSERT_TRUE(writeFbrFile(dir.filePath("two.fbr"), {oneGroup("a"), oneGroup("b")}, 1, {1, 2, 3}, why));
    // Pretends the drawn lines are up to date; the load must mark them stale, or the old fibres
    // would stay on screen.
    store.fiberLinesValid = true;
    ASSERT_TRUE(view.loadFibers(dir.filePath("two.fbr")));
    EXPECT_EQ(store.nrOfFiberGroups(), 2);
    EXPECT_EQ(store.fiberCoordsType, 1);
    EXPECT_EQ(store.fibersOrigin, (std::array<float, 3>{1, 2, 3}));
    EXPECT_TRUE(store.fibersVisible);
    EXPECT_FALSE(store.fiberLinesValid);
    EXPECT_FALSE(DipoleTables::of(view.scene()).headCoordinateSystemDefined);
    EXPECT_FALSE(view.saveFibers(dir.filePath("no/such/folder/x.fbr")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("WARNING: Can not open fiber (.FBR) file: ")));

    // The save dialog's name gets ".fbr" unless it already ends so (any case).
    for (const auto& [chosen, written] : {std::pair{"UPPER.FBR", "UPPER.FBR"}, std::pair{"notes.txt", "notes.txt.fbr"}}) {
        // The answer is queued before the slot runs, since the slot asks for the file name while
        // it is running.
        rec.fileAnswers.push_back(dir.filePath(QLatin1String(chosen)));
        view.slotSaveFibers();
        EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(written)))) << written;
    }
    // With no groups left the slot reports that and needs no file name, so no answer is queued for
    // this call.
    store.fiberGroups.clear();
    view.slotSaveFibers();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No fibers available!"));
}

// Mesh visible, perspective off: both start opposite to what the first opening must leave behind.
TEST(FiberViewCommands, TheTensorDialogOpensOnceAndWritesTheView)
{
    CXZNOpenGLView view;
    SurfaceMesh& mesh = view.scene().meshes[0];
    mesh.visible = true;
    // The mesh must be counted and current as well as visible, since the dialog acts on the
    // scene's current mesh.
    view.scene().meshCount = 1;
    view.scene().currentMesh = 0;
    view.scene().view.perspectiveProjection = false;
    FiberStore& store = view.fibers();
    view.callVisualizeTensorsDlg();
    // The lookup is by object name among the view's children, so renaming the dialog or giving it
    // another parent breaks the test here.
    auto* dlg = view.findChild<TensorVisualizationDlg*>(QStringLiteral("TensorVisualizationDlg"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(mesh.visible) << "the first opening hides the current mesh";
    EXPECT_TRUE(view.scene().view.perspectiveProjection);
    EXPECT_TRUE(store.tensorsVisible);
    struct
    {
        QDoubleSpinBox *FAThresholdSpBx, *DistanceToSliceSpBx;
        QCheckBox *ShowOnlyCloseToSliceOp, *ShowTensorsOp, *ShowCurrentMeshOp;
    } u{dlg->findChild<QDoubleSpinBox*>("FAThresholdSpBx"), dlg->findChild<QDoubleSpinBox*>("DistanceToSliceSpBx"),
        dlg->findChild<QCheckBox*>("ShowOnlyCloseToSliceOp"), dlg->findChild<QCheckBox*>("ShowTensorsOp"),
        dlg->findChild<QCheckBox*>("ShowCurrentMeshOp")};
    // findChild returns null for a missing or renamed control, so all five are checked before any
    // is used.
    ASSERT_TRUE(u.FAThresholdSpBx && u.DistanceToSliceSpBx && u.ShowOnlyCloseToSliceOp && u.ShowTensorsOp &&
                u.ShowCurrentMeshOp);
    EXPECT_DOUBLE_EQ(u.FAThresholdSpBx->value(), 0.6);
    EXPECT_DOUBLE_EQ(u.DistanceToSliceSpBx->value(), 3.0);
    // Set again before the threshold changes, to prove that the edit itself marks the glyph lines
    // stale. The new value has to differ from the present 0.6, because a spin box sends no change
    // signal for an equal value.
    store.tensorLinesValid = true;
    u.FAThresholdSpBx->setValue(0.45);
    EXPECT_FLOAT_EQ(store.tensorFAThreshold, 0.45f);
    EXPECT_FALSE(store.tensorLinesValid);
    u.ShowOnlyCloseToSliceOp->click();
    EXPECT_TRUE(store.tensorNearSlicesOnly);
    u.DistanceToSliceSpBx->setValue(7.5);
    EXPECT_FLOAT_EQ(store.tensorSliceDistance, 7.5f);
    // A click toggles, so the result depends on the state the opening left: tensors were switched
    // on and go off here, while the mesh was hidden and comes back with the next click.
    u.ShowTensorsOp->click();
    EXPECT_FALSE(store.tensorsVisible);
    u.ShowCurrentMeshOp->click();
    EXPECT_TRUE(mesh.visible);
    // Moving a slice plane rebuilds the glyphs.
    store.tensorLinesValid = true;
    view.slotShowTextureSliceTRA();
    EXPECT_FALSE(store.tensorLinesValid);
}

TEST(FiberViewCommands, TheSliceViewSelectsFibresInTheLinkedView)
{
    RecordingFeedback rec;
    CXZNOpenGLView view;
    CerebrixZnDoc doc;
    view.setAssociatedDoc(&doc, nullptr);
    FiberStore& store = view.fibers();
    store.fiberGroups = {oneGroup("near")};
    // The hook is a global callback, so it is checked before it is called.
    ASSERT_TRUE(g_SliceViewHooks.selectFibersFromVoxel);
    // The voxel has x = 130 while the fibre's points have x = 128 and 129, so the group is
    // selected by nearness, not by an exact hit. Its colour then turns red.
    g_SliceViewHooks.selectFibersFromVoxel(&doc, 130, 128, 128);
    EXPECT_EQ(store.nrOfFiberROIs, 1);
    EXPECT_EQ(store.fiberGroups[0].color, (ColorRGB{255, 0, 0}));
    // The document is declared after the view and is therefore destroyed first. Both directions of
    // the link are cleared by hand before that happens.
    view.setAssociatedDoc(nullptr, nullptr);
    doc.Linked3DView = nullptr;
    doc.Has3DView = false;
}

TEST(FiberViewCommands, StreamlineFromTheGradientMapsBecomesAGroup)
{
    // Maps 0 to 2: the gradient (+x), map 3: the intensity 10 x, over a box
    // from 10 (ends inclusive); the line runs down to x = 6.4 of the grid.
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 64;
    doc.VoxelSizeX = 1.0f;
    const int e = 40, s0 = 10;
    // The box has 40 voxels along each axis, 10 to 49 with both ends included, which makes 64000
    // values per map.
    const size_t n = size_t(e) * e * e;
    doc.VMPs.resize(4);
    doc.VMPs[0].vmpData.assign(n, 1.0f);
    doc.VMPs[1].vmpData.assign(n, 0.0f);
    doc.VMPs[2].vmpData.assign(n, 0.0f);
    doc.VMPs[3].vmpData.resize(n);
    // x runs fastest in the map, so k % 40 is the x index within the box and the intensity depends
    // on x alone, from 0 to 390.
    for (size_t k = 0; k < n; ++k)
        doc.VMPs[3].vmpData[k] = 10.0f * float(int(k % size_t(e)));
    doc.vmpNrOfMaps = 4;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = s0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = s0 + e - 1;

    CXZNOpenGLView view;
    view.setAssociatedDoc(&doc, nullptr);
    SurfaceMesh& mesh = view.scene().meshes[0];
    mesh.nrOfVertices = 1;
    // The start vertex at 30 is index 20 in the box, where the intensity is 200.
    mesh.vertexX = {s0 + 20.0f};
    mesh.vertexY = mesh.vertexZ = {s0 + 20.0f};
    view.scene().meshCount = 1;
    view.scene().currentMesh = 0;
    FiberStore& store = view.fibers();
    DipoleTables::of(view.scene()).showDipoles = true;

    // With a single vertex, -1 and 1 lie just outside the valid range on either side.
    view.createStreamlineFromGradients(-1, true);
    view.createStreamlineFromGradients(1, true);
    EXPECT_EQ(store.nrOfFiberGroups(), 0) << "no vertex: nothing";

    view.createStreamlineFromGradients(0, true);
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    // g and f refer into the store's groups, which the next successful call extends, so they are
    // used only before that call.
    const FiberGroup& g = store.fiberGroups[0];
    EXPECT_EQ(g.name, "Streamline");
    EXPECT_EQ(g.color, (ColorRGB{255, 255, 0}));
    EXPECT_FLOAT_EQ(g.thickness, 0.1f);
    EXPECT_EQ(g.visible, 1);
    EXPECT_EQ(g.animate, -1);
    ASSERT_EQ(g.nrOfFibers(), 1);
    const Fiber& f = g.fibers[0];
    // Point 68 lies at 30 - 13.6 = 16.4, intensity 64, and is kept. The next would lie at 16.2,
    // intensity 62, below 62.5, so k runs from 0 to 68.
    ASSERT_EQ(f.nrOfPoints(), 69);  // 30 - 0.2 k above 16.25 (intensity 62.5)
    for (int k = 0; k < f.nrOfPoints(); ++k) {
        // The line runs against the +x gradient in steps of 0.2. The tolerance allows for rounding
        // that builds up over the steps, while y has no gradient and stays at 30.
        EXPECT_NEAR(f.x[size_t(k)], 30.0f - 0.2f * float(k), 1e-3) << k;
        EXPECT_FLOAT_EQ(f.y[size_t(k)], 30.0f);
        EXPECT_EQ(f.color(size_t(k)), (ColorRGB{255, 255, 0}));
    }
    EXPECT_EQ(store.fiberCoordsType, 2);
    EXPECT_TRUE(store.fibersVisible);
    EXPECT_EQ(store.fiberDisplayMode, 2);
    // Half of the 64 voxel resolution at voxel size 1.
    EXPECT_EQ(store.fibersOrigin, (std::array<float, 3>{32, 32, 32}));
    EXPECT_FALSE(DipoleTables::of(view.scene()).showDipoles);

    // The linked mesh's position is the start when there is one; each call adds a group.
    mesh.linkedX = {s0 + 25.0f};
    mesh.linkedY = mesh.linkedZ = {s0 + 25.0f};
    view.createStreamlineFromGradients(0, false);
    ASSERT_EQ(store.nrOfFiberGroups(), 2);
    const Fiber& near = store.fiberGroups[1].fibers[0];
    ASSERT_GT(near.nrOfPoints(), 0);
    // The first stored point is already one step past the start at 35, whereas the call with true
    // stored the start itself.
    EXPECT_NEAR(near.x[0], 35.0f - 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(near.y[0], 35.0f);

    // Fewer than four maps: nothing.
    doc.vmpNrOfMaps = 3;
    // Only the count was lowered; the four maps are still in VMPs, so it is vmpNrOfMaps that
    // decides.
    view.createStreamlineFromGradients(0, true);
    EXPECT_EQ(store.nrOfFiberGroups(), 2);
}
