#include "search/FoldedSearch.h"

#include "search/FoldedScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

#if defined(__SSE2__)
// Sixteen bytes at a time: every x86-64 processor has these.
struct Sse2 {
    using Bytes = __m128i;
    static constexpr size_t kWidth = 16;
    // Blocks start at any address, so the load must be the unaligned one.
    static Bytes load(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }
    static Bytes splat(char c) { return _mm_set1_epi8(c); }
    static Bytes eq(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
    static Bytes either(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
    static Bytes both(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
    static unsigned bitsOf(Bytes a) { return unsigned(_mm_movemask_epi8(a)); }
    // Without relying on a popcount instruction.
    static unsigned ones(unsigned mask)
    {
        // Adds bits in pairs, then fours, then bytes; the constants cover 16 bits only. For 0xFFFF
        // the steps give 0xAAAA, 0x4444, 0x0808 and then 16.
        mask = mask - ((mask >> 1) & 0x5555u);
        mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
        mask = (mask + (mask >> 4)) & 0x0F0Fu;
        return (mask + (mask >> 8)) & 0x1Fu;
    }
    static Bytes countInto(Bytes lanes, Bytes matched)
    {
        // Subtracting -1 adds one to the lane. A lane holds at most 255, which is why the scan
        // empties them after 255 rounds.
        return _mm_sub_epi8(lanes, matched);
    } // a match is -1
    static unsigned sumLanes(Bytes lanes)
    {
        // Yields two sums of eight lanes each, one in either half of the register, which are then
        // added.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return unsigned(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
};
using Narrow = Sse2;
#else
// A byte at a time.
struct Narrow {
    using Bytes = int;
    // Zero width drops the block loop at compile time, so no vector operations are needed here.
    static constexpr size_t kWidth = 0;
};
#endif

bool wideScanAvailable()
{
#if defined(NEMBREL_WIDE_SCAN)
    // The processor is asked once, on the first call; both instruction sets must be there.
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return available;
#else
    return false;
#endif
}

} // namespace

void AppendFoundName(std::vector<unsigned> &found, unsigned name)
{
    found.push_back(name);
}

void FindFoldedNamesNarrow(const char *names, size_t size, const char *needle, size_t needleLength,
                           unsigned firstIndex, std::vector<unsigned> &found)
{
    ScanFoldedNames<Narrow>(names, size, needle, needleLength, firstIndex, found);
}

bool FindFoldedNamesIsWide()
{
    return wideScanAvailable();
}

void FindFoldedNames(const char *names, size_t size, const char *needle, size_t needleLength,
                     unsigned firstIndex, std::vector<unsigned> &found)
{
#if defined(NEMBREL_WIDE_SCAN)
    if (wideScanAvailable()) {
        FindFoldedNamesWide(names, size, needle, needleLength, firstIndex, found);
        return;
    }
#endif
    FindFoldedNamesNarrow(names, size, needle, needleLength, firstIndex, found);
}
