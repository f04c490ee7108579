#pragma once
// The "Movie Studio" window: builds the scene movie of the active 3D window
// from its scene (viewpoint, slice levels, vertex coordinates and colours,
// surface maps as states), lists the states in a timeline, attaches and
// places screen bitmaps, plays the frames on a 10 ms timer (optionally
// saving a snapshot of each), gives the 3D window a fixed render size, and
// loads and saves CMV files. It keeps no movie: every action looks up the
// active 3D window's view first.
//
//   auto* studio = new MovieStudio(mainWindow);
//   studio->initDlg(); studio->updateDlgVars(true); studio->show();

#include "ui_movie_studio.h"

#include <QMainWindow>
#include <QPointer>

class CXZNOpenGLView;
class MovieData3D;
class QTimer;
struct SurfaceMesh;

class MovieStudio : public QMainWindow, public Ui::MovieStudio
{
    Q_OBJECT
public:
    explicit MovieStudio(QWidget* parent = nullptr);
    ~MovieStudio() override;

    void initDlg();
    bool getOpenGLViewPtr();
    bool getCurrentMeshPtr();
    void updateDlgVars(bool rebuild);
    void updateBitmapWdgVars();
    void goToState();
    void goToNextFrame();
    void setMovieSliderAndOverallFrameSpinBoxQuietly(int value);
    void setPlayWindowSize();
    void releaseResources();
    void setView(CXZNOpenGLView* v) { view = v; }

    // The segment the player shows (the renderer checks it against the movie).
    int currentPlayState = 0;
    int currentSubFrame = 0;
    QTimer* timer() const { return playTimer; }
    // A mesh of `from` leaves (-1: all): the player stops and lets it go.
    void meshGoingAway(CXZNOpenGLView* from, int index);

public slots:
    void on_loadCMV();
    void on_saveCMV();
    void clearMovie();
    void addStateFromCurrentScene();
    void replaceStateWithCurrentScene();
    void removeState();
    void play();
    void playTimerTick() { goToNextFrame(); }
    void goOneStepForward();
    void goOneStepBackward();
    void pause();
    void switchToFrame();
    void switchToState();
    void changedSliderValue(int value);
    void changeOverallFrameValue(int value) { changedSliderValue(value); }
    void addSMPsAsActStates();
    void on_selectBitmapFile();
    void on_attachBitmapFileToState();
    void on_CurrentStateChanged(int value);
    void changedTimelineTableInCell(int row, int col);
    void on_ChangeBitmapDisplaySize(double value);
    void on_ChangeBitmapDistance(double value);
    void on_ChangeBitmapShiftY(double value);
    void on_ChangeBitmapShiftZ(double value);
    void on_ChangedBitmapDisplayOption(int state);
    void on_BitmapDkWdgVisibilityChanged(bool visible);

protected:
    // Closed (by its close box or the window manager), the studio hides its
    // floating placement dock with it and shows it again when it returns.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MovieData3D* movie() const;
    // A view with a current mesh and a movie of two states and frames to play.
    MovieData3D* playableMovie();
    void stopTimer();
    void setBlocked(QSpinBox* box, int value);
    // Shows a frame; a refused frame or a failed snapshot stops the player.
    void showFrame(int s, int f, bool save, const QString& name, bool keepViewpoint);
    // Stores one placement value into the selected bitmap of the edited state.
    template <typename Store>
    void changeBitmap(Store store);

    QPointer<CXZNOpenGLView> view;
    SurfaceMesh* mesh = nullptr;
    QTimer* playTimer = nullptr;
    bool placementDockHidden = false;   // hidden with the studio
};
