#pragma once
// Value-by-value combinations of maps of equal length: arithmetic on one or
// several maps, the average with the circular mean of lags, one- and
// two-group t, the correlation across paired maps and the masked difference.
// Every function reads float maps, sums in double and writes one float per
// value. Cross-correlation maps (type 3) pack a lag and r (maps/lag_codec.h);
// `lagScale` is 1 for volume maps and 1000 for surface maps.
//
//   std::vector<const float*> g1 = {a, b, c}, g2 = {d, e, f};
//   twoGroupT(g1, g2, out, n, &pool);   // positive where group 1 lies above group 2

#include "maps/map_type.h"

#include <cstddef>
#include <span>
#include <vector>

class WorkerPool;

// A value bound of the exclusion options; inactive unless `active`.
struct ValueBound {
    bool active = false;
    float value = 0.0f;
};

// Values v with (above.active && v > above) || (below.active && v < below).
struct Exclusion {
    ValueBound below;   // "Value < :"
    ValueBound above;   // "Value > :"
    bool hits(float v) const { return (above.active && v > above.value) || (below.active && v < below.value); }
};

// Packs lag code g (already scaled) and r so that the value decodes to the
// same lag code: r limited to [-1, 1] and kept below the next lag code.
float packLagAndR(float lagCode, float r);

// Add value or multiply with value. For type 3 the r part is tested and
// changed and the lag code kept; types 2 and 3 are limited to [-1, 1].
void addOrMultiplyValue(const float* in, float* out, std::size_t n, int type, float x, bool multiply,
                        const Exclusion& exclusion, WorkerPool* pool = nullptr);

// Values in [from, to] (inclusive) become `to_value`; for type 3 the r part
// is tested and each value keeps its own lag code.
void setRangeToValue(const float* in, float* out, std::size_t n, int type, float from, float to, float value,
                     WorkerPool* pool = nullptr);

enum class MapReduction { Sum, Average, Product };

// Sum, average or product over the maps. Maps of type 3 give their r part;
// for the average of a type-3 result the lags of the type-3 maps are
// averaged on the circle of `nrOfLags` lags (rounded to a whole lag at scale
// 1, to a thousandth at scale 1000; a full turn wraps to lag 0).
void reduceMaps(std::span<const float* const> maps, std::span<const int> types, float* out, std::size_t n,
                MapReduction op, int resultType, int nrOfLags, int lagScale, WorkerPool* pool = nullptr);

// The circular mean of lags (0 .. nrOfLags - 1) as the packed lag code:
// rounded to 1/lagScale of a lag, halves up, a full turn gives 0.
float circularMeanLagCode(double sumCos, double sumSin, int count, int nrOfLags, int lagScale);

// A variance counts as none when it is not above 0 or is tiny against the
// squared mean (rounding of constant values), never by an absolute floor.
bool varianceIsZero(double var, double mean);

// t of the mean against 0 (n >= 2); 0 where the maps do not vary.
void oneGroupT(std::span<const float* const> maps, float* out, std::size_t n, WorkerPool* pool = nullptr);
// Pooled-variance t of group 1 against group 2 (n1, n2 >= 2); 0 where neither
// group varies.
void twoGroupT(std::span<const float* const> group1, std::span<const float* const> group2, float* out,
               std::size_t n, WorkerPool* pool = nullptr);
// Pearson r across the pairs (group1[k], group2[k]) per value; 0 where one
// side is constant.
void correlationAcrossMaps(std::span<const float* const> group1, std::span<const float* const> group2, float* out,
                           std::size_t n, WorkerPool* pool = nullptr);
// map1 - map2, or 0 where an active bound hits either value.
void maskedDifference(const float* map1, const float* map2, float* out, std::size_t n, const Exclusion& exclusion1,
                      const Exclusion& exclusion2, WorkerPool* pool = nullptr);
