/*
 * Runs one damped least-squares step per call and keeps the trial parameters, gradient and last
 * accepted chi-square in thread-local state between calls. The public step routines differ in
 * their damping limits and in the evaluator they hand to a shared step, which solves for a
 * parameter change, evaluates it and accepts it if chi-square falls. Calls must come in order: a
 * negative damping factor starts the state, positive ones step, and 0 produces the covariance and
 * frees it. Matrices and gradients are packed, holding fitted parameters alone, until the
 * finishing call spreads the covariance over the full set.
 */
#include "foundation/numerics/levenberg_marquardt.h"

#include "foundation/feedback.h"
#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/nr_arrays.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace nr {

namespace {

// The maker's support address for the zero-curvature warning.
const QString kSupportEmailAddress = QStringLiteral("support@quellmark.com");

// Work state kept between the calls of one fit.
struct FitState
{
    // atry holds the full trial parameter set and beta the packed gradient at the accepted point.
    // da has two uses within a step: first the parameter change, then the gradient at the trial
    // point, which becomes beta on acceptance.
    double* atry = nullptr;
    double* beta = nullptr;
    double* da = nullptr;
    double** oneda = nullptr;
    int ma = 0;
    int mfit = 0;
    double ochisq = 0.0;

    ~FitState() { release(); }

    bool isActive() const { return atry != nullptr; }

    // ma and mfit must still have the values used for allocation, because the free calls take the
    // same bounds. Clearing the pointers marks the state inactive and keeps a second release from
    // freeing the same memory.
    void release()
    {
        free_dvector(atry, 1, ma);
        free_dvector(beta, 1, ma);
        free_dvector(da, 1, ma);
        free_dmatrix(oneda, 1, mfit, 1, 1);
        atry = beta = da = nullptr;
        oneda = nullptr;
    }

    bool create(int nParams, const int ia[])
    {
        // Must come before ma and mfit change. It also drops a fit that was started and not
        // finished, so a new start replaces it.
        release();
        ma = nParams;
        mfit = 0;
        for (int j = 1; j <= ma; ++j)
            if (ia[j])
                ++mfit;
        atry = dvector(1, ma);
        beta = dvector(1, ma);
        da = dvector(1, ma);
        oneda = dmatrix(1, mfit, 1, 1);
        // A partial allocation is undone at once, which is why isActive can judge the whole state
        // by atry.
        if (!atry || !beta || !da || !oneda) {
            release();
            return false;
        }
        return true;
    }
};

// One flag per thread for both fit states; the next step of either variant overwrites it.
thread_local bool tl_singularStep = false;
thread_local FitState s_generalFit;
thread_local FitState s_motionFit;  // shared by mrqmin_stc and mrqMin

// Limits of the damping factor per variant.
struct Damping
{
    double floor;    // lower bound after an accepted step
    double ceiling;  // upper bound after a rejected step
    // Makes the step test the curvature matrix before solving and raise g_Terminate if it is all
    // zero.
    bool zeroCurvatureStops;
};

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// An exact comparison, so a tiny value or NaN counts as non-zero. With no fitted parameter the
// block is empty and the answer is true.
bool isZeroBlock(double** alpha, int mfit)
{
    for (int j = 1; j <= mfit; ++j)
        for (int k = 1; k <= mfit; ++k)
            if (alpha[j][k] != 0.0)
                return false;
    return true;
}

// One step of the shared calling protocol. evaluate(params, alpha, beta, chisq)
// fills the curvature matrix, gradient and chi-square for params.
template <typename Lambda, typename Evaluate>
bool levenbergMarquardtStep(FitState& st, double a[], int ia[], int ma, double** covar, double** alpha,
                            double* chisq, Lambda* alamda, const Damping& damping, Evaluate evaluate)
{
    tl_singularStep = false;
    // The starting call does not stop after this block: having evaluated the initial point, it
    // goes on to make the first step with a damping factor of 0.001.
    if (*alamda < 0) {
        if (!st.create(ma, ia))
            return false;
        *alamda = Lambda(0.001);
        if (!evaluate(a, alpha, st.beta, chisq)) {
            st.release();
            return false;
        }
        // The fixed parameters in atry are set here and not touched by later steps, which write
        // the fitted ones.
        st.ochisq = *chisq;
        for (int j = 1; j <= ma; ++j)
            st.atry[j] = a[j];
    }
    if (!st.isActive() || st.ma != ma)
        return false;  // a step or finish without a started fit
    const int mfit = st.mfit;

    // Tested ahead of the solver, so this case is not treated as an ordinary singular step. The
    // work state stays allocated until a new start, or the end of the thread, releases it.
    if (damping.zeroCurvatureStops && isZeroBlock(alpha, mfit)) {
        g_Terminate = 1;
        if (!tl_quietZeroCurvature)
            showZeroCurvatureWarning();
        return false;
    }

    // The solver works on a copy, leaving alpha intact for another attempt from the same point.
    // Scaling the diagonal shortens the step as damping grows: 4 becomes 4.004 at 0.001 and 8 at
    // 1. A factor of 0 leaves the true curvature matrix, whose inverse is the covariance.
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k)
            covar[j][k] = alpha[j][k];
        covar[j][j] = alpha[j][j] * (1.0 + double(*alamda));
        st.oneda[j][1] = st.beta[j];
    }
    const GaussJordanOutcome solved = gaussJordan(covar, mfit, st.oneda, 1);
    if (solved == GaussJordanOutcome::NoMemory)
        return false;  // reported by the allocator
    if (solved != GaussJordanOutcome::Solved) {
        // No step can be solved for: nothing changes, as after a rejected step.
        tl_singularStep = true;
        // A finishing call has no later attempt with more damping, so it ends the fit here instead
        // of raising the factor.
        if (*alamda == Lambda(0)) {  // and there is no covariance
            for (int j = 1; j <= ma; ++j)
                for (int k = 1; k <= ma; ++k)
                    covar[j][k] = 0.0;
            st.release();
            return false;
        }
        *alamda = Lambda(std::min(double(*alamda * Lambda(10)), damping.ceiling));
        *chisq = st.ochisq;
        return true;
    }
    for (int j = 1; j <= mfit; ++j)
        st.da[j] = st.oneda[j][1];

    // No trial is evaluated when finishing; a, alpha and chi-square keep the last accepted values
    // while the inverse in covar is spread over the full parameter set.
    if (*alamda == Lambda(0)) {
        covsrt(covar, ma, ia, mfit);
        st.release();
        return true;
    }

    // j counts fitted parameters while l runs over the full set. With ia = {1, 0, 1}, a[3]
    // receives da[2] and a[2] is skipped.
    for (int j = 0, l = 1; l <= ma; ++l)
        if (ia[l])
            st.atry[l] = a[l] + st.da[++j];
    // The trial's curvature and gradient overwrite covar and da, so the inverse is lost and a
    // usable covariance needs the finishing call. On failure a is unchanged and chi-square is put
    // back.
    if (!evaluate(st.atry, covar, st.da, chisq)) {
        *chisq = st.ochisq;
        return false;
    }
    // An equal chi-square counts as a rejection, and so does NaN, because the comparison is then
    // false. From 0.001 an accepted step leads to 0.0001 and a rejected one to 0.01, within the
    // limits.
    if (*chisq < st.ochisq) {
        *alamda = Lambda(std::max(double(*alamda * Lambda(0.1)), damping.floor));
        st.ochisq = *chisq;
        // alpha, beta, ochisq and a must move together: the next step solves with the first two
        // and assumes they describe the point in a.
        for (int j = 1; j <= mfit; ++j) {
            for (int k = 1; k <= mfit; ++k)
                alpha[j][k] = covar[j][k];
            st.beta[j] = st.da[j];
        }
        for (int l = 1; l <= ma; ++l)
            a[l] = st.atry[l];
    } else {
        *alamda = Lambda(std::min(double(*alamda * Lambda(10)), damping.ceiling));
        *chisq = st.ochisq;
    }
    // A rejected step also returns true; the caller can tell it by an unchanged chi-square.
    return true;
}

// Must count as FitState::create does, since the packed blocks are sized by that count.
int countFitted(const int ia[], int ma)
{
    int mfit = 0;
    for (int j = 1; j <= ma; ++j)
        if (ia[j])
            ++mfit;
    return mfit;
}

void clearSums(double** alpha, double beta[], double* chisq, int mfit)
{
    // The upper triangle is left alone because accumulation fills just the lower one and
    // mirrorLowerTriangle overwrites the rest.
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= j; ++k)
            alpha[j][k] = 0.0;
        beta[j] = 0.0;
    }
    *chisq = 0.0;
}

void mirrorLowerTriangle(double** alpha, int mfit)
{
    // The zero test and the copy handed to the solver read the full block, so an evaluator has to
    // do this before it returns.
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k < j; ++k)
            alpha[k][j] = alpha[j][k];
}

// Adds one unit-weight residual dy with model derivatives dyda[1..ma].
inline void accumulateUnitWeight(double dy, const double dyda[], const int ia[], int ma, double** alpha,
                                 double beta[], double* chisq)
{
    // l and m walk the full parameter list, j and k the packed matrix. With ia = {1, 0, 1},
    // parameter 3 becomes row 2 and fills alpha[2][1] and alpha[2][2]; stopping m at l keeps to
    // the lower triangle.
    for (int j = 0, l = 1; l <= ma; ++l) {
        if (!ia[l])
            continue;
        const double wt = dyda[l];
        ++j;
        for (int k = 0, m = 1; m <= l; ++m)
            if (ia[m])
                alpha[j][++k] += wt * dyda[m];
        beta[j] += dy * wt;
    }
    *chisq += dy * dy;
}

}  // namespace

bool lastStepWasSingular()
{
    return tl_singularStep;
}

void showZeroCurvatureWarning()
{
    showWarningMessageBox(QStringLiteral("FATAL ERROR: Zero covariance matrix in fitting routine.\n\n"
                                         "Please contact Quellmark: ")
                          + kSupportEmailAddress);
}

bool mrqcof_o(float x[], float y[], float sig[], int ndata, double a[], int ia[], int ma, double** alpha,
              double beta[], double* chisq, MrqModel funcs)
{
    float* dyda = vector(1, ma);
    if (!dyda)
        return false;
    const int mfit = countFitted(ia, ma);
    clearSums(alpha, beta, chisq, mfit);
    for (int i = 1; i <= ndata; ++i) {
        float ymod = 0.0f;
        funcs(x[i], a, &ymod, dyda, ma);
        // sig[i] must not be 0. A sigma of 0.5 gives weight 4, so a residual of 0.5 adds 0.25 * 4
        // = 1 to chi-square.
        const float sig2i = 1.0f / (sig[i] * sig[i]);
        const float dy = y[i] - ymod;
        for (int j = 0, l = 1; l <= ma; ++l) {
            if (!ia[l])
                continue;
            const float wt = dyda[l] * sig2i;
            ++j;
            for (int k = 0, m = 1; m <= l; ++m)
                if (ia[m])
                    alpha[j][++k] += wt * dyda[m];  // product in float, sum in double
            beta[j] += dy * wt;
        }
        *chisq += dy * dy * sig2i;
    }
    mirrorLowerTriangle(alpha, mfit);
    free_vector(dyda, 1, ma);
    return true;
}

bool mrqmin_o(float x[], float y[], float sig[], int ndata, double a[], int ia[], int ma, double** covar,
              double** alpha, double* chisq, MrqModel funcs, float* alamda)
{
    // With no upper limit, repeated rejections can go on raising the damping factor tenfold.
    const Damping damping{0.0, kUnbounded, false};
    // The evaluator must use the p it is given, not a: the step passes the starting point first
    // and the trial point afterwards.
    return levenbergMarquardtStep(s_generalFit, a, ia, ma, covar, alpha, chisq, alamda, damping,
                                  [&](double* p, double** al, double* be, double* chi) {
                                      return mrqcof_o(x, y, sig, ndata, p, ia, ma, al, be, chi, funcs);
                                  });
}

bool mrqcof_stc(short* src, short* ref, short* resl, int /*ndata*/, double a[], int ia[], int ma, double** alpha,
                double beta[], double* chisq, MotionFitDocument* doc)
{
    // The reslicer reads all six parameters a[1..6].
    if (!doc || ma != kMotionParameterCount)
        return false;
    // Has to run before the derivative volumes are read, as it refills them for these parameters.
    // It takes ref before src, the reverse of this function's own order.
    doc->resliceSTCVolAndGradientsLevMrq(ref, src, resl, float(a[1]), float(a[2]), float(a[3]), float(a[4]),
                                         float(a[5]), float(a[6]));
    const MotionFitGrid g = doc->sliceGrid();
    const int threshold = doc->intensityThreshold();
    const float* deriv[kMotionParameterCount];
    for (int k = 0; k < kMotionParameterCount; ++k)
        deriv[k] = doc->derivativeVolume(k);
    // A step below 1 would never advance.
    const int sx = std::max(1, g.stepX), sy = std::max(1, g.stepY), sz = std::max(1, g.stepZ);
    // The index is 64-bit because a voxel count can exceed an int: 2048 x 2048 x 600 is about 2.5
    // billion.
    const std::int64_t plane = std::int64_t(g.columns) * g.rows;

    const int mfit = countFitted(ia, ma);
    clearSums(alpha, beta, chisq, mfit);
    int used = 0;
    double dyda[kMotionParameterCount + 1] = {};
    // The border is left out: one slice at either end and two voxels at either side in the plane.
    // With 10 columns x runs from 2 to 7.
    for (int z = 1; z < g.slices - 1; z += sz)
        for (int y = 2; y < g.rows - 2; y += sy)
            for (int x = 2; x < g.columns - 2; x += sx) {
                const std::int64_t idx = x + std::int64_t(y) * g.columns + z * plane;
                // Both volumes must exceed the threshold, so background and voxels moved out of
                // view do not enter the sums.
                if (ref[idx] <= threshold || resl[idx] <= threshold)
                    continue;
                const int dy = int(ref[idx]) - int(resl[idx]);
                ++used;
                for (int k = 1; k <= ma; ++k)
                    dyda[k] = -double(deriv[k - 1][idx]);
                accumulateUnitWeight(dy, dyda, ia, ma, alpha, beta, chisq);
            }
    // Describes the latest evaluation, including a trial point that the step then rejects.
    doc->setFitVoxelCount(used);
    mirrorLowerTriangle(alpha, mfit);
    return true;
}

bool mrqmin_stc(short* src, short* ref, short* resl, int ndata, double a[], int ia[], int ma, double** covar,
                double** alpha, double* chisq, double* alamda, MotionFitDocument* doc)
{
    // Starting from 0.001, the ceiling is reached after 21 tenfold increases. A floor above 0
    // keeps a long run of accepted steps from arriving at 0, which would be taken as the finishing
    // call.
    const Damping damping{1e-20, 1e18, true};
    return levenbergMarquardtStep(s_motionFit, a, ia, ma, covar, alpha, chisq, alamda, damping,
                                  [&](double* p, double** al, double* be, double* chi) {
                                      return mrqcof_stc(src, ref, resl, ndata, p, ia, ma, al, be, chi, doc);
                                  });
}

bool mrqcof(float* /*x*/, short* y, short* sig, int /*ndata*/, double /*a*/[], int ia[], int ma, double** alpha,
            double beta[], double* chisq, MotionFitDocument* doc)
{
    // Fewer than six parameters are accepted here, unlike in mrqcof_stc, because they are not
    // passed to a reslicer. They are not read at all: chi-square changes between evaluations only
    // if the volumes or what doc supplies change.
    if (!doc || ma < 1 || ma > kMotionParameterCount)
        return false;
    const MotionFitBox box = doc->timeCourseBox();
    if (box.resolution < 1)
        return false;
    // Integer division drops an incomplete last voxel: an extent of 59 at resolution 3 gives 19.
    const int nx = (box.endX - box.startX) / box.resolution;
    const int ny = (box.endY - box.startY) / box.resolution;
    const int nz = (box.endZ - box.startZ) / box.resolution;
    const int s = std::max(1, box.step);  // a step below 1 would never advance
    const int threshold = doc->intensityThreshold();
    const float* deriv[kMotionParameterCount];
    for (int k = 0; k < kMotionParameterCount; ++k)
        deriv[k] = doc->derivativeVolume(k);
    const std::int64_t plane = std::int64_t(nx) * ny;

    const int mfit = countFitted(ia, ma);
    clearSums(alpha, beta, chisq, mfit);
    int used = 0;
    double dyda[kMotionParameterCount + 1] = {};
    for (int z = 2; z < nz - 2; z += s)
        for (int yy = 2; yy < ny - 2; yy += s)
            for (int x = 2; x < nx - 2; x += s) {
                const std::int64_t idx = x + std::int64_t(yy) * nx + z * plane;
                // The two volumes are 1-based handles and need the extra 1, while the derivative
                // volumes are 0-based and use idx as it is.
                const short ref = y[idx + 1];
                const short resl = sig[idx + 1];
                if (ref <= threshold || resl <= threshold)
                    continue;
                const int dy = int(ref) - int(resl);
                ++used;
                for (int k = 1; k <= ma; ++k)
                    dyda[k] = double(-deriv[k - 1][idx]);  // float values
                accumulateUnitWeight(dy, dyda, ia, ma, alpha, beta, chisq);
            }
    doc->setFitVoxelCount(used);
    mirrorLowerTriangle(alpha, mfit);
    return true;
}

bool mrqMin(float x[], short* y, short* sig, int ndata, double a[], int ia[], int ma, double** covar,
            double** alpha, double* chisq, double* alamda, MotionFitDocument* doc)
{
    const Damping damping{1e-15, 1e13, false};
    // Uses the same state as mrqmin_stc, so starting either one on a thread discards an unfinished
    // fit of the other.
    return levenbergMarquardtStep(s_motionFit, a, ia, ma, covar, alpha, chisq, alamda, damping,
                                  [&](double* p, double** al, double* be, double* chi) {
                                      return mrqcof(x, y, sig, ndata, p, ia, ma, al, be, chi, doc);
                                  });
}

void covsrt(double** covar, int ma, int ia[], int mfit)
{
    // covar must have room for ma x ma values even though the solver filled just the mfit block;
    // the part outside it is cleared before the swaps carry those zeros to the fixed parameters.
    for (int i = mfit + 1; i <= ma; ++i)
        for (int j = 1; j <= i; ++j)
            covar[i][j] = covar[j][i] = 0.0;
    int k = mfit;
    // Going from the last parameter down moves a packed row to its place before a lower one could
    // overwrite it. With ia = {1, 0, 1}, packed 2 swaps with 3, leaving zeros in row and column 2,
    // and packed 1 stays.
    for (int j = ma; j >= 1; --j) {
        if (!ia[j])
            continue;
        for (int i = 1; i <= ma; ++i)
            std::swap(covar[i][k], covar[i][j]);
        for (int i = 1; i <= ma; ++i)
            std::swap(covar[k][i], covar[j][i]);
        --k;
    }
}

}  // namespace nr
