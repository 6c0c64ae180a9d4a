#pragma once

// The scan behind FindFoldedNames, written once for any width of vector
// (FoldedSearch.cpp builds it for sixteen bytes, FoldedSearchWide.cpp for
// thirty-two). Everything here has internal linkage: each build may use
// instructions the other must not. For the same reason the scan adds to the
// list only through AppendFoundName, built without them: a list function
// built with them could be the one the whole program links to.

#include <cstddef>
#include <cstring>
#include <vector>

void AppendFoundName(std::vector<unsigned> &found, unsigned name);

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

// The other byte a needle's byte matches: the lower case of 'A' to 'Z', else itself.
inline char otherCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Vec gives kWidth (0: bytes one at a time), and for a block of kWidth bytes:
// load, splat, eq, either, both, bitsOf (a bit per byte), ones (bits set in a
// mask of that width), and per-lane counting of NULs: countInto, sumLanes.
template <typename Vec>
void ScanFoldedNames(const char *names, size_t size, const char *needle, size_t needleLength,
                     unsigned firstIndex, std::vector<unsigned> &found)
{
    if (needleLength == 0 || std::memchr(needle, '\0', needleLength) || size < needleLength)
        return;
    // The needle comes upper-cased: a small letter in it can match no folded name.
    for (size_t i = 0; i < needleLength; ++i)
        if (needle[i] >= 'a' && needle[i] <= 'z')
            return;
    const char *at = names;
    const char *last = names + size - needleLength; // the last place a match may start
    unsigned index = firstIndex;                    // of the name `at` lies in
    bool haveFound = false;                         // the name of index `lastFound` is in `found` already
    unsigned lastFound = 0;
    const auto take = [&](unsigned name) {
        if (!haveFound || name != lastFound) {
            AppendFoundName(found, name);
            lastFound = name;
            haveFound = true;
        }
    };
    if constexpr (Vec::kWidth > 0) {
        using Bytes = typename Vec::Bytes;
        const Bytes zero = Vec::splat(0);
        // A needle's letter matches either case: two compares cost less than folding the bytes.
        const Bytes first = Vec::splat(needle[0]);
        const Bytes firstOther = Vec::splat(otherCase(needle[0]));
        const Bytes lastByte = Vec::splat(needle[needleLength - 1]);
        const Bytes lastOther = Vec::splat(otherCase(needle[needleLength - 1]));
        // NULs are counted per lane and added up every so often: a count per block would cost more.
        Bytes lanes = zero;
        int laneRounds = 0;
        const auto flush = [&] {
            index += Vec::sumLanes(lanes);
            lanes = zero;
            laneRounds = 0;
        };
        while (at + Vec::kWidth <= last + 1) {
            const Bytes a = Vec::load(at);
            const Bytes b = Vec::load(at + needleLength - 1);
            const Bytes nuls = Vec::eq(a, zero);
            unsigned mask = Vec::bitsOf(Vec::both(Vec::either(Vec::eq(a, first), Vec::eq(a, firstOther)),
                                                  Vec::either(Vec::eq(b, lastByte), Vec::eq(b, lastOther))));
            if (mask) {
                flush();
                const unsigned nulMask = Vec::bitsOf(nuls);
                while (mask) {
                    const unsigned bit = unsigned(__builtin_ctz(mask));
                    const unsigned name = index + Vec::ones(nulMask & ((1u << bit) - 1));
                    if ((!haveFound || name != lastFound) &&
                        (needleLength <= 2 || equalsFolded(at + bit + 1, needle + 1, needleLength - 2)))
                        take(name);
                    mask &= mask - 1;
                }
                index += Vec::ones(nulMask);
            } else {
                lanes = Vec::countInto(lanes, nuls);
                if (++laneRounds == 255)
                    flush();
            }
            at += Vec::kWidth;
        }
        flush();
    }
    for (; at <= last; ++at) {
        if (*at == '\0')
            ++index;
        else if (fold(*at) == needle[0] && equalsFolded(at + 1, needle + 1, needleLength - 1))
            take(index);
    }
}

} // namespace

// The scan in thirty-two-byte steps; built only where the compiler can, and
// called only on processors that have the instructions.
void FindFoldedNamesWide(const char *names, size_t size, const char *needle, size_t needleLength,
                         unsigned firstIndex, std::vector<unsigned> &found);
