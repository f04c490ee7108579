// Index ranges, contiguity and allocation failures of the 1-based arrays.

#include "foundation/numerics/nr_arrays.h"

#include "foundation/recording_feedback.h"

#include <gtest/gtest.h>

namespace {

// Checks index ranges, memory layout and failure reporting of the nr allocators by comparing
// element addresses and reading values back through the returned handles. Blocks are requested
// with inclusive lower and upper bounds, and each handle that is kept goes back to its matching
// free function with the same bounds. The view test builds two alias handles over one matrix and
// releases them before their owner. The last two tests put a RecordingFeedback in place before
// allocating, so the reports of impossible and empty ranges can be inspected.
TEST(NrArrays, VectorsAddressTheirLowerBoundAsFirstElement)
{
    struct Range { int nl, nh; };
    // One-based, zero-based, negative lower bound and a single element.
    for (const Range r : {Range{1, 7}, Range{0, 6}, Range{-3, 3}, Range{5, 5}}) {
        SCOPED_TRACE(testing::Message() << r.nl << ".." << r.nh);
        float* v = nr::vector(r.nl, r.nh);
        double* d = nr::dvector(r.nl, r.nh);
        int* iv = nr::ivector(r.nl, r.nh);
        std::uint32_t* lv = nr::lvector(r.nl, r.nh);
        unsigned char* cv = nr::cvector(r.nl, r.nh);
        ASSERT_TRUE(v && d && iv && lv && cv);
        for (int i = r.nl; i <= r.nh; ++i) {
            v[i] = float(i);
            d[i] = i;
            iv[i] = i;
            // The offset keeps values representable in the unsigned element types: the lowest
            // index, -3, stores 7.
            lv[i] = static_cast<std::uint32_t>(i + 10);
            cv[i] = static_cast<unsigned char>(i + 10);
        }
        // Pointer subtraction counts elements, so -3..3 must give 6.
        EXPECT_EQ(&v[r.nh] - &v[r.nl], r.nh - r.nl);
        EXPECT_EQ(v[r.nl], float(r.nl));
        EXPECT_EQ(d[r.nh], double(r.nh));
        EXPECT_EQ(lv[r.nh], std::uint32_t(r.nh + 10));
        static_assert(sizeof(*lv) == 4, "index vectors hold 32-bit elements");
        nr::free_vector(v, r.nl, r.nh);
        nr::free_dvector(d, r.nl, r.nh);
        nr::free_ivector(iv, r.nl, r.nh);
        nr::free_lvector(lv, r.nl, r.nh);
        nr::free_cvector(cv, r.nl, r.nh);
    }
}

TEST(NrArrays, MatrixDataIsOneRowMajorBlock)
{
    const int rows = 5, cols = 3;
    float** m = nr::matrix(1, rows, 1, cols);
    // Same 5 by 3 shape as m, but with rows 0..4 and columns -1..1, so dm[i - 1][j - 2] is the
    // cell that m calls [i][j].
    double** dm = nr::dmatrix(0, rows - 1, -1, cols - 2);
    int** im = nr::imatrix(1, rows, 1, cols);
    ASSERT_TRUE(m && dm && im);
    const float* block = &m[1][1];
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            m[i][j] = float(10 * i + j);
            // Row 3, column 2 lies at offset 2 * 3 + 1 = 7 from the first element; padding between
            // rows would break this.
            EXPECT_EQ(&m[i][j], block + (i - 1) * cols + (j - 1));
            EXPECT_EQ(&im[i][j], &im[1][1] + (i - 1) * cols + (j - 1));
            EXPECT_EQ(&dm[i - 1][j - 2], &dm[0][-1] + (i - 1) * cols + (j - 1));
        }
    // Reads offset 7 through the flat pointer and must find what m[3][2] stored, 10 * 3 + 2.
    EXPECT_EQ(block[(3 - 1) * cols + (2 - 1)], 32.0f);
    nr::free_matrix(m, 1, rows, 1, cols);
    nr::free_dmatrix(dm, 0, rows - 1, -1, cols - 2);
    nr::free_imatrix(im, 1, rows, 1, cols);
}

TEST(NrArrays, TensorDataIsContiguousWithLastIndexFastest)
{
    const int a = 4, b = 3, c = 5;
    float*** t = nr::f3tensor(1, a, 1, b, 1, c);
    unsigned char*** ct = nr::c3tensor(0, a - 1, 0, b - 1, 0, c - 1);
    ASSERT_TRUE(t && ct);
    // First to last element spans 4 * 3 * 5 - 1 = 59 steps.
    EXPECT_EQ(&t[a][b][c] - &t[1][1][1], a * b * c - 1);
    for (int i = 1; i <= a; ++i)
        for (int j = 1; j <= b; ++j)
            for (int k = 1; k <= c; ++k) {
                // For example, t[2][3][4] sits at (1 * 3 + 2) * 5 + 3 = 28.
                EXPECT_EQ(&t[i][j][k], &t[1][1][1] + ((i - 1) * b + (j - 1)) * c + (k - 1));
                EXPECT_EQ(&ct[i - 1][j - 1][k - 1], &ct[0][0][0] + ((i - 1) * b + (j - 1)) * c + (k - 1));
            }
    nr::free_f3tensor(t, 1, a, 1, b, 1, c);
    nr::free_c3tensor(ct, 0, a - 1, 0, b - 1, 0, c - 1);
}

TEST(NrArrays, ViewsShareDataAndFreeOnlyTheirRowPointers)
{
    float** m = nr::matrix(1, 6, 1, 5);
    ASSERT_TRUE(m);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j)
            m[i][j] = float(10 * i + j);

    // Rows 3..5 and columns 2..4 of m, renumbered from 1, so sub[i][j] aliases m[i + 2][j + 1].
    float** sub = nr::submatrix(m, 3, 5, 2, 4, 1, 1);
    ASSERT_TRUE(sub);
    EXPECT_EQ(&sub[1][1], &m[3][2]);
    EXPECT_EQ(&sub[3][3], &m[5][4]);
    // Lands in m[4][3], which held 43 until now.
    sub[2][2] = -1.0f;
    // The bounds are those of the view, not of m; the reads that follow show that m's data
    // outlives it.
    nr::free_submatrix(sub, 1, 3, 1, 3);
    EXPECT_EQ(m[4][3], -1.0f);
    EXPECT_EQ(m[5][4], 54.0f);

    // Lays new row pointers over m's storage from its first element, which works because that
    // storage is contiguous. conv[i][j] is m[i + 1][j + 1], so conv[2][3] reads 34.
    float** conv = nr::convert_matrix(&m[1][1], 0, 5, 0, 4);
    ASSERT_TRUE(conv);
    EXPECT_EQ(&conv[0][0], &m[1][1]);
    EXPECT_EQ(&conv[5][4], &m[6][5]);
    EXPECT_EQ(conv[2][3], 34.0f);
    nr::free_convert_matrix(conv, 0, 5, 0, 4);
    EXPECT_EQ(m[6][5], 65.0f);
    // The owner goes last, since both views pointed into its data.
    nr::free_matrix(m, 1, 6, 1, 5);
}

// An impossible range stands in for an exhausted heap: each block reports its
// own text, returns null and the program goes on.
TEST(NrArrays, FailedAllocationIsReportedAndReturnsNull)
{
    RecordingFeedback rec;
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case { const char* text; bool (*allocate)(); };
    // The position of the impossible range 5..1 selects the numbered message: rows give failure 1,
    // columns or the middle index failure 2, the last tensor index failure 3. The dmatrix case
    // expects the text that names matrix().
    const Case cases[] = {
        {"allocation failure in vector()", [] { return nr::vector(5, 1) == nullptr; }},
        {"allocation failure in dvector()", [] { return nr::dvector(5, 1) == nullptr; }},
        {"allocation failure 1 in matrix()", [] { return nr::matrix(5, 1, 1, 2) == nullptr; }},
        {"allocation failure 2 in matrix()", [] { return nr::dmatrix(1, 2, 5, 1) == nullptr; }},
        {"allocation failure 2 in f3tensor()", [] { return nr::f3tensor(1, 2, 5, 1, 1, 2) == nullptr; }},
        {"allocation failure 3 in f3tensor()", [] { return nr::f3tensor(1, 2, 1, 2, 5, 1) == nullptr; }},
        {"allocation failure 3 in c3tensor()", [] { return nr::c3tensor(1, 2, 1, 2, 5, 1) == nullptr; }},
        {"allocation failure in submatrix()", [] {
             float* none[1] = {nullptr};
             return nr::submatrix(none, 5, 1, 1, 1, 1, 1) == nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops the previous case's message, so the count below belongs to this allocation alone.
        rec.clear();
        EXPECT_TRUE(c.allocate());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Critical);
        EXPECT_EQ(rec.messages[0].text,
                  QStringLiteral("Calvendra run-time error...\n%1\n...operation aborted...\n").arg(c.text));
    }
}

TEST(NrArrays, EmptyRangeGivesAUsableHandle)
{
    RecordingFeedback rec;
    // The range 1..0 holds 1 - 0 - 1 = 0 elements, whereas 5..1 above would hold -3. Zero is
    // accepted without a message and the handle can be freed, but there is no element to access.
    float* v = nr::vector(1, 0);
    float** m = nr::matrix(1, 0, 1, 3);
    EXPECT_NE(v, nullptr);
    EXPECT_NE(m, nullptr);
    nr::free_vector(v, 1, 0);
    nr::free_matrix(m, 1, 0, 1, 3);
    EXPECT_TRUE(rec.messages.empty());
}

}  // namespace
