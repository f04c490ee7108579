#pragma once
// A small two-class kernel support vector machine trained by projected
// successive over-relaxation of the dual, the bias folded into the kernel by
// adding 1 to every kernel value. Labels are +1 or -1, items are rows.
//
//   Svmgausskernel kernel(data, labels, 0.2);
//   Svm svm(kernel);
//   for (int i = 0; i < 100; ++i) if (svm.relax(1.0, 1.3) < 0.001) break;
//   const double d = svm.predict(0);   // > 0: the +1 class

#include "multivariate/nr_containers.h"

#include <cstdint>

// 64-bit generator that shuffles the update order.
struct Ran {
    std::uint64_t lcgWord = 0;
    std::uint64_t shiftWord = 0;
    std::uint64_t carryWord = 0;
    explicit Ran(std::uint64_t seed);
    std::uint64_t int64();
    std::uint32_t int32() { return static_cast<std::uint32_t>(int64()); }
};

// Index sort, ascending: order[p] is the item with the p-th smallest value.
struct Indexx {
    int sortCount = 0;
    NRvector<int> order;
    Indexx() = default;
    explicit Indexx(const NRvector<double>& values) { index(values.data(), values.size()); }
    void index(const double* values, int n);
};

class Svmgenkernel
{
public:
    Svmgenkernel(const NRvector<double>& labels, const NRmatrix<double>& data);
    virtual double kernel(const double* xi, const double* xj) = 0;
    virtual ~Svmgenkernel() = default;
    void fill();

    int trainingCount = 0;
    int kernelCalls = 0;
    NRmatrix<double> kernelMatrix;
    const NRvector<double>& trainingLabels;
    const NRmatrix<double>& trainingData;
};

class Svmlinkernel : public Svmgenkernel
{
public:
    Svmlinkernel(const NRmatrix<double>& data, const NRvector<double>& labels);
    double kernel(const double* xi, const double* xj) override;
    int featureCount = 0;
    NRvector<double> featureMeans;
};

class Svmpolykernel : public Svmgenkernel
{
public:
    Svmpolykernel(const NRmatrix<double>& data, const NRvector<double>& labels, double a, double b, double d);
    double kernel(const double* xi, const double* xj) override;
    int featureCount = 0;
    double a = 0.0, b = 0.0, d = 0.0;
};

class Svmgausskernel : public Svmgenkernel
{
public:
    Svmgausskernel(const NRmatrix<double>& data, const NRvector<double>& labels, double sigma);
    double kernel(const double* xi, const double* xj) override;
    int featureCount = 0;
    double sigma = 1.0;
};

class Svm
{
public:
    explicit Svm(Svmgenkernel& kernel);
    // One training pass; returns the root of the summed squared alpha changes.
    double relax(double upperBound, double relaxationFactor);
    // Decision value of training item k.
    double predict(int k) const;

    Svmgenkernel& kernelObject;
    int alphaCount = 0;
    int firstNonZero = 0;
    int firstAtBound = 0;
    int sweepCount = 0;
    NRvector<double> alphas;
    NRvector<double> previousAlphas;
    Ran generator{21};
    bool alphasSet = false;
    double lastChange = 0.0;
};

// The usual training loop: at most 100 passes with bound 1.0 and factor 1.3,
// ending after the first change below 0.001. Returns the changes.
NRvector<double> trainSvmLoop(Svm& svm);
