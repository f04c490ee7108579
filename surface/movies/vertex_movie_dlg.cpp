/*
 * Edits, loads, saves and plays the vertex movie that belongs to the active 3D view's scene. The
 * state box holds a transition counted from 1, the frame box a frame within it from 1, the slider
 * a frame across the whole movie, and currentFrame the frame index from 0. Buttons, boxes, slider
 * and timer mostly lead to switchToFrame, which brings these into line and calls showFrame. Since
 * the controls signal each other, code that moves one for bookkeeping blocks its signals, and -1
 * in currentFrame forces the next frame to be shown even at an unchanged index.
 */
#include "surface/movies/vertex_movie_dlg.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/movies/movie_playback.h"
#include "surface/movies/opengl_view_movies.h"
#include "surface/movies/vertex_movie.h"
#include "surface/movies/vmv_file.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

VertexMovieDlg::VertexMovieDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    connect(VertexMovieTabWidget, &QTabWidget::currentChanged, this,
            [this](int index) { pageChanged(VertexMovieTabWidget->widget(index)); });
    connect(AddVertexPositionsOfCurrentMeshBtn, &QPushButton::clicked, this, &VertexMovieDlg::addStateFromCurrentMesh);
    connect(RemoveStateBtn, &QPushButton::clicked, this, &VertexMovieDlg::removeState);
    // clicked is sent for user actions only, so the setChecked calls in the handlers and in
    // updateDlgVars do not come back here.
    connect(IncludePositionOption, &QCheckBox::clicked, this, &VertexMovieDlg::clickedIncludePosition);
    connect(IncludeColorOption, &QCheckBox::clicked, this, &VertexMovieDlg::clickedIncludeColor);
    connect(LoadVMVBtn, &QPushButton::clicked, this, &VertexMovieDlg::clickedLoadVMV);
    connect(SaveVMVBtn, &QPushButton::clicked, this, &VertexMovieDlg::clickedSaveVMV);
    connect(StatesTableWdg, &QTableWidget::cellChanged, this, &VertexMovieDlg::valueChangedInTableCell);
    connect(PlayBtn, &QPushButton::clicked, this, &VertexMovieDlg::play);
    connect(SingleStepForwardBtn, &QPushButton::clicked, this, &VertexMovieDlg::goOneStepForward);
    connect(SingleStepBackwardBtn, &QPushButton::clicked, this, &VertexMovieDlg::goOneStepBackward);
    connect(PauseBtn, &QPushButton::clicked, this, &VertexMovieDlg::pause);
    connect(CurrentFrameSpBx, &QSpinBox::valueChanged, this, &VertexMovieDlg::switchToFrame);
    connect(CurrentStateSpBx, &QSpinBox::valueChanged, this, &VertexMovieDlg::switchToState);
    connect(MovieSlider, &QSlider::valueChanged, this, &VertexMovieDlg::changedSliderValue);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    VertexMovieTabWidget->setCurrentIndex(0);
}

VertexMovieDlg::~VertexMovieDlg()
{
    releaseResources();
}

// Can be called again: the timer is made once, while the position goes back to the start. The wide
// box range is provisional; updateDlgVars narrows it to the movie.
void VertexMovieDlg::initDlg()
{
    if (!playTimer) {
        playTimer = new QTimer(this);
        connect(playTimer, &QTimer::timeout, this, &VertexMovieDlg::playTimerTick);
    }
    currentFrame = 0;
    for (QSpinBox* box : {CurrentStateSpBx, CurrentFrameSpBx}) {
        const QSignalBlocker block(box);
        box->setValue(1);
        box->setRange(1, 1000000);
    }
}

void VertexMovieDlg::releaseResources()
{
    stopTimer();
    delete playTimer;
    // The null tells play() to set up the dialog again before it starts.
    playTimer = nullptr;
}

// When no 3D view is active, the earlier pointer stays in place and the false result tells the
// caller to stop.
bool VertexMovieDlg::getOpenGLViewPtr()
{
    CXZNOpenGLView* active = activeOpenGLView();
    if (!active)
        return false;
    view = active;
    return true;
}

// True means only that a view was found; mesh can still be null, so callers test it as well.
bool VertexMovieDlg::getCurrentMeshPtr()
{
    if (!getOpenGLViewPtr())
        return false;
    mesh = view->scene().current();
    return true;
}

// Uses the view found last and does not look for the active one, so callers that need the current
// view refresh it first.
MeshVertexMovie* VertexMovieDlg::movie() const
{
    return view ? SceneMovies::of(view->scene()).vertexMovie.get() : nullptr;
}

// Looks up view, mesh and movie afresh on each call, because any of them may have changed between
// two timer ticks. A movie qualifies with two states and at least one frame in total.
MeshVertexMovie* VertexMovieDlg::playableMovie()
{
    if (!getCurrentMeshPtr() || !mesh)
        return nullptr;
    MeshVertexMovie* m = movie();
    return m && m->nrOfStates >= 2 && m->getOverallNumberOfFrames() != 0 ? m : nullptr;
}

void VertexMovieDlg::meshGoingAway(CXZNOpenGLView* from, int index)
{
    if (!from || from != view)
        return;
    // A negative index stands for whatever mesh is held; otherwise the address of that slot is
    // compared. The timer stops before the pointer is cleared, so playback does not run on without
    // its mesh.
    if (index < 0 || (index < SurfaceScene::kMeshCapacity && mesh == &from->scene().meshes[size_t(index)])) {
        stopTimer();
        mesh = nullptr;
    }
}

void VertexMovieDlg::stopTimer()
{
    if (playTimer && playTimer->isActive())
        playTimer->stop();
}

void VertexMovieDlg::setBlocked(QSpinBox* box, int value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

// A spin box sends valueChanged only when its value really changes. If the wanted number is
// already there, switchToFrame has to be called directly or nothing would be shown.
void VertexMovieDlg::setFrameBox(int value)
{
    if (CurrentFrameSpBx->value() == value)
        switchToFrame();
    else
        CurrentFrameSpBx->setValue(value);
}

void VertexMovieDlg::showFrame(int clip, int frame)
{
    MeshVertexMovie* m = movie();
    if (!m || !view)
        return;
    const bool shown = m->setAnimationStateFrame(view->scene(), SceneMovies::of(view->scene()).hooks, clip, frame,
                                                 SaveFramesDuringAnimationOp->isChecked(), MovieNameEd->text());
    // A frame that fails, for instance on a mesh with another vertex count or because its snapshot
    // could not be saved, would otherwise fail again at each tick.
    if (!shown)
        stopTimer();
}

// Empties the fields and the table first, so that they do not show an old movie when there is no
// view or no movie.
void VertexMovieDlg::updateDlgVars()
{
    NrOfStatesEd->clear();
    NrOfVerticesEd->clear();
    {
        const QSignalBlocker block(StatesTableWdg);
        StatesTableWdg->clear();
        StatesTableWdg->setRowCount(0);
        StatesTableWdg->setColumnCount(3);
        StatesTableWdg->setHorizontalHeaderLabels(
            {QStringLiteral("From mesh"), QStringLiteral("Frames"), QStringLiteral("To mesh")});
    }
    if (!getOpenGLViewPtr())
        return;
    MeshVertexMovie* m = movie();
    if (!m)
        return;
    const int n = m->nrOfStates;
    NrOfStatesEd->setText(QString::number(n));
    NrOfVerticesEd->setText(QString::number(m->nrOfVertices));
    IncludePositionOption->setChecked(m->includePosition);
    IncludeColorOption->setChecked(m->includeColor);
    RemoveStateSpBx->setRange(1, std::max(1, n));
    RemoveStateSpBx->setValue(1);
    const int total = m->getOverallNumberOfFrames();
    // New ranges can change the values, and the resulting signals would stop playback or show a
    // frame in the middle of this refresh.
    for (QWidget* w : std::initializer_list<QWidget*>{CurrentStateSpBx, CurrentFrameSpBx, MovieSlider})
        w->blockSignals(true);
    if (total == 0) {
        CurrentStateSpBx->setRange(0, 0);
        CurrentFrameSpBx->setRange(0, 0);
        MovieSlider->setRange(0, 0);
    } else {
        // The box picks a transition, so n states offer 1 to n - 1. This range must be set before
        // the next line, which uses the box's value as an index: it lifts a 0 left from an empty
        // movie to 1 and brings a number past the end back.
        CurrentStateSpBx->setRange(1, n - 1);
        CurrentFrameSpBx->setRange(1, std::max(1, m->nrOfFrames[size_t(CurrentStateSpBx->value() - 1)]));
        MovieSlider->setRange(1, total);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{CurrentStateSpBx, CurrentFrameSpBx, MovieSlider})
        w->blockSignals(false);
    // Filling a cell sends cellChanged, whose handler calls this method again.
    const QSignalBlocker block(StatesTableWdg);
    StatesTableWdg->setRowCount(std::max(1, n - 1));
    auto cell = [this](int row, int col, const QString& text) {
        StatesTableWdg->setItem(row, col, new QTableWidgetItem(text));
    };
    // A single state has no transition yet, but its name and frame count still get a row so that
    // they can be edited.
    if (n == 1) {
        cell(0, 0, m->stateName[0]);
        cell(0, 1, QString::number(m->nrOfFrames[0]));
        cell(0, 2, QString());
    } else {
        for (int i = 0; i + 1 < n; ++i) {
            cell(i, 0, m->stateName[size_t(i)]);
            cell(i, 1, QString::number(m->nrOfFrames[size_t(i)]));
            cell(i, 2, m->stateName[size_t(i) + 1]);
        }
    }
    StatesTableWdg->resizeColumnsToContents();
    StatesTableWdg->resizeRowsToContents();
}

void VertexMovieDlg::pageChanged(QWidget* page)
{
    // Hidden pages would count in the tab widget's size hint. Ignoring their size lets the dialog
    // shrink to the page shown.
    for (QWidget* tab : {static_cast<QWidget*>(DefineMovieTab), static_cast<QWidget*>(RunMovieTab)})
        tab->setSizePolicy(tab == page ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                           tab == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    if (layout())
        layout()->activate();
    // setFixedSize sets minimum and maximum alike; raising the maximum afterwards lets the user
    // enlarge the dialog again.
    setFixedSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
}

void VertexMovieDlg::addStateFromCurrentMesh()
{
    if (!getCurrentMeshPtr() || !mesh)
        return;
    SceneMovies& movies = SceneMovies::of(view->scene());
    // The first state fixes the vertex count and the two options for the movie. They are set
    // before memory is added because the array sizes depend on them.
    if (!movies.vertexMovie) {
        movies.vertexMovie = std::make_unique<MeshVertexMovie>();
        movies.vertexMovie->nrOfVertices = mesh->nrOfVertices;
        movies.vertexMovie->includePosition = IncludePositionOption->isChecked();
        movies.vertexMovie->includeColor = IncludeColorOption->isChecked();
    }
    MeshVertexMovie& m = *movies.vertexMovie;
    if (mesh->nrOfVertices != m.nrOfVertices) {
        showInfoMessageBox(QStringLiteral("INFO - Can not add vertex positions of current mesh\n\nThe existing vertex "
                                          "movie expects a different number of vertices."));
        return;
    }
    // The state has to exist before it is filled, since copyStateFromMesh writes to the last one.
    m.reAllocateVertexMovieMemory(1);
    m.copyStateFromMesh(view->scene().view, *mesh);
    // This count applies to the step towards the next state and has no effect while this one is
    // last.
    m.nrOfFrames.back() = NrOfDefaultMorphStepsSp->value();
    updateDlgVars();
}

void VertexMovieDlg::removeState()
{
    if (!getOpenGLViewPtr())
        return;
    MeshVertexMovie* m = movie();
    const int i = RemoveStateSpBx->value() - 1;
    if (!m || m->nrOfStates < 1 || i < 0 || i >= m->nrOfStates)
        return;
    // A false result means that the only state was to go, so the whole movie is freed. The local
    // pointer is not used after that; updateDlgVars looks the movie up again.
    if (!m->removeState(i))
        SceneMovies::of(view->scene()).freeVertexMovie();
    updateDlgVars();
    CurrentStateSpBx->setValue(1);
    CurrentFrameSpBx->setValue(1);
}

// Once states exist their arrays follow the stored option, so the click is undone. Before that,
// the box is free and is read when the movie is created.
void VertexMovieDlg::clickedIncludePosition()
{
    if (getOpenGLViewPtr())
        if (MeshVertexMovie* m = movie(); m && m->nrOfStates > 0)
            IncludePositionOption->setChecked(m->includePosition);
}

void VertexMovieDlg::clickedIncludeColor()
{
    if (getOpenGLViewPtr())
        if (MeshVertexMovie* m = movie(); m && m->nrOfStates > 0)
            IncludeColorOption->setChecked(m->includeColor);
}

// Names of inner states stand in two cells, as the target of one row and the source of the next.
// The refresh at the end brings both into line and restores whatever was not accepted.
void VertexMovieDlg::valueChangedInTableCell(int row, int col)
{
    MeshVertexMovie* m = movie();
    if (!m || m->nrOfStates < 1 || row < 0 || row >= m->nrOfStates)
        return;
    const QTableWidgetItem* item = StatesTableWdg->item(row, col);
    const QString text = item ? item->text() : QString();
    const QString name = text.left(MeshVertexMovie::kMaxStateName);
    if (col == 1) {
        // A transition needs at least one frame; the refresh shows the old count again.
        bool ok = false;
        const int frames = text.trimmed().toInt(&ok);
        if (ok && frames >= 1)
            m->nrOfFrames[size_t(row)] = frames;
    } else if (col == 0) {
        m->stateName[size_t(row)] = name;
    } else if (col == 2 && row + 1 < m->nrOfStates) {
        // The third column of row 0 names state 1, so the row is shifted by one and checked
        // against the state count.
        m->stateName[size_t(row) + 1] = name;
    }
    updateDlgVars();
}

void VertexMovieDlg::clickedSaveVMV()
{
    if (!getOpenGLViewPtr())
        return;
    MeshVertexMovie* m = movie();
    if (!m || m->nrOfStates < 1)
        return;
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save VMV File"), getCurrentDir(),
                                      QStringLiteral("Vertex Movie Files (*.vmv)"));
    leavingModalDlg();
    if (name.isEmpty())
        return;
    QDir::setCurrent(QFileInfo(name).absolutePath());
    // A name such as walk becomes walk.vmv, and walk.txt becomes walk.txt.vmv.
    if (getExtension(name) != QLatin1String("vmv"))
        name += QStringLiteral(".vmv");
    (void)saveVertexMovie(*m, name);   // a failure is reported there
}

void VertexMovieDlg::clickedLoadVMV()
{
    if (!getOpenGLViewPtr())
        return;
    // The movie in place stays until another one has been read.
    const QString name = chooseOpenFileName(this, QStringLiteral("Open VMV File"), getCurrentDir(),
                                            QStringLiteral("Vertex Movie Files (*.vmv)"));
    if (name.isEmpty())
        return;
    QDir::setCurrent(QFileInfo(name).absolutePath());
    // Reads into a separate holder, so a failed load does not touch the scene's movie.
    SceneMovies read;
    if (!loadVertexMovie(read, name)) {
        view->refreshWindow();
        return;
    }
    // The movie's mesh replaces the scene's: asked first, Cancel keeps both.
    QString beside;
    // Filled only when the question was asked and agreed to; the object then lives to the end of
    // the function, past the loadMesh call.
    std::optional<ReplaceGranted> asked;
    if (!read.vertexMovie->firstMeshName.isEmpty()) {
        // Only the file name of the stored mesh path is used, and it is looked for in the movie's
        // own folder: C:\data\head.srf with a movie in /m leads to /m/head.srf. If it is not
        // there, the movie is still taken and the scene keeps its meshes.
        QString first = read.vertexMovie->firstMeshName;
        convertWinDirSlashes2UnixSlashes(first);
        beside = QDir(QFileInfo(name).absolutePath()).filePath(getFileNameFromFullFileName(first));
        if (!QFileInfo(beside).isFile())
            beside.clear();
        else if (!mayReplace(view->scene(), ReplacedContent::Meshes))
            return;
        else
            asked.emplace(view->scene(), ReplacedContent::Meshes);
    }
    SceneMovies::of(view->scene()).vertexMovie = std::move(read.vertexMovie);
    if (!beside.isEmpty() && view->scene().loadMesh(beside, true))
        if (CerebrixZn* main = cxznMainWnd()) {
            main->slotUpdateToolBoxState();
            main->slotUpdateMeshToolBoxState();
        }
    updateDlgVars();
    // Loading may have replaced the mesh, so the pointer is fetched again.
    if (!getCurrentMeshPtr() || !mesh)
        return;
    // The controls are set to the start without signals, so that the single showFrame call below
    // draws the first frame.
    setBlocked(CurrentStateSpBx, 1);
    setBlocked(CurrentFrameSpBx, 1);
    {
        const QSignalBlocker block(MovieSlider);
        MovieSlider->setValue(1);
    }
    currentFrame = 0;
    if (movie()->nrOfStates > 1)
        showFrame(0, 0);
}

// Serves as the frame box's slot and is called directly when the box does not change. Callers that
// need a redraw at the same index put -1 in currentFrame first, as an equal index returns early.
void VertexMovieDlg::switchToFrame()
{
    MeshVertexMovie* m = playableMovie();
    if (!m)
        return;
    const int c = CurrentStateSpBx->value() - 1;
    if (c < 0 || c >= m->nrOfStates - 1)
        return;
    const int f = std::clamp(CurrentFrameSpBx->value() - 1, 0, m->nrOfFrames[size_t(c)] - 1);
    if (f == currentFrame)
        return;
    currentFrame = f;
    {
        const QSignalBlocker block(MovieSlider);
        // With 30 frames in the first transition, index 4 of the second puts the slider at 30 + 4
        // + 1 = 35. Unblocked, the slider would call back into this method.
        MovieSlider->setValue(m->getNumberOfFramesUpToState(c - 1) + f + 1);
    }
    showFrame(c, f);
}

// Steps within the transition, else moves to the next one or loops to the first, else ends
// playback. It serves both the timer and the single-step button.
void VertexMovieDlg::goToNextFrame()
{
    MeshVertexMovie* m = playableMovie();
    if (!m) {
        stopTimer();
        return;
    }
    const int v = CurrentStateSpBx->value(), c = v - 1, n = m->nrOfStates;
    // An invalid transition gives -1, which keeps the first branch from being taken.
    const int last = c >= 0 && c < n - 1 ? m->nrOfFrames[size_t(c)] - 1 : -1;
    if (currentFrame < last) {
        // The next index is currentFrame + 1, which the box shows as currentFrame + 2. After a
        // rewind to -1 the box may already read 1, and setting it again would send no signal.
        if (CurrentFrameSpBx->value() == currentFrame + 2)
            switchToFrame();
        else
            CurrentFrameSpBx->setValue(currentFrame + 2);
    } else if (c < n - 2 || LoopMovieOp->isChecked()) {
        // Blocked because switchToState would stop the timer. With three states, box value 1 goes
        // on to 2, and 2 goes back to 1 when looping.
        setBlocked(CurrentStateSpBx, c < n - 2 ? v + 1 : 1);
        goToState();
        currentFrame = -1;
        CurrentFrameSpBx->setValue(1);
    } else if (playTimer && playTimer->isActive()) {
        playTimer->stop();
        // A frame index equal to the count has weight 1, so playback ends exactly on the last
        // state. A single step does not get here, as it stops the timer beforehand.
        showFrame(c, m->nrOfFrames[size_t(c)]);
    }
}

// Moves the controls to the first frame of the transition in the state box; showFrame is not
// called here.
void VertexMovieDlg::goToState()
{
    MeshVertexMovie* m = movie();
    const int v = CurrentStateSpBx->value();
    if (!m || m->nrOfStates < 2 || v < 1 || v > m->nrOfStates)
        return;
    // Gives the frame box and the slider the ranges of this movie and transition before their
    // values are set, which would otherwise be clamped to the old ones.
    updateDlgVars();
    if (m->getOverallNumberOfFrames() == 0)
        return;
    currentFrame = 0;
    {
        const QSignalBlocker block(MovieSlider);
        // Box value 2 asks for the frames up to transition index 0: with 30 there, the slider goes
        // to 31. Box value 1 asks for index -1, which counts 0 and gives 1.
        MovieSlider->setValue(m->getNumberOfFramesUpToState(v - 2) + 1);
    }
    setBlocked(CurrentFrameSpBx, 1);
}

// Reached when the user changes the state box, so playback stops; playback itself moves the box
// with its signals blocked.
void VertexMovieDlg::switchToState()
{
    stopTimer();
    if (getOpenGLViewPtr())
        goToState();
}

// Works as a toggle: a second press while the timer runs stops it and keeps the position.
void VertexMovieDlg::play()
{
    if (!getCurrentMeshPtr() || !mesh)
        return;
    MeshVertexMovie* m = movie();
    if (!m)
        return;
    if (m->nrOfStates < 2) {
        showInfoMessageBox(QStringLiteral("INFO - You need at least two states to run a vertex movie."));
        return;
    }
    if (m->nrOfVertices != mesh->nrOfVertices) {
        showInfoMessageBox(QStringLiteral(
            "INFO - Number of vertices in vertex movie does not match number of vertices in current mesh."));
        return;
    }
    if (!playTimer)
        initDlg();
    if (playTimer->isActive()) {
        playTimer->stop();
        return;
    }
    const int c = CurrentStateSpBx->value() - 1;
    // Standing on the last frame means starting over. With 30 and 20 frames that is transition
    // index 1 with currentFrame 19.
    if (c == m->nrOfStates - 2 && currentFrame == m->nrOfFrames[size_t(c)] - 1) {
        setBlocked(CurrentStateSpBx, 1);
        currentFrame = -1;
    } else if (c == 0 && currentFrame == 0) {
        // The tick advances before it shows, so -1 is needed for frame 0 to be shown, and saved
        // when that option is on, instead of being passed over.
        currentFrame = -1;
    }
    // One tick every 10 milliseconds at most, each advancing by one step; slow drawing makes
    // playback slower but skips no frames.
    playTimer->start(10);
}

void VertexMovieDlg::pause()
{
    stopTimer();
}

void VertexMovieDlg::goOneStepForward()
{
    stopTimer();
    goToNextFrame();
}

void VertexMovieDlg::goOneStepBackward()
{
    stopTimer();
    MeshVertexMovie* m = playableMovie();
    if (!m)
        return;
    const int v = CurrentStateSpBx->value(), n = m->nrOfStates;
    if (currentFrame >= 1) {
        // currentFrame counts from 0 and the box from 1, so this number means the frame before:
        // index 5 sets the box to 5, which is index 4.
        CurrentFrameSpBx->setValue(currentFrame);
    } else if (v - 1 < 1) {
        if (!LoopMovieOp->isChecked())
            return;
        // Wraps to the last transition. goToState has to run before the frame is set, because the
        // frame box must first get that transition's range.
        setBlocked(CurrentStateSpBx, n - 1);
        goToState();
        currentFrame = -1;
        setFrameBox(m->nrOfFrames[size_t(n) - 2]);
    } else {
        setBlocked(CurrentStateSpBx, v - 1);
        goToState();
        currentFrame = -1;
        // v is still the old box value, so v - 2 is the index of the transition just entered.
        // Going back from transition 2 with 30 frames before it sets the box to 30. setFrameBox
        // also covers a transition of one frame, where the box already reads 1.
        setFrameBox(m->nrOfFrames[size_t(v) - 2]);
    }
}

// Finds the transition that holds the slider's frame by adding up the counts. With 30 and 20
// frames, value 35 lies in the second, and the frame box gets 35 - 30 = 5. The timer is left
// alone, so playback goes on from the new place.
void VertexMovieDlg::changedSliderValue(int value)
{
    MeshVertexMovie* m = playableMovie();
    if (!m)
        return;
    int before = 0;
    for (int i = 0; i + 1 < m->nrOfStates; ++i) {
        const int frames = m->nrOfFrames[size_t(i)];
        if (value - 1 < before + frames) {
            if (CurrentStateSpBx->value() != i + 1)
                currentFrame = -1;   // another clip: its frame is shown even at the same index
            setBlocked(CurrentStateSpBx, i + 1);
            // The maximum must fit the new transition before the value is set: coming from one of
            // 20 frames, a 25 would be cut to 20.
            CurrentFrameSpBx->setMaximum(std::max(1, frames));
            setFrameBox(value - before);
            return;
        }
        before += frames;
    }
}
