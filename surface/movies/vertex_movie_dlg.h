#pragma once
// The modeless " Vertex Movie" tool window: builds the vertex movie of the
// active 3D window from states of its current mesh, edits the transitions'
// frame counts and names, plays the frames on a 10 ms timer (saving each as
// a snapshot when asked) and loads and saves VMV files. It keeps no movie
// of its own: every action looks up the active 3D window's view first.
//
//   auto* dlg = new VertexMovieDlg(mainWindow);
//   dlg->initDlg(); dlg->updateDlgVars(); dlg->show();

#include "ui_vertex_movie_dlg.h"

#include <QDialog>
#include <QPointer>

class CXZNOpenGLView;
class MeshVertexMovie;
class QTimer;
struct SurfaceMesh;

class VertexMovieDlg : public QDialog, public Ui::VertexMovieDlg
{
    Q_OBJECT
public:
    explicit VertexMovieDlg(QWidget* parent = nullptr);
    ~VertexMovieDlg() override;

    void initDlg();
    bool getOpenGLViewPtr();
    bool getCurrentMeshPtr();
    void updateDlgVars();
    void goToState();
    void goToNextFrame();
    void releaseResources();

    QTimer* timer() const { return playTimer; }
    // A mesh of `from` leaves (-1: all): the player stops and lets it go.
    void meshGoingAway(CXZNOpenGLView* from, int index);
    int shownFrame() const { return currentFrame; }

public slots:
    void pageChanged(QWidget* page);
    void addStateFromCurrentMesh();
    void removeState();
    void clickedIncludePosition();
    void clickedIncludeColor();
    void clickedLoadVMV();
    void clickedSaveVMV();
    void valueChangedInTableCell(int row, int col);
    void play();
    void playTimerTick() { goToNextFrame(); }
    void goOneStepForward();
    void goOneStepBackward();
    void pause();
    void switchToFrame();
    void switchToState();
    void changedSliderValue(int value);

private:
    MeshVertexMovie* movie() const;
    // Two states and frames to play, a view and its current mesh.
    MeshVertexMovie* playableMovie();
    void stopTimer();
    // Shows a frame; a refused frame or a failed snapshot stops the player.
    void showFrame(int clip, int frame);
    void setBlocked(QSpinBox* box, int value);
    // Sets the frame box; shows the frame also when the box already holds the value.
    void setFrameBox(int value);

    QPointer<CXZNOpenGLView> view;
    SurfaceMesh* mesh = nullptr;
    QTimer* playTimer = nullptr;
    int currentFrame = 0;
};
