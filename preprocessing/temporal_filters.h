#pragma once
// Temporal filters of single time courses: linear trend removal, the FFT
// high-pass and the high-pass by regression on a basis set (Fourier pairs or
// discrete cosines). Each works in place on 16-bit samples and stores
// results clamped to 0 .. 32767, rounded half up.
//
//   detrendTimeCourse(y, n);
//   FftHighPass hp;
//   if (makeFftHighPass(n, 3, n, hp, why)) highPassTimeCourseFFT(y, hp, scratch);
//   BasisHighPass b;
//   if (makeFourierBasisHighPass(n, 2, b, why)) highPassTimeCourseBasis(y, b, scratch);

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Fits y = a + b t (t = 0 .. n - 1) and replaces y(t) by y(t) - (a + b t) + L,
// L = a + b (n / 2). A course of fewer than 2 samples stays as it is.
void detrendTimeCourse(std::int16_t* y, int n);
void detrendTimeCourse(std::uint16_t* y, int n);

// Padded length N (a power of two above n) and offset q = (N - n) / 2.
void fftHighPassLength(int n, int& paddedLength, int& offset);

struct FftHighPass
{
    int n = 0;
    int paddedLength = 0;   // N
    int offset = 0;         // q
    int cutoffPosition = 0; // kc: frequencies 1 .. kc - 1 are removed
    int upperPosition = 0;  // ku: frequencies from ku up are removed
};
// cutoffCycles and upperCycles are already rounded by the caller's rule; an
// upper limit of 0 or less stands for n (nothing removed at the top).
// False with a reason when n < 2 or the cut-off is not below n / 2.
[[nodiscard]] bool makeFftHighPass(int n, int cutoffCycles, int upperCycles, FftHighPass& plan, QString& why);
// Detrends the course, pads it with its mean, removes the frequencies of the
// plan and stores the result. scratch is resized as needed.
void highPassTimeCourseFFT(std::int16_t* y, const FftHighPass& plan, std::vector<float>& scratch);
void highPassTimeCourseFFT(std::uint16_t* y, const FftHighPass& plan, std::vector<float>& scratch);

struct BasisHighPass
{
    int n = 0;                 // time points
    int columns = 0;           // P, the constant last
    std::vector<float> design; // n x P, row by row
    std::vector<float> pinv;   // P x n: (X^T X)^-1 X^T
};
// Fourier: for j = 1 .. K sin and cos of j cycles, a linear trend from -1 to 1,
// the constant. DCT: cos((2t + 1) pi j / 2n) for j = 1 .. M, the constant.
// False with a reason for n < 2, a count below 1 or more functions than the
// time points carry (one is a combination of the ones before it).
[[nodiscard]] bool makeFourierBasisHighPass(int n, int cycles, BasisHighPass& basis, QString& why);
[[nodiscard]] bool makeDctBasisHighPass(int n, int functions, BasisHighPass& basis, QString& why);
// "%8.6f " per value, one line per time point.
QByteArray designMatrixText(const BasisHighPass& basis);
// A course that varies becomes its residual plus the constant's weight; a
// constant course becomes 0. scratch is resized as needed.
void highPassTimeCourseBasis(std::int16_t* y, const BasisHighPass& basis, std::vector<double>& scratch);
