#pragma once
// Statistics of a 16-bit anatomical volume and its mapping to the 8-bit
// volume (values 10..225) by contrast and brightness.
//
//   const V16Statistics st = centralV16Statistics(v16.data(), 256, 256, 170);
//   V16MappingParams p{50, 50, true, true, false};
//   mapV16To8Bit(v16.data(), vmr.data(), v16.size(), st, p);

#include <cstddef>
#include <cstdint>
#include <vector>

struct V16Statistics {
    int min = 0;
    int max = 0;
    int centre = 0;   // median of the central box, or the mean of the whole volume
    float mean = 0.0f;     // whole volume: mean and standard deviation of the counted voxels
    float stdDev = 0.0f;
};

// Minimum, maximum and median (rank n / 2 counting from 1) over the central
// box: the middle half of x and y, of z too when dimZ > 15. With threads > 1
// the box is counted in pieces on the workers; the result is the same.
V16Statistics centralV16Statistics(const std::uint16_t* v16, int dimX, int dimY, int dimZ, int threads = 1);
// The same statistics from the counts of the box's values (65,536 entries).
V16Statistics centralV16StatisticsOfCounts(const std::vector<std::uint64_t>& counts, int dimX, int dimY, int dimZ);
// Minimum and maximum of all voxels, and the mean and standard deviation of
// the N voxels at or above blackThreshold (divided by N; 0 when N is 0), the
// mean also rounded half up as the centre.
V16Statistics wholeV16Statistics(const std::uint16_t* v16, std::size_t count, int blackThreshold);

struct V16MappingParams {
    int contrast = 50;     // clamped to 0..100
    int brightness = 50;
    bool keepMaximum = true;       // false: the maximum follows the reference range
    bool lowByte = false;          // the low byte of each value, unmapped
    int referenceMax = -1;         // of the file the volume came from
    int referenceMedian = -1;
};

// Maps count voxels; the contrast and brightness used are returned clamped.
// A large volume goes in pieces to `threads` workers; the result is the same.
void mapV16To8Bit(const std::uint16_t* v16, unsigned char* vmr, std::size_t count, V16Statistics st,
                  V16MappingParams& p, int threads = 1);

// The same mapping of count voxels appended to vmr (room reserved by the
// caller): its memory is written once, with no zeros first.
void appendV16To8Bit(const std::uint16_t* v16, std::size_t count, V16Statistics st, V16MappingParams& p,
                     std::vector<unsigned char>& vmr);
// The mapping of count voxels into vmr, made count long from empty, in
// pieces over `threads` workers: vmr grows a piece at a time just before that
// piece is mapped, so its zeros go to the cache the mapping then overwrites,
// not to memory ahead of it. The values are those of mapV16To8Bit.
void mapV16To8BitGrowing(const std::uint16_t* v16, std::size_t count, V16Statistics st, V16MappingParams& p,
                         std::vector<unsigned char>& vmr, int threads);

// The mapping above for the voxels of the three planes through (x, y, z) only
// (the planes of constant z, x and y); the rest of vmr stays. A coordinate
// outside the volume leaves its plane out.
void mapV16PlanesTo8Bit(const std::uint16_t* v16, unsigned char* vmr, int dimX, int dimY, int dimZ, int x, int y,
                        int z, V16Statistics st, V16MappingParams& p);

// The display range of whole-volume statistics: trunc(mean) -+ trunc(scale * sd).
void v16DisplayRange(const V16Statistics& st, float scale, int& low, int& high);

// The three planes through a voxel: transversal (z; index y dimX + x),
// sagittal (x; index y dimZ + z) and coronal (y; index x dimZ + z).
struct SavedPlanes {
    int x = 0, y = 0, z = 0;   // the voxel they were taken at
    std::vector<unsigned char> tra, sag, cor;
};
// Copies the planes through (x, y, z); a coordinate outside leaves its plane
// empty. Throws std::bad_alloc.
SavedPlanes savePlanes(const unsigned char* vmr, int dimX, int dimY, int dimZ, int x, int y, int z);
// Writes them back where they were taken.
void restorePlanes(unsigned char* vmr, int dimX, int dimY, int dimZ, const SavedPlanes& planes);

// Every value v becomes M - v, M the largest value.
void invertV16(std::uint16_t* v16, std::size_t count);
