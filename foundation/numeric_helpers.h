#pragma once
// Sign, rounding, random numbers, the greatest common divisor, the shared sine
// and cosine tables of the resampling code, and matrices written to the log.
//
//   if (!createSinCosTable()) return false;
//   const float s = g_sin[static_cast<int>(angle * 100000.0f)];

#include <QString>

// 1 for v > 0, -1 for v < 0, else 0 (also for NaN).
template <typename T>
constexpr int signOf(T v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Rounds halves away from zero in single precision: 2.5 -> 3, -2.5 -> -3.
int roundFloatToInt(float v);
int roundFloat(float v);

// rand() modulo n: 0 to n - 1; 0 for n <= 0.
int my_random(int n);
// Leaves the generator at its default seed.
void my_randomize();

// Greatest common divisor; 1 when a or b is below 2.
int GCD(int a, int b);

// Sine and cosine of i / 100000 radians for i in 0 .. kSinCosTableSize - 1.
inline constexpr int kSinCosTableSize = 628318;
// Null until createSinCosTable succeeds; never freed afterwards.
extern float* g_sin;
extern float* g_cos;

// Fills g_sin and g_cos once; false (reported) when memory is short.
bool createSinCosTable();

// Writes a rows x cols matrix to the log: a blank line, the title, one line per
// row with every value right-aligned in 12 characters and followed by 12 blanks.
// Nothing when quiet is set. spare is not read.
void printMatrixD(const double* values, int rows, int cols, const QString& title, bool quiet,
                  const QString& spare = QString());
// The same for an array of row pointers.
void printMatrix(const float* const* rows, int nrRows, int cols, const QString& title, bool quiet,
                 const QString& spare = QString());
