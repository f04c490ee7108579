#pragma once
// The sixteen measures of the spatial ICA's components over plain arrays:
// power spectra and band shares, histogram entropies, shape of the maps,
// time-course correlations and the degree of clustering.

#include <array>
#include <cstddef>
#include <vector>

namespace ica {

// Welch set-up from the number of volumes and the repetition time (ms).
struct SpectralSetup {
    int L = 0; // segment length
    int F = 0; // transform length
    int O = 0; // overlap
    int M = 0; // number of segments (0: too short for a spectrum)
    int B = 0; // frequency bins
    float fs = 0.0f;
};
SpectralSetup spectralSetup(int T, int TR);

// Symmetric Hamming window of L points.
std::vector<float> hamming(int L);

// One-sided densities (K x B) of the K unscaled courses Ct (K x T), each
// standardised first; freqs gets the B bin frequencies.
std::vector<float> powerSpectra(const std::vector<float>& Ct, int K, int T, const SpectralSetup& s,
                                std::vector<float>& freqs);

// The bin nearest to the edge e (the lower one at equal distance).
int search_val(const float* freqs, float e, int B);

// Shares (K x 5) of the density in the five bands.
std::vector<float> pow_contrib(const std::vector<float>& PSD, int K, int B, const std::vector<float>& freqs,
                               float fs);

// Shares divided by each row's largest, then by each band's largest.
std::vector<float> norm_bands(std::vector<float> shares, int K);

// Relative frequencies of n values in b equal bins.
std::vector<float> histogram(const float* values, std::size_t n, int b);
// Entropy in bits of relative frequencies.
float entropy(const std::vector<float>& H);

// Excess kurtosis and skewness of each of the K rows of n values.
std::vector<float> kurt(const std::vector<float>& S, int K, std::size_t n);
std::vector<float> skew(const std::vector<float>& S, int K, std::size_t n);

// Normalisations of K values to 0 .. 1; all-equal values give 0.
std::vector<float> norm_log1(const std::vector<float>& a);
std::vector<float> norm_exp(const std::vector<float>& a);
std::vector<float> norm_log2(const std::vector<float>& a);

// Pearson correlation of centred arrays; 0 when a sum of squares is 0.
float pearsn2(const float* a, const float* b, std::size_t n);

// Absolute lag-1 autocorrelation of each column of the scaled courses C (T x K).
std::vector<float> IC_autocorr(const std::vector<float>& C, int T, int K);

// Per column of C (T x K): the best absolute correlation with the 16
// reference columns of R (T x 16), its 1-based column and the course's sd.
struct RankedCourse {
    float best = 0.0f;
    int index = 1;
    float sd = 0.0f;
};
std::vector<RankedCourse> ICA_rank_tc(const std::vector<float>& R, const std::vector<float>& C, int T, int K);

// Per map: best absolute correlation with a template (V x N) and its 1-based VOI (0: none).
std::vector<std::pair<float, int>> spatialTemplates(const std::vector<float>& S, int K, const std::vector<float>& tpl,
                                                    int V, std::size_t N);

// Cluster sizes of the values above z among n voxels at the grid
// coordinates (x, y, z triples), 26-connected; clusters below m voxels get
// size 0. Returns the number of accepted clusters.
int nclu3D(const float* values, const int* coords, std::size_t n, float z, int m, std::vector<int>& sizes);

// Raw degree of clustering of each of the K maps (K x N).
std::vector<float> clustering(const std::vector<float>& S, const std::vector<int>& coords, int K, std::size_t N,
                              float z, int m);

// Everything the run stores: 16 parameters per component and the 11
// columns of the measure table.
struct MeasureInputs {
    const std::vector<float>* S = nullptr;        // K x N maps
    const std::vector<float>* C = nullptr;        // T x K scaled courses
    const std::vector<float>* Ct = nullptr;       // K x T unscaled courses
    const std::vector<float>* templates = nullptr; // V x N
    const std::vector<float>* references = nullptr; // T x 16
    std::vector<float> degrees;                   // K raw degrees of clustering
    int K = 0, T = 0, V = 0, TR = 0;
    std::size_t N = 0;
};
struct Measures {
    std::vector<std::array<float, 16>> parameters;
    std::vector<std::array<float, 11>> table;
};
Measures computeMeasures(const MeasureInputs& in);

} // namespace ica
