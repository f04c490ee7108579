#pragma once
// Dense containers of the multivariate code, indexed from 0: a vector of
// `length` elements and a matrix of `rowCount` x `columnCount` elements in one
// row-major block with a table of row pointers. Resizing to another size
// drops the contents; new elements are not initialised.
//
//   NRmatrix<double> m(3, 4);
//   m[2][3] = 1.0;                   // row pointers into one block
//   const double* flat = m.data();   // the whole matrix, row after row

#include <algorithm>
#include <memory>

template <typename T>
class NRvector
{
public:
    NRvector() = default;
    explicit NRvector(int n) { resize(n); }
    NRvector(const NRvector& other) { *this = other; }
    NRvector& operator=(const NRvector& other)
    {
        if (this == &other)
            return *this;
        resize(other.length);
        std::copy(other.elements.get(), other.elements.get() + std::max(length, 0), elements.get());
        return *this;
    }

    void resize(int n)
    {
        if (n == length)
            return;
        elements.reset();
        length = n;
        if (n > 0)
            elements = std::make_unique_for_overwrite<T[]>(n);
    }

    int size() const { return std::max(length, 0); }
    T& operator[](int i) { return elements[i]; }
    const T& operator[](int i) const { return elements[i]; }
    T* data() { return elements.get(); }
    const T* data() const { return elements.get(); }

private:
    int length = 0;
    std::unique_ptr<T[]> elements;
};

template <typename T>
class NRmatrix
{
public:
    NRmatrix() = default;
    NRmatrix(int rows, int cols) { build(rows, cols); }
    NRmatrix(const NRmatrix& other) { *this = other; }
    NRmatrix& operator=(const NRmatrix& other)
    {
        if (this == &other)
            return *this;
        resize(other.rowCount, other.columnCount);
        std::copy(other.block.get(), other.block.get() + elementCount(), block.get());
        return *this;
    }

    void resize(int rows, int cols)
    {
        if (rows == rowCount && cols == columnCount)
            return;
        block.reset();
        table.reset();
        build(rows, cols);
    }

    int nrows() const { return std::max(rowCount, 0); }
    int ncols() const { return std::max(columnCount, 0); }
    T* operator[](int i) { return table[i]; }
    const T* operator[](int i) const { return table[i]; }
    T* data() { return block.get(); }
    const T* data() const { return block.get(); }

private:
    long long elementCount() const { return rowCount > 0 && columnCount > 0 ? 1LL * rowCount * columnCount : 0; }
    void build(int rows, int cols)
    {
        rowCount = rows;
        columnCount = cols;
        if (rows < 1)
            return;
        table = std::make_unique<T*[]>(rows);
        if (elementCount() > 0)
            block = std::make_unique_for_overwrite<T[]>(elementCount());
        for (int i = 0; i < rows; ++i)
            table[i] = block ? block.get() + 1LL * i * cols : nullptr;
    }

    int rowCount = 0;
    int columnCount = 0;
    std::unique_ptr<T[]> block;
    std::unique_ptr<T*[]> table;
};
