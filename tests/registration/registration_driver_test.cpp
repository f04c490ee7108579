// Registration driver: the request checks of the entry point, the free
// parameters per level, a phantom moved by scipy's affine_transform and
// recovered, and failure and cancel putting the document's values back.

#include "registration/cost.h"
#include "registration/optimiser.h"
#include "registration/registration_engine.h"
#include "registration/resampling.h"
#include "registration/volumes.h"
#include "registration/registration_host.h"
#include "foundation/recording_feedback.h"

#include <QStringList>
#include <memory>
#include "tests/registration/registration_test_files.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Records what the engine shows and whether it put the old values back.
class RecordingHost : public RegistrationHost
{
public:
    // Claims success without touching the bytes, so the fits depend on the engine alone.
    bool smoothGaussian(unsigned char*, int, int, int, int) override { return true; }
    // Leaves the fit as the engine prepared it, so each run starts without a move from the
    // document.
    void takeStartFit(fitRec*) override { ++startFits; }
    void showFit(const fitRec& fit) override
    {
        // Keeps a copy, since the reference need not outlive the call.
        last = fit;
        ++shown;
    }
    void saveTransformation() override { ++saved; }
    void restoreTransformation() override { ++restored; }
    fitRec last;
    // Counts of the calls; the tests read them to tell a finished run from a refused or cancelled
    // one.
    int startFits = 0, shown = 0, saved = 0, restored = 0;
};

} // namespace

namespace {

// An n^3 byte volume of f at every voxel (x fastest), as grey bytes.
template <typename F>
std::vector<unsigned char> greyCube(int n, F f)
{
    // Each factor is widened first, so the product is not formed in int.
    std::vector<unsigned char> v(size_t(n) * size_t(n) * size_t(n));
    size_t i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, ++i)
                v[i] = greyByte(f(double(x), double(y), double(z)));
    return v;
}

} // namespace

// Three layers of one subject: the entry point's range checks, the driver's checks on
// contradictory settings, and the mapping from requested motions to free parameters.
TEST(RegistrationDriver, RefusedRequestsAndFreeParameters)
{
    RecordingFeedback rec;
    std::vector<unsigned char> a(8 * 8 * 8, 50), b = a;
    const struct {
        int levels, maskRule, masks;
        // The level count is tried just outside both ends, 0 and 7, and the mask rule likewise
        // with 0 and 4. The last row has a valid rule but masks = 2, where the runs below use 0 or
        // 1.
        const char* message;
    } refused[] = {{0, 1, 1, "levels must be 1 to 6"},
                   {7, 1, 1, "levels must be 1 to 6"},
                   {3, 0, 1, "Unknown mask specification"},
                   {3, 4, 0, "Unknown mask specification"},
                   {3, 1, 2, "Unknown mask specification"}};
    for (const auto& r : refused) {
        RecordingHost host;
        rec.clear();
        EXPECT_FALSE(coregisterWithSplineInterpolation(&host, a.data(), b.data(), 8, 8, 8, true, r.levels, 2,
                                                       r.maskRule, r.masks, false));
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(r.message))) << r.message;
        // A refusal has to come before any fit reaches the host.
        EXPECT_EQ(host.shown, 0);
    }
    // The driver's own checks.
    const struct {
        // The lambdas capture nothing, so they convert to plain function pointers and fit in a
        // table.
        void (*set)(rParam&);
        const char* message;
    } checks[] = {
        {[](rParam& r) { r.xSkew = 1; }, "ERROR - Inconsistent parameters: (x,y,z)Rot and (x,y,z)Skew"},
        {[](rParam& r) { r.zSqueeze = 0; }, "ERROR - Inconsistent parameters: xRot needs zSqueeze"},
        {[](rParam& r) { r.nz = 1; }, "ERROR - Inconsistent parameters: unable to shrink Z-axis in 2-D"},
        {[](rParam& r) { r.interpolation = 0; }, "ERROR - Nearest neighbor interpolation valid only for gravity"},
        {[](rParam& r) { r.convergence = 3; }, "ERROR - Unknown convergence specification"},
        {[](rParam& r) { r.testMask = 5; }, "ERROR - Unknown test mask specification"},
    };
    for (const auto& c : checks) {
        rParam r;
        // A request that asks for rotations and one shift on a volume of 8^3. Each row then
        // changes a single field, so the message can be traced to that change.
        r.xRot = r.yRot = r.zRot = r.xTrans = 1;
        r.nx = r.ny = r.nz = 8;
        r.levels = 2;
        // The request stores raw pointers, so these buffers have to live until regFloat3d returns.
        // Two serve as input masks and two as outputs.
        std::vector<unsigned char> masks[4];
        for (auto& m : masks)
            m.assign(a.size(), 0);
        r.testImage = a.data();
        r.referenceImage = b.data();
        r.testMaskImage = masks[0].data();
        r.referenceMaskImage = masks[1].data();
        r.outImage = masks[2].data();
        r.outMaskImage = masks[3].data();
        // Applied last, so that nothing above overwrites the change.
        c.set(r);
        rec.clear();
        EXPECT_EQ(regFloat3d(&r, nullptr, nullptr), 1) << c.message;
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message))) << c.message;
    }
    // Free parameters: rotations need the axes they turn in; skews fill their columns.
    const struct {
        void (*set)(rOper&);
        long ny, nz;
        std::vector<int> expected;
    } layouts[] = {
        {[](rOper& o) { o.xTrans = o.yTrans = o.zTrans = o.xRot = o.yRot = o.zRot = 1; }, 8, 8,
         {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {[](rOper& o) { o.xTrans = o.yTrans = o.zTrans = o.xRot = o.yRot = o.zRot = 1; }, 8, 1,
         {1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {[](rOper& o) { o.xTrans = o.xSkew = o.ySkew = o.zSkew = o.greyScaling = 1; }, 8, 8,
         {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {[](rOper& o) { o.xSkew = 1; }, 1, 8, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const auto& l : layouts) {
        rOper op;
        l.set(op);
        int f[13];
        levelFreeParameters(op, l.ny, l.nz, f);
        EXPECT_EQ(std::vector<int>(f, f + 13), l.expected);
    }
}

TEST(RegistrationDriver, MovedPhantomIsRecovered)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    QTemporaryDir dir;
    // Target: ellipsoids of several grey levels; source: the target moved by a
    // rotation of 5 degrees about z and 2 about x and a shift of (3, -2, 1).
    // The fit maps target voxel p to source position A (p - o) + o - d, so the
    // truth is A = M^-1 and d = o - A o + A c for source(q) = target(M q + c).
    const auto truth = referenceNumbers(R"(
import sys, numpy as np, scipy.ndimage as nd
from scipy.spatial.transform import Rotation
n = 64
z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij').copy()
def ell(cx, cy, cz, rx, ry, rz):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 + ((z - cz) / rz) ** 2 < 1
t = np.zeros((n, n, n))
t[ell(32, 30, 31, 22, 26, 20)] = 90
t[ell(26, 26, 30, 8, 10, 9)] = 170
t[ell(40, 36, 28, 6, 5, 8)] = 210
t[ell(33, 20, 38, 4, 7, 5)] = 40
t = nd.gaussian_filter(t, 1.2)
R = Rotation.from_euler('xyz', [2, 0, 5], degrees=True).as_matrix()
o = np.full(3, (n - 1) / 2)
shift = np.array([3.0, -2.0, 1.0])
M = R; c = o - M @ o - M @ shift      # source(q) = target(M q + c): target moved by R about o, then by shift
P = np.eye(3)[::-1]
s = nd.affine_transform(t, P @ M @ P, P @ c, order=3, mode='constant')
np.clip(np.floor(t + 0.5), 0, 225).astype(np.uint8).tofile(sys.argv[1] + '/target')
np.clip(np.floor(s + 0.5), 0, 225).astype(np.uint8).tofile(sys.argv[1] + '/source')
A = np.linalg.inv(M)
d = o - A @ o + A @ c
print(*A.ravel(), *d)
)",
                                        {dir.path()});
    ASSERT_EQ(truth.size(), 12u);
    auto load = [&](const char* name) { return readRawBytes(dir.filePath(name)); };
    std::vector<unsigned char> source = load("source"), target = load("target");
    ASSERT_EQ(source.size(), size_t(64 * 64 * 64));
    // The caller's images are input only; the copies prove that the run leaves them alone, and the
    // cancelled run below reuses them.
    const std::vector<unsigned char> sourceCopy = source, targetCopy = target;
    RecordingHost host;
    ASSERT_TRUE(coregisterWithSplineInterpolation(&host, source.data(), target.data(), 64, 64, 64, true, 3, 1, 2, 0,
                                                  false));
    EXPECT_EQ(source, sourceCopy);
    EXPECT_EQ(target, targetCopy);
    // More than three fits for three levels, so at least one level showed more than a single fit.
    EXPECT_GT(host.shown, 3);
    EXPECT_EQ(host.restored, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(host.last.dx[k], truth[size_t(9 + k)], 0.2) << k;
    // 0.3 degrees of rotation error at most.
    double worst = 0.0;
    // The truth is printed row by row, so k / 3 is the row and k % 3 the column.
    for (int k = 0; k < 9; ++k)
        worst = std::max(worst, std::fabs(host.last.a[k / 3][k % 3] - truth[size_t(k)]));
    EXPECT_LT(worst, 0.3 * M_PI / 180.0);

    // Cancelled: false, and the host puts its values back.
    RecordingHost cancelled;
    // Set only now, so that the run above could finish.
    rec.cancelProgressAfter = 8;
    EXPECT_FALSE(coregisterWithSplineInterpolation(&cancelled, source.data(), target.data(), 64, 64, 64, true, 3, 1,
                                                   2, 0, false));
    EXPECT_EQ(cancelled.restored, 1);
}

// Runs single optimiser steps by hand, with the preparation the driver would otherwise do, so that
// the damping factor can be followed from step to step.
TEST(RegistrationDriver, MarquardtStepsAndTheDampingTable)
{
    // A smooth blob and a copy shifted by (1.5, -1, 0.5) voxels: translation only.
    const int n = 16;
    const size_t N = size_t(n * n * n);
    // Both input masks are 1 everywhere, so no voxel is excluded at the start. work and workMask
    // receive the moved reference and its mask.
    std::vector<unsigned char> test(N), reference(N), mask(N, 1), testMask(N, 1), work(N), workMask(N);
    auto blob = [](double x, double y, double z) {
        return 200.0 * std::exp(-((x - 7.5) * (x - 7.5) / 12.0 + (y - 7.0) * (y - 7.0) / 18.0 +
                                         (z - 8.0) * (z - 8.0) / 10.0));
    };
    size_t i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, ++i) {
                reference[i] = greyByte(blob(x, y, z));
                // The test image at p equals the reference at p + (1.5, -1, 0.5), so that is the
                // shift the fit has to find. Its peak lies at (6, 8, 7.5) against (7.5, 7, 8).
                test[i] = greyByte(blob(x + 1.5, y - 1.0, z + 0.5));
            }
    std::vector<float> g[3];
    for (auto& v : g)
        v.resize(N);
    float* gp[3] = {g[0].data(), g[1].data(), g[2].data()};
    // Taken once from the test image: the fit moves the reference, so these gradients stay valid
    // through all steps.
    ASSERT_EQ(spatialGradient(gp, test.data(), n, n, n, 2), 0);
    // The spline coefficients are computed in place, hence the copy of the reference in double
    // precision.
    std::vector<double> coefficients(reference.begin(), reference.end());
    ASSERT_EQ(directBsplineMirror(coefficients.data(), coefficients.data(), n, n, n, 3), 0);
    rOper op;
    op.xTrans = op.yTrans = op.zTrans = 1;
    // Has to agree with op above: the three shifts are free and the other ten slots fixed.
    const int freeParameters[13] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    fitRec fit;
    initialEstimate(&fit, n, n, n);
    // Must precede the two calls below, which read the moved reference and its mask for the start
    // fit.
    ASSERT_EQ(invTransform(&fit, reference.data(), coefficients.data(), work.data(), mask.data(), workMask.data(), n,
                           n, n, 2),
              0);
    double H[13][13], beta[13], chi = 0.0;
    computeSkewHessian(H, test.data(), gp[0], gp[1], gp[2], workMask.data(), n, n, n, fit.origin[0], fit.origin[1],
                       fit.origin[2]);
    computeSkewChisq(beta, test.data(), workMask.data(), work.data(), gp[0], gp[1], gp[2], &chi, n, n, n,
                     fit.origin[0], fit.origin[1], fit.origin[2]);
    // A shift leaves the determinant at 1, so the value does not change here; it would for a
    // matrix that scales.
    chi /= absDeterminant(fit.a);
    const double chiStart = chi;
    double lambda = 1.0;
    int steps = 0;
    // The sign of chi carries the end of the search: marquardt turns it negative once converged,
    // so the criterion itself is -chi afterwards. The count of 100 only guards against an endless
    // loop.
    while (chi > 0.0 && steps < 100) {
        // marquardt overwrites both, so the old values have to be taken before the call.
        const double before = chi, lambdaBefore = lambda;
        ASSERT_EQ(marquardt(&op, &fit, &chi, &lambda, test.data(), reference.data(), coefficients.data(),
                            testMask.data(), mask.data(), workMask.data(), work.data(), gp, freeParameters, H, beta,
                            1.0, 4.0, 1.192092896e-07, 0.0, n, n, n),
                  0);
        ++steps;
        // A lower criterion means the step was taken and the damping falls by 4; an unchanged one
        // means it was rejected and the damping rises. From below 1 it jumps straight to 1, so
        // 0.0625 would give 1 and not 0.25. A converged step has a negative chi and is not checked
        // here.
        if (chi > 0.0 && chi < before)
            EXPECT_EQ(lambda, lambdaBefore / 4.0);  // accepted
        else if (chi == before)
            EXPECT_EQ(lambda, lambdaBefore < 1.0 ? 1.0 : lambdaBefore * 4.0);  // rejected
    }
    EXPECT_LT(steps, 100);
    // chi is negative after convergence, hence the sign; the criterion must have fallen at least
    // twentyfold.
    EXPECT_LT(-chi, chiStart / 20.0);
    EXPECT_EQ(fit.a[0][1], 0.0);  // fixed slots stay exactly
    EXPECT_EQ(fit.a[1][1], 1.0);
    EXPECT_EQ(fit.gam, 0.0);
    // Both images are rounded to whole grey values, so the shift is recovered only approximately.
    EXPECT_NEAR(fit.dx[0], 1.5, 0.1);
    EXPECT_NEAR(fit.dx[1], -1.0, 0.1);
    EXPECT_NEAR(fit.dx[2], 0.5, 0.1);

    // A criterion that cannot be beaten is rejected: the damping table.
    const struct {
        // Below 1 the damping goes to 1, otherwise it grows by 4. 3.5e38 is already beyond the
        // largest float, about 3.4e38, and is not raised further.
        double lambda, next;
    } table[] = {{0.25, 1.0}, {1.0, 4.0}, {16.0, 64.0}, {3.5e38, 3.5e38}};
    for (const auto& t : table) {
        // Each row starts from the same converged fit, so the rows do not depend on their order.
        fitRec f = fit;
        // A criterion of 0 cannot be undercut by a sum of squares, which forces the rejection.
        double c = 0.0, l = t.lambda, b[13];
        std::fill(b, b + 13, 0.0);
        // Without damping and coupling this asks for 100 voxels along x in a volume 16 wide, far
        // too large a step to pass for convergence.
        b[0] = 100.0 * H[0][0];  // a step that is not negligible
        ASSERT_EQ(marquardt(&op, &f, &c, &l, test.data(), reference.data(), coefficients.data(), testMask.data(),
                            mask.data(), workMask.data(), work.data(), gp, freeParameters, H, b, 1.0, 4.0,
                            1.192092896e-07, 0.0, n, n, n),
                  0);
        EXPECT_EQ(l, t.next) << t.lambda;
        EXPECT_EQ(c, 0.0);
        // A rejected step must not move the fit.
        EXPECT_EQ(f.dx[0], fit.dx[0]);
    }
    // A zero gradient has converged at once while damped.
    double c = 5.0, l = 1.0, zero[13] = {};
    fitRec f = fit;
    ASSERT_EQ(marquardt(&op, &f, &c, &l, test.data(), reference.data(), coefficients.data(), testMask.data(),
                        mask.data(), workMask.data(), work.data(), gp, freeParameters, H, zero, 1.0, 4.0,
                        1.192092896e-07, 0.0, n, n, n),
              0);
    EXPECT_EQ(c, -5.0);
    EXPECT_EQ(l, 1.0);
}

namespace {

// Keeps every progress value and label the engine sets.
class ProgressLog : public RecordingFeedback
{
public:
    // Wraps the base recorder's handle: values and labels are noted on the way in, and all calls
    // are passed on, so wasCanceled still answers as the inner handle does.
    struct Handle : ProgressDialogHandle {
        std::unique_ptr<ProgressDialogHandle> inner;
        // Not owned; the log has to outlive its handles.
        ProgressLog* log;
        void setValue(int v) override
        {
            // Notes the value as the engine gave it, before the inner handle sees it.
            log->values.push_back(v);
            inner->setValue(v);
        }
        int value() const override { return inner->value(); }
        void setMaximum(int m) override { inner->setMaximum(m); }
        int maximum() const override { return inner->maximum(); }
        void setLabelText(const QString& t) override
        {
            log->labels << t;
            inner->setLabelText(t);
        }
        bool wasCanceled() const override { return inner->wasCanceled(); }
    };
    std::unique_ptr<ProgressDialogHandle> newProgress(const ProgressRequest& request) override
    {
        auto h = std::make_unique<Handle>();
        h->inner = RecordingFeedback::newProgress(request);
        h->log = this;
        // The first label comes with the request and not through setLabelText, so it has to be
        // noted here.
        labels << request.labelText;
        return h;
    }
    std::vector<int> values;
    QStringList labels;
};

} // namespace

TEST(RegistrationDriver, ProgressOfThreeOptimisedLevels)
{
    ProgressLog rec;
    const int n = 32;
    const auto blob = [](double x, double y, double z) {
        return 200.0 * std::exp(-((x - 15) * (x - 15) / 30.0 + (y - 16) * (y - 16) / 50.0 + (z - 17) * (z - 17) / 20.0));
    };
    std::vector<unsigned char> a = greyCube(n, [&](double x, double y, double z) { return blob(x + 1.0, y - 0.5, z); });
    std::vector<unsigned char> b = greyCube(n, blob);
    RecordingHost host;
    // The last argument selects the FMR to VMR wording in the labels. Three levels count down from
    // 2, the coarsest, to 0.
    ASSERT_TRUE(coregisterWithSplineInterpolation(&host, a.data(), b.data(), n, n, n, true, 3, 1, 2, 0, true));
    EXPECT_TRUE(rec.labels.contains(" Multi-Scale FMR -> VMR Alignment (preparing data structures)..."));
    EXPECT_TRUE(rec.labels.contains(" Multi-Scale FMR -> VMR Alignment (level: 2, loop: 1)..."));
    EXPECT_TRUE(rec.labels.contains(" Multi-Scale FMR -> VMR Alignment (level: 0, loop: 1)..."));
    // Preparation 3..15, then per level: 17, 19, ... up to 43; 48 ... up to 71; 79, 87, 95, 99.
    std::vector<int> v = rec.values;
    // Guards the indexing of the first seven values below.
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 6), (std::vector<int>{3, 3, 6, 9, 12, 15}));
    EXPECT_EQ(v[6], 17);
    const auto finest = std::find(v.begin(), v.end(), 79);
    ASSERT_NE(finest, v.end());
    // Stops one short of the end: the loop reads the next value as well, and the closing 100 is
    // exempt from the limit of 99.
    for (auto it = v.begin() + 6; it != v.end() - 1; ++it) {
        EXPECT_LE(*it, 99);
        EXPECT_LE(*it, *(it + 1)) << "values never fall";
    }
    // Covers the coarsest level, which starts at 17 and moves in steps of 2, so its values are odd
    // up to 43. The first larger value ends the check.
    for (auto it = v.begin() + 6; it != v.end() && *it <= 43; ++it)
        EXPECT_EQ((*it - 17) % 2, 0);
    // Steps of 8 from 79 give 87 and 95; the next would be 103 and is held at 99. As 99 - 79 = 20
    // is no multiple of 8, it needs its own case.
    for (auto it = finest; it != v.end() - 1; ++it)
        EXPECT_TRUE(*it == 99 || (*it - 79) % 8 == 0) << *it;
    EXPECT_EQ(v.back(), 100);
}

namespace {

// Keeps the bytes of every fit the engine shows.
class FitLog : public RecordingHost
{
public:
    void showFit(const fitRec& fit) override
    {
        // Keeps the count and the last fit of the base class going, which the test reads too.
        RecordingHost::showFit(fit);
        // Raw bytes show a difference in the last bit that a tolerance would hide. Everything
        // inside fitRec takes part, so a pointer or padding in it would be compared as well.
        fits.append(reinterpret_cast<const char*>(&fit), qsizetype(sizeof fit));
    }
    QByteArray fits;
};

} // namespace

// Floating-point sums depend on their order, so equal bytes mean that the work is split and added
// up the same way whatever the number of threads. Code that adds partial sums as threads happen to
// finish would fail here.
TEST(RegistrationDriver, ThreadCountDoesNotChangeTheFits)
{
    RecordingFeedback rec;
    const int n = 24;
    const auto blob = [](double x, double y, double z) {
        return 30.0 + 180.0 * std::exp(-((x - 11) * (x - 11) / 25.0 + (y - 12) * (y - 12) / 40.0 +
                                         (z - 12) * (z - 12) / 18.0));
    };
    // The term 0.05 * y shears the copy, so the affine case has something to fit that a rigid move
    // cannot follow fully.
    std::vector<unsigned char> a =
        greyCube(n, [&](double x, double y, double z) { return blob(x + 0.8 + 0.05 * y, y - 0.6, z + 0.3); });
    std::vector<unsigned char> b = greyCube(n, blob);
    // Rigid and affine, all voxels and masks from the data: every fit shown on
    // the way is the same on one and on three threads.
    const struct {
        bool rigid;
        int masks;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        FitLog one, three;
        // The last argument is the number of threads, 1 here and 3 in the next call; all else is
        // equal.
        ASSERT_TRUE(coregisterWithSplineInterpolation(&one, a.data(), b.data(), n, n, n, c.rigid, 2, 1, 3, c.masks,
                                                      false, 1));
        ASSERT_TRUE(coregisterWithSplineInterpolation(&three, a.data(), b.data(), n, n, n, c.rigid, 2, 1, 3, c.masks,
                                                      false, 3));
        EXPECT_GT(one.shown, 2) << c.rigid;
        EXPECT_EQ(one.shown, three.shown) << c.rigid;
        // Compared inside EXPECT_TRUE, so a failure does not print the binary contents.
        EXPECT_TRUE(one.fits == three.fits) << c.rigid;
        // Shows that the fit really moved; two untouched start fits would be equal as well.
        EXPECT_NE(one.last.dx[0], 0.0) << c.rigid;
    }
    EXPECT_TRUE(rec.messages.empty());
}
