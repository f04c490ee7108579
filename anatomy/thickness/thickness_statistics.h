#pragma once
// The numbers of the thickness analysis: a subject's values on the common
// mesh through its vertex mapping, group averages and two-sample t maps per
// vertex, mean thickness per patch of interest, the subjects-by-POIs table
// file (".dat") and the tests between groups (pooled sample variances, df
// N1 + N2 - 2) and between two POIs of one group (paired, df n - 1). Sums run
// in double precision; results are floats.
//
//   VertexGroupMoments g1(V), g2(V);
//   g1.add(memberValues(map, mapping, V)); ...
//   std::vector<float> t = groupTMap(g1, g2);   // df = g1.n + g2.n - 2

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// x(v) = values[mapping[v]] for the V vertices of the common mesh; 0 where
// the mapping is missing or points past the values.
std::vector<float> memberValues(const std::vector<float>& values, const std::vector<int>& mapping, int nrOfVertices);

// Running mean and sum of squared deviations per vertex (Welford).
class VertexGroupMoments
{
public:
    explicit VertexGroupMoments(int nrOfVertices);   // throws std::bad_alloc
    void add(const std::vector<float>& x);
    int n() const { return m_n; }
    int nrOfVertices() const { return int(m_mean.size()); }
    float mean(int v) const { return float(m_mean[size_t(v)]); }
    double sampleVariance(int v) const;

    std::vector<float> means() const;

private:
    int m_n = 0;
    std::vector<double> m_mean, m_m2;
};

// t per vertex of group 1 against group 2 with pooled sample variances; 0
// where the standard error is below 0.0001.
std::vector<float> groupTMap(const VertexGroupMoments& g1, const VertexGroupMoments& g2);

// Mean of x(v) = values[mapping[v]] over the POI's vertices whose value lies
// in (lower, upper]; 0 when none does.
float poiMeanThickness(const std::vector<float>& values, const std::vector<int>& mapping, const std::int32_t* vertices,
                       int count, float lower, float upper);

// One line per row of `columns` values, each "%g" with 6 digits padded to 10
// characters, one blank between them, "\n" after every line.
QByteArray subjectsPOIsTableText(const std::vector<float>& values, int rows, int columns);

struct SampleSummary {
    int n = 0;
    float mean = 0;
    float sd = 0;   // sample standard deviation (n - 1)
};
SampleSummary summarize(const std::vector<float>& x);

struct TTestResult {
    float mean1 = 0, mean2 = 0;
    float standardError = 0;
    float t = 0;
    float p = 1;
    int df = 0;
};
// Two independent groups (at least 2 each).
TTestResult independentTTest(const std::vector<float>& a, const std::vector<float>& b);
// Two measures of the same subjects (equal sizes, at least 2).
TTestResult pairedTTest(const std::vector<float>& a, const std::vector<float>& b);
