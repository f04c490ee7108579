// DMP marker movies: read or refused (the old movie kept); a movie read has
// 1 to 8 channels and exactly its samples' triples, and every sample averages.

#include "emeg/neuronavigation/marker_movie.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".dmp");
    MarkerMovie movie;
    movie.channels = 1;
    movie.samples = 1;
    movie.data = {1.f, 2.f, 3.f};
    QString why;
    if (!readDmpFile(input.path(), movie, why)) {
        input.require(movie.samples == 1 && movie.data.size() == 3, "a refusal changed the movie");
        return 0;
    }
    input.require(movie.channels >= 1 && movie.channels <= 8 && movie.samples >= 1, "counts out of range");
    input.require(movie.data.size() == size_t(movie.samples) * size_t(movie.channels) * 3, "data size is not the count");
    for (int s = 0; s < movie.samples; ++s)
        for (int c = 0; c < movie.channels; ++c)
            (void)averagedMarker(movie, s, c);
    return 0;
}
