/*
 * Selects fibre groups that touch a sphere, rotates, scales and shifts fibre points in place, and
 * writes visible groups into a volume as numbered regions. selectFibersFromVoxel sets up the
 * sphere and runs applyROIFiberSelection. requestFiberTransformation folds a change of origin into
 * the translation and leaves the points to applySpatialTransformationToFibers. Both paths
 * invalidate the store when they succeed. The projection works on the groups and its target alone.
 */
#include "emeg/fibres/fiber_selection.h"

#include "foundation/feedback.h"

#include <cmath>
#include <new>

namespace {

// Strictly inside: a point at distance 5 is out for a radius of 5, and a radius of 0 selects
// nothing.
bool insideSphere(const FiberROI& roi, float r, float x, float y, float z)
{
    const float dx = roi.center[0] - x, dy = roi.center[1] - y, dz = roi.center[2] - z;
    const float squares = dx * dx + dy * dy + dz * dz;
    return double(r) > std::sqrt(double(squares));
}

// The nearest integer (halves up) when it lies in 0 .. dim - 1, else -1.
int nearestIndex(float v, int dim)
{
    // -0.4 becomes 0 and -0.6 is out; for a dim of 256, 255.4 becomes 255 and 255.5 is out. The
    // range is tested before the cast to int, and NaN fails it.
    const double r = std::floor(double(v) + 0.5);
    return r >= 0 && r < double(dim) ? int(r) : -1;
}

// The axis index of an order letter.
int axisOf(QChar c)
{
    return c == QLatin1Char('X') ? 0 : c == QLatin1Char('Y') ? 1 : 2;
}

}  // namespace

bool applyROIFiberSelection(FiberStore& store)
{
    if (store.fiberCoordsType != 2) {
        showInfoMessageBox(QString::fromLatin1(kFiberSelectionNeedsCXI));
        return false;
    }
    const FiberROI& roi = store.fiberROI;
    const float r = store.fiberROIRadius;
    for (FiberGroup& g : store.fiberGroups) {
        for (const Fiber& f : g.fibers) {
            const int n = f.nrOfPoints();
            if (!store.fiberROIEndPointsOnly) {
                // A hit ends the walk over this fibre only. Groups without a hit keep their colour
                // and visibility, so repeated selections add up.
                for (size_t k = 0; k < size_t(n); ++k)
                    if (insideSphere(roi, r, f.x[k], f.y[k], f.z[k])) {
                        g.color = store.fiberSelectionColor;
                        g.visible = 1;
                        break;
                    }
                continue;
            }
            if (n < 2)
                continue;
            const size_t last = size_t(n - 1);
            if (insideSphere(roi, r, f.x[0], f.y[0], f.z[0]) || insideSphere(roi, r, f.x[last], f.y[last], f.z[last])) {
                // Tested before `visible` is set: a group already shown turns red, while a hidden
                // one appears in its own colour. One hit settles the group, so its other fibres
                // are not tested.
                if (g.visible)
                    g.color = {255, 0, 0};
                g.visible = 1;
                break;
            }
        }
    }
    store.invalidate();
    return true;
}

bool selectFibersFromVoxel(FiberStore& store, int x, int y, int z)
{
    store.fiberROI.center = {float(x), float(y), float(z)};
    store.nrOfFiberROIs = 1;
    // The selection itself reads store.fiberROIRadius; this copy keeps the stored sphere in step.
    // The sphere stays moved even if the selection is refused.
    store.fiberROI.radius = store.fiberROIRadius;
    showBusyCursor();
    const bool done = applyROIFiberSelection(store);
    hideBusyCursor();
    return done;
}

C3dMatrix fiberRotation(const std::array<float, 3>& angles, const QString& order, bool backward)
{
    static const QStringList kOrders{QStringLiteral("XYZ"), QStringLiteral("XZY"), QStringLiteral("YXZ"),
                                     QStringLiteral("YZX"), QStringLiteral("ZXY")};
    // Any text outside the five listed orders, not just "ZYX", is taken as ZYX.
    const QString acting = kOrders.contains(order) ? order : QStringLiteral("ZYX");
    // Rotate multiplies on the right, so the axis called last acts first.
    C3dMatrix m;
    const auto turn = [&m, &angles](int axis, float sign) {
        float a[3] = {0, 0, 0};
        a[axis] = sign * angles[size_t(axis)];
        m.Rotate(a[0], a[1], a[2]);
    };
    // For "XYZ" the forward calls run Z, Y, X, so X acts first on a point. Backward calls run X,
    // Y, Z with negated angles, which gives the inverse rotation.
    if (!backward) {
        for (int i = 2; i >= 0; --i)
            turn(axisOf(acting[i]), 1.0f);
    } else {
        for (int i = 0; i < 3; ++i)
            turn(axisOf(acting[i]), -1.0f);
    }
    return m;
}

bool applySpatialTransformationToFibers(FiberStore& store, const FiberTransformation& t, const QString& order,
                                        bool backward)
{
    const auto& s = t.scale;
    if (backward && (s[0] == 0 || s[1] == 0 || s[2] == 0)) {
        showInfoMessageBox(QStringLiteral("INFO: A scale value of 0 can not be undone - the fibers are not transformed."));
        return false;
    }
    // Only the points change from here on; the origin and the invalidation are left to the caller.
    const C3dMatrix R = fiberRotation(t.rotation, order, backward);
    const auto& o = store.fibersOrigin;
    const auto& tr = t.translation;
    for (FiberGroup& g : store.fiberGroups)
        for (Fiber& f : g.fibers)
            for (size_t k = 0; k < size_t(f.nrOfPoints()); ++k) {
                if (!backward) {
                    // The translation comes before rotation and scaling, which both work about the
                    // origin. With origin 128, translation 2, scale 2 and no rotation, 130 becomes
                    // 128 + 2 * 4 = 136.
                    const C3dVector v = R * C3dVector(f.x[k] + tr[0] - o[0], f.y[k] + tr[1] - o[1], f.z[k] + tr[2] - o[2]);
                    f.x[k] = o[0] + s[0] * v.x;
                    f.y[k] = o[1] + s[1] * v.y;
                    f.z[k] = o[2] + s[2] * v.z;
                } else {
                    const C3dVector v = R * C3dVector(f.x[k] - o[0], f.y[k] - o[1], f.z[k] - o[2]);
                    f.x[k] = o[0] + (v.x - tr[0]) / s[0];
                    f.y[k] = o[1] + (v.y - tr[1]) / s[1];
                    f.z[k] = o[2] + (v.z - tr[2]) / s[2];
                }
            }
    return true;
}

bool requestFiberTransformation(FiberStore& store, const FiberTransformation& t, const std::array<float, 3>& c,
                                bool backward, const QString& order)
{
    const auto& s = t.scale;
    // Checked here as well, before the origin is moved, so that a refusal leaves the store
    // untouched.
    if (backward && (s[0] == 0 || s[1] == 0 || s[2] == 0)) {
        showInfoMessageBox(QStringLiteral("INFO: A scale value of 0 can not be undone - the fibers are not transformed."));
        return false;
    }
    FiberTransformation moved = t;
    for (size_t i = 0; i < 3; ++i) {
        // Needs the old origin, so it comes before the assignment below. Going forward, with the
        // origin moved from 128 to 130 and no other change, delta is 2 and a point at 128 ends at
        // 130: the fibres move with their origin.
        const float delta = c[i] - store.fibersOrigin[i];
        moved.translation[i] = backward ? t.translation[i] - delta : t.translation[i] + delta;
    }
    store.fibersOrigin = c;
    // Exact comparison: points are left alone, without rounding, only when there is nothing at all
    // to do. The new origin and the invalidation still take effect.
    const bool identity = moved.translation == std::array<float, 3>{0, 0, 0} &&
                          t.rotation == std::array<float, 3>{0, 0, 0} && t.scale == std::array<float, 3>{1, 1, 1};
    if (!identity)
        (void)applySpatialTransformationToFibers(store, moved, order, backward);
    store.invalidate();
    return true;
}

std::vector<int> projectFibersIntoVolume(const std::vector<FiberGroup>& groups, FiberProjectionTarget& target)
{
    std::vector<int> made;
    if (!target.overlay || target.dimX <= 0 || target.dimY <= 0 || target.dimZ <= 0)
        return made;
    const size_t voxels = size_t(target.dimX) * size_t(target.dimY) * size_t(target.dimZ);
    try {
        // 255 means no region, which is why markers stop at 254.
        target.overlay->assign(voxels, 255);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"));
        return made;
    }
    std::vector<std::uint8_t>& overlay = *target.overlay;
    std::vector<size_t> marked;
    for (const FiberGroup& g : groups) {
        if (!g.visible)
            continue;
        // The next VOI gets the list's next number, so marker and VOI agree.
        const int m = target.nrOfVOIs + int(made.size());
        if (m > 254)
            break;
        marked.clear();
        for (const Fiber& f : g.fibers)
            for (size_t k = 0; k < size_t(f.nrOfPoints()); ++k) {
                const int x = nearestIndex(f.x[k], target.dimX), y = nearestIndex(f.y[k], target.dimY),
                          z = nearestIndex(f.z[k], target.dimZ);
                if (x < 0 || y < 0 || z < 0)
                    continue;
                // x runs fastest: in a 256 cube, (1, 2, 3) has index 1 + 256 * (2 + 256 * 3) =
                // 197121.
                const size_t i = size_t(x) + size_t(target.dimX) * (size_t(y) + size_t(target.dimY) * size_t(z));
                // Lists a voxel once per group, however many points fall into it. A later group
                // takes over voxels marked by an earlier one.
                if (overlay[i] != std::uint8_t(m)) {
                    overlay[i] = std::uint8_t(m);
                    marked.push_back(i);
                }
            }
        if (marked.empty())
            continue;   // no voxel inside: no VOI, the next group takes this number
        // The colour tables are used only when all three are given, and need more than m entries.
        if (target.red && target.green && target.blue) {
            (*target.red)[size_t(m)] = g.color.r;
            (*target.green)[size_t(m)] = g.color.g;
            (*target.blue)[size_t(m)] = g.color.b;
        }
        const int voi = target.defineVOI ? target.defineVOI(QString::fromLatin1(g.name), m) : -1;
        // Without a callback voi is -1 too. The marks have to go, because `made` does not grow and
        // the next group will use the same number m.
        if (voi < 0) {
            for (size_t i : marked)
                overlay[i] = 255;
            continue;
        }
        made.push_back(voi);
    }
    return made;
}
