// Dense vector and matrix containers: shape, resizing and copies.
#include "multivariate/nr_containers.h"

#include <gtest/gtest.h>

namespace {

// Checks that matrix rows point into one contiguous block, that resizing to the same shape leaves
// the block and its values alone, and that copies own their storage.
TEST(NRmatrix, RowsPointIntoOneRowMajorBlock)
{
    NRmatrix<double> m(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = 10 * i + j;
    EXPECT_EQ(m.nrows(), 3);
    EXPECT_EQ(m.ncols(), 4);
    // Row 1, column 2 lies at index 6 and holds 10 * 1 + 2 = 12; row 2 starts at index 8.
    EXPECT_EQ(m.data()[1 * 4 + 2], 12.0);
    EXPECT_EQ(m[2], m.data() + 8);
}

TEST(NRmatrix, ResizeKeepsTheBlockOnlyForTheSameShape)
{
    NRmatrix<int> m(2, 2);
    m[1][1] = 7;
    const int* block = m.data();
    m.resize(2, 2);
    EXPECT_EQ(m.data(), block);
    EXPECT_EQ(m[1][1], 7);
    // As many cells as before but another shape, so only the dimensions are checked, not the old
    // values.
    m.resize(4, 1);
    EXPECT_EQ(m.nrows(), 4);
    EXPECT_EQ(m.ncols(), 1);
    m.resize(0, 0);
    EXPECT_EQ(m.data(), nullptr);
    m.resize(-3, 5);  // no rows: nothing to index
    EXPECT_EQ(m.nrows(), 0);
}

TEST(NRmatrix, CopiesAreDeep)
{
    NRmatrix<double> a(2, 3);
    std::fill(a.data(), a.data() + 6, 1.5);
    NRmatrix<double> b;
    b = a;
    // Changing the source after the copy would show up in b if both shared storage.
    a[0][0] = -1.0;
    EXPECT_EQ(b.nrows(), 2);
    EXPECT_EQ(b.ncols(), 3);
    EXPECT_EQ(b[0][0], 1.5);
    EXPECT_EQ(b[1][2], 1.5);
    b = b;  // self-assignment keeps the values
    EXPECT_EQ(b[1][2], 1.5);
}

TEST(NRvector, CopiesAndResizes)
{
    NRvector<int> v(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    NRvector<int> w(v);
    v[0] = 9;
    EXPECT_EQ(w.size(), 3);
    EXPECT_EQ(w[0], 1);
    w.resize(0);
    EXPECT_EQ(w.size(), 0);
    EXPECT_EQ(w.data(), nullptr);
}

}  // namespace
