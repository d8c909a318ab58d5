// line_breaks.h - copying a value's characters with its line breaks made
// spaces, for the formats in which a CR or LF inside a value would end its
// line or cell early.
#ifndef UX_LINE_BREAKS_H
#define UX_LINE_BREAKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ux {

// Whether a byte of `w` is CR or LF. (Bytes above the lowest such byte may be
// reported falsely; only a false answer is relied on: none is.)
[[gnu::always_inline]] inline bool holdsLineBreak(std::uint32_t w) {
    const std::uint32_t cr = w ^ 0x0D0D0D0Du, lf = w ^ 0x0A0A0A0Au;
    return (((cr - 0x01010101u) & ~cr) | ((lf - 0x01010101u) & ~lf)) & 0x80808080u;
}

// `n` characters from `p` to `out`, CR and LF as spaces; four at a time
// while none of the four is one, the last (up to) three as the last four
// characters again. Reads and writes exactly `n` characters.
[[gnu::always_inline]] inline void copyWithoutBreaks(char *out, const char *p, std::size_t n) {
    std::size_t i = 0;
    if (n >= 4) {
        for (; i + 4 <= n; i += 4) {
            std::uint32_t w;
            std::memcpy(&w, p + i, 4);
            if (holdsLineBreak(w))
                goto oneByOne;
            std::memcpy(out + i, &w, 4);
        }
        std::uint32_t last;
        std::memcpy(&last, p + n - 4, 4);
        if (!holdsLineBreak(last)) {
            std::memcpy(out + n - 4, &last, 4);
            return;
        }
    }
oneByOne:
    for (; i < n; ++i) {
        const char ch = p[i];
        out[i] = (ch == '\r' || ch == '\n') ? ' ' : ch;
    }
}

} // namespace ux

#endif // UX_LINE_BREAKS_H
