#include "foundation/content_stamp.h"

#include <QHashFunctions>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void clearUpperHalves()
{
    _mm256_zeroupper();
}

// Qt takes its wide hash only where the processor has AVX; without it the
// instruction would not exist.
bool hasAvx()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}
#endif

}  // namespace

std::size_t contentStamp(const void* data, std::size_t bytes, std::size_t seed)
{
    const std::size_t h = qHashBits(data, bytes, seed | (std::size_t(1) << (8 * sizeof(std::size_t) - 1)));
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx())
        clearUpperHalves();
#endif
    return h;
}
