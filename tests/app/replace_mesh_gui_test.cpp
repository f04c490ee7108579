// What replaces a 3D window's mesh asks first, as closing the window does:
// Meshes > Load Mesh... over unsaved surface maps and patches of interest,
// Create Mesh... > Reconstruct, the thickness dialog, the movie players and
// the automatic segmentation over a never-saved mesh; Cancel leaves the
// scene as it was. A protocol load over a changed protocol asks the same. No mesh save replaces a file an open mesh links to as its
// folded mesh, and the maps saved with a renamed mesh name its final file.
#include "app/cerebrix_zn.h"

#include "anatomy/dialogs/automatic_segmentation_dlg.h"
#include "anatomy/dialogs/cortical_thickness_analysis_dlg.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/recording_feedback.h"
#include "document/vmr_file.h"
#include "maps/map_store_ops.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "protocols/stimulation_protocol_dlg.h"
#include "surface/maps/smp_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/srf_file.h"
#include "surface/movies/cmv_file.h"
#include "surface/movies/movie_playback.h"
#include "surface/movies/movie_studio.h"
#include "surface/movies/vertex_movie_dlg.h"
#include "surface/movies/vmv_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/unsaved_mesh_results.h"
#include "tests/support/when_modal_shows.h"
#include "volumetools/volume_tools_dlg.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kDim = 14;

class ReplaceMeshTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        const QString vmrFile = dir.filePath("brain.vmr");
        srfFile = dir.filePath("brain.srf");
        otherFile = dir.filePath("other.srf");
        doc = openLabelledBlockVmr(*window, vmrFile, kDim);
        ASSERT_NE(doc, nullptr);
        window->slotSwitchToSurfaceModule();
        view = openGLViewOf(doc->Linked3DView.data());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false));
        ASSERT_TRUE(view->scene().saveMesh(srfFile, true));
        {   // Another mesh file to load.
            SurfaceScene other;
            ASSERT_TRUE(other.createSurface(QStringLiteral("5120"), 4.0f, 7, 7, 7, false));
            ASSERT_TRUE(other.saveMesh(otherFile, true));
        }
        activate3DWindow();
    }

    void activate3DWindow()
    {
        for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
            if (qobject_cast<MDIWindowOpenGL*>(frame->widget()))
                window->workspaceZN()->setActiveSubWindow(frame);
    }

    // A case's scene, set as a command that asked about the meshes first sets it.
    bool loadSavedMeshAsAsked()
    {
        const ReplaceGranted asked(view->scene(), ReplacedContent::Meshes);
        return view->scene().loadMesh(srfFile);
    }
    bool newSphereAsAsked()
    {
        const ReplaceGranted asked(view->scene(), ReplacedContent::Meshes);
        return view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false);
    }

    // A t map and two patches of interest that no file holds yet.
    void makeResults()
    {
        addUnsavedMapAndPatches(*view, smpValues);
        if (testing::Test::HasFatalFailure())
            return;
    }

    // The Save / Discard / Cancel questions asked.
    static std::vector<QString> questions(const RecordingFeedback& rec)
    {
        std::vector<QString> asked;
        for (const auto& m : rec.messages)
            if (m.kind == MessageKind::SaveDiscardCancel)
                asked.push_back(m.text);
        return asked;
    }

    QString srfFile, otherFile;
    std::vector<float> smpValues;
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = nullptr;
};

}  // namespace

TEST_F(ReplaceMeshTest, LoadMeshOverUnsavedMapAndPatchesAsksAndFollowsTheAnswers)
{
    const struct {
        const char* name;
        std::vector<SaveChoice> answers;
        QStringList files;   // the files chosen after the mesh file
        size_t questions;
        bool replaced;
    } cases[] = {
        {"cancel at the maps", {SaveChoice::Cancel}, {}, 1, false},
        {"save the maps, cancel at the patches", {SaveChoice::Save, SaveChoice::Cancel}, {"kept.smp"}, 2, false},
        {"discard both", {SaveChoice::Discard, SaveChoice::Discard}, {}, 2, true},
        {"save both", {SaveChoice::Save, SaveChoice::Save}, {"brain.smp", "brain.poi"}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (view->scene().meshes[0].fileName != srfFile) {
            ASSERT_TRUE(loadSavedMeshAsAsked());
        }
        makeResults();
        activate3DWindow();
        RecordingFeedback rec;
        rec.saveChoices = {c.answers.begin(), c.answers.end()};
        rec.fileAnswers = {otherFile};
        for (const QString& f : c.files)
            rec.fileAnswers.push_back(dir.filePath(f));
        window->slotLoadMesh();
        ASSERT_EQ(rec.messages.size(), c.questions);
        const char* asked[] = {"The surface maps of mesh \"brain.srf\"", "The patches of interest of mesh \"brain.srf\""};
        for (size_t i = 0; i < rec.messages.size(); ++i) {
            EXPECT_EQ(rec.messages[i].kind, MessageKind::SaveDiscardCancel);
            EXPECT_TRUE(rec.messages[i].text.startsWith(QLatin1String(asked[i]))) << rec.messages[i].text.toStdString();
            EXPECT_TRUE(rec.messages[i].text.contains("replacing it"));
        }
        EXPECT_TRUE(rec.fileAnswers.empty());
        const SurfaceMesh& mesh = view->scene().meshes[0];
        ASSERT_EQ(view->scene().meshCount, 1);
        if (c.replaced) {
            EXPECT_EQ(mesh.fileName, otherFile);
            EXPECT_EQ(mesh.nrOfTriangles, 5120);
            EXPECT_EQ(nrOfSurfaceMaps(mesh), 0);
            EXPECT_EQ(patchesOf(mesh), nullptr);
        } else {   // the scene as it was, maps and patches with it
            EXPECT_EQ(mesh.fileName, srfFile);
            EXPECT_EQ(mesh.nrOfTriangles, 1280);
            ASSERT_EQ(nrOfSurfaceMaps(mesh), 1);
            EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpData, smpValues);
            ASSERT_NE(patchesOf(mesh), nullptr);
            EXPECT_EQ(patchesOf(mesh)->m_NrOfPOIs, 2);
            // Loaded back, the next round builds the same results again.
            ASSERT_TRUE(loadSavedMeshAsAsked());
        }
        for (const QString& f : c.files) {   // what Save wrote holds what the mesh held
            if (f.endsWith(".smp")) {
                const SmpReadResult smp = readSmpFile(dir.filePath(f), 642, 0);
                ASSERT_EQ(smp.status, SmpReadStatus::Ok) << smp.why.toStdString();
                ASSERT_EQ(smp.maps.size(), 1u);
                EXPECT_EQ(smp.maps[0].smpData, smpValues);
                EXPECT_EQ(smp.srfName, srfFile);
            } else {
                PoiFileRecord poi;
                QString why;
                ASSERT_EQ(parsePoiText(QString::fromLatin1(fileBytes(dir.filePath(f))), poi, why), PoiParseResult::Ok);
                EXPECT_EQ(poi.patches.size(), 2u);
            }
        }
        if (!c.replaced || c.files.isEmpty()) {
            EXPECT_FALSE(QFile::exists(dir.filePath("brain.smp")) || QFile::exists(dir.filePath("brain.poi")));
        }
    }
}

// File > Open with the 3D window in front checks the chosen file before it
// asks about the unsaved maps and patches: a file that is no mesh is refused
// with its reason and nothing is asked; a good one then asks.
TEST_F(ReplaceMeshTest, FileOpenRefusesABadMeshFileBeforeAskingAboutTheOldOne)
{
    makeResults();
    activate3DWindow();
    const QString bad = dir.filePath("notamesh.srf");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no mesh\n");
    }
    QAction* open = window->findChild<QAction*>(QStringLiteral("fileOpenAction"));
    ASSERT_NE(open, nullptr);
    const auto openThroughTheMenu = [&](RecordingFeedback& rec) {
        open->trigger();   // a 3D window opens meshes, 100 ms later
        for (int i = 0; i < 40 && !rec.fileAnswers.empty(); ++i)
            QTest::qWait(10);
        QTest::qWait(20);
    };
    {
        RecordingFeedback rec;
        rec.fileAnswers = {bad};
        openThroughTheMenu(rec);
        EXPECT_TRUE(rec.fileAnswers.empty());
        EXPECT_TRUE(questions(rec).empty());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
    }
    const SurfaceMesh& mesh = view->scene().meshes[0];
    EXPECT_EQ(mesh.fileName, srfFile);
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 1);
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpData, smpValues);
    // A readable file asks about them; Cancel keeps them.
    RecordingFeedback rec;
    rec.fileAnswers = {otherFile};
    rec.saveChoices = {SaveChoice::Cancel};
    openThroughTheMenu(rec);
    EXPECT_EQ(questions(rec).size(), 1u);
    EXPECT_EQ(view->scene().meshes[0].fileName, srfFile);
    EXPECT_EQ(nrOfSurfaceMaps(view->scene().meshes[0]), 1);
}

TEST_F(ReplaceMeshTest, ReconstructOverANeverSavedMeshAsksAboutIt)
{
    ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false));   // never saved
    doc->prepareBorderReconstruction(240, 100, 255, 0, kDim - 1, 0, kDim - 1, 0, kDim - 1);
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        activate3DWindow();
        RecordingFeedback rec;
        rec.saveChoices = {answer};
        const ModalCheck dialog =
            whenModalShows([](QWidget* w) { qobject_cast<CreateMeshDlg*>(w)->m_ReconstructBtn->click(); });
        window->slotCreateMeshDelayed();
        EXPECT_TRUE(dialog.ran());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.startsWith("Mesh \"untitled.srf\" has been modified"))
            << rec.messages[0].text.toStdString();
        const SurfaceMesh& mesh = view->scene().meshes[0];
        ASSERT_EQ(view->scene().meshCount, 1);
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(mesh.surfaceType, 2);
            EXPECT_EQ(mesh.nrOfTriangles, 1280);
        } else {
            EXPECT_NE(mesh.surfaceType, 2) << "the reconstruction replaced the sphere";
            EXPECT_GT(mesh.nrOfVertices, 0);
        }
    }
}

// Every way a mesh is saved (File > Save Mesh..., the Save of a close, a
// second 3D window's mesh) refuses the file an open mesh links to.
TEST_F(ReplaceMeshTest, NoSaveReplacesTheFoldedMeshAnOpenMeshLinksTo)
{
    SurfaceMesh& sphere = view->scene().meshes[0];
    sphere.linkedMeshFile = srfFile;   // a morphed mesh still named after its folded mesh
    for (float& x : sphere.vertexX)
        x *= 1.5f;
    const QByteArray folded = fileBytes(srfFile);
    {
        RecordingFeedback rec;
        rec.fileAnswers = {srfFile};
        window->runSurfaceCommand(QStringLiteral("slotSaveMesh"));
        EXPECT_TRUE(rec.lastMessageText().contains("holds the folded mesh this mesh links to"))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(fileBytes(srfFile), folded);
    }
    // A second 3D window's new mesh, saved as it closes, is refused the name too.
    MDIWindowOpenGL* second = window->newMDIWindowOpenGL(nullptr);
    ASSERT_NE(second, nullptr);
    CXZNOpenGLView* secondView = openGLViewOf(second->glView);
    ASSERT_TRUE(secondView->scene().createSurface(QStringLiteral("1280"), 2.0f, 7, 7, 7, false));
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    {
        RecordingFeedback rec;
        rec.saveChoices = {SaveChoice::Save};
        rec.fileAnswers = {srfFile};
        window->slotFileClose();
        EXPECT_TRUE(rec.lastMessageText().contains("holds the folded mesh \"brain.srf\" links to"))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(window->workspaceZN()->childWindows().size(), 3) << "the save failed: the window stays";
        EXPECT_EQ(fileBytes(srfFile), folded);
    }
    {   // Another name saves, and the sphere keeps its link.
        RecordingFeedback rec;
        const QString named = dir.filePath("brain_SPHERE.srf");
        for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
            if (frame->widget() == view->parentWidget())
                window->workspaceZN()->setActiveSubWindow(frame);
        rec.fileAnswers = {named};
        window->runSurfaceCommand(QStringLiteral("slotSaveMesh"));
        SurfaceMesh back;
        SrfExtras extras;
        QString why;
        ASSERT_TRUE(readSrfFile(named, back, extras, why)) << why.toStdString();
        EXPECT_EQ(extras.linkedMeshName, srfFile);
        EXPECT_FLOAT_EQ(back.vertexX[3], sphere.vertexX[3]);
        EXPECT_EQ(fileBytes(srfFile), folded);
    }
}

// Quit > Save for a mesh that was never saved: the mesh takes the name
// given, and the questions and files of its maps and patches name it.
TEST_F(ReplaceMeshTest, MapsAndPatchesSavedWithANewMeshNameItsFinalFile)
{
    ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 3.0f, 7, 7, 7, false));
    makeResults();
    const QString mesh = dir.filePath("wm_label.srf");
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Save;
    rec.fileAnswers = {mesh, dir.filePath("wm_label.smp"), dir.filePath("wm_label.poi")};
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    const QStringList asked{"Mesh \"untitled.srf\"", "The surface maps of mesh \"wm_label.srf\"",
                            "The patches of interest of mesh \"wm_label.srf\""};
    ASSERT_EQ(rec.messages.size(), size_t(asked.size()));
    for (size_t i = 0; i < rec.messages.size(); ++i)
        EXPECT_TRUE(rec.messages[i].text.startsWith(asked[int(i)])) << rec.messages[i].text.toStdString();
    const SmpReadResult smp = readSmpFile(dir.filePath("wm_label.smp"), 642, 0);
    ASSERT_EQ(smp.status, SmpReadStatus::Ok) << smp.why.toStdString();
    EXPECT_EQ(smp.srfName, mesh);
    ASSERT_EQ(smp.maps.size(), 1u);
    EXPECT_EQ(smp.maps[0].smpData, smpValues);
    PoiFileRecord poi;
    QString why;
    ASSERT_EQ(parsePoiText(QString::fromLatin1(fileBytes(dir.filePath("wm_label.poi"))), poi, why), PoiParseResult::Ok);
    EXPECT_TRUE(poi.fromMeshFile.endsWith("wm_label.srf")) << poi.fromMeshFile.toStdString();
}

// The same family for a document: Load VMP of the volume maps dialog over
// maps no file holds asks their close question; Cancel keeps them.
TEST_F(ReplaceMeshTest, LoadingVolumeMapsOverUnsavedOnesAsks)
{
    MapStoreAR& maps = *doc;
    maps.vmpXStart = maps.vmpYStart = maps.vmpZStart = 2;
    maps.vmpXEnd = maps.vmpYEnd = maps.vmpZEnd = 5;
    maps.vmpResolution = 1;
    maps.vmpNrOfMaps = 1;
    allocateVMPMemory1(maps, 1);
    allocateVMPMemory2(maps, 1);
    maps.VMPs[0].vmpMapName = QStringLiteral("GLM t");
    const QString file = dir.filePath("saved.vmp");
    doc->saveVMPs(file);
    ASSERT_FALSE(hasUnsavedMaps(maps));
    std::vector<float> edited(maps.VMPs[0].vmpData.size());
    for (size_t i = 0; i < edited.size(); ++i)
        edited[i] = 0.5f * float(i) + 1.0f;
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        maps.VMPs[0].vmpData = edited;   // a result no file holds
        ASSERT_TRUE(hasUnsavedMaps(maps));
        for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
            if (qobject_cast<MDIWindow*>(frame->widget()))
                window->workspaceZN()->setActiveSubWindow(frame);
        RecordingFeedback rec;
        rec.saveChoices = {answer};
        rec.fileAnswers = {file};
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<QDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), "VolumeMapsDlg");
            if (auto* load = dlg->findChild<QPushButton*>("LoadVMPBtn"))
                load->click();
            dlg->reject();
        });
        window->slotOverlayMaps();
        EXPECT_TRUE(dialog.ran());
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_TRUE(rec.messages[0].text.startsWith("The volume maps of \"brain.vmr\" have not been saved"))
            << rec.messages[0].text.toStdString();
        ASSERT_EQ(maps.vmpNrOfMaps, 1);
        if (answer == SaveChoice::Cancel)
            EXPECT_EQ(maps.VMPs[0].vmpData, edited);
        else
            EXPECT_NE(maps.VMPs[0].vmpData, edited) << "the file's maps replaced the edited ones";
    }
}

// The thickness dialog's mesh, a vertex movie's and a scene movie's first
// mesh replace the 3D window's never-saved mesh only after its question;
// Cancel keeps the mesh and the movie in place.
TEST_F(ReplaceMeshTest, ThicknessAndMovieMeshLoadsAskAboutANeverSavedMesh)
{
    const QString vmv = dir.filePath("other.vmv"), cmv = dir.filePath("other.cmv");
    {   // Movies naming the other mesh, beside it.
        SurfaceScene other;
        ASSERT_TRUE(other.loadMesh(otherFile));
        const SurfaceMesh& m = *other.current();
        MeshVertexMovie vertexMovie;
        vertexMovie.nrOfVertices = m.nrOfVertices;
        ASSERT_TRUE(vertexMovie.allocateVertexMovieMemory(1));
        ASSERT_TRUE(vertexMovie.copyStateFromMesh(other.view, m));
        vertexMovie.firstMeshName = otherFile;
        QString why;
        ASSERT_TRUE(writeVmvFile(vmv, vertexMovie, why)) << why.toStdString();
        MovieData3D sceneMovie;
        sceneMovie.nrOfVertices = m.nrOfVertices;
        sceneMovie.meshFileName = otherFile;
        ASSERT_TRUE(sceneMovie.allocateMemoryForOneNewState(true, false, true, false));
        ASSERT_TRUE(sceneMovie.setInfoForNewState(other.view, m));
        ASSERT_TRUE(writeCmvFile(cmv, sceneMovie, CmvRenderSize{}, why)) << why.toStdString();
    }
    // The thickness dialog needs a gradients file; the document's own is not reloaded.
    doc->cmpFileName = dir.filePath("gradients.vmp");
    {
        QFile f(doc->cmpFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SceneMovies& movies = SceneMovies::of(view->scene());
    const struct {
        const char* name;
        std::function<void(RecordingFeedback&)> load;
    } cases[] = {
        {"thickness dialog",
         [&](RecordingFeedback&) {
             const ModalCheck dialog = whenModalShows([&](QWidget* w) {
                 auto* dlg = qobject_cast<CorticalThicknessAnalysisDlg*>(w);
                 ASSERT_NE(dlg, nullptr);
                 dlg->m_SRFFileName = otherFile;
                 dlg->ComputeThicknessBtn->click();
                 dlg->reject();
             });
             view->analyzeCortexThickness();
             EXPECT_TRUE(dialog.ran());
         }},
        {"vertex movie",
         [&](RecordingFeedback& rec) {
             ASSERT_TRUE(window->runSurfaceCommand(QStringLiteral("slotVertexMovieDlg")));
             auto* dlg = qobject_cast<VertexMovieDlg*>(window->followedDialog(FollowedDialog::VertexMovie));
             ASSERT_NE(dlg, nullptr);
             rec.fileAnswers = {vmv};
             dlg->LoadVMVBtn->click();
         }},
        {"scene movie",
         [&](RecordingFeedback& rec) {
             ASSERT_TRUE(window->runSurfaceCommand(QStringLiteral("on_callMovieStudioMainWindow")));
             auto* studio = qobject_cast<MovieStudio*>(window->followedDialog(FollowedDialog::MovieStudio));
             ASSERT_NE(studio, nullptr);
             rec.fileAnswers = {cmv};
             studio->LoadCMVBtn->click();
         }},
    };
    for (const auto& c : cases)
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(std::string(c.name) + (answer == SaveChoice::Cancel ? ": cancel" : ": discard"));
            ASSERT_TRUE(newSphereAsAsked());   // never saved
            movies.vertexMovie.reset();
            movies.sceneMovie.reset();
            activate3DWindow();
            RecordingFeedback rec;
            rec.saveChoices = {answer};
            c.load(rec);
            const std::vector<QString> asked = questions(rec);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_TRUE(asked[0].startsWith("Mesh \"untitled.srf\" has been modified")) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("replacing it")) << asked[0].toStdString();
            const SurfaceMesh& mesh = view->scene().meshes[0];
            ASSERT_EQ(view->scene().meshCount, 1);
            if (answer == SaveChoice::Cancel) {
                EXPECT_EQ(mesh.surfaceType, 2);
                EXPECT_EQ(mesh.nrOfTriangles, 1280);
                EXPECT_TRUE(mesh.fileName.isEmpty() || !mesh.fileName.endsWith("other.srf"));
                EXPECT_FALSE(movies.vertexMovie || movies.sceneMovie) << "the movie in place stays";
            } else {
                EXPECT_EQ(mesh.fileName, otherFile);
                EXPECT_EQ(mesh.nrOfTriangles, 5120);
            }
        }
}

// The automatic segmentation replaces the 3D window's mesh with each mesh it
// makes: it asks before it starts, and Cancel starts nothing (no mesh file,
// the volume and the mesh as they were).
TEST_F(ReplaceMeshTest, AutomaticSegmentationAsksBeforeItStarts)
{
    const QString name = dir.filePath("s1_TAL.vmr");
    const std::vector<unsigned char> voxels(size_t(256) * 256 * 256, 60);
    ASSERT_TRUE(gSaveVMR(name, 256, 256, 256, voxels.data()));
    CerebrixZnDoc* big = window->openFile(name, false);
    ASSERT_NE(big, nullptr);
    window->slotSwitchToSurfaceModule();
    CXZNOpenGLView* bigView = openGLViewOf(big->Linked3DView.data());
    ASSERT_NE(bigView, nullptr);
    ASSERT_TRUE(bigView->scene().createSurface(QStringLiteral("1280"), 30.0f, 128, 128, 128, false));
    for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
        if (auto* w = qobject_cast<MDIWindow*>(frame->widget()); w && w->document() == big)
            window->workspaceZN()->setActiveSubWindow(frame);
    window->slotVolumeTools();
    auto* tools = qobject_cast<VolumeToolsDlg*>(window->followedDialog(FollowedDialog::VolumeTools));
    ASSERT_NE(tools, nullptr);
    tools->bindDocument(big);
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Cancel};
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<AutomaticSegmentationDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->BrainMaskFileEd->setText(name);   // a file that exists
        dlg->accept();
    });
    tools->AutoSegmentationBtn->click();
    EXPECT_TRUE(dialog.ran());
    const std::vector<QString> asked = questions(rec);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith("Mesh \"untitled.srf\" has been modified")) << asked[0].toStdString();
    ASSERT_EQ(bigView->scene().meshCount, 1);
    EXPECT_EQ(bigView->scene().meshes[0].nrOfTriangles, 1280);
    EXPECT_EQ(big->VMRData, voxels);
    EXPECT_EQ(QDir(dir.path()).entryList({"s1_TAL_*"}, QDir::Files), QStringList());
}

// Loading a PRT file in the protocol editor over the document's changed
// protocol asks the question its close asks; Cancel keeps the protocol.
TEST_F(ReplaceMeshTest, LoadingAProtocolOverAChangedOneAsks)
{
    const QString prtFile = dir.filePath("houses.prt");
    {
        PrtProtocol prt;
        ProtocolCondition houses;
        houses.name = QStringLiteral("Houses");
        houses.nrOfIntervals = 1;
        houses.from = {3};
        houses.to = {7};
        prt.conditions = {houses};
        QString why;
        ASSERT_TRUE(writePrtFile(prtFile, prt, why)) << why.toStdString();
    }
    for (QMdiSubWindow* frame : window->workspaceZN()->subWindowList())
        if (qobject_cast<MDIWindow*>(frame->widget()))
            window->workspaceZN()->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    auto* action = window->findChild<QAction*>(QStringLiteral("stimulationProtocolAction"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    StimulationProtocolDlg* dlg = window->m_stimulationProtocolDlg.data();
    ASSERT_NE(dlg, nullptr);
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        {
            const ProtocolReplaceGranted setUp(doc);   // the row's own protocol
            mayReplaceDocumentProtocol(doc).deleteProtocol(false);
        }
        addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 1, 5);
        doc->nrOfConditions = int(doc->conditions.size());
        ASSERT_TRUE(hasUnsavedProtocol(*doc));
        RecordingFeedback rec;
        rec.saveChoices = {answer};
        rec.fileAnswers = {prtFile};
        dlg->findChild<QPushButton*>(QStringLiteral("LoadPRTBtn"))->click();
        const std::vector<QString> asked = questions(rec);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].startsWith("The stimulation protocol of \"brain.vmr\" has been modified"))
            << asked[0].toStdString();
        ASSERT_EQ(doc->conditions.size(), 1u);
        EXPECT_EQ(doc->conditions[0].name, answer == SaveChoice::Cancel ? "Faces" : "Houses");
        EXPECT_EQ(doc->conditions[0].from, (std::vector<int>{answer == SaveChoice::Cancel ? 1 : 3}));
    }
}

// The thickness dialog's "Load POIs..." over patches no file holds asks what
// closing the window asks; Cancel keeps the mesh's patches.
TEST_F(ReplaceMeshTest, ThicknessDialogsPoiLoadAsksAboutUnsavedPatches)
{
    const QString poiFile = dir.filePath("brain.poi");
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        ASSERT_TRUE(loadSavedMeshAsAsked());
        makeResults();
        SurfaceMesh& mesh = view->scene().meshes[0];
        ASSERT_TRUE(savePOIFile(mesh, poiFile));   // the file holds the two
        ASSERT_TRUE(ensurePatches(mesh).appendPOI(QStringLiteral("Third"), {0, 1, 2}));
        patchesOf(mesh)->m_Modified = true;   // the third only in memory
        activate3DWindow();
        RecordingFeedback rec;
        rec.saveChoices = {answer};
        rec.fileAnswers = {poiFile};
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<CorticalThicknessAnalysisDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->LoadPOIFileBtn->click();
            dlg->reject();
        });
        view->analyzeCortexThickness();
        ASSERT_TRUE(dialog.ran());
        const std::vector<QString> asked = questions(rec);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].startsWith("The patches of interest of mesh \"brain.srf\"")) << asked[0].toStdString();
        ASSERT_NE(patchesOf(view->scene().meshes[0]), nullptr);
        EXPECT_EQ(patchesOf(view->scene().meshes[0])->m_NrOfPOIs, answer == SaveChoice::Cancel ? 3 : 2);
    }
}

// The alignment dialog's first step that replaces the scene asks about the
// maps and patches the mesh brought to it; its later steps replace their own
// results unasked. Cancel keeps the mesh with its maps and patches.
TEST_F(ReplaceMeshTest, AlignmentDialogAsksOnceAboutWhatTheMeshBroughtToIt)
{
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        ASSERT_TRUE(loadSavedMeshAsAsked());
        makeResults();
        activate3DWindow();
        RecordingFeedback rec;
        rec.saveChoices = {answer, answer};
        std::vector<QString> afterFirst;
        int trianglesAfterFirst = 0;
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<CortexBasedAlignmentDlg*>(w);
            ASSERT_NE(d, nullptr);
            d->tabCbAlignment->setCurrentIndex(3);
            d->CreateStandardSphereBtn->click();   // its save name is not given
            afterFirst = questions(rec);
            trianglesAfterFirst = view->scene().meshes[0].nrOfTriangles;
            d->CreateStandardSphereBtn->click();
            d->QuitBtn->click();
        });
        view->slotCortexBasedAlignmentDlg();
        ASSERT_TRUE(dialog.ran());
        const std::vector<QString> asked = questions(rec);
        // Cancel: each step asks again, as nothing was replaced; Discard: the maps, then the patches.
        ASSERT_EQ(afterFirst.size(), answer == SaveChoice::Cancel ? 1u : 2u);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_TRUE(asked[0].startsWith("The surface maps of mesh \"brain.srf\"")) << asked[0].toStdString();
        EXPECT_TRUE(asked[1].startsWith(answer == SaveChoice::Cancel ? "The surface maps of mesh \"brain.srf\""
                                                                     : "The patches of interest of mesh \"brain.srf\""))
            << asked[1].toStdString();
        const SurfaceMesh& mesh = view->scene().meshes[0];
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(trianglesAfterFirst, 1280);
            ASSERT_EQ(view->scene().meshCount, 1);
            EXPECT_EQ(mesh.fileName, srfFile);
            ASSERT_EQ(nrOfSurfaceMaps(mesh), 1);
            EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpData, smpValues);
            ASSERT_NE(patchesOf(mesh), nullptr);
            EXPECT_EQ(patchesOf(mesh)->m_NrOfPOIs, 2);
        } else {
            EXPECT_EQ(mesh.surfaceType, 2);
            EXPECT_NE(mesh.nrOfTriangles, 1280);
            EXPECT_EQ(nrOfSurfaceMaps(mesh), 0);
        }
    }
}
