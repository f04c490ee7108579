/*
 * Turns raw marker positions into what the 3D view draws: channel records, pen tip, coil pose and
 * fiducial marks. Positions come from a movie sample or from live triples and land in the shared
 * marker array; from there the head frame is determined first, because the channel records, the
 * pen and the coil are all computed through it. Marks come last, since they hang on both the frame
 * and the coil pose. Registrations write the matrices that later updates read, so a new head
 * registration has to be followed by another pass over the markers.
 */
#include "emeg/neuronavigation/neuronavigation_state.h"

#include "emeg/neuronavigation/target_point.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

qint64 steadyMilliseconds()
{
    // The timer starts once, on the first call, so the values count from then and only differences
    // between them mean anything.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool isHeadFiducial(int f)
{
    return f >= 0 && f < 3;
}

bool isCoilFiducial(int f)
{
    return f >= 3 && f < kFiducialCount;
}

// Head marks come out red and coil marks green; the position is left for the caller to fill in.
DipoleRecord markRecord(int fiducial)
{
    DipoleRecord d;
    d.orientation = C3dVector(0.f, 0.f, 0.f);
    d.size = 2.0f;
    d.red = isHeadFiducial(fiducial) ? 255 : 50;
    d.green = isHeadFiducial(fiducial) ? 50 : 255;
    d.blue = 50;
    d.nearestVertex = -1;
    return d;
}

}  // namespace

// Every marker starts as not seen, so no channel record is moved before a real position has
// arrived.
Neuronavigation::Neuronavigation() : penButton(steadyMilliseconds)
{
    markerPos.fill(C3dVector(kMarkerNotSeen, kMarkerNotSeen, kMarkerNotSeen));
}

Neuronavigation& Neuronavigation::of(SurfaceScene& scene)
{
    if (Neuronavigation* existing = scene.component<Neuronavigation>())
        return *existing;
    // The reference is taken before ownership moves to the scene; moving the pointer leaves the
    // object at its address.
    auto fresh = std::make_unique<Neuronavigation>();
    Neuronavigation& n = *fresh;
    scene.addComponent(std::move(fresh));
    return n;
}

// A loaded movie's channel count is not compared here; the functions that show a sample compare it
// themselves.
void Neuronavigation::installDefaultSetup()
{
    setup = defaultDigitizerSetup();
    hasSetup = true;
}

bool Neuronavigation::loadSetup(std::vector<DigitizerChannel> channels, std::vector<DipoleRecord>& dipoles,
                                QString& why)
{
    // Checked before anything is assigned, so a refusal keeps the old set-up. Without a movie any
    // channel count is accepted, and the display call below then does nothing.
    if (movie.loaded() && int(channels.size()) != movie.channels) {
        why = QStringLiteral("ERROR - The channel setup has %1 channels, the loaded marker movie %2: the setup is "
                             "not used.")
                  .arg(channels.size())
                  .arg(movie.channels);
        return false;
    }
    setup.channels = std::move(channels);
    hasSetup = true;
    initDigitizedMarkerDisplay(currentDigitizedSample, dipoles);
    return true;
}

bool Neuronavigation::loadMovie(MarkerMovie m, std::vector<DipoleRecord>& dipoles, QString& why)
{
    if (!hasSetup || m.channels != setup.count()) {
        why = QStringLiteral("ERROR - The marker movie has %1 channels, the channel setup %2: the movie is not "
                             "loaded.")
                  .arg(m.channels)
                  .arg(hasSetup ? setup.count() : 0);
        return false;
    }
    movie = std::move(m);
    currentDigitizedSample = 0;
    return initDigitizedMarkerDisplay(0, dipoles);
}

bool Neuronavigation::initDigitizedMarkerDisplay(int sample, std::vector<DipoleRecord>& dipoles)
{
    if (!hasSetup || !movie.loaded() || movie.channels != setup.count() || sample < 0 || sample >= movie.samples)
        return false;
    const int n = channelCount();
    dipoles.assign(size_t(n), DipoleRecord());
    // The marks go, but the digitized points and their flags stay.
    marks.clear();
    for (int c = 0; c < n; ++c) {
        markerPos[size_t(c)] = movie.raw(sample, c);
        const DigitizerChannel& ch = setup.channels[size_t(c)];
        DipoleRecord& d = dipoles[size_t(c)];
        d.position = C3dVector(0.f, 0.f, 0.f);   // until the marker is seen
        d.orientation = C3dVector(0.f, 0.f, 0.f);
        d.size = ch.size;
        d.red = ch.red;
        d.green = ch.green;
        d.blue = ch.blue;
        d.name = ch.name;
        d.flags = 0;
        d.nearestVertex = -1;
    }
    // The frame must be ready before the records, tip and coil are computed, as all three take it
    // as input.
    determineHeadMarkerCoordSystem();
    moveChannelRecords(dipoles);
    showDigitizerPen = 2;
    showCoilModel = showCoilImage = showCoilBeam = true;
    computePositionOfDigitizerTip();
    computePositionOfCoil(dipoles);
    return true;
}

void Neuronavigation::moveChannelRecords(std::vector<DipoleRecord>& dipoles) const
{
    const int n = std::min(channelCount(), int(dipoles.size()));
    // An unseen marker keeps the position its record already had, so a short dropout freezes it
    // instead of making it jump. Records behind the channels, the marks, are not touched here.
    for (int c = 0; c < n; ++c)
        if (markerSeen(markerPos[size_t(c)].x))
            dipoles[size_t(c)].position = frame.toDisplay(scaledBy(markerPos[size_t(c)], scale));
}

bool Neuronavigation::updateDigitizedPoint(int sample, std::vector<DipoleRecord>& dipoles)
{
    if (sample < 0 || sample >= movie.samples || movie.channels != setup.count())
        return false;
    currentDigitizedSample = sample;
    for (int c = 0; c < channelCount(); ++c)
        markerPos[size_t(c)] = averagedMarker(movie, sample, c);
    determineHeadMarkerCoordSystem();
    moveChannelRecords(dipoles);
    return true;
}

bool Neuronavigation::showSample(int sample, std::vector<DipoleRecord>& dipoles)
{
    // The tip and coil are recomputed even when the sample is refused, then from the markers as
    // they stood.
    const bool shown = updateDigitizedPoint(sample, dipoles);
    computePositionOfDigitizerTip();
    computePositionOfCoil(dipoles);
    return shown;
}

int Neuronavigation::penButtonChannelForRecording(QString& why) const
{
    why.clear();
    const QString role = setup.markerRoleOf(penButtonChannel);
    if (role.isEmpty())
        return penButtonChannel;
    // Channels are counted from 0 inside and from 1 in the message: index 4 is reported as channel
    // 5.
    why = QStringLiteral("INFO - The pen button is not read in this recording: its channel %1 carries the marker "
                         "\"%2\". Give the pen button a channel without a marker (role \"<none>\").")
              .arg(penButtonChannel + 1)
              .arg(role);
    return -1;
}

void Neuronavigation::showRawTriples(const std::vector<C3dVector>& triples, std::vector<DipoleRecord>& dipoles)
{
    // With fewer triples than channels, the remaining channels keep their earlier positions.
    const int n = std::min(channelCount(), int(triples.size()));
    for (int c = 0; c < n; ++c)
        markerPos[size_t(c)] = triples[size_t(c)];
    determineHeadMarkerCoordSystem();
    moveChannelRecords(dipoles);
    computePositionOfDigitizerTip();
    computePositionOfCoil(dipoles);
}

void Neuronavigation::computePositionOfCoil(std::vector<DipoleRecord>& dipoles)
{
    // Without a pose from the current markers the last centre and matrix stay in force, and the
    // marks are placed with those.
    if (const auto pose = coilPose(markerPos, setup, scale, frame)) {
        coilCenter = pose->center;
        coilPoseMatrix = pose->matrix;
    }
    placeMarks(dipoles);
}

PointRegistration Neuronavigation::fitCoilToDigitizedPoints()
{
    PointRegistration r;
    // Only the fiducials this coil model has are required and paired; the clamp keeps the count
    // inside the fixed arrays.
    const int n = std::clamp(coil.nrOfCoilFiducials, 0, kMaxCoilFiducials);
    for (int i = 0; i < n; ++i)
        if (!coilFiducialDigitized[size_t(i)]) {
            r.message = QStringLiteral("ERROR - You have not digitized all five fiducials for the coil!");
            return r;
        }
    icpSourcePoints.assign(coil.modelFiducials.begin(), coil.modelFiducials.begin() + n);
    icpTargetPoints.assign(digitizedCoil.begin(), digitizedCoil.begin() + n);
    r = coregisterUsingICP(1, 2, true, false);
    if (r.status == PointRegistration::Status::Fitted)
        coilFitted = true;
    return r;
}

void Neuronavigation::recordFiducial(int fiducial, const C3dVector& shownTip, std::vector<DipoleRecord>& dipoles)
{
    if (isHeadFiducial(fiducial)) {
        const C3dVector head = frame.displayToHead(shownTip);
        digitizedHead[size_t(fiducial)] = head;
        digitizedHeadSet[size_t(fiducial)] = true;
        marks.push_back({fiducial, head});
    } else if (isCoilFiducial(fiducial)) {
        // Undoes the coil pose: the tip is shifted by minus the centre, then turned by the
        // transposed rotation, which is the inverse only while the pose has no scaling. With the
        // centre at (10, 0, 0) and no rotation, a tip at (12, 0, 0) is stored as (2, 0, 0).
        C3dMatrix r = coilPoseMatrix;
        r(0, 3) = r(1, 3) = r(2, 3) = 0.f;
        r.Transpose();
        C3dMatrix t;
        t.Translate(-coilCenter.x, -coilCenter.y, -coilCenter.z);
        const C3dVector local = (r * t) * shownTip;
        const size_t i = size_t(fiducial - 3);
        digitizedCoil[i] = local;
        coilFiducialDigitized[i] = true;
        marks.push_back({fiducial, local});
    } else {
        return;
    }
    // Becomes 8 after the last fiducial, one past the valid range, so users of the index must
    // allow for that. Recording a fiducial again overwrites its point but adds a second mark.
    currentFiducialIndex = fiducial + 1;
    placeMarks(dipoles);
}

void Neuronavigation::clearFiducial(int fiducial)
{
    if (isHeadFiducial(fiducial))
        digitizedHeadSet[size_t(fiducial)] = false;
    else if (isCoilFiducial(fiducial))
        coilFiducialDigitized[size_t(fiducial - 3)] = false;
    else
        return;
    currentFiducialIndex = fiducial;
}

// Returns the stored point even after its flag was cleared; ask fiducialSet whether it counts.
C3dVector Neuronavigation::fiducialPoint(int fiducial) const
{
    if (isHeadFiducial(fiducial))
        return digitizedHead[size_t(fiducial)];
    if (isCoilFiducial(fiducial))
        return digitizedCoil[size_t(fiducial - 3)];
    return C3dVector(0.f, 0.f, 0.f);
}

bool Neuronavigation::fiducialSet(int fiducial) const
{
    if (isHeadFiducial(fiducial))
        return digitizedHeadSet[size_t(fiducial)];
    if (isCoilFiducial(fiducial))
        return coilFiducialDigitized[size_t(fiducial - 3)];
    return false;
}

void Neuronavigation::placeMarks(std::vector<DipoleRecord>& dipoles) const
{
    // Marks exist only beside a marker display.
    if (int(dipoles.size()) < channelCount() || channelCount() == 0)
        return;
    // Cutting back to the channel records first keeps repeated calls from piling up marks: 6
    // channels and 2 marks always give 8 records.
    dipoles.resize(size_t(channelCount()));
    for (const FiducialMark& m : marks) {
        DipoleRecord d = markRecord(m.fiducial);
        d.position = isHeadFiducial(m.fiducial) ? frame.headToDisplay(m.local) : coilPoseMatrix * m.local;
        dipoles.push_back(d);
    }
}

PointRegistration Neuronavigation::fitDigitizedFiducialsToMesh(const HeadFiducials& mesh, const C3dVector& centre,
                                                               std::vector<DipoleRecord>& dipoles)
{
    PointRegistration r;
    if (!mesh.allDefined()) {
        r.message = QStringLiteral("ERROR - You have not specified all three fiducials for this subject!\n\nUse the "
                                   "Fiducials dialog to specify or load fiducials before using this function.");
        return r;
    }
    if (!digitizedHeadSet[0] || !digitizedHeadSet[1] || !digitizedHeadSet[2]) {
        r.message = QStringLiteral("ERROR - You have not digitized all three head fiducials!\n\nSet the nasion and "
                                   "the two preauricular points with the digitizer pen before using this function.");
        return r;
    }
    icpSourcePoints.assign(digitizedHead.begin(), digitizedHead.end());
    // Pairs go by index, so this order must match digitizedHead: nasion, left, right. The centre
    // is subtracted because the display frame has the mesh centred.
    icpTargetPoints = {mesh.point(Fiducial::Nasion) - centre, mesh.point(Fiducial::LeftPreauricular) - centre,
                       mesh.point(Fiducial::RightPreauricular) - centre};
    r = coregisterUsingICP(1, 1, true, false);
    if (r.status != PointRegistration::Status::Fitted)
        return r;
    // The new matrix changes where the frame puts everything, so the records, tip, coil and marks
    // are computed again, in that order.
    updateDigitizedPoint(currentDigitizedSample, dipoles);
    computePositionOfDigitizerTip();
    computePositionOfCoil(dipoles);
    return r;
}

PointRegistration Neuronavigation::coregisterUsingICP(int iterations, int resultMatrix, bool logMatrix, bool logPoints)
{
    // A failed fit returns before any matrix is written, so the previous registration stays in
    // use.
    PointRegistration r = coregisterPoints(icpSourcePoints, icpTargetPoints, iterations, logMatrix, logPoints);
    if (r.status != PointRegistration::Status::Fitted)
        return r;
    if (resultMatrix == 1) {
        frame.headToMeshMatrix = r.matrix;
        frame.headCoregistered = true;
    } else if (resultMatrix == 2) {
        coilFitMatrix = r.matrix;
    }
    return r;
}

bool Neuronavigation::updateTargetPointDistanceInfo(int selected, const C3dVector& meshCentre)
{
    // Selection 0 means no target and becomes -1, which is refused; the distances then keep their
    // last values.
    const int i = selected - 1;
    if (i < 0 || i >= int(targetPoints.size()))
        return false;
    const TargetDistances d = targetDistances(targetPoints[size_t(i)].position - meshCentre, coilMatrix(),
                                              coil.coilThickness);
    coilTargetDistance = d.coil;
    beamTargetDistance = d.beam;
    return true;
}
