// The sixth roots of the mixing rules' pair terms, many at once.
#include "numeric/power.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vireo {

#if defined(__x86_64__)

namespace {

bool in_root_range(double y) { return y >= 0x1p-1022 && y <= 0x1p1023 && y != 1.0; }

}  // namespace

void sixth_roots_sse2(double* values, int count)
{
    int i = 0;
    for (; i + 1 < count; i += 2) {
        if (!in_root_range(values[i]) || !in_root_range(values[i + 1])) {
            values[i] = sixth_root(values[i]);
            values[i + 1] = sixth_root(values[i + 1]);
            continue;
        }
        const __m128d s = _mm_sqrt_pd(_mm_loadu_pd(values + i));
        const __m128i upper = _mm_srli_epi64(_mm_castpd_si128(s), 32);
        // (upper · (2³² − 1) / 3): the bit pattern divided by three, to a part in 2³².
        const __m128i third = _mm_mul_epu32(upper, _mm_set1_epi64x(0x55555555));
        __m128d c = _mm_castsi128_pd(_mm_add_epi64(third, _mm_set1_epi64x(static_cast<long long>(CUBE_ROOT_BIAS))));
        const __m128d two = _mm_set1_pd(2.0);
        for (int step = 0; step < 2; ++step) {
            const __m128d c3 = _mm_mul_pd(_mm_mul_pd(c, c), c);
            c = _mm_div_pd(_mm_mul_pd(c, _mm_add_pd(c3, _mm_mul_pd(two, s))), _mm_add_pd(_mm_mul_pd(two, c3), s));
        }
        _mm_storeu_pd(values + i, c);
    }
    for (; i < count; ++i) values[i] = sixth_root(values[i]);
}

// The same operations as the SSE2 form on four lanes (no fused multiply-add:
// every lane rounds as the two-lane form does). A group of four with a value
// out of range, and the last values, go to the SSE2 form, whose pairs then
// fall where they would have fallen: every value gets the SSE2 form's bits.
__attribute__((target("avx2"))) void sixth_roots_avx2(double* values, int count)
{
    int i = 0;
    for (; i + 3 < count; i += 4) {
        if (!in_root_range(values[i]) || !in_root_range(values[i + 1]) || !in_root_range(values[i + 2]) ||
            !in_root_range(values[i + 3])) {
            sixth_roots_sse2(values + i, 4);
            continue;
        }
        const __m256d s = _mm256_sqrt_pd(_mm256_loadu_pd(values + i));
        const __m256i upper = _mm256_srli_epi64(_mm256_castpd_si256(s), 32);
        const __m256i third = _mm256_mul_epu32(upper, _mm256_set1_epi64x(0x55555555));
        __m256d c = _mm256_castsi256_pd(
            _mm256_add_epi64(third, _mm256_set1_epi64x(static_cast<long long>(CUBE_ROOT_BIAS))));
        const __m256d two = _mm256_set1_pd(2.0);
        for (int step = 0; step < 2; ++step) {
            const __m256d c3 = _mm256_mul_pd(_mm256_mul_pd(c, c), c);
            c = _mm256_div_pd(_mm256_mul_pd(c, _mm256_add_pd(c3, _mm256_mul_pd(two, s))),
                              _mm256_add_pd(_mm256_mul_pd(two, c3), s));
        }
        _mm256_storeu_pd(values + i, c);
    }
    sixth_roots_sse2(values + i, count - i);
}

bool has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void sixth_roots(double* values, int count)
{
    static const bool avx2 = has_avx2();
    if (avx2) sixth_roots_avx2(values, count);
    else sixth_roots_sse2(values, count);
}

#else

void sixth_roots(double* values, int count)
{
    for (int i = 0; i < count; ++i) values[i] = sixth_root(values[i]);
}

#endif

}  // namespace vireo
