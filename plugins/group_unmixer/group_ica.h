#pragma once
// The self-organising group ICA over plain arrays: the options file, the
// distances of components, the clustering by a growing threshold and the
// group maps.

#include "plugins/common/plugin_numerics.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sog {

struct GroupOptions {
    std::string runName;
    int sessions = 0, subjects = 0, groups = 0;
    int M = 0; // components taken from each file
    std::vector<std::string> paths;
    int files() const { return sessions * subjects * groups; }
};

// Reads the options file; false with `why` naming the bad line. `o` is
// left as it was on failure.
bool readGroupOptions(const std::string& path, GroupOptions& o, std::string& why);
bool parseGroupOptions(const std::string& text, GroupOptions& o, std::string& why);

// Distance of two components from their correlation: 0 for |r| = 1, 1 for r = 0.
double componentDistance(double r);

// The maps of one file over the voxel list with their means: the form in
// which pairs are correlated. The deviations from the means are formed a
// chunk of voxels at a time, as the products take them.
struct CentredMaps {
    int M = 0;
    std::size_t n = 0;
    // M x n, map after map, when the maps were copied
    std::vector<float, plugnum::UnsetAllocator<float>> values;
    // else the caller's maps, n values each, which outlive this
    std::vector<const float*> maps;
    std::vector<double> means; // M
    const float* map(std::size_t k) const { return maps.empty() ? values.data() + k * n : maps[k]; }
    // the bytes of the copied maps
    std::size_t bytes() const { return values.size() * sizeof(float); }
};
// Copies the maps' values at the voxels.
CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels);
// Maps that already hold their n values over the voxel list, not copied.
CentredMaps centredView(const std::vector<const float*>& maps, std::size_t n);

// Distances between every component of the files `a` and every component of
// the files `b`, all centred over the same voxels with the same number M of
// maps: (a.size() M) x (b.size() M), row-major, each file's components
// together in the files' order. Each file's courses (M x T) enter with the
// temporal weight w; with w = 0 they may be left empty. The product of a list
// with itself is summed over its upper half only.
std::vector<double> blockDistances(const std::vector<const CentredMaps*>& a, const std::vector<const CentredMaps*>& b,
                                   float w, const std::vector<const float*>& coursesA,
                                   const std::vector<const float*>& coursesB, int T);

// A file's components as they are compared: its centred maps, and its time
// courses (M x T, the same T for every file) when they count.
struct HeldFile {
    CentredMaps maps;
    std::vector<float> courses;
};

// The NC x NC distances (NC = N M, row-major) of the N files that
// load(file, asRow, into) gives; false when a load fails (`distances` is then
// incomplete). The files are held in blocks of at most heldBytes / 2 of
// copied maps, two blocks at a time, or all at once when they fit heldBytes;
// each file is loaded once as a row of its own block (asRow, in file order)
// and once more for every earlier block.
bool groupDistances(int N, float w, std::size_t heldBytes,
                    const std::function<bool(int, bool, HeldFile&)>& load, std::vector<double>& distances);

// Clusters of one component of every file, formed while the threshold grows
// from 0.0001 in steps of 0.0001 below 1. `distances` is NC x NC (NC = N x M)
// row-major. Each cluster lists the member's number (1..M) per file;
// `line` receives every text of the log and the clusters file.
std::vector<std::vector<int>> clusterComponents(const std::vector<double>& distances, int N, int M, int K,
                                                const std::vector<std::string>& paths,
                                                const std::function<void(const std::string&)>& line);

// Sorts n values ascending; median and spread (squared deviations from the
// median, divisor n - 1).
void medvar(float* a, std::size_t n, float& median, float& spread);

// Share of values beyond +-2 on the side of the median's sign.
float nptest(const float* x, std::size_t n);

// Outlier-trimmed geometric-mean statistic.
float grubbtest(const float* x, std::size_t n, float alpha);

// Group value of N aligned values: 1 mean, 2 random-effects t, 3 ratio of
// values beyond z on the median's side; 0 otherwise.
float groupValue(std::vector<float>& values, int type, float z);

} // namespace sog
