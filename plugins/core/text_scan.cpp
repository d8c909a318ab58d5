// text_scan.cpp - the SSE2 scan of two blocks and the processor check (see
// text_scan.h).
#include "core/text_scan.h"

#include <cstring>

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SANITIZE_ADDRESS__)
#define UX_SCAN_BLOCKS 1
#include <cpuid.h>
#include <emmintrin.h>
#else
#define UX_SCAN_BLOCKS 0
#endif

namespace ux {

namespace detail {
bool gBlocks = hasSse2();
} // namespace detail

bool hasSse2() {
#if UX_SCAN_BLOCKS
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
    }();
    return has;
#else
    return false;
#endif
}

void TextScanner::prepare(char single, char other1, char other2, char other3) {
    for (std::uint8_t &k : kinds_)
        k = 0;
    kinds_[0] = kEnd;
    const char others[3] = {other1, other2, other3};
    for (int i = 0; i < 3; ++i) {
        // A missing character is looked for as the terminating zero, which
        // ends the text anyway.
        std::memset(others_[i], others[i], sizeof others_[i]);
        if (others[i] != 0)
            kinds_[static_cast<unsigned char>(others[i])] = kOther;
    }
    std::memset(single_, single, sizeof single_);
    if (single != 0)
        kinds_[static_cast<unsigned char>(single)] = kSingle;
    sse2_ = hasSse2();
}

#if UX_SCAN_BLOCKS
namespace {

// One bit per character of two blocks of comparisons, from the text's
// first character (at `offset` in the first block) on.
[[gnu::target("sse2")]] inline std::uint32_t blockBits(__m128i c0, __m128i c1, unsigned offset) {
    const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(c0));
    const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(c1));
    return (low | high << 16) >> offset;
}

} // namespace

[[gnu::target("sse2")]] std::size_t TextScanner::scanBlocks(const char *p, unsigned &found) const {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const unsigned offset = a & 15;
    const auto *block = reinterpret_cast<const __m128i *>(a - offset);
    const __m128i b0 = _mm_load_si128(block);
    const __m128i b1 = _mm_load_si128(block + 1);
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t ends =
        blockBits(_mm_cmpeq_epi8(b0, zero), _mm_cmpeq_epi8(b1, zero), offset);
    const __m128i single = _mm_loadu_si128(reinterpret_cast<const __m128i *>(single_));
    const __m128i o1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(others_[0]));
    const __m128i o2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(others_[1]));
    const __m128i o3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(others_[2]));
    const std::uint32_t singles =
        blockBits(_mm_cmpeq_epi8(b0, single), _mm_cmpeq_epi8(b1, single), offset);
    const std::uint32_t others =
        blockBits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, o1), _mm_cmpeq_epi8(b0, o2)),
                               _mm_cmpeq_epi8(b0, o3)),
                  _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b1, o1), _mm_cmpeq_epi8(b1, o2)),
                               _mm_cmpeq_epi8(b1, o3)),
                  offset);
    if (ends == 0) {
        // No end in the blocks: what they hold (a zero looked for as a
        // missing character is none), then on through the table.
        const std::size_t seen = 32 - offset;
        found |= (singles ? kSingle : 0) | (others ? kOther : 0);
        return seen + scanTable(p + seen, found);
    }
    const unsigned length = static_cast<unsigned>(__builtin_ctz(ends));
    const std::uint32_t before = (1u << length) - 1; // (length < 32)
    found |= ((singles & before) ? kSingle : 0) | ((others & before) ? kOther : 0);
    return length;
}
[[gnu::target("sse2")]] std::size_t detail::lengthByBlocks(const char *p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const unsigned offset = a & 15;
    const auto *block = reinterpret_cast<const __m128i *>(a - offset);
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t ends = blockBits(_mm_cmpeq_epi8(_mm_load_si128(block), zero),
                                         _mm_cmpeq_epi8(_mm_load_si128(block + 1), zero), offset);
    if (ends == 0)
        return 32 - offset + shortLength(p + 32 - offset);
    return static_cast<std::size_t>(__builtin_ctz(ends));
}

[[gnu::target("sse2"), gnu::flatten]] std::size_t TextScanner::scanCopy(const char *p, char *out,
                                                                        unsigned &found) const {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    return scanBlocks(p, found);
}

[[gnu::target("sse2")]] void TextScanner::copyBlock(char *out, const char *p) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}
#else
void TextScanner::copyBlock(char *out, const char *p) {
    std::memcpy(out, p, 16);
}

std::size_t TextScanner::scanBlocks(const char *p, unsigned &found) const {
    return scanTable(p, found);
}

std::size_t TextScanner::scanCopy(const char *p, char *out, unsigned &found) const {
    const std::size_t n = scanTable(p, found);
    copyShort(out, p, n < 16 ? n : 16);
    return n;
}

std::size_t detail::lengthByBlocks(const char *p) {
    return shortLength(p);
}
#endif

} // namespace ux
