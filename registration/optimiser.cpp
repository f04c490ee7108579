/*
 * Fits the reference volume to the test volume at one resolution level by damped least squares.
 * The level is set up once with test gradients, spline coefficients of the reference and a
 * Hessian, and then steps are tried until the criterion comes back without a positive sign. That
 * sign is the stop signal between the step routine and its loop, while lambda, the fit and its
 * gradient vector beta carry the state from one step to the next. A last step without damping
 * closes the level.
 */
#include "registration/optimiser.h"

#include "foundation/feedback.h"
#include "registration/cost.h"
#include "registration/registration_host.h"
#include "registration/resampling.h"
#include "registration/svd.h"
#include "registration/volumes.h"

#include <cmath>
#include <cstring>
#include <algorithm>

namespace {

// Rejected steps stop multiplying lambda once it reaches this bound, so a long run of rejections
// does not drive it to infinity.
constexpr double kLambdaCeiling = 3.4028234663852886e+38;

// R(phi, tht, psi) = Rx Ry Rz.
void rotationOf(double phi, double tht, double psi, double R[3][3])
{
    fitRec f;
    f.phi = phi;
    f.tht = tht;
    f.psi = psi;
    eulerRotation(&f);
    std::memcpy(R, f.a, sizeof f.a);
}

// C must be a different array from A and B, because it is written while they are still being read.
void matMul(const double A[3][3], const double B[3][3], double C[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            C[r][c] = A[r][0] * B[0][c] + A[r][1] * B[1][c] + A[r][2] * B[2][c];
}

// Reads 20 doubles in one run starting at dx, so this check depends on the order and number of the
// fields in fitRec.
bool finiteFit(const fitRec& f)
{
    const double* v = &f.dx[0];
    for (int k = 0; k < 20; ++k)
        if (!std::isfinite(v[k]))
            return false;
    return true;
}

// Resamples the reference through the fit, combines the masks and evaluates the scaled criterion.
int evaluate(const rOper* op, const fitRec& fit, const unsigned char* test, const unsigned char* reference,
             const double* coefficients, const unsigned char* testMask, const unsigned char* referenceMask,
             unsigned char* resampledMask, unsigned char* resampled, float* const* g, double* beta, double* chi,
             int nx, int ny, int nz)
{
    // Both resampled buffers are overwritten for every candidate, whether it is accepted or not.
    // The mask has to be resampled afresh each time, because the combination below replaces it
    // with the joint mask.
    if (invTransform(&fit, reference, coefficients, resampled, referenceMask, resampledMask, nx, ny, nz,
                     op->interpolation, op->pool) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to perform inverse transformation"));
        return 1;
    }
    combineMasks(testMask, resampledMask, op->maskCombination, nx, ny, nz);
    if (rotationLayout(*op))
        computeRotChisq(beta, test, resampledMask, resampled, g[0], g[1], g[2], chi, nx, ny, nz, fit.origin[0],
                        fit.origin[1], fit.origin[2], op->pool);
    else
        computeSkewChisq(beta, test, resampledMask, resampled, g[0], g[1], g[2], chi, nx, ny, nz, fit.origin[0],
                         fit.origin[1], fit.origin[2], op->pool);
    *chi = *chi * std::exp(2.0 * fit.gam) / absDeterminant(fit.a);
    return 0;
}

} // namespace

// Each pass of the loop lifts a copy of the fit by one level, from level down to 1, so the host
// sees full-resolution values and the fit being optimised stays as it is. At level 0 the copy is
// shown unchanged.
void upscaleFitParamsAndUpdateDocTRFValues(const fitRec* fit, int level, const FitDisplay& display)
{
    if (!display.host)
        return;
    fitRec full = *fit;
    for (int l = level; l > 0; --l)
        upscaleFit(&full, display.nx, display.ny, display.nz, l, display.zSqueeze);
    display.host->showFit(full);
}

// Tries one step from the current fit. On entry criterion and beta must belong to that fit; on
// success they still do, since a rejected candidate changes only lambda. A positive criterion on
// return asks for another step, a negative one reports that the steps or the gains have become too
// small. The return value 1 is kept for failures.
int marquardt(const rOper* op, fitRec* fit, double* criterion, double* lambda, const unsigned char* test,
              const unsigned char* reference, const double* coefficients, const unsigned char* testMask,
              const unsigned char* referenceMask, unsigned char* resampledMask, unsigned char* resampled,
              float* const* gradient, const int* freeParameters, const double (*H)[13], double* beta,
              double firstLambda, double lambdaScale, double epsilon, double minGain, int nx, int ny, int nz)
{
    const bool rot = rotationLayout(*op);
    // Slots 0 to 2 are the shift. The rotation layout continues with phi, tht, psi, lbd and gam in
    // 3 to 7; the other layout has the nine matrix entries row by row in 3 to 11 and gam in 12.
    const int gainSlot = rot ? 7 : 12;
    const double chi0 = *criterion;
    const double lam = *lambda;
    double M[13 * 13], V[13 * 13], w[13], delta[13];
    for (int p = 0; p < 13; ++p)
        for (int q = 0; q < 13; ++q)
            M[p * 13 + q] = freeParameters[p] && freeParameters[q] ? H[p][q] : 0.0;
    // Damping enlarges the diagonal only. With a single free parameter, H = 4 and beta = 2, lambda
    // 0 gives a step of 0.5 and lambda 1 a step of 2 / 8 = 0.25. H itself is left alone, as later
    // steps use it again.
    for (int p = 0; p < 13; ++p)
        if (freeParameters[p])
            M[p * 13 + p] = (1.0 + lam) * H[p][p];
    if (reg_svdcmp(M, 13, 13, w, V) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to perform svdcmp in marquardt"));
        return 1;
    }
    double wmax = 0.0;
    for (double x : w)
        wmax = std::fmax(wmax, x);
    // Fixed parameters leave zero rows and columns, so the matrix is often singular. Directions
    // with a relatively tiny singular value are removed, as dividing by it would produce a huge
    // step: with epsilon 1e-6 and wmax 1000, those below 0.001 go.
    for (int k = 0; k < 13; ++k)
        if (w[k] < epsilon * wmax) {
            w[k] = 0.0;
            for (int r = 0; r < 13; ++r)
                M[r * 13 + k] = V[r * 13 + k] = 0.0;
        }
    for (int p = 0; p < 13; ++p)
        if (!freeParameters[p])
            for (int c = 0; c < 13; ++c)
                V[p * 13 + c] = 0.0;
    if (reg_svbksb(M, w, V, 13, 13, beta, delta) != 0) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to perform svbksb in marquardt"));
        return 1;
    }
    // Relative size of the step.
    auto valueOf = [&](int p) -> double {
        if (p < 3)
            return fit->dx[p];
        if (p == gainSlot)
            return fit->gam;
        if (rot) {
            const double v[4] = {fit->phi, fit->tht, fit->psi, fit->lbd};
            return p <= 6 ? v[p - 3] : 0.0;
        }
        return fit->a[(p - 3) / 3][(p - 3) % 3];
    };
    // Sums the squared step relative to each value. Near a value of zero that ratio would blow up,
    // so the step is compared with beta / H, the undamped step of that parameter alone; if beta is
    // tiny as well, the parameter adds nothing.
    double sum = 0.0;
    int nFree = 0;
    for (int p = 0; p < 13; ++p) {
        if (!freeParameters[p])
            continue;
        ++nFree;
        const double v = valueOf(p);
        if (v * v > epsilon)
            sum += delta[p] * delta[p] / (v * v);
        else if (beta[p] * beta[p] > epsilon)
            sum += delta[p] * delta[p] * H[p][p] * H[p][p] / (beta[p] * beta[p]);
    }
    // Six free parameters that each move by 0.1 % of their value give 6e-6 / 36, about 1.7e-7,
    // which counts as converged for an epsilon of 1e-6.
    const bool converged = nFree == 0 || sum / (double(nFree) * double(nFree)) <= epsilon;
    // With lambda 0 the step is tried even if it is tiny, which the closing call in optimize
    // relies on.
    if (converged && lam != 0.0) {
        *criterion = -chi0;
        return 0;
    }
    for (int p = 0; p < 13; ++p)
        if (!freeParameters[p])
            delta[p] = 0.0;
    // Candidate fit.
    fitRec cand = *fit;
    if (!rot) {
        double D[3][3], A[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                D[r][c] = (r == c ? 1.0 : 0.0) + delta[3 + 3 * r + c];
        // The step multiplies the old matrix from the right, so a delta of 0.01 in slot 3 alone
        // scales the first column by 1.01. The product mixes entries, hence fixed ones are taken
        // from the old matrix again.
        matMul(fit->a, D, A);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                cand.a[r][c] = freeParameters[3 + 3 * r + c] ? A[r][c] : fit->a[r][c];
        if (freeParameters[12])
            cand.gam = fit->gam + delta[12];
    } else {
        double R0[3][3], R1[3][3], C[3][3];
        rotationOf(fit->phi, fit->tht, fit->psi, R0);
        rotationOf(delta[3], delta[4], delta[5], R1);
        matMul(R0, R1, C);
        // The angles are read back from the product of both rotations. The order matters: phi and
        // psi divide by the cosine of the new tht. Where rounding pushes an asin argument beyond
        // 1, the result is NaN and the finite check below rejects the candidate.
        if (freeParameters[4])
            cand.tht = std::asin(C[0][2]);
        if (freeParameters[3])
            cand.phi = std::asin(-C[1][2] / std::cos(cand.tht));
        if (freeParameters[5])
            cand.psi = std::asin(-C[0][1] / std::cos(cand.tht));
        if (freeParameters[6])
            cand.lbd = fit->lbd + delta[6];
        if (freeParameters[7])
            cand.gam = fit->gam + delta[7];
        eulerRotation(&cand);
        // lbd is the logarithm of the scale, so the scale stays positive for any step: lbd = 0.1
        // gives about 1.105.
        const double s = std::exp(cand.lbd);
        for (auto& row : cand.a)
            for (double& x : row)
                x *= s;
    }
    // The shift step goes through the candidate matrix, including its scale, so this has to follow
    // the matrix update.
    for (int r = 0; r < 3; ++r)
        cand.dx[r] = fit->dx[r] + cand.a[r][0] * delta[0] + cand.a[r][1] * delta[1] + cand.a[r][2] * delta[2];
    // A candidate without finite values is rejected unevaluated.
    double betaNew[13];
    double chiNew = 0.0;
    bool better = false;
    if (finiteFit(cand)) {
        if (evaluate(op, cand, test, reference, coefficients, testMask, referenceMask, resampledMask, resampled,
                     gradient, betaNew, &chiNew, nx, ny, nz) != 0)
            return 1;
        // A NaN criterion compares false here and is rejected too.
        better = chi0 > chiNew;
    }
    // Success relaxes the damping. The negative sign marks a gain below the fraction minGain: with
    // chi0 = 100 and minGain = 0.01, a new value of 99.5 is accepted but ends the loop, while 98
    // continues it.
    if (better) {
        *lambda = lam / lambdaScale;
        *fit = cand;
        std::memcpy(beta, betaNew, sizeof betaNew);
        *criterion = chiNew > (1.0 - minGain) * chi0 ? -chiNew : chiNew;
        return 0;
    }
    // Rejections starting from lambda 0 with firstLambda 1 and lambdaScale 4 give 1, 4, 16 and so
    // on. The steps shrink accordingly until the convergence test ends the loop.
    if (firstLambda > lam)
        *lambda = firstLambda;
    else if (lam < kLambdaCeiling)
        *lambda = lam * lambdaScale;
    *criterion = chi0;
    return 0;
}

int optimize(fitRec* fit, rOper* op, const int* freeParameters, const unsigned char* test,
             const unsigned char* reference, const unsigned char* testMask, const unsigned char* referenceMask,
             unsigned char* resampled, unsigned char* resampledMask, double* lambda, double firstLambda,
             double lambdaScale, double epsilon, double minGain, int nx, int ny, int nz,
             ProgressDialogHandle* progress, int level, int levels, int lastLevel, const FitDisplay& display)
{
    // The pointers start as null because fail hands them to freeTmp even when only some have been
    // allocated.
    float* g[3] = {nullptr, nullptr, nullptr};
    double* coefficients = nullptr;
    auto fail = [&](const char* message) {
        freeTmp(g, coefficients);
        if (message)
            showWarningMessageBox(QString::fromLatin1(message));
        return 1;
    };
    static const char* const gradientMessages[3] = {"ERROR - Not enough memory for x gradient coefficients",
                                                    "ERROR - Not enough memory for y gradient coefficients",
                                                    "ERROR - Not enough memory for z gradient coefficients"};
    for (int k = 0; k < 3; ++k)
        if (!(g[k] = allocVolF(nx, ny, nz)))
            return fail(gradientMessages[k]);
    // The gradients come from the test volume, which stays still while the reference is resampled,
    // so they need computing only once per level.
    if (spatialGradient(g, test, nx, ny, nz, op->interpolation, op->pool) != 0)
        return fail("ERROR - Unable to perform spatial gradient computation");
    if (!(coefficients = allocVolD(nx, ny, nz)))
        return fail("ERROR - Not enough memory for B-spline coefficients");
    const long n = long(nx) * ny * nz;
    for (long i = 0; i < n; ++i)
        coefficients[i] = reference[i];
    const int degree = op->interpolation == 1 ? 1 : 3;
    if (directBsplineMirror(coefficients, coefficients, nx, ny, nz, degree, op->pool) != 0)
        return fail(degree == 1 ? "ERROR - B(1) spline computation failed" : "ERROR - B(3) spline computation failed");
    const bool rot = rotationLayout(*op);
    // In this layout the matrix follows from the angles and lbd; whatever the caller left in it is
    // overwritten.
    if (rot) {
        eulerRotation(fit);
        const double s = std::exp(fit->lbd);
        for (auto& row : fit->a)
            for (double& x : row)
                x *= s;
    }
    if (invTransform(fit, reference, coefficients, resampled, referenceMask, resampledMask, nx, ny, nz,
                     op->interpolation, op->pool) != 0)
        return fail("ERROR - Unable to perform inverse transformation");
    // Stored in op because each later evaluation reads the rule from there; start and candidate
    // criteria are comparable only under the same rule.
    op->maskCombination = (op->andMasksAtLastLevel == 1 && level == lastLevel - 1) ? 2 : 0;
    combineMasks(testMask, resampledMask, op->maskCombination, nx, ny, nz);
    double H[13][13], beta[13], chi = 0.0;
    const double* o = fit->origin;
    if (rot) {
        computeRotHessian(H, test, g[0], g[1], g[2], resampledMask, nx, ny, nz, o[0], o[1], o[2], op->pool);
        computeRotChisq(beta, test, resampledMask, resampled, g[0], g[1], g[2], &chi, nx, ny, nz, o[0], o[1], o[2],
                        op->pool);
    } else {
        computeSkewHessian(H, test, g[0], g[1], g[2], resampledMask, nx, ny, nz, o[0], o[1], o[2], op->pool);
        computeSkewChisq(beta, test, resampledMask, resampled, g[0], g[1], g[2], &chi, nx, ny, nz, o[0], o[1], o[2],
                         op->pool);
    }
    // The same scaling as in evaluate, since the first candidate is compared directly with this
    // value.
    chi = chi * std::exp(2.0 * fit->gam) / absDeterminant(fit->a);
    const float span = float(levels - lastLevel + 1);
    // Each level gets an equal share of the range from 15 up. With levels = 4 and lastLevel = 1,
    // level 3 runs from 15 to 36 and level 2 starts at 36; level 0 would end at 100 and is held at
    // 99.
    const int endValue = int((float(levels - level) / span) * 85.0f) + 15;
    int running = int((float(levels - level - 1) / span) * 85.0f) + 15;
    const int raise = level == levels - 1 ? 2 : (level == levels - 2 ? 5 : 8);
    int iteration = 0;
    do {
        upscaleFitParamsAndUpdateDocTRFValues(fit, level, display);
        if (progress) {
            ++iteration;
            running += raise;
            progress->setLabelText(
                QStringLiteral(" Multi-Scale %1 Alignment (level: %2, loop: %3)...")
                    .arg(op->fmrToVmr ? QStringLiteral("FMR -> VMR") : QStringLiteral("VMR -> VMR"))
                    .arg(level)
                    .arg(iteration));
            progress->setValue(std::min(std::min(running, endValue), 99));
            feedbackSink().processEvents();
            // A cancel counts as success, and fit keeps the last accepted step.
            if (progress->wasCanceled()) {
                freeTmp(g, coefficients);
                return 0;
            }
        }
        if (marquardt(op, fit, &chi, lambda, test, reference, coefficients, testMask, referenceMask, resampledMask,
                      resampled, g, freeParameters, H, beta, firstLambda, lambdaScale, epsilon, minGain, nx, ny,
                      nz) != 0)
            return fail("ERROR - Optimization aborted");
    } while (chi > 0.0);
    // The sign has done its work as stop signal and must go, because the closing step compares its
    // candidate with this value. Lambda 0 makes that step undamped, and it is kept only if it
    // lowers the criterion.
    chi = std::fabs(chi);
    *lambda = 0.0;
    if (marquardt(op, fit, &chi, lambda, test, reference, coefficients, testMask, referenceMask, resampledMask,
                  resampled, g, freeParameters, H, beta, firstLambda, lambdaScale, epsilon, minGain, nx, ny, nz) != 0)
        return fail("ERROR - Optimization aborted");
    freeTmp(g, coefficients);
    return 0;
}
