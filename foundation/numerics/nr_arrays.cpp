/*
 * Allocates and frees arrays whose handles are shifted by their lower bounds, so that the caller's
 * own index range works directly. The typed functions at the end forward to templates for vectors,
 * matrices and tensors, which size their blocks with rangeCount and mulCount and get them from
 * allocBlock. An invalid size travels through these as -1 and ends as a null block, so it takes
 * the same path as exhausted memory: blocks already obtained are released, nrerror reports, and
 * the caller gets nullptr. Freeing undoes the shift, so it needs the lower bounds used for
 * allocation.
 */
#include "foundation/numerics/nr_arrays.h"

#include "foundation/feedback.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace nr {

namespace {

// Element count of the range lo..hi; -1 when the range is reversed by more
// than one (an empty range lo..lo-1 gives 0).
std::int64_t rangeCount(int lo, int hi)
{
    // Computed in 64 bits because hi - lo can exceed the int range. 1..5 gives 5, 1..0 gives 0 and
    // 5..1 gives -1.
    const std::int64_t n = std::int64_t(hi) - std::int64_t(lo) + 1;
    return n < 0 ? -1 : n;
}

// One heap block of n elements of T (at least one, so an empty range still
// yields a valid handle); nullptr when n is invalid, overflows or malloc fails.
template <typename T>
T* allocBlock(std::int64_t n)
{
    if (n < 0)
        return nullptr;
    const std::uint64_t count = n == 0 ? 1 : std::uint64_t(n);
    // Guards the byte count: a product that wrapped around would yield a block far smaller than
    // the caller indexes.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return nullptr;
    return static_cast<T*>(std::malloc(std::size_t(count) * sizeof(T)));
}

// Product of two non-negative counts, -1 on overflow or a negative factor.
std::int64_t mulCount(std::int64_t a, std::int64_t b)
{
    if (a < 0 || b < 0)
        return -1;
    // Dividing the limit by a tests for overflow without performing the multiplication that might
    // overflow.
    if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a)
        return -1;
    return a * b;
}

template <typename T>
T* allocVector(int nl, int nh, const char* failText)
{
    T* v = allocBlock<T>(rangeCount(nl, nh));
    if (!v) {
        nrerror(failText);
        return nullptr;
    }
    // With nl = 1 the handle lies one element before the block, so v[1] is its first element.
    return v - nl;
}

// Adding nl restores the address malloc returned; a different nl than at allocation would pass
// free a foreign pointer.
template <typename T>
void freeVector(T* v, int nl)
{
    if (v)
        std::free(v + nl);
}

// Uses two blocks, one for the row pointers and one for all elements. matrix, dmatrix and imatrix
// share it, so its messages say matrix() for each of them.
template <typename T>
T** allocMatrix(int nrl, int nrh, int ncl, int nch)
{
    const std::int64_t nrow = rangeCount(nrl, nrh);
    const std::int64_t ncol = rangeCount(ncl, nch);
    T** m = allocBlock<T*>(nrow);
    if (!m) {
        nrerror("allocation failure 1 in matrix()");
        return nullptr;
    }
    T* data = allocBlock<T>(mulCount(nrow, ncol));
    if (!data) {
        std::free(m);
        nrerror("allocation failure 2 in matrix()");
        return nullptr;
    }
    m -= nrl;
    // Valid even for an empty row range, since allocBlock provides at least one slot; freeMatrix
    // relies on this entry. For matrix(1, 2, 1, 3), m[1] is data - 1 and m[2] is data + 2, so
    // m[2][1] is data[3].
    m[nrl] = data - ncl;
    for (int i = nrl + 1; i <= nrh; ++i)
        m[i] = m[i - 1] + ncol;
    return m;
}

template <typename T>
void freeMatrix(T** m, int nrl, int ncl)
{
    if (!m)
        return;
    // The data block is found through the first row pointer, so that entry must still be the one
    // set at allocation. A caller that exchanges rows by swapping pointers has to restore it
    // first.
    std::free(m[nrl] + ncl);
    std::free(m + nrl);
}

// Builds three levels: one pointer per first index, one per pair of first and second index, and
// the elements in a single block. failText holds the message for each level in that order.
template <typename T>
T*** allocTensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh, const char* const failText[3])
{
    const std::int64_t nrow = rangeCount(nrl, nrh);
    const std::int64_t ncol = rangeCount(ncl, nch);
    const std::int64_t ndep = rangeCount(ndl, ndh);
    T*** t = allocBlock<T**>(nrow);
    if (!t) {
        nrerror(failText[0]);
        return nullptr;
    }
    T** planes = allocBlock<T*>(mulCount(nrow, ncol));
    if (!planes) {
        std::free(t);
        nrerror(failText[1]);
        return nullptr;
    }
    // A -1 from the inner product passes through the outer one, so overflow at either step makes
    // the allocation fail.
    T* data = allocBlock<T>(mulCount(mulCount(nrow, ncol), ndep));
    if (!data) {
        std::free(planes);
        std::free(t);
        nrerror(failText[2]);
        return nullptr;
    }
    t -= nrl;
    t[nrl] = planes - ncl;
    t[nrl][ncl] = data - ndl;
    for (int j = ncl + 1; j <= nch; ++j)
        t[nrl][j] = t[nrl][j - 1] + ndep;
    for (int i = nrl + 1; i <= nrh; ++i) {
        t[i] = t[i - 1] + ncol;
        // Each first index starts ncol * ndep elements after the one before. In f3tensor(1, 2, 1,
        // 2, 1, 4), t[2][1][1] is element 8 of the block.
        t[i][ncl] = t[i - 1][ncl] + ncol * ndep;
        for (int j = ncl + 1; j <= nch; ++j)
            t[i][j] = t[i][j - 1] + ndep;
    }
    return t;
}

template <typename T>
void freeTensor(T*** t, int nrl, int ncl, int ndl)
{
    if (!t)
        return;
    // The data address is read through the row pointers and theirs through t, so the blocks must
    // be released from the innermost outwards.
    std::free(t[nrl][ncl] + ndl);
    std::free(t[nrl] + ncl);
    std::free(t + nrl);
}

}  // namespace

void nrerror(const QString& error_text)
{
    // Kept in a variable so that the bytes outlive the fprintf call that reads them.
    const QByteArray local = error_text.toLocal8Bit();
    std::fprintf(stderr, "Calvendra run-time error...\n%s\n...operation aborted...\n", local.constData());
    showCriticalErrorMessageBox(QStringLiteral("Calvendra run-time error...\n%1\n...operation aborted...\n")
                                    .arg(error_text));
}

void nrerror(const char* error_text)
{
    // A null text is reported as an empty message.
    nrerror(QString::fromLatin1(error_text ? error_text : ""));
}

float* vector(int nl, int nh) { return allocVector<float>(nl, nh, "allocation failure in vector()"); }
int* ivector(int nl, int nh) { return allocVector<int>(nl, nh, "allocation failure in ivector()"); }
std::uint32_t* lvector(int nl, int nh)
{
    return allocVector<std::uint32_t>(nl, nh, "allocation failure in lvector()");
}
unsigned char* cvector(int nl, int nh)
{
    return allocVector<unsigned char>(nl, nh, "allocation failure in cvector()");
}
double* dvector(int nl, int nh) { return allocVector<double>(nl, nh, "allocation failure in dvector()"); }

float** matrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<float>(nrl, nrh, ncl, nch); }
double** dmatrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<double>(nrl, nrh, ncl, nch); }
int** imatrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<int>(nrl, nrh, ncl, nch); }

float*** f3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh)
{
    static const char* const texts[3] = {"allocation failure 1 in f3tensor()", "allocation failure 2 in f3tensor()",
                                         "allocation failure 3 in f3tensor()"};
    return allocTensor<float>(nrl, nrh, ncl, nch, ndl, ndh, texts);
}

unsigned char*** c3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh)
{
    static const char* const texts[3] = {"allocation failure 1 in c3tensor()", "allocation failure 2 in c3tensor()",
                                         "allocation failure 3 in c3tensor()"};
    return allocTensor<unsigned char>(nrl, nrh, ncl, nch, ndl, ndh, texts);
}

float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch)
{
    const std::int64_t ncol = rangeCount(ncl, nch);
    float** m = allocBlock<float*>(rangeCount(nrl, nrh));
    // Either failure ends here: free accepts a null m, and a valid m is not shifted yet, so it can
    // be freed as it stands.
    if (!m || ncol < 0) {
        std::free(m);
        nrerror("allocation failure in convert_matrix()");
        return nullptr;
    }
    // The view only points into a, which must outlive it. For ranges 1..2 and 1..3, m[2] is a + 3
    // - 1, so m[2][1] is a[3].
    m -= nrl;
    for (int i = 0, j = nrl; j <= nrh; ++i, ++j)
        m[j] = a + std::int64_t(i) * ncol - ncl;
    return m;
}

float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int /*oldch*/, int newrl, int newcl)
{
    float** m = allocBlock<float*>(rangeCount(oldrl, oldrh));
    if (!m) {
        nrerror("allocation failure in submatrix()");
        return nullptr;
    }
    m -= newrl;
    // Shifts each row so that m[j][newcl] is a[i][oldcl]: with oldcl = 4 and newcl = 1 the offset
    // is 3. Elements are shared, so writing through the view changes a.
    const int coff = oldcl - newcl;
    for (int i = oldrl, j = newrl; i <= oldrh; ++i, ++j)
        m[j] = a[i] + coff;
    return m;
}

// The unnamed upper bounds are ignored here and in the frees below; only the lower bounds have to
// match the allocation.
void free_vector(float* v, int nl, int) { freeVector(v, nl); }
void free_ivector(int* v, int nl, int) { freeVector(v, nl); }
void free_lvector(std::uint32_t* v, int nl, int) { freeVector(v, nl); }
void free_cvector(unsigned char* v, int nl, int) { freeVector(v, nl); }
void free_dvector(double* v, int nl, int) { freeVector(v, nl); }

void free_matrix(float** m, int nrl, int, int ncl, int) { freeMatrix(m, nrl, ncl); }
void free_dmatrix(double** m, int nrl, int, int ncl, int) { freeMatrix(m, nrl, ncl); }
void free_imatrix(int** m, int nrl, int, int ncl, int) { freeMatrix(m, nrl, ncl); }

void free_f3tensor(float*** t, int nrl, int, int ncl, int, int ndl, int) { freeTensor(t, nrl, ncl, ndl); }
void free_c3tensor(unsigned char*** t, int nrl, int, int ncl, int, int ndl, int) { freeTensor(t, nrl, ncl, ndl); }

void free_convert_matrix(float** b, int nrl, int, int, int)
{
    if (b)
        std::free(b + nrl);
}

// nrl is the newrl given to submatrix, not the row where the view starts in the source matrix.
void free_submatrix(float** b, int nrl, int, int, int)
{
    if (b)
        std::free(b + nrl);
}

}  // namespace nr
