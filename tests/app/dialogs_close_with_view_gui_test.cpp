// The modal dialogs of a 3D window end with it: a window that closes while
// one is open (a script, a plug-in or a logout can close it) takes the
// dialog along, and nothing the window held is read afterwards. The same
// holds for the dialogs of a 2D document's window.
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/vmr_file.h"
#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_data.h"
#include "plots/time_course_plot_dlg.h"
#include "surface/maps/dialogs/surface_map_options_dlg.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/patches/dialogs/opengl_view_patches.h"
#include "surface/patches/dialogs/patch_of_interest_dlg.h"
#include "surface/patches/dialogs/patch_of_interest_options_dlg.h"
#include "surface/patches/mesh_patches.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// SetUp opens a small volume that stays open for the whole test. Each test then opens a dialog on
// another window and closes that window from inside the dialog's own event loop. A modal call
// returns only when its dialog has ended, so the callback given to whenModalShows() has to be in
// place before the call.
class DialogsCloseWithViewTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        // Goes first, because the main window and the directory used below belong to the base
        // fixture.
        MainWindowSuite::SetUp();
        VmrFileRecord vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = 32;
        // The voxel count has to agree with the three dimensions: 32 * 32 * 32 = 32768 values,
        // each of them 100.
        vmr.voxels.assign(size_t(32 * 32 * 32), 100);
        QString why;
        const QString file = dir.filePath(QStringLiteral("anat.vmr"));
        ASSERT_TRUE(writeVmrFile(file, vmr, why)) << why.toStdString();
        ASSERT_TRUE(window->openFile(file, false));
        // Kept because sphereWindow() and expectVolumeDialogStillOpens() activate this window
        // again; the cases close other windows and leave this one alone.
        volume = window->workspaceZN()->activeChildWindow();
        ASSERT_NE(volume, nullptr);
        // colorChooser() hands out a reference to a shared function, so a replacement outlasts the
        // test unless TearDown puts the saved one back.
        savedChooser = colorChooser();
        // A default QColor is invalid, which is also what Qt's colour dialog returns when it is
        // cancelled.
        colorChooser() = [](QWidget*, const QColor&) { return QColor(); };   // no colour dialog
    }
    void TearDown() override
    {
        colorChooser() = savedChooser;
        MainWindowSuite::TearDown();
    }

    // A 3D window of the volume with a sphere, made through Create Mesh.
    MDIWindowOpenGL* sphereWindow()
    {
        // The workspace activates sub-windows, and the volume is the widget inside one, hence the
        // parent. Activation is needed each time, as another window may have become active since.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(volume->parentWidget()));
        QApplication::processEvents();
        // Armed before slotCreateMeshDelayed(), which runs the dialog: the click on its button is
        // what lets that call come back.
        const ModalCheck dialog =
            whenModalShows([](QWidget* w) { qobject_cast<CreateMeshDlg*>(w)->m_CreateMeshBtn->click(); });
        window->slotCreateMeshDelayed();
        EXPECT_TRUE(dialog.ran());
        // The first 3D window found is the new one as long as earlier ones are gone, which the
        // loop over the cases waits for before it starts the next. Callers check for null.
        for (QWidget* w : window->workspaceZN()->childWindows())
            if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w))
                return scene;
        return nullptr;
    }

    // The patch window of the view, on two subject-named patches of its mesh
    // (and a subject's map), all of them selected.
    static PatchOfInterestDlg& patchWindowOf(CXZNOpenGLView& v)
    {
        // Needs a current mesh; the test asserts that there is one before it runs a case.
        SurfaceMesh& mesh = *v.scene().current();
        MeshPatchesOfInterest& store = ensurePatches(mesh);
        // The part before the underscore names the subject, and S1 comes back in the map's name
        // below. The two patches share index 2.
        store.appendPOI(QStringLiteral("S1_V1"), {0, 1, 2});
        store.appendPOI(QStringLiteral("S2_V1"), {2, 3, 4});
        // The map is made for the mesh's own number of vertices. The vector is moved into the
        // mesh, so it must not be used after that.
        std::vector<SurfaceMap> maps = newSurfaceMaps(0, 1, false, mesh.nrOfVertices);
        maps[0].smpMapName = QStringLiteral("Subject S1: thickness");
        appendSurfaceMaps(mesh, std::move(maps));
        v.slotPatchOfInterestAnalysisDlg();
        // Hides the fixture's member of the same name, which a static function could not reach
        // anyway.
        PatchOfInterestDlg* window = patchOfInterestWindow();
        EXPECT_NE(window, nullptr);
        // The list is filled before the selection, so that the two patches just added are among
        // the entries selected.
        window->fillPOIAndMTCListBox();
        window->selectAllPOIs();
        return *window;
    }

    // The program goes on: the fixture's volume opens its dialog as usual.
    void expectVolumeDialogStillOpens()
    {
        // The properties command works on the active document, and the windows closed before may
        // have left another one active or none.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(volume->parentWidget()));
        const ModalCheck check = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        window->slotVMRProjectProperties();
        EXPECT_TRUE(check.ran());
    }

    // A member, so it is in place before SetUp runs and until the fixture goes. It also gives the
    // answers to file questions, which the mesh export case queues in fileAnswers.
    RecordingFeedback feedback;
    // Not owned here: the window belongs to the workspace.
    QWidget* volume = nullptr;
    ColorChooser savedChooser;
};

// Each case makes a fresh sphere window, opens a dialog from its view and destroys the window
// while the dialog is up. The checks after c.open() then look at what is left once all the nested
// event loops have returned.
TEST_F(DialogsCloseWithViewTest, ADialogOpenWhenItsWindowClosesGoesWithIt)
{
    // The dialog named is the innermost one, the one that is open when the window closes. Rows
    // without inward steps reach it directly through open.
    struct Case {
        const char* dialog;   // object name
        std::function<void(CXZNOpenGLView&)> open;
        // Steps on the dialogs on the way, each opening the next one.
        std::vector<std::function<void(QWidget*)>> inward = {};
    };
    // A dialog name may come twice when two routes lead to it: SubjectToCBADataAssignmentDlg is
    // reached from the patch options by one step and from the surface maps by two.
    const Case cases[] = {
        {"SurfaceMapsDlg", [](CXZNOpenGLView& v) { v.slotSurfaceMapsDlg(); }},
        {"MeshTimeCoursesDlg", [](CXZNOpenGLView& v) { v.slotMeshTimeCoursesDlg(); }},
        {"MeshColoringDlg", [](CXZNOpenGLView& v) { v.slotMeshSurfaceFunctionsDlg(); }},
        {"CreateMeshDlg", [](CXZNOpenGLView& v) { v.slotCreateSurface(); }},
        {"RenderQualityDlg", [](CXZNOpenGLView& v) { v.slotRenderQuality(); }},
        {"MaterialColorsDlg", [](CXZNOpenGLView& v) { v.slotMeshMaterialColorsDlg(); }},
        {"LightingOptionsDlg", [](CXZNOpenGLView& v) { v.slotLightingOptionsDlg(); }},
        {"ProjectionOptionsDlg", [](CXZNOpenGLView& v) { v.slotProjectionDlg(); }},
        {"SurfWindowAxesDlg", [](CXZNOpenGLView& v) { v.slotAxesOptionsDlg(); }},
        {"MeshSimplificationDlg", [](CXZNOpenGLView& v) { v.slotMeshSimplificationDlg(); }},
        {"MeshTransformationsDlg", [](CXZNOpenGLView& v) { v.spatialTransformationOfMeshes(); }},
        {"MeshDrawingDlg", [](CXZNOpenGLView& v) { v.slotFloodfillOptionsDlg(); }},
        {"TriangleStripDlg", [](CXZNOpenGLView& v) { v.slotTriangleStripDlg(); }},
        {"FibersTableDlg", [](CXZNOpenGLView& v) { v.slotFibersList(); }},
        {"MeshMorphingDlg", [](CXZNOpenGLView& v) { v.slotMeshMorphingDlg(); }},
        {"CortexBasedAlignmentDlg", [](CXZNOpenGLView& v) { v.slotCortexBasedAlignmentDlg(); }},
        {"MeshToMeshMorphingDlg", [](CXZNOpenGLView& v) { v.callMeshToMeshMorphingDlg(); }},
        {"SurfWindMeshTransformationsDlg", [](CXZNOpenGLView& v) { v.slotSurfWndMeshTransformDlg(); }},
        {"CortexBasedVTCMaskDlg", [](CXZNOpenGLView& v) { v.slotCreateCortexBasedVTCMask(); }},
        {"SlicePlanesDlg", [](CXZNOpenGLView& v) { v.slotTextureSlicingDlg(); }},
        {"CorticalThicknessAnalysisDlg", [](CXZNOpenGLView& v) { v.analyzeCortexThickness(); }},
        {"DefinePOIDlg", [](CXZNOpenGLView& v) { v.slotDefinePOI(); }},
        {"POIsColorPaletteDlg", [](CXZNOpenGLView& v) { patchWindowOf(v).showPOIsPaletteFunctionsDlg(); }},
        {"EditPOIDlg",
         [](CXZNOpenGLView& v) {
             PatchOfInterestDlg& w = patchWindowOf(v);
             w.selectPOIFromIndex(1);
             w.slotEditPOI();
         }},
        {"DefinePOIDlg", [](CXZNOpenGLView& v) { patchWindowOf(v).defineOrPOI(); }},
        {"PatchOfInterestOptionsDlg", [](CXZNOpenGLView& v) { patchWindowOf(v).slotOptionsDlg(); }},
        {"SubjectToCBADataAssignmentDlg",
         [](CXZNOpenGLView& v) { patchWindowOf(v).slotOptionsDlg(); },
         {[](QWidget* w) { qobject_cast<PatchOfInterestOptionsDlg*>(w)->callS2SDlg(); }}},
        {"POIProbabilityMapCreationDlg",
         [](CXZNOpenGLView& v) { patchWindowOf(v).slotOptionsDlg(); },
         {[](QWidget* w) { qobject_cast<PatchOfInterestOptionsDlg*>(w)->CreatePOIProbabilityMapBtn->click(); }}},
        {"SubjectToCBADataAssignmentDlg",
         [](CXZNOpenGLView& v) {
             patchWindowOf(v);   // the subject's map
             v.slotSurfaceMapsDlg();
         },
         {[](QWidget* w) { qobject_cast<SurfaceMapsDlg*>(w)->callSMPOptionsDlg(); },
          [](QWidget* w) { qobject_cast<SurfaceMapOptionsDlg*>(w)->callS2SDlg(); }}},
        {"GLMMultiStudyDlg", [this](CXZNOpenGLView&) { window->slotMultiStudyGLM(); }},
        {"ANCOVADlg",
         [this](CXZNOpenGLView& v) {
             patchWindowOf(v);   // a map on the mesh
             window->callANCOVADlg(2);
         }},
        {"ROIGLMDlg",
         [this](CXZNOpenGLView& v) {
             // The view is its parent, so Qt deletes the plot along with the view. The GLM dialog
             // is thus left with a plot, a mesh and a view that go away beneath it.
             auto* plot = new TimeCoursePlotDlg(&v);   // a plot of the mesh's time course, under its view
             plot->setAttribute(Qt::WA_DeleteOnClose);
             plot->sourceKind = kTimeCourseSourceMTC;
             plot->mesh = v.scene().current();
             plot->document = v.associatedDoc();
             // A failing ASSERT leaves only this lambda. No dialog opens then, and the check.ran()
             // assertion after c.open() ends the test.
             ASSERT_NE(plot->document, nullptr);
             window->runROIGLMDlg(plot);
         }},
        {"ExportVMRDlg",
         [this](CXZNOpenGLView& v) {
             // Queued before the command asks for a file name. The file must not exist at the end,
             // which is checked after the loop.
             feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("sphere.wrl")));
             v.slotExportMeshAsVRML();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // A QPointer turns null when its object is deleted, which is how the checks below tell a
        // deleted window from a hidden one.
        const QPointer<MDIWindowOpenGL> scene = sphereWindow();
        ASSERT_TRUE(scene);
        auto* view = qobject_cast<CXZNOpenGLView*>(scene->glView.data());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->scene().current(), nullptr);

        QString shown;
        // Starts as true so that a callback that never gets as far as closing the window counts as
        // a failure.
        bool openAfterClose = true;
        QPointer<QWidget> dialog;
        // The outer dialogs in the order they opened. Its size is also the number of inward steps
        // taken so far.
        std::vector<QPointer<QWidget>> onTheWay;
        int leftOpen = 0;
        // Kept outside the callback so that each check can still be asked after the dialogs have
        // ended. Held by pointer, a check keeps its address when the vector grows.
        std::vector<std::unique_ptr<ModalCheck>> inner;
        // A named std::function, so that it can arm itself again for the next dialog. With two
        // inward steps the first call finds 0 < 2 and takes step 0, the second finds 1 < 2 and
        // takes step 1, and the third finds 2 < 2 false and closes the window. Without steps the
        // first call closes it at once.
        std::function<void(QWidget*)> atModal = [&](QWidget* w) {
            if (onTheWay.size() < c.inward.size()) {
                onTheWay.emplace_back(w);
                // Armed before the step is taken, because the step runs the next dialog and does
                // not return until that one has ended.
                inner.emplace_back(new ModalCheck(whenModalShows(atModal)));
                // The dialog has just been added, so the size less one is the index of its step: 0
                // for the outermost.
                c.inward[onTheWay.size() - 1](w);
                return;
            }
            shown = w->objectName();
            dialog = w;
            window->destroyChildWindow(scene);   // as a script closes it
            // The dialog may have been deleted by the line above, so the pointer is tested before
            // it is asked; a deleted dialog counts as closed.
            openAfterClose = dialog && dialog->isVisible();
            // A dialog left open fails the case rather than waiting for ever.
            std::vector<QPointer<QWidget>> left(onTheWay.rbegin(), onTheWay.rend());
            // Puts the innermost dialog first, ahead of the outer ones already in reverse order,
            // so that nested loops end from the inside out. For the route through the surface maps
            // that is assignment, options, maps.
            left.insert(left.begin(), dialog);
            for (const QPointer<QWidget>& open : left)
                if (open && open->isVisible()) {
                    // Counted before the reject, which would otherwise hide that the dialog had
                    // stayed open.
                    ++leftOpen;
                    qobject_cast<QDialog*>(open.data())->reject();
                }
        };
        const ModalCheck check = whenModalShows(atModal);
        c.open(*view);
        // Without the callback the variables below still hold their starting values, so there is
        // nothing to compare.
        ASSERT_TRUE(check.ran());
        for (const auto& step : inner)
            EXPECT_TRUE(step->ran());
        // Shows that the route led to the dialog the row is about, and not to some other modal
        // window on the way.
        EXPECT_EQ(shown, QLatin1String(c.dialog));
        EXPECT_FALSE(openAfterClose) << "the dialog stayed open without its window";
        EXPECT_EQ(leftOpen, 0) << "dialogs stayed open without their window";
        // Closed under the dialog's loop, the window waited hidden for it and
        // goes from the event loop, with what it held.
        EXPECT_FALSE(scene && scene->isVisible()) << "the closed window stayed up";
        // qWaitFor() runs the event loop until the pointer is null or 2000 ms have passed. The
        // next case relies on this too, since sphereWindow() takes the first 3D window it finds.
        EXPECT_TRUE(QTest::qWaitFor([&scene] { return scene.isNull(); }, 2000)) << "the closed window stayed";
        EXPECT_TRUE(dialog.isNull()) << "the dialog outlived its opener";
        QApplication::processEvents();
        // Either outcome will do for the patch window: gone, or still there but hidden.
        if (PatchOfInterestDlg* patches = patchOfInterestWindow())
            EXPECT_FALSE(patches->isVisible()) << "the patch window stayed open without its view";
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sphere.wrl")))) << "the export went on without its mesh";
    // The program goes on: a new window, its dialog opens and closes as usual.
    MDIWindowOpenGL* again = sphereWindow();
    ASSERT_NE(again, nullptr);
    const ModalCheck check = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    qobject_cast<CXZNOpenGLView*>(again->glView.data())->slotSurfaceMapsDlg();
    EXPECT_TRUE(check.ran());
}

TEST_F(DialogsCloseWithViewTest, ADocumentDialogOpenWhenItsWindowClosesGoesWithIt)
{
    // A signal in blocks of five steps of v: for v = 7, s = 1, r = 2, c = 1 it is 7 / 5 = 1, odd,
    // so 1000 + 14 = 1014; for v = 12 it is 12 / 5 = 2, even, so 1000.
    const QString fmr = writeFunctionalProject(dir.path(), {2, 3, 2, 20}, 2, [](int v, int s, int r, int c) {
        return std::int16_t(1000 + ((v / 5) % 2) * (10 + s + r + c));
    });
    const QString vmr = dir.filePath(QStringLiteral("brain.vmr"));   // beside the fixture's own volume
    // With a copy, closing the window of a case leaves the fixture's volume open for the check at
    // the end.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("anat.vmr")), vmr));
    // file refers to the strings above, which have to outlive the table. open is a plain member
    // pointer, enough here because each command is called on the main window without arguments.
    struct Case {
        const char* dialog;   // object name
        const char* button;   // pressed after the window closed
        const QString& file;
        void (CerebrixZn::*open)();
    };
    // Several dialogs come twice, once with the button that gives up and once with one that acts,
    // since both can be pressed when the document has gone.
    const Case cases[] = {
        {"GLMSingleStudyDlg", "CancelBtn", fmr, &CerebrixZn::slotSingleStudyGLM},
        {"GLMSingleStudyDlg", "GoBtn", fmr, &CerebrixZn::slotSingleStudyGLM},
        {"CorrelationTestDlg", "CancelBtn", fmr, &CerebrixZn::slotLinearCorrelation},
        {"CorrelationTestDlg", "GoBtn", fmr, &CerebrixZn::slotLinearCorrelation},
        {"ContrastBrightnessV16VMRDlg", "CancelBtn", vmr, &CerebrixZn::callContrastBrightnessV16VMRDlg},
        {"ContrastBrightnessV16VMRDlg", "OkBtn", vmr, &CerebrixZn::callContrastBrightnessV16VMRDlg},
        {"VMRPropertiesDlg", "CancelBtn", vmr, &CerebrixZn::slotVMRProjectProperties},
        {"VMRPropertiesDlg", "FlipXAxisBtn", vmr, &CerebrixZn::slotVMRProjectProperties},
        {"CreateVTCDlg", "CancelBtn", vmr, &CerebrixZn::slotCreateVTCFile},
        {"CreateVTCDlg", "ClearBtn", vmr, &CerebrixZn::slotCreateVTCFile},
        {"FMRMapsDlg", "OkBtn", fmr, &CerebrixZn::slotOverlayFMRorDMRMaps},
        {"VolumeMapsDlg", "OkBtn", vmr, &CerebrixZn::slotOverlayMaps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.button);
        // Opened again for each case, because the case before destroyed its window.
        ASSERT_NE(window->openFile(c.file, false), nullptr);
        // Opening a document makes its window the active one, so this is the window the dialog
        // will belong to.
        const QPointer<QWidget> documentWindow = window->workspaceZN()->activeChildWindow();
        ASSERT_TRUE(documentWindow);
        QString shown;
        bool openAfterClose = true;
        bool pressed = false;
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            shown = w->objectName();
            // The raw pointer w must not be used once the window is destroyed, as the dialog may
            // go with it; from there on only this guarded one is.
            const QPointer<QWidget> dialog(w);
            window->destroyChildWindow(documentWindow);   // as a script closes it
            openAfterClose = dialog && dialog->isVisible();
            // A press that reaches the dialog on its way out reads no gone document.
            if (auto* button = dialog ? dialog->findChild<QPushButton*>(QLatin1String(c.button)) : nullptr) {
                button->click();
                // Set only when the dialog was still there and had a button of that name, so a
                // wrong name in the table fails the case instead of passing unnoticed.
                pressed = true;
            }
            if (dialog && dialog->isVisible())   // fails the case rather than waiting for ever
                qobject_cast<QDialog*>(dialog.data())->reject();
        });
        (window->*c.open)();
        ASSERT_TRUE(check.ran());
        EXPECT_EQ(shown, QLatin1String(c.dialog));
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(openAfterClose) << "the dialog stayed open without its document";
        // It waited, hidden, for the dialog's loop and goes from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&documentWindow] { return documentWindow.isNull(); }, 2000));
        QApplication::processEvents();
    }
    expectVolumeDialogStillOpens();
}

// A dialog opened from a document's dialog (its options, its positioning
// table) goes with the document too, the outer one with it, and nothing of
// the document is written afterwards.
TEST_F(DialogsCloseWithViewTest, ADialogOpenedFromADocumentDialogGoesWithTheDocument)
{
    const QString fmr = writeFunctionalProject(dir.path(), {2, 3, 2, 20}, 2, [](int v, int s, int r, int c) {
        return std::int16_t(1000 + ((v / 5) % 2) * (10 + s + r + c));
    });
    const QString vmr = dir.filePath(QStringLiteral("brain.vmr"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("anat.vmr")), vmr));
    // One level deeper than the table of the test before: open shows the outer dialog, and button,
    // pressed in it, shows the inner one.
    struct Case {
        const char* outer;    // object names
        const char* button;   // of the outer dialog, opens the inner one
        const char* inner;
        const QString& file;
        void (CerebrixZn::*open)();
    };
    const Case cases[] = {
        {"VMRPropertiesDlg", "POSInfoBtn", "PositioningInfoDlg", vmr, &CerebrixZn::slotVMRProjectProperties},
        {"VMRPropertiesDlg", "OptionsBtn", "VMRPropertiesOptionsDlg", vmr, &CerebrixZn::slotVMRProjectProperties},
        {"FMRPreprocessingDlg", "HighPassFilterOptionsBtn", "HighpassFilterOptionsDlg", fmr,
         &CerebrixZn::slotFMRPreprocessing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outer) + " > " + c.inner);
        // The document itself is needed here, to set a field of it before its dialog opens.
        CerebrixZnDoc* doc = window->openFile(c.file, false);
        ASSERT_NE(doc, nullptr);
        doc->AnatomicalPosition.PosInfosVerified = 1;   // the table has rows to show
        const QPointer<QWidget> documentWindow = window->workspaceZN()->activeChildWindow();
        QString outerShown, innerShown;
        QPointer<QWidget> outer, inner;
        bool innerOpenAfterClose = true;
        // Lives outside the outer callback so that it can be asked after both dialogs have ended.
        // It stays null when the outer dialog never shows, hence the test of the pointer before
        // ran().
        std::unique_ptr<ModalCheck> innerCheck;
        const ModalCheck outerCheck = whenModalShows([&](QWidget* w) {
            outerShown = w->objectName();
            outer = w;
            // Armed only once the outer dialog is up, so that the next modal window it meets is
            // the inner one.
            innerCheck.reset(new ModalCheck(whenModalShows([&](QWidget* in) {
                innerShown = in->objectName();
                inner = in;
                // Two dialog loops are running at this point, the inner one inside the button
                // click of the outer one.
                window->destroyChildWindow(documentWindow);   // as a script closes it
                innerOpenAfterClose = inner && inner->isVisible();
                // OK reaching the inner dialog on its way out writes nothing into the gone document.
                if (auto* d = qobject_cast<QDialog*>(inner.data()); d && d->isVisible())
                    d->accept();
                // Inner before outer, so that the loops end in the order they are nested. A
                // deleted dialog gives a null cast and is passed over.
                for (QPointer<QWidget> open : {inner, outer})   // fails the case rather than waiting for ever
                    if (auto* d = qobject_cast<QDialog*>(open.data()); d && d->isVisible())
                        d->reject();
            })));
            // The click returns only after the inner dialog has ended. If the button is not found
            // the outer dialog is rejected, and the inner check, which then never ran, fails the
            // case.
            if (auto* button = w->findChild<QPushButton*>(QLatin1String(c.button)))
                button->click();
            else
                qobject_cast<QDialog*>(w)->reject();
        });
        (window->*c.open)();
        ASSERT_TRUE(outerCheck.ran());
        ASSERT_TRUE(innerCheck && innerCheck->ran());
        EXPECT_EQ(outerShown, QLatin1String(c.outer));
        EXPECT_EQ(innerShown, QLatin1String(c.inner));
        EXPECT_FALSE(innerOpenAfterClose) << "the inner dialog stayed open without its document";
        // Looked at only after the command has returned, when the outer dialog may be deleted or
        // merely hidden; both count as closed.
        EXPECT_TRUE(outer.isNull() || !outer->isVisible()) << "the outer dialog stayed open without its document";
        // It waited, hidden, for the dialog's loop and goes from the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&documentWindow] { return documentWindow.isNull(); }, 2000));
        QApplication::processEvents();
    }
    expectVolumeDialogStillOpens();
}

}  // namespace
