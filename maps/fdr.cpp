#include "maps/fdr.h"

#include <cmath>

float fdrConstant(std::size_t nrOfPValues, bool independent)
{
    if (independent || nrOfPValues == 0)
        return 1.0f;
    return float(std::log(double(nrOfPValues)) + 0.5772);
}

long fdrWalkIndex(const float* p, std::size_t nrOfPValues, float q, float c)
{
    const float V = float(nrOfPValues);
    const float line = q / c;
    std::size_t k = 0;
    while (k < nrOfPValues && !(p[k] > (float(k + 1) / V) * line))
        ++k;
    return long(k) - 1;
}

long fdrStepUpIndex(const float* p, std::size_t nrOfPValues, float q, float c, long from)
{
    const float V = float(nrOfPValues);
    const float line = q / c;
    const long first = from > 0 ? from : 0;
    for (long i = long(nrOfPValues) - 1; i >= first; --i)
        if ((float(i + 1) / V) * line > p[i])
            return i;
    return first > 0 ? first : -1;
}
