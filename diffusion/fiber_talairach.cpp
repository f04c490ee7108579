/*
 * Maps fibre coordinates between AC-PC and Talairach space, one axis at a time. axisMarks picks
 * the landmarks and segment lengths of an axis, and the two point functions find the segment a
 * coordinate falls in and scale it there. mapFibers applies one of them to a whole store, after
 * checking the landmark order that the scaling depends on. The two column functions stand apart
 * and only reorder three values.
 */
#include "diffusion/fiber_talairach.h"

#include "emeg/fibres/fiber_store.h"
#include "spatial/tal_file.h"

namespace {

struct AxisMarks
{
    int low, ac, mid, high;   // mid only along x (PC)
    int lowDist, midDist, highDist;
};

// Along y and z the mid fields are mere fillers of 0. Both point functions must therefore branch
// on the axis before they read them.
AxisMarks axisMarks(const TalairachLandmarks& m, int axis)
{
    if (axis == 0)
        return {m.talAP.x, m.talAC.x, m.talPC.x, m.talPP.x, AP_AC, AC_PC, PC_PP};
    if (axis == 1)
        return {m.talSP.y, m.talAC.y, 0, m.talIP.y, SP_AC, 0, IP_AC};
    // Along z the right landmark lies below AC and the left one above it.
    return {m.talRP.z, m.talAC.z, 0, m.talLP.z, RP_AC, 0, LP_AC};
}

// The difference is a divisor, so two equal landmarks would give an infinite scale. The point
// functions don't check this themselves; mapFibers does it for them.
double ratio(int dist, int a, int b)
{
    return double(float(dist) / float(a - b));
}

double inverseRatio(int dist, int a, int b)
{
    return double(float(a - b) / float(dist));
}

template <typename Map>
bool mapFibers(FiberStore& store, const TalairachLandmarks& marks, QString& why, Map map)
{
    if (!checkTalairachLandmarkOrder(marks, why))
        return false;
    // The length of f.x drives the loop, so f.y and f.z must be at least as long.
    for (FiberGroup& g : store.fiberGroups)
        for (Fiber& f : g.fibers)
            for (size_t k = 0; k < f.x.size(); ++k) {
                f.x[k] = map(marks, 0, f.x[k]);
                f.y[k] = map(marks, 1, f.y[k]);
                f.z[k] = map(marks, 2, f.z[k]);
            }
    store.invalidate();
    return true;
}

}  // namespace

float fiberAcpcToTalairach(const TalairachLandmarks& marks, int axis, float v)
{
    const AxisMarks a = axisMarks(marks, axis);
    const double d = double(v);
    // Points beyond the outer landmark are extrapolated with the same scale. With ac - low = 80
    // and lowDist = 70 the ratio is 0.875, so a point 40 below AC lands on 128 - 35 = 93.
    if (d <= a.ac)
        return float(128.0 - ratio(a.lowDist, a.ac, a.low) * (a.ac - d));
    if (axis != 0)
        return float(128.0 + ratio(a.highDist, a.high, a.ac) * (d - a.ac));
    if (d <= a.mid)
        return float(128.0 + ratio(a.midDist, a.mid, a.ac) * (d - a.ac));
    // 151 is 128 + 23, so this segment joins the middle one without a jump as long as midDist is
    // 23.
    return float(151.0 + ratio(a.highDist, a.high, a.mid) * (d - a.mid));
}

float fiberTalairachToAcpc(const TalairachLandmarks& marks, int axis, float v)
{
    const AxisMarks a = axisMarks(marks, axis);
    const double d = double(v);
    // The input is a Talairach value here, so the segments are told apart by the fixed 128 and 151
    // and not by the landmarks.
    if (d <= 128.0)
        return float(a.ac - inverseRatio(a.lowDist, a.ac, a.low) * (128.0 - d));
    if (axis != 0)
        return float(a.ac + inverseRatio(a.highDist, a.high, a.ac) * (d - 128.0));
    if (d <= 151.0)
        return float(a.ac + inverseRatio(a.midDist, a.mid, a.ac) * (d - 128.0));
    return float(a.mid + inverseRatio(a.highDist, a.high, a.mid) * (d - 151.0));
}

bool fibersAcpcToTalairach(FiberStore& store, const TalairachLandmarks& marks, QString& why)
{
    return mapFibers(store, marks, why, fiberAcpcToTalairach);
}

bool fibersTalairachToAcpc(FiberStore& store, const TalairachLandmarks& marks, QString& why)
{
    return mapFibers(store, marks, why, fiberTalairachToAcpc);
}

std::array<float, 3> fiberColumnsToAxes(const std::array<float, 3>& c, int fiberCoordsType, bool internalRule)
{
    // Columns (10, 20, 30) become axes (20, 30, 10), and fiberAxesToColumns turns these back into
    // (10, 20, 30).
    if (internalRule || fiberCoordsType == 2)
        return {c[1], c[2], c[0]};
    return c;
}

std::array<float, 3> fiberAxesToColumns(const std::array<float, 3>& a, int fiberCoordsType, bool internalRule)
{
    if (internalRule || fiberCoordsType == 2)
        return {a[2], a[0], a[1]};
    return a;
}
