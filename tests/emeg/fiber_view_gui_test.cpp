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

TEST(FiberViewCommands, LoadAndSaveThroughTheView)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    CXZNOpenGLView view;
    FiberStore& store = view.fibers();
    store.fiberGroups = {oneGroup("kept")};
    DipoleTables::of(view.scene()).headCoordinateSystemDefined = true;

    // A damaged file is refused with a message; the groups stay.
    const QString bad = dir.filePath("bad.fbr");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("FileVersion: 4 CoordsType: CXI FibersOriginX: 1 FibersOriginY: 2 FibersOriginZ: 3 NrOfGroups: 99999");
    file.close();
    EXPECT_FALSE(view.loadFibers(bad));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: The fiber (.FBR) file")));
    EXPECT_FALSE(view.loadFibers(dir.filePath("none.fbr")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("WARNING: Can not open fiber (.FBR) file: ")));
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    EXPECT_EQ(store.fiberGroups[0].name, "kept");

    // Saving, then loading a file of other groups replaces them and shows them.
    QString why;
    ASSERT_TRUE(writeFbrFile(dir.filePath("two.fbr"), {oneGroup("a"), oneGroup("b")}, 1, {1, 2, 3}, why));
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
        rec.fileAnswers.push_back(dir.filePath(QLatin1String(chosen)));
        view.slotSaveFibers();
        EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(written)))) << written;
    }
    store.fiberGroups.clear();
    view.slotSaveFibers();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No fibers available!"));
}

TEST(FiberViewCommands, TheTensorDialogOpensOnceAndWritesTheView)
{
    CXZNOpenGLView view;
    SurfaceMesh& mesh = view.scene().meshes[0];
    mesh.visible = true;
    view.scene().meshCount = 1;
    view.scene().currentMesh = 0;
    view.scene().view.perspectiveProjection = false;
    FiberStore& store = view.fibers();
    view.callVisualizeTensorsDlg();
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
    ASSERT_TRUE(u.FAThresholdSpBx && u.DistanceToSliceSpBx && u.ShowOnlyCloseToSliceOp && u.ShowTensorsOp &&
                u.ShowCurrentMeshOp);
    EXPECT_DOUBLE_EQ(u.FAThresholdSpBx->value(), 0.6);
    EXPECT_DOUBLE_EQ(u.DistanceToSliceSpBx->value(), 3.0);
    store.tensorLinesValid = true;
    u.FAThresholdSpBx->setValue(0.45);
    EXPECT_FLOAT_EQ(store.tensorFAThreshold, 0.45f);
    EXPECT_FALSE(store.tensorLinesValid);
    u.ShowOnlyCloseToSliceOp->click();
    EXPECT_TRUE(store.tensorNearSlicesOnly);
    u.DistanceToSliceSpBx->setValue(7.5);
    EXPECT_FLOAT_EQ(store.tensorSliceDistance, 7.5f);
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
    ASSERT_TRUE(g_SliceViewHooks.selectFibersFromVoxel);
    g_SliceViewHooks.selectFibersFromVoxel(&doc, 130, 128, 128);
    EXPECT_EQ(store.nrOfFiberROIs, 1);
    EXPECT_EQ(store.fiberGroups[0].color, (ColorRGB{255, 0, 0}));
    view.setAssociatedDoc(nullptr, nullptr);
    doc.Linked3DView = nullptr;
    doc.Has3DView = false;
}
