/*
 * Turns the maps and time courses of the components into one row of measures each. computeMeasures
 * drives the work: it derives spectra and band shares, correlations with references and templates,
 * entropies and moments, then scales several of them across the components. clustering runs
 * separately and before it, since its raw degrees arrive as an input. The functions share no
 * state, and the parallel loops write only to the slot of their own component. Mind the layouts:
 * maps and Ct hold one component per row, while C holds one per column.
 */
#include "plugins/unmixer/ica_measures.h"

#include "plugins/common/plugin_numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace ica {

namespace {

// 1 / ln 2, which turns natural logarithms into bits.
constexpr double kLog2e = 1.4426950408889634;

// Hands the mean back through the reference. A variance that is zero or NaN gives 0, so callers
// need only the test sd > 0 before they divide.
float sdOf(const float* x, std::size_t n, float& mean)
{
    float var = 0.0f;
    plugnum::avevar(x, n, mean, var);
    return var > 0.0f ? std::sqrt(var) : 0.0f;
}

// Divides by the largest value; all zeros (or no finite largest) give 0.
std::vector<float> byLargest(std::vector<double> v)
{
    // Starting at 0 means that a list without a positive value ends as all zeros. Non-finite
    // entries are zeroed before they can become the largest: {1, 2, inf, 4} gives 0.25, 0.5, 0, 1.
    double hi = 0.0;
    for (double& x : v) {
        if (!std::isfinite(x))
            x = 0.0;
        hi = std::max(hi, x);
    }
    std::vector<float> out(v.size(), 0.0f);
    for (std::size_t k = 0; k < v.size(); ++k)
        out[k] = hi > 0.0 ? float(v[k] / hi) : 0.0f;
    return out;
}

// Moves the smallest value to 0 before scaling, so {2, 3, 6} becomes 0, 0.25, 1. Equal values all
// become 0, and byLargest leaves them there.
std::vector<float> shifted(std::vector<double> v)
{
    if (v.empty())
        return {};
    double lo = v[0];
    for (double x : v)
        lo = std::min(lo, x);
    for (double& x : v)
        x -= lo;
    return byLargest(std::move(v));
}

} // namespace

SpectralSetup spectralSetup(int T, int TR)
{
    SpectralSetup s;
    // Eight segments that overlap by half span 4.5 segment lengths. For T = 300 this gives L = 66,
    // O = 33, M = 267 / 33 = 8, and F = 256 with B = 129.
    s.L = int(double(T) / 4.5);
    s.F = 256;
    // The transform needs a power of two, and a segment must fit in it. The length stays 256 until
    // L passes that, so T = 1157 with L = 257 gives 512.
    while (s.F < s.L)
        s.F *= 2;
    s.O = s.L / 2;
    // The test also prevents a division by zero, because L = 0 makes the step L - O zero.
    s.M = s.L >= 2 ? (T - s.O) / (s.L - s.O) : 0;
    s.B = s.F / 2 + 1;
    // TR is in milliseconds, so 2000 gives 0.5 Hz. Without a TR the rate is 1 and frequencies
    // count cycles per volume.
    s.fs = TR > 0 ? 1000.0f / float(TR) : 1.0f;
    return s;
}

std::vector<float> hamming(int L)
{
    // A single point gets weight 1, as the formula would divide by L - 1 = 0. Five points give
    // 0.08, 0.54, 1, 0.54, 0.08.
    std::vector<float> h(std::size_t(std::max(L, 0)));
    for (int i = 0; i < L; ++i)
        h[std::size_t(i)] = L > 1 ? float(0.54 - 0.46 * std::cos(6.2831853071794 * double(i) / double(L - 1))) : 1.0f;
    return h;
}

std::vector<float> powerSpectra(const std::vector<float>& Ct, int K, int T, const SpectralSetup& s,
                                std::vector<float>& freqs)
{
    const std::size_t B = std::size_t(s.B), F = std::size_t(s.F);
    // The frequencies are filled before the early return below, because pow_contrib reads them
    // even when all spectra are 0. With fs = 0.5 and F = 256 the last bin, 128, lies at 0.25 Hz.
    freqs.assign(B, 0.0f);
    for (std::size_t j = 0; j < B; ++j)
        freqs[j] = s.fs * float(j) / float(s.F);
    std::vector<float> PSD(std::size_t(std::max(K, 0)) * B, 0.0f);
    if (s.M < 1 || T < s.L)
        return PSD;
    const std::vector<float> h = hamming(s.L);
    // The energy of the window. Dividing each periodogram by it keeps the density independent of
    // the window's length and shape.
    float h2 = 0.0f;
    for (float v : h)
        h2 += v * v;
    plugnum::runBlocks(std::size_t(K), [&](std::size_t k) {
        const float* raw = &Ct[k * std::size_t(T)];
        float mean = 0.0f;
        const float sd = sdOf(raw, std::size_t(T), mean);
        // A constant course cannot be standardised, so its row keeps the zeros from the assignment
        // above.
        if (!(sd > 0.0f))
            return;
        std::vector<float> x(static_cast<std::size_t>(T));
        for (int t = 0; t < T; ++t)
            x[std::size_t(t)] = (raw[t] - mean) / sd;
        std::vector<double> sum(F, 0.0);
        std::vector<float> data(2 * F);
        for (int m = 0; m < s.M; ++m) {
            // four1 works in place on interleaved real and imaginary parts, so the previous result
            // must be cleared. This also restores the zero padding from L up to F.
            std::fill(data.begin(), data.end(), 0.0f);
            // Segments advance by L - O. The last one ends at M * (L - O) + O, which the rounding
            // down in spectralSetup keeps within T.
            const std::size_t start = std::size_t(m) * std::size_t(s.L - s.O);
            for (std::size_t i = 0; i < std::size_t(s.L); ++i)
                data[2 * i] = x[start + i] * h[i];
            plugnum::four1(data.data(), F, 1);
            for (std::size_t j = 0; j < F; ++j)
                sum[j] += double((data[2 * j] * data[2 * j] + data[2 * j + 1] * data[2 * j + 1]) / h2);
        }
        float* out = &PSD[k * B];
        for (std::size_t j = 0; j < B; ++j) {
            const float mean_j = float(sum[j] / double(s.M));
            // The inner bins are doubled to include their mirrored negative frequencies. Bin 0 and
            // the last bin have no mirror and count once.
            out[j] = (j == 0 || j == B - 1 ? mean_j : 2.0f * mean_j) / s.fs;
        }
    });
    return PSD;
}

int search_val(const float* freqs, float e, int B)
{
    // Needs ascending frequencies. With 0, 0.1, 0.2 and e = 0.14 the loop stops at j = 2, and the
    // comparison below picks bin 1, as 0.04 is less than 0.06. An edge beyond the last frequency
    // gives the last bin.
    int j = 0;
    while (j < B && !(freqs[j] > e))
        ++j;
    if (j >= B)
        return B - 1;
    if (j == 0)
        return 0;
    return e - freqs[j - 1] <= freqs[j] - e ? j - 1 : j;
}

std::vector<float> pow_contrib(const std::vector<float>& PSD, int K, int B, const std::vector<float>& freqs, float fs)
{
    std::vector<float> shares(std::size_t(std::max(K, 0)) * 5, 0.0f);
    if (B < 1)
        return shares;
    const float nyquist = 0.5f * fs;
    // The edges are fractions of the Nyquist frequency. At fs = 0.5 they are 0.008, 0.02, 0.05 and
    // 0.1 Hz.
    const float allEdges[4] = {0.032f * nyquist, 0.08f * nyquist, 0.2f * nyquist, 0.4f * nyquist};
    const float fmax = freqs[std::size_t(B - 1)];
    // A low top frequency yields fewer bands: 0.08 gives 4. The last band in use then runs up to
    // the final bin, and the unused columns stay 0.
    const int bands = (fmax > 0.1f || std::isnan(fmax)) ? 5 : fmax >= 0.05f ? 4 : 3;
    std::vector<int> edges;
    for (int e = 0; e < bands - 1; ++e)
        edges.push_back(search_val(freqs.data(), allEdges[e], B));
    for (int k = 0; k < K; ++k) {
        const float* p = &PSD[std::size_t(k) * std::size_t(B)];
        double total = 0.0;
        for (int j = 0; j < B; ++j)
            total += p[j];
        for (int band = 0; band < bands; ++band) {
            // Ranges include from and exclude to, so a bin on an edge counts only in the upper
            // band and the shares of a row add up to 1. Two edges on the same bin leave an empty
            // band with share 0.
            const int from = band == 0 ? 0 : edges[std::size_t(band - 1)];
            const int to = band == bands - 1 ? B : edges[std::size_t(band)];
            double s = 0.0;
            for (int j = from; j < to; ++j)
                s += p[j];
            shares[std::size_t(k) * 5 + std::size_t(band)] = total > 0.0 ? float(s / total) : 0.0f;
        }
    }
    return shares;
}

std::vector<float> norm_bands(std::vector<float> shares, int K)
{
    // The row pass must come first, as the band pass works on its result. Rows starting {0.8, 0.2}
    // and {0.6, 0.3}, with the rest 0, become {1, 0.25} and {1, 0.5}, then {1, 0.5} and {1, 1}.
    for (int k = 0; k < K; ++k) {
        float* row = &shares[std::size_t(k) * 5];
        const float hi = *std::max_element(row, row + 5);
        for (int b = 0; b < 5; ++b)
            row[b] = hi > 0.0f ? row[b] / hi : 0.0f;
    }
    for (int b = 0; b < 5; ++b) {
        float hi = 0.0f;
        for (int k = 0; k < K; ++k)
            hi = std::max(hi, shares[std::size_t(k) * 5 + std::size_t(b)]);
        for (int k = 0; k < K; ++k) {
            float& v = shares[std::size_t(k) * 5 + std::size_t(b)];
            v = hi > 0.0f ? v / hi : 0.0f;
        }
    }
    return shares;
}

std::vector<float> histogram(const float* values, std::size_t n, int b)
{
    std::vector<float> H(std::size_t(std::max(b, 0)), 0.0f);
    if (b < 1 || !n)
        return H;
    // Sorting a copy lets one index walk through the bins in a single pass and leaves the caller's
    // values in place.
    std::vector<float> sorted(values, values + n);
    plugnum::hpsort(sorted.data(), n);
    // Upper edges are inclusive: {0, 1, 2, 4} in two bins gives w = 2 and frequencies 0.75 and
    // 0.25. Equal values give w = 0 and all land in the first bin, which makes the entropy 0.
    const float lo = sorted.front(), w = (sorted.back() - lo) / float(b);
    std::size_t i = 0;
    float edge = lo;
    for (std::size_t j = 0; j < std::size_t(b); ++j) {
        edge += w;
        std::size_t count = 0;
        // the last bin ends at the largest value, whatever the rounding of the edges
        while (i < n && (sorted[i] <= edge || j + 1 == std::size_t(b)))
            ++i, ++count;
        H[j] = float(count) / float(n);
    }
    return H;
}

float entropy(const std::vector<float>& H)
{
    // Empty bins are skipped because log(0) is infinite while their contribution is 0. The
    // frequencies {0.5, 0.25, 0.25} give 1.5 bits.
    float e = 0.0f;
    for (float p : H)
        if (p > 0.0f)
            e -= p * float(std::log(p) * kLog2e);
    return e;
}

namespace {

// Mean of ((s - mean) / sd)^power over each of the K rows; 0 for a constant row.
std::vector<float> standardMoment(const std::vector<float>& S, int K, std::size_t n, int power)
{
    std::vector<float> out(std::size_t(std::max(K, 0)), 0.0f);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const float* s = &S[k * n];
        float mean = 0.0f;
        const float sd = sdOf(s, n, mean);
        if (!(sd > 0.0f))
            continue;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double z = double(s[i] - mean) / double(sd);
            // Any power other than 4 is treated as the cube.
            sum += power == 4 ? (z * z) * (z * z) : z * z * z;
        }
        out[k] = float(sum / double(n));
    }
    return out;
}

} // namespace

std::vector<float> kurt(const std::vector<float>& S, int K, std::size_t n)
{
    std::vector<float> out = standardMoment(S, K, n, 4);
    // A 0 here marks a constant row from standardMoment and stays 0 instead of turning into -3.
    for (float& v : out)
        v = v != 0.0f ? v - 3.0f : 0.0f;
    return out;
}

std::vector<float> skew(const std::vector<float>& S, int K, std::size_t n)
{
    return standardMoment(S, K, n, 3);
}

std::vector<float> norm_log1(const std::vector<float>& a)
{
    std::vector<double> v;
    // The absolute value folds the scale around 1, so 0.5 and 2 count the same. The values {1, 2,
    // 4} end as 0, 0.5, 1.
    for (float x : a)
        v.push_back(std::fabs(std::log(double(x))));
    return shifted(std::move(v));
}

std::vector<float> norm_exp(const std::vector<float>& a)
{
    std::vector<double> v;
    // The exponential stretches differences among the larger values: {0, 1, 2} ends as 0, about
    // 0.27, and 1.
    for (float x : a)
        v.push_back(std::exp(double(x)));
    return shifted(std::move(v));
}

std::vector<float> norm_log2(const std::vector<float>& a)
{
    if (a.empty())
        return {};
    // Only magnitudes count, so the sign of a skewness is lost. Subtracting the log of the
    // smallest magnitude already puts it at 0, which is why byLargest suffices: {-1, 2, 4} gives
    // 0, 0.5, 1.
    double lo = std::fabs(double(a[0]));
    for (float x : a)
        lo = std::min(lo, std::fabs(double(x)));
    std::vector<double> v;
    for (float x : a)
        v.push_back(std::log(std::fabs(double(x))) - std::log(lo));
    return byLargest(std::move(v));
}

float pearsn2(const float* a, const float* b, std::size_t n)
{
    return plugnum::pearsn(a, b, n);
}

std::vector<float> IC_autocorr(const std::vector<float>& C, int T, int K)
{
    std::vector<float> out(std::size_t(std::max(K, 0)), 0.0f);
    std::vector<float> x(std::size_t(std::max(T, 0)));
    for (int k = 0; k < K; ++k) {
        for (int t = 0; t < T; ++t)
            x[std::size_t(t)] = C[std::size_t(t) * std::size_t(K) + std::size_t(k)];
        float mean = 0.0f;
        const float sd = sdOf(x.data(), x.size(), mean);
        if (!(sd > 0.0f))
            continue;
        double num = 0.0, den = 0.0;
        // Both sums run over the first T - 1 volumes, so they cover the same r. A course
        // alternating between 1 and -1 gives -1, and the absolute value makes it 1.
        for (int t = 0; t + 1 < T; ++t) {
            const double r = double((x[std::size_t(t)] - mean) / sd), r1 = double((x[std::size_t(t) + 1] - mean) / sd);
            num += r * r1;
            den += r * r;
        }
        out[std::size_t(k)] = den > 0.0 ? float(std::fabs(num / den)) : 0.0f;
    }
    return out;
}

std::vector<RankedCourse> ICA_rank_tc(const std::vector<float>& R, const std::vector<float>& C, int T, int K)
{
    std::vector<RankedCourse> out(std::size_t(std::max(K, 0)));
    const std::size_t t = std::size_t(std::max(T, 0));
    std::vector<float> x(t), ref(t);
    for (int k = 0; k < K; ++k) {
        for (std::size_t s = 0; s < t; ++s)
            x[s] = C[s * std::size_t(K) + std::size_t(k)];
        RankedCourse& r = out[std::size_t(k)];
        for (int j = 0; j < 16; ++j) {
            for (std::size_t s = 0; s < t; ++s)
                ref[s] = R[s * 16 + std::size_t(j)];
            const float c = std::fabs(pearsn2(ref.data(), x.data(), t));
            // The strict comparison keeps the first reference on a tie. If no correlation exceeds
            // 0, best stays 0 and the index stays at its default of 1.
            if (c > r.best) {
                r.best = c;
                r.index = j + 1;
            }
        }
        float mean = 0.0f;
        r.sd = sdOf(x.data(), t, mean);
    }
    return out;
}

std::vector<std::pair<float, int>> spatialTemplates(const std::vector<float>& S, int K, const std::vector<float>& tpl,
                                                    int V, std::size_t N)
{
    std::vector<std::pair<float, int>> out(std::size_t(std::max(K, 0)), {0.0f, 0});
    plugnum::runBlocks(out.size(), [&](std::size_t k) {
        for (int v = 0; v < V; ++v) {
            const float c = std::fabs(pearsn2(&S[k * N], &tpl[std::size_t(v) * N], N));
            // Ties keep the earlier template. Unlike the index in ICA_rank_tc, the number stays 0
            // when nothing correlates.
            if (c > out[k].first)
                out[k] = {c, v + 1};
        }
    });
    return out;
}

namespace {

// Follows parents to the root, which is its own parent, and points visited entries at their
// grandparents so that later searches are shorter.
std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

std::int64_t gridKey(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // coordinates stay far below 2^20 on any grid the host makes
    return ((z + 1) << 42) | ((y + 1) << 21) | (x + 1);
}

} // namespace

int nclu3D(const float* values, const int* coords, std::size_t n, float z, int m, std::vector<int>& sizes)
{
    // Reset before the early return, so a caller reusing the vector never sees sizes from an
    // earlier map.
    sizes.assign(n, 0);
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < n; ++i)
        if (values[i] > z)
            members.push_back(i);
    if (members.empty())
        return 0;
    // Maps a grid position to its index in members, so neighbours are found without a full grid.
    // If two voxels share a position, emplace keeps the first.
    std::unordered_map<std::int64_t, std::size_t> at;
    at.reserve(members.size() * 2);
    for (std::size_t j = 0; j < members.size(); ++j) {
        const int* c = &coords[3 * members[j]];
        at.emplace(gridKey(c[0], c[1], c[2]), j);
    }
    std::vector<std::size_t> parent(members.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t j = 0; j < members.size(); ++j) {
        const int* c = &coords[3 * members[j]];
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto it = at.find(gridKey(c[0] + dx, c[1] + dy, c[2] + dz));
                    if (it == at.end())
                        continue;
                    const std::size_t a = findRoot(parent, j), b = findRoot(parent, it->second);
                    // The smaller index becomes the root, so parents never point upwards and no
                    // cycle can form. Meeting a pair twice, or the voxel itself, changes nothing.
                    if (a != b)
                        parent[std::max(a, b)] = std::min(a, b);
                }
    }
    std::vector<int> count(members.size(), 0);
    for (std::size_t j = 0; j < members.size(); ++j)
        ++count[findRoot(parent, j)];
    int accepted = 0;
    // Only roots are tested, so each cluster counts once. With m = 5, clusters of 7 and 3 voxels
    // return 1; the seven voxels get size 7 and the three keep 0.
    for (std::size_t j = 0; j < members.size(); ++j)
        if (parent[j] == j && count[j] >= m)
            ++accepted;
    for (std::size_t j = 0; j < members.size(); ++j) {
        const int c = count[findRoot(parent, j)];
        if (c >= m)
            sizes[members[j]] = c;
    }
    return accepted;
}

std::vector<float> clustering(const std::vector<float>& S, const std::vector<int>& coords, int K, std::size_t N,
                              float z, int m)
{
    std::vector<float> degrees(std::size_t(std::max(K, 0)), 0.0f);
    plugnum::runBlocks(degrees.size(), [&](std::size_t k) {
        const float* s = &S[k * N];
        std::vector<float> part(N);
        std::vector<int> sizes;
        long hits = 0, clustered = 0;
        // The signs are handled in separate passes, so touching positive and negative regions
        // never join into one cluster. For z of 0 or more, the voxels zeroed in a pass do not
        // count as hits.
        for (int sign : {1, -1}) {
            long above = 0;
            for (std::size_t i = 0; i < N; ++i) {
                const float v = float(sign) * s[i];
                part[i] = v > 0.0f ? v : 0.0f;
                above += std::fabs(part[i]) > z ? 1 : 0;
            }
            hits += above;
            if (above > 0) {
                nclu3D(part.data(), coords.data(), N, z, m, sizes);
                for (int size : sizes)
                    clustered += size != 0 ? 1 : 0;
            }
        }
        // The share of supra-threshold voxels of both signs that lie in accepted clusters: 40
        // positive and 10 negative hits with 30 clustered give 0.6. A map without hits gets 0.
        degrees[k] = hits > 0 ? float(double(clustered) / double(hits)) : 0.0f;
    });
    return degrees;
}

Measures computeMeasures(const MeasureInputs& in)
{
    const int K = in.K, T = in.T;
    const std::size_t N = in.N;
    Measures out;
    out.parameters.assign(std::size_t(std::max(K, 0)), {});
    out.table.assign(std::size_t(std::max(K, 0)), {});
    // Returns before any input pointer is dereferenced. With K of 1 or more they must all be set,
    // and degrees must hold K values.
    if (K < 1)
        return out;

    const SpectralSetup setup = spectralSetup(T, in.TR);
    std::vector<float> freqs;
    const std::vector<float> psd = powerSpectra(*in.Ct, K, T, setup, freqs);
    const std::vector<float> bands = norm_bands(pow_contrib(psd, K, setup.B, freqs, setup.fs), K);

    const std::vector<RankedCourse> ranked = ICA_rank_tc(*in.references, *in.C, T, K);
    const auto templates = spatialTemplates(*in.S, K, *in.templates, in.V, N);
    const std::vector<float> autocorr = IC_autocorr(*in.C, T, K);

    std::vector<float> spatialEntropy(static_cast<std::size_t>(K)), temporalEntropy(static_cast<std::size_t>(K));
    plugnum::runBlocks(std::size_t(K), [&](std::size_t k) {
        // The bin counts grow with the data: 25000 voxels give 250 bins and 300 volumes give 30.
        // Fewer than 100 voxels or 10 volumes give no bins and an entropy of 0.
        spatialEntropy[k] = entropy(histogram(&(*in.S)[k * N], N, int(N / 100)));
        temporalEntropy[k] = entropy(histogram(&(*in.Ct)[k * std::size_t(T)], std::size_t(T), T / 10));
    });
    // From here on the values are scaled across the components of this run, so adding or dropping
    // a component can change the figures of the others.
    const std::vector<float> kurtosis = norm_log1(kurt(*in.S, K, N));
    const std::vector<float> skewness = norm_log2(skew(*in.S, K, N));
    const std::vector<float> spatial = norm_log1(spatialEntropy);
    const std::vector<float> temporal = norm_exp(temporalEntropy);
    const std::vector<double> raw(in.degrees.begin(), in.degrees.end());
    const std::vector<float> degree = byLargest(raw);

    for (std::size_t k = 0; k < std::size_t(K); ++k) {
        std::array<float, 16>& p = out.parameters[k];
        p[0] = ranked[k].best;
        p[1] = float(ranked[k].index);
        p[2] = ranked[k].sd;
        p[3] = templates[k].first;
        p[4] = float(templates[k].second);
        // The raw degree is stored here, whereas the table row below starts with the degree
        // divided by the largest one.
        p[5] = in.degrees[k];
        p[6] = skewness[k];
        p[7] = kurtosis[k];
        p[8] = spatial[k];
        p[9] = autocorr[k];
        p[10] = temporal[k];
        for (int b = 0; b < 5; ++b)
            p[11 + std::size_t(b)] = bands[k * 5 + std::size_t(b)];
        std::array<float, 11>& row = out.table[k];
        row[0] = degree[k];
        row[1] = skewness[k];
        row[2] = kurtosis[k];
        row[3] = spatial[k];
        row[4] = autocorr[k];
        row[5] = temporal[k];
        for (int b = 0; b < 5; ++b)
            row[6 + std::size_t(b)] = bands[k * 5 + std::size_t(b)];
    }
    return out;
}

} // namespace ica
