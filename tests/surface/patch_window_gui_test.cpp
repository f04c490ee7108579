// The patch window from the 3D view offscreen: a painted region defined as a
// patch with "Create corresponding VOI" (the marks shown in the slice view,
// the VOI in the main window's list), the window opened once by Ctrl+I's
// command and following the current mesh, a picked reference vertex; and
// through "Options..." a patch's per-subject ANCOVA table from three
// subjects' Python-written MTCs equal to numpy's least squares, and a patch
// GLM on their MDM, both leaving the document's design and contrasts.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_list.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"
#include "surface/patches/dialogs/poi_dialogs.h"
#include "surface/patches/dialogs/poi_probability_map_creation_dlg.h"
#include "surface/patches/dialogs/pois_color_palette_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/mtc_file.h"
#include "surface/maps/surface_map_block.h"
#include "plots/data_table_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "roi/roi_details_dlg.h"
#include "roi/roi_glm_dlg.h"
#include "surface/mesh/color_codes.h"
#include "surface/patches/marked_regions.h"
#include "surface/view/mesh_transformations_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/surface/patch_test_meshes.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Drives the patch dialogs offscreen against a real main window that holds one volume document and
// one 3D view with a 36-vertex grid mesh. The fixture builds that setting; the tests then go
// through slots, buttons and host calls and read the results from the mesh's patch store, the
// document's overlay, the plot windows or files in a temporary folder. Modal dialogs block their
// caller, so a handler is armed with whenModalShows before the call that opens one, and its ran()
// is checked afterwards. Messages and file or input answers go through the shared
// RecordingFeedback.
constexpr int kX = 32, kY = 24, kZ = 20;

// Vertex (column, row) has index row * 6 + column: index 14 is column 2 of row 2, at x 12, y 10, z
// 10. The vertex lists and overlay positions in the tests follow from this numbering.
SurfaceMesh flatGrid()
{
    SurfaceMesh m = patchFlatGrid();
    m.fileName = QStringLiteral("/meshes/grid.srf");
    return m;
}

// Holds raw pointers to the document, the 3D window and its view, which the main window creates. A
// test that destroys the 3D window must set view and window3D to null itself, because TearDown
// calls into view when it is not null.
class PatchWindowTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        VmrFileRecord rec;
        // The volume has to enclose the grid, which reaches x 18, y 16 and z 10, or the voxel
        // checks would fall outside it. With 32 x 24 x 20 voxels there are 15360 values, filled
        // with a uniform 60.
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
        window3D = window->newMDIWindowOpenGL(nullptr);
        ASSERT_NE(window3D, nullptr);
        view = openGLViewOf(window3D->glView);
        ASSERT_NE(view, nullptr);
        // Ties the view to the volume document. The overlay tests read the marks that the view's
        // commands leave in this document.
        view->setAssociatedDoc(doc, nullptr);
        // The MDI area activates sub-windows, and the 3D window sits inside one as its child,
        // hence the cast of its parent.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window3D->parentWidget()));
        view->scene().placeBuiltMesh(flatGrid(), false);
        // The chooser is a global hook, so the previous one is kept for TearDown. The replacement
        // answers with a default QColor, which is invalid, the same answer QColorDialog gives on
        // cancel; no real colour dialog can then block the run.
        saved = colorChooser();
        colorChooser() = [](QWidget*, const QColor&) { return QColor(); };
    }
    void TearDown() override
    {
        // The hook is restored and the view detached from the document before the base class takes
        // the main window down.
        colorChooser() = saved;
        if (view)
            view->setAssociatedDoc(nullptr, nullptr);
        MainWindowSuite::TearDown();
    }
    // Looks the window up afresh on each call instead of caching it. The cast passes null through,
    // so the result is null when no patch window is open, which several tests rely on.
    PatchOfInterestDlg* patchWindow()
    {
        return qobject_cast<PatchOfInterestDlg*>(window->followedDialog(FollowedDialog::PatchOfInterest));
    }

    RecordingFeedback feedback;
    CerebrixZnDoc* doc = nullptr;
    MDIWindowOpenGL* window3D = nullptr;
    CXZNOpenGLView* view = nullptr;
    ColorChooser saved;
};

}  // namespace

// Follows one region through its whole life: painted codes, the definition dialog, the patch
// store, the window's row, the volume marks, the VOI list, and at last the loss of the current
// mesh.
TEST_F(PatchWindowTest, PaintedRegionBecomesPatchAndVOI)
{
    SurfaceMesh& mesh = *view->scene().current();
    // Starts from unpainted vertices. A painted code is 10000 + 2 * entry, plus 0 or 1, so entry 2
    // owns 10004 and 10005; the loop mixes both to show that either one counts as marked.
    mesh.colorCodes.assign(size_t(mesh.nrOfVertices), 0);
    // Paint entry 2 (codes 10004 and 10005) on the lower left 3 x 3 vertices.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            mesh.colorCodes[size_t(y * 6 + x)] = 10004 + (x + y) % 2;
    view->editState().paintColorIndex = 2;
    {
        // Armed before slotDefinePOI, because that call does not return until the dialog is
        // closed. The handler fills the dialog in and accepts it from inside the modal loop.
        const ModalCheck define = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<DefinePOIDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), "DefinePOIDlg");
            // The spin box counts from one while paintColorIndex counts from zero: entry 2 is
            // displayed as 3.
            EXPECT_EQ(dlg->m_PaintIndexSpinBox->value(), 3);
            dlg->m_NameOfPOI->setText("V1");
            dlg->m_CreateVOIOption->setChecked(true);
            dlg->m_ResetMeshColorMarkedRegion->setChecked(false);
            dlg->accept();
        });
        view->slotDefinePOI();
        EXPECT_TRUE(define.ran());
    }
    MeshPatchesOfInterest* store = patchesOf(mesh);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->m_NrOfPOIs, 1);
    // The lower left 3 x 3 block in row * 6 + column numbering: 0 to 2, 6 to 8 and 12 to 14, in
    // ascending order.
    EXPECT_EQ(store->verticesOf(0), (std::vector<std::int32_t>{0, 1, 2, 6, 7, 8, 12, 13, 14}));
    EXPECT_EQ(store->m_POINames, QStringList{"V1"});
    EXPECT_TRUE(store->m_Modified);
    EXPECT_EQ(view->editState().paintColorIndex, 3) << "the next paint entry";

    PatchOfInterestDlg* dlg = patchWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->objectName(), "PatchOfInterestDlg");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->selectedPOIRows(), std::vector<bool>{true}) << "\"Show all POIs\"";
    EXPECT_EQ(dlg->m_POIFileName->text(), "*");
    // The per-vertex lookup holds the patch index, here 0 for vertex 7. Vertex 3 lies one column
    // outside and holds 255, which cannot be a patch index since a store takes at most 255
    // patches, 0 to 254.
    EXPECT_EQ(store->m_VertexPOIIndex[7], 0);
    EXPECT_EQ(store->m_VertexPOIIndex[3], 255);

    // The VOI: voxels of the patch's triangles at depths -1..3 against +z.
    ASSERT_EQ(doc->voiOverlay.size(), size_t(kX * kY * kZ));
    EXPECT_TRUE(doc->showVOIOverlay);
    // Voxel index with x running fastest, then y, then z. For (10, 8, 10) it is 10 + 32 * (8 + 24
    // * 10) = 7946.
    const auto at = [](int x, int y, int z) { return size_t(x) + size_t(kX) * (size_t(y) + size_t(kY) * size_t(z)); };
    // Position (10, 8, 10) is vertex 7. Depth runs against the normal, so depth 0 is z 10, depth 3
    // is z 7 and depth -1 is z 11; z 6 would be depth 4 and keeps the 255 of an unmarked voxel.
    EXPECT_EQ(doc->voiOverlay[at(10, 8, 10)], 0);
    EXPECT_EQ(doc->voiOverlay[at(10, 8, 7)], 0);
    EXPECT_EQ(doc->voiOverlay[at(10, 8, 11)], 0);
    EXPECT_EQ(doc->voiOverlay[at(10, 8, 6)], 255);
    EXPECT_EQ(doc->voiOverlay[at(18, 8, 10)], 255) << "outside the patch";
    // The VOI takes the name typed for the patch, and the list belongs to the main window, not to
    // the view.
    ASSERT_EQ(window->voiList.nrOfVOIs, 1);
    EXPECT_EQ(window->voiList.voiNames[0], "V1");

    // Ctrl+I's command shows the one window again.
    dlg->CloseBtn->click();
    // The close button hides the window without destroying it, so the command below can bring back
    // the same object, as the pointer comparison shows.
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_TRUE(window->runSurfaceCommand("slotPatchOfInterestAnalysis"));
    EXPECT_EQ(patchWindow(), dlg);
    EXPECT_TRUE(dlg->isVisible());

    // A picked reference vertex for the selected patch.
    dlg->selectPOIFromIndex(0);
    // The vertex goes to the patch selected in the window, so the selection has to come first.
    // Vertex 14 is a corner of this patch.
    view->setPOIReferenceVertex(14);
    EXPECT_EQ(store->m_LabelVertices[0], 14);

    // No current mesh: the window goes.
    QPointer<PatchOfInterestDlg> guard(dlg);
    // Index -1 means no current mesh. The window is deleted through a posted DeferredDelete event,
    // which has to be delivered explicitly here because the test runs no event loop at this point.
    view->setCurrentMesh(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(patchWindow(), nullptr);
}

// Covers both ways in which a definition yields no patch: nothing painted with the current entry,
// and a store that has reached its limit.
TEST_F(PatchWindowTest, NothingPaintedAndAFullStore)
{
    // Accepts whatever dialog appears. The refusal for want of marked vertices comes after the
    // dialog is accepted, not before it opens.
    const ModalCheck define = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    view->slotDefinePOI();
    EXPECT_TRUE(define.ran());
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR: No vertices marked with current paint color index \"0\"!"));
    // The store exists although the definition failed, but it holds no patch.
    MeshPatchesOfInterest& store = *patchesOf(*view->scene().current());
    EXPECT_EQ(store.m_NrOfPOIs, 0);
    // Fills the store up to the limit. Taking i % 36 keeps the vertex inside the 36-vertex mesh,
    // so patch 36 reuses vertex 0; patches may share vertices.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(store.appendPOI(QStringLiteral("P%1").arg(i), {i % 36}));
    // Drops the earlier messages so that the next check can only match what the second call
    // reports.
    feedback.clear();
    view->slotDefinePOI();
    EXPECT_TRUE(feedback.hasMessageContaining("INFO: Maximum number of POIs (255) reached"));
    // Neither failed definition may open the patch window as a side effect.
    EXPECT_EQ(patchWindow(), nullptr);
}

namespace {

// Collects the plot windows from the application's widgets, leaving out those explicitly hidden,
// so a window that is closed but not yet deleted is not counted. allWidgets promises no order, so
// callers must not take the last element for the newest window.
QList<TimeCoursePlotDlg*> plotWindows()
{
    QList<TimeCoursePlotDlg*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<TimeCoursePlotDlg*>(w); p && !p->testAttribute(Qt::WA_WState_Hidden))
            out << p;
    return out;
}

// Patches A (9 vertices, only vertex 7 inside) and B (3 vertices) on the
// grid, and the file of a mesh time course of T points in which vertex v at
// time t holds 10 v + t; empty when it could not be written.
QString twoPatchesAndTheirMtc(SurfaceMesh& mesh, const QTemporaryDir& dir, int T)
{
    // The two patches share no vertex, but B's column (3, 9, 15) touches A's right edge (2, 8,
    // 14), which matters for the border flags.
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.appendPOI("A", {0, 1, 2, 6, 7, 8, 12, 13, 14});
    store.appendPOI("B", {3, 9, 15});
    MtcHeader h;
    h.NrOfVertices = 36;
    h.NrOfTimePoints = T;
    // The time points of one vertex are stored together. With T = 5, vertex 7 at t = 2 is element
    // 37 and holds 72, so a value read back tells both its vertex and its time.
    std::vector<float> values(size_t(36 * T));
    for (int v = 0; v < 36; ++v)
        for (int t = 0; t < T; ++t)
            values[size_t(v * T + t)] = float(10 * v + t);
    QString why;
    const QString mtc = dir.filePath("run.mtc");
    return writeMtcFile(mtc, h, values.data(), why) ? mtc : QString();
}

}  // namespace

// Runs the patch window's output paths on one known time course: averaged curves in plot windows,
// the coloured borders, the filter by significant vertices, the details text and the per-vertex
// table.
TEST_F(PatchWindowTest, PatchTimeCoursesDetailsAndVertexTable)
{
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    const QString mtc = twoPatchesAndTheirMtc(mesh, dir, 5);
    ASSERT_FALSE(mtc.isEmpty());
    ASSERT_TRUE(view->timeCourses().switchToMTC(mtc, false));   // the file stays on disk

    view->slotPatchOfInterestAnalysisDlg();
    PatchOfInterestDlg* dlg = patchWindow();
    ASSERT_NE(dlg, nullptr);
    PatchWindowHost* host = dlg->m_View;
    ASSERT_NE(host, nullptr);
    // Nothing before the patches were shown (no per-vertex lookup).
    host->showPOITimeCourse(&mesh, 0, true, false);
    EXPECT_TRUE(plotWindows().isEmpty());
    dlg->selectAllPOIs();
    // Showing the patches builds the per-vertex lookup that the time course call needs; the same
    // call made just before this opened no plot.
    dlg->ShowPOIsBtn->click();
    ASSERT_EQ(store.m_VertexPOIIndex.size(), size_t(36));

    MeshTimeCourseService& tc = view->timeCourses();
    // The third argument asks for a new window, the fourth adds a curve to an existing one. With
    // both false the curve in the present window is replaced, or a window is opened when there is
    // none.
    host->showPOITimeCourse(&mesh, 0, false, false);   // no window yet: a new one
    ASSERT_EQ(plotWindows().size(), 1);
    TimeCoursePlotDlg* plot = plotWindows().front();
    ASSERT_EQ(plot->nrOfTimePoints, 5);
    // A's vertex indices add up to 63, and 63 / 9 = 7, so the mean curve is 10 * 7 + t, from 70 to
    // 74. All nine vertices take part, border ones included.
    for (int t = 0; t < 5; ++t)
        EXPECT_FLOAT_EQ(plot->timeCourses[size_t(t)], 70.0f + float(t));   // mean vertex 7
    // The plot refers to its patch by an index into the time course service, not by pointer.
    // Holding the index lets the test see below that a replacement changes this same entry.
    const int first = plot->funcPatchIndices[0];
    FuncPatch* patch = tc.funcPatch(first);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->vertices, (std::vector<int>{0, 1, 2, 6, 7, 8, 12, 13, 14}));
    // Border vertices have a neighbour outside A (in B or in no patch).
    EXPECT_EQ(patch->borderFlags, (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 1, 1}));
    // The border of a shown patch is painted on the mesh in the patch's colour. Vertex 2 adjoins B
    // and gets it; vertex 7 has neighbours in A alone and keeps code 0. The mesh's own edge is no
    // border, so corner vertex 0 is flagged 0 as well.
    EXPECT_EQ(mesh.colorCodes[2], patch->colorCode);
    EXPECT_EQ(mesh.colorCodes[7], 0);

    // Replacing reuses the window's patch; a new window makes another.
    host->showPOITimeCourse(&mesh, 1, false, false);
    EXPECT_EQ(plotWindows().size(), 1);
    EXPECT_EQ(tc.funcPatch(first)->vertices, (std::vector<int>{3, 9, 15}));
    EXPECT_EQ(mesh.colorCodes[2], 0) << "A's border colours restored";
    host->showPOITimeCourse(&mesh, 0, true, false);
    ASSERT_EQ(plotWindows().size(), 2);
    // Picks the second window by comparing pointers, since the widget list comes in no particular
    // order. Later calls that replace a curve write into this newer window.
    TimeCoursePlotDlg* last = plotWindows().front() == plot ? plotWindows().back() : plotWindows().front();
    EXPECT_EQ(tc.nrOfFuncPatches(), 2);

    // Significant vertices only: without maps every vertex counts, with a
    // shown map only those above its threshold; none gives the message.
    store.m_SignificantVerticesOnly = true;
    host->showPOITimeCourse(&mesh, 0, false, false);
    EXPECT_FLOAT_EQ(last->timeCourses[0], 70.0f);
    // Adds one map with values above the threshold at vertices 0, 1 and 2 and zero elsewhere.
    // smpShownMaps lists the maps that take part in the filter, so the map has to be entered there
    // as well.
    appendSurfaceMaps(mesh, newSurfaceMaps(0, 1, false, mesh.nrOfVertices));
    SurfaceMapSet* maps = surfaceMapsOf(mesh);
    ASSERT_NE(maps, nullptr);
    SurfaceMap& map = maps->maps[0];
    map.smpData.assign(36, 0.0f);
    map.smpData[0] = map.smpData[1] = map.smpData[2] = 10.0f;
    map.smpClusterCheck = 0;
    maps->smpShownMaps = {0};
    host->showPOITimeCourse(&mesh, 0, false, false);
    // The mean index of vertices 0, 1 and 2 is 1, hence 10 at t = 0 instead of the 70 of the whole
    // patch.
    EXPECT_FLOAT_EQ(last->timeCourses[0], 10.0f);   // mean of vertices 0, 1, 2
    // B's vertices 3, 9 and 15 hold 0 in the map, so none passes and a message replaces the curve.
    host->showPOITimeCourse(&mesh, 1, false, false);
    EXPECT_TRUE(feedback.hasMessageContaining("INFO - no significant vertex in POI"));
    // The flag lives in the store and would go on filtering, so it is cleared before the remaining
    // steps.
    store.m_SignificantVerticesOnly = false;

    // Details of the selected patches, one window each.
    dlg->selectPOIFromIndex(1);
    dlg->showPOIDetails();
    auto* details = view->findChild<ROIDetailsDlg*>("POIDetailsDlg");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->windowTitle(), " POI Details");
    EXPECT_TRUE(details->ROIDetailsTxEd->toPlainText().contains("DETAILS FOR POI \"B\""));
    EXPECT_TRUE(details->ROIDetailsTxEd->toPlainText().contains("NrOfVertices:     3"));

    // The vertex table reads the same values from the file and from memory.
    QStringList cells[2];
    // The first pass reads the time course from disk, the second switches the same file to memory.
    // Both tables are kept as text and compared cell by cell after the loop.
    for (int memory = 0; memory < 2; ++memory) {
        SCOPED_TRACE(memory);
        if (memory)
            ASSERT_TRUE(view->timeCourses().switchToMTC(mtc, true));
        dlg->createPOIVertexTimeCoursesTable(1, 111);
        auto* table = window->findChild<DataTableDlg*>("DataTableDlg");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->windowTitle(), " Vertex-Level POI Time Course Data Table [POI: B, MTC: run.mtc]");
        QTableWidget* w = table->TableWdg;
        // There is a column for each vertex of B. Of the 12 rows the last 5 are time points, so
        // seven rows of vertex details, starting with the ID, come before "t 1".
        ASSERT_EQ(w->rowCount(), 12);
        ASSERT_EQ(w->columnCount(), 3);
        EXPECT_EQ(w->verticalHeaderItem(0)->text(), "ID");
        EXPECT_EQ(w->verticalHeaderItem(11)->text(), "t 5");
        EXPECT_EQ(w->item(0, 1)->text(), "9");
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 3; ++c)
                cells[memory] << w->item(r, c)->text();
        // Last time point of vertex 15: 10 * 15 + 4 = 154.
        EXPECT_EQ(w->item(11, 2)->text(), "154");
        // Deleted at once because findChild looks the table up by object name, and in the second
        // pass it could otherwise return the first pass's table.
        delete table;
    }
    EXPECT_EQ(cells[0], cells[1]);
    // Patch index -1 stands for no selection and gives a message instead of a table.
    dlg->createPOIVertexTimeCoursesTable(-1, 0);
    EXPECT_TRUE(feedback.hasMessageContaining("INFO - You must select a POI before running this function!"));
}

// Goes the other way, from a plot window back to the store: the vertices behind a plotted curve
// become a new patch without any painting.
TEST_F(PatchWindowTest, TimeCourseWindowPatchesBecomeAPatchOfInterest)
{
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    const QString mtc = twoPatchesAndTheirMtc(mesh, dir, 4);
    ASSERT_FALSE(mtc.isEmpty());
    ASSERT_TRUE(view->timeCourses().switchToMTC(mtc, true));
    view->slotPatchOfInterestAnalysisDlg();
    PatchOfInterestDlg* dlg = patchWindow();
    ASSERT_NE(dlg, nullptr);
    dlg->selectAllPOIs();
    dlg->ShowPOIsBtn->click();
    dlg->m_View->showPOITimeCourse(&mesh, 1, true, false);
    dlg->m_View->showPOITimeCourse(&mesh, 0, false, true);   // a second curve in the same window
    ASSERT_EQ(plotWindows().size(), 1);
    TimeCoursePlotDlg* plot = plotWindows().front();
    ASSERT_EQ(plot->nrOfCurves, 2);
    // An arbitrary entry, set so that a change would be noticed. Defining a patch from painted
    // vertices moves on to the next entry; defining one from a curve must not.
    view->editState().paintColorIndex = 5;

    struct Case {
        bool average;
        int shown;   // "Nr.:"
        std::vector<std::int32_t> vertices;
    };
    // Both cases show curve 1, which is B. Without averaging the new patch gets B's vertices; with
    // averaging it gets those of both curves joined in curve order, so B's three come before A's
    // nine.
    const Case cases[] = {{false, 1, {3, 9, 15}}, {true, 1, {3, 9, 15, 0, 1, 2, 6, 7, 8, 12, 13, 14}}};
    int expected = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.average);
        plot->m_AverageTCs->setChecked(c.average);
        plot->m_CurrentTC->setValue(c.shown);
        const ModalCheck define = whenModalShows([](QWidget* w) {
            auto* d = qobject_cast<DefinePOIDlg*>(w);
            ASSERT_NE(d, nullptr);
            // The vertices come from the curve, so there is no paint entry to choose: the box
            // shows -1 and is disabled, as is the option to reset the marked colours.
            EXPECT_EQ(d->m_PaintIndexSpinBox->value(), -1);
            EXPECT_FALSE(d->m_PaintIndexSpinBox->isEnabled());
            EXPECT_FALSE(d->m_ResetMeshColorMarkedRegion->isEnabled());
            d->accept();
        });
        plot->slotDefinePOI();
        ASSERT_TRUE(define.ran());
        // The counter is raised inside the check, from 2 to 3 and then to 4. The new patch is
        // therefore at expected - 1, and its default name carries the new count, "POI 3" and then
        // "POI 4".
        ASSERT_EQ(store.m_NrOfPOIs, ++expected);
        EXPECT_EQ(store.verticesOf(expected - 1), c.vertices);
        EXPECT_EQ(store.m_POINames.back(), QStringLiteral("POI %1").arg(expected));
    }
    EXPECT_EQ(view->editState().paintColorIndex, 5) << "the paint entry stays";
}

// Patch names are split at the underscore into subject and area, and each chosen area becomes one
// map holding the percentage of subjects whose patch covers a vertex.
TEST_F(PatchWindowTest, ProbabilityMapsOfChosenAreasAreAddedAndShown)
{
    SurfaceMesh& mesh = *view->scene().current();
    appendSurfaceMaps(mesh, newSurfaceMaps(0, 1, false, mesh.nrOfVertices));   // a map before
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    // Two subjects with two areas each. The V1 patches overlap at vertices 1 and 2, the MT patches
    // not at all.
    store.appendPOI("S1_V1", {0, 1, 2});
    store.appendPOI("S1_MT", {20});
    store.appendPOI("S2_V1", {1, 2, 3});
    store.appendPOI("S2_MT", {21});
    POIProbabilityMapCreationDlg dlg(window);
    dlg.m_View = view;
    dlg.m_MeshIndex = view->currentMeshIndex();
    dlg.FirstSubjThenAreaOp->setChecked(true);
    dlg.fillPOITable();
    ASSERT_EQ(dlg.PurePOIsLsWdg->count(), 2);
    EXPECT_EQ(dlg.PurePOIsLsWdg->item(0)->text(), "V1");
    // Reversing the order reads the part after the underscore as the subject, so the list now
    // offers S1 and S2. The choice is written to the store, and the list is refilled by the click
    // alone.
    dlg.FirstAreaThenSubjOp->click();
    EXPECT_EQ(dlg.PurePOIsLsWdg->item(1)->text(), "S2");
    EXPECT_FALSE(store.m_SubjectIDFirst);
    dlg.FirstSubjThenAreaOp->click();

    dlg.GoBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("INFO - You must select at least one POI to calculate probability map!"));
    EXPECT_EQ(nrOfSurfaceMaps(mesh), 1);
    // Both areas, MT's row chosen first: maps in row order after the old one.
    dlg.PurePOIsLsWdg->item(1)->setSelected(true);
    dlg.PurePOIsLsWdg->item(0)->setSelected(true);
    dlg.GoBtn->click();
    const SurfaceMapSet* maps = surfaceMapsOf(mesh);
    ASSERT_EQ(maps->smpNrOfMaps(), 3);
    EXPECT_EQ(maps->maps[1].smpMapName, "ProbMap for POI: V1");
    EXPECT_EQ(maps->maps[2].smpMapName, "ProbMap for POI: MT");
    EXPECT_EQ(maps->maps[1].smpType, kSmpTypeProbability);
    EXPECT_EQ(maps->maps[1].smpDF1, 2);
    EXPECT_FLOAT_EQ(maps->maps[1].smpThreshMin, 0.1f);
    // Vertex 1 belongs to V1 in both subjects, which gives 100; vertex 3 belongs to it in S2
    // alone, which gives 50.
    EXPECT_FLOAT_EQ(maps->maps[1].smpData[1], 100.0f);
    EXPECT_FLOAT_EQ(maps->maps[1].smpData[3], 50.0f);
    // The new maps, at indices 1 and 2, become the shown ones; the map that was there before stays
    // in the set but is no longer shown.
    EXPECT_EQ(maps->smpShownMaps, (std::vector<int>{1, 2}));
    // The two V1 patches together cover vertices 0 to 3, hence the extent of 4. Two of these four
    // are shared, 2 / 4 = 0.5, and the mean share of subjects is (0.5 + 1 + 1 + 0.5) / 4 = 0.75.
    EXPECT_TRUE(feedback.logLines.join('\n').contains("POI \"V1\": extent: 4, mean overlap: 0.5, mean subjects: 0.75"));
    // Rejected is also the initial result of a QDialog, so this shows that the button computed the
    // maps without accepting the dialog.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // A name without "_": the message and an empty list.
    store.appendPOI("loose", {5});
    dlg.fillPOITable();
    EXPECT_EQ(dlg.PurePOIsLsWdg->count(), 0);
    EXPECT_TRUE(feedback.hasMessageContaining("Subject ID's and area names must be separated"));
}

// Eight patches against six palette entries make the index assignment wrap round, which the table,
// the saved file and the applied colours then have to agree on.
TEST_F(PatchWindowTest, PaletteFilledSavedLoadedAndApplied)
{
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    for (int i = 0; i < 8; ++i)
        store.appendPOI(QStringLiteral("P%1").arg(i), {i});
    view->slotPatchOfInterestAnalysisDlg();
    PatchOfInterestDlg* window3 = patchWindow();
    ASSERT_NE(window3, nullptr);
    POIsColorPaletteDlg dlg(window);
    dlg.m_View = window3->m_View;
    dlg.fillPOIsColorsTable();
    ASSERT_EQ(dlg.POIsColorsTbl->rowCount(), 8);
    QStringList indices;
    for (int r = 0; r < 8; ++r)
        indices << dlg.POIsColorsTbl->item(r, 4)->text();
    // Column 4 holds one-based palette indices assigned in turn: row r gets r % 6 + 1, so rows 6
    // and 7 start again at 1 and 2.
    EXPECT_EQ(indices, (QStringList{"1", "2", "3", "4", "5", "6", "1", "2"}));
    EXPECT_EQ(dlg.PaletteColorsTbl->rowCount(), 6);

    // Saved right after filling: six black entries and eight mappings.
    const QString file = dir.filePath("eight");
    // The answer to the file question has no extension; the saved file is then found under the
    // name with ".ppl" added.
    feedback.fileAnswers = {file};
    dlg.SavePaletteBtn->click();
    QFile saved(file + ".ppl");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(saved.readAll());
    EXPECT_TRUE(text.startsWith("\nFileVersion:           1\n\nNrOfPaletteEntries:    6\n0 0 0\n"));
    EXPECT_TRUE(text.endsWith("NrOfPOIIndexMappings:  8\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 1\n8 2\n"));

    // Loading changes the tables only; "Set Palette Colors" colours every patch.
    dlg.PaletteColorsTbl->item(0, 0)->setText("200");
    // Changes one cell in each table so that loading has something to undo. Both must come back to
    // the saved values, 0 and 1.
    dlg.POIsColorsTbl->item(0, 4)->setText("2");
    feedback.fileAnswers = {file + ".ppl"};
    dlg.LoadPaletteBtn->click();
    EXPECT_EQ(dlg.PaletteColorsTbl->item(0, 0)->text(), "0");
    EXPECT_EQ(dlg.POIsColorsTbl->item(0, 4)->text(), "1");
    // Row 0 column 0 is the red of the first entry, row 1 column 1 the green of the second. The
    // two odd values can then be recognised in the store's colour arrays.
    dlg.PaletteColorsTbl->item(0, 0)->setText("250");
    dlg.PaletteColorsTbl->item(1, 1)->setText("120");
    const std::uint8_t before = store.m_ColorR[0];
    // An index that is not a number stops the whole operation: the message names the row counted
    // from one, and patch 0, which stands before the bad row, keeps its colour as well.
    dlg.POIsColorsTbl->item(3, 4)->setText("x");
    dlg.SetPaletteColorsBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("row 4"));
    EXPECT_EQ(store.m_ColorR[0], before);
    dlg.POIsColorsTbl->item(3, 4)->setText("4");
    // Switched on beforehand because applying the palette is expected to turn the text labels off.
    view->scene().render.showTextLabels = true;
    dlg.SetPaletteColorsBtn->click();
    EXPECT_EQ(store.m_ColorR[0], 250);
    EXPECT_EQ(store.m_ColorG[1], 120);
    // Patch 6 has palette index 1 after the wrap, so it shares the red of 250 with patch 0.
    EXPECT_EQ(store.m_ColorR[6], 250);
    EXPECT_FALSE(view->scene().render.showTextLabels);
    EXPECT_EQ(window3->selectedPOIRows(), std::vector<bool>(8, true));

    // A file saved for eight patches gives a seven-patch mesh its palette only.
    store.removePOI(7);
    POIsColorPaletteDlg seven(window);
    seven.m_View = window3->m_View;
    seven.fillPOIsColorsTable();
    // A value that differs from the file's 1 for this row. It must survive the load, as the eight
    // mappings in the file do not fit seven patches.
    seven.POIsColorsTbl->item(0, 4)->setText("5");
    feedback.fileAnswers = {file + ".ppl"};
    seven.LoadPaletteBtn->click();
    EXPECT_EQ(seven.POIsColorsTbl->item(0, 4)->text(), "5");
    EXPECT_EQ(seven.PaletteColorsTbl->rowCount(), 6);
}

// Follows marked regions out of the mesh and back: to region files, to map information files, into
// an existing patch and into the volume's marks. Later steps build on the codes and paint entries
// left by earlier ones.
TEST_F(PatchWindowTest, MarkedRegionFilesPatchVerticesAndColorsIntoTheVolume)
{
    SurfaceMesh& mesh = *view->scene().current();
    mesh.colorCodes.assign(36, 0);
    // Paints with the odd code of entry 3 (10000 + 2 * 3 + 1), so that the round trip through the
    // file shows what becomes of the odd variant.
    for (int v : {3, 4, 5})
        mesh.colorCodes[size_t(v)] = 10007;   // entry 3, concave
    view->editState().paintColorIndex = 3;
    view->scene().paint.setBasic(3, 250, 10, 0);
    // Saved: all concave vertices; loaded back: the basic code.
    const QString file = dir.filePath("three");
    feedback.fileAnswers = {file};
    view->slotSaveMarkedRegion();
    SrgRegion saved;
    QFile f(file + ".srg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString why;
    ASSERT_TRUE(parseSrgText(f.readAll(), saved, why)) << why.toStdString();
    EXPECT_EQ(saved.vertices, (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(saved.convex, (std::array<int, 3>{250, 10, 0}));
    // Clears the codes and blackens entry 3, so whatever is found after loading must have come
    // from the file.
    mesh.colorCodes.assign(36, 0);
    view->scene().paint.setBasic(3, 0, 0, 0);

    // A short-form file of entry 9 after it: colours of entry 9 stay, the entry is the last file's.
    QFile shortForm(dir.filePath("short.srg"));
    ASSERT_TRUE(shortForm.open(QIODevice::WriteOnly));
    // This form gives the entry number and the vertices but no colours. Index 99 lies beyond the
    // mesh's last vertex, 35.
    shortForm.write("RegionColorIndex: 9\nNrOfVertices: 3\n20\n21\n99\n");
    shortForm.close();
    const Rgb nine = view->scene().paint.basic[9];
    view->editState().paintColorIndex = 0;
    // Several chosen files arrive as one answer joined by line breaks. The missing file stands
    // between two readable ones, which shows that it does not stop the load.
    feedback.fileAnswers = {QStringList{file + ".srg", dir.filePath("missing.srg"), dir.filePath("short.srg")}.join('\n')};
    view->slotLoadMarkedRegion();
    // The region was saved from code 10007 and returns as the even code 10006. Entry 9 likewise
    // gives 10000 + 2 * 9 = 10018.
    EXPECT_EQ(mesh.colorCodes[4], 10006);
    EXPECT_EQ(mesh.colorCodes[20], 10018);
    EXPECT_EQ(view->editState().paintColorIndex, 9);
    // Paint colours are kept as fractions of one, so the 250 from the file is compared as 250 /
    // 255.
    EXPECT_EQ(view->scene().paint.basic[3].r, 250.0f / 255.0f);
    EXPECT_EQ(view->scene().paint.basic[9].r, nine.r);

    // "Save SMP Infos" of the same region, with a typed name.
    mesh.colorCodes[3] = 10006;
    view->editState().paintColorIndex = 3;
    feedback.fileAnswers = {dir.filePath("info")};
    feedback.inputAnswers = {QVariant(QStringLiteral("Area 3"))};
    view->slotSaveSMPInfosOfMarkedRegion();
    QFile smr(dir.filePath("info.smr"));
    ASSERT_TRUE(smr.open(QIODevice::ReadOnly));
    const QString smrText = QString::fromLatin1(smr.readAll());
    EXPECT_TRUE(smrText.startsWith("\n\n\n\"Area 3\"\n\nRegionColorIndex: 3\n")) << smrText.toStdString();
    EXPECT_TRUE(smrText.contains("NrOfVertices:     3\n")) << smrText.toStdString();

    // "Use bgnd color" (entry -1) saves nothing.
    view->editState().paintColorIndex = -1;
    // The file answer is queued even though nothing should be saved, so a file would appear if the
    // slot went on to write one.
    feedback.fileAnswers = {dir.filePath("none.srg")};
    view->slotSaveMarkedRegion();
    EXPECT_FALSE(QFile::exists(dir.filePath("none.srg")));
    feedback.fileAnswers = {dir.filePath("none.smr")};
    view->slotSaveSMPInfosOfMarkedRegion();
    EXPECT_FALSE(QFile::exists(dir.filePath("none.smr")));

    // A patch takes over its marked region; no marked vertex keeps it.
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.appendPOI("a", {0});
    store.appendPOI("b", {1, 2});
    mesh.colorCodes[30] = 10002;   // entry 1
    mesh.colorCodes[31] = 10003;
    // Patch 1 is given the vertices painted with entry 1, codes 10002 and 10003, in place of its
    // old 1 and 2. The call for patch 0 looks for entry 0, finds no vertex and leaves the patch as
    // it was; the current paint entry ends at 0.
    view->setPOIVertices(1);
    EXPECT_EQ(store.verticesOf(1), (std::vector<std::int32_t>{30, 31}));
    view->setPOIVertices(0);
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR: No vertices marked with POIs current paint color index \"0\"!"));
    EXPECT_EQ(store.verticesOf(0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(view->editState().paintColorIndex, 0);

    // "Colors -> VMR": the painted triangles' entries in the document's marks.
    MeshTransformationsDlg transformations(view->scene(), doc, window);
    ASSERT_TRUE(transformations.ProjectMarkedRegionsIntoVMRBtn->isEnabled());
    transformations.ProjectMarkedRegionsIntoVMRBtn->click();
    ASSERT_EQ(doc->voiOverlay.size(), size_t(kX * kY * kZ));
    EXPECT_TRUE(doc->showVOIOverlay);
    const auto at = [](int x, int y, int z) { return size_t(x) + size_t(kX) * (size_t(y) + size_t(kY) * size_t(z)); };
    // Vertex 4 (x 16, y 6) carries entry 3 and starts triangles 8 and 9.
    EXPECT_EQ(doc->voiOverlay[at(16, 6, 10)], 3);
    // This voxel is vertex 30, which was painted above and still stays unmarked. It lies in the
    // top row, and triangles start at vertices of the five rows below, so no triangle takes its
    // entry.
    EXPECT_EQ(doc->voiOverlay[at(8, 16, 10)], 255);
}

// ---- Patch GLM and ANCOVA tables through "Options..." ----

namespace {

// Three subjects, one run of 30 time points each over 36 vertices; the
// patch means fitted by numpy: per subject (constant, A + constant, B + constant).
const char* kGroupWriter = R"PY(
import os, struct, sys
import numpy as np
d = sys.argv[1]
V, T, S = 36, 30, 3
patch = [7, 8, 13, 14]
t = np.arange(T)
A = (((t % 12) >= 3) & ((t % 12) < 6)).astype(float)
B = ((t % 12) >= 9).astype(float)
rng = np.random.default_rng(5)
mdm = "FileVersion: 3\nTypeOfFunctionalData: MTC\n\nRFX-GLM: 1\n\nPSCTransformation: 0\nzTransformation: 0\n"
mdm += "SeparatePredictors: 2\n\nNrOfStudies: %d\n" % S
for s in range(S):
    data = rng.normal(100, 5, (V, T)) + (20 + 7 * s) * A + (5 - 4 * s) * B + 10 * s
    data = data.astype('<f4')
    head = struct.pack('<3i', 1, V, T) + b'run.vtc\0' + b'run.prt\0' + struct.pack('<i3f2iB', 5, 2000, 2.5, 1.25, 0, 0, 1)
    mtc = os.path.join(d, "S%d_run.mtc" % (s + 1))
    open(mtc, 'wb').write(head + data.tobytes())
    sdm = os.path.join(d, "S%d_run.sdm" % (s + 1))
    text = "FileVersion: 1\n\nNrOfPredictors: 3\nNrOfDataPoints: %d\nIncludesConstant: 1\n" % T
    text += "FirstConfoundPredictor: 3\n\n255 0 0   0 255 0   200 200 200\n\"A\" \"B\" \"Constant\"\n"
    for k in range(T):
        text += "%10.6f %10.6f %10.6f\n" % (A[k], B[k], 1.0)
    open(sdm, 'w').write(text)
    mdm += '"" "%s" "%s"\n' % (mtc, sdm)
    y = data[patch].astype(float).mean(axis=0)
    b = np.linalg.lstsq(np.column_stack([A, B, np.ones(T)]), y, rcond=None)[0]
    print(b[2], b[0] + b[2], b[1] + b[2])
open(os.path.join(d, "Group.mdm"), 'w').write(mdm)
)PY";

// Makes `folder` the current one for the test (the tables land there).
struct FolderGuard {
    // The current folder belongs to the whole process. The old path is stored in the initialiser,
    // before the change, and the destructor puts it back even when a failed ASSERT leaves the test
    // early.
    explicit FolderGuard(const QString& folder) : saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~FolderGuard() { QDir::setCurrent(saved); }
    QString saved;
};

}  // namespace

// Compares the extracted table with numpy's independent fit of the same patch means, then checks
// that the document still has its own design and contrasts.
TEST_F(PatchWindowTest, AncovaTableOfAPatchFromThePerSubjectFit)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const FolderGuard folder(dir.path());
    // The script does two jobs: it writes the three time courses, their designs and Group.mdm into
    // the folder, and prints one line of three expected values for each subject.
    const std::vector<std::vector<double>> rows = referenceLines(QString::fromLatin1(kGroupWriter), {dir.path()});
    ASSERT_EQ(rows.size(), 3u);
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.m_Mesh = &mesh;
    // The same four vertices that the script averages. They have to be changed together, or the
    // fits would describe different data.
    ASSERT_TRUE(store.appendPOI("S1_V1", {7, 8, 13, 14}));
    ASSERT_TRUE(store.appendPOI("S1_far", {30, 35}));
    view->slotPatchOfInterestAnalysisDlg();
    PatchOfInterestDlg* patchWindow = qobject_cast<PatchOfInterestDlg*>(window->followedDialog(FollowedDialog::PatchOfInterest));
    ASSERT_NE(patchWindow, nullptr);

    // The document's own design and contrasts before the options.
    doc->contrastNames = {"own"};
    // Marker values unlike anything in the group file. If the options dialog left its own design
    // or contrasts in the document, the comparisons at the end would show it.
    doc->contrastValues = {1, -1};
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 2;
    doc->StudyNames = {"own.vtc"};
    doc->mdmSeparatePredictors = 0;

    const QString mdm = dir.filePath("Group.mdm");
    bool ancovaShown = false;
    const ModalCheck shown = whenModalShows([mdm, &ancovaShown](QWidget* w) {
        auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->setDesignMatrixFile(mdm, true);
        // The option follows the loaded file, whose SeparatePredictors is 2; the test does not set
        // it.
        EXPECT_TRUE(d->SepPredsForEachSubjectOp->isChecked());
        EXPECT_EQ(d->MDMorSMPFileForANCOVAEd->text(), mdm);
        // The ANCOVA dialog opens modally on the last table at the end.
        const ModalCheck ancova = whenModalShows([](QWidget* a) {
            EXPECT_EQ(a->objectName(), "POI ANCOVADlg");
            qobject_cast<QDialog*>(a)->reject();
        });
        // This click returns after the nested ANCOVA dialog has been rejected. The outcome is
        // copied to a variable of the test because the inner check lives only inside this handler.
        d->ExtractValuesForANCOVABtn->click();
        ancovaShown = ancova.ran();
    });
    patchWindow->OptionsBtn->click();
    EXPECT_TRUE(shown.ran());
    EXPECT_TRUE(ancovaShown);

    // The table lands in the current folder, and its name joins the patch's name and the base name
    // of the design file.
    QFile atd(dir.filePath("POI-S1_V1_Group.atd"));
    ASSERT_TRUE(atd.open(QIODevice::ReadOnly)) << feedback.lastMessageText().toStdString();
    const QStringList lines = QString::fromLatin1(atd.readAll()).split('\n');
    int found = 0;
    for (const QString& line : lines) {
        if (!line.startsWith("\"Subject S"))
            continue;
        // The text before the subject number, a quote, "Subject", a space and "S", is 10
        // characters long, so the digit is at position 10; one is subtracted to index the
        // reference rows.
        const int s = line.mid(10, 1).toInt() - 1;
        // Cuts behind the closing quote, searching from position 1 to pass the opening one, which
        // leaves the three numbers separated by blanks.
        const QStringList cells = line.mid(line.indexOf('"', 1) + 1).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(cells.size(), 3) << line.toStdString();
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cells[c].toDouble(), rows[size_t(s)][size_t(c)], 1e-3 * std::abs(rows[size_t(s)][size_t(c)]))
                << line.toStdString();   // "%g": six significant digits
        ++found;
    }
    // Without this count a table with no subject lines would pass, since the loop would have
    // compared nothing.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(doc->contrastNames, QStringList{"own"});
    EXPECT_EQ(doc->contrastValues, (std::vector<int>{1, -1}));
    EXPECT_EQ(doc->nrOfContrasts, 1);
    EXPECT_EQ(doc->StudyNames, QStringList{"own.vtc"});
    EXPECT_EQ(doc->mdmSeparatePredictors, 0);
}

// Uses the same group files for a regression of one patch. The nested dialog must receive the
// right patch, and the report must carry that patch's name.
TEST_F(PatchWindowTest, PatchGlmOnAnMdmReportsUnderThePatchsName)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const FolderGuard folder(dir.path());
    ASSERT_EQ(referenceLines(QString::fromLatin1(kGroupWriter), {dir.path()}).size(), 3u);
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.m_Mesh = &mesh;
    // Placed first so that the patch under study has index 1; a dialog that fell back to index 0
    // would then be noticed.
    ASSERT_TRUE(store.appendPOI("S1_far", {30, 35}));
    ASSERT_TRUE(store.appendPOI("S1_V1", {7, 8, 13, 14}));
    view->slotPatchOfInterestAnalysisDlg();
    auto* patchWindow = qobject_cast<PatchOfInterestDlg*>(window->followedDialog(FollowedDialog::PatchOfInterest));
    ASSERT_NE(patchWindow, nullptr);
    doc->contrastNames = {"own"};
    doc->contrastValues = {1};
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 1;

    const QString mdm = dir.filePath("Group.mdm");
    bool fitted = false;
    const ModalCheck shown = whenModalShows([mdm, &fitted](QWidget* w) {
        auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->setDesignMatrixFile(mdm, true);
        // Loading the file switched separate predictors on, so this click switches them off, and
        // the nested dialog is expected to show the same state.
        d->SepPredsForEachSubjectOp->click();   // a fixed-effects fit over the three runs
        d->POIForGLMLsWdg->setCurrentRow(1);
        const ModalCheck glm = whenModalShows([&fitted](QWidget* g) {
            auto* roi = qobject_cast<ROIGLMDlg*>(g);
            ASSERT_NE(roi, nullptr);
            EXPECT_EQ(roi->objectName(), "POIGLMDlg");
            EXPECT_EQ(roi->dataType, 3);
            EXPECT_EQ(roi->voiIndex, 1);
            EXPECT_TRUE(roi->m_OutputGLMGraphs->isChecked());
            EXPECT_FALSE(roi->m_SepPredsForEachSubject->isChecked());
            roi->m_OutputGLMGraphs->setChecked(false);
            roi->FitGLMBtn->click();
            ASSERT_FALSE(roi->lastReport.isNull());
            bool titled = false;   // the report file written for the window
            // The report is recognised by its title, so its file name need not be known. The
            // current folder is the temporary one, which keeps reports of other runs out of the
            // search.
            for (const QFileInfo& f : QDir(QDir::currentPath()).entryInfoList({"*.html", "*.htm"}, QDir::Files)) {
                QFile html(f.filePath());
                titled |= html.open(QIODevice::ReadOnly) && html.readAll().contains("POI S1_V1 - GLM Results");
            }
            EXPECT_TRUE(titled);
            // The design has the two conditions A and B besides the constant, so a completed fit
            // yields at least two coefficients.
            fitted = roi->lastResult.ols.b.size() >= 2;
            // A dialog that is still open would keep the click on POIGLMBtn below from returning.
            if (roi->isVisible())
                roi->reject();
        });
        d->POIGLMBtn->click();
        EXPECT_TRUE(glm.ran());
    });
    patchWindow->OptionsBtn->click();
    EXPECT_TRUE(shown.ran());
    EXPECT_TRUE(fitted);
    EXPECT_EQ(doc->contrastNames, QStringList{"own"});
    EXPECT_EQ(doc->nrOfContrasts, 1);
}

// The 3D window closes while the patch GLM runs from the options (as a
// script closes it): the GLM dialog, the options and the patch window go.
TEST_F(PatchWindowTest, ThePatchGlmClosesWithItsView)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const FolderGuard folder(dir.path());
    ASSERT_EQ(referenceLines(QString::fromLatin1(kGroupWriter), {dir.path()}).size(), 3u);
    SurfaceMesh& mesh = *view->scene().current();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    store.m_Mesh = &mesh;
    ASSERT_TRUE(store.appendPOI("S1_V1", {7, 8, 13, 14}));
    view->slotPatchOfInterestAnalysisDlg();
    // Guarded pointers become null when their widget is deleted, so the test can ask about these
    // windows after the view is gone without touching freed objects.
    const QPointer<PatchOfInterestDlg> patches = patchWindow();
    ASSERT_FALSE(patches.isNull());
    doc->contrastNames = {"own"};
    doc->contrastValues = {1};
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 1;

    const QString mdm = dir.filePath("Group.mdm");
    QPointer<QWidget> options, glm;
    // Starts as true so that the final check fails if the inner handler is never reached.
    bool glmOpenAfterClose = true;
    const ModalCheck shown = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<PatchOfInterestOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        options = d;
        d->setDesignMatrixFile(mdm, true);
        const ModalCheck fit = whenModalShows([&](QWidget* g) {
            EXPECT_EQ(g->objectName(), "POIGLMDlg");
            glm = g;
            // Destroys the 3D window while two modal loops, the options and the GLM dialog, are
            // still running on top of it. The pointers are cleared straight after so that TearDown
            // leaves the view alone.
            window->destroyChildWindow(window3D);
            view = nullptr;
            window3D = nullptr;
            glmOpenAfterClose = glm && glm->isVisible();
            // If the dialog survived the close, it is rejected by hand: the modal loop then ends
            // and the test reports a failure instead of hanging.
            if (glmOpenAfterClose)
                qobject_cast<QDialog*>(g)->reject();
        });
        // When this click returns the options dialog may already be gone, so nothing after it uses
        // d.
        d->POIGLMBtn->click();
        EXPECT_TRUE(fit.ran());
    });
    patches->OptionsBtn->click();
    ASSERT_TRUE(shown.ran());
    EXPECT_FALSE(glmOpenAfterClose) << "the patch GLM stayed open without its view";
    EXPECT_TRUE(glm.isNull());
    EXPECT_TRUE(options.isNull());
    // The patch window goes once its own dialogs returned; until then it is
    // hidden. The closed 3D window waited for those dialogs and goes from the
    // event loop; then the patch window holds nothing of the view.
    EXPECT_TRUE(patches.isNull() || !patches->isVisible());
    // Keeps the event loop running for up to two seconds and stops as soon as the patch window is
    // deleted or has let go of the view.
    EXPECT_TRUE(QTest::qWaitFor([&patches] { return patches.isNull() || !patches->m_View; }, 2000));
    EXPECT_TRUE(patches.isNull() || (!patches->isVisible() && !patches->m_View && !patches->m_Mesh));
}

// The view's meshes leave: the plot windows let the mesh go and the patch
// window closes, before the slot is emptied (the scene replaced) or freed
// (the 3D window closed).
TEST_F(PatchWindowTest, PlotAndPatchWindowsLetTheLeavingMeshGo)
{
    // The order matters: replacing the scene leaves the view usable for the second round, while
    // closing the window ends it.
    for (const bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "scene replaced");
        // The first round removes the meshes, so the second one needs a new grid; its patches are
        // then created again on that mesh.
        if (!view->scene().current())
            view->scene().placeBuiltMesh(flatGrid(), false);
        SurfaceMesh& mesh = *view->scene().current();
        const QString mtc = twoPatchesAndTheirMtc(mesh, dir, 4);
        ASSERT_FALSE(mtc.isEmpty());
        ASSERT_TRUE(view->timeCourses().switchToMTC(mtc, true));
        view->slotPatchOfInterestAnalysisDlg();
        QPointer<PatchOfInterestDlg> dlg = patchWindow();
        ASSERT_TRUE(dlg);
        ASSERT_EQ(dlg->m_Mesh, &mesh);
        dlg->selectAllPOIs();
        dlg->ShowPOIsBtn->click();
        dlg->m_View->showPOITimeCourse(&mesh, 0, true, false);
        ASSERT_EQ(plotWindows().size(), 1);
        QPointer<TimeCoursePlotDlg> plot = plotWindows().front();
        ASSERT_EQ(plot->mesh, &mesh);
        int notices = 0, lastIndex = 0;
        QObject listener;
        // The listener is the connection's context object and local to the round, so the
        // connection ends with it and each round counts its own notices.
        QObject::connect(view, &CXZNOpenGLView::meshGoingAway, &listener, [&](int index) {
            ++notices;
            lastIndex = index;
            EXPECT_GT(view->scene().meshCount, 0) << "sent while the meshes are there";
        });
        if (closeWindow) {
            // From here on the reference to the mesh must not be used, since the mesh is freed
            // together with the view.
            window->destroyChildWindow(window3D);
            QApplication::processEvents();
            view = nullptr;
            window3D = nullptr;
            EXPECT_FALSE(plot);   // the view's plot windows go with it
        } else {
            deleteAllMeshesAsked(view->scene());
            // At this moment the plot window still exists but is hidden and cut off from the mesh:
            // null pointer, patch index -1. It is deleted later, when the deferred deletions are
            // delivered.
            ASSERT_TRUE(plot);
            EXPECT_EQ(plot->mesh, nullptr);
            EXPECT_EQ(plot->funcPatchIndices[0], -1);
            EXPECT_FALSE(plot->isVisible()) << "the leaving mesh's curve stays on screen";
        }
        // One notice covers the removal of all meshes, with index -1 in place of a single mesh's
        // index.
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(lastIndex, -1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dlg) << "the patch window goes with the meshes";
        EXPECT_FALSE(plot) << "the plot window goes with its mesh";
    }
}
