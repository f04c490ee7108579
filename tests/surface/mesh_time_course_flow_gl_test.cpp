// A mesh time course from start to average, as a user makes it: a VMR with a
// linked VTC and its protocol, a mesh in the 3D window, the MTC created and
// saved from the mesh time courses dialog (read back by an independent
// reader), linked again by reference, a Shift-click on the mesh plotting the
// patch's time course with the protocol (before the MTC, the voxels below it), and Analysis > Event-Related
// Averaging... writing the AVG that the plot window then averages. Then the
// region GLM, GLM maps and cortex mask reaching the mesh through its view.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/settings_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/glm_surface.h"
#include "maps/cortex_mask.h"
#include "plots/plot2d_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "protocols/event_related_averaging_mtc_dlg.h"
#include "roi/region_glm_outputs.h"
#include "spatial/vtc_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/dialogs/mesh_time_course_windows.h"
#include "surface/maps/dialogs/mesh_time_courses_dlg.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/surface/projected_vertex.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVolumes = 24;

// Volumes 5-8, 13-16 and 21-24 (1-based) are task volumes.
bool isTask(int t)
{
    return (t % 8) >= 4;
}

float valueAt(int t)
{
    return isTask(t) ? 120.0f : 100.0f;
}

const char* kProtocol = "FileVersion: 2\n\nResolutionOfTime: Volumes\n\nExperiment: Blocks\n\n"
                        "BackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 255\n"
                        "TimeCourseThick: 3\nReferenceFuncColor: 0 0 80\nReferenceFuncThick: 3\n\n"
                        "NrOfConditions: 2\n\nRest\n3\n1 4\n9 12\n17 20\nColor: 64 64 64\n\n"
                        "Task\n3\n5 8\n13 16\n21 24\nColor: 255 0 0\n";

class MeshTimeCourseFlow : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        g_MeshMirrorPolicy = 0;
        MainWindowSuite::SetUp();
    }
    void TearDown() override
    {
        MainWindowSuite::TearDown();
        g_MeshMirrorPolicy = 2;
    }

    // A 128^3 VMR, a VTC of resolution 3 around its centre that holds valueAt(t)
    // in every voxel, the VTC's protocol beside it and a sphere inside the box.
    void writeFiles()
    {
        QString why;
        VmrFileRecord vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = 128;
        vmr.voxels.assign(size_t(128) * 128 * 128, 100);
        ASSERT_TRUE(writeVmrFile(dir.filePath("head.vmr"), vmr, why)) << why.toStdString();
        VtcFileRecord vtc;
        vtc.SourceFile = "run1.fmr";
        vtc.ProtocolFile = "run1.prt";
        vtc.NrOfVolumes = kVolumes;
        vtc.Resolution = 3;
        vtc.XStart = vtc.YStart = vtc.ZStart = 25;
        vtc.XEnd = vtc.YEnd = vtc.ZEnd = 103;
        vtc.TR = 2000;
        vtc.Data.resize(size_t(vtc.nrOfSamples()));
        for (size_t i = 0; i < vtc.Data.size(); ++i)
            vtc.Data[i] = std::uint16_t(valueAt(int(i % kVolumes)));
        ASSERT_TRUE(writeVtcFile(dir.filePath("run1.vtc"), vtc, why)) << why.toStdString();
        QFile prt(dir.filePath("run1.prt"));
        ASSERT_TRUE(prt.open(QIODevice::WriteOnly));
        prt.write(kProtocol);
        prt.close();
        SurfaceMesh sphere;
        ASSERT_TRUE(buildSphereMesh(3, 25, 64, 64, 64, sphere, why)) << why.toStdString();
        ASSERT_TRUE(writeSrfFile(dir.filePath("subj_LH_sphere.srf"), sphere, why)) << why.toStdString();
    }

    // The VMR with its VTC linked and the sphere in its 3D window; null on failure.
    CXZNOpenGLView* openScene(CerebrixZnDoc*& doc)
    {
        writeFiles();
        doc = window->openFile(dir.filePath("head.vmr"), false);
        if (!doc || !doc->switchToVTC(dir.filePath("run1.vtc"), false, 2) ||
            !window->loadMesh(dir.filePath("subj_LH_sphere.srf")))
            return nullptr;
        auto* scene3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
        return scene3D ? openGLViewOf(scene3D->glView) : nullptr;
    }

    RecordingFeedback feedback;
};

}  // namespace

TEST_F(MeshTimeCourseFlow, CreatedSavedRelinkedClickedAndAveraged)
{
    SKIP_WITHOUT_PYTHON("numpy");
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = openScene(doc);
    ASSERT_NE(view, nullptr) << feedback.lastMessageText().toStdString();
    ASSERT_TRUE(doc->VTCLinked);
    MeshTimeCourseService& service = view->timeCourses();
    ASSERT_EQ(service.document(), doc);
    SurfaceMesh& mesh = *view->scene().current();
    const QString mtcFile = dir.filePath("run1_LH.mtc");
    view->refreshWindow();
    QApplication::processEvents();
    const SurfaceScene& scene = view->scene();
    const auto p = projectedVertex(scene, mesh,
                                   frontVertexNear(scene, mesh, view->width() / 2.0, view->height() / 2.0));
    const QPoint onMesh{int(p[0]), int(p[1])};
    const auto shiftClick = [&] {
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, onMesh);
        QApplication::processEvents();
    };

    // Before there is an MTC, a click reads the VTC's voxels below the patch
    // into a window of the document's slice view.
    shiftClick();
    QList<TimeCoursePlotDlg*> volumeWindows;
    for (const QPointer<QObject>& w : doc->TimeCourseWindows)
        if (auto* plot = qobject_cast<TimeCoursePlotDlg*>(w.data()))
            volumeWindows.append(plot);
    ASSERT_EQ(volumeWindows.size(), 1);
    EXPECT_EQ(volumeWindows[0]->funcPatchIndices[0], 0);
    EXPECT_EQ(volumeWindows[0]->regionIndices[0], doc->clusterIndex);
    ASSERT_EQ(volumeWindows[0]->nrOfTimePoints, kVolumes);
    for (int t = 0; t < kVolumes; ++t)
        EXPECT_NEAR(volumeWindows[0]->getTCValue(0, t), valueAt(t), 1e-3) << t;
    delete volumeWindows[0];

    // Create MTC: sampled from the linked VTC, saved under the proposed name.
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTimeCoursesDlg*>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->CreateMTCFileNameEd->text(), mtcFile);
            dlg->CreateMTCBtn->click();
        });
        view->slotMeshTimeCoursesDlg();
        ASSERT_TRUE(dialog.ran());
    }
    const MeshTimeCourse* tc = timeCourseOf(mesh);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->mtcFileName, mtcFile);
    EXPECT_EQ(tc->mtcNrOfTimePoints, kVolumes);
    ASSERT_NE(protocolOf(mesh), nullptr);
    EXPECT_EQ(protocolOf(mesh)->nrOfConditions(), 2);
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import sys; sys.argv = ['x'] + sys.argv[1:]; exec(open(r'%1').read())")
                              .arg(testDataPath(QStringLiteral("mtc_reference.py"))),
                          out, {QStringLiteral("read"), mtcFile}))
        << out.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'));
    const std::vector<double> fields = parseNumbers(lines.value(0));
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[1], mesh.nrOfVertices);
    EXPECT_EQ(fields[2], kVolumes);
    EXPECT_EQ(fields[5], 2000.0);   // TR
    double perVertex = 0;
    for (int t = 0; t < kVolumes; ++t)
        perVertex += valueAt(t);
    EXPECT_NEAR(fields[11], perVertex * mesh.nrOfVertices, 1e-3 * perVertex * mesh.nrOfVertices);
    EXPECT_EQ(lines.value(1).trimmed(), dir.filePath("run1.vtc"));
    EXPECT_EQ(lines.value(2).trimmed(), dir.filePath("run1.prt"));

    // Link it again by reference: the values stay in the file.
    feedback.fileAnswers = {mtcFile};
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<MeshTimeCoursesDlg*>(w);
            ASSERT_TRUE(dlg);
            dlg->BrowseMTCBtn->click();
            EXPECT_TRUE(dlg->StoreReferenceOp->isChecked());
            dlg->OKBtn->click();
        });
        view->slotMeshTimeCoursesDlg();
        ASSERT_TRUE(dialog.ran());
    }
    tc = timeCourseOf(mesh);
    EXPECT_TRUE(tc->mtcDataInFile);
    EXPECT_FALSE(tc->hasData());
    EXPECT_EQ(tc->mtcNrOfTimePoints, kVolumes);
    EXPECT_EQ(protocolOf(mesh)->nrOfConditions(), 2);

    // Shift-click on the mesh: the patch's mean time course with the protocol.
    shiftClick();
    const QList<TimeCoursePlotDlg*> windows = patchPlotWindowsOf(service, view).windows();
    ASSERT_EQ(windows.size(), 1);
    TimeCoursePlotDlg* plot = windows[0];
    ASSERT_EQ(plot->nrOfCurves, 1);
    ASSERT_NE(service.funcPatch(plot->funcPatchIndices[0]), nullptr);
    EXPECT_FALSE(service.funcPatch(plot->funcPatchIndices[0])->vertices.empty());
    ASSERT_EQ(plot->nrOfConditions, 2);
    EXPECT_EQ(plot->conditions[1].name, "Task");
    EXPECT_EQ(plot->conditions[1].from, (std::vector<int>{5, 13, 21}));
    for (int t = 0; t < kVolumes; ++t)
        EXPECT_NEAR(plot->getTCValue(0, t), valueAt(t), 1e-3) << t;

    // Analysis > Event-Related Averaging...: the mesh's MTC run and its conditions; an AVG of "Task".
    const QString avgFile = dir.filePath("task.avg");
    feedback.fileAnswers = {avgFile};
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<EventRelatedAveragingMTCDlg*>(w);
            ASSERT_TRUE(dlg);
            ASSERT_EQ(dlg->FuncFilesTblWdg->rowCount(), 1);
            EXPECT_EQ(dlg->FuncFilesTblWdg->item(0, 2)->text(), mtcFile);
            ASSERT_EQ(dlg->ConditionLsWdg->count(), 2);
            dlg->ConditionLsWdg->item(1)->setSelected(true);
            dlg->m_PreInterval->setValue(2);
            dlg->m_PostInterval->setValue(3);
            if (dlg->m_EnablePercentSignalChange->isChecked())
                dlg->m_EnablePercentSignalChange->click();
            dlg->GenerateAVGBtn->click();
        });
        window->findChild<QAction*>(QStringLiteral("eventRelatedAVGAction"))->trigger();
        ASSERT_TRUE(dialog.ran());
    }
    ASSERT_TRUE(QFile::exists(avgFile)) << feedback.lastMessageText().toStdString();

    // The plot window averages the patch over the task events of the run.
    feedback.fileAnswers = {avgFile};
    plot->BrEventRelatedAVGBtn->click();
    ASSERT_TRUE(plot->avgPlot) << feedback.lastMessageText().toStdString();
    const Plot2DDlg& avg = *plot->avgPlot;
    ASSERT_GE(avg.NrOfCurves, 1);
    ASSERT_FALSE(avg.curveValues.empty());
    const std::vector<float>& curve = avg.curveValues[0];
    // Two volumes before the event onset, the onset, three after: rest, rest, then task.
    ASSERT_GE(curve.size(), 6u);
    const float expected[6] = {100, 100, 120, 120, 120, 120};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(curve[k], expected[k], 1e-2) << k;
}

// The region GLM, the GLM's surface maps and the cortex mask reach the mesh
// through the 3D view that holds it; the correlation command runs on the mesh.
TEST_F(MeshTimeCourseFlow, RegionGlmGlmMapsAndCortexMaskReachTheViewsMesh)
{
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = openScene(doc);
    ASSERT_NE(view, nullptr) << feedback.lastMessageText().toStdString();
    MeshTimeCourseService& service = view->timeCourses();
    SurfaceMesh& mesh = *view->scene().current();
    const QString mtcFile = dir.filePath("run1.mtc");
    ASSERT_TRUE(service.createMTCfromVTC(&mesh));
    ASSERT_TRUE(service.saveMTCFile(mtcFile, &mesh));
    ensurePatches(mesh).appendPOI("V1 patch", {3, 7, 11});
    QString why;
    ASSERT_TRUE(saveIdentitySSMFile(mesh.nrOfVertices, dir.filePath("id.ssm"), why)) << why.toStdString();

    const RegionGlmMeshHooks& hooks = g_RegionGlmMeshHooks;
    ASSERT_TRUE(hooks.poiTimeCourse && hooks.poiName && hooks.linkedMTCFile && hooks.ssmFile);
    EXPECT_EQ(hooks.linkedMTCFile(&mesh), mtcFile);
    EXPECT_EQ(hooks.poiName(&mesh, 0), "V1 patch");
    struct Case {
        QString ssm;
        int study;
    } cases[] = {{QString(), 0}, {dir.filePath("id.ssm"), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.study);
        std::vector<float> values;
        ASSERT_TRUE(hooks.poiTimeCourse(&mesh, 0, mtcFile, c.ssm, c.study, values))
            << feedback.lastMessageText().toStdString();
        ASSERT_EQ(values.size(), size_t(kVolumes));
        for (int t = 0; t < kVolumes; ++t)
            EXPECT_NEAR(values[size_t(t)], valueAt(t), 1e-3) << t;
    }
    std::vector<float> values;
    EXPECT_FALSE(hooks.poiTimeCourse(&mesh, 1, mtcFile, QString(), 0, values));   // no such patch
    SurfaceMesh elsewhere;
    EXPECT_FALSE(hooks.poiTimeCourse(&elsewhere, 0, mtcFile, QString(), 0, values));

    // A GLM's map lands on the mesh, takes its threshold and is shown.
    const GLMSurfaceAccess* glm = glmSurfaceAccess();
    ASSERT_TRUE(glm && glm->createSMPFromData && glm->setSMPThreshold && glm->currentMesh && glm->showSMP);
    EXPECT_EQ(glm->currentMesh(*doc), &mesh);
    const std::vector<float> t(size_t(mesh.nrOfVertices), 5.0f);
    const int map = glm->createSMPFromData(&mesh, t, 1, QStringLiteral("Task > Rest"), 22, 0, 1, false, 0);
    ASSERT_EQ(map, 0);
    glm->setSMPThreshold(&mesh, map, 3.5f);
    glm->showSMP(*doc, map);
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->maps[0].smpMapName, "Task > Rest");
    EXPECT_EQ(set->maps[0].smpThreshMin, 3.5f);
    EXPECT_EQ(set->smpShownMaps, std::vector<int>{0});
    EXPECT_EQ(glm->smpMapNames(&mesh), QStringList{"Task > Rest"});

    // The cortex mask reads the view's mesh vertices and depths.
    ASSERT_TRUE(g_CortexMaskSource);
    CortexMaskMeshes meshes;
    ASSERT_TRUE(g_CortexMaskSource(view, meshes));
    EXPECT_EQ(int(meshes.vertices.size()), mesh.nrOfVertices);
    EXPECT_EQ(std::make_pair(meshes.depthFrom, meshes.depthTo), std::make_pair(-1, 3));

    // A correlation of the mesh's run: the editor gets its time points and
    // protocol, the map lands on the mesh, the reference is kept beside the MTC.
    // The mesh run's lag count stays with the view; the document's is the volumes'.
    doc->currentNrOfLags = 7;
    int lags = 0;
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<CorrelationTestDlg*>(w);
            ASSERT_TRUE(dlg);
            lags = dlg->nrOfLags();
            EXPECT_EQ(dlg->model.values.size(), size_t(kVolumes));
            ASSERT_EQ(dlg->model.conditions.size(), 2u);
            // As clicks on the conditions do: rest 0, task 1.
            setReferenceConditionIntervals(dlg->model, 0, 0.0f, false);
            setReferenceConditionIntervals(dlg->model, 1, 1.0f, false);
            dlg->findChild<QPushButton*>(QStringLiteral("GoBtn"))->click();
        });
        window->slotLinearCorrelation();
        ASSERT_TRUE(dialog.ran());
    }
    ASSERT_EQ(set->smpNrOfMaps(), 2) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(service.surfaceNrOfLags, std::max(1, lags));
    EXPECT_EQ(doc->currentNrOfLags, 7);
    const SurfaceMap& r = set->maps[1];
    EXPECT_EQ(r.smpMapName, "<CORRELATION>");
    EXPECT_NEAR(r.smpData[0], 1.0f, 1e-4);   // the reference is the data's own block pattern
    EXPECT_TRUE(std::all_of(r.smpData.begin(), r.smpData.end(), [&](float x) { return std::abs(x - r.smpData[0]) < 1e-4f; }));
    EXPECT_TRUE(QFile::exists(dir.filePath("run1_MTC_CorrRef_autosave.rtc")));

    // Without a time course on the mesh the command says so.
    EXPECT_TRUE(service.freeMTCMemory(&mesh, false));
    feedback.clear();
    window->slotLinearCorrelation();
    EXPECT_TRUE(feedback.hasMessageContaining("INFO: No mesh time course data available."));
}
