// Built with the instructions for thirty-two bytes at a time (AVX2); called
// only when the processor has them.
#include "search/FoldedScan.h"

#include <immintrin.h>

namespace
{

// The operations ScanFoldedNames needs, given as static functions so the scan can be compiled for
// this register type. A comparison leaves a byte at all ones (-1) where it matches and at zero
// elsewhere.
struct Avx2 {
    using Bytes = __m256i;
    static constexpr size_t kWidth = 32;
    static Bytes load(const char *at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)); }
    static Bytes splat(char c) { return _mm256_set1_epi8(c); }
    static Bytes eq(Bytes a, Bytes b) { return _mm256_cmpeq_epi8(a, b); }
    static Bytes either(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
    static Bytes both(Bytes a, Bytes b) { return _mm256_and_si256(a, b); }
    // Bit i is the top bit of byte i, so matches at bytes 0 and 5 give 0x21.
    static unsigned bitsOf(Bytes a) { return unsigned(_mm256_movemask_epi8(a)); }
    static unsigned ones(unsigned mask) { return unsigned(__builtin_popcount(mask)); }
    static Bytes countInto(Bytes lanes, Bytes matched)
    {
        // A lane wraps after 255 matches, so the lanes must be summed before a 256th can be added.
        return _mm256_sub_epi8(lanes, matched);
    } // a match is -1
    static unsigned sumLanes(Bytes lanes)
    {
        // Adds each group of eight bytes into a 64-bit sum, at most 2040, so the total of at most
        // 8160 cannot overflow.
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return unsigned(_mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    }
};

} // namespace

void FindFoldedNamesWide(const char *names, size_t size, const char *needle, size_t needleLength,
                         unsigned firstIndex, std::vector<unsigned> &found)
{
    ScanFoldedNames<Avx2>(names, size, needle, needleLength, firstIndex, found);
}
