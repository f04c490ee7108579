#pragma once

// False-discovery-rate searches. The p values of a map's non-zero values are
// kept in double precision and ascending, each with the strength of its
// statistic (|t|, |r|, F, |z|): in strong studies most p lie below the single
// precision range, and where p is 0 even in double the strength still orders
// the values. A threshold is the strength of the last value that passes, so
// it is never 0 while a value passes and that value is shown.
//
// c(V) is 1 for independent tests, ln V + 0.5772 otherwise. A value passes
// when p <= (i + 1) / V * q / c. The step-up search takes the last one that
// passes over the whole table (tied p pass or fail together), -1 when none
// passes; every FDR threshold of the program is found by it.
//
//   const FdrTable t = fdrTableOfValues(map.data(), n, 1, 475, 0, false, threads);
//   const long j = fdrStepUpIndex(t, fdrLevel(0.05f), fdrConstant(t.size(), true));
//   if (j >= 0) threshold = fdrThresholdAt(t, j, 1, 475, 0);

#include "maps/fdr_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// p in double of one statistic: 1 t, 2 and 3 r, 4 F, 5 z (two-tailed but F).
double fdrPOfStatistic(double statistic, int type, int df1, int df2);

// The table of the non-zero values of a map: type 1 t, 2 r, 3 lag + r (the
// fraction is r), 4 F, 5 z; sliceFold: correlations kept folded as in slice
// maps. df1 is already the lag df of cross-correlation maps. Non-finite
// values, like zeros, are no tests. Over `threads` threads.
FdrTable fdrTableOfValues(const float* values, std::int64_t count, int type, int df1, int df2, bool sliceFold,
                          int threads);

double fdrConstant(std::size_t nrOfPValues, bool independent);
// The decimal level a single-precision q stands for (0.05f is 0.05).
double fdrLevel(float q);
// from: the index a smaller q gave (the answer can only grow with q).
long fdrStepUpIndex(const FdrTable& t, double q, double c, long from = 0);

// The threshold at entry i: its strength, or for a table of p alone the
// statistic of its p (NaN for types without a conversion).
float fdrThresholdAt(const FdrTable& t, long i, int type, int df1, int df2);

// The q levels of the per-map FDR table, rows 0 to 7.
inline constexpr float kFdrTableLevels[8] = {0.1f, 0.05f, 0.04f, 0.03f, 0.02f, 0.01f, 0.005f, 0.001f};
