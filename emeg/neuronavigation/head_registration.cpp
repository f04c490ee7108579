/*
 * Fits a rigid matrix that carries source points onto the target points of the same index and
 * collects a text log of the result. Inputs that can't define a rotation are turned away before
 * any fitting, each with its own status and message. The rounds then build up one matrix, which
 * reaches the result only if at least one fit succeeded.
 */
#include "emeg/neuronavigation/head_registration.h"

#include "spatial/point_alignment.h"

#include <algorithm>
#include <cmath>

namespace {

QString g(float v)
{
    return QString::number(double(v), 'g', 6);
}

QStringList matrixLines(const C3dMatrix& a)
{
    auto fmt = [](float v) { return QString::asprintf("%10.4f", double(v)); };
    QStringList lines{QStringLiteral(" "), QStringLiteral("// Matching points matrix")};
    for (int r = 0; r < 4; ++r)
        lines << QStringLiteral("// %1 %2 %3 %4").arg(fmt(a(r, 0)), fmt(a(r, 1)), fmt(a(r, 2)), fmt(a(r, 3)));
    return lines;
}

// Affects the log only: tiny rounding residues and negative zero print as 0, while the matrix
// keeps its exact values.
float shown(float v)
{
    return std::fabs(v) < 0.00001f ? 0.f : v;
}

}  // namespace

bool pointsDegenerate(const std::vector<C3dVector>& points)
{
    if (points.size() < 3)
        return true;
    C3dVector c(0.f, 0.f, 0.f);
    for (const C3dVector& p : points)
        c += p;
    c *= 1.0f / float(points.size());
    // For (0,0,0), (3,0,0) and (0,3,0) the centroid is (1,1,0), the largest squared distance 5 and
    // the largest cross product 3, far above the limit of 0.000005. Points on one line give cross
    // products near zero. Since both values are areas, the verdict doesn't depend on the unit of
    // length.
    double spread = 0, area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const C3dVector a = points[i] - c;
        spread = std::max(spread, double(a.Dot(a)));
        for (size_t j = i + 1; j < points.size(); ++j) {
            const C3dVector n = a * (points[j] - c);
            area = std::max(area, double(n.Mag()));
        }
    }
    // The largest parallelogram against the largest squared distance: both are areas.
    return !(spread > 0) || area <= 1e-6 * spread;
}

PointRegistration coregisterPoints(const std::vector<C3dVector>& source, const std::vector<C3dVector>& target,
                                   int iterations, bool logMatrix, bool logPoints)
{
    PointRegistration r;
    // Pairs go by index, so surplus points at the end of the longer list take no part in the fit.
    const int n = int(std::min(source.size(), target.size()));
    if (n < 3) {
        r.status = PointRegistration::Status::TooFewPoints;
        r.message = QStringLiteral("INFO: A minimum of 3 points is required for alignment of points");
        return r;
    }
    if (pointsDegenerate(source) || pointsDegenerate(target)) {
        r.status = PointRegistration::Status::Degenerate;
        r.message = QStringLiteral("ERROR - The points to align coincide or lie on one line: their rotation is not "
                                   "defined.");
        return r;
    }
    r.log << QStringLiteral(" ") << QStringLiteral("// RIGID BODY COREGISTRATION OF DIGITIZED AND MESH FIDUCIALS");
    C3dMatrix a;
    std::vector<C3dVector> moved(source.begin(), source.begin() + n);
    bool fitted = false;
    for (int round = 0; round < iterations; ++round) {
        RigidFit fit;
        // A fit that fails in a later round ends the loop but keeps the matrix of the rounds
        // before it.
        if (!fitRigidPoints(moved.data(), target.data(), n, fit))
            break;
        // The new fit maps the already moved points, so it goes on the left of the product. The
        // points are then moved again from the untouched source with the whole matrix, which keeps
        // them in line with what is returned and stops rounding errors from piling up in the
        // points.
        a = fit.matrix * a;
        fitted = true;
        for (int i = 0; i < n; ++i)
            moved[size_t(i)] = a * source[size_t(i)];
        if (logPoints) {
            r.log << QStringLiteral("// Source, transformed source, target");
            for (int i = 0; i < n; ++i) {
                const C3dVector &s = source[size_t(i)], &m = moved[size_t(i)], &t = target[size_t(i)];
                r.log << QStringLiteral("// Source: %1 %2 %3  Transfromed: %4 %5 %6  Target: %7 %8 %9")
                             .arg(g(s.x), g(s.y), g(s.z), g(m.x), g(m.y), g(m.z), g(t.x), g(t.y), g(t.z));
            }
            r.log << QStringLiteral("//");
        }
        float rx = 0, ry = 0, rz = 0;
        a.decomposeRotationZYX(rx, ry, rz);
        if (logMatrix)
            r.log << matrixLines(a);
        r.log << QStringLiteral("// Decomposed transformation matrix (internal): ")
              << QStringLiteral("// rx=%1 ry=%2 rz=%3 tx=%4 ty=%5 tz=%6")
                     .arg(g(shown(rx)), g(shown(ry)), g(shown(rz)), g(shown(a(0, 3))), g(shown(a(1, 3))),
                          g(shown(a(2, 3))))
              << QStringLiteral("//");
    }
    // Also reached when iterations is 0 or less, because the loop body never runs. The matrix in
    // the result then stays as constructed.
    if (!fitted) {
        r.status = PointRegistration::Status::Failed;
        r.message = QStringLiteral("ERROR: Insufficient memory!");
        return r;
    }
    r.status = PointRegistration::Status::Fitted;
    r.matrix = a;
    return r;
}
