// The vertex movie dialog and the movie studio on a real 3D window (Mesa under
// xvfb): the player's positions, playing to the end, looping, loading and
// saving through the windows, refusals for another mesh, the timeline, a
// recorded snapshot series that PIL opens, and the render size.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "foundation/recording_feedback.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/movies/movie_playback.h"
#include "surface/movies/movie_studio.h"
#include "surface/movies/scene_movie.h"
#include "surface/movies/vertex_movie.h"
#include "surface/movies/vertex_movie_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/surface_view_dialogs.h"
#include "tests/support/main_window_suite.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The radius goes into the file name, so sphereOf(40) is called sphere40.srf, the name the
// studio's timeline is checked for. Another level gives another number of vertices, which the
// refusal tests use.
SurfaceMesh sphereOf(float radius, int level = 3)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(buildSphereMesh(level, radius, 128, 128, 128, m, why)) << why.toStdString();
    m.centerX = m.centerY = m.centerZ = 128;
    m.visible = true;
    m.fileName = QStringLiteral("/meshes/sphere%1.srf").arg(radius);
    return m;
}

// Waits until the timer stops (at most 20 s).
bool waitUntilStopped(const QTimer* timer)
{
    // A QTimer fires only while events are processed, so the wait runs the event loop in slices of
    // up to 20 ms and does not sleep. A false result means the time ran out with the timer still
    // active.
    QElapsedTimer clock;
    clock.start();
    while (timer->isActive() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !timer->isActive();
}

// Every test starts with one active 3D window that holds a sphere of radius 40 around 128. Movies
// belong to the scene of that window and are reached through movies().
class MovieWindowsTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        MainWindowSuite::SetUp();
        window3D = window->newMDIWindowOpenGL(nullptr);
        ASSERT_NE(window3D, nullptr);
        view = openGLViewOf(window3D->glView);
        ASSERT_NE(view, nullptr);
        // The dialogs work on the active 3D window, so the new one is made active before a movie
        // command runs. The QMdiSubWindow is the parent of window3D, not window3D itself.
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window3D->parentWidget()));
        QApplication::processEvents();
        putMesh(40);
        // Snapshots are saved under a relative name by default, so the current folder is moved to
        // the temporary one, where the recording test looks for them. The setting holds for the
        // whole process.
        QDir::setCurrent(dir.path());
    }
    void putMesh(float radius, int level = 3)
    {
        // The grant is a named object because it has to live until placeBuiltMesh below has run.
        const ReplaceGranted asked(view->scene(), ReplacedContent::Meshes);   // as a command that asked first
        view->scene().placeBuiltMesh(sphereOf(radius, level), false);
        // The name is set again on the mesh that now sits in the scene, so it holds whatever
        // placing did to it.
        view->scene().current()->fileName = QStringLiteral("/meshes/sphere%1.srf").arg(radius);
    }
    // Scales the current mesh about its centre.
    void scaleMesh(float factor)
    {
        // X and Y are scaled and Z is left alone, so the sphere turns into an ellipsoid. Repeated
        // calls multiply: a vertex at x = 168 goes to 128 + 40 * 1.5 = 188 and, with 1.2 after
        // that, to 200.
        SurfaceMesh& m = *view->scene().current();
        for (size_t i = 0; i < m.vertexX.size(); ++i) {
            m.vertexX[i] = 128 + (m.vertexX[i] - 128) * factor;
            m.vertexY[i] = 128 + (m.vertexY[i] - 128) * factor;
        }
    }
    // The looked-up command is dereferenced without a check, so slot must name an existing surface
    // command.
    bool run(const char* slot) { return runSurfaceCommand(*surfaceCommandForSlot(slot), window3D); }
    SceneMovies& movies() { return SceneMovies::of(view->scene()); }
    // Returns the live vector of the current mesh. A test that needs the earlier positions must
    // copy it before the next step.
    const std::vector<float>& meshX() { return view->scene().current()->vertexX; }

    RecordingFeedback feedback;
    MDIWindowOpenGL* window3D = nullptr;
    CXZNOpenGLView* view = nullptr;
};

// Starts with a movie of three states whose X extents are 40, 60 and 72, so each state can be told
// from the others by its coordinates.
class VertexMovieDlgTest : public MovieWindowsTest
{
protected:
    void SetUp() override
    {
        MovieWindowsTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function. Without this check the
        // code below would go on with no window.
        if (IsSkipped())
            return;
        ASSERT_TRUE(run("slotVertexMovieDlg"));
        dlg = qobject_cast<VertexMovieDlg*>(window->followedDialog(FollowedDialog::VertexMovie));
        ASSERT_NE(dlg, nullptr);
        // Three states, 30 and 20 frames between them, each a larger sphere.
        for (const auto& [frames, factor] : {std::pair{30, 1.0f}, std::pair{20, 1.5f}, std::pair{5, 1.2f}}) {
            // The mesh is scaled and the frame count set before the click, because Add takes both
            // as they are at that moment.
            scaleMesh(factor);
            dlg->NrOfDefaultMorphStepsSp->setValue(frames);
            dlg->AddVertexPositionsOfCurrentMeshBtn->click();
        }
        ASSERT_TRUE(movies().vertexMovie);
        ASSERT_EQ(movies().vertexMovie->nrOfStates, 3);
    }
    // Loading puts a new movie object in place, so the reference is fetched anew on each call and
    // should not be kept across a load.
    const MeshVertexMovie& movie() { return *movies().vertexMovie; }
    VertexMovieDlg* dlg = nullptr;
};

}  // namespace

TEST_F(VertexMovieDlgTest, SliderStepsAndPlayingShowTheRightFrames)
{
    // Three states make two clips, and the box counts clips from 1.
    EXPECT_EQ(dlg->CurrentStateSpBx->maximum(), 2);
    // The clips have 30 and 20 frames. The 5 stored with the last state starts no clip and does
    // not count.
    EXPECT_EQ(dlg->MovieSlider->maximum(), 50);
    EXPECT_EQ(dlg->StatesTableWdg->rowCount(), 2);
    EXPECT_EQ(dlg->StatesTableWdg->item(1, 1)->text(), QStringLiteral("20"));
    dlg->MovieSlider->setValue(10);
    EXPECT_EQ(dlg->CurrentFrameSpBx->value(), 10);
    // Clip 1 covers slider positions 1 to 30, so 31 is frame 31 - 30 = 1 of clip 2.
    dlg->MovieSlider->setValue(31);
    EXPECT_EQ(dlg->CurrentStateSpBx->value(), 2);
    EXPECT_EQ(dlg->CurrentFrameSpBx->value(), 1);
    EXPECT_EQ(meshX(), movie().vertexX[1]) << "clip 2 frame 1 is state 1 exactly";

    // Played from clip 1 to the end: the timer stops on the last state exactly.
    dlg->CurrentStateSpBx->setValue(1);
    dlg->PlayBtn->click();
    ASSERT_TRUE(dlg->timer()->isActive());
    // ASSERT, because the state that the next lines check is final only once the player has
    // stopped.
    ASSERT_TRUE(waitUntilStopped(dlg->timer()));
    // Compared without a tolerance: a player that stops one interpolated frame short of the last
    // state fails here.
    EXPECT_EQ(meshX(), movie().vertexX[2]);
    EXPECT_EQ(dlg->CurrentStateSpBx->value(), 2);

    // With Loop, stepping back from clip 1 frame 1 goes to the last frame of the last clip.
    dlg->CurrentStateSpBx->setValue(1);
    dlg->LoopMovieOp->setChecked(true);
    dlg->SingleStepBackwardBtn->click();
    EXPECT_EQ(dlg->CurrentStateSpBx->value(), 2);
    EXPECT_EQ(dlg->CurrentFrameSpBx->value(), 20);
    // The slider has to follow the step: 30 frames of clip 1 plus frame 20 of clip 2 give 50.
    EXPECT_EQ(dlg->MovieSlider->value(), 50);
    // And a forward step from there wraps to clip 1.
    dlg->SingleStepForwardBtn->click();
    dlg->SingleStepForwardBtn->click();
    // Checked after both clicks: by then the player is in clip 1 and shows its starting state
    // without interpolation.
    EXPECT_EQ(dlg->CurrentStateSpBx->value(), 1);
    EXPECT_EQ(meshX(), movie().vertexX[0]);
}

TEST_F(VertexMovieDlgTest, TableEditsLoadingAndAnotherMesh)
{
    // A frame count below 1 is refused; 15 is taken.
    dlg->StatesTableWdg->item(0, 1)->setText(QStringLiteral("0"));
    // Setting the text of a cell counts as an edit by the user. A refused value must leave the
    // movie alone and also put the old number back into the cell.
    EXPECT_EQ(movie().nrOfFrames[0], 30);
    EXPECT_EQ(dlg->StatesTableWdg->item(0, 1)->text(), QStringLiteral("30"));
    dlg->StatesTableWdg->item(0, 1)->setText(QStringLiteral("15"));
    EXPECT_EQ(movie().nrOfFrames[0], 15);
    // The slider range follows the edit at once: 15 + 20 = 35.
    EXPECT_EQ(dlg->MovieSlider->maximum(), 35);
    // The options follow the movie once it has states.
    dlg->IncludePositionOption->click();
    // The click toggles the option from whatever it was, so the check compares the box with the
    // movie and does not assume a start value.
    EXPECT_EQ(dlg->IncludePositionOption->isChecked(), movie().includePosition);

    // Saving appends the extension; a cancelled load keeps the movie.
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("morph")));
    // The file dialog takes its name from feedback.fileAnswers, one entry for each dialog, and an
    // empty list counts as cancelled.
    dlg->SaveVMVBtn->click();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("morph.vmv"))));
    // Kept to see whether the movie object is replaced. It is only compared, never dereferenced,
    // because a successful load may free the object.
    const MeshVertexMovie* before = movies().vertexMovie.get();
    dlg->LoadVMVBtn->click();   // no answer: cancelled
    EXPECT_EQ(movies().vertexMovie.get(), before);
    // A broken file is refused and the movie kept.
    QFile broken(dir.filePath(QStringLiteral("broken.vmv")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros. Without it QByteArray would end at the
    // first one.
    broken.write(QByteArray("\x01\x00\xff\xff\xff\x7f", 6));
    // Closed before the dialog reads the file, so that the bytes are on disk.
    broken.close();
    feedback.fileAnswers.push_back(broken.fileName());
    dlg->LoadVMVBtn->click();
    EXPECT_EQ(movies().vertexMovie.get(), before);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("broken.vmv")));

    // Loaded back: the same movie, its first frame shown.
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("morph.vmv")));
    dlg->LoadVMVBtn->click();
    ASSERT_NE(movies().vertexMovie.get(), before);
    // The edited 15 and the unused count of the last state both survive the way through the file.
    EXPECT_EQ(movie().nrOfFrames, (std::vector<int>{15, 20, 5}));
    EXPECT_EQ(meshX(), movie().vertexX[0]);

    // A mesh of another vertex count is refused by every step and left alone.
    putMesh(30, 4);
    // A copy and not a reference, since the steps below could otherwise change both sides of the
    // comparison.
    const std::vector<float> other = meshX();
    feedback.clear();
    dlg->SingleStepForwardBtn->click();
    dlg->MovieSlider->setValue(25);
    EXPECT_EQ(meshX(), other);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral(
        "INFO - Number of vertices in vertex movie does not match number of vertices in current mesh.")));
    dlg->PlayBtn->click();
    // Play must refuse before it starts the timer, or the mismatch would come up again on every
    // tick.
    EXPECT_FALSE(dlg->timer()->isActive());
    // Adding a state is checked apart from playing: the movie expects one number of vertices in
    // all its states, so it must not grow here.
    const int states = movie().nrOfStates;
    dlg->AddVertexPositionsOfCurrentMeshBtn->click();
    EXPECT_EQ(movie().nrOfStates, states);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("The existing vertex movie expects a different number")));
}

TEST_F(MovieWindowsTest, ClosingTheWindowDeletesTheMovieWindows)
{
    ASSERT_TRUE(run("slotVertexMovieDlg"));
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    // A QPointer turns null when its widget is deleted, which the end of the test relies on. A
    // plain pointer would dangle there.
    QPointer<QWidget> dlg = window->followedDialog(FollowedDialog::VertexMovie);
    QPointer<QWidget> studio = window->followedDialog(FollowedDialog::MovieStudio);
    ASSERT_TRUE(dlg && studio);
    // Calling the command for a hidden studio must bring back the same object, so that its
    // settings are kept.
    studio->hide();
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    EXPECT_EQ(window->followedDialog(FollowedDialog::MovieStudio), studio.data()) << "the same studio again";
    EXPECT_TRUE(studio->isVisible());
    // Closed as the window manager closes it, the studio takes its floating
    // placement dock along, and brings it back when it opens again.
    QDockWidget* placement = qobject_cast<MovieStudio*>(studio.data())->EditBitmapPositionDkWdg;
    placement->show();
    QApplication::processEvents();
    // The checks below mean something only for a floating dock, which is a window of its own and
    // can stay on screen when the studio goes.
    ASSERT_TRUE(placement->isFloating() && placement->isVisible());
    studio->close();
    QApplication::processEvents();
    EXPECT_FALSE(studio->isVisible());
    EXPECT_FALSE(placement->isVisible()) << "the placement dock stayed alone";
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    EXPECT_TRUE(placement->isVisible());
    // The scene overview lists this window's meshes: it goes with it.
    ASSERT_TRUE(run("slotCallSceneOverviewDlg"));
    const QPointer<SceneOverviewDlg> overview = sceneOverviewDialog();
    ASSERT_TRUE(overview && overview->isVisible());
    EXPECT_EQ(overview->MeshesTable->rowCount(), 1);
    // The dialogs hold on to the window's scene, so closing the window has to delete them and not
    // just hide them.
    window->destroyChildWindow(window3D);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(studio.isNull());
    EXPECT_TRUE(overview.isNull()) << "the scene overview stayed behind its window";
}

namespace {

// Starts with a scene movie of three states that differ in rotation and in coordinates, so
// playback can be checked on both.
class MovieStudioTest : public MovieWindowsTest
{
protected:
    void SetUp() override
    {
        MovieWindowsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
        studio = qobject_cast<MovieStudio*>(window->followedDialog(FollowedDialog::MovieStudio));
        ASSERT_NE(studio, nullptr);
        // Set before the states are added, because a state stores vertex coordinates only if this
        // option is on at that time.
        studio->IncludeMeshVertexCoordsOp->setChecked(true);
        for (double rotation : {0.0, 60.0, 120.0}) {
            // View and mesh are both changed before the click, which records them together. The X
            // extents become 48, 57.6 and 69.12 at 0, 60 and 120 degrees.
            view->scene().view.rotationY = rotation;
            scaleMesh(1.2f);
            studio->AddStateInfoFromCurrentSceneBtn->click();
        }
        ASSERT_TRUE(movies().sceneMovie);
    }
    // Not const, because the recording test changes the mesh file name in the movie before it
    // saves.
    MovieData3D& movie() { return *movies().sceneMovie; }
    std::vector<int> frameNumbers()
    {
        std::vector<int> f;
        for (const SceneMovieState& s : movie().states)
            f.push_back(s.frameNumber);
        return f;
    }
    MovieStudio* studio = nullptr;
};

}  // namespace

TEST_F(MovieStudioTest, StatesTimelineAndSlider)
{
    // New states are placed ten frames apart, starting with frame 1.
    EXPECT_EQ(frameNumbers(), (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(studio->MovieSlider->maximum(), 21);
    EXPECT_EQ(studio->CurrentPlayStateSpBx->maximum(), 2);
    EXPECT_EQ(studio->TimelineTbWdg->rowCount(), 3);
    EXPECT_EQ(studio->TimelineTbWdg->item(2, 1)->text(), QStringLiteral("sphere40.srf"));
    EXPECT_EQ(meshX(), movie().states[1].x) << "after the third state the player shows the second";

    studio->MovieSlider->setValue(15);
    // The second segment runs from frame 11 to 21. Frame 15 is its sub frame 15 - 11 + 1 = 5.
    EXPECT_EQ(studio->CurrentPlayStateSpBx->value(), 2);
    EXPECT_EQ(studio->CurrentPlaySubFrameSpBx->value(), 5);
    // The weight of the later state is (15 - 11) / 10 = 0.4. One vertex serves as the sample.
    EXPECT_FLOAT_EQ(meshX()[7], 0.6f * movie().states[1].x[7] + 0.4f * movie().states[2].x[7]);
    // The view uses the same weight as the mesh: 60 + 0.4 * (120 - 60) = 84 degrees.
    EXPECT_NEAR(view->scene().view.rotationY, 84.0, 1e-4);
    const std::vector<float> at15 = meshX();
    studio->MovieSlider->setValue(21);
    EXPECT_EQ(meshX(), at15) << "the slider at 21 changes nothing";

    // Timeline edits: 21 and 1 are refused for the second state, 15 is taken.
    for (const char* refused : {"21", "1"}) {
        // Both values belong to a neighbouring state. Frame numbers have to keep rising, or a
        // segment would have no length.
        studio->TimelineTbWdg->item(1, 0)->setText(QLatin1String(refused));
        EXPECT_EQ(studio->TimelineTbWdg->item(1, 0)->text(), QStringLiteral("11")) << refused;
        EXPECT_EQ(movie().states[1].frameNumber, 11);
    }
    studio->TimelineTbWdg->item(1, 0)->setText(QStringLiteral("15"));
    EXPECT_EQ(frameNumbers(), (std::vector<int>{1, 15, 21}));
    // A segment is as long as the distance of its two states: 15 - 1 = 14.
    EXPECT_EQ(movie().segmentLength(0), 14);

    // Removing the middle state drops its own segment: the last state moves down by 6.
    studio->CurrentStateSpBx->setValue(2);
    // The box counts states from 1, so 2 removes states[1]. Its segment was 21 - 15 = 6 frames
    // long, and 21 - 6 = 15 is the new place of the last state.
    studio->RemoveStateBtn->click();
    EXPECT_EQ(frameNumbers(), (std::vector<int>{1, 15}));
}

TEST_F(MovieStudioTest, RecordsASnapshotSeriesAtTheRenderSizeAndLoadsItBack)
{
    // A screen bitmap on the first state, placed in the screen plane.
    QImage bitmap(512, 512, QImage::Format_RGB32);
    bitmap.fill(QColor(200, 30, 40));
    ASSERT_TRUE(bitmap.save(dir.filePath(QStringLiteral("screen.png"))));
    studio->CurrentStateSpBx->setValue(1);
    studio->BitmapFileNameEd->setText(dir.filePath(QStringLiteral("screen.png")));
    studio->AttachBitmapFileToCurrentStateBtn->click();
    // ASSERT, because the lines below read bitmaps[0].
    ASSERT_EQ(movie().states[0].bitmaps.size(), 1u);
    EXPECT_EQ(studio->TimelineTbWdg->item(0, 3)->text(), QStringLiteral("screen.png"));
    // The placement dock shows and edits the edited state, also the last one.
    studio->EditBitmapPositionDkWdg->show();
    QApplication::processEvents();
    EXPECT_EQ(studio->NrOfStateBitmapsLbl->text(), QStringLiteral("/1"));
    // The odd value also serves after the movie is loaded back, to show that the shift went
    // through the file.
    studio->BitmapYShiftSpBx->setValue(12.5);
    EXPECT_FLOAT_EQ(movie().states[0].bitmaps[0].upDownShift, 12.5f);
    studio->CurrentStateSpBx->setValue(3);
    // The third state has no bitmap, so the dock must follow the edited state and not keep showing
    // the first one's.
    EXPECT_EQ(studio->NrOfStateBitmapsLbl->text(), QStringLiteral("/0"));
    // Back to the first state, since the quad and the pixel counts below need its bitmap.
    studio->CurrentStateSpBx->setValue(1);
    EXPECT_TRUE(movies().screenBitmapQuad.has_value());
    // Shown in the screen plane, the red bitmap covers a good part of the picture.
    auto redPixels = [this] {
        // Every second pixel in both directions is tested, a quarter of the picture. The limits
        // leave room for shading around the bitmap's colour of 200, 30, 40.
        const QImage shot = view->snapshotImage();
        int red = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                red += qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return red;
    };
    // Counted before 2D mode is on, because some of the bitmap may already be in view.
    const int beforeRed = redPixels();
    studio->Use2DModeOp->setChecked(true);
    ASSERT_TRUE(movies().screenBitmapQuad && movies().screenBitmapQuad->screenPlane);
    const int shownRed = redPixels();
    EXPECT_GT(shownRed, 2000) << beforeRed;
    // The relative bound shows that the screen plane made the difference: with 500 red samples
    // before, more than 2100 are needed.
    EXPECT_GT(shownRed, 4 * beforeRed + 100);

    // Recorded at 720 x 576 from the first frame: 21 snapshots, the last one the last state.
    studio->UseRenderWindowSize->setChecked(true);
    studio->SaveFramesDuringAnimationOp->setChecked(true);
    // Size and saving are switched on before Play so that the very first frame is already recorded
    // at the render size.
    studio->PlayBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(720, 576));
    ASSERT_TRUE(waitUntilStopped(studio->timer()));
    EXPECT_EQ(meshX(), movie().states[2].x);
    QStringList names;
    for (int i = 1; i <= 21; ++i)
        names << dir.filePath(QStringLiteral("CerebrixMovie-%1.png").arg(i));
    for (const QString& n : names)
        EXPECT_TRUE(QFileInfo::exists(n)) << n.toStdString();
    // The last state must be saved once, without a further snapshot after the end.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("CerebrixMovie-22.png"))));
    // A second library reads the files, so the check does not depend on Qt reading back what it
    // wrote. The script prints the set of sizes, and a single entry proves that all 21 agree.
    QProcess pil;
    pil.start(QStringLiteral("/usr/bin/python3"),
              QStringList{QStringLiteral("-c"),
                          QStringLiteral("import sys\nfrom PIL import Image\n"
                                         "print(set(Image.open(p).size for p in sys.argv[1:]))")} +
                  names);
    ASSERT_TRUE(pil.waitForFinished(60000) && pil.exitCode() == 0) << pil.readAllStandardError().toStdString();
    EXPECT_EQ(pil.readAllStandardOutput().trimmed(), QByteArray("{(720, 576)}"));

    // Saved (its mesh beside it), cleared and loaded back in a fresh studio after the 3D window was resized.
    QString why;
    ASSERT_TRUE(writeSrfFile(dir.filePath(QStringLiteral("head.srf")), *view->scene().current(), why));
    // The recorded folder does not exist, so the load further down can find the mesh only by
    // looking for its file name beside the movie.
    movie().meshFileName = QStringLiteral("/elsewhere/head.srf");
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("scene.CMV")));
    studio->SaveCMVBtn->click();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("scene.CMV")))) << "no second extension";
    studio->ClearMovieBtn->click();
    EXPECT_FALSE(movies().sceneMovie);
    EXPECT_FALSE(movies().screenBitmapQuad) << "the bitmap goes with the movie";
    // The window gets another size, so the 720 x 576 seen after the load must come from the movie
    // file.
    qobject_cast<QMdiSubWindow*>(window3D->parentWidget())->resize(400, 300);
    // Deleted and not closed, so that the command has to build a new studio with default settings.
    // The pointer is invalid until it is set again below.
    delete studio;
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    studio = qobject_cast<MovieStudio*>(window->followedDialog(FollowedDialog::MovieStudio));
    ASSERT_NE(studio, nullptr);
    // The option is off in the new studio, which makes its checked state after the load a proof
    // that the file set it.
    EXPECT_FALSE(studio->UseRenderWindowSize->isChecked());
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("scene.CMV")));
    // The movie's mesh replaces the window's changed one: asked first, discarded.
    feedback.saveChoices = {SaveChoice::Discard};
    studio->LoadCMVBtn->click();
    // The prepared answer is gone, which shows that the question was really asked.
    EXPECT_TRUE(feedback.saveChoices.empty());
    ASSERT_TRUE(movies().sceneMovie);
    EXPECT_EQ(frameNumbers(), (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(movie().states[0].bitmaps.size(), 1u);
    EXPECT_FLOAT_EQ(movie().states[0].bitmaps[0].upDownShift, 12.5f);
    EXPECT_TRUE(studio->UseRenderWindowSize->isChecked());
    EXPECT_EQ(studio->RenderWindowWidthSpBx->value(), 720);
    EXPECT_EQ(studio->RenderWindowHeightSpBx->value(), 576);
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(720, 576));
    // After a load the player shows the first state, with its stored coordinates unchanged.
    EXPECT_EQ(meshX(), movie().states[0].x);

    // As after a restart: a new 3D window without a mesh takes the mesh from beside the movie.
    MDIWindowOpenGL* second = window->newMDIWindowOpenGL(nullptr);
    ASSERT_NE(second, nullptr);
    // The studio loads into the active 3D window, so the new one must be active before the click.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    QApplication::processEvents();
    CXZNOpenGLView* fresh = openGLViewOf(second->glView);
    ASSERT_EQ(fresh->scene().meshCount, 0);
    feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("scene.CMV")));
    studio->LoadCMVBtn->click();
    ASSERT_EQ(fresh->scene().meshCount, 1);
    // Read through the new scene, because movies() of the fixture still means the first window.
    const MovieData3D* loaded = SceneMovies::of(fresh->scene()).sceneMovie.get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->nrOfStates(), 3);
    EXPECT_EQ(fresh->scene().current()->vertexX, loaded->states[0].x);
    // Loading must not move the process to another folder. The canonical path is used because
    // currentPath may report a temporary folder with its links resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(MovieWindowsTest, AddStateWorksAfterAFailedLoad)
{
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    auto* studio = qobject_cast<MovieStudio*>(window->followedDialog(FollowedDialog::MovieStudio));
    ASSERT_NE(studio, nullptr);
    QFile broken(dir.filePath(QStringLiteral("cut.cmv")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The length is given because of the zero bytes, as for the broken vertex movie.
    broken.write(QByteArray("\x01\x00\x02\x00\x00\x00", 6));
    broken.close();
    feedback.fileAnswers.push_back(broken.fileName());
    studio->LoadCMVBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("WARNING - Can not open specified movie file")));
    EXPECT_FALSE(movies().sceneMovie) << "no empty movie is left in place";
    feedback.clear();
    // The coordinates option has not been set here, so this state holds no vertex coordinates. The
    // refusal further down relies on that.
    studio->AddStateInfoFromCurrentSceneBtn->click();
    ASSERT_TRUE(movies().sceneMovie);
    EXPECT_EQ(movies().sceneMovie->nrOfStates(), 1);
    // An empty movie left by the failed load would have no matching vertex count, and the first
    // state would then be refused.
    EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("different number of vertices")));

    // A mesh of another size: replacing the state's coordinates is refused.
    putMesh(25, 4);
    studio->IncludeMeshVertexCoordsOp->setChecked(true);
    studio->ReplaceStateInfoFromCurrentSceneBtn->click();
    // The refused replacement must leave the state as it was, without any of the new mesh's
    // coordinates.
    EXPECT_EQ(movies().sceneMovie->states[0].hasVertexCoords, 0);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("The existing movie expects a different number")));
    feedback.clear();
    // With one state there is no segment to play, so Play has to report that and do nothing more.
    studio->PlayBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("INFO - You need at least two states to run a movie.")));
}

TEST_F(MovieStudioTest, AFailedSnapshotStopsThePlayerAndSaysSo)
{
    studio->SaveFramesDuringAnimationOp->setChecked(true);
    // Nothing creates the folder, so the first snapshot already fails.
    studio->MovieNameEd->setText(dir.filePath(QStringLiteral("no such folder/CerebrixMovie")));
    studio->CurrentStateSpBx->setValue(1);
    // Drops earlier messages, because the number of messages is checked below.
    feedback.clear();
    studio->PlayBtn->click();
    ASSERT_TRUE(waitUntilStopped(studio->timer()));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Could not save the snapshot")));
    EXPECT_EQ(feedback.messages.size(), 1u) << "one report, then the player stops";
    // The player must stop at the frame that failed and not go on to the next.
    EXPECT_LT(studio->currentSubFrame, 2);
}

TEST_F(MovieWindowsTest, SurfaceMapsBecomeOneStateEach)
{
    ASSERT_TRUE(run("on_callMovieStudioMainWindow"));
    auto* studio = qobject_cast<MovieStudio*>(window->followedDialog(FollowedDialog::MovieStudio));
    ASSERT_NE(studio, nullptr);
    SurfaceMesh& mesh = *view->scene().current();
    // A reference to the map set in the mesh itself, so the last check of the test sees what the
    // studio did to it.
    SurfaceMapSet& maps = ensureSurfaceMaps(mesh);
    maps.smpNrOfVertices = mesh.nrOfVertices;
    for (int i = 0; i < 3; ++i) {
        SurfaceMap map;
        map.smpClusterCheck = 0;
        map.smpData.resize(size_t(mesh.nrOfVertices));
        // The three maps share out the vertices by their index modulo 3. Vertex 4 has 4 % 3 = 1
        // and so gets 6 in map 1 and 0 in the other two.
        for (int v = 0; v < mesh.nrOfVertices; ++v)
            map.smpData[size_t(v)] = v % 3 == i ? 6.0f : 0.0f;
        maps.maps.push_back(std::move(map));
    }
    studio->AddSMPsBtn->click();
    ASSERT_TRUE(movies().sceneMovie);
    const MovieData3D& movie = *movies().sceneMovie;
    ASSERT_EQ(movie.nrOfStates(), 3);
    std::vector<int> frames;
    for (const SceneMovieState& s : movie.states)
        frames.push_back(s.frameNumber);
    EXPECT_EQ(frames, (std::vector<int>{1, 11, 21}));
    // Adding maps stores colours in the states, but it must not leave the user's own option
    // switched on.
    EXPECT_FALSE(studio->IncludeMeshVertexColorsOp->isChecked()) << "the option as it was";
    for (int i = 0; i < 3; ++i) {
        const std::vector<int>& codes = movie.states[size_t(i)].colorCodes;
        // ASSERT, because the loop below reads the first six codes, two vertices for each map.
        // Each is checked both ways, so a vertex coloured by the wrong map fails too.
        ASSERT_EQ(codes.size(), size_t(mesh.nrOfVertices));
        // Map i colours exactly its third of the vertices.
        for (int v = 0; v < 6; ++v)
            EXPECT_EQ(codes[size_t(v)] >= 1056964608, v % 3 == i) << i << " " << v;
    }
    // The maps are shown one after the other to take their colours, and the last one stays as the
    // only map shown.
    EXPECT_EQ(maps.smpShownMaps, (std::vector<int>{2}));
}
