/*
 * Hands out uninitialised blocks for lines and volumes through one template; a block goes back
 * through the free function of its sample type, which uses delete[] to match new[].
 */
#include "registration/volumes.h"

#include <new>

namespace {

template <class T>
T* allocSamples(long nx, long ny, long nz)
{
    // A negative size would turn into a huge size_t, so it is refused with the same null as a
    // memory shortage.
    if (nx < 0 || ny < 0 || nz < 0)
        return nullptr;
    return new (std::nothrow) T[size_t(nx) * size_t(ny) * size_t(nz)];
}

} // namespace

double* allocLinD(long n) { return allocSamples<double>(n, 1, 1); }
float* allocLinF(long n) { return allocSamples<float>(n, 1, 1); }
short* allocLinS(long n) { return allocSamples<short>(n, 1, 1); }
double* allocVolD(long nx, long ny, long nz) { return allocSamples<double>(nx, ny, nz); }
float* allocVolF(long nx, long ny, long nz) { return allocSamples<float>(nx, ny, nz); }
short* allocVolS(long nx, long ny, long nz) { return allocSamples<short>(nx, ny, nz); }
void freeLinD(double* line) { delete[] line; }
void freeLinF(float* line) { delete[] line; }
void freeLinS(short* line) { delete[] line; }
void freeVolD(double* volume) { delete[] volume; }
void freeVolF(float* volume) { delete[] volume; }
void freeVolS(short* volume) { delete[] volume; }
