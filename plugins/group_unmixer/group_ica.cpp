#include "plugins/group_unmixer/group_ica.h"

#include "plugins/common/plugin_numerics.h"

#include <algorithm>
#include <cmath>

namespace sog {

using plugnum::format;

namespace {

// A count line: blanks around one non-negative decimal integer.
bool countLine(const std::string& line, int& value)
{
    const std::vector<std::string> t = plugnum::tokens(line);
    long long v = -1;
    if (t.size() != 1 || t[0][0] == '+' || t[0][0] == '-' || !plugnum::parseInt(t[0], v) || v < 0 || v > 100000)
        return false;
    value = int(v);
    return true;
}

} // namespace

bool parseGroupOptions(const std::string& text, GroupOptions& o, std::string& why)
{
    const std::vector<std::string> lines = plugnum::lines(text);
    if (lines.size() < 5) {
        why = format("The options file holds %zu lines; it needs the run name and four counts.", lines.size());
        return false;
    }
    GroupOptions read;
    read.runName = lines[0];
    const char* names[4] = {"number of sessions", "number of subjects", "number of groups",
                            "number of components per file"};
    int* counts[4] = {&read.sessions, &read.subjects, &read.groups, &read.M};
    for (int i = 0; i < 4; ++i)
        if (!countLine(lines[std::size_t(i) + 1], *counts[i])) {
            why = format("Line %i of the options file (the %s) is not a count: \"%s\"", i + 2, names[i],
                         lines[std::size_t(i) + 1].substr(0, 60).c_str());
            return false;
        }
    if (read.runName.empty() || plugnum::tokens(read.runName).empty()) {
        why = "Line 1 of the options file (the name of the run) is empty.";
        return false;
    }
    const long long files = 1LL * read.sessions * read.subjects * read.groups;
    if (files < 2 || files > 100000) {
        why = format("The options file names %lld component files; the group ICA needs at least 2.", files);
        return false;
    }
    if (read.M < 1) {
        why = "The number of components per file must be at least 1.";
        return false;
    }
    for (long long f = 0; f < files; ++f) {
        const std::size_t at = std::size_t(f) + 5;
        if (at >= lines.size() || lines[at].empty()) {
            why = format("Line %lld of the options file should hold the path of component file %lld.", f + 6, f + 1);
            return false;
        }
        read.paths.push_back(lines[at]);
    }
    o = std::move(read);
    return true;
}

bool readGroupOptions(const std::string& path, GroupOptions& o, std::string& why)
{
    std::string text;
    if (!plugnum::readWholeFile(path, text, 16u << 20)) {
        why = "The options file \"" + path + "\" can not be read.";
        return false;
    }
    return parseGroupOptions(text, o, why);
}

double componentDistance(double r)
{
    const double e = 1.0 - std::fabs(r);
    if (!(e > 0.0))
        return 0.0;
    const double x = e * std::log(2.0) / std::log(1.0 + e);
    double p = 1.0;
    for (int i = 0; i < 99; ++i)
        p *= x;
    return e * p;
}

CentredMaps centreMaps(const std::vector<const float*>& maps, const std::vector<int>& voxels)
{
    CentredMaps c;
    c.M = int(maps.size());
    c.n = voxels.size();
    c.deviations.resize(maps.size() * c.n);
    c.squares.assign(maps.size(), 0.0);
    plugnum::runBlocks(maps.size(), [&](std::size_t m) {
        const float* map = maps[m];
        double mean = 0.0;
        for (int v : voxels)
            mean += map[v];
        mean /= double(std::max<std::size_t>(c.n, 1));
        float* d = &c.deviations[m * c.n];
        double s = 0.0;
        for (std::size_t k = 0; k < c.n; ++k) {
            d[k] = float(map[voxels[k]] - mean);
            s += double(d[k] * d[k]);
        }
        c.squares[m] = s;
    });
    return c;
}

std::vector<double> fileDistances(const CentredMaps& a, const CentredMaps& b, float w,
                                  const std::vector<float>& coursesA, const std::vector<float>& coursesB, int T)
{
    const std::size_t M = std::size_t(a.M), n = a.n;
    // all M x M sums over one chunk of voxels at a time, so both chunks stay in cache;
    // the chunks' sums are added in chunk order
    constexpr std::size_t kChunk = 2048;
    const std::size_t chunks = plugnum::blockCount(n, kChunk);
    std::vector<double> partial(chunks * M * M, 0.0);
    // One block per chunk and map of a: enough blocks to keep every thread busy.
    plugnum::runBlocks(chunks * M, [&](std::size_t block) {
        const std::size_t chunk = block / M;
        const std::size_t from = chunk * kChunk, to = std::min(n, from + kChunk);
        double* out = &partial[chunk * M * M];
        {
            const std::size_t c1 = block % M;
            const float* x = &a.deviations[c1 * n];
            std::size_t c2 = 0;
            // Four maps of b against one of a at a time: each value of x is
            // loaded once for the four sums, which add in the same order as alone.
            for (; c2 + 4 <= M; c2 += 4) {
                const float* y0 = &b.deviations[c2 * n];
                const float* y1 = y0 + n;
                const float* y2 = y1 + n;
                const float* y3 = y2 + n;
                double s0[4] = {0.0, 0.0, 0.0, 0.0}, s1[4] = {0.0, 0.0, 0.0, 0.0}, s2[4] = {0.0, 0.0, 0.0, 0.0},
                       s3[4] = {0.0, 0.0, 0.0, 0.0};
                std::size_t k = from;
                for (; k + 4 <= to; k += 4)
                    for (std::size_t l = 0; l < 4; ++l) {
                        const float xv = x[k + l];
                        s0[l] += double(xv * y0[k + l]);
                        s1[l] += double(xv * y1[k + l]);
                        s2[l] += double(xv * y2[k + l]);
                        s3[l] += double(xv * y3[k + l]);
                    }
                for (; k < to; ++k) {
                    s0[0] += double(x[k] * y0[k]);
                    s1[0] += double(x[k] * y1[k]);
                    s2[0] += double(x[k] * y2[k]);
                    s3[0] += double(x[k] * y3[k]);
                }
                out[c1 * M + c2] = (s0[0] + s0[1]) + (s0[2] + s0[3]);
                out[c1 * M + c2 + 1] = (s1[0] + s1[1]) + (s1[2] + s1[3]);
                out[c1 * M + c2 + 2] = (s2[0] + s2[1]) + (s2[2] + s2[3]);
                out[c1 * M + c2 + 3] = (s3[0] + s3[1]) + (s3[2] + s3[3]);
            }
            for (; c2 < M; ++c2) {
                const float* y = &b.deviations[c2 * n];
                double acc[4] = {0.0, 0.0, 0.0, 0.0};
                std::size_t k = from;
                for (; k + 4 <= to; k += 4)
                    for (std::size_t l = 0; l < 4; ++l)
                        acc[l] += double(x[k + l] * y[k + l]);
                for (; k < to; ++k)
                    acc[0] += double(x[k] * y[k]);
                out[c1 * M + c2] = (acc[0] + acc[1]) + (acc[2] + acc[3]);
            }
        }
    });
    std::vector<double> d(M * M, 0.0);
    const double spatialWeight = double(1.0f - w);
    for (std::size_t pair = 0; pair < M * M; ++pair) {
        double s = 0.0;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk)
            s += partial[chunk * M * M + pair];
        const std::size_t c1 = pair / M, c2 = pair % M;
        const double root = std::sqrt(a.squares[c1] * b.squares[c2]);
        const double rs = root > 0.0 ? s / root : 0.0;
        double rt = 0.0;
        if (w > 0.0f)
            rt = plugnum::pearsnd(&coursesA[c1 * std::size_t(T)], &coursesB[c2 * std::size_t(T)], std::size_t(T));
        d[pair] = componentDistance(spatialWeight * rs + double(w) * rt);
    }
    return d;
}

std::vector<std::vector<int>> clusterComponents(const std::vector<double>& distances, int N, int M, int K,
                                                const std::vector<std::string>& paths,
                                                const std::function<void(const std::string&)>& line)
{
    const int NC = N * M;
    std::vector<std::vector<int>> clusters;
    if (K < 1 || NC < 1)
        return clusters;
    // every row sorted once; a row is looked at again only when the threshold admits more of it
    std::vector<std::vector<int>> order(static_cast<std::size_t>(NC));
    plugnum::runBlocks(std::size_t(NC), [&](std::size_t a) {
        order[a] = plugnum::bubbleSortIndD(&distances[a * std::size_t(NC)], NC);
    });
    std::vector<int> assigned(std::size_t(NC), 0);
    std::vector<std::size_t> reach(std::size_t(NC), 0);
    std::vector<int> pick(static_cast<std::size_t>(N));
    for (double t = 0.0001; t < 1.0; t += 0.0001) {
        for (int a = 0; a < NC; ++a) {
            if (assigned[std::size_t(a)])
                continue;
            const double* row = &distances[std::size_t(a) * std::size_t(NC)];
            const std::vector<int>& sorted = order[std::size_t(a)];
            std::size_t& r = reach[std::size_t(a)];
            const std::size_t before = r;
            while (r < sorted.size() && row[sorted[r]] <= t)
                ++r;
            // no newly admitted component: the candidates can only have shrunk
            if (r == before && before > 0)
                continue;
            std::fill(pick.begin(), pick.end(), -1);
            auto consider = [&](int c) {
                int& p = pick[std::size_t(c / M)];
                if (p < 0)
                    p = c;
            };
            for (std::size_t j = 0; j < r; ++j) {
                const int c = sorted[j];
                if (c == a || !assigned[std::size_t(c)])
                    consider(c);
            }
            // a itself is a candidate at any distance
            if (row[a] > t) {
                int& p = pick[std::size_t(a / M)];
                if (p < 0)
                    p = a;
            }
            if (std::find(pick.begin(), pick.end(), -1) != pick.end())
                continue;
            clusters.emplace_back(std::size_t(N));
            const int number = int(clusters.size());
            line(" ");
            line(format("// // Cluster n. %i // //", number));
            for (int f = 0; f < N; ++f) {
                const int c = pick[std::size_t(f)];
                assigned[std::size_t(c)] = number;
                clusters.back()[std::size_t(f)] = c % M + 1;
                line(format("%s : IC n. %i", paths[std::size_t(f)].c_str(), c % M + 1));
            }
            if (number >= K)
                return clusters;
        }
    }
    return clusters;
}

void medvar(float* a, std::size_t n, float& median, float& spread)
{
    median = spread = 0.0f;
    if (!n)
        return;
    plugnum::hpsort(a, n);
    median = n % 2 ? a[n / 2] : 0.5f * (a[n / 2 - 1] + a[n / 2]);
    float s = 0.0f, s2 = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float d = a[i] - median;
        s += d;
        s2 += d * d;
    }
    spread = n > 1 ? (s2 - s * s / float(n)) / float(n - 1) : 0.0f;
}

float nptest(const float* x, std::size_t n)
{
    if (!n)
        return 0.0f;
    std::vector<float> v(x, x + n);
    float median = 0.0f, spread = 0.0f;
    medvar(v.data(), n, median, spread);
    std::size_t count = 0;
    for (float value : v)
        count += median > 0.0f ? value >= 2.0f : median < 0.0f ? value <= -2.0f : 0;
    const float share = float(count) / float(n);
    return median > 0.0f ? share : median < 0.0f ? -share : 0.0f;
}

float grubbtest(const float* x, std::size_t n, float alpha)
{
    if (n < 3)
        return 0.0f;
    std::vector<float> s(x, x + n);
    plugnum::hpsort(s.data(), n);
    const float t = plugnum::p_to_t(alpha / (2.0f * float(n)), unsigned(n - 2));
    const float G = (float(n - 1) / std::sqrt(float(n))) * std::sqrt(t * t / (float(n - 2) + t * t));
    std::size_t first = 0, last = n; // kept: s[first .. last)
    while (first < n) {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(&s[first], n - first, mean, var);
        if (var > 0.0f && (mean - s[first]) / std::sqrt(var) > G)
            ++first;
        else
            break;
    }
    while (last > 0) {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(s.data(), last, mean, var);
        if (var > 0.0f && (s[last - 1] - mean) / std::sqrt(var) > G)
            --last;
        else
            break;
    }
    if (last <= first)
        return 0.0f;
    const std::size_t count = last - first;
    float m = 0.0f, var = 0.0f;
    plugnum::avevar(&s[first], count, m, var);
    float w = 0.0f;
    for (std::size_t k = first; k < last; ++k) {
        const float v = s[k];
        if (m > 0.0f)
            w += v > 0.0f ? std::log10(v) : 0.0f;
        else
            w += v < 0.0f ? std::log10(-v) : 0.0f;
    }
    const float g = std::pow(10.0f, w / float(count));
    float S = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        S += (s[k] - g) * (s[k] - g);
    return S > 0.0f ? g * std::sqrt(float(count)) / std::sqrt(S) : 0.0f;
}

float groupValue(std::vector<float>& values, int type, float z)
{
    const std::size_t n = values.size();
    if (!n)
        return 0.0f;
    switch (type) {
    case 1: {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(values.data(), n, mean, var);
        return mean;
    }
    case 2: {
        float mean = 0.0f, var = 0.0f;
        plugnum::avevar(values.data(), n, mean, var);
        return var > 0.0f ? mean * std::sqrt(float(n)) / std::sqrt(var) : 0.0f;
    }
    case 3: {
        float median = 0.0f, spread = 0.0f;
        medvar(values.data(), n, median, spread);
        std::size_t count = 0;
        for (float v : values)
            count += median > 0.0f ? v >= z : median < 0.0f ? v <= -z : 0;
        return median > 0.0f ? float(count) / float(n) : median < 0.0f ? -float(count) / float(n) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

} // namespace sog
