#pragma once
// In-place FFTs in single precision on 1-based arrays. four1 runs self-sorting
// radix-4 passes over twiddle tables made once per length and shared by all
// threads; realft goes through four1 of half its length; fourn runs the same
// passes on batches of 16 lines of a dimension at a time (the lines copied
// into split arrays, element by element, so every inner loop is 16 lanes
// long); rlft3 goes through fourn. Complex values are interleaved (real at data[2k-1], imaginary at
// data[2k]); multidimensional data has the last index running fastest. isign = 1 sums with exp(+2 pi i k n / N)
// (the forward transform here, the conjugate of numpy's fft); isign = -1 with
// the negative exponent, giving N times the inverse. Nothing is normalised and
// no length is checked: every length must be a power of two.
//
//   nr::four1(data, nn, 1);        // data[1..2nn]
//   nr::realft(data, n, 1);        // data[1] = F(0), data[2] = F(n/2), then F(1..n/2-1)
//   nr::realft(data, n, -1);       // back, times n/2
//   float*** v = nr::f3tensor(1, n1, 1, n2, 1, n3);
//   float** speq = nr::matrix(1, n1, 1, 2 * n2);
//   nr::rlft3(v, speq, n1, n2, n3, 1);

namespace nr {

void four1(float data[], unsigned long nn, int isign);
void realft(float data[], unsigned long n, int isign);
// nn[1..ndim] the lengths. `threads` (the caller's worker-thread count) share
// the lines of each dimension; the result is the same for every count.
void fourn(float data[], const unsigned long nn[], int ndim, int isign, int threads = 1);
// data[1..nn1][1..nn2][1..nn3] contiguous (from f3tensor), speq[1..nn1][1..2nn2].
// False (after a critical message) when data is not one contiguous block; it is then untouched.
bool rlft3(float*** data, float** speq, unsigned long nn1, unsigned long nn2, unsigned long nn3, int isign,
           int threads = 1);

}  // namespace nr
