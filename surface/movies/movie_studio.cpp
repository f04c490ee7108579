/*
 * Runs the movie studio window, which records states from the current scene, edits them in a
 * timeline and a bitmap dock, and plays, loads and saves the movie. The movie belongs to the
 * scene's SceneMovies and is looked up anew through movie(); view and mesh are borrowed pointers,
 * refreshed from the active view. The play position exists twice, from 0 in currentPlayState and
 * currentSubFrame and from 1 in the spin boxes, so both must be moved together. Playback goes from
 * the timer to showFrame, and controls are mostly set with their signals blocked so that they do
 * not start it again.
 */
#include "surface/movies/movie_studio.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/maps/surface_map_block.h"
#include "surface/movies/cmv_file.h"
#include "surface/movies/movie_playback.h"
#include "surface/movies/opengl_view_movies.h"
#include "surface/movies/scene_movie.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

const QString kDefaultName = QStringLiteral("CerebrixMovie");

}  // namespace

MovieStudio::MovieStudio(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    delete statusBar();
    EditBitmapPositionDkWdg->setFloating(true);
    connect(LoadCMVBtn, &QPushButton::clicked, this, &MovieStudio::on_loadCMV);
    connect(SaveCMVBtn, &QPushButton::clicked, this, &MovieStudio::on_saveCMV);
    connect(ClearMovieBtn, &QPushButton::clicked, this, &MovieStudio::clearMovie);
    connect(AddStateInfoFromCurrentSceneBtn, &QPushButton::clicked, this, &MovieStudio::addStateFromCurrentScene);
    connect(ReplaceStateInfoFromCurrentSceneBtn, &QPushButton::clicked, this,
            &MovieStudio::replaceStateWithCurrentScene);
    connect(RemoveStateBtn, &QPushButton::clicked, this, &MovieStudio::removeState);
    connect(PlayBtn, &QPushButton::clicked, this, &MovieStudio::play);
    connect(SingleStepForwardBtn, &QPushButton::clicked, this, &MovieStudio::goOneStepForward);
    connect(SingleStepBackwardBtn, &QPushButton::clicked, this, &MovieStudio::goOneStepBackward);
    connect(PauseBtn, &QPushButton::clicked, this, &MovieStudio::pause);
    // The slots of these boxes and of the slider can show a frame, so code that merely wants to
    // move a control has to block its signals.
    connect(CurrentPlaySubFrameSpBx, &QSpinBox::valueChanged, this, &MovieStudio::switchToFrame);
    connect(CurrentPlayStateSpBx, &QSpinBox::valueChanged, this, &MovieStudio::switchToState);
    connect(MovieSlider, &QSlider::valueChanged, this, &MovieStudio::changedSliderValue);
    connect(CurrentPlayFrameSpBx, &QSpinBox::valueChanged, this, &MovieStudio::changeOverallFrameValue);
    connect(AddSMPsBtn, &QPushButton::clicked, this, &MovieStudio::addSMPsAsActStates);
    connect(BrowseScreenBitmapBtn, &QToolButton::clicked, this, &MovieStudio::on_selectBitmapFile);
    connect(AttachBitmapFileToCurrentStateBtn, &QPushButton::clicked, this, &MovieStudio::on_attachBitmapFileToState);
    connect(CurrentStateSpBx, &QSpinBox::valueChanged, this, &MovieStudio::on_CurrentStateChanged);
    connect(TimelineTbWdg, &QTableWidget::cellChanged, this, &MovieStudio::changedTimelineTableInCell);
    connect(BitmapDisplaySizeSpBx, &QDoubleSpinBox::valueChanged, this, &MovieStudio::on_ChangeBitmapDisplaySize);
    connect(BitmapDistanceSpBx, &QDoubleSpinBox::valueChanged, this, &MovieStudio::on_ChangeBitmapDistance);
    connect(BitmapYShiftSpBx, &QDoubleSpinBox::valueChanged, this, &MovieStudio::on_ChangeBitmapShiftY);
    connect(BitmapZShiftSpBx, &QDoubleSpinBox::valueChanged, this, &MovieStudio::on_ChangeBitmapShiftZ);
    connect(Use2DModeOp, &QCheckBox::stateChanged, this, &MovieStudio::on_ChangedBitmapDisplayOption);
    connect(EditBitmapPositionDkWdg, &QDockWidget::visibilityChanged, this,
            &MovieStudio::on_BitmapDkWdgVisibilityChanged);
    RenderWindowWidthSpBx->setValue(720);
    RenderWindowHeightSpBx->setValue(576);
    adjustSize();
}

MovieStudio::~MovieStudio()
{
    releaseResources();
}

void MovieStudio::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // A floating dock is a window of its own and is therefore hidden by hand. The flag is set only
    // when that happens here, so a dock that the user had closed stays closed at the next show.
    if (event->spontaneous() || !EditBitmapPositionDkWdg->isFloating() || !EditBitmapPositionDkWdg->isVisible())
        return;   // minimised, or the dock stays with the window anyway
    placementDockHidden = true;
    EditBitmapPositionDkWdg->hide();
}

void MovieStudio::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placementDockHidden)
        return;
    placementDockHidden = false;
    EditBitmapPositionDkWdg->show();
}

// May run more than once: the pointer is nulled, so the destructor's call finds nothing left to
// delete after an earlier one. initDlg makes a new timer when one is needed.
void MovieStudio::releaseResources()
{
    stopTimer();
    delete playTimer;
    playTimer = nullptr;
}

// Drops the borrowed mesh pointer before it dangles. A negative index stands for all meshes of the
// view, any other counts only if it is the slot that mesh points to; a notice from another view is
// ignored. The timer is stopped first, so playback does not go on without its mesh.
void MovieStudio::meshGoingAway(CXZNOpenGLView* from, int index)
{
    if (!from || from != view)
        return;
    if (index < 0 || (index < SurfaceScene::kMeshCapacity && mesh == &from->scene().meshes[size_t(index)])) {
        stopTimer();
        mesh = nullptr;
    }
}

void MovieStudio::stopTimer()
{
    if (playTimer && playTimer->isActive())
        playTimer->stop();
}

void MovieStudio::setBlocked(QSpinBox* box, int value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

// Puts the position back to the first frame, 0 inside and 1 in the boxes, and switches three of
// the include options on again. The timer is created once and then reused, so its timeout is
// connected only once.
void MovieStudio::initDlg()
{
    if (!playTimer) {
        playTimer = new QTimer(this);
        connect(playTimer, &QTimer::timeout, this, &MovieStudio::playTimerTick);
    } else {
        playTimer->stop();
    }
    currentPlayState = 0;
    currentSubFrame = 0;
    for (QSpinBox* box : {CurrentPlayFrameSpBx, CurrentPlaySubFrameSpBx, CurrentPlayStateSpBx}) {
        const QSignalBlocker block(box);
        box->setValue(1);
        box->setRange(1, 1000000);
    }
    IncludeViewpointOp->setChecked(true);
    IncludeSubjectScreenBitmapBtn->setChecked(true);
    IncludeMeshSliceLevelsOp->setChecked(true);
}

// Without an active view the former pointer is kept, so a false result does not mean that view is
// null.
bool MovieStudio::getOpenGLViewPtr()
{
    CXZNOpenGLView* active = activeOpenGLView();
    if (!active)
        return false;
    view = active;
    return true;
}

// Moves the studio to whichever view is active now. After a false, mesh is null if the view has no
// current mesh, but unchanged if there was no active view.
bool MovieStudio::getCurrentMeshPtr()
{
    if (!getOpenGLViewPtr())
        return false;
    mesh = view->scene().current();
    return mesh != nullptr;
}

// Asking can change the scene: SceneMovies::of adds the component when there is none yet. The
// returned pointer ends with the movie, so it must not be used after a load or clearMovie.
MovieData3D* MovieStudio::movie() const
{
    return view ? SceneMovies::of(view->scene()).sceneMovie.get() : nullptr;
}

// Also refreshes view and mesh, which the callers need for the frame they show next. One state
// alone, or states without frames between them, give null.
MovieData3D* MovieStudio::playableMovie()
{
    if (!getCurrentMeshPtr())
        return nullptr;
    MovieData3D* m = movie();
    return m && m->nrOfStates() >= 2 && m->getOverallNumberOfFrames() != 0 ? m : nullptr;
}

void MovieStudio::showFrame(int s, int f, bool save, const QString& name, bool keepViewpoint)
{
    MovieData3D* m = movie();
    if (!m || !view)
        return;
    SceneMovies& movies = SceneMovies::of(view->scene());
    // A frame that fails ends playback; otherwise the next tick would run into the same failure,
    // message included.
    if (!m->setAnimationStateFrame(s, f, view->scene(), movies, save, name, keepViewpoint))
        stopTimer();
}

void MovieStudio::setMovieSliderAndOverallFrameSpinBoxQuietly(int value)
{
    {
        const QSignalBlocker block(MovieSlider);
        MovieSlider->setValue(value);
    }
    setBlocked(CurrentPlayFrameSpBx, value);
}

// With rebuild the counts and the table are made anew; without it only the ranges of the play
// controls follow the movie. When there is no movie it leaves early, so a rebuild ends with an
// empty table and the old ranges.
void MovieStudio::updateDlgVars(bool rebuild)
{
    if (rebuild) {
        NrOfStatesEd->clear();
        NrOfVerticesEd->clear();
        const QSignalBlocker block(TimelineTbWdg);
        TimelineTbWdg->clear();
        TimelineTbWdg->setColumnCount(4);
        TimelineTbWdg->setRowCount(0);
        TimelineTbWdg->setHorizontalHeaderLabels(
            {QStringLiteral("Frame"), QStringLiteral("Name"), QStringLiteral("Icon"), QStringLiteral("Bitmaps")});
    }
    if (!getOpenGLViewPtr())
        return;
    MovieData3D* m = movie();
    if (!m || m->nrOfStates() == 0)
        return;
    const int n = m->nrOfStates();
    if (rebuild) {
        NrOfStatesEd->setText(QString::number(n));
        NrOfVerticesEd->setText(QString::number(m->nrOfVertices));
        CurrentStateSpBx->setRange(1, n);
    }
    const int total = m->getOverallNumberOfFrames();
    // Blocked because setRange moves a value that lies outside the new range, and the change would
    // then show a frame.
    for (QWidget* w : std::initializer_list<QWidget*>{CurrentPlayStateSpBx, CurrentPlaySubFrameSpBx, MovieSlider})
        w->blockSignals(true);
    if (total == 0) {
        CurrentPlayStateSpBx->setRange(0, 0);
        CurrentPlaySubFrameSpBx->setRange(0, 0);
        MovieSlider->setRange(0, 0);
    } else {
        // n states have n - 1 transitions, and play starts from the first state of one: four
        // states give the range 1 to 3.
        CurrentPlayStateSpBx->setRange(1, std::max(1, n - 1));
        CurrentPlaySubFrameSpBx->setRange(1, 100000);
        MovieSlider->setRange(1, total);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{CurrentPlayStateSpBx, CurrentPlaySubFrameSpBx, MovieSlider})
        w->blockSignals(false);
    if (!rebuild)
        return;
    // Filling the cells would otherwise be reported as edits and run changedTimelineTableInCell
    // for them.
    const QSignalBlocker block(TimelineTbWdg);
    TimelineTbWdg->setRowCount(n);
    QStringList rows;
    for (int i = 0; i < n; ++i) {
        const SceneMovieState& st = m->states[size_t(i)];
        rows << QString::number(i + 1);
        TimelineTbWdg->setItem(i, 0, new QTableWidgetItem(QString::number(st.frameNumber)));
        TimelineTbWdg->setItem(i, 1, new QTableWidgetItem(st.meshName));
        TimelineTbWdg->setItem(i, 2, new QTableWidgetItem(QString()));
        QString bitmap;
        if (!st.bitmaps.empty()) {
            QString name = st.bitmaps[0].fileName;
            convertWinDirSlashes2UnixSlashes(name);
            bitmap = getFileNameFromFullFileName(name);
        }
        TimelineTbWdg->setItem(i, 3, new QTableWidgetItem(bitmap));
    }
    TimelineTbWdg->setVerticalHeaderLabels(rows);
    TimelineTbWdg->resizeColumnsToContents();
    TimelineTbWdg->resizeRowsToContents();
}

// Takes an edit over into the movie: column 0 is the frame number, column 1 the mesh name. Text
// typed into the other columns does not reach the movie.
void MovieStudio::changedTimelineTableInCell(int row, int col)
{
    MovieData3D* m = movie();
    if (!m || row < 0 || row >= m->nrOfStates())
        return;
    const QTableWidgetItem* item = TimelineTbWdg->item(row, col);
    const QString text = item ? item->text() : QString();
    SceneMovieState& st = m->states[size_t(row)];
    if (col == 0) {
        const int v = text.trimmed().toInt();
        const int n = m->nrOfStates();
        // A number must stay strictly between its neighbours, the order the file reader insists
        // on: between 10 and 20 only 11 to 19 pass. Text that is no number reads as 0 and is
        // judged like any other value.
        const bool refused = v > kMaxMovieFrameNumber || v < -kMaxMovieFrameNumber ||
                             (row < n - 1 && v >= m->states[size_t(row) + 1].frameNumber) ||
                             (row > 0 && v <= m->states[size_t(row) - 1].frameNumber);
        if (refused) {
            // Puts the old number back without the change being taken for another edit.
            const QSignalBlocker block(TimelineTbWdg);
            if (QTableWidgetItem* cell = TimelineTbWdg->item(row, col))
                cell->setText(QString::number(st.frameNumber));
            return;
        }
        st.frameNumber = v;
        updateDlgVars(false);
    } else if (col == 1) {
        // Cut to the length that the file reader accepts; a longer name would make the saved movie
        // unreadable.
        st.meshName = text.left(kMaxCmvName);
    }
}

void MovieStudio::addStateFromCurrentScene()
{
    if (!getCurrentMeshPtr())
        return;
    const bool viewpoint = IncludeViewpointOp->isChecked(), slices = IncludeMeshSliceLevelsOp->isChecked();
    const bool coords = IncludeMeshVertexCoordsOp->isChecked(), colors = IncludeMeshVertexColorsOp->isChecked();
    if (!viewpoint && !slices && !coords && !colors)
        return;
    SceneMovies& movies = SceneMovies::of(view->scene());
    if (!movies.sceneMovie) {
        movies.sceneMovie = std::make_unique<MovieData3D>();
        // The first state fixes the vertex count, and meshes recorded later have to match it.
        movies.sceneMovie->nrOfVertices = mesh->nrOfVertices;
    }
    MovieData3D& m = *movies.sceneMovie;
    if (mesh->nrOfVertices != m.nrOfVertices) {
        showInfoMessageBox(sceneMovieVertexCountMessage());
        return;
    }
    const int step = std::max(AddFramesSpBx->value(), 1);
    // Tested before anything is allocated, so a refusal leaves the states alone. Subtracting the
    // step from the limit avoids a sum that could overflow.
    if (m.nrOfStates() > 0 && m.states.back().frameNumber > kMaxMovieFrameNumber - step)
        return;   // no frame number is left for another state
    // The two calls belong together: one appends the state with the chosen blocks, the other fills
    // it from the scene.
    m.allocateMemoryForOneNewState(coords, colors, viewpoint, slices);
    m.setInfoForNewState(view->scene().view, *mesh);
    const int n = m.nrOfStates();
    // The new state is already in the list, so its predecessor is the last but one. The first
    // state gets frame 1; after a state at 10, a step of 30 gives 40.
    m.states.back().frameNumber = n == 1 ? 1 : m.states[size_t(n) - 2].frameNumber + step;
    // Must come before the box is set: it widens the range to n, and without that setValue(n)
    // would be held at the old maximum.
    updateDlgVars(true);
    if (CurrentStateSpBx->value() == n)
        on_CurrentStateChanged(n);   // the slot runs also when the box holds n already
    else
        CurrentStateSpBx->setValue(n);
}

void MovieStudio::replaceStateWithCurrentScene()
{
    if (!getCurrentMeshPtr())
        return;
    MovieData3D* m = movie();
    const int e = CurrentStateSpBx->value() - 1;
    const bool viewpoint = IncludeViewpointOp->isChecked(), slices = IncludeMeshSliceLevelsOp->isChecked();
    const bool coords = IncludeMeshVertexCoordsOp->isChecked(), colors = IncludeMeshVertexColorsOp->isChecked();
    if (!m || (!viewpoint && !slices && !coords && !colors) || e < 0 || e >= m->nrOfStates())
        return;
    if (!m->changeInfoForState(e, view->scene().view, *mesh, coords, colors, viewpoint, slices)) {
        showInfoMessageBox(sceneMovieVertexCountMessage());
        return;
    }
    updateDlgVars(false);
}

void MovieStudio::removeState()
{
    if (!getCurrentMeshPtr())
        return;
    MovieData3D* m = movie();
    if (!m)
        return;
    // The last state goes by way of clearMovie, which frees the whole movie, so the next state
    // added may set another vertex count.
    if (m->nrOfStates() == 1) {
        clearMovie();
        return;
    }
    const int e = CurrentStateSpBx->value() - 1;
    if (e < 0 || e >= m->nrOfStates())
        return;
    m->removeState(e);
    updateDlgVars(true);
}

// The movie is freed before the controls are reset, so that updateDlgVars finds none and leaves
// the table empty.
void MovieStudio::clearMovie()
{
    if (view)
        SceneMovies::of(view->scene()).freeMovieData3D();
    initDlg();
    updateDlgVars(true);
}

// Adds one state for each map by overlaying it alone and recording the scene as the add button
// does. The colour option is forced on for the run, because the overlay is recorded through the
// vertex colours, and is put back at the end; the other include options apply as they are set.
void MovieStudio::addSMPsAsActStates()
{
    if (!getCurrentMeshPtr())
        return;
    SurfaceMapSet* maps = surfaceMapsOf(*mesh);
    if (!maps || maps->smpNrOfMaps() < 1)
        return;
    const bool colors = IncludeMeshVertexColorsOp->isChecked();
    IncludeMeshVertexColorsOp->setChecked(true);
    // Turns null when the view is destroyed; the loop tests it before each map.
    QPointer<CXZNOpenGLView> target = view;
    // Puts the undo colours back if the mesh has some, else saves the present ones as such.
    // Running it before each map keeps one map from being painted over the colours of the last.
    auto restoreOrSave = [&target] {
        SurfaceMesh* current = target->scene().current();
        if (current && !current->colorCodesUndo.empty())
            target->undoMeshColors(false);
        else
            target->slotSaveMeshColorsForUndo();
    };
    restoreOrSave();
    for (int i = 0; i < maps->smpNrOfMaps() && target; ++i) {
        restoreOrSave();
        maps->smpShownMaps = {i};
        target->overlaySMP();
        target->updateCurrentMesh();
        addStateFromCurrentScene();
    }
    IncludeMeshVertexColorsOp->setChecked(colors);
}

void MovieStudio::on_selectBitmapFile()
{
    if (!getOpenGLViewPtr())
        return;
    MovieData3D* m = movie();
    const int e = CurrentStateSpBx->value() - 1;
    if (!m || e < 0 || e >= m->nrOfStates())
        return;
    const QString name = chooseOpenFileName(nullptr, QString(), getCurrentDir(), QStringLiteral("Bitmap files (*.png *.bmp)"));
    if (name.isEmpty())
        return;
    // Changes the directory of the whole process, so relative paths used elsewhere follow it.
    QDir::setCurrent(getPathFromFullFileName(name));
    // The name only goes into the field here; the state gets the bitmap when the attach button is
    // pressed.
    BitmapFileNameEd->setText(name);
}

void MovieStudio::on_attachBitmapFileToState()
{
    if (!getOpenGLViewPtr())
        return;
    MovieData3D* m = movie();
    const int e = CurrentStateSpBx->value() - 1;
    if (!m || e < 0 || e >= m->nrOfStates() || !QFileInfo(BitmapFileNameEd->text()).isFile())
        return;
    // The index is one past the last bitmap, so the picture is added behind those already there: a
    // state with two gets it at index 2.
    m->setScreenBitmapForState(e, int(m->states[size_t(e)].bitmaps.size()), BitmapFileNameEd->text());
    updateDlgVars(true);
    if (EditBitmapPositionDkWdg->isVisible())
        updateBitmapWdgVars();
}

// Fills the dock from the first bitmap of the edited state, whichever one was selected before.
void MovieStudio::updateBitmapWdgVars()
{
    MovieData3D* m = movie();
    // The dock shows the state that its fields edit: the edited state.
    const int e = CurrentStateSpBx->value() - 1;
    if (!m || e < 0 || e >= m->nrOfStates())
        return;
    const SceneMovieState& st = m->states[size_t(e)];
    if (st.bitmaps.empty()) {
        EditBitmapPositionDkWdg->setEnabled(false);
        setBlocked(SelectedStateBitmapSpBx, 0);
        NrOfStateBitmapsLbl->setText(QStringLiteral("/0"));
        return;
    }
    EditBitmapPositionDkWdg->setEnabled(true);
    {
        const QSignalBlocker block(SelectedStateBitmapSpBx);
        SelectedStateBitmapSpBx->setRange(1, int(st.bitmaps.size()));
        SelectedStateBitmapSpBx->setValue(1);
    }
    NrOfStateBitmapsLbl->setText(QStringLiteral("/%1").arg(st.bitmaps.size()));
    const ScreenBitmap& b = st.bitmaps[0];
    const std::pair<QDoubleSpinBox*, float> fields[] = {{BitmapDisplaySizeSpBx, b.displaySize},
                                                        {BitmapDistanceSpBx, b.distance},
                                                        {BitmapYShiftSpBx, b.upDownShift},
                                                        {BitmapZShiftSpBx, b.leftRightShift}};
    // Each field is blocked while it is set, because its slot would store the value back and show
    // a frame for every one of them.
    for (const auto& [box, value] : fields) {
        const QSignalBlocker block(box);
        box->setValue(double(value));
    }
    const QSignalBlocker block(Use2DModeOp);
    Use2DModeOp->setChecked(b.use2D == 1);
}

void MovieStudio::on_BitmapDkWdgVisibilityChanged(bool visible)
{
    if (visible)
        updateBitmapWdgVars();
}

// The common path of the placement slots: it finds the bitmap from the two boxes, which count from
// 1, lets store write one field and shows the result. The outcome of getOpenGLViewPtr is not
// needed, since without an active view the former one goes on being used.
template <typename Store>
void MovieStudio::changeBitmap(Store store)
{
    getOpenGLViewPtr();
    MovieData3D* m = movie();
    const int e = CurrentStateSpBx->value() - 1;
    if (!m || e < 0 || e >= m->nrOfStates())
        return;
    std::vector<ScreenBitmap>& bitmaps = m->states[size_t(e)].bitmaps;
    const int b = SelectedStateBitmapSpBx->value() - 1;
    if (bitmaps.empty() || b < 0 || b >= int(bitmaps.size()))
        return;
    store(bitmaps[size_t(b)]);
    // The one call of showFrame that asks to keep the viewpoint, so an edit is seen from where the
    // user has turned the scene.
    if (view && view->scene().current())
        showFrame(e, 0, false, QString(), true);
}

void MovieStudio::on_ChangeBitmapDisplaySize(double value)
{
    changeBitmap([value](ScreenBitmap& b) { b.displaySize = float(value); });
}

void MovieStudio::on_ChangeBitmapDistance(double value)
{
    changeBitmap([value](ScreenBitmap& b) { b.distance = float(value); });
}

void MovieStudio::on_ChangeBitmapShiftY(double value)
{
    changeBitmap([value](ScreenBitmap& b) { b.upDownShift = float(value); });
}

void MovieStudio::on_ChangeBitmapShiftZ(double value)
{
    changeBitmap([value](ScreenBitmap& b) { b.leftRightShift = float(value); });
}

void MovieStudio::on_ChangedBitmapDisplayOption(int)
{
    const bool on = Use2DModeOp->isChecked();
    changeBitmap([on](ScreenBitmap& b) { b.use2D = on ? 1 : 0; });
}

// Takes the position from the state and subframe boxes, so callers set those first. It limits the
// subframe to the segment and brings the slider and the overall box along before it draws.
void MovieStudio::switchToFrame()
{
    MovieData3D* m = playableMovie();
    if (!m)
        return;
    currentPlayState = CurrentPlayStateSpBx->value() - 1;
    if (currentPlayState < 0)
        return;
    // A segment of length 10 has the subframes 0 to 9. The last state starts no segment; its -1
    // ends up as subframe 0 in the next line.
    const int last = currentPlayState + 1 < m->nrOfStates() ? m->segmentLength(currentPlayState) - 1 : -1;
    currentSubFrame = std::max(0, std::min(CurrentPlaySubFrameSpBx->value() - 1, last));
    setMovieSliderAndOverallFrameSpinBoxQuietly(m->getNumberOfFramesUpToState(currentPlayState) + currentSubFrame);
    showFrame(currentPlayState, currentSubFrame, SaveFramesDuringAnimationOp->isChecked(), MovieNameEd->text(), false);
}

// One step forward, for the timer and for the step button alike: the next subframe, then the next
// state, then back to state 1 if the movie loops, else the end.
void MovieStudio::goToNextFrame()
{
    MovieData3D* m = playableMovie();
    if (!m) {
        stopTimer();
        return;
    }
    const int n = m->nrOfStates(), v = CurrentPlayStateSpBx->value(), p = v - 1;
    const int last = p >= 0 && p <= n - 2 ? m->segmentLength(p) - 1 : -1;
    if (currentSubFrame < last) {
        // play may have left -1 here, so the first tick arrives at subframe 0 with the box at 1.
        ++currentSubFrame;
        setBlocked(CurrentPlaySubFrameSpBx, currentSubFrame + 1);
        switchToFrame();
    } else if (p < n - 2 || LoopMovieOp->isChecked()) {
        setBlocked(CurrentPlayStateSpBx, p < n - 2 ? v + 1 : 1);
        // goToState only moves the position and resets the subframe; the picture comes from
        // switchToFrame.
        goToState();
        switchToFrame();
    } else if (playTimer && playTimer->isActive()) {
        // The end of a movie that does not loop. A frame number equal to the segment's length has
        // weight 1, the final state itself, which the subframes stop short of. A step by button
        // does not get here, because goOneStepForward has stopped the timer.
        playTimer->stop();
        showFrame(p, m->segmentLength(p), SaveFramesDuringAnimationOp->isChecked(), MovieNameEd->text(), false);
    }
}

// Moves the position and the controls to the start of the state in the play box without drawing;
// its callers show the frame afterwards.
void MovieStudio::goToState()
{
    if (!getCurrentMeshPtr())
        return;
    MovieData3D* m = movie();
    const int s = CurrentPlayStateSpBx->value() - 1;
    if (!m || m->nrOfStates() < 2 || s < 0 || s >= m->nrOfStates())
        return;
    currentPlayState = s;
    updateDlgVars(false);
    if (m->getOverallNumberOfFrames() == 0)
        return;
    currentSubFrame = 0;
    setMovieSliderAndOverallFrameSpinBoxQuietly(m->getNumberOfFramesUpToState(s));
    setBlocked(CurrentPlaySubFrameSpBx, 1);
}

void MovieStudio::switchToState()
{
    stopTimer();
    goToState();
    if (!getCurrentMeshPtr() || !movie())
        return;
    if (EditBitmapPositionDkWdg->isVisible())
        updateBitmapWdgVars();
    // Saving is off whatever the option says, so jumping to a state writes no snapshot.
    showFrame(currentPlayState, currentSubFrame, false, kDefaultName, false);
}

void MovieStudio::on_CurrentStateChanged(int value)
{
    MovieData3D* m = movie();
    if (!m || value < 1 || value > m->nrOfStates())
        return;
    // Set silently and followed by a direct call, so switchToState runs exactly once, even when
    // the play box held this value already.
    setBlocked(CurrentPlayStateSpBx, value);
    switchToState();
}

void MovieStudio::play()
{
    if (!getCurrentMeshPtr())
        return;
    MovieData3D* m = movie();
    if (!m)
        return;
    if (m->nrOfStates() < 2) {
        showInfoMessageBox(QStringLiteral("INFO - You need at least two states to run a movie."));
        return;
    }
    if (m->nrOfVertices != mesh->nrOfVertices) {
        showInfoMessageBox(
            QStringLiteral("INFO - Number of vertices in movie does not match number of vertices in current mesh."));
        return;
    }
    view->scene().view.axesMode = 0;
    setPlayWindowSize();
    // Without a timer the studio has not been set up or has released it; initDlg makes one and
    // also resets the position.
    if (!playTimer)
        initDlg();
    // The button works as a toggle: pressed during playback, it stops and keeps the position.
    if (playTimer->isActive()) {
        playTimer->stop();
        return;
    }
    const int n = m->nrOfStates(), p = CurrentPlayStateSpBx->value() - 1;
    // goToNextFrame advances before it shows, so -1 is what makes frame 0 the first picture. That
    // is set for a start from the very beginning and, together with state 1, for a restart after
    // the last subframe; from other places play goes on with the next subframe.
    if (p == n - 2) {
        if (currentSubFrame == m->segmentLength(p) - 1) {
            setBlocked(CurrentPlayStateSpBx, 1);
            currentSubFrame = -1;
        }
    } else if (p == 0 && currentSubFrame == 0) {
        currentSubFrame = -1;
    }
    playTimer->start(10);
}

void MovieStudio::pause()
{
    stopTimer();
}

void MovieStudio::goOneStepForward()
{
    stopTimer();
    goToNextFrame();
}

void MovieStudio::goOneStepBackward()
{
    stopTimer();
    MovieData3D* m = playableMovie();
    if (!m)
        return;
    const int n = m->nrOfStates(), v = CurrentPlayStateSpBx->value();
    if (currentSubFrame >= 1) {
        // The box counts from 1, so giving it the present subframe goes one back: from subframe 4,
        // box 5, to box 4. Its signal is left on here because it is what runs switchToFrame.
        CurrentPlaySubFrameSpBx->setValue(currentSubFrame);
    } else if (v - 1 < 1) {
        if (!LoopMovieOp->isChecked())
            return;
        // Looping backwards leads to the last segment, which starts at state n - 1 as the box
        // counts.
        setBlocked(CurrentPlayStateSpBx, n - 1);
        goToState();
        setBlocked(CurrentPlaySubFrameSpBx, m->segmentLength(n - 2));
        switchToFrame();
    } else {
        setBlocked(CurrentPlayStateSpBx, v - 1);
        goToState();
        // Set after goToState, which puts this box to 1. The state now in the play box has the
        // index v - 2, and its length as a box value is its last subframe: length 10 means
        // subframe 9.
        setBlocked(CurrentPlaySubFrameSpBx, m->segmentLength(v - 2));
        switchToFrame();
    }
}

void MovieStudio::changedSliderValue(int value)
{
    MovieData3D* m = playableMovie();
    if (!m)
        return;
    for (int i = 0; i + 1 < m->nrOfStates(); ++i) {
        // The first segment whose successor starts beyond the value contains it. A value past all
        // segments changes nothing.
        if (value < m->getNumberOfFramesUpToState(i + 1)) {
            setBlocked(CurrentPlayStateSpBx, i + 1);
            // The inverse of the sum in switchToFrame: if the state starts at 31, the value 35
            // gives box 5, subframe 4, and 31 + 4 leads back to 35.
            setBlocked(CurrentPlaySubFrameSpBx, std::max(1, value - m->getNumberOfFramesUpToState(i) + 1));
            switchToFrame();
            return;
        }
    }
}

// Does nothing unless the option is set and the view's window sits in a sub-window of the MDI
// area.
void MovieStudio::setPlayWindowSize()
{
    if (!UseRenderWindowSize->isChecked() || !view)
        return;
    QWidget* window3D = view->parentWidget();
    auto* frame = window3D ? qobject_cast<QMdiSubWindow*>(window3D->parentWidget()) : nullptr;
    if (!frame)
        return;
    // A maximised sub-window has to be restored first, as its size is dictated by the area around
    // it.
    if (frame->isMaximized()) {
        frame->showNormal();
        frame->move(0, 0);
    }
    // The size is meant for the 3D window, so the border around it is added: a frame of 820 around
    // a window of 800 becomes 740 for a wanted width of 720.
    frame->resize(frame->width() - window3D->width() + RenderWindowWidthSpBx->value(),
                  frame->height() - window3D->height() + RenderWindowHeightSpBx->value());
}

void MovieStudio::on_saveCMV()
{
    if (!getOpenGLViewPtr())
        return;
    MovieData3D* m = movie();
    if (!m || m->nrOfStates() < 1)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save CMV File"), getCurrentDir(),
                                      QStringLiteral("Cerebrix movie files (*.cmv)"));
    if (name.isEmpty())
        return;
    QDir::setCurrent(QFileInfo(name).absolutePath());
    if (getExtension(name) != QLatin1String("cmv"))
        name += QStringLiteral(".cmv");
    // The render size belongs to the dialog and not to the movie, so it is passed separately;
    // on_loadCMV puts it back into the same three controls.
    const CmvRenderSize size{UseRenderWindowSize->isChecked(), RenderWindowWidthSpBx->value(),
                             RenderWindowHeightSpBx->value()};
    (void)saveSceneMovie(*m, name, size);   // a failure is reported there
}

// The order matters: the file is read into a separate SceneMovies, then the user is asked about
// the mesh, and only then is the movie moved into the scene. Up to that move each return leaves
// the scene's movie and meshes as they were.
void MovieStudio::on_loadCMV()
{
    if (!getOpenGLViewPtr())
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open CMV File"), getCurrentDir(),
                                            QStringLiteral("Cerebrix movie files (*.cmv)"));
    if (name.isEmpty())
        return;
    const QString folder = QFileInfo(name).absolutePath();
    QDir::setCurrent(folder);
    // The movie in place stays until the new one has been read whole.
    CmvRenderSize size;
    SceneMovies read;
    if (!loadSceneMovie(read, name, size))
        return;
    // The movie's mesh replaces the scene's: asked first, Cancel keeps both.
    QString beside;
    // Filled only when the user has agreed; it lives until the function returns and so spans the
    // loadMesh call below.
    std::optional<ReplaceGranted> asked;
    if (!read.sceneMovie->meshFileName.isEmpty()) {
        QString meshName = read.sceneMovie->meshFileName;
        convertWinDirSlashes2UnixSlashes(meshName);
        // Only the file name of the stored mesh path counts, looked up in the movie's folder:
        // /a/b/head.srf beside a movie in /m becomes /m/head.srf. If it is not there, the movie is
        // loaded without a mesh.
        beside = QDir(folder).filePath(getFileNameFromFullFileName(meshName));
        if (!QFileInfo(beside).isFile())
            beside.clear();
        else if (!mayReplace(view->scene(), ReplacedContent::Meshes))
            return;
        else
            asked.emplace(view->scene(), ReplacedContent::Meshes);
    }
    SceneMovies::of(view->scene()).sceneMovie = std::move(read.sceneMovie);
    UseRenderWindowSize->setChecked(size.use);
    RenderWindowWidthSpBx->setValue(size.width);
    RenderWindowHeightSpBx->setValue(size.height);
    // Reads the option and the two boxes set just above, so it has to follow them.
    setPlayWindowSize();
    if (!beside.isEmpty() && view->scene().loadMesh(beside, true))
        if (CerebrixZn* main = cxznMainWnd()) {
            main->slotUpdateToolBoxState();
            main->slotUpdateMeshToolBoxState();
        }
    updateDlgVars(true);
    // Fetched again, because the load may have put another mesh in place.
    if (!getCurrentMeshPtr())
        return;
    setBlocked(CurrentPlayStateSpBx, 1);
    setBlocked(CurrentPlaySubFrameSpBx, 1);
    setMovieSliderAndOverallFrameSpinBoxQuietly(1);
    // A single state has no transition to take a frame from.
    if (movie()->nrOfStates() > 1)
        showFrame(0, 0, false, kDefaultName, false);
}
