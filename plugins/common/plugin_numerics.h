#pragma once
// The numerical routines the plug-in libraries carry themselves: plain arrays
// indexed from 0, failures returned as values, no Qt. Sums that run on all
// cores are cut into fixed blocks summed in block order, so results do not
// depend on the number of threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace plugnum {

// Mean and variance (divisor n - 1) of n values, in single precision.
void avevar(const float* data, std::size_t n, float& mean, float& variance);

// Pearson correlation in single precision; 0 when a sum of squares is 0.
float pearsn(const float* x, const float* y, std::size_t n);

// Pearson correlation with double sums over single-precision deviations.
double pearsnd(const float* x, const float* y, std::size_t n);

// Ascending heap sort in place.
void hpsort(float* values, std::size_t n);

// In-place complex transform of n (a power of two) interleaved pairs,
// sum of x_k exp(sign 2 pi i jk / n), unscaled.
void four1(float* data, std::size_t n, int sign);

// Two-sided p of t with df degrees of freedom; the t whose p is `p`, found by
// bisection on the logarithm of t (0 for p outside (0, 1) or df 0).
float t_to_p(float t, unsigned df);
float p_to_t(float p, unsigned df);

// Eigen decomposition of the symmetric n x n row-major matrix a by cyclic
// Jacobi rotations (its upper triangle is destroyed); d gets the eigenvalues,
// v the eigenvectors as columns. False after 50 sweeps without convergence.
bool jacobi_d(std::vector<double>& a, int n, std::vector<double>& d, std::vector<double>& v, int& rotations);

// Eigen decomposition of the symmetric n x n row-major matrix a (read from
// its upper triangle, destroyed; its room may become v's) by Householder
// reduction to tridiagonal form and divide and conquer (implicit QL on blocks
// of up to 32 rows); d gets the eigenvalues in no particular order, v the
// eigenvectors as columns. False
// for a non-finite element or when an eigenvalue of a block does not
// converge in 60 steps. Runs on the worker threads, the same numbers on any
// number of them.
bool symmetricEigen(std::vector<double>& a, int n, std::vector<double>& d, std::vector<double>& v);

// Sorts eigenvalues descending, moving the columns of v alongside; the last
// of equal values moves forward first.
void eigsrt_d(std::vector<double>& d, std::vector<double>& v, int n);

// Indices 0..n-1 ordered by ascending value, equal values in input order
// (the order of an adjacent-exchange sort with a strict comparison).
std::vector<int> bubbleSortIndD(const double* values, int n);

// Worker threads of the plug-in libraries: `run` calls job(block) for
// blocks 0..count-1 spread over the threads and returns when all are done.
// The thread count is the one set here, else the program's worker-thread
// setting when the library runs inside the program, else the hardware's.
void runBlocks(std::size_t count, const std::function<void(std::size_t)>& job);
void setThreadCount(unsigned threads);
unsigned threadCount();

// n zeros in a buffer whose pages the kernel is asked to back with huge
// pages where it can (a hint): a large buffer then faults in and misses the
// address cache far less often. The pages of a large one fault in on the
// worker threads side by side.
std::vector<double> largeZeros(std::size_t n);
std::vector<float> largeFloatZeros(std::size_t n);

// Elements a vector leaves unset when it grows, for a large buffer whose
// every element its users write (in parallel, each its own part) before
// anything reads it.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using UnsetDoubles = std::vector<double, UnsetAllocator<double>>;

// n unset doubles in a buffer backed by huge pages where the kernel can, as
// largeZeros.
UnsetDoubles largeUnset(std::size_t n);

// Number of fixed blocks of at most `block` items over n items.
inline std::size_t blockCount(std::size_t n, std::size_t block)
{
    return block ? (n + block - 1) / block : 0;
}

// Replaces `path` by `content` through a temporary file and a rename; false
// (old file kept) when anything fails. A link is followed (the link stays); a
// name that is no regular file is never replaced. The new file keeps the mode
// of the file it replaces; a file made anew gets the umask's mode.
bool writeFileAtomically(const std::string& path, const std::string& content);

// Copies a text into a fixed buffer of `capacity` bytes, cut to fit, zero-terminated.
void copyText(char* to, std::size_t capacity, const std::string& from);

// printf into a std::string in the C locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace plugnum

namespace plugnum {

// The whole file, or false when it cannot be read or exceeds `limit` bytes.
bool readWholeFile(const std::string& path, std::string& bytes, std::size_t limit);

// Whitespace-separated tokens of one line.
std::vector<std::string> tokens(const std::string& line);

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> lines(const std::string& text);

// A whole token as a finite number, in the C locale.
bool parseDouble(const std::string& token, double& value);
bool parseInt(const std::string& token, long long& value);

} // namespace plugnum
