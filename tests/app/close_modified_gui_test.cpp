// Closing a window or quitting asks Save / Discard / Cancel about every
// modified document and every modified mesh: a VMR that a segmentation step
// changed in place and a mesh inflated since it was saved are not lost.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "maps/vmp_file.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "surface/maps/smp_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/unsaved_mesh_results.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Prepare gets 0 to kDim - 1, here 0 to 13, for each of its three ranges, and the block is built
// with the same constant, so the two stay in step.
constexpr int kDim = 14;

// Each test starts from a VMR and a mesh that are both already on disk, makes unsaved state with
// editBoth or makeResults, and closes a window or the program while a RecordingFeedback supplies
// the answers. The outcome is judged by reading the files back and comparing them with snapshots
// taken in memory before and after the edits.
class CloseModifiedTest : public MainWindowSuite
{
protected:
    // The base SetUp has to run first because the window and the directory used below come from
    // it. The snapshots are taken once both files exist and before any edit, so they stand for
    // what is on disk.
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        vmrFile = dir.filePath("brain.vmr");
        srfFile = dir.filePath("brain.srf");
        // A labelled block saved as the project, opened as a user opens it.
        doc = openLabelledBlockVmr(*window, vmrFile, kDim);
        ASSERT_NE(doc, nullptr);
        // A document that starts out modified would add a question of its own and upset the
        // message counts in the tests.
        ASSERT_FALSE(doc->isModified());
        savedVolume = doc->VMRData;

        // Its 3D window with a sphere saved beside it.
        window->slotSwitchToSurfaceModule();
        // The view is reached through the document's Linked3DView, which is why the switch to the
        // surface module comes before this.
        view = openGLViewOf(doc->Linked3DView.data());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false));
        // Saving gives the sphere its file name, which the questions quote, and leaves nothing to
        // ask about until a test edits it.
        ASSERT_TRUE(view->scene().saveMesh(srfFile, true));
        savedX = view->scene().meshes[0].vertexX;
    }

    // The two edits of the session: Prepare marks the border, the mesh is inflated twice.
    void editBoth()
    {
        doc->prepareBorderReconstruction(240, 100, 255, 0, kDim - 1, 0, kDim - 1, 0, kDim - 1);
        // Had the edit changed nothing, the edited and saved snapshots would be equal and no later
        // check could tell a saved file from an untouched one. The mesh gets the same guard below.
        ASSERT_NE(doc->VMRData, savedVolume) << "Prepare wrote no border";
        SurfaceScene& scene = view->scene();
        // Inflation on and smoothing off select the kind of morphing; two runs of 10 iterations
        // make 20 in all.
        scene.morphing.inflationMode = true;
        scene.morphing.smoothingMode = false;
        scene.morphing.nrOfMorphingIterations = 10;
        for (int run = 0; run < 2; ++run)
            morphSceneMesh(scene, morphingInputsOfScene(scene), false);
        ASSERT_NE(scene.meshes[0].vertexX, savedX) << "the inflation moved nothing";
        editedVolume = doc->VMRData;
        editedX = scene.meshes[0].vertexX;
    }

    // File Close takes no window argument and acts on the active one, so a test that means the
    // document window has to activate it first. If no frame holds an MDIWindow, the activation
    // stays as it is.
    void activateDocumentWindow()
    {
        for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
            if (qobject_cast<MDIWindow*>(frame->widget()))
                window->workspaceZN()->setActiveSubWindow(frame);
    }

    // EXPECT is used because an ASSERT cannot return from a function with a result. After a failed
    // read the failure is recorded and whatever the record holds is returned.
    std::vector<unsigned char> volumeOnDisk() const
    {
        VmrFileRecord rec;
        QString why;
        EXPECT_TRUE(readVmrFile(vmrFile, rec, why)) << why.toStdString();
        return rec.voxels;
    }

    std::vector<float> meshXOnDisk() const
    {
        SurfaceMesh mesh;
        SrfExtras extras;
        QString why;
        EXPECT_TRUE(readSrfFile(srfFile, mesh, extras, why)) << why.toStdString();
        // Vector equality also compares lengths, so the array is cut to the stated vertex count
        // before it is held against the scene's coordinates.
        mesh.vertexX.resize(size_t(mesh.nrOfVertices));
        return mesh.vertexX;
    }

    // Results of the session no file holds yet: a t map on the mesh, two
    // patches of interest, a volume map and a protocol condition of the VMR.
    void makeResults()
    {
        // Also fills smpValues, which the saved surface map is later compared with. A fatal
        // failure inside the helper only leaves the helper, so it has to be tested for here to
        // stop this function too.
        addUnsavedMapAndPatches(*view, smpValues);
        if (testing::Test::HasFatalFailure())
            return;
        // The document is itself the map store, so writes through this reference land in it
        // directly.
        MapStoreAR& maps = *doc;
        maps.vmpXStart = maps.vmpYStart = maps.vmpZStart = 2;
        maps.vmpXEnd = maps.vmpYEnd = maps.vmpZEnd = 5;
        maps.vmpResolution = 1;
        maps.vmpNrOfMaps = 1;
        allocateVMPMemory1(maps, 1);
        allocateVMPMemory2(maps, 1);
        // A ramp of 0, 0.5, 1.0 and so on gives every voxel its own value, so a shifted or
        // reordered write would show. Halves are exact in a float, which lets the test compare
        // with plain equality after reading back.
        for (size_t i = 0; i < maps.VMPs[0].vmpData.size(); ++i)
            maps.VMPs[0].vmpData[i] = 0.5f * float(i);
        maps.VMPs[0].vmpMapName = QStringLiteral("GLM t");
        // One interval from 11 to 20, which the quit test looks for in the PRT file. The separate
        // condition count is then set from the vector so that the two agree.
        addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Task")), 11, 20);
        doc->nrOfConditions = int(doc->conditions.size());
    }

    QString vmrFile, srfFile;
    std::vector<float> smpValues;
    // Neither pointer is owned here: both objects belong to the windows, so they may be used only
    // while those windows exist.
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = nullptr;
    std::vector<unsigned char> savedVolume, editedVolume;
    std::vector<float> savedX, editedX;
};

}  // namespace

// The cases share one session and build on each other: the volume saved in the second case is why
// the third asks about the mesh alone.
TEST_F(CloseModifiedTest, FileCloseAsksAboutTheVolumeAndTheMeshAndFollowsTheAnswers)
{
    editBoth();
    const std::vector<float> onDiskBefore = meshXOnDisk();
    struct Case
    {
        const char* name;
        std::deque<SaveChoice> answers;
        bool closes;
        // This and meshSaved describe the file after the case, not what the case wrote:
        // volumeSaved is still true in the third case although only the mesh is saved there.
        bool volumeSaved;
        bool meshSaved;
        QStringList askedAbout;   // the item each question names, in order
    };
    // In order: a saved volume is not asked about again.
    const QStringList both{QStringLiteral("\"brain.vmr\""), QStringLiteral("Mesh \"brain.srf\"")};
    const Case cases[] = {
        {"cancel at the volume", {SaveChoice::Cancel}, false, false, false, {both[0]}},
        {"save the volume, cancel at the mesh", {SaveChoice::Save, SaveChoice::Cancel}, false, true, false, both},
        {"save the mesh", {SaveChoice::Save}, true, true, true, {both[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activateDocumentWindow();
        // A new recorder for each case starts the message count at zero and drops answers left
        // from the case before.
        RecordingFeedback rec;
        rec.saveChoices = c.answers;
        window->slotFileClose();
        // Fatal on a mismatch, because the loop uses the message index to read askedAbout.
        ASSERT_EQ(rec.messages.size(), size_t(c.askedAbout.size()));
        for (size_t i = 0; i < rec.messages.size(); ++i) {
            EXPECT_EQ(rec.messages[i].kind, MessageKind::SaveDiscardCancel);
            EXPECT_TRUE(rec.messages[i].text.startsWith(c.askedAbout[int(i)])) << rec.messages[i].text.toStdString();
            EXPECT_TRUE(rec.messages[i].text.contains("closing it")) << rec.messages[i].text.toStdString();
        }
        EXPECT_EQ(window->workspaceZN()->childWindows().isEmpty(), c.closes);
        EXPECT_EQ(volumeOnDisk() == editedVolume, c.volumeSaved);
        EXPECT_EQ(meshXOnDisk() == editedX, c.meshSaved);
        // Differing from the edited mesh is not enough: the file must still hold exactly its
        // former coordinates, which rules out a partial write.
        if (!c.meshSaved) {
            EXPECT_EQ(meshXOnDisk(), onDiskBefore);
        }
        // Once the windows have closed, doc and view may no longer be used, so the edits are
        // checked only when the close was cancelled.
        if (!c.closes) {
            EXPECT_EQ(doc->VMRData, editedVolume);   // the edits are still in the window
            EXPECT_EQ(view->scene().meshes[0].vertexX, editedX);
        }
    }
}

TEST_F(CloseModifiedTest, DiscardClosesAndLeavesTheFilesAsTheyWere)
{
    editBoth();
    activateDocumentWindow();
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Discard, SaveChoice::Discard};
    window->slotFileClose();
    EXPECT_EQ(rec.messages.size(), 2u);
    EXPECT_TRUE(window->workspaceZN()->childWindows().isEmpty());
    EXPECT_EQ(volumeOnDisk(), savedVolume);
    EXPECT_EQ(meshXOnDisk(), savedX);
}

TEST_F(CloseModifiedTest, ClosingThe3DWindowAsksAboutItsMeshOnly)
{
    editBoth();
    // The view sits in an MDIWindowOpenGL, which in turn sits in the QMdiSubWindow frame; the
    // workspace activates frames, hence the two steps up.
    auto* scene = qobject_cast<MDIWindowOpenGL*>(view->parentWidget());
    ASSERT_NE(scene, nullptr);
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene->parentWidget()));
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Cancel};
    window->slotFileClose();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("Mesh \"brain.srf\"")) << rec.messages[0].text.toStdString();
    EXPECT_EQ(window->workspaceZN()->childWindows().size(), 2);

    // The frame's own close button asks as well.
    rec.clear();
    rec.saveChoices = {SaveChoice::Save};
    qobject_cast<QMdiSubWindow*>(scene->parentWidget())->close();
    // No event loop runs here, so deferred deletions are carried out by hand before the remaining
    // windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(meshXOnDisk(), editedX);
    EXPECT_EQ(window->workspaceZN()->childWindows().size(), 1);
    EXPECT_TRUE(doc->isModified());   // the volume's edit stays with its window
}

TEST_F(CloseModifiedTest, QuittingAsksAboutBothAndCancelKeepsTheProgramWithItsEdits)
{
    editBoth();
    {
        RecordingFeedback rec;
        // Discard for the volume followed by Cancel for the mesh: the earlier Discard must not
        // have dropped the volume's edits, since the program stays open.
        rec.saveChoices = {SaveChoice::Discard, SaveChoice::Cancel};
        window->close();
        // If the close had been accepted, this would carry out a pending deletion of the main
        // window, and the null check below would catch it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(rec.messages.size(), 2u);
        EXPECT_TRUE(rec.messages[1].text.contains("quitting")) << rec.messages[1].text.toStdString();
        EXPECT_EQ(doc->VMRData, editedVolume);
        EXPECT_EQ(view->scene().meshes[0].vertexX, editedX);
    }
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Save, SaveChoice::Save};
    // Keeps the window object alive after an accepted close, so the test still controls when it is
    // destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(volumeOnDisk(), editedVolume);
    EXPECT_EQ(meshXOnDisk(), editedX);
}

TEST_F(CloseModifiedTest, AnUntouchedSessionClosesWithoutAQuestion)
{
    activateDocumentWindow();
    RecordingFeedback rec;
    window->slotFileClose();
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(window->workspaceZN()->childWindows().isEmpty());
}

TEST_F(CloseModifiedTest, QuitAsksAboutMapsPatchesAndProtocolAndSaveWritesThem)
{
    makeResults();
    {   // Cancel at the first: nothing written, everything kept.
        RecordingFeedback rec;
        // Four items are unsaved, yet one question is expected: Cancel at the first ends the
        // round.
        rec.saveChoices = {SaveChoice::Cancel};
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull());
        EXPECT_EQ(rec.messages.size(), 1u);
    }
    RecordingFeedback rec;
    // Used for every question here, as no individual choices are queued.
    rec.defaultSaveChoice = SaveChoice::Save;
    // File names are taken in the order of the questions: volume maps, protocol, surface maps,
    // patches. The protocol's name has no extension, and the file is expected as blocks.prt.
    rec.fileAnswers = {dir.filePath("brain.vmp"), dir.filePath("blocks"), dir.filePath("brain.smp"),
                       dir.filePath("brain.poi")};
    // The document and the mesh are still read after the close, so closing must not delete the
    // window that holds them.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    const QStringList asked{"The volume maps of \"brain.vmr\"", "The stimulation protocol of \"brain.vmr\"",
                            "The surface maps of mesh \"brain.srf\"", "The patches of interest of mesh \"brain.srf\""};
    ASSERT_EQ(rec.messages.size(), size_t(asked.size()));
    for (size_t i = 0; i < rec.messages.size(); ++i) {
        EXPECT_EQ(rec.messages[i].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(rec.messages[i].text.startsWith(asked[int(i)])) << rec.messages[i].text.toStdString();
        EXPECT_TRUE(rec.messages[i].text.contains("quitting Cerebrix ZN"));
    }
    // Each of the four saves took exactly one file name.
    EXPECT_TRUE(rec.fileAnswers.empty());

    // On disk as they were held.
    VmpARFileRecord vmp;
    QString why;
    ASSERT_EQ(readVmpFileAR(dir.filePath("brain.vmp"), 0, vmp, why), VmpReadStatus::Read) << why.toStdString();
    ASSERT_EQ(vmp.maps.size(), 1u);
    EXPECT_EQ(vmp.maps[0].vmpData, doc->VMPs[0].vmpData);
    EXPECT_EQ(vmp.maps[0].vmpMapName, "GLM t");
    PrtProtocol prt;
    ASSERT_TRUE(readPrtFile(dir.filePath("blocks.prt"), prt, why)) << why.toStdString();
    ASSERT_EQ(prt.conditions.size(), 1u);
    EXPECT_EQ(prt.conditions[0].name, "Task");
    EXPECT_EQ(prt.conditions[0].from, std::vector<int>{11});
    EXPECT_EQ(prt.conditions[0].to, std::vector<int>{20});
    EXPECT_EQ(doc->protocolFileName, dir.filePath("blocks.prt"));
    const SmpReadResult smp = readSmpFile(dir.filePath("brain.smp"), view->scene().meshes[0].nrOfVertices, 0);
    ASSERT_EQ(smp.status, SmpReadStatus::Ok) << smp.why.toStdString();
    ASSERT_EQ(smp.maps.size(), 1u);
    EXPECT_EQ(smp.maps[0].smpData, smpValues);
    QFile poiFile(dir.filePath("brain.poi"));
    ASSERT_TRUE(poiFile.open(QIODevice::ReadOnly));
    PoiFileRecord poi;
    ASSERT_EQ(parsePoiText(QString::fromLatin1(poiFile.readAll()), poi, why), PoiParseResult::Ok) << why.toStdString();
    ASSERT_EQ(poi.patches.size(), 2u);
    EXPECT_EQ(poi.patches[0].name, "front");
    EXPECT_EQ(poi.patches[1].vertices, (std::vector<std::int32_t>{5, 6}));
    // Saved: nothing left to ask about.
    EXPECT_FALSE(hasUnsavedMaps(static_cast<const MapStoreAR&>(*doc)));
    EXPECT_FALSE(hasUnsavedProtocol(*doc));
    EXPECT_FALSE(hasUnsavedSurfaceMaps(view->scene().meshes[0]));
}

TEST_F(CloseModifiedTest, Closing3DWindowAsksAboutItsMapsAndPatchesAndALoadedSetIsNotAsked)
{
    makeResults();
    auto* scene = qobject_cast<MDIWindowOpenGL*>(view->parentWidget());
    ASSERT_NE(scene, nullptr);
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene->parentWidget()));
    {
        RecordingFeedback rec;
        // The maps are saved before the Cancel at the patches, so run.smp exists even though the
        // window stays open.
        rec.saveChoices = {SaveChoice::Save, SaveChoice::Cancel};
        rec.fileAnswers = {dir.filePath("run.smp")};
        window->slotFileClose();
        ASSERT_EQ(rec.messages.size(), 2u);
        EXPECT_TRUE(rec.messages[0].text.startsWith("The surface maps of mesh \"brain.srf\""));
        EXPECT_TRUE(rec.messages[0].text.contains("closing it"));
        EXPECT_TRUE(rec.messages[1].text.startsWith("The patches of interest of mesh \"brain.srf\""));
        EXPECT_EQ(window->workspaceZN()->childWindows().size(), 2);   // cancelled: the window stays
        EXPECT_TRUE(QFile::exists(dir.filePath("run.smp")));
    }
    // Maps read back from their file and patches discarded: one question, then closed.
    ASSERT_TRUE(view->maps().loadSMPs(dir.filePath("run.smp")));
    EXPECT_FALSE(hasUnsavedSurfaceMaps(view->scene().meshes[0]));
    RecordingFeedback rec;
    // One answer is enough: after loading, the maps count as saved, and the volume map and
    // protocol that makeResults also left unsaved belong to the document window, which stays open.
    rec.saveChoices = {SaveChoice::Discard};
    window->slotFileClose();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("The patches of interest")) << rec.messages[0].text.toStdString();
    EXPECT_EQ(window->workspaceZN()->childWindows().size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("brain.poi")));
}
