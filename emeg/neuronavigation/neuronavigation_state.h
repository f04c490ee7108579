#pragma once
// The neuronavigation state of a 3D view's scene: channel set-up, loaded
// marker movie, current marker positions, head-marker frame, pen, pen
// button, coil, digitized fiducials with their marks, and the target point.
// GL-free; the view draws it and writes into the panel after each call.
//
// The view's dipole table holds one record per channel (record c for
// channel c), then one mark per digitized fiducial. Each mark is kept with
// its fiducial in the frame it was taken in (head marks in the head-marker
// frame, coil marks in the coil-marker frame) and shown through the current
// registration and coil pose, so neither a repeated registration nor a
// re-recorded fiducial moves another fiducial's mark.
//
//   Neuronavigation& n = Neuronavigation::of(scene);
//   n.installDefaultSetup();
//   if (!n.loadMovie(std::move(movie), dipoles, why)) ...
//   n.showSample(4, dipoles);         // averaged markers, frame, pen, coil

#include "emeg/dipole_record.h"
#include "emeg/head_fiducials.h"
#include "emeg/neuronavigation/coil_model.h"
#include "emeg/neuronavigation/head_marker_frame.h"
#include "emeg/neuronavigation/head_registration.h"
#include "emeg/neuronavigation/marker_movie.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <array>
#include <vector>

// The panel's record button is on (a digitizer source runs).
inline bool ZebrisIsRecording = false;

struct FiducialMark {
    int fiducial = 0;   // 0..7
    C3dVector local;    // head-marker frame (0..2) or coil-marker frame (3..7)
};

class Neuronavigation : public SceneComponent
{
public:
    Neuronavigation();
    static Neuronavigation& of(SurfaceScene& scene);

    // ---- Set-up and movie ----
    DigitizerSetup setup;
    bool hasSetup = false;   // no channel set-up until the panel is made
    MarkerMovie movie;
    int currentDigitizedSample = 0;
    MarkerPositions markerPos;   // raw, averaged when a sample is made current
    C3dVector scale{1.03f, 1.03f, 1.03f};

    void installDefaultSetup();
    // Replaces the channels; refused (state unchanged) when a loaded movie has another channel count.
    bool loadSetup(std::vector<DigitizerChannel> channels, std::vector<DipoleRecord>& dipoles, QString& why);
    // Replaces the movie and shows sample 0; refused (state unchanged) without
    // a set-up or when its channel count differs from the set-up's.
    bool loadMovie(MarkerMovie m, std::vector<DipoleRecord>& dipoles, QString& why);
    // One record per channel (unseen ones at (0, 0, 0) until seen), raw sample, frame, pen, coil.
    bool initDigitizedMarkerDisplay(int sample, std::vector<DipoleRecord>& dipoles);
    // Makes the sample current with averaged markers; false (nothing changes) outside the movie.
    bool updateDigitizedPoint(int sample, std::vector<DipoleRecord>& dipoles);
    // The order of a shown sample: averaged markers, pen tip, coil pose.
    bool showSample(int sample, std::vector<DipoleRecord>& dipoles);
    // Raw triples of one replayed sample or of a live frame, then frame, pen, coil.
    void showRawTriples(const std::vector<C3dVector>& triples, std::vector<DipoleRecord>& dipoles);
    int channelCount() const { return std::min(setup.count(), kMaxDigitizerChannels); }

    // ---- Frame and pen ----
    HeadMarkerFrame frame;
    PenTip pen;
    PenButton penButton;
    int penButtonChannel = 0;
    // The channel a recording reads the pen button from: penButtonChannel, or
    // -1 with the reason in `why` when that channel carries a marker role.
    int penButtonChannelForRecording(QString& why) const;
    int currentFiducialIndex = 0;
    int showDigitizerPen = 0;
    int digitizerRenderMode = 1;
    float digitizerTipConeLength = 8.0f;
    float digitizerTipRadius = 3.0f;
    std::array<int, 3> digitizerTipColor{255, 255, 255};
    std::array<int, 3> digitizerColor{170, 170, 255};
    void determineHeadMarkerCoordSystem() { frame.determine(markerPos, setup, scale); }
    void computePositionOfDigitizerTip() { pen.compute(markerPos, setup, scale, frame); }

    // ---- Coil ----
    CoilModel coil;
    int coilRenderMode = 1;
    bool showCoilImage = false, showCoilModel = false, showCoilBeam = false;
    std::array<int, 3> coilColor{128, 128, 128};
    std::array<int, 3> coilBeamColor{200, 0, 0};
    float coilBeamLength = 100.0f, coilBeamBeginRadius = 3.0f, coilBeamEndRadius = 6.0f;
    C3dVector coilCenter{0.f, 0.f, 0.f};
    C3dMatrix coilPoseMatrix, coilFitMatrix;
    bool coilFitted = false;
    std::vector<unsigned char> coilTextureImage;   // 512 x 512 RGBA
    int coilTextureGeneration = 0;                 // grows with every new texture
    // The coil pose from the coil markers, then every mark placed.
    void computePositionOfCoil(std::vector<DipoleRecord>& dipoles);
    // Coil model -> display.
    C3dMatrix coilMatrix() const { return coilFitted ? coilPoseMatrix * coilFitMatrix : coilPoseMatrix; }
    // Fits the model's fiducials onto the digitized ones; Failed with a message
    // ("ERROR - You have not digitized all five fiducials for the coil!") when one is missing.
    PointRegistration fitCoilToDigitizedPoints();

    // ---- Fiducials ----
    std::array<C3dVector, 3> digitizedHead{};   // head-marker frame
    std::array<bool, 3> digitizedHeadSet{false, false, false};
    std::array<C3dVector, kMaxCoilFiducials> digitizedCoil{};   // coil-marker frame
    std::array<bool, kMaxCoilFiducials> coilFiducialDigitized{};
    std::vector<FiducialMark> marks;
    // Records fiducial 0..7 at the tip as the panel shows it (display
    // coordinates) and appends its mark; the current index moves on.
    void recordFiducial(int fiducial, const C3dVector& shownTip, std::vector<DipoleRecord>& dipoles);
    // Clears the fiducial's flag (its marks stay) and makes it current again.
    void clearFiducial(int fiducial);
    // A fiducial's stored point as the panel shows it (head or coil frame).
    C3dVector fiducialPoint(int fiducial) const;
    bool fiducialSet(int fiducial) const;
    // Rewrites the mark records after the channel records.
    void placeMarks(std::vector<DipoleRecord>& dipoles) const;
    // Registers the three digitized fiducials onto the mesh's (minus `centre`);
    // needs all six points. On success the markers, pen, coil and marks follow.
    PointRegistration fitDigitizedFiducialsToMesh(const HeadFiducials& mesh, const C3dVector& centre,
                                                  std::vector<DipoleRecord>& dipoles);

    // The point pairs of the last registration (source i belongs to target i).
    std::vector<C3dVector> icpSourcePoints, icpTargetPoints;
    // Fits the pairs; result 1 goes to headToMeshMatrix (the head then counts
    // as registered), 2 to coilFitMatrix, any other nowhere.
    PointRegistration coregisterUsingICP(int iterations, int resultMatrix, bool logMatrix, bool logPoints);

    // ---- Target point ----
    std::vector<DipoleRecord> targetPoints;   // at most one, plain mesh coordinates
    float coilTargetDistance = 0.f, beamTargetDistance = 1000.f;
    // Set while a target is picked: the pen and coil stay out of the depth read-back.
    bool picking = false;
    // Distances of target `selected` (1-based) from the coil; false when out of range.
    bool updateTargetPointDistanceInfo(int selected, const C3dVector& meshCentre);

private:
    void moveChannelRecords(std::vector<DipoleRecord>& dipoles) const;
};
