// Levenberg-Marquardt steps: the general fit against scipy.optimize.curve_fit
// (run at test time), the motion fit on a synthetic volume pair through a
// small trilinear test reslicer, the damping limits of the three variants and
// the failure paths (zero and singular curvature).

#include "foundation/numerics/levenberg_marquardt.h"
#include "foundation/numerics/linear_least_squares.h"
#include "foundation/numerics/nr_arrays.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// 1-based square double matrix that frees itself.
struct DMatrix
{
    // The bounds 1..n are the same ones the destructor passes to free_dmatrix; the two calls must
    // stay in step.
    explicit DMatrix(int n) : n(n), m(nr::dmatrix(1, n, 1, n)) {}
    ~DMatrix() { nr::free_dmatrix(m, 1, n, 1, n); }
    // Copying is off because two owners would each free the same block.
    DMatrix(const DMatrix&) = delete;
    DMatrix& operator=(const DMatrix&) = delete;
    int n;
    double** m;
};

// fgauss takes float parameters; the general fit hands doubles.
void gaussModel(float x, double* a, float* ymod, float* dyda, int ma)
{
    // Index 0 stays unset, so the array has room for ma up to 15; the tests here pass 6 and 3.
    float af[16];
    for (int j = 1; j <= ma; ++j)
        af[j] = float(a[j]);
    nr::fgauss(x, af, ymod, dyda, ma);
}

// Turns a 1-based vector into a numpy array literal. Index 0 is padding and is left out, and nine
// significant digits are enough to carry a float through text without changing it.
QString pyList(const std::vector<float>& v)
{
    QStringList s;
    for (std::size_t i = 1; i < v.size(); ++i)
        s << QString::number(double(v[i]), 'g', 9);
    return QStringLiteral("np.array([%1])").arg(s.join(QLatin1Char(',')));
}

// One choice of free and fixed parameters: a nonzero flag in ia lets the parameter be fitted, 0
// holds it at its start value.
struct GaussFitCase
{
    const char* name;
    std::array<int, 7> ia;  // 1-based
};

// Both fits get the same points, weights and start values, so parameters and covariance can be
// compared number by number. The disturbance on y is a sine and not a random draw, which gives the
// same data on each run.
TEST(LevenbergMarquardt, GaussianFitMatchesScipyCurveFit)
{
    const int n = 60, ma = 6;
    std::vector<float> x(n + 1), y(n + 1), sig(n + 1);
    // Two groups of height, centre and width: 2.5 at 0.2 with width 0.9, and 1.2 at 2.5 with width
    // 1.4. Index 0 is padding.
    float truth[ma + 1] = {0, 2.5f, 0.2f, 0.9f, 1.2f, 2.5f, 1.4f};
    for (int i = 1; i <= n; ++i) {
        // The range runs from -3 (i = 1) to 5 (i = 60) and so covers both peaks.
        x[i] = -3.0f + 8.0f * float(i - 1) / float(n - 1);
        float yi = 0.0f, dyda[ma + 1];
        nr::fgauss(x[i], truth, &yi, dyda, ma);
        y[i] = yi + 0.03f * std::sin(13.0f * float(i));
        // The errors cycle through 0.07, 0.09, 0.11 and 0.05. With equal errors the parameters
        // would come out right even if the weights were ignored.
        sig[i] = 0.05f + 0.02f * float(i % 4);
    }
    const GaussFitCase cases[] = {
        {"allFree", {0, 1, 1, 1, 1, 1, 1}},
        {"centreOfFirstFixed", {0, 1, 0, 1, 1, 1, 1}},
    };
    for (const GaussFitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These six start values are repeated as "full" in the Python script below; change both
        // together. The centre of the first peak starts at 0.2, its true value, so the case that
        // holds it fixed still describes the data.
        double a[ma + 1] = {0, 2.0, 0.2, 1.2, 1.0, 2.8, 1.1};
        int ia[ma + 1];
        for (int j = 0; j <= ma; ++j)
            ia[j] = c.ia[std::size_t(j)];
        DMatrix covar(ma), alpha(ma);
        double chisq = 0.0;
        // A negative alamda starts a new fit. Rejected steps raise it tenfold, so reaching 1e8
        // from 0.001 takes about eleven more rejected than accepted steps, which the loop takes as
        // converged; 200 calls are the upper bound.
        float alamda = -1.0f;
        for (int it = 0; it < 200 && alamda < 1e8f; ++it)
            ASSERT_TRUE(nr::mrqmin_o(x.data(), y.data(), sig.data(), n, a, ia, ma, covar.m, alpha.m, &chisq,
                                     gaussModel, &alamda));
        // An alamda of exactly 0 asks for the finishing call, which leaves the covariance in
        // covar.
        alamda = 0.0f;
        ASSERT_TRUE(nr::mrqmin_o(x.data(), y.data(), sig.data(), n, a, ia, ma, covar.m, alpha.m, &chisq, gaussModel,
                                 &alamda));
        if (!ia[2]) {
            EXPECT_EQ(a[2], 0.2);  // a fixed parameter keeps its value exactly
        }

        // The script keeps fixed parameters in "full" and lets curve_fit see only the free ones,
        // then spreads its covariance back over a 6 x 6 matrix with zeros for the rest.
        // absolute_sigma=True matters: without it curve_fit rescales the covariance by the reduced
        // chi-square and the comparison would fail.
        const QString script = QStringLiteral(
            "import numpy as np\nfrom scipy.optimize import curve_fit\n"
            "x=%1\ny=%2\ns=%3\nfree=np.array([%4],dtype=bool)\nfull=np.array([2.0,0.2,1.2,1.0,2.8,1.1])\n"
            "def f(x,*p):\n q=full.copy(); q[free]=p\n"
            " return sum(q[k]*np.exp(-((x-q[k+1])/q[k+2])**2) for k in (0,3))\n"
            "p,c=curve_fit(f,x,y,p0=full[free],sigma=s,absolute_sigma=True,method='lm',xtol=1e-14,ftol=1e-14)\n"
            "q=full.copy(); q[free]=p\nC=np.zeros((6,6)); idx=np.flatnonzero(free); C[np.ix_(idx,idx)]=c\n"
            "print(*q, *C.ravel())")
                                   .arg(pyList(x), pyList(y), pyList(sig))
                                   .arg(QStringLiteral("%1,%2,%3,%4,%5,%6")
                                            .arg(ia[1]).arg(ia[2]).arg(ia[3]).arg(ia[4]).arg(ia[5]).arg(ia[6]));
        const std::vector<double> ref = referenceNumbers(script);
        // Six parameters followed by the 36 covariance elements row by row, 42 numbers in all.
        ASSERT_EQ(ref.size(), std::size_t(ma + ma * ma));
        // The model and its derivatives are single precision.
        for (int j = 1; j <= ma; ++j)
            EXPECT_NEAR(a[j], ref[std::size_t(j - 1)], 1e-4 * std::max(1.0, std::fabs(ref[std::size_t(j - 1)])))
                << "parameter " << j;
        for (int i = 1; i <= ma; ++i)
            for (int j = 1; j <= ma; ++j) {
                // The covariance starts after the ma parameters: element (2,3) is at 6 + 6 + 2 =
                // 14.
                const double r = ref[std::size_t(ma + (i - 1) * ma + j - 1)];
                // The product of the two standard deviations sets the scale, so a nearly
                // uncorrelated pair with a tiny covariance is not held to a tolerance relative to
                // that tiny value.
                const double scale = std::sqrt(std::fabs(ref[std::size_t(ma + (i - 1) * ma + i - 1)]
                                                         * ref[std::size_t(ma + (j - 1) * ma + j - 1)]));
                // For a fixed parameter the scale is 0 and the 1e-300 is all the tolerance that
                // remains.
                EXPECT_NEAR(covar.m[i][j], r, 1e-3 * scale + 1e-300) << "covar " << i << "," << j;
                if (!ia[i] || !ia[j]) {
                    // Rows and columns of fixed parameters must be exactly 0, not merely small.
                    EXPECT_EQ(covar.m[i][j], 0.0);
                }
            }
    }
}

// Volumes of the motion tests: 20 x 18 x 12 voxels, x fastest.
constexpr int kNx = 20, kNy = 18, kNz = 12;
// 4320 voxels; each volume and derivative volume below has this length.
constexpr int kVoxels = kNx * kNy * kNz;

// Two blobs on a baseline of 200. Their widths differ along x, y and z and they lie apart, so each
// of the three rotations changes the picture and can be recovered. The sum stays below 5200 and
// fits a short; the baseline lies above the default threshold of 100 used by the test documents.
double field(double x, double y, double z)
{
    const auto g = [](double d2) { return std::exp(-d2); };
    return 3000.0 * g((x - 10.5) * (x - 10.5) / 60 + (y - 8) * (y - 8) / 30 + (z - 5.5) * (z - 5.5) / 14)
           + 2000.0 * g((x - 5) * (x - 5) / 14 + (y - 13) * (y - 13) / 18 + (z - 7) * (z - 7) / 10) + 200.0;
}

using Params = std::array<double, 6>;  // tx, ty, tz (voxels), rx, ry, rz (degrees)

// Source position of voxel p under params: R (p - c) + c - t.
std::array<double, 3> transformPoint(const Params& a, double x, double y, double z, bool inverse = false)
{
    // The angles arrive in degrees, the trigonometric functions need radians.
    const double k = 3.14159265358979323846 / 180.0;
    const double cx = std::cos(a[3] * k), sx = std::sin(a[3] * k), cy = std::cos(a[4] * k), sy = std::sin(a[4] * k),
                 cz = std::cos(a[5] * k), sz = std::sin(a[5] * k);
    // R = Rz Ry Rx
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    // Rotation is about the middle of the grid, (9.5, 8.5, 5.5), which keeps the shifts caused by
    // the angles small.
    const double c[3] = {(kNx - 1) / 2.0, (kNy - 1) / 2.0, (kNz - 1) / 2.0};
    const double p[3] = {x, y, z};
    std::array<double, 3> q{};
    for (int i = 0; i < 3; ++i) {
        if (!inverse) {
            // The translation is subtracted after the rotation: with zero angles and tx = 1.2, x =
            // 5 maps to 3.8.
            q[std::size_t(i)] = c[i] - a[std::size_t(i)];
            for (int j = 0; j < 3; ++j)
                q[std::size_t(i)] += r[i][j] * (p[j] - c[j]);
        } else {  // R^T (q + t - c) + c
            // The inverse of a rotation is its transpose, hence r[j][i] here. The translation has
            // to be undone before rotating back: with zero angles 3.8 + 1.2 gives 5 again.
            q[std::size_t(i)] = c[i];
            for (int j = 0; j < 3; ++j)
                q[std::size_t(i)] += r[j][i] * (p[j] + a[std::size_t(j)] - c[j]);
        }
    }
    return q;
}

// A rigid-body test reslicer with trilinear sampling and derivative volumes by
// central differences (negated, as the document's volumes are).
class RigidTestDocument : public nr::MotionFitDocument
{
public:
    int threshold = 100;
    // Stays -1 until the fit reports a count, which tells "never reported" from a reported 0.
    int usedVoxels = -1;
    // One volume per motion parameter in the order of Params, numbered from 0. The document owns
    // them and derivativeVolume hands out plain pointers into them.
    std::array<std::vector<float>, 6> deriv;

    RigidTestDocument()
    {
        // Full size from the start, so the pointers from derivativeVolume cover a whole volume
        // even before the first reslice.
        for (auto& d : deriv)
            d.assign(kVoxels, 0.0f);
    }

    // Fills resl and all six derivative volumes for the same parameters in one pass, so the two
    // belong together when the fit reads them afterwards. Each voxel takes 13 samplings: one for
    // the value and two for each derivative. The reference volume is not needed.
    void resliceSTCVolAndGradientsLevMrq(short* /*ref*/, short* src, short* resl, float tx, float ty, float tz,
                                         float rx, float ry, float rz) override
    {
        const Params a{tx, ty, tz, rx, ry, rz};
        for (int z = 0; z < kNz; ++z)
            for (int y = 0; y < kNy; ++y)
                for (int x = 0; x < kNx; ++x) {
                    // With x fastest, voxel (1,2,3) lies at 1 + 20 * (2 + 18 * 3) = 1121. The
                    // fixed volumes of makeVolumePair use the same order.
                    const int idx = x + kNx * (y + kNy * z);
                    resl[idx] = short(std::lround(sample(src, a, x, y, z)));
                    for (int k = 0; k < 6; ++k) {
                        // Steps of 0.05 voxel and 0.2 degree; dividing by 2h makes the derivatives
                        // per voxel and per degree, the units of the parameters.
                        const double h = k < 3 ? 0.05 : 0.2;
                        Params up = a, down = a;
                        up[std::size_t(k)] += h;
                        down[std::size_t(k)] -= h;
                        // The difference uses the unrounded samples; after rounding to short,
                        // changes this small would mostly vanish or jump by whole units. A value
                        // rising by 10 per voxel of tx is stored as -10.
                        deriv[std::size_t(k)][std::size_t(idx)] =
                            -float((sample(src, up, x, y, z) - sample(src, down, x, y, z)) / (2 * h));
                    }
                }
    }
    int intensityThreshold() const override { return threshold; }
    void setFitVoxelCount(int count) override { usedVoxels = count; }
    const float* derivativeVolume(int k) const override { return deriv[std::size_t(k)].data(); }
    nr::MotionFitGrid sliceGrid() const override { return {kNx, kNy, kNz, 1, 1, 1}; }
    // The box spans the full grid in x, y and z.
    nr::MotionFitBox timeCourseBox() const override { return {1, 0, kNx, 0, kNy, 0, kNz, 1}; }

private:
    // Takes the parameters as an argument instead of keeping them, because the derivative loop
    // calls it with shifted copies.
    static double sample(const short* v, const Params& a, int x, int y, int z)
    {
        const auto q = transformPoint(a, x, y, z);
        const int x0 = int(std::floor(q[0])), y0 = int(std::floor(q[1])), z0 = int(std::floor(q[2]));
        // All eight neighbours must exist, otherwise the sample is 0. This also holds on the last
        // plane: at x = 19 the upper neighbour would be 20, so the voxel gives 0 even with no
        // motion.
        if (x0 < 0 || y0 < 0 || z0 < 0 || x0 + 1 >= kNx || y0 + 1 >= kNy || z0 + 1 >= kNz)
            return 0.0;
        const double fx = q[0] - x0, fy = q[1] - y0, fz = q[2] - z0;
        double s = 0.0;
        // Each neighbour is weighted by its nearness: with fx = 0.25 the lower one counts 0.75 and
        // the upper one 0.25. The eight weights add up to 1.
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    s += v[(x0 + dx) + kNx * ((y0 + dy) + kNy * (z0 + dz))] * (dx ? fx : 1 - fx)
                         * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
        return s;
    }
};

// ref holds the field; src the field moved by `truth`, so reslicing src with truth gives ref back.
void makeVolumePair(const Params& truth, std::vector<short>& ref, std::vector<short>& src)
{
    ref.assign(kVoxels, 0);
    src.assign(kVoxels, 0);
    for (int z = 0; z < kNz; ++z)
        for (int y = 0; y < kNy; ++y)
            for (int x = 0; x < kNx; ++x) {
                const int idx = x + kNx * (y + kNy * z);
                ref[std::size_t(idx)] = short(std::lround(field(x, y, z)));
                // The source is computed from the formula at the inversely moved point and not by
                // interpolating ref, so it carries only rounding errors. Reslicing reads src at
                // transform(x), which holds field(inverse(transform(x))) = field(x).
                const auto p = transformPoint(truth, x, y, z, true);
                src[std::size_t(idx)] = short(std::lround(field(p[0], p[1], p[2])));
            }
}

// Fits a known motion with mrqmin_stc from a zero start, checks that the result is at least as
// good as the true motion, then lets mrqMin finish the same fit. That works because the two
// variants share their work state.
TEST(LevenbergMarquardt, MotionFitRecoversRigidTransformAndMrqMinFinishesIt)
{
    const Params truth{1.2, -0.8, 0.6, 3.0, -2.0, 4.0};
    std::vector<short> ref, src, resl(kVoxels);
    makeVolumePair(truth, ref, src);
    RigidTestDocument doc;
    double a[7] = {0, 0, 0, 0, 0, 0, 0};
    int ia[7] = {0, 1, 1, 1, 1, 1, 1};
    DMatrix covar(6), alpha(6);
    double chisq = 0.0, alamda = -1.0;
    // The flag is global and the fit raises it on zero curvature; clearing it here makes the check
    // after the loop speak for this fit alone.
    nr::g_Terminate = 0;
    // The first call sees alamda = -1 and starts the fit; later calls continue it with the alamda
    // the fit left behind.
    for (int it = 0; it < 40 && alamda < 1e6; ++it)
        ASSERT_TRUE(nr::mrqmin_stc(src.data(), ref.data(), resl.data(), kVoxels, a, ia, 6, covar.m, alpha.m, &chisq,
                                   &alamda, &doc));
    EXPECT_EQ(nr::g_Terminate, 0);
    EXPECT_GT(doc.usedVoxels, 100);
    // Trilinear sampling of 16-bit data biases the optimum by a few hundredths
    // of a voxel and tenths of a degree; the fit must still beat the truth.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(a[k + 1], truth[std::size_t(k)], k < 3 ? 0.05 : 0.4) << "parameter " << k + 1;
    {
        double atTruth[7] = {0, truth[0], truth[1], truth[2], truth[3], truth[4], truth[5]};
        double beta[7], chisqAtTruth = 0.0;
        // A matrix of its own, so that evaluating at the truth leaves alpha from the fit untouched
        // for the finish below.
        DMatrix scratch(6);
        ASSERT_TRUE(nr::mrqcof_stc(src.data(), ref.data(), resl.data(), 0, atTruth, ia, 6, scratch.m, beta,
                                   &chisqAtTruth, &doc));
        // Lower chi-square than at the truth shows that the small offset comes from the sampling
        // and not from stopping early.
        EXPECT_LE(chisq, chisqAtTruth);
    }

    // Finish with mrqMin: covar becomes the inverse of the last curvature matrix.
    std::vector<double> alphaCopy;
    // Copied before the finish, so the product below does not depend on what the finish does to
    // alpha.
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            alphaCopy.push_back(alpha.m[i][j]);
    alamda = 0.0;
    // Finishing works from the stored state, so the data pointers may be null and the count 0.
    ASSERT_TRUE(nr::mrqMin(nullptr, nullptr, nullptr, 0, a, ia, 6, covar.m, alpha.m, &chisq, &alamda, &doc));
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) {
            double s = 0.0;
            // The copy is flat and 0-based: element (2,3) is at 1 * 6 + 2 = 8. The product must be
            // the identity matrix.
            for (int k = 1; k <= 6; ++k)
                s += covar.m[i][k] * alphaCopy[std::size_t((k - 1) * 6 + j - 1)];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
        }
    // The shared work state is gone: another finish has nothing to finish.
    EXPECT_FALSE(nr::mrqMin(nullptr, nullptr, nullptr, 0, a, ia, 6, covar.m, alpha.m, &chisq, &alamda, &doc));
}

// With no voxel above the threshold the fit must fail, raise the global flag, show one warning and
// leave the parameters alone.
TEST(LevenbergMarquardt, ZeroCurvatureStopsTheMotionFitWithAWarning)
{
    // Has to exist before the fit runs, since the warning is read from it afterwards.
    RecordingFeedback rec;
    std::vector<short> ref, src, resl(kVoxels);
    makeVolumePair(Params{}, ref, src);
    RigidTestDocument doc;
    // The volumes stay below 5200, far under this value.
    doc.threshold = 30000;  // no voxel qualifies
    // The 0.5 is there so that an unchanged parameter can be told from one set to 0.
    double a[7] = {0, 0.5, 0, 0, 0, 0, 0};
    int ia[7] = {0, 1, 1, 1, 1, 1, 1};
    DMatrix covar(6), alpha(6);
    // Starts at -1 so that the 0.0 expected below must have been written by the fit.
    double chisq = -1.0, alamda = -1.0;
    nr::g_Terminate = 0;
    EXPECT_FALSE(nr::mrqmin_stc(src.data(), ref.data(), resl.data(), kVoxels, a, ia, 6, covar.m, alpha.m, &chisq,
                                &alamda, &doc));
    EXPECT_EQ(nr::g_Terminate, 1);
    EXPECT_EQ(chisq, 0.0);
    EXPECT_EQ(doc.usedVoxels, 0);
    EXPECT_EQ(a[1], 0.5);
    // ASSERT and not EXPECT, because the next lines index the first message.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
    // Only the beginning is compared; the text after the colon is left open.
    EXPECT_TRUE(rec.messages[0].text.startsWith(
        "FATAL ERROR: Zero covariance matrix in fitting routine.\n\nPlease contact Quellmark: "));
    // Cleared again so that the raised flag does not reach the tests that follow.
    nr::g_Terminate = 0;
}

// A derivative volume that is zero everywhere makes the curvature matrix
// singular but not zero: no step can be solved for, so nothing changes (as
// after a rejected step) and nothing is shown; the caller learns it from
// lastStepWasSingular. Finishing gives no covariance and frees the state.
class FlatRotationDocument : public RigidTestDocument
{
public:
    void resliceSTCVolAndGradientsLevMrq(short* ref, short* src, short* resl, float tx, float ty, float tz, float rx,
                                         float ry, float rz) override
    {
        // The base class rewrites all six volumes on each call, so the last one (rz) has to be
        // cleared after it and not before.
        RigidTestDocument::resliceSTCVolAndGradientsLevMrq(ref, src, resl, tx, ty, tz, rx, ry, rz);
        deriv[5].assign(kVoxels, 0.0f);
    }
};

// Follows a singular fit from its start through repeated steps and a failed finish to a call after
// the state is gone.
TEST(LevenbergMarquardt, SingularCurvatureChangesNothingAndShowsNothing)
{
    RecordingFeedback rec;
    std::vector<short> ref, src, resl(kVoxels);
    // A shift of 0.5 voxel makes chi-square positive at the zero start, so an unchanged value
    // means something.
    makeVolumePair(Params{0.5, 0, 0, 0, 0, 0}, ref, src);
    FlatRotationDocument doc;
    double a[7] = {0, 0, 0, 0, 0, 0, 0};
    int ia[7] = {0, 1, 1, 1, 1, 1, 1};
    DMatrix covar(6), alpha(6);
    double chisq = 0.0, alamda = -1.0;
    nr::g_Terminate = 0;
    // The call succeeds although no step was solved; only lastStepWasSingular tells the
    // difference.
    ASSERT_TRUE(nr::mrqmin_stc(src.data(), ref.data(), resl.data(), kVoxels, a, ia, 6, covar.m, alpha.m, &chisq,
                               &alamda, &doc));
    EXPECT_TRUE(nr::lastStepWasSingular());
    const double start = chisq;
    EXPECT_GT(start, 0.0);
    // One tenfold growth from the start value 0.001.
    EXPECT_DOUBLE_EQ(alamda, 0.01);   // grown as after a rejected step
    // Further calls repeat the same failed solve; chi-square must stay bit for bit the same.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(nr::mrqmin_stc(src.data(), ref.data(), resl.data(), kVoxels, a, ia, 6, covar.m, alpha.m, &chisq,
                                   &alamda, &doc));
    EXPECT_TRUE(nr::lastStepWasSingular());
    EXPECT_EQ(chisq, start);
    EXPECT_EQ(nr::g_Terminate, 0);
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(a[k], 0.0);
    // A separate variable keeps alamda positive for the last call below. A negative value there
    // would start a new fit and 0 would ask for a finish, so neither would test the refusal.
    double finish = 0.0;
    EXPECT_FALSE(nr::mrqMin(nullptr, nullptr, nullptr, 0, a, ia, 6, covar.m, alpha.m, &chisq,
                            &finish, &doc));
    EXPECT_TRUE(nr::lastStepWasSingular());
    for (int j = 1; j <= 6; ++j)
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(covar.m[j][k], 0.0);
    // The state is gone: a step without a new start is refused.
    EXPECT_FALSE(nr::mrqmin_stc(src.data(), ref.data(), resl.data(), kVoxels, a, ia, 6, covar.m, alpha.m, &chisq,
                                &alamda, &doc));
    // The refused call also clears the flag, so a missing start is not mistaken for a singular
    // matrix.
    EXPECT_FALSE(nr::lastStepWasSingular());
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
}

// The motion model needs six parameters. With three, the evaluation must refuse before it reslices
// or writes any result.
TEST(LevenbergMarquardt, MotionEvaluationRefusesFewerThanSixParameters)
{
    // The 7 marks the resliced volume, so a single written voxel at the front would show.
    std::vector<short> ref, src, resl(kVoxels, 7);
    makeVolumePair(Params{}, ref, src);
    RigidTestDocument doc;
    // Only indices 0 to 3 exist; reading a fourth parameter would run past the end.
    double a[4] = {0, 0.1, 0.2, 0.3};
    int ia[4] = {0, 1, 1, 1};
    DMatrix alpha(3);
    double beta[4] = {}, chisq = -1.0;
    EXPECT_FALSE(nr::mrqcof_stc(src.data(), ref.data(), resl.data(), 0, a, ia, 3, alpha.m, beta, &chisq, &doc));
    EXPECT_EQ(chisq, -1.0);
    EXPECT_EQ(resl[0], 7);  // nothing resliced
}

// Residuals that the test scales between calls; fixed derivative volumes.
class ScriptedDocument : public nr::MotionFitDocument
{
public:
    // Filled once in the constructor; the reslice below leaves them as they are.
    std::array<std::vector<float>, 6> deriv;
    // Set by the test before each call. The reslice makes reference minus resliced equal to this
    // value at each voxel.
    int residual = 0;

    ScriptedDocument()
    {
        for (int k = 0; k < 6; ++k) {
            deriv[std::size_t(k)].resize(kVoxels);
            // Six sines of different frequency are linearly independent, so the curvature matrix
            // can be inverted and the damping test does not end up on the singular path.
            for (int i = 0; i < kVoxels; ++i)
                deriv[std::size_t(k)][std::size_t(i)] = float(std::sin(0.37 * (i + 1) * (k + 1)));
        }
    }
    // Ignores the motion parameters, so chi-square follows the residual alone and the test decides
    // whether a step counts as better. With a reference of 1000 and a residual of 60 the resliced
    // value is 940.
    void resliceSTCVolAndGradientsLevMrq(short* ref, short*, short* resl, float, float, float, float, float,
                                         float) override
    {
        for (int i = 0; i < kVoxels; ++i)
            resl[i] = short(ref[i] - residual);
    }
    int intensityThreshold() const override { return 100; }
    void setFitVoxelCount(int) override {}
    const float* derivativeVolume(int k) const override { return deriv[std::size_t(k)].data(); }
    nr::MotionFitGrid sliceGrid() const override { return {kNx, kNy, kNz, 1, 1, 1}; }
    nr::MotionFitBox timeCourseBox() const override { return {1, 0, kNx, 0, kNy, 0, kNz, 1}; }
};

// The variant picks both the function to call and the alamda to check, since the general fit keeps
// a float and the motion fits a double.
struct DampingCase
{
    const char* name;
    bool improving;       // chi-square falls on every call
    double limit;         // where alamda settles
    int variant;          // 0 mrqmin_o, 1 mrqMin, 2 mrqmin_stc
};

// Each case makes 30 calls from a fresh start. Growing tenfold from 0.001, alamda needs 16 steps
// to 1e13 and 21 to 1e18, so after 30 calls it rests at its limit.
TEST(LevenbergMarquardt, DampingFactorLimitsPerVariant)
{
    const DampingCase cases[] = {
        {"mrqMinGrowsTo1e13", false, 1e13, 1},
        {"mrqMinShrinksTo1e-15", true, 1e-15, 1},
        {"mrqminStcGrowsTo1e18", false, 1e18, 2},
        {"mrqminStcShrinksTo1e-20", true, 1e-20, 2},
        {"mrqminOGrowsWithoutBound", false, 1e-3 * 1e30, 0},
    };
    for (const DampingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDocument doc;
        // These are 0-based and used by mrqmin_stc; resl is overwritten by the document on each
        // reslice.
        std::vector<short> ref(kVoxels, 1000), src(kVoxels, 1000), resl(kVoxels, 1000);
        // mrqMin reads 1-based handles: y is the reference, sig the resliced volume.
        std::vector<short> y1(kVoxels + 1, 1000), sig1(kVoxels + 1, 1000);
        double a[7] = {0, 0, 0, 0, 0, 0, 0};
        int ia[7] = {0, 1, 1, 1, 1, 1, 1};
        DMatrix covar(6), alpha(6);
        double chisq = 0.0, alamda = -1.0;

        // The general fit: noise-free data of its own model, so chi-square stays 0.
        const int n = 20;
        std::vector<float> x(n + 1), yo(n + 1), sig(n + 1, 1.0f);
        // One Gaussian group, already at the parameters that make the data.
        double ga[4] = {0, 2.0, 0.5, 1.5};
        int gia[4] = {0, 1, 1, 1};
        for (int i = 1; i <= n; ++i) {
            x[i] = -2.0f + 0.25f * float(i);
            float dyda[4];
            // Using the fit's own model function gives the same float values, so the residuals are
            // exactly 0 and no trial step can improve on them; alamda grows on each call.
            gaussModel(x[i], ga, &yo[i], dyda, 3);
        }
        float alamdaO = -1.0f;

        for (int call = 0; call < 30; ++call) {
            // When improving, the residual falls from 60 to 2 at call 29 and never reaches 0;
            // otherwise it stays at 20 and chi-square cannot fall.
            const int residual = c.improving ? 60 - 2 * call : 20;
            doc.residual = residual;
            // mrqMin gets the resliced volume from the caller, so it has to follow the same
            // residual as the document: 20 gives 980.
            for (int i = 1; i <= kVoxels; ++i)
                sig1[std::size_t(i)] = short(1000 - residual);
            bool ok = false;
            switch (c.variant) {
            case 0:
                ok = nr::mrqmin_o(x.data(), yo.data(), sig.data(), n, ga, gia, 3, covar.m, alpha.m, &chisq,
                                  gaussModel, &alamdaO);
                break;
            case 1:
                ok = nr::mrqMin(nullptr, y1.data(), sig1.data(), 0, a, ia, 6, covar.m, alpha.m, &chisq, &alamda,
                                &doc);
                break;
            default:
                ok = nr::mrqmin_stc(src.data(), ref.data(), resl.data(), 0, a, ia, 6, covar.m, alpha.m, &chisq,
                                    &alamda, &doc);
            }
            ASSERT_TRUE(ok) << "call " << call;
        }
        // The general fit has multiplied a float 30 times and collected rounding errors, so it
        // gets a relative tolerance. The motion variants end on a fixed limit and are compared as
        // doubles.
        if (c.variant == 0)
            EXPECT_NEAR(alamdaO, c.limit, 1e-5 * c.limit);
        else
            EXPECT_DOUBLE_EQ(alamda, c.limit);
        // Release the work state for the next case.
        alamda = 0.0;
        alamdaO = 0.0f;
        // mrqMin finishes both motion variants, as they share their state; the general fit
        // finishes itself.
        if (c.variant == 0) {
            EXPECT_TRUE(nr::mrqmin_o(x.data(), yo.data(), sig.data(), n, ga, gia, 3, covar.m, alpha.m, &chisq,
                                     gaussModel, &alamdaO));
        } else {
            EXPECT_TRUE(nr::mrqMin(nullptr, y1.data(), sig1.data(), 0, a, ia, 6, covar.m, alpha.m, &chisq, &alamda,
                                   &doc));
        }
    }
}

TEST(LevenbergMarquardt, CovsrtSpreadsTheFittedBlockOverAllParameters)
{
    // Fitted parameters 1 and 3 of 3: the 2 x 2 block moves to rows/columns 1 and 3.
    DMatrix c(3);
    const double block[2][2] = {{4, 1}, {1, 9}};
    // The 77 fills the cells outside the block, so any cell that covsrt does not clear or
    // overwrite stands out.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            c.m[i][j] = i <= 2 && j <= 2 ? block[i - 1][j - 1] : 77.0;
    // Parameter 2 is held fixed, so its row and column must become 0.
    int ia[4] = {0, 1, 0, 1};
    nr::covsrt(c.m, 3, ia, 2);
    // The 9 moves from (2,2) to (3,3) and the off-diagonal 1 from (1,2) to (1,3) and its mirror.
    const double expect[3][3] = {{4, 0, 1}, {0, 0, 0}, {1, 0, 9}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(c.m[i][j], expect[i - 1][j - 1]) << i << "," << j;
}

}  // namespace
