/*
 * Sorts and selects in place on 1-based arrays. One quicksort template serves sort, sort2 and
 * indexx, and an access object decides what moves: a value, a pair of values, or an index whose
 * key array stays untouched. Selection partitions in the same way but goes on only with the side
 * that holds the wanted rank, so it needs no stack. hpsort stands apart as a heap sort with no
 * stack and no failure result.
 */
#include "foundation/numerics/sorting.h"

#include "foundation/numerics/numerics_log.h"

#include <array>
#include <utility>

namespace nr {

namespace {

constexpr long kInsertionLimit = 7;
// Each waiting range takes two entries, so 60 hold 30 ranges. The larger part is pushed and the
// smaller one sorted first, so the range in hand at least halves per push and 30 are enough for
// over 2^30 elements.
constexpr int kStackSize = 60;

// The quicksort shared by sort, sort2 and indexx. Access supplies key(i),
// swap(i, j), hold(j) (remember element j), shift(from, to) and put(to) (store
// the remembered element). Indices are signed so that n = 0 is harmless.
template <class Access>
bool quicksort(long n, Access& acc, const char* overflowText)
{
    std::array<long, kStackSize + 1> stack{};  // 1-based, as the stack entries are counted
    int jstack = 0;
    long l = 1;
    long ir = n;
    for (;;) {
        // Ranges of up to 7 elements are finished by insertion, which also ends empty ranges: n =
        // 0 gives ir - l = -1 and no pass of the loop.
        if (ir - l < kInsertionLimit) {
            for (long j = l + 1; j <= ir; ++j) {
                acc.hold(j);
                const float a = acc.key(j);
                long i = j - 1;
                for (; i >= l; --i) {
                    if (acc.key(i) <= a)
                        break;
                    acc.shift(i, i + 1);
                }
                acc.put(i + 1);
            }
            if (jstack == 0)
                return true;
            // The bounds come off in the reverse of the order they were stored: ir lies on top, l
            // below it.
            ir = stack[jstack--];
            l = stack[jstack--];
        } else {
            // The median of the first, middle and last keys goes to l + 1, with key(l) <= pivot <=
            // key(ir). These two ends stop the scans below, which therefore need no bounds check.
            const long k = (l + ir) >> 1;
            acc.swap(k, l + 1);
            if (acc.key(l) > acc.key(ir))
                acc.swap(l, ir);
            if (acc.key(l + 1) > acc.key(ir))
                acc.swap(l + 1, ir);
            if (acc.key(l) > acc.key(l + 1))
                acc.swap(l, l + 1);
            long i = l + 1;
            long j = ir;
            acc.hold(l + 1);
            const float a = acc.key(l + 1);
            for (;;) {
                do
                    ++i;
                while (acc.key(i) < a);
                do
                    --j;
                while (acc.key(j) > a);
                if (j < i)
                    break;
                acc.swap(i, j);
            }
            // The pivot goes to its final place j. With keys 5 3 8 1 9 2 7 4 the pivot is 4 and
            // the result 1 3 2 4 9 8 7 5; the range 5..8 is pushed and 1..3 continues.
            acc.shift(j, l + 1);
            acc.put(j);
            jstack += 2;
            if (jstack > kStackSize) {
                logNumericalError(overflowText);
                return false;
            }
            if (ir - i + 1 >= j - l) {
                stack[jstack] = ir;
                stack[jstack - 1] = i;
                ir = j - 1;
            } else {
                stack[jstack] = j - 1;
                stack[jstack - 1] = l;
                l = i;
            }
        }
    }
}

struct PlainAccess
{
    float* arr;
    float held = 0.0f;
    float key(long i) const { return arr[i]; }
    void swap(long i, long j) { std::swap(arr[i], arr[j]); }
    void hold(long j) { held = arr[j]; }
    void shift(long from, long to) { arr[to] = arr[from]; }
    void put(long to) { arr[to] = held; }
};

// Only arr is compared; brr follows every move so that pairs stay together.
struct PairAccess
{
    float* arr;
    float* brr;
    float heldA = 0.0f;
    float heldB = 0.0f;
    float key(long i) const { return arr[i]; }
    void swap(long i, long j)
    {
        std::swap(arr[i], arr[j]);
        std::swap(brr[i], brr[j]);
    }
    void hold(long j)
    {
        heldA = arr[j];
        heldB = brr[j];
    }
    void shift(long from, long to)
    {
        arr[to] = arr[from];
        brr[to] = brr[from];
    }
    void put(long to)
    {
        arr[to] = heldA;
        brr[to] = heldB;
    }
};

// Keys are read through the index table, and only table entries move.
struct IndexAccess
{
    const float* arr;
    std::uint32_t* indx;
    std::uint32_t held = 0;
    float key(long i) const { return arr[indx[i]]; }
    void swap(long i, long j) { std::swap(indx[i], indx[j]); }
    void hold(long j) { held = indx[j]; }
    void shift(long from, long to) { indx[to] = indx[from]; }
    void put(long to) { indx[to] = held; }
};

// Quickselect: the partition of quicksort, repeated on the part that contains position k until at
// most two elements remain.
template <class T>
T selectKth(unsigned long k, unsigned long n, T arr[])
{
    long l = 1;
    long ir = static_cast<long>(n);
    const long kk = static_cast<long>(k);
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && arr[ir] < arr[l])
                std::swap(arr[l], arr[ir]);
            return arr[kk];
        }
        const long mid = (l + ir) >> 1;
        std::swap(arr[mid], arr[l + 1]);
        if (arr[l] > arr[ir])
            std::swap(arr[l], arr[ir]);
        if (arr[l + 1] > arr[ir])
            std::swap(arr[l + 1], arr[ir]);
        if (arr[l] > arr[l + 1])
            std::swap(arr[l], arr[l + 1]);
        long i = l + 1;
        long j = ir;
        const T a = arr[l + 1];
        for (;;) {
            do
                ++i;
            while (arr[i] < a);
            do
                --j;
            while (arr[j] > a);
            if (j < i)
                break;
            std::swap(arr[i], arr[j]);
        }
        arr[l + 1] = arr[j];
        arr[j] = a;
        // Position j now holds its final value. If j equals kk both bounds move past each other,
        // and the next pass returns arr[kk].
        if (j >= kk)
            ir = j - 1;
        if (j <= kk)
            l = i;
    }
}

}  // namespace

bool sort(unsigned long n, float arr[])
{
    PlainAccess acc{arr};
    return quicksort(static_cast<long>(n), acc, "NSTACK too small in sort.");
}

bool sort2(unsigned long n, float arr[], float brr[])
{
    PairAccess acc{arr, brr};
    return quicksort(static_cast<long>(n), acc, "NSTACK too small in sort2.");
}

bool indexx(unsigned long n, const float arr[], std::uint32_t indx[])
{
    for (unsigned long j = 1; j <= n; ++j)
        indx[j] = static_cast<std::uint32_t>(j);
    IndexAccess acc{arr, indx};
    return quicksort(static_cast<long>(n), acc, "NSTACK too small in indexx.");
}

void hpsort(unsigned long n, float ra[])
{
    // A single element must leave here: ir would step from 1 to 0, miss the test for 1 and wrap
    // around.
    if (n < 2)
        return;
    unsigned long l = (n >> 1) + 1;
    unsigned long ir = n;
    for (;;) {
        float rra;
        // While l > 1 the heap is built from the last parent down. After that each pass moves the
        // largest element, ra[1], to the end and sifts the displaced one into the shrunken heap.
        if (l > 1) {
            rra = ra[--l];
        } else {
            rra = ra[ir];
            ra[ir] = ra[1];
            if (--ir == 1) {
                ra[1] = rra;
                return;
            }
        }
        unsigned long i = l;
        unsigned long j = l + l;
        while (j <= ir) {
            // Picks the larger child; the test j < ir keeps the read of ra[j + 1] inside the heap.
            if (j < ir && ra[j] < ra[j + 1])
                ++j;
            if (rra < ra[j]) {
                ra[i] = ra[j];
                i = j;
                j <<= 1;
            } else {
                break;
            }
        }
        ra[i] = rra;
    }
}

float select(unsigned long k, unsigned long n, float arr[])
{
    return selectKth(k, n, arr);
}

unsigned short select_ushort(unsigned long k, unsigned long n, unsigned short arr[])
{
    return selectKth(k, n, arr);
}

}  // namespace nr
