/*
 * Computes per-vertex group statistics and small-sample t tests. Maps take the path from
 * memberValues, which brings a subject onto the common mesh, through VertexGroupMoments, which
 * collects subjects one by one, to groupTMap. Lists of single numbers go through momentsOf into
 * the summary and the two tests. Both routes end in tOf, so they treat a vanishing standard error
 * alike.
 */
#include "anatomy/thickness/thickness_statistics.h"

#include "foundation/numerics/special_functions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestStandardError = 0.0001;

float tOf(double difference, double se)
{
    // Identical values within groups give a standard error near 0 and would make t explode, so t
    // becomes 0 even if the means differ.
    return se >= kSmallestStandardError ? float(difference / se) : 0.0f;
}

struct Moments {
    int n = 0;
    double mean = 0.0;
    double ss = 0.0;   // sum of squared deviations
    double variance() const { return n > 1 ? ss / (n - 1) : 0.0; }
};

// Two passes, since the deviations need the finished mean: {1, 2, 3} gives mean 2, ss 2 and
// variance 1. An empty list returns before the division by n.
Moments momentsOf(const std::vector<double>& x)
{
    Moments m;
    m.n = int(x.size());
    if (x.empty())
        return m;
    for (double v : x)
        m.mean += v;
    m.mean /= m.n;
    for (double v : x)
        m.ss += (v - m.mean) * (v - m.mean);
    return m;
}

std::vector<double> widened(const std::vector<float>& x)
{
    return std::vector<double>(x.begin(), x.end());
}

}  // namespace

// The result has nrOfVertices values whatever the length of the mapping. Values {2.5, 3.0} with
// mapping {1, 0, 7} give {3.0, 2.5, 0}.
std::vector<float> memberValues(const std::vector<float>& values, const std::vector<int>& mapping, int nrOfVertices)
{
    std::vector<float> x(size_t(std::max(0, nrOfVertices)), 0.0f);
    for (size_t v = 0; v < x.size() && v < mapping.size(); ++v) {
        const int m = mapping[v];
        if (m >= 0 && size_t(m) < values.size())
            x[v] = values[size_t(m)];
    }
    return x;
}

VertexGroupMoments::VertexGroupMoments(int nrOfVertices)
    : m_mean(size_t(std::max(0, nrOfVertices)), 0.0), m_m2(size_t(std::max(0, nrOfVertices)), 0.0)
{
}

void VertexGroupMoments::add(const std::vector<float>& x)
{
    // Raised first, because the new mean divides by the count that includes x. One count serves
    // all vertices, so x should hold a value for each of them.
    ++m_n;
    const size_t n = std::min(x.size(), m_mean.size());
    for (size_t v = 0; v < n; ++v) {
        const double delta = double(x[v]) - m_mean[v];
        m_mean[v] += delta / m_n;
        // Multiplies the deviation from the old mean by the one from the new mean. Adding 2 and
        // then 4 gives mean 3 and a sum of 2 * 1 = 2, the same as summing squares around 3.
        m_m2[v] += delta * (double(x[v]) - m_mean[v]);
    }
}

double VertexGroupMoments::sampleVariance(int v) const
{
    // v is not checked and must lie within the mesh. A single subject has no spread and gives 0.
    return m_n > 1 ? std::max(0.0, m_m2[size_t(v)] / (m_n - 1)) : 0.0;
}

std::vector<float> VertexGroupMoments::means() const
{
    return std::vector<float>(m_mean.begin(), m_mean.end());
}

std::vector<float> groupTMap(const VertexGroupMoments& g1, const VertexGroupMoments& g2)
{
    const int n1 = g1.n(), n2 = g2.n();
    const size_t vertices = size_t(std::min(g1.nrOfVertices(), g2.nrOfVertices()));
    std::vector<float> t(vertices, 0.0f);
    // Below two subjects a group has no variance of its own, so the map stays 0. Past this point
    // df is at least 2.
    if (n1 < 2 || n2 < 2)
        return t;
    const double df = n1 + n2 - 2;
    const double scale = std::sqrt(1.0 / n1 + 1.0 / n2);
    for (size_t v = 0; v < vertices; ++v) {
        const int i = int(v);
        // Weights each variance by its degrees of freedom. Two subjects per group with variances 2
        // and 4 pool to 3; scale is 1, so a mean difference of 3 gives t = 1.73, positive when
        // group 1 is larger.
        const double pooled = ((n1 - 1) * g1.sampleVariance(i) + (n2 - 1) * g2.sampleVariance(i)) / df;
        t[v] = tOf(double(g1.mean(i)) - double(g2.mean(i)), std::sqrt(pooled) * scale);
    }
    return t;
}

float poiMeanThickness(const std::vector<float>& values, const std::vector<int>& mapping, const std::int32_t* vertices,
                       int count, float lower, float upper)
{
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < count; ++k) {
        const std::int32_t v = vertices[k];
        if (v < 0 || size_t(v) >= mapping.size())
            continue;
        const int m = mapping[size_t(v)];
        if (m < 0 || size_t(m) >= values.size())
            continue;
        const float x = values[size_t(m)];
        // With limits 0 and 6, the values 0, 2 and 4 average to 3: a vertex at exactly the lower
        // limit is left out of both sum and count. A vertex listed twice counts twice.
        if (x > lower && x <= upper) {
            sum += x;
            ++n;
        }
    }
    return n > 0 ? float(sum / n) : 0.0f;
}

QByteArray subjectsPOIsTableText(const std::vector<float>& values, int rows, int columns)
{
    QByteArray text;
    for (int s = 0; s < rows; ++s) {
        for (int j = 0; j < columns; ++j) {
            const size_t at = size_t(s) * size_t(columns) + size_t(j);
            const float value = at < values.size() ? values[at] : 0.0f;
            if (j > 0)
                text += ' ';
            // Formats the number first and pads the finished string on the left, so 2.345678
            // becomes "2.34568" behind three blanks.
            text += QStringLiteral("%1").arg(QString::number(double(value), 'g', 6), 10).toLatin1();
        }
        text += '\n';
    }
    return text;
}

SampleSummary summarize(const std::vector<float>& x)
{
    const Moments m = momentsOf(widened(x));
    return {m.n, float(m.mean), float(std::sqrt(m.variance()))};
}

TTestResult independentTTest(const std::vector<float>& a, const std::vector<float>& b)
{
    TTestResult r;
    const Moments ma = momentsOf(widened(a)), mb = momentsOf(widened(b));
    r.mean1 = float(ma.mean);
    r.mean2 = float(mb.mean);
    r.df = ma.n + mb.n - 2;
    // Means and df are already filled in, so a group that is too small still reports them, with t
    // 0 and p 1. It also keeps df positive for the division and the unsigned cast below.
    if (ma.n < 2 || mb.n < 2)
        return r;
    // The same pooling as in groupTMap, since ss equals (n - 1) times the variance.
    const double pooled = (ma.ss + mb.ss) / r.df;
    const double se = std::sqrt(pooled) * std::sqrt(1.0 / ma.n + 1.0 / mb.n);
    r.standardError = float(se);
    r.t = tOf(ma.mean - mb.mean, se);
    r.p = nr::t_to_p(r.t, std::uint32_t(r.df));
    return r;
}

TTestResult pairedTTest(const std::vector<float>& a, const std::vector<float>& b)
{
    TTestResult r;
    const size_t n = std::min(a.size(), b.size());
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = double(a[i]) - double(b[i]);
    r.mean1 = float(momentsOf(widened(a)).mean);
    r.mean2 = float(momentsOf(widened(b)).mean);
    r.df = int(n) - 1;
    if (n < 2)
        return r;
    // Works on the differences alone, which removes the level of each subject. Pairs (3, 2), (4,
    // 2), (5, 2) differ by 1, 2, 3: mean 2, variance 1, standard error 0.577, t = 3.46 with df 2.
    const Moments md = momentsOf(d);
    const double se = std::sqrt(md.variance() / double(n));
    r.standardError = float(se);
    r.t = tOf(md.mean, se);
    r.p = nr::t_to_p(r.t, std::uint32_t(r.df));
    return r;
}
