#pragma once
// A vertex movie: key states of one mesh (coordinates and normals, optionally
// colour codes and the viewpoint) and, per transition, the number of frames
// that blend one state into the next. Every per-state field is one vector
// with an entry per state.
//
//   MeshVertexMovie movie;
//   movie.nrOfVertices = mesh.nrOfVertices;
//   movie.reAllocateVertexMovieMemory(1);
//   movie.copyStateFromMesh(scene.view, mesh);
//   movie.nrOfFrames.back() = 30;

#include "surface/movies/movie_playback.h"

#include <QString>

#include <array>
#include <vector>

struct SurfaceMesh;
struct ViewingParams;
struct PaintColorTables;

class MeshVertexMovie
{
public:
    // The longest state name a state keeps.
    static constexpr int kMaxStateName = 260;

    int nrOfVertices = 0;
    int nrOfStates = 0;
    bool includePosition = true;
    bool includeColor = true;
    QString firstMeshName;   // null until a first state is taken or a file read
    std::vector<std::vector<float>> vertexX, vertexY, vertexZ;
    std::vector<std::vector<float>> normalX, normalY, normalZ;
    std::vector<std::vector<int>> vertexColor;               // only with includeColor
    std::vector<std::array<float, 3>> stateTranslation;      // only with includePosition
    std::vector<std::array<float, 3>> stateRotation;         // degrees
    std::vector<int> statePerspective;
    std::vector<int> nrOfFrames;   // frames to the next state; the last state's is unused
    std::vector<QString> stateName;

    // Gives an empty movie n states (arrays of nrOfVertices entries).
    bool allocateVertexMovieMemory(int n);
    // Adds n states at the end.
    bool reAllocateVertexMovieMemory(int n);
    // Removes one state (ignored outside 0..nrOfStates-1). False when it was
    // the only one: the caller then frees the whole movie.
    bool removeState(int index);
    // Fills the last state from the mesh and the viewpoint.
    bool copyStateFromMesh(const ViewingParams& view, const SurfaceMesh& mesh);

    int getOverallNumberOfFrames() const;
    int getNumberOfFramesUpToState(int k) const;
    // Number (from 1, across the movie) of frame f of transition s.
    int frameNumber(int s, int f) const { return f + 1 + getNumberOfFramesUpToState(s - 1); }

    // Frame f of transition s (0 <= s < nrOfStates - 1), weight f / nrOfFrames[s];
    // none outside the range or for a transition without frames.
    std::optional<MovieFrame> frameOf(int s, int f) const;
    // The same at any weight t of transition s.
    std::optional<MovieFrame> frameAtWeight(int s, float t) const;
    // Shows frame f of transition s on the scene's current mesh, then saves a
    // snapshot when asked. False when nothing was shown or the snapshot failed.
    bool setAnimationStateFrame(SurfaceScene& scene, const MovieViewHooks& hooks, int s, int f, bool saveFrame,
                                const QString& baseName) const;

    // Copies state `state` into the current mesh as it is (coordinates,
    // normals, colours); nothing when the vertex counts differ.
    bool setAnimationState(SurfaceScene& scene, int state) const;
    // Plays the whole movie at once, forward (state s to s + 1) or backward,
    // each transition in nrOfFrames + 1 frames; the viewpoint stays. With
    // saveFrames each frame is saved as "VertexMovie-<counter from 1>".
    bool runVertexMovie(SurfaceScene& scene, const MovieViewHooks& hooks, bool forward, bool saveFrames) const;

private:
    void resizeStates(int n);
};
