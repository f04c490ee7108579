#pragma once
// The frames the digitizer's markers span, the pen tip and the pen button.
// A frame of three markers has its origin halfway between the first two, ex
// from the first to the second, ez = ex x (first to third) and ey = ex x ez:
// a left-handed set of axes (ey is the negated right-handed one), as the
// recorded data expect. Positions stay put in the head-marker frame when the
// head moves relative to the digitizer.
//
//   HeadMarkerFrame frame;
//   frame.determine(markers, setup, scale);           // keeps its last value when a marker is unseen
//   PenTip pen;
//   pen.compute(markers, setup, scale, frame);
//   PenButton button([&] { return clock.elapsed(); });
//   const PenAction a = button.check(down, panelOpen, currentFiducialIndex);

#include "emeg/neuronavigation/digitizer_setup.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

#include <array>
#include <functional>
#include <optional>

using MarkerPositions = std::array<C3dVector, kMaxDigitizerChannels>;

struct MarkerAxes {
    C3dVector origin, ex, ey, ez;
};

// The axes of three scaled markers; none when one is unseen (x outside
// +-9000, looked at before scaling) or an axis has zero length.
std::optional<MarkerAxes> markerAxes(const C3dVector& m1, const C3dVector& m2, const C3dVector& m3,
                                     const C3dVector& scale);

// The markers of three roles, none when a role is missing or a marker unseen.
std::optional<MarkerAxes> roleAxes(const MarkerPositions& markers, const DigitizerSetup& setup, const QString& r1,
                                   const QString& r2, const QString& r3, const C3dVector& scale);

// `v` turned by the upper 3 x 3 block of `m` (no translation).
C3dVector rotated(const C3dMatrix& m, const C3dVector& v);
// The component-wise product (the per-axis scaling of raw coordinates).
inline C3dVector scaledBy(const C3dVector& v, const C3dVector& s) { return C3dVector(v.x * s.x, v.y * s.y, v.z * s.z); }
// v normalised; unchanged when of zero length.
C3dVector normalised(C3dVector v);

class HeadMarkerFrame
{
public:
    C3dMatrix headMarkerCoordSystem;   // scaled digitizer -> head-marker frame
    C3dMatrix headToMeshMatrix;        // head-marker frame -> display (mesh-centred)
    bool headCoregistered = false;

    // Recomputes headMarkerCoordSystem = R T(-o) (rows of R: ex, ey, ez) from
    // the three head markers; false, unchanged, with fewer than eight channels,
    // a missing role, an unseen marker or a zero axis.
    bool determine(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale);
    // A scaled digitizer point in display coordinates.
    C3dVector toDisplay(const C3dVector& scaled) const;
    // A head-marker point in display coordinates.
    C3dVector headToDisplay(const C3dVector& head) const;
    // A display point back in the head-marker frame.
    C3dVector displayToHead(const C3dVector& display) const;
    // A scaled digitizer direction in display coordinates, normalised after each turn.
    C3dVector directionToDisplay(const C3dVector& direction) const;
};

class PenTip
{
public:
    C3dVector digitizerTip{0.f, 0.f, 0.f};          // display coordinates
    C3dVector digitizerDirection{0.f, 1.f, 0.f};    // from "Digitizer stick 1" towards the tip
    float digitizerMarkerDistance = 0.f;
    float distanceToDigitizerTip = 170.0f;

    // tip = p2 s + distanceToDigitizerTip u, u along (p2 - p1) s, into display
    // coordinates; false, unchanged, for a missing role, an unseen marker or
    // markers on top of each other.
    bool compute(const MarkerPositions& markers, const DigitizerSetup& setup, const C3dVector& scale,
                 const HeadMarkerFrame& frame);
};

// What a change of the pen button asks for.
struct PenAction {
    enum class Kind { None, Record, Withdraw };
    Kind kind = Kind::None;
    int fiducial = -1;   // 0..7
};

// The pen button: a press up to the cancel duration records the current
// fiducial on release; a press held longer withdraws the one before it.
class PenButton
{
public:
    // Milliseconds of a steady clock (QElapsedTimer in the program, a fake in tests).
    explicit PenButton(std::function<qint64()> clock) : m_clock(std::move(clock)) {}

    bool penButtonDown = false;
    bool penButtonWasDown = false;
    bool penButtonCancelled = false;
    int penButtonCancelDuration = 1000;

    // Advances the state machine (the caller keeps penButtonWasDown); a
    // withdrawal also moves currentFiducialIndex back by one. A record needs
    // the panel open and the index 0 to 7.
    PenAction check(bool panelOpen, int& currentFiducialIndex);
    qint64 heldFor() const { return m_clock() - m_pressedAt; }

private:
    std::function<qint64()> m_clock;
    qint64 m_pressedAt = 0;
};
