#pragma once
// The input state machine of a 3D view, without OpenGL: interaction modes,
// the mapping of buttons and modifiers to camera moves, the keys, arrow-key
// snapping, cutting-plane moves and the 200 ms rule that tells a right-button
// drag from a context-menu click. The view feeds it its events together with
// the application-wide input flags and fills the hooks (picking, redraws,
// dialogs); an unset hook does nothing.
//
//   SceneInput input(scene);
//   input.redraw = [&] { view.refreshWindow(); };
//   input.mousePress(x, y, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, flags);

#include <QObject>
#include <QString>

#include <functional>

class SurfaceScene;

// The main window's input flags at the time of an event.
struct InputFlags
{
    bool leftDown = false, rightDown = false, midDown = false;
    bool ctrl = false, shift = false;
    bool ctrlRelease = false, shiftRelease = false;
    bool newStyleNavigation = true;
};

enum class Navigation { None, Rotate, Pan, Zoom };
// The camera move of a drag with these buttons (left and right together: the
// middle button) and modifiers, in the new or the old navigation style.
Navigation navigationFor(bool left, bool right, bool shift, bool ctrl, bool newStyle);
// An angle after an arrow key: the nearest whole degree, when it is not a
// multiple of the step, truncated to one; otherwise the angle unchanged.
double snapAngle(double angle, int step);
// " Viewpoint: x = ...": the user's x is the depth axis.
QString viewpointStatusText(double tx, double ty, double tz, double rx, double ry, double rz);

class SceneInput : public QObject
{
    Q_OBJECT
public:
    explicit SceneInput(SurfaceScene& scene, QObject* parent = nullptr);

    // Hooks of the view.
    std::function<void()> redraw;
    std::function<void()> updateCurrentMesh;
    std::function<void(const QString&)> status;
    std::function<void(bool dragCursor)> setDragCursor;
    std::function<void(int x, int yFromBottom)> pickMesh;
    std::function<void()> pickVertex;        // at lastMouseX, lastMouseY
    std::function<bool()> timeCourseAvailable;
    std::function<void()> showTimeCourse;
    std::function<void()> openContextMenu;
    std::function<void()> viewpointChanged;  // an open viewpoint dialog follows
    std::function<void()> openViewpointDialog;
    std::function<void()> toggleAnimation;
    std::function<void()> stopAnimation;
    std::function<bool()> trackingArmed;     // interactive fibre tracking is on
    std::function<void()> seedFibers;        // track from the point under the mouse
    std::function<bool()> pickFiducial;      // Ctrl+click: false when no fiducial pick is open
    std::function<void(int step)> stepDipole;  // the next (1) or previous (-1) dipole becomes active

    // State of the modes and the drag.
    bool moveMeshMode = false;
    bool dragging = false;
    int dragStartX = 0, dragStartY = 0;
    int rightButtonState = 0;  // 0 idle, 1 pressed, 2 camera dragged with the right button
    bool pendingContextMenu = false;
    int rotationStepX = 5, rotationStepY = 5;
    int contextMenuDelayMs = 200;
    // Modifiers of the last mouse press (the pick hooks read them).
    Qt::KeyboardModifiers pressModifiers;

    // Events (widget pixels, y down).
    void mousePress(int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                    const InputFlags& flags);
    void mouseMove(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, const InputFlags& flags);
    void mouseRelease(const InputFlags& flags);
    // False when the key is refused (handed on to the parent).
    bool keyPress(int key, const InputFlags& flags);
    // A context-menu request; opens the menu (true) when nothing holds it back.
    bool contextMenuRequested(bool leftHeld, const InputFlags& flags);

    // Mode commands.
    void selectPolygonMode();
    void selectMeshMode();
    void cutMeshMode();
    void fillColorMode();
    void toggleMoveMesh();
    void resetEditingModes();
    void setNavigationMode();
    void switchCuttedHalf();

public slots:
    void checkContextMenuOrRMBMove();

private:
    // Axes and cut planes left out of the drawing while a pick draws.
    struct PickSwitches
    {
        int axesMode = 0;
        bool slicingOn = false;
    };
    PickSwitches clearPickSwitches();
    void restorePickSwitches(const PickSwitches& saved);
    void startDrag(int x, int y);
    void moveActivePlane(int step);
    bool arrowKey(int key, const InputFlags& flags);
    void afterTurn();
    void call(const std::function<void()>& f) const
    {
        if (f)
            f();
    }
    void showStatus(const QString& text) const
    {
        if (status)
            status(text);
    }

    SurfaceScene& m_scene;
    InputFlags m_lastFlags;
    bool m_lastLeftHeld = false;
};
