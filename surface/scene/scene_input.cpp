/*
 * Turns mouse, keyboard and context-menu input into changes of the viewpoint, the current mesh,
 * the slice planes and the editing modes. A press chooses between picking, a callback and starting
 * a drag; later moves apply the offset from the drag's start point and then advance that point, so
 * each step is incremental. The editing modes are flags spread over the render state and this
 * object, and selecting one clears its rivals. A delayed check of the right button tells a
 * context-menu click from a drag.
 */
#include "surface/scene/scene_input.h"

#include "surface/scene/surface_globals.h"
#include "surface/scene/surface_scene.h"

#include <QTimer>

#include <cmath>
#include <cstdlib>

// Maps buttons and modifiers to a camera movement. With the left button alone, the new style
// rotates and Shift pans, while the old style has these two the other way round. Callers report
// the middle button as left and right together, so without modifiers it zooms in the new style and
// pans in the old one.
Navigation navigationFor(bool left, bool right, bool shift, bool ctrl, bool newStyle)
{
    if (left && right) {
        // Must precede the test for Ctrl alone, which would also match Shift+Ctrl and return None.
        if (shift && ctrl)
            return newStyle ? Navigation::Zoom : Navigation::None;
        if (ctrl)
            return Navigation::None;
        if (newStyle)
            return Navigation::Zoom;
        return shift ? Navigation::Rotate : Navigation::Pan;
    }
    if (left) {
        if (shift && ctrl)
            return Navigation::Zoom;
        if (ctrl)
            return Navigation::None;
        if (shift)
            return newStyle ? Navigation::Pan : Navigation::Rotate;
        return newStyle ? Navigation::Rotate : Navigation::Pan;
    }
    if (right) {
        if (!newStyle)
            return Navigation::None;
        return shift && ctrl ? Navigation::Zoom : Navigation::Pan;
    }
    return Navigation::None;
}

double snapAngle(double angle, int step)
{
    // The modulo and division below are undefined for a step of 0.
    if (step == 0)
        return angle;
    const int n = int(std::floor(angle + 0.5));
    // An angle off the step grid is pulled toward zero, because integer division truncates: with
    // step 15, 47 becomes 45 and -47 becomes -45. If the rounded angle is already a multiple, the
    // angle is returned with its fraction, so 45.3 stays 45.3.
    if (std::abs(n) % step != 0)
        return double(float((n / step) * step));
    return angle;
}

QString viewpointStatusText(double tx, double ty, double tz, double rx, double ry, double rz)
{
    // The printed axes are a rotation of the internal ones: the x column shows tz, y shows tx and
    // z shows ty, and the angles follow the same order.
    return QString::asprintf(
        " Viewpoint: x = %6.1f  y = %6.1f  z = %6.1f    rot_x = %6.1f  rot_y = %6.1f  rot_z = %6.1f", tz, tx, ty, rz,
        rx, ry);
}

namespace {

// The cut-plane fields shared by a mesh and the view's own slice planes.
template <typename Planes>
bool* shownFlag(Planes& p, int plane)
{
    // Null for a plane number outside 1 to 3, including 0 for no active plane, so callers check
    // before dereferencing. The two helpers below do the same.
    return plane == 1 ? &p.sagSliceShown : plane == 2 ? &p.corSliceShown : plane == 3 ? &p.traSliceShown : nullptr;
}
template <typename Planes>
int* positionOf(Planes& p, int plane)
{
    return plane == 1 ? &p.sagSlicePos : plane == 2 ? &p.corSlicePos : plane == 3 ? &p.traSlicePos : nullptr;
}
template <typename Planes>
int* sideOf(Planes& p, int plane)
{
    return plane == 1 ? &p.sagCutSide : plane == 2 ? &p.corCutSide : plane == 3 ? &p.traCutSide : nullptr;
}

// Moves the active plane and returns false when nothing changed, which lets callers skip the
// update. Plane 3 counts the other way: a step of 5 takes position 128 to 123, but to 133 on
// planes 1 and 2. The position is not clamped here.
template <typename Planes>
bool movePlane(Planes& p, int step)
{
    const int plane = p.activeSlicePlane;
    int* pos = positionOf(p, plane);
    if (!pos || step == 0)
        return false;
    *pos += plane == 3 ? -step : step;
    return true;
}

template <typename Planes>
bool flipSide(Planes& p)
{
    int plane = p.activeSlicePlane;
    if (plane == 0) {
        const int shown = int(p.sagSliceShown) + int(p.corSliceShown) + int(p.traSliceShown);
        // Without an active plane the choice is unambiguous just when a single plane is shown;
        // with none or several, nothing is flipped.
        if (shown != 1)
            return false;
        plane = p.sagSliceShown ? 1 : p.corSliceShown ? 2 : 3;
    }
    int* side = sideOf(p, plane);
    if (!side)
        return false;
    *side = *side == 0 ? 1 : 0;
    return true;
}

// Cutting and filling pick polygons: `mode` toggles, polygon picking follows
// it and the other picking modes end.
void togglePolygonMode(SceneRenderState& s, bool SceneRenderState::*mode)
{
    // Read before the flags are cleared, because mode points at one of them; read afterwards, it
    // would be false each time and the mode could not be switched off.
    const bool on = !(s.*mode);
    s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
    s.*mode = on;
    s.polygonSelectionMode = on;
}

}  // namespace

SceneInput::SceneInput(SurfaceScene& scene, QObject* parent) : QObject(parent), m_scene(scene) {}

// Sets axesMode to 0 and turns slicing off for the duration of a pick, returning the previous
// values for restorePickSwitches. A caller has to restore them on each way out, early returns
// included.
SceneInput::PickSwitches SceneInput::clearPickSwitches()
{
    PickSwitches saved;
    saved.axesMode = m_scene.view.axesMode;
    m_scene.view.axesMode = 0;
    if (SurfaceMesh* m = m_scene.current()) {
        saved.slicingOn = m->slicingOn;
        m->slicingOn = false;
    }
    return saved;
}

void SceneInput::restorePickSwitches(const PickSwitches& saved)
{
    m_scene.view.axesMode = saved.axesMode;
    if (SurfaceMesh* m = m_scene.current())
        m->slicingOn = saved.slicingOn;
}

void SceneInput::startDrag(int x, int y)
{
    if (setDragCursor)
        setDragCursor(true);
    dragging = true;
    // Reference point for the first offset that mouseMove computes.
    dragStartX = x;
    dragStartY = y;
    call(redraw);
}

void SceneInput::mousePress(int x, int y, Qt::MouseButton button, Qt::MouseButtons /*buttons*/,
                            Qt::KeyboardModifiers mods, const InputFlags& flags)
{
    SceneRenderState& s = m_scene.render;
    const bool middle = button == Qt::MiddleButton;
    // The middle button counts as left and right at once, so one press can run both branches
    // below.
    const bool left = button == Qt::LeftButton || middle;
    const bool right = button == Qt::RightButton || middle;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    m_lastFlags = flags;
    pressModifiers = mods;

    if (right) {
        rightButtonState = 1;
        // Begins the wait that separates a click from a drag. The state is 1 now, mouseMove raises
        // it to 2 when the right button navigates, and the check after the delay acts on whichever
        // it finds.
        QTimer::singleShot(contextMenuDelayMs, this, &SceneInput::checkContextMenuOrRMBMove);
    }
    if (left) {
        s.lastMouseX = x;
        s.lastMouseY = y;
        bool done = false;
        // Ctrl alone is offered to the fiducial picker first; if it accepts, the press ends here
        // and no drag starts.
        if (ctrl && !shift && !alt && pickFiducial && pickFiducial())
            return;
        if ((shift && !ctrl && !alt) || ctrl) {
            // Without a current mesh or an available time course, done stays false and the press
            // falls through to the cases below.
            if (m_scene.current() && timeCourseAvailable && timeCourseAvailable()) {
                call(showTimeCourse);
                call(redraw);
                done = true;
            }
        }
        // Ctrl seeds fibre tracking while it is armed; Ctrl+Alt always does.
        if (!done && ctrl && ((trackingArmed && trackingArmed()) || (alt && !shift))) {
            call(seedFibers);
            done = true;
        }
        if (!done) {
            const PickSwitches saved = clearPickSwitches();
            if (s.meshSelectionMode) {
                // Window y grows downward and the picker gets it counted from the bottom: in a
                // viewport 600 high, y = 100 is passed as 500.
                if (pickMesh)
                    pickMesh(x, s.viewportHeight - y);
                restorePickSwitches(saved);
                return;
            }
            // Ctrl alone picks a vertex outside polygon mode too, by switching that mode on for
            // this one press. Cutting and filling are excluded because togglePolygonMode already
            // turned polygon picking on for them.
            const bool temporary = ctrl && !shift && !alt && !s.cutMeshMode && !s.fillColorMode;
            const bool oldPolygon = s.polygonSelectionMode, oldMove = moveMeshMode;
            if (temporary) {
                s.polygonSelectionMode = true;
                s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
                moveMeshMode = false;
            }
            if (s.polygonSelectionMode)
                call(pickVertex);
            if (temporary) {
                s.polygonSelectionMode = oldPolygon;
                moveMeshMode = oldMove;
                // Clearing equals restoring here: mesh selection returned earlier, and a temporary
                // pick requires the cut and fill modes to be off.
                s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
            }
            restorePickSwitches(saved);
            // A second button pressed during a drag keeps the existing start point.
            if (!dragging)
                startDrag(x, y);
        }
    }
    // A middle press arrives here after the left branch, which may already have started the drag;
    // hence the test of dragging.
    if (right && !s.meshSelectionMode) {
        s.lastMouseX = x;
        s.lastMouseY = y;
        if (!ctrl && !dragging)
            startDrag(x, y);
    }
}

void SceneInput::mouseRelease(const InputFlags& flags)
{
    m_lastFlags = flags;
    // The drag lasts until no button is down, so releasing one of two buttons goes on with the
    // navigation of the other.
    if (dragging && !flags.leftDown && !flags.rightDown && !flags.midDown) {
        if (setDragCursor)
            setDragCursor(false);
        dragging = false;
    }
}

void SceneInput::moveActivePlane(int step)
{
    // A current mesh takes precedence: the view's own planes move just when there is none and
    // their slicing is on.
    if (SurfaceMesh* m = m_scene.current()) {
        if (movePlane(*m, step))
            call(updateCurrentMesh);
        return;
    }
    ViewSlicePlanes& planes = m_scene.render.slices;
    if (planes.slicingOn && movePlane(planes, step))
        call(redraw);
}

void SceneInput::mouseMove(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                           const InputFlags& flags)
{
    SceneRenderState& s = m_scene.render;
    ViewingParams& v = m_scene.view;
    m_lastFlags = flags;
    // A button counts as held if either the caller's flags or Qt's button mask reports it.
    const bool mid = flags.midDown || (buttons & Qt::MiddleButton);
    const bool left = flags.leftDown || (buttons & Qt::LeftButton) || mid;
    const bool right = flags.rightDown || (buttons & Qt::RightButton) || mid;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    const int dx = x - dragStartX, dy = y - dragStartY;

    // Ctrl+left without other modifiers belongs to picking on the press, so moving with it must
    // not navigate.
    if (s.meshSelectionMode || (ctrl && !shift && !alt && left))
        return;
    s.lastMouseX = x;
    s.lastMouseY = y;
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        moveMeshMode = false;
    if (s.polygonSelectionMode && dragging) {
        const PickSwitches saved = clearPickSwitches();
        // In cut and fill modes vertices are picked by the press; dragging there just redraws.
        if (!s.cutMeshMode && !s.meshSelectionMode && !s.fillColorMode)
            call(pickVertex);
        restorePickSwitches(saved);
        call(redraw);
        return;
    }
    if (!dragging)
        return;
    if (alt) {
        if (left && !right && !shift && !ctrl) {
            // The larger direction wins. Horizontal motion counts a third, truncated, so dx = 10
            // gives 3; vertical motion counts in full, negated so that dragging up is positive.
            const int step = std::abs(dx) > std::abs(dy) ? dx / 3 : -dy;
            moveActivePlane(step);
            dragStartX = x;
            dragStartY = y;
        }
        return;
    }
    if (!left && !right)
        return;
    // Here the drag edits the mesh and leaves the viewpoint alone: plain dragging shifts the
    // centre in x and y, Shift rotates about x and y, and Shift+Ctrl turns about z and shifts
    // along z.
    if (moveMeshMode && mesh) {
        if (!shift) {
            mesh->centerX += float(dx);
            mesh->centerY += float(dy);
        } else if (!ctrl) {
            mesh->meshRotationX += float(dy);
            mesh->meshRotationY += float(dx);
        } else {
            mesh->meshRotationZ += float(dx);
            mesh->centerZ += float(dy);
        }
        // The placement has changed, so the mesh's display list is marked stale before the redraw
        // below.
        mesh->displayListValid = false;
    } else {
        switch (navigationFor(left, right, shift, ctrl, flags.newStyleNavigation)) {
        case Navigation::Rotate:
            v.rotationX += dy;
            v.rotationY -= dx;
            break;
        case Navigation::Pan:
            v.translationX += dx;
            v.translationY -= dy;
            break;
        case Navigation::Zoom:
            v.translationZ += dy;
            break;
        case Navigation::None:
            break;
        }
        // Tells the delayed check that this was a drag. The value stays 2 until the next right
        // press, so a menu request made when the button is released is refused too.
        if (right)
            rightButtonState = 2;
        showStatus(viewpointStatusText(v.translationX, v.translationY, v.translationZ, v.rotationX, v.rotationY,
                                       v.rotationZ));
        call(viewpointChanged);
    }
    dragStartX = x;
    dragStartY = y;
    call(redraw);
}

void SceneInput::afterTurn()
{
    const ViewingParams& v = m_scene.view;
    // An arrow turn drops any roll. v refers to the same object, so the status text already shows
    // 0 for it.
    m_scene.view.rotationZ = 0;
    showStatus(viewpointStatusText(v.translationX, v.translationY, v.translationZ, v.rotationX, v.rotationY,
                                   v.rotationZ));
    call(viewpointChanged);
    call(redraw);
}

bool SceneInput::arrowKey(int key, const InputFlags& flags)
{
    ViewingParams& v = m_scene.view;
    switch (key) {
    case Qt::Key_Left:
        v.rotationY += rotationStepY;
        // Wrapping comes before snapping, so the result can land on a different grid line after
        // crossing 180: with a step of 15, 175 goes to 190, wraps to -170 and snaps to -165.
        if (v.rotationY > 180)
            v.rotationY -= 360;
        v.rotationY = snapAngle(v.rotationY, rotationStepY);
        break;
    case Qt::Key_Right:
        v.rotationY -= rotationStepY;
        if (v.rotationY < -180)
            v.rotationY += 360;
        v.rotationY = snapAngle(v.rotationY, rotationStepY);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = key == Qt::Key_Up;
        // Ctrl+Shift turns Up and Down into an opacity control with steps of 0.1, held between 0
        // and 1. It returns before afterTurn, so the viewpoint keeps its roll.
        if (flags.ctrl && flags.shift) {
            float& o = m_scene.render.patchMarkOpacity;
            o = up ? std::min(1.0f, o + 0.1f) : std::max(0.0f, o - 0.1f);
            call(redraw);
            return true;
        }
        v.rotationX += up ? -rotationStepX : rotationStepX;
        if (v.rotationX < -180)
            v.rotationX += 360;
        if (v.rotationX > 180)
            v.rotationX -= 360;
        v.rotationX = snapAngle(v.rotationX, rotationStepX);
        break;
    }
    default:
        return false;
    }
    afterTurn();
    return true;
}

bool SceneInput::keyPress(int key, const InputFlags& flags)
{
    m_lastFlags = flags;
    ViewingParams& v = m_scene.view;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return arrowKey(key, flags);
    case Qt::Key_Home: {
        // Six values: translation x, y, z, then rotation x, y, z.
        const auto& sv = m_scene.render.startViewpoint;
        v.translationX = sv[0];
        v.translationY = sv[1];
        v.translationZ = sv[2];
        v.rotationX = sv[3];
        v.rotationY = sv[4];
        v.rotationZ = sv[5];
        call(stopAnimation);
        call(redraw);
        return true;
    }
    case Qt::Key_Delete:
        call(stopAnimation);
        call(redraw);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Plus:
        if (stepDipole)
            stepDipole(1);
        // The key counts as handled even when no callback is set.
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_Minus:
        if (stepDipole)
            stepDipole(-1);
        return true;
    case Qt::Key_A:
        // Cycles through 0, 1, 2, 3 and back to 0; the choice is also written to the shared
        // globals.
        v.axesMode = (v.axesMode + 1) % 4;
        surfaceGlobals().showAxesAsDefault = v.axesMode;
        call(redraw);
        return true;
    case Qt::Key_M:
        toggleMoveMesh();
        return true;
    case Qt::Key_R:
        resetEditingModes();
        return true;
    case Qt::Key_N:
        call(toggleAnimation);
        return true;
    case Qt::Key_P:
        v.perspectiveProjection = !v.perspectiveProjection;
        call(redraw);
        return true;
    case Qt::Key_U:
        call(updateCurrentMesh);
        return true;
    case Qt::Key_V:
        call(openViewpointDialog);
        return true;
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z: {
        SurfaceMesh* m = m_scene.current();
        if (m && m->slicingOn) {
            bool* shown = shownFlag(*m, m->activeSlicePlane);
            if (shown && *shown) {
                // X steps by +1, Y and Z both by -1. movePlane negates this for plane 3, where X
                // lowers the position. The key is consumed even if no shown, active plane exists.
                movePlane(*m, key == Qt::Key_X ? 1 : -1);
                call(updateCurrentMesh);
            }
        }
        return true;
    }
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

// Returns true just when the menu is opened. The request and its flags are stored first, so that
// one refused while the delay still runs can be repeated by checkContextMenuOrRMBMove.
bool SceneInput::contextMenuRequested(bool leftHeld, const InputFlags& flags)
{
    pendingContextMenu = true;
    m_lastFlags = flags;
    m_lastLeftHeld = leftHeld;
    if (leftHeld || flags.ctrl || flags.ctrlRelease || flags.shift || flags.shiftRelease || rightButtonState != 0)
        return false;
    // Cleared before the menu callback, so a delayed check firing while that callback runs finds
    // nothing pending.
    pendingContextMenu = false;
    if (dragging) {
        if (setDragCursor)
            setDragCursor(false);
        dragging = false;
    }
    call(openContextMenu);
    return true;
}

void SceneInput::checkContextMenuOrRMBMove()
{
    if (rightButtonState == 2)
        return;
    // Must be reset first, because contextMenuRequested refuses while the state is not 0.
    rightButtonState = 0;
    if (pendingContextMenu)
        contextMenuRequested(m_lastLeftHeld, m_lastFlags);
}

void SceneInput::selectPolygonMode()
{
    SceneRenderState& s = m_scene.render;
    // Toggles its own flag and clears the rival modes, so at most one of them is left on.
    s.polygonSelectionMode = !s.polygonSelectionMode;
    s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
    moveMeshMode = false;
    call(updateCurrentMesh);
}

void SceneInput::selectMeshMode()
{
    SceneRenderState& s = m_scene.render;
    s.meshSelectionMode = !s.meshSelectionMode;
    s.polygonSelectionMode = s.cutMeshMode = s.fillColorMode = false;
    moveMeshMode = false;
}

void SceneInput::cutMeshMode()
{
    togglePolygonMode(m_scene.render, &SceneRenderState::cutMeshMode);
    moveMeshMode = false;
    call(updateCurrentMesh);
}

void SceneInput::fillColorMode()
{
    togglePolygonMode(m_scene.render, &SceneRenderState::fillColorMode);
    moveMeshMode = false;
    call(updateCurrentMesh);
}

void SceneInput::toggleMoveMesh()
{
    SceneRenderState& s = m_scene.render;
    moveMeshMode = !moveMeshMode;
    s.polygonSelectionMode = s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
}

void SceneInput::resetEditingModes()
{
    SceneRenderState& s = m_scene.render;
    // moveMeshMode is held outside the render state and keeps its value here.
    s.polygonSelectionMode = s.meshSelectionMode = s.cutMeshMode = s.fillColorMode = false;
}

void SceneInput::setNavigationMode()
{
    if (SurfaceMesh* m = m_scene.current())
        m->activeSlicePlane = 0;
}

void SceneInput::switchCuttedHalf()
{
    if (SurfaceMesh* m = m_scene.current())
        flipSide(*m);
    else
        flipSide(m_scene.render.slices);
    // Called whether or not flipSide changed a side, since its result is not used.
    call(updateCurrentMesh);
}
