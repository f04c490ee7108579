#pragma once
// Order statistics of a histogram of small integer values: the smallest and
// largest value that occurs and the value at a sorted index, in one walk over
// the counts instead of a sort of the values.
//
//   std::vector<std::uint64_t> counts(65536);   // counts[v]: how often v occurs
//   if (const auto o = countedOrder(counts, n / 2)) median = o->atIndex;

#include <cstdint>
#include <optional>
#include <vector>

struct CountedOrder {
    int min = 0;
    int max = 0;
    int atIndex = 0;   // the value at sorted index k (the largest when k is past the end)
};

// Empty when no value occurs.
template <class Count>
std::optional<CountedOrder> countedOrder(const std::vector<Count>& counts, std::uint64_t k)
{
    const int n = int(counts.size());
    int lo = 0;
    while (lo < n && counts[std::size_t(lo)] == 0)
        ++lo;
    if (lo == n)
        return std::nullopt;
    int hi = n - 1;
    while (counts[std::size_t(hi)] == 0)
        --hi;
    CountedOrder o{lo, hi, hi};
    std::uint64_t seen = 0;
    for (int v = lo; v <= hi; ++v) {
        seen += counts[std::size_t(v)];
        if (seen > k) {
            o.atIndex = v;
            break;
        }
    }
    return o;
}
