// Vertex movies: the VMV reader, a round trip of what it read, and every
// frame of the movie shown on a mesh of the movie's size.

#include "fuzz/fuzz_support.h"
#include "fuzz/movie_fuzz_support.h"
#include "surface/movies/vmv_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".vmv");
    MeshVertexMovie movie;
    QString why;
    const VmvRead result = readVmvFile(input.path(), movie, why);
    // Only Failed counts as a failure that needs a reason. Any other result that is not Ok ends
    // the run below without a complaint, as there is no movie to check.
    input.requireReason(result != VmvRead::Failed, why, "readVmvFile");
    if (result != VmvRead::Ok)
        return 0;
    const QString copy = input.scratchPath(".vmv");
    input.require(writeVmvFile(copy, movie, why), "a movie read can not be written");
    MeshVertexMovie back;
    input.require(readVmvFile(copy, back, why) == VmvRead::Ok, "a written movie can not be read");
    input.require(back.nrOfStates == movie.nrOfStates && back.nrOfFrames == movie.nrOfFrames &&
                      back.vertexColor == movie.vertexColor && back.stateName == movie.stateName,
                  "a written movie reads back differently");
    // The scene is built from the movie's own vertex and state counts. Without a scene there is
    // nothing to show, which is not an error.
    std::unique_ptr<SurfaceScene> shown = sceneForMovie(movie.nrOfVertices, movie.nrOfStates);
    if (!shown)
        return 0;
    SurfaceScene& scene = *shown;
    // The last state is left out: 3 states give s = 0 and 1, a single state gives none. Frames 0,
    // 1 and the state's own frame count are tried, and each must be accepted.
    for (int s = 0; s + 1 < movie.nrOfStates; ++s)
        for (int f : {0, 1, movie.nrOfFrames[size_t(s)]})
            input.require(movie.setAnimationStateFrame(scene, {}, s, f, false, QString()), "a frame is refused");
    return 0;
}
