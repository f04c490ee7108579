// Commands and buttons that replace or clear a store of a 3D window over work
// no file holds yet: the patch ANCOVA's "Extract Values" with an SMP file, the
// surface maps dialog's Delete All, patches loaded over the session's, a mesh time course or mapping read over
// one made in memory, fibres loaded or deleted over tracked ones. Each asks
// what closing the window asks; Cancel keeps the work and Quit still asks
// about it; Discard lets the command go on. Tracked fibres are asked about
// when their 3D window closes and at Quit. Every command that replaces the
// meshes asks about an edited mesh the same way. A mesh saved under a new
// name renames its window's Workspace button at once.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/file_info_list_view.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/smp_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/patches/mesh_patches.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/mesh/dialogs/merge_meshes_dlg.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/unsaved_mesh_results.h"
#include "tests/support/when_modal_shows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The border reconstruction in the mesh test is bounded by 0 to kDim - 1, here 0 to 13, so the
// block opened in SetUp and those bounds have to change together.
constexpr int kDim = 14;

// The helpers come in pairs: a void step that makes unsaved work and a bool check that tells
// whether that work is still there. The checks compare exact values and counts, so changing what a
// step makes means changing its check as well.
class ReplaceUnsavedStores : public MainWindowSuite
{
public:   // the rows reach the fixture's steps
    using MainWindowSuite::dir;
    using MainWindowSuite::window;

    // A fatal failure here keeps the test body from running, so the tests use view and doc without
    // checking them again.
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        QDir::setCurrent(dir.path());   // the patch tables are written beside the data
        // Fills doc through its last argument and leaves mesh 0 backed by brain.srf in the
        // temporary directory, the file the mesh test reloads before every pass.
        view = openBlockWithSavedMesh(*window, dir.path(), kDim, doc);
        ASSERT_NE(view, nullptr);
        activate3DWindow();
    }

    // Finds the 3D window by the type of its widget, not by title or position. The main window's
    // commands depend on which window is active, so this runs again before commands that could
    // otherwise reach another one.
    void activate3DWindow()
    {
        for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
            if (qobject_cast<MDIWindowOpenGL*>(frame->widget()))
                window->workspaceZN()->setActiveSubWindow(frame);
    }

    // Looked up afresh at every call, because the commands under test replace the scene's meshes
    // and a reference held across one could outlive its mesh.
    SurfaceMesh& mesh() { return view->scene().meshes[0]; }

    // Two maps made in the session, and a file of one other map.
    void unsavedMaps()
    {
        // The Cancel pass leaves unsaved work behind, so clearing it for the next pass may raise
        // the very question under test. This recorder answers Discard and goes out of scope with
        // the step, before the test installs its own.
        RecordingFeedback quiet;
        quiet.defaultSaveChoice = SaveChoice::Discard;
        // Maps and patches are cleared first, so that the counts the checks expect, two maps and
        // two patches, do not grow from pass to pass.
        ASSERT_TRUE(freeSMPMemory(mesh()));
        ASSERT_TRUE(replacePatches(mesh(), nullptr));
        addUnsavedMapAndPatches(*view, smpValues);
        // A second map built from the same values brings the count to two. The file written below
        // holds one map, so after a load the count alone shows that the session's maps are gone.
        view->maps().createSMPFromData(smpValues.data(), 1, QStringLiteral("Second t"), 57, 0, 0, false, 0);
        SurfaceMapSet other;
        other.maps = newSurfaceMaps(0, 1, false, mesh().nrOfVertices);
        // The file has to carry this mesh's vertex count, since its map is meant to be loaded onto
        // the same mesh.
        other.smpNrOfVertices = mesh().nrOfVertices;
        QString why;
        ASSERT_TRUE(writeSmpFile(dir.filePath("other.smp"), other, mesh().nrOfVertices, why)) << why.toStdString();
    }
    // The session's two patches, also written to a file (they stay modified).
    void unsavedPatches()
    {
        unsavedMaps();
        // The file holds the same two patches as the session, so a load leaves the count at two.
        // What tells kept from loaded patches is m_Modified, which patchesKept tests for that
        // reason.
        ASSERT_TRUE(savePOIFile(mesh(), file("other.poi")));
    }
    bool patchesKept()
    {
        // A mesh without patches gives a null pointer here, which counts as not kept.
        const MeshPatchesOfInterest* poi = patchesOf(mesh());
        return poi && poi->m_NrOfPOIs == 2 && poi->m_Modified;
    }
    bool mapsKept()
    {
        const SurfaceMapSet* set = surfaceMapsOf(mesh());
        // The null test comes first and the count before maps[0], so a mesh whose maps were
        // deleted yields false without an index into an empty set.
        return set && set->smpNrOfMaps() == 2 && set->maps[0].smpData == smpValues && hasUnsavedSurfaceMaps(mesh());
    }

    // A time course made in memory over one read from its file before.
    void unsavedTimeCourse()
    {
        MeshTimeCourseService& service = MeshTimeCourseService::of(view->scene());
        MeshTimeCourse& tc = ensureTimeCourse(mesh());
        tc.mtcNrOfVertices = mesh().nrOfVertices;
        tc.mtcNrOfTimePoints = 3;
        tc.mtcDataInFile = false;
        // One value per vertex and time point: a closed sphere of 1280 triangles has 642 vertices,
        // which makes 642 * 3 = 1926 values. The cast to size_t keeps the product out of int
        // arithmetic.
        tc.mtcData.assign(size_t(tc.mtcNrOfVertices) * 3, 1.5f);
        ASSERT_TRUE(service.saveMTCFile(dir.filePath("run.mtc"), &mesh()));
        // The file now holds 1.5 throughout and memory 2.5, so the first value tells
        // timeCourseKept which of the two the mesh has.
        tc.mtcData.assign(tc.mtcData.size(), 2.5f);
        // The values are written straight into the vector, so the unsaved mark is set by hand. It
        // has to follow saveMTCFile, or it would describe data that was just saved.
        tc.mtcUnsaved = true;
    }
    bool timeCourseKept()
    {
        const MeshTimeCourse* tc = timeCourseOf(mesh());
        return tc && !tc->mtcData.empty() && tc->mtcData.front() == 2.5f && hasUnsavedTimeCourse(mesh());
    }

    // A mapping made in memory; the identity in a file.
    void unsavedMapping()
    {
        RecordingFeedback quiet;
        quiet.defaultSaveChoice = SaveChoice::Discard;
        QString why;
        // In the identity file the last vertex maps to itself, while the mapping made below sends
        // every vertex to 0. The two therefore differ in their last entry.
        ASSERT_TRUE(saveIdentitySSMFile(mesh().nrOfVertices, dir.filePath("map.ssm"), why)) << why.toStdString();
        auto made = std::make_unique<SphereMapping>();
        made->entries.assign(size_t(mesh().nrOfVertices), 0);
        made->unsaved = true;
        // Ownership of the mapping passes to the mesh; made is empty afterwards.
        ASSERT_TRUE(replaceSphereMapping(mesh(), std::move(made)));
    }
    bool mappingKept()
    {
        // Looks at the last entry because the first could be 0 in the identity too. The unsaved
        // mark is not tested here; the test's Quit check covers it.
        const SphereMapping* m = sphereMappingOf(mesh());
        return m && m->entries.size() == size_t(mesh().nrOfVertices) && m->entries.back() == 0;
    }

    // Two fibres tracked in the session; a file of one other group.
    void trackedFibres()
    {
        RecordingFeedback quiet;
        quiet.defaultSaveChoice = SaveChoice::Discard;
        ASSERT_TRUE(view->freeFibers());
        FiberStore& store = view->fibers();
        // The request makes the first fibre open a new group; switched off before the second, it
        // lets that one join the same group. The result is one group of two fibres, as fibresKept
        // expects.
        store.newFiberGroupRequested = true;
        addTrackedFiber(store, {{5, 5, 5}, {6, 5, 5}}, {{5, 5, 5}, {4, 5, 5}}, {{1, 2, 3}, {1, 2, 3}},
                        {{1, 2, 3}, {1, 2, 3}});
        store.newFiberGroupRequested = false;
        // The last two lists match the first two in length, so this fibre has 2 and 1 entries
        // where the one before has 2 and 2.
        addTrackedFiber(store, {{7, 7, 7}, {7, 8, 7}}, {{7, 7, 7}}, {{4, 5, 6}, {4, 5, 6}}, {{4, 5, 6}});
        FiberGroup other;
        other.name = "loaded";
        Fiber f;
        f.append({1, 1, 1}, {9, 9, 9});
        f.append({2, 2, 2}, {9, 9, 9});
        other.fibers.push_back(f);
        QString why;
        ASSERT_TRUE(writeFbrFile(dir.filePath("other.fbr"), {other}, 2, {128, 128, 128}, why)) << why.toStdString();
    }
    bool fibresKept()
    {
        // A load brings one group of one fibre and a deletion leaves no group. The group count is
        // tested first, so fiberGroups[0] is not touched when the store is empty.
        const FiberStore& store = view->fibers();
        return store.nrOfFiberGroups() == 1 && store.fiberGroups[0].nrOfFibers() == 2 && hasUnsavedFibers(store);
    }

    // Collects what Quit would ask about without closing the window or answering anything, so it
    // can be called before and after a command. Equal texts merge in the set, which suits tests
    // for presence but not for counts.
    std::set<QString> quitQuestions() const
    {
        std::set<QString> asked;
        for (const ModifiedItem& item : window->modifiedItems())
            asked.insert(modifiedItemText(item));
        return asked;
    }

    QString file(const char* name) const { return dir.filePath(name); }

    // Set when the first map is made and compared with it in mapsKept, so it must not be altered
    // between the two.
    std::vector<float> smpValues;
    // Both pointers are set in SetUp and are not deleted by this fixture.
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = nullptr;
};

}  // namespace

// Every row runs twice, Cancel first and then Discard, with the work made anew each time. A new
// command needs a step, a check that turns false once the command has gone through, and the text
// of its question.
TEST_F(ReplaceUnsavedStores, EachCommandAsksCancelKeepsTheWorkAndQuitStillAsks)
{
    using Step = std::function<void(ReplaceUnsavedStores&)>;
    using Check = std::function<bool(ReplaceUnsavedStores&)>;
    const struct {
        const char* name;
        Step make;
        Step command;
        Check kept;
        // The first letter is left out so that one string matches both "The ..." and "the ...",
        // wherever the phrase stands in the text.
        const char* question;   // how the question and Quit's item begin
    } rows[] = {
        {"patch ANCOVA > Extract Values with an SMP", &ReplaceUnsavedStores::unsavedMaps,
         [](ReplaceUnsavedStores& t) { t.view->POISMPANCOVATableExtraction(&t.mesh(), t.file("other.smp"), {0}); },
         &ReplaceUnsavedStores::mapsKept, "he surface maps of mesh"},
        {"Surface Maps > Delete All", &ReplaceUnsavedStores::unsavedMaps,
         [](ReplaceUnsavedStores& t) {
             // The dialog is built but not shown; its slot is called directly, so no modal loop
             // has to be answered.
             SurfaceMapsDlg dlg(t.view->maps());
             dlg.slotSMPDeleteAll();
         },
         &ReplaceUnsavedStores::mapsKept, "he surface maps of mesh"},
        {"Patches > Load over unsaved patches", &ReplaceUnsavedStores::unsavedPatches,
         [](ReplaceUnsavedStores& t) { (void)loadPOIFile(t.mesh(), t.file("other.poi"), false); },
         &ReplaceUnsavedStores::patchesKept, "he patches of interest of mesh"},
        {"a mesh time course linked over one made in memory", &ReplaceUnsavedStores::unsavedTimeCourse,
         [](ReplaceUnsavedStores& t) {
             (void)MeshTimeCourseService::of(t.view->scene()).switchToMTC(t.file("run.mtc"), true);
         },
         &ReplaceUnsavedStores::timeCourseKept, "he time course of mesh"},
        {"a mesh's mapping read over one made in memory", &ReplaceUnsavedStores::unsavedMapping,
         [](ReplaceUnsavedStores& t) {
             (void)readSphereToSphereMappingForSingleStudy(t.file("map.ssm"), t.mesh());
         },
         &ReplaceUnsavedStores::mappingKept, "he sphere-to-sphere mapping of mesh"},
        {"Fibres > Load over tracked fibres", &ReplaceUnsavedStores::trackedFibres,
         [](ReplaceUnsavedStores& t) { (void)t.view->loadFibers(t.file("other.fbr")); },
         &ReplaceUnsavedStores::fibresKept, "he fibres tracked in"},
        {"Fibres > Delete All over tracked fibres", &ReplaceUnsavedStores::trackedFibres,
         [](ReplaceUnsavedStores& t) { (void)t.view->freeFibers(); }, &ReplaceUnsavedStores::fibresKept,
         "he fibres tracked in"},
    };
    for (const auto& row : rows) {
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(std::string(row.name) + (answer == SaveChoice::Cancel ? ", Cancel" : ", Discard"));
            row.make(*this);
            // An ASSERT inside a step returns from that step alone. Without this test the loop
            // would go on with half-made work.
            ASSERT_FALSE(HasFatalFailure());
            // Shows that the check can be true at all. Otherwise the Discard pass, which expects
            // false, would succeed with nothing made.
            ASSERT_TRUE(row.kept(*this)) << "the work was not made";
            // Queries the window again at each call, so the same lambda serves before the command
            // and after a Cancel.
            const auto asksAtQuit = [this, &row] {
                const std::set<QString> q = quitQuestions();
                return std::any_of(q.begin(), q.end(), [&row](const QString& s) { return s.contains(row.question); });
            };
            ASSERT_TRUE(asksAtQuit()) << "Quit does not ask about the work";
            std::vector<QString> asked;
            {
                // The recorder lives just for the command, and the questions are copied out before
                // it goes. Steps and later checks therefore add nothing to the count.
                RecordingFeedback rec;
                rec.defaultSaveChoice = answer;
                row.command(*this);
                for (const auto& m : rec.messages)
                    if (m.kind == MessageKind::SaveDiscardCancel)
                        asked.push_back(m.text);
            }
            // None would mean the work was replaced silently; two would mean that nested calls
            // each asked for the same command.
            ASSERT_EQ(asked.size(), 1u) << "asked once";
            EXPECT_TRUE(asked[0].contains(row.question)) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("replacing them")) << asked[0].toStdString();
            if (answer == SaveChoice::Cancel) {
                EXPECT_TRUE(row.kept(*this));
                EXPECT_TRUE(asksAtQuit()) << "Quit no longer asks about the kept work";
            } else {
                // False here means that the file's content took the place of the work or that the
                // store was emptied, depending on the command.
                EXPECT_FALSE(row.kept(*this)) << "Discard let the command go on";
            }
        }
    }
}

// Each way the program replaces the 3D window's meshes, over a mesh edited
// since its save: the question a close asks, once; Cancel keeps the edited
// mesh and Quit still asks about it; Discard lets the command replace it.
TEST_F(ReplaceUnsavedStores, EachCommandReplacingTheMeshesAsksAboutAnEditedMesh)
{
    const QString saved = file("brain.srf"), other = file("other.srf");
    {
        // A scene of its own, so making the replacement file leaves the window's meshes untouched.
        // Its 5120 triangles set it apart from the 1280 of the edited mesh.
        SurfaceScene scratch;
        ASSERT_TRUE(scratch.createSurface(QStringLiteral("5120"), 4.0f, 7, 7, 7, false));
        ASSERT_TRUE(scratch.saveMesh(other, true));
    }
    // Set up once, ahead of the loop, for the row that calls reconstructBoundary.
    doc->prepareBorderReconstruction(240, 100, 255, 0, kDim - 1, 0, kDim - 1, 0, kDim - 1);
    using Command = std::function<void(ReplaceUnsavedStores&, RecordingFeedback&)>;
    // Queues a single file name. A command that opens the chooser uses it up, which the File >
    // Open row also takes as its sign of progress.
    const auto chooserAnswers = [](RecordingFeedback& rec, const QString& name) { rec.fileAnswers = {name}; };
    const struct {
        const char* name;
        Command command;
        int trianglesAfter;   // of mesh 0 after Discard; 0: not the edited sphere's 1280
    } rows[] = {
        {"Meshes > Load Mesh...",
         [&](ReplaceUnsavedStores& t, RecordingFeedback& rec) {
             chooserAnswers(rec, other);
             t.window->slotLoadMesh();
         },
         5120},
        {"File > Open in the 3D window",
         [&](ReplaceUnsavedStores& t, RecordingFeedback& rec) {
             chooserAnswers(rec, other);
             t.window->slotFileOpen();   // the 3D window's open follows once the menu has closed
             // The open runs from the event loop, so events are handled until the queued name is
             // taken, for five seconds at most. Returning sooner would end the recorder's life
             // before the question came up.
             const QDeadlineTimer deadline(5000);
             while (!rec.fileAnswers.empty() && !deadline.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
             EXPECT_TRUE(rec.fileAnswers.empty()) << "no file chooser";
         },
         5120},
        {"a recent mesh or the script's LoadMesh", [&](ReplaceUnsavedStores& t, RecordingFeedback&) {
             (void)t.window->loadMesh(other);
         },
         5120},
        {"the 3D window's Load Mesh",
         [&](ReplaceUnsavedStores& t, RecordingFeedback& rec) {
             chooserAnswers(rec, other);
             (void)t.view->slotLoadMesh();
         },
         5120},
        {"mesh tool box > Create Mesh", [](ReplaceUnsavedStores& t, RecordingFeedback&) {
             t.window->slotMeshToolBoxCreateMesh();
         },
         20480},
        {"Create Mesh... > Create mesh",
         [](ReplaceUnsavedStores& t, RecordingFeedback&) {
             // Has to be set before the command, which does not return until its dialog closes.
             // The ASSERT in the callback leaves just the callback, so ran() is tested afterwards
             // as well.
             const ModalCheck dialog = whenModalShows([](QWidget* w) {
                 auto* dlg = qobject_cast<CreateMeshDlg*>(w);
                 ASSERT_NE(dlg, nullptr);
                 dlg->NrOfTrianglesCmBx->setCurrentText(QStringLiteral("5120"));
                 dlg->CreateSimpleSurface();
             });
             t.window->slotCreateMeshDelayed();
             EXPECT_TRUE(dialog.ran());
         },
         5120},
        {"the segmented border's reconstruction", [](ReplaceUnsavedStores& t, RecordingFeedback&) {
             t.doc->reconstructBoundary(400000);
         },
         0},
        {"Merge Meshes In Scene...",
         [&](ReplaceUnsavedStores& t, RecordingFeedback&) {
             // The scene now holds two meshes, one of 1280 and one of 5120 triangles; merged they
             // give the 6400 of this row. After Cancel both may still be there, which is why the
             // Cancel branch accepts more than one mesh.
             ASSERT_TRUE(t.view->addMesh(other));   // adding asks nothing
             // Makes the edited mesh current whichever one addMesh left selected.
             t.view->scene().setCurrentMesh(0);
             const ModalCheck dialog = whenModalShows([&t](QWidget* w) {
                 auto* dlg = qobject_cast<MergeMeshesDlg*>(w);
                 ASSERT_NE(dlg, nullptr);
                 // Keeps the merge's output inside the temporary directory.
                 dlg->OutputFolderEd->setText(t.dir.path());
                 dlg->accept();
             });
             ASSERT_TRUE(t.window->runSurfaceCommand(QStringLiteral("slotMergeMeshes")));
             EXPECT_TRUE(dialog.ran());
         },
         1280 + 5120},
        {"an alignment run's two mesh loads", [&](ReplaceUnsavedStores& t, RecordingFeedback&) {
             const std::unique_ptr<AlignmentSceneOps> run = t.view->alignmentOps();
             // With Cancel the first load returns false and the second is skipped. With Discard
             // the second replaces the mesh this run has just loaded, which must not raise another
             // question, so both passes see exactly one.
             if (run->loadMesh(other))
                 EXPECT_TRUE(run->loadMesh(other)) << "its own mesh replaced unasked";
         },
         5120},
    };
    for (const auto& row : rows)
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(std::string(row.name) + (answer == SaveChoice::Cancel ? ", Cancel" : ", Discard"));
            {   // The saved mesh alone, then edited.
                // Lets loadMesh replace the mesh edited in the pass before without asking. The
                // grant ends with this block; if it lasted longer, the command under test would
                // not ask either.
                const ReplaceGranted reset(view->scene(), ReplacedContent::Meshes);
                ASSERT_TRUE(view->scene().loadMesh(saved));
            }
            // No mark is set along with the edit, so meshHasUnsavedChanges has to notice the moved
            // vertex by itself, as the assertion below requires.
            mesh().vertexX[0] += 0.5f;
            // Read back after the addition, so the later comparison can be exact instead of
            // allowing for rounding.
            const float edited = mesh().vertexX[0];
            ASSERT_TRUE(meshHasUnsavedChanges(mesh()));
            activate3DWindow();
            // Matches the whole item text, quotes included, and not a part of it as the store test
            // does.
            const auto asksAtQuit = [this] { return quitQuestions().count(QStringLiteral("\"brain.srf\"")) > 0; };
            ASSERT_TRUE(asksAtQuit()) << "Quit does not ask about the edited mesh";
            std::vector<QString> asked;
            {
                RecordingFeedback rec;
                rec.defaultSaveChoice = answer;
                row.command(*this, rec);
                for (const auto& m : rec.messages)
                    if (m.kind == MessageKind::SaveDiscardCancel)
                        asked.push_back(m.text);
            }
            // Catches an ASSERT that failed inside the row's command, which by itself would leave
            // just that lambda.
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(asked.size(), 1u) << "asked once";
            EXPECT_TRUE(asked[0].startsWith("Mesh \"brain.srf\" has been modified")) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("replacing it")) << asked[0].toStdString();
            // Taken after the command, since a reference from before could point at a replaced
            // mesh.
            const SurfaceMesh& first = view->scene().meshes[0];
            if (answer == SaveChoice::Cancel) {
                EXPECT_GE(view->scene().meshCount, 1);
                EXPECT_EQ(first.fileName, saved);
                EXPECT_EQ(first.nrOfTriangles, 1280);
                EXPECT_EQ(first.vertexX[0], edited);
                EXPECT_TRUE(meshHasUnsavedChanges(first)) << "Cancel marked the kept mesh saved";
                EXPECT_TRUE(asksAtQuit()) << "Quit no longer asks about the kept mesh";
            } else {
                // Holds for the merge too: its two source meshes give way to the single merged
                // one.
                ASSERT_EQ(view->scene().meshCount, 1);
                if (row.trianglesAfter)
                    EXPECT_EQ(first.nrOfTriangles, row.trianglesAfter);
                else
                    EXPECT_NE(first.nrOfTriangles, 1280);
                // A reloaded brain.srf would keep the name but not the moved vertex, so it takes
                // both together to say that the edited mesh survived.
                EXPECT_FALSE(first.fileName == saved && first.vertexX[0] == edited) << "Discard let the command go on";
            }
        }
}

TEST_F(ReplaceUnsavedStores, TrackedFibresAreAskedAboutWhenTheirWindowClosesAndAtQuit)
{
    trackedFibres();
    ASSERT_FALSE(HasFatalFailure());
    // Taken while the window is open, as the baseline for both outcomes: unchanged after Cancel,
    // one less after the save.
    const int windows = int(window->workspaceZN()->childWindows().size());
    {
        RecordingFeedback rec;
        rec.saveChoices = {SaveChoice::Cancel};
        window->slotFileClose();
        // The mesh is saved and unedited here, so the fibres are the one thing this close may ask
        // about.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.startsWith("The fibres tracked in")) << rec.messages[0].text.toStdString();
        EXPECT_TRUE(rec.messages[0].text.contains("closing it"));
    }
    EXPECT_EQ(int(window->workspaceZN()->childWindows().size()), windows);   // cancelled: the window stays
    EXPECT_TRUE(fibresKept());
    {   // Quit asks too; Cancel keeps the program.
        RecordingFeedback rec;
        rec.saveChoices = {SaveChoice::Cancel};
        // QWidget::close returns false when the close is refused, which is what Cancel has to
        // bring about.
        EXPECT_FALSE(window->close());
        ASSERT_FALSE(rec.messages.empty());
        // Quit looks at the whole program and may ask about other things as well, so the fibres'
        // question is searched for and not expected at a fixed place.
        EXPECT_TRUE(std::any_of(rec.messages.begin(), rec.messages.end(), [](const RecordingFeedback::Message& m) {
            return m.text.startsWith("The fibres tracked in") && m.text.contains("quitting");
        }));
    }
    // Saved, they are in their file and nothing is asked any more.
    {
        RecordingFeedback rec;
        rec.saveChoices = {SaveChoice::Save};
        // Given without an extension; the file is read back below as tracked.fbr, so saving has to
        // add it.
        rec.fileAnswers = {dir.filePath("tracked")};
        activate3DWindow();
        window->slotFileClose();
        // An empty queue shows that the save did ask for a file name.
        EXPECT_TRUE(rec.fileAnswers.empty());
    }
    FbrFileRecord read;
    QString why;
    // Reads the file from disk, because a window that closed does not prove that the fibres were
    // written.
    ASSERT_TRUE(readFbrFile(dir.filePath("tracked.fbr"), read, why)) << why.toStdString();
    ASSERT_EQ(read.groups.size(), 1u);
    EXPECT_EQ(read.groups[0].nrOfFibers(), 2);
    EXPECT_EQ(int(window->workspaceZN()->childWindows().size()), windows - 1);
}

TEST_F(ReplaceUnsavedStores, SaveAsNamesTheWorkspaceButtonAnew)
{
    // Fills the Workspace bar first, so that the old name is there to be replaced.
    window->fileInfoListView()->updateWorkspaceItems();
    const auto buttonTexts = [this] {
        QStringList texts;
        // Goes through the bar's actions anew at each call, since the buttons may have been
        // rebuilt. Actions whose widget is not a tool button, such as separators, fail the cast
        // and are skipped.
        for (QAction* a : window->workspaceToolBar()->actions())
            if (auto* b = qobject_cast<QToolButton*>(window->workspaceToolBar()->widgetForAction(a)))
                texts << b->text().trimmed();
        return texts;
    };
    ASSERT_TRUE(buttonTexts().contains("brain.srf")) << buttonTexts().join(", ").toStdString();
    // No updateWorkspaceItems call follows: saving has to refresh the button by itself, before
    // saveMesh returns.
    ASSERT_TRUE(view->scene().saveMesh(file("renamed.srf"), true));   // Save As
    EXPECT_TRUE(buttonTexts().contains("renamed.srf")) << buttonTexts().join(", ").toStdString();
    // The old name must be gone too, or a second button added beside the first would pass.
    EXPECT_FALSE(buttonTexts().contains("brain.srf"));
}
