#pragma once
// A scene movie: key states of the 3D view (viewpoint, the current mesh's
// slice levels, vertex coordinates and colour codes, screen bitmaps), each
// reached at a frame number; a frame between two states blends them.
// Segment s runs from state s to s + 1 and has L(s) = frame(s + 1) - frame(s)
// sub-frames; frame numbers rise strictly.
//
//   MovieData3D movie; movie.nrOfVertices = mesh.nrOfVertices;
//   movie.allocateMemoryForOneNewState(false, false, true, true);
//   movie.setInfoForNewState(scene.view, mesh);
//   movie.states.back().frameNumber = 1;

#include "surface/movies/movie_playback.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SurfaceMesh;
struct ViewingParams;

struct ScreenBitmap
{
    QString fileName;
    QImage image;   // null when the file could not be read
    float displaySize = 100.0f;
    float distance = 130.0f;
    float upDownShift = 0.0f;
    float leftRightShift = -10.0f;
    std::uint8_t use2D = 0;   // 1: in the screen plane
};

inline constexpr int kSliceOff = -9999;
// Frame numbers lie within +-this, so that every difference and sum of two fits an int.
inline constexpr int kMaxMovieFrameNumber = 1000000000;

struct SceneMovieState
{
    std::uint8_t hasViewpoint = 0, hasSlicePlanes = 0, hasVertexCoords = 0, hasVertexColors = 0;
    std::vector<float> x, y, z, nx, ny, nz;
    std::vector<int> colorCodes;
    std::array<float, 3> translation{}, rotation{};
    int perspective = 0;
    std::array<int, 3> sliceLevel{};              // sagittal, coronal, transversal; kSliceOff when off
    std::array<std::uint8_t, 3> sliceSide{};
    std::vector<ScreenBitmap> bitmaps;            // the bitmap count is its size
    int frameNumber = 0;
    QString meshName;
};

class MovieData3D
{
public:
    int nrOfVertices = 0;
    QString meshFileName;
    std::vector<SceneMovieState> states;

    int nrOfStates() const { return int(states.size()); }

    bool allocateMemoryForOneNewState(bool vertexCoords, bool vertexColors, bool viewpoint, bool slicePlanes);
    // Fills the last state from the mesh and the viewpoint.
    bool setInfoForNewState(const ViewingParams& view, const SurfaceMesh& mesh);
    // Re-takes or drops each component of one state. False (after the
    // vertex-count message) when coordinates or colours are asked of a mesh
    // with another vertex count; nothing changes then.
    bool changeInfoForState(int state, const ViewingParams& view, const SurfaceMesh& mesh, bool vertexCoords,
                            bool vertexColors, bool viewpoint, bool slicePlanes);
    // Removes one state, later frame numbers keeping their segment lengths.
    // False when it was the only one: the caller frees the whole movie.
    bool removeState(int state);
    // Loads the image as bitmap `bitmap` of the state (appending when beyond
    // its bitmaps) with the default placement; nothing when the file is no
    // readable regular file.
    void setScreenBitmapForState(int state, int bitmap, const QString& imageFile);

    int getNumberOfFramesUpToState(int state) const;
    int getOverallNumberOfFrames() const;
    // Sub-frames of segment s (0 outside).
    int segmentLength(int s) const;

    // Sub-frame f of segment s; none outside 0 <= s < n - 1 or for an empty segment.
    std::optional<MovieFrame> frameOf(int s, int f, bool keepViewpoint) const;
    // The quad of the screen bitmap for sub-frame f of segment s (first bitmap of s).
    std::optional<ScreenBitmapQuad> stimulusQuad(int s, int f) const;
    // Shows sub-frame f of segment s on the scene and its current mesh, with the
    // screen bitmap; saves a snapshot when asked. False when nothing was shown
    // or the snapshot failed.
    bool setAnimationStateFrame(int s, int f, SurfaceScene& scene, SceneMovies& movies, bool saveSnapshot,
                                const QString& baseName, bool keepViewpoint) const;
};

// The vertex-count message of adding or re-taking a state.
QString sceneMovieVertexCountMessage();
