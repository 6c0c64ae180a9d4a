#include "search/FoldedSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

inline char fold(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// Whether the folded bytes at text equal the needle's.
inline bool equalsFolded(const char *text, const char *needle, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (fold(text[i]) != needle[i])
            return false;
    return true;
}

#if defined(__SSE2__)
// Sixteen bytes folded to upper case: 'a' to 'z' lose 0x20, the rest stay (bytes of 0x80 and
// above are negative to the signed compares and so never count as letters).
inline __m128i fold16(__m128i bytes)
{
    const __m128i isLower = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
    return _mm_sub_epi8(bytes, _mm_and_si128(isLower, _mm_set1_epi8(0x20)));
}
#endif

} // namespace

namespace
{

// The set bits of a mask of sixteen, without relying on a popcount instruction.
inline unsigned bitsSet(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return (mask + (mask >> 8)) & 0x1Fu;
}

} // namespace

void FindFoldedNames(const char *names, size_t size, const char *needle, size_t needleLength,
                     unsigned firstIndex, std::vector<unsigned> &found)
{
    if (needleLength == 0 || std::memchr(needle, '\0', needleLength) || size < needleLength)
        return;
    const char *at = names;
    const char *last = names + size - needleLength; // the last place a match may start
    unsigned index = firstIndex; // of the name `at` lies in
    bool haveFound = false;      // the name of index `lastFound` is in `found` already
    unsigned lastFound = 0;
    const auto take = [&](unsigned name) {
        if (!haveFound || name != lastFound) {
            found.push_back(name);
            lastFound = name;
            haveFound = true;
        }
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i lastByte = _mm_set1_epi8(needle[needleLength - 1]);
    // NULs are counted per lane and added up every so often: a count per sixteen bytes would cost more.
    __m128i lanes = zero;
    int laneRounds = 0;
    const auto flush = [&] {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        index += unsigned(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        lanes = zero;
        laneRounds = 0;
    };
    while (at + 16 <= last + 1) {
        const __m128i a = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
        const __m128i b = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + needleLength - 1)));
        const __m128i nuls = _mm_cmpeq_epi8(a, zero);
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        if (mask) {
            flush();
            const unsigned nulMask = unsigned(_mm_movemask_epi8(nuls));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                const unsigned name = index + bitsSet(nulMask & ((1u << bit) - 1));
                if ((!haveFound || name != lastFound) &&
                    (needleLength <= 2 || equalsFolded(at + bit + 1, needle + 1, needleLength - 2)))
                    take(name);
                mask &= mask - 1;
            }
            index += bitsSet(nulMask);
        } else {
            lanes = _mm_sub_epi8(lanes, nuls); // a NUL's lane is -1
            if (++laneRounds == 255)
                flush();
        }
        at += 16;
    }
    flush();
#endif
    for (; at <= last; ++at) {
        if (*at == '\0')
            ++index;
        else if (fold(*at) == needle[0] && equalsFolded(at + 1, needle + 1, needleLength - 1))
            take(index);
    }
}
