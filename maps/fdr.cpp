/*
 * Turns the values of a statistical map into a sorted table of p values and finds the threshold at
 * which a false-discovery rate is met. fdrTableOfValues decodes, tests and sorts the values in
 * parallel shares, then merges them. fdrStepUpIndex searches that table with the level from
 * fdrLevel and the constant from fdrConstant, and fdrThresholdAt turns the index back into a
 * statistic, so both must be given the same table. The functions keep no state between calls.
 */
#include "maps/fdr.h"

#include "foundation/numerics/special_functions.h"
#include "maps/lag_codec.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

struct Entry {
    double p;
    float strength;
};

// The sort of each share and the merge both use this order; if they differed, the merged table
// would not be ascending.
bool before(const Entry& a, const Entry& b)
{
    return a.p < b.p || (a.p == b.p && a.strength > b.strength);
}

// The statistic a stored value stands for, and its strength.
double statisticOf(float v, int type, bool sliceFold)
{
    if (type == kMapTypeR)
        return sliceFold ? unfoldSliceR(v) : v;
    if (type == kMapTypeCrossCorrelation)
        return decodeLagValue(v, kVolumeLagScale, sliceFold).r;
    return v;
}

// A type not listed is treated as t. df2 matters to F alone.
nr::TailProbability tailOf(int type, int df1, int df2)
{
    using Kind = nr::TailProbability::Kind;
    switch (type) {
    case kMapTypeR:
    case kMapTypeCrossCorrelation:
        return {Kind::R, double(df1)};
    case kMapTypeF:
        return {Kind::F, double(df1), double(df2)};
    case kMapTypeZ:
        return {Kind::Z, 0.0};
    default:
        return {Kind::T, double(df1)};
    }
}

Entry entryOf(float v, int type, const nr::TailProbability& tail, bool sliceFold)
{
    const double s = statisticOf(v, type, sliceFold);
    const double p = tail(s);
    // A NaN would break the ordering std::sort needs. As p 1 with strength 0 the value sorts last
    // but still counts as a test.
    if (std::isnan(p))
        return {1.0, 0.0f};
    // F keeps its value; the other statistics drop their sign, as strength is a magnitude.
    return {p, float(type == kMapTypeF ? s : std::fabs(s))};
}

}  // namespace

double fdrPOfStatistic(double s, int type, int df1, int df2)
{
    return tailOf(type, df1, df2)(s);
}

FdrTable fdrTableOfValues(const float* values, std::int64_t count, int type, int df1, int df2, bool sliceFold,
                          int threads)
{
    threads = std::clamp(threads, 1, 64);
    if (count < 65536)
        threads = 1;
    std::vector<std::vector<Entry>> parts(static_cast<size_t>(threads));
    const nr::TailProbability tail = tailOf(type, df1, df2);
    auto work = [&](int t) {
        // The shares join without gap or overlap: 100000 values on 3 threads split at 33333 and
        // 66666.
        const std::int64_t from = count * t / threads, to = count * (t + 1) / threads;
        std::vector<Entry>& out = parts[size_t(t)];
        for (std::int64_t i = from; i < to; ++i)
            if (values[i] != 0.0f && std::isfinite(values[i]))   // NaN outside the brain is no test
                out.push_back(entryOf(values[i], type, tail, sliceFold));
        std::sort(out.begin(), out.end(), before);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    // The calling thread does share 0 itself. Each thread fills only its own vector, so no lock is
    // needed before the joins.
    work(0);
    for (std::thread& th : pool)
        th.join();
    // Each part is sorted: one k-way merge straight into the table.
    size_t total = 0;
    for (const std::vector<Entry>& part : parts)
        total += part.size();
    FdrTable table;
    table.p.reserve(total);
    table.strength.reserve(total);
    std::vector<size_t> next(parts.size(), 0);
    using Head = std::pair<Entry, size_t>;   // an entry and its part
    // The standard heap keeps its largest element in front; swapping the arguments puts the
    // smallest p there.
    const auto later = [](const Head& a, const Head& b) { return before(b.first, a.first); };
    std::vector<Head> heads;
    for (size_t t = 0; t < parts.size(); ++t)
        if (!parts[t].empty())
            heads.push_back({parts[t][0], t});
    std::make_heap(heads.begin(), heads.end(), later);
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        const auto [e, t] = heads.back();
        heads.pop_back();
        table.p.push_back(e.p);
        table.strength.push_back(e.strength);
        // Each share has at most one entry in the heap, and its successor goes in only once that
        // entry is taken.
        if (++next[t] < parts[t].size()) {
            heads.push_back({parts[t][next[t]], t});
            std::push_heap(heads.begin(), heads.end(), later);
        }
    }
    return table;
}

double fdrConstant(std::size_t nrOfPValues, bool independent)
{
    if (independent || nrOfPValues == 0)
        return 1.0;
    // 1000 dependent tests give 6.908 + 0.577, about 7.485. An empty table returned 1 above, as
    // the logarithm of 0 is not finite.
    return std::log(double(nrOfPValues)) + 0.5772;
}

double fdrLevel(float q)
{
    char text[32];
    // Widening 0.05f directly gives about 0.0500000007, whereas the text "0.05" reads back as
    // 0.05. to_chars writes no terminator, hence the byte held back for it.
    const auto written = std::to_chars(text, text + sizeof(text) - 1, q);   // shortest form that reads back as q
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

long fdrStepUpIndex(const FdrTable& t, double q, double c, long from)
{
    const std::size_t V = t.size();
    const double line = q / c;
    const long first = from > 0 ? from : 0;
    // No p above q / c passes anywhere on the line: start below them.
    const long last = long(std::upper_bound(t.p.begin(), t.p.end(), line) - t.p.begin()) - 1;
    // With p of 0.001, 0.02, 0.03 and 0.5, q 0.05 and c 1, the search starts at index 2, where
    // 0.03 is below 3/4 of 0.05, and returns 2. An empty table never enters the loop, so V is
    // never a zero divisor.
    for (long i = std::min(last, long(V) - 1); i >= first; --i)
        if (t.p[size_t(i)] <= double(i + 1) / double(V) * line)
            return i;
    // When nothing from first upwards passes, the index found for the smaller q still holds.
    return first > 0 ? first : -1;
}

float fdrThresholdAt(const FdrTable& t, long i, int type, int df1, int df2)
{
    if (type < kMapTypeT || type > kMapTypeZ || t.empty())
        return std::numeric_limits<float>::quiet_NaN();
    // An index outside the table, -1 included, falls back to entry 0, the strongest value. Callers
    // must test for -1 themselves.
    if (i < 0 || size_t(i) >= t.size())
        i = 0;
    if (t.strength.size() == t.p.size())
        return t.strength[size_t(i)];
    return statisticOfP(float(t.p[size_t(i)]), type, df1, df2);
}
