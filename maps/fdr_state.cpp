/*
 * Plain setters for the FDR settings and table; setting one value recomputes nothing.
 */
#include "maps/fdr_state.h"

#include <utility>

void setFdrSettings(FdrState& s, bool enabled, bool independent, float q, bool useTimeCourseResolution)
{
    s.fdrQ = q;
    s.fdrEnabled = enabled;
    s.fdrIndependent = independent;
    s.fdrUseTimeCourseResolution = useTimeCourseResolution;
}

void setFdrEnabled(FdrState& s, bool enabled)
{
    s.fdrEnabled = enabled;
}

void setFdrQ(FdrState& s, float q)
{
    s.fdrQ = q;
}

void setFdrPValues(FdrState& s, FdrTable&& table)
{
    s.fdrPValues = std::move(table);
}

void clearFdrPValues(FdrState& s)
{
    s.fdrPValues.clear();
}

FdrTable takeFdrPValues(FdrState& s)
{
    FdrTable table = std::move(s.fdrPValues);
    // Leaves the state's table empty and without storage, whatever the move left behind.
    s.fdrPValues.clear();
    return table;
}
