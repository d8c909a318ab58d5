// value_block.h - a value's one short piece held as one 16-character block,
// for the line loops that place most values without a step per character.
//
// Where the processor has SSE2 (asked once, through CPUID), the plug-ins
// run their line loops in a second form, compiled for SSE2 (UX_BLOCKS_TARGET)
// and chosen once per job: a value of one piece of fewer than 16 characters
// is read as one block, its length found, its line breaks made spaces, the
// characters past it made what the format pads with, and the block stored
// where the value goes, with no step per character and no library call. Any
// other value takes the plug-in's general way, which gives the same bytes
// (UX_NO_BLOCKS=1 in the environment makes every value take it).
//
// A block is read from the piece's start only when the two 16-character
// blocks its start lies in (at multiples of 16) are in one memory page, as
// TextScanner::byBlocks says: it never reaches into a page the text does not
// touch. Under AddressSanitizer (which would report the bytes past the text)
// and on other processors, UX_BLOCKS is 0 and only the general way exists.
#ifndef UX_VALUE_BLOCK_H
#define UX_VALUE_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/text_scan.h"
#include "core/uxf_abi.h"

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SANITIZE_ADDRESS__)
#define UX_BLOCKS 1
#include <emmintrin.h>
// The line loops that use blocks, and the steps they inline.
#define UX_BLOCKS_TARGET [[gnu::target("sse2")]]
#define UX_BLOCKS_INLINE [[gnu::target("sse2"), gnu::always_inline]] inline
#else
#define UX_BLOCKS 0
#endif

namespace ux {

// Whether the line loops run their block form: the processor has SSE2, the
// build has that form and the environment variable UX_NO_BLOCKS is not set
// (to a non-empty value), which keeps every value on the general way. Asked
// at every job start.
inline bool blocksAvailable() {
    if (!UX_BLOCKS || !hasSse2())
        return false;
    const char *off = std::getenv("UX_NO_BLOCKS");
    return !off || !*off;
}

#if UX_BLOCKS
namespace block {

// Whether a block may be read from `p` (both blocks of its start in its page).
[[gnu::always_inline]] inline bool readable(const char *p) {
    return (reinterpret_cast<std::uintptr_t>(p) & 0xFF0u) != 0xFF0u;
}

// The text at `p` (readable) in `v` with its length `n`, when it ends within
// its first 16 characters (n < 16); false for a longer text.
UX_BLOCKS_INLINE bool load(const char *p, __m128i &v, unsigned &n) {
    v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const auto ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
    if (ends == 0)
        return false;
    n = static_cast<unsigned>(__builtin_ctz(ends));
    return true;
}

// The text of a value as the plug-ins read it (the text piece of a text kind,
// else the non-null pieces in offset order) in `v`, with its length `n`,
// when it has fewer than 16 characters and each piece is readable; an
// absent value or piece is the empty text. Pieces after the first are
// gathered behind it through a block of memory on the stack.
UX_BLOCKS_INLINE bool valueText(const ValueText *value, bool textKind, __m128i &v, unsigned &n) {
    v = _mm_setzero_si128();
    n = 0;
    if (!value)
        return true;
    const char *const text = value->text;
    const char *const prefix = value->prefix, *const lead = value->lead,
                      *const trail = value->trail, *const suffix = value->suffix;
    if (textKind || !(prefix || lead || trail || suffix))
        return !text || (readable(text) && load(text, v, n));
    alignas(16) char joined[32];
    unsigned total = 0;
    for (const char *piece : {prefix, lead, text, trail, suffix}) {
        if (!piece)
            continue;
        __m128i b;
        unsigned k = 0;
        if (!readable(piece) || !load(piece, b, k) || total + k >= 16)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(joined + total), b);
        total += k;
    }
    v = _mm_load_si128(reinterpret_cast<const __m128i *>(joined));
    n = total;
    return true;
}

// Lanes 0 to n - 1 set (n <= 16).
UX_BLOCKS_INLINE __m128i lanesBelow(unsigned n) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(n)));
}

// `a` where `mask` is set, else `b`.
UX_BLOCKS_INLINE __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The first n characters of v, the rest `fill`.
UX_BLOCKS_INLINE __m128i keepFirst(__m128i v, unsigned n, char fill) {
    return select(lanesBelow(n), v, _mm_set1_epi8(fill));
}

// v with every CR and LF made a space.
UX_BLOCKS_INLINE __m128i breaksAsSpaces(__m128i v) {
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    return select(breaks, _mm_set1_epi8(' '), v);
}

// The lanes of v that hold `c`, as bits.
UX_BLOCKS_INLINE unsigned lanesOf(__m128i v, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// Whether one of the first n characters of v is no blank (a blank: a space,
// a control character or DEL).
UX_BLOCKS_INLINE bool holdsNonBlank(__m128i v, unsigned n) {
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
    const __m128i blank =
        _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8(127))));
    const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
    return (~blanks & ((1u << n) - 1)) != 0;
}

UX_BLOCKS_INLINE void store(char *out, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
}

} // namespace block
#endif

} // namespace ux

#endif // UX_VALUE_BLOCK_H
