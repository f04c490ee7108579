/*
 * Turns raw marker triples into axes, points and directions in display coordinates, and pen button
 * changes into actions. The three head markers give a matrix that takes out head movement; once
 * the head is coregistered, a second matrix carries points on to the mesh. The pen tip uses the
 * frame as it stands, so a sample's frame has to be determined before its pen tip. When a marker
 * is unseen, both keep their earlier values.
 */
#include "emeg/neuronavigation/head_marker_frame.h"

#include "emeg/neuronavigation/marker_movie.h"

#include <algorithm>
#include <cmath>

namespace {

bool unit(C3dVector& v)
{
    const float m = v.Mag();
    // The negated comparison makes a NaN length fail as well; v is then left untouched.
    if (!(m > 0.f) || !std::isfinite(m))
        return false;
    v *= 1.0f / m;
    return true;
}

C3dVector cross(const C3dVector& a, const C3dVector& b)
{
    return a * b;
}

}  // namespace

C3dVector normalised(C3dVector v)
{
    unit(v);
    return v;
}

C3dVector rotated(const C3dMatrix& m, const C3dVector& v)
{
    return C3dVector(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                     m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

std::optional<MarkerAxes> markerAxes(const C3dVector& m1, const C3dVector& m2, const C3dVector& m3,
                                     const C3dVector& scale)
{
    if (!markerSeen(m1.x) || !markerSeen(m2.x) || !markerSeen(m3.x))
        return std::nullopt;
    MarkerAxes a;
    a.origin = scaledBy(m1 + m2, scale) * 0.5f;
    a.ex = scaledBy(m2 - m1, scale);
    C3dVector v = scaledBy(m3 - m1, scale);
    if (!unit(a.ex) || !unit(v))
        return std::nullopt;
    // Markers on one line make this product zero and are refused. With unit scale and markers
    // (0,0,0), (2,0,0) and (0,1,0), the origin is (1,0,0), ex (1,0,0), ez (0,0,1) and ey (0,-1,0).
    a.ez = cross(a.ex, v);
    if (!unit(a.ez))
        return std::nullopt;
    a.ey = cross(a.ex, a.ez);
    if (!unit(a.ey))
        return std::nullopt;
    return a;
}

std::optional<MarkerAxes> roleAxes(const MarkerPositions& markers, const DigitizerSetup& setup, const QString& r1,
                                   const QString& r2, const QString& r3, const C3dVector& scale)
{
    const int c1 = setup.channelOf(r1), c2 = setup.channelOf(r2), c3 = setup.channelOf(r3);
    // The map can be older than the channel list and the marker array has eight slots, so an index
    // has to stay below both limits.
    const int n = std::min(setup.count(), kMaxDigitizerChannels);
    if (c1 < 0 || c2 < 0 || c3 < 0 || c1 >= n || c2 >= n || c3 >= n)
        return std::nullopt;
    return markerAxes(markers[size_t(c1)], markers[size_t(c2)], markers[size_t(c3)], scale);
}

bool HeadMarkerFrame::determine(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale)
{
    if (setup.count() < kMaxDigitizerChannels)
        return false;
    const auto a = roleAxes(markers, setup, kHeadMarker1, kHeadMarker2, kHeadMarker3, scale);
    if (!a)
        return false;
    C3dMatrix r(a->ex.x, a->ex.y, a->ex.z, 0.f, a->ey.x, a->ey.y, a->ey.z, 0.f, a->ez.x, a->ez.y, a->ez.z, 0.f, 0.f,
                0.f, 0.f, 1.f);
    C3dMatrix t;
    t.Translate(-a->origin.x, -a->origin.y, -a->origin.z);
    // The translation acts first: a point p becomes R(p - o), which puts the midpoint of the first
    // two head markers at zero.
    headMarkerCoordSystem = r * t;
    return true;
}

C3dVector HeadMarkerFrame::headToDisplay(const C3dVector& head) const
{
    return headCoregistered ? headToMeshMatrix * head : head;
}

C3dVector HeadMarkerFrame::toDisplay(const C3dVector& scaled) const
{
    return headToDisplay(headMarkerCoordSystem * scaled);
}

C3dVector HeadMarkerFrame::displayToHead(const C3dVector& display) const
{
    if (!headCoregistered)
        return display;
    C3dMatrix inverse = headToMeshMatrix;
    inverse.invertRotationTranslationMatrix();
    return inverse * display;
}

C3dVector HeadMarkerFrame::directionToDisplay(const C3dVector& direction) const
{
    // A direction has no position, so only the rotation parts of the matrices are applied; a
    // translation would bend it.
    C3dVector u = normalised(rotated(headMarkerCoordSystem, direction));
    if (headCoregistered)
        u = normalised(rotated(headToMeshMatrix, u));
    return u;
}

bool PenTip::compute(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale,
                     const HeadMarkerFrame& frame)
{
    const int c1 = setup.channelOf(kDigitizerStick1), c2 = setup.channelOf(kDigitizerStick2);
    const int n = std::min(setup.count(), kMaxDigitizerChannels);
    if (c1 < 0 || c2 < 0 || c1 >= n || c2 >= n)
        return false;
    const C3dVector p1 = markers[size_t(c1)], p2 = markers[size_t(c2)];
    if (!markerSeen(p1.x) || !markerSeen(p2.x))
        return false;
    C3dVector u = scaledBy(p2 - p1, scale);
    const float length = u.Mag();
    if (!unit(u))
        return false;
    digitizerMarkerDistance = length;
    // With unit scale, stick markers at (0,0,0) and (0,100,0) and the default 170, u is (0,1,0)
    // and the tip lies at (0,270,0) before the frame is applied.
    const C3dVector tip = scaledBy(p2, scale) + u * distanceToDigitizerTip;
    digitizerTip = frame.toDisplay(tip);
    digitizerDirection = frame.directionToDisplay(u);
    return true;
}

PenAction PenButton::check(bool panelOpen, int& currentFiducialIndex)
{
    PenAction action;
    // The caller has to copy penButtonDown to penButtonWasDown after each check; otherwise a held
    // button counts as a new press every time and its start time keeps moving.
    if (penButtonDown && !penButtonWasDown) {
        m_pressedAt = m_clock();
    } else if (penButtonDown) {
        // The flag limits a long press to one withdrawal. At index 3 it gives 2; at index 0 the
        // index stays 0 and a withdrawal is still returned.
        if (heldFor() > penButtonCancelDuration && !penButtonCancelled) {
            penButtonCancelled = true;
            currentFiducialIndex = std::max(currentFiducialIndex - 1, 0);
            action = {PenAction::Kind::Withdraw, currentFiducialIndex};
        }
    } else if (penButtonWasDown) {
        // A release after 800 ms records, and the index is left for the caller to advance. A
        // release after 1200 ms does nothing here, even if no check ran while the button was held
        // too long.
        if (!penButtonCancelled && heldFor() <= penButtonCancelDuration && currentFiducialIndex >= 0 &&
            currentFiducialIndex < kFiducialCount && panelOpen)
            action = {PenAction::Kind::Record, currentFiducialIndex};
        penButtonCancelled = false;
    }
    return action;
}
