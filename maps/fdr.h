#pragma once

// False-discovery-rate searches over p values sorted ascending. c(V) is 1
// for independent tests, ln V + 0.5772 otherwise. The walk stops at the
// first p above the line (i + 1) / V * q / c; the step-up search takes the
// last p strictly below it over the whole table. Both answer -1 when no p
// passes: then nothing survives.
//
//   const float c = fdrConstant(p.size(), false);
//   const long j = fdrStepUpIndex(p.data(), p.size(), 0.05f, c);   // -1: nothing survives

#include <cstddef>

float fdrConstant(std::size_t nrOfPValues, bool independent);
long fdrWalkIndex(const float* p, std::size_t nrOfPValues, float q, float c);
// from: the index a smaller q gave (the answer can only grow with q).
long fdrStepUpIndex(const float* p, std::size_t nrOfPValues, float q, float c, long from = 0);

// The q levels of the per-map FDR table, rows 0 to 7.
inline constexpr float kFdrTableLevels[8] = {0.1f, 0.05f, 0.04f, 0.03f, 0.02f, 0.01f, 0.005f, 0.001f};
