// text_scan.h - where a value's text ends and whether it holds the
// characters a format must treat apart, found in one pass.
//
// A TextScanner looks for the terminating zero and up to four characters: one
// reported on its own (the quote of separated values) and three reported
// together (CR, LF, the separator). Where the processor has SSE2 (asked once,
// through CPUID), a text that ends within the 32 characters of the two
// 16-character blocks its start lies in is scanned as those two blocks, with
// no step per character and no branch on the characters; other texts, and
// every text on a processor without SSE2 or under AddressSanitizer, go
// through a table, a character at a time.
//
// The blocks are read from addresses that are multiples of 16 and only when
// both lie in one memory page: a block never reaches into a page the text
// does not touch, as the C library's own string functions read.
#ifndef UX_TEXT_SCAN_H
#define UX_TEXT_SCAN_H

#include <cstddef>
#include <cstdint>

#include "core/output_buffer.h"

namespace ux {

// Whether the processor has SSE2 (false under AddressSanitizer, which would
// report the bytes a block reads past a text).
bool hasSse2();

namespace detail {
extern bool gBlocks; // hasSse2(), kept for textLength
std::size_t lengthByBlocks(const char *p);
} // namespace detail

// The length of the zero-terminated text at `p`: as two blocks where the
// processor has SSE2 and they lie in the text's page, else in place.
[[gnu::always_inline]] inline std::size_t textLength(const char *p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    if (detail::gBlocks && (a & 0xFF0u) != 0xFF0u)
        return detail::lengthByBlocks(p);
    return shortLength(p);
}

class TextScanner {
public:
    // What a scan found among the text's characters.
    static constexpr unsigned kOther = 1;  // one of the three
    static constexpr unsigned kSingle = 2; // the one reported on its own

    // `single` (0: none) and up to three `others` (0: none); a character
    // given twice is reported as the single one.
    void prepare(char single, char other1, char other2, char other3);

    // `n` characters of a text this scanner has just scanned (its length)
    // from `p` to `out`, which has room for 16 more past them: a text of up
    // to 16 characters that was scanned as blocks is copied as one block.
    [[gnu::always_inline]] void copy(char *out, const char *p, std::size_t n) const {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        if (n <= 16 && sse2_ && (a & 0xFF0u) != 0xFF0u) {
            copyBlock(out, p);
            return;
        }
        copyBytes(out, p, n);
    }

    // Whether the text at `p` can be scanned as blocks (scanCopy).
    [[gnu::always_inline]] bool byBlocks(const char *p) const {
        return sse2_ && (reinterpret_cast<std::uintptr_t>(p) & 0xFF0u) != 0xFF0u;
    }
    // scan() of a text that byBlocks() allows, which also copies its first
    // 16 characters to `out` (room for 16; what lands past the text is
    // room): a text of up to 16 characters is then in place; of a longer
    // one the caller copies the rest.
    std::size_t scanCopy(const char *p, char *out, unsigned &found) const;

    // The length of the zero-terminated text at `p`; the kOther and kSingle
    // bits of what it holds are added to `found`.
    [[gnu::always_inline]] std::size_t scan(const char *p, unsigned &found) const {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        // Both blocks in the page: the first block's offset in it at most
        // 4096 - 32 (not the page's last block).
        if (sse2_ && (a & 0xFF0u) != 0xFF0u)
            return scanBlocks(p, found);
        return scanTable(p, found);
    }

private:
    // 16 characters from p (within the two blocks of its start) to out.
    static void copyBlock(char *out, const char *p);
    [[gnu::always_inline]] static void copyBytes(char *out, const char *p, std::size_t n) {
        copyShort(out, p, n);
    }
    // Two blocks at once (SSE2); a text that does not end in them goes on
    // through the table.
    std::size_t scanBlocks(const char *p, unsigned &found) const;
    [[gnu::always_inline]] std::size_t scanTable(const char *p, unsigned &found) const {
        const auto *const first = reinterpret_cast<const unsigned char *>(p);
        const auto *q = first;
        unsigned hits = 0;
        for (;;) {
            const std::uint8_t k = kinds_[*q];
            if (k & kEnd)
                break;
            hits |= k;
            ++q;
        }
        found |= hits;
        return static_cast<std::size_t>(q - first);
    }

    static constexpr std::uint8_t kEnd = 4;
    std::uint8_t kinds_[256] = {kEnd};
    // Each character looked for, 16 times (a block to compare with).
    char single_[16] = {};
    char others_[3][16] = {};
    bool sse2_ = false;
};

} // namespace ux

#endif // UX_TEXT_SCAN_H
