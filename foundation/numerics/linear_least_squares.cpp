/*
 * Each basis callback fills one row afunc[1..ma], and svdfit stacks these rows into the weighted
 * system that it solves through svdcmp and svbksb. It calls the callback twice per sample, once to
 * build the system and once for chi-square, so whatever the callback reads must stay the same
 * during a fit: the grid globals, DesignMatrix or the matrix the hook returns. The
 * multidimensional and design-matrix callbacks decode the abscissa as a 1-based index.
 * reallocateDesignMatrix owns the storage it puts behind DesignMatrix.
 */
#include "foundation/numerics/linear_least_squares.h"

#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/nr_arrays.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace nr {

namespace {

DocumentDesignMatrixHook s_designMatrixHook = nullptr;

// Legendre values P_0..P_(count-1) at t into a 1-based scratch buffer that
// grows only when the degree does.
class LegendreValues
{
public:
    void compute(float t, int count)
    {
        // Slot 0 stays unused, so count values need count + 1 elements.
        if (int(m_values.size()) < count + 1)
            m_values.resize(std::size_t(count) + 1);
        fleg(t, m_values.data(), count);
    }
    float operator[](int i) const { return m_values[std::size_t(i)]; }

private:
    std::vector<float> m_values;
};

void copyRow(float** matrix, float x, float afunc[], int ma)
{
    if (!matrix) {  // no matrix installed: a zero row rather than a crash
        for (int j = 1; j <= ma; ++j)
            afunc[j] = 0.0f;
        return;
    }
    // x is a 1-based row number, so 3.0 reads matrix[2]; it must lie between 1 and the number of
    // rows. A float holds every whole number exactly only up to 2^24.
    const float* row = matrix[int(x) - 1];
    for (int j = 1; j <= ma; ++j)
        afunc[j] = row[j - 1];
}

void copyDocumentRow(DocumentDesignMatrix which, float x, float afunc[], int ma)
{
    copyRow(s_designMatrixHook ? s_designMatrixHook(which) : nullptr, x, afunc, ma);
}

}  // namespace

DocumentDesignMatrixHook setDocumentDesignMatrixHook(DocumentDesignMatrixHook hook)
{
    const DocumentDesignMatrixHook previous = s_designMatrixHook;
    s_designMatrixHook = hook;
    return previous;
}

void resetDocumentDesignMatrixHook() { s_designMatrixHook = nullptr; }

bool svdfit(float x[], float y[], float sig[], int ndata, float a[], int ma, float** u, float** v, float w[],
            float* chisq, BasisFunction funcs)
{
    float* b = vector(1, ndata);
    float* afunc = vector(1, ma);
    // Also serves the case where just one of the two allocations worked, because the frees ignore
    // null.
    const auto freeAll = [&] {
        free_vector(afunc, 1, ma);
        free_vector(b, 1, ndata);
    };
    if (!b || !afunc) {
        freeAll();
        return false;
    }
    for (int i = 1; i <= ndata; ++i) {
        funcs(x[i], afunc, ma);
        // Dividing both the basis row and y[i] by sig[i] turns the weighted fit into an ordinary
        // one; sig[i] must not be 0.
        const float tmp = 1.0f / sig[i];
        for (int j = 1; j <= ma; ++j)
            u[i][j] = afunc[j] * tmp;
        b[i] = y[i] * tmp;
    }
    if (!svdcmp(u, ndata, ma, w, v)) {
        freeAll();
        return false;
    }
    float wmax = 0.0f;
    for (int j = 1; j <= ma; ++j)
        if (w[j] > wmax)
            wmax = w[j];
    // Tiny singular values belong to combinations of basis functions that the data hardly
    // determine. Set to 0, they are left out by svbksb instead of inflating the coefficients. With
    // wmax = 200 the cut lies at 0.002.
    const float thresh = float(1.0e-5 * double(wmax));
    for (int j = 1; j <= ma; ++j)
        if (w[j] < thresh)
            w[j] = 0.0f;
    if (!svbksb(u, w, v, ndata, ma, b, a)) {
        freeAll();
        return false;
    }
    *chisq = 0.0f;
    // svdcmp has overwritten u, so the basis row is evaluated again for each residual.
    for (int i = 1; i <= ndata; ++i) {
        funcs(x[i], afunc, ma);
        float sum = 0.0f;
        for (int j = 1; j <= ma; ++j)
            sum += a[j] * afunc[j];
        const float r = (y[i] - sum) / sig[i];
        *chisq += r * r;
    }
    freeAll();
    return true;
}

void fpoly(float x, float p[], int np)
{
    if (np < 1)
        return;
    p[1] = 1.0f;
    for (int j = 2; j <= np; ++j)
        p[j] = p[j - 1] * x;
}

void fleg(float x, float pl[], int nl)
{
    if (nl < 1)
        return;
    pl[1] = 1.0f;
    if (nl < 2)
        return;
    pl[2] = x;
    // pl[j] holds P_(j-1), hence the shifted factors: at x = 0.5, pl[3] = (3 * 0.5 * 0.5 - 1 * 1)
    // / 2 = -0.125.
    for (int j = 3; j <= nl; ++j)
        pl[j] = (float(2 * j - 3) * x * pl[j - 1] - float(j - 2) * pl[j - 2]) / float(j - 1);
}

void fleg2D(float x, float afunc[], int ma)
{
    thread_local LegendreValues px, py;
    const int nb = g_nbsfns_dim;
    const int idx = int(x) - 1;
    // x = 300 gives idx 299, hence column 43 and row 1. Both coordinates are then scaled from
    // 0..255 to -1..127/128.
    const int c = idx % 256;
    const int r = idx / 256;
    px.compute((float(c) - 128.0f) / 128.0f, nb + 1);
    py.compute((float(r) - 128.0f) / 128.0f, nb + 1);
    int k = 1;
    // The degree i + j - 2 stays within nb and the y factor runs fastest: nb = 2 gives 1, y,
    // P2(y), x, x y, P2(x). Entries of afunc past the last product are not written.
    for (int i = 1; i <= nb + 1; ++i)
        for (int j = 1; j <= nb + 2 - i && k <= ma; ++j)
            afunc[k++] = px[i] * py[j];
}

void fleg3D(float x, float afunc[], int ma)
{
    thread_local LegendreValues px, py, pz;
    const int nb = g_nbsfns_dim;
    const std::int64_t d = g_dim;
    const std::int64_t idx = std::int64_t(x) - 1;
    const std::int64_t z = idx / (d * d);
    const std::int64_t rem = idx % (d * d);
    const std::int64_t y = rem / d;
    const std::int64_t xc = rem % d;
    const float half = float(g_dim) / 2.0f;
    const float halfZ = float(g_dim_z) / 2.0f;
    px.compute((float(xc) - half) / half, nb + 1);
    py.compute((float(y) - half) / half, nb + 1);
    pz.compute((float(z) - halfZ) / halfZ, nb + 1);
    int k = 1;
    // The degree i + j + l - 3 ends at nb - 1, so nb = 2 gives the four functions 1, z, y, x.
    for (int i = 1; i <= nb + 1; ++i)
        for (int j = 1; j <= nb + 2 - i; ++j)
            for (int l = 1; l <= nb + 2 - i - j && k <= ma; ++l)
                afunc[k++] = px[i] * py[j] * pz[l];
}

void design_matrix(float x, float afunc[], int ma) { copyRow(DesignMatrix, x, afunc, ma); }
void design_matrix_f(float x, float afunc[], int ma) { copyDocumentRow(DocumentDesignMatrix::F, x, afunc, ma); }
void design_matrix_r(float x, float afunc[], int ma) { copyDocumentRow(DocumentDesignMatrix::R, x, afunc, ma); }
void design_matrix_r1(float x, float afunc[], int ma) { copyDocumentRow(DocumentDesignMatrix::R1, x, afunc, ma); }
void design_matrix_r2(float x, float afunc[], int ma) { copyDocumentRow(DocumentDesignMatrix::R2, x, afunc, ma); }
void design_matrix_2(float x, float afunc[], int ma)
{
    copyDocumentRow(DocumentDesignMatrix::Second, x, afunc, ma);
}

void fgauss(float x, float a[], float* y, float dyda[], int na)
{
    *y = 0.0f;
    for (int i = 1; i + 2 <= na; i += 3) {  // whole groups only
        const float arg = (x - a[i + 1]) / a[i + 2];
        const float ex = std::exp(-arg * arg);
        // Common factor of the derivatives by E and G. For B = 2, E = 0, G = 1 and x = 1, ex is
        // 0.368, y 0.736 and both derivatives 1.472. G must not be 0.
        const float fac = a[i] * ex * 2.0f * arg;
        *y += a[i] * ex;
        dyda[i] = ex;
        dyda[i + 1] = fac / a[i + 2];
        dyda[i + 2] = dyda[i + 1] * arg;
    }
}

namespace {
std::vector<float> g_designValues;
std::vector<float*> g_designRows;
}  // namespace

void reallocateDesignMatrix(int rows, int cols)
{
    rows = rows > 0 && cols > 0 ? rows : 0;
    cols = rows > 0 ? cols : 0;
    // Swapping with a temporary releases the old block even when the new one is smaller. Row
    // pointers taken from the earlier matrix are invalid from here on.
    std::vector<float>(size_t(rows) * size_t(cols), 0.0f).swap(g_designValues);
    g_designRows.assign(size_t(rows), nullptr);
    for (int r = 0; r < rows; ++r)
        g_designRows[size_t(r)] = g_designValues.data() + size_t(r) * size_t(cols);
    DesignMatrix = rows > 0 ? g_designRows.data() : nullptr;
    NPT_STAT = rows;
    NPRAED_STAT = cols;
}

}  // namespace nr
