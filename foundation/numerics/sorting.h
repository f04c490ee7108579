#pragma once
// In-place sorting and selection of 1-based arrays arr[1..n]: quicksort with
// median-of-three partitioning (alone, with a companion array, or through an
// index table), heap sort, and selection of the k-th smallest value.
// None of the quicksorts is stable.
//
//   float* a = nr::vector(1, n);  ...  nr::sort(n, a);
//   std::uint32_t* idx = nr::lvector(1, n);  nr::indexx(n, a, idx);   // a[idx[1]] <= a[idx[2]] ...
//   float median = nr::select((n + 1) / 2, n, a);

#include <cstdint>

namespace nr {

// The quicksorts return false (after a log line) when their 60-entry stack would
// overflow; the array is then only partly sorted.
bool sort(unsigned long n, float arr[]);
bool sort2(unsigned long n, float arr[], float brr[]);
bool indexx(unsigned long n, const float arr[], std::uint32_t indx[]);
void hpsort(unsigned long n, float ra[]);

// k-th smallest of arr[1..n] (1 <= k <= n); arr is rearranged so that arr[k]
// holds it with nothing larger before and nothing smaller after.
float select(unsigned long k, unsigned long n, float arr[]);
unsigned short select_ushort(unsigned long k, unsigned long n, unsigned short arr[]);

}  // namespace nr
