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

const char *FindFolded(const char *begin, const char *end, const char *needle, size_t needleLength)
{
    if (needleLength == 0)
        return begin;
    if (end < begin || size_t(end - begin) < needleLength)
        return nullptr;
    const char *last = end - needleLength; // the last place a match may start
    const char *at = begin;
#if defined(__SSE2__)
    // Candidates are the places where the needle's first and last bytes both match; the bytes
    // between are compared only there.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i lastByte = _mm_set1_epi8(needle[needleLength - 1]);
    while (at + 16 <= last + 1) {
        const __m128i a = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
        const __m128i b = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + needleLength - 1)));
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (needleLength <= 2 || equalsFolded(at + bit + 1, needle + 1, needleLength - 2))
                return at + bit;
            mask &= mask - 1;
        }
        at += 16;
    }
#endif
    for (; at <= last; ++at)
        if (fold(*at) == needle[0] && equalsFolded(at + 1, needle + 1, needleLength - 1))
            return at;
    return nullptr;
}

void FoldInto(const char *bytes, size_t length, char *out)
{
    for (size_t i = 0; i < length; ++i)
        out[i] = fold(bytes[i]);
}
